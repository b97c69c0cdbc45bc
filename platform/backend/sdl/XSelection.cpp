/*
 * Lets the program own and read the X CLIPBOARD selection through its own Xlib connection and
 * hidden window, offering text, rich text and images under several target names. Offer takes
 * ownership and keeps the contents. Answer then serves each SelectionRequest, encodes each target
 * only once, and sends large values by INCR, whose pieces Continue writes as the requestor deletes
 * the property. Reading converts a target into our own property and waits in WaitFor, which
 * handles other events meanwhile, so our own offers are still served. Pump must run whenever
 * Descriptor is readable. Without Xlib, Open returns null and nothing is offered or read.
 */
#include "platform/backend/sdl/XSelection.h"

#include <algorithm>

#include "platform/core/Streams.h"
#include "platform/graphics/ImageCodecs.h"

const std::vector<std::string>& XTextTargets()
{
    // No STRING: it is Latin-1, and readers that know no other are rare.
    static const std::vector<std::string> t{
        "UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "TEXT"};
    return t;
}

const std::vector<std::string>& XRichTextTargets()
{
    // Listed in this order in the TARGETS answer.
    static const std::vector<std::string> t{"text/rtf", "application/rtf", "text/richtext"};
    return t;
}

const std::vector<std::string>& XImageTargets()
{
    static const std::vector<std::string> t{"image/png", "image/bmp"};
    return t;
}

#if defined(KESTRUN_HAVE_X11)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <climits>
#include <deque>
#include <functional>
#include <map>

namespace {

// How long a reader waits for the owner's answer, and for each increment of a large one.
constexpr int kAnswerMs = 1000;
// A reader takes no more than this from another program.
constexpr size_t kMaxRead = size_t(64) << 20;
// Large transfers that wait for their requestor at once; older ones are dropped.
constexpr size_t kMaxTransfers = 8;

// Returning 0 discards the error.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Requests aimed at another client's window fail when that window goes meanwhile: such
// errors are expected and must not reach the default handler, which ends the program.
class ErrorGuard {
public:
    explicit ErrorGuard(Display* d) : d_(d), old_(XSetErrorHandler(IgnoreErrors)) { }
    ~ErrorGuard()
    {
        // XSync comes first so that errors from requests made inside the guard arrive while
        // IgnoreErrors is still installed.
        XSync(d_, False);
        XSetErrorHandler(old_);
    }

private:
    Display* d_;
    int (*old_)(Display*, XErrorEvent*);
};

bool Contains(const std::vector<std::string>& list, const std::string& s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

struct TXSelection::State {
    Display* d = nullptr;
    Window w = 0;
    Atom clipboard = 0, targets = 0, timestamp = 0, incr = 0, utf8 = 0, property = 0;
    size_t chunk = 0;  // bytes in one property change; more goes in increments

    bool owned = false;
    // Server time at which ownership was taken; it is the answer to TIMESTAMP.
    Time since = CurrentTime;
    TClipboardContents contents;
    std::map<Atom, std::shared_ptr<const std::string>> encoded;  // made on first request

    struct Transfer {
        Window requestor;
        Atom property;
        Atom type;
        std::shared_ptr<const std::string> data;
        // Bytes already written; the piece after the last full one is empty.
        size_t offset;
    };
    // Oldest first; Answer drops the front when kMaxTransfers are waiting.
    std::deque<Transfer> transfers;

    ~State()
    {
        // Closing the connection also destroys the hidden window, and with it our ownership.
        if (d) XCloseDisplay(d);
    }

    Atom Intern(const std::string& name) { return XInternAtom(d, name.c_str(), False); }
    std::string Name(Atom a)
    {
        // Atom 0 (None) gives an empty name without a round trip.
        char* n = a ? XGetAtomName(d, a) : nullptr;
        std::string s = n ? n : "";
        if (n) XFree(n);
        return s;
    }

    std::vector<std::string> Offered() const
    {
        std::vector<std::string> out;
        auto add = [&](const std::vector<std::string>& l) { out.insert(out.end(), l.begin(), l.end()); };
        // Text targets come first, then rich text, then images.
        if (contents.text) add(XTextTargets());
        if (contents.richText) add(XRichTextTargets());
        if (contents.image) add(XImageTargets());
        return out;
    }

    // The bytes of one target of what we own; null for a target we do not offer.
    std::shared_ptr<const std::string> Encoded(Atom target)
    {
        auto it = encoded.find(target);
        if (it != encoded.end()) return it->second;
        const std::string name = Name(target);
        std::string bytes;
        if (contents.text && Contains(XTextTargets(), name)) {
            bytes = *contents.text;
        } else if (contents.richText && Contains(XRichTextTargets(), name)) {
            bytes = *contents.richText;
        } else if (contents.image && name == "image/png") {
            std::vector<uint8_t> png = EncodePng(*contents.image);
            bytes.assign(png.begin(), png.end());
        } else if (contents.image && name == "image/bmp") {
            TMemoryStream stream;
            TBitmap copy = *contents.image;
            copy.SetPixelFormat(pf24bit);  // what every reader takes
            copy.SaveToStream(stream);
            bytes.assign(reinterpret_cast<const char*>(stream.Memory()),
                static_cast<size_t>(stream.Size()));
        } else {
            return nullptr;
        }
        // Cached per target atom until Drop, so repeated requests and every piece of an increment
        // share one buffer.
        auto made = std::make_shared<const std::string>(std::move(bytes));
        encoded[target] = made;
        return made;
    }

    // TEXT is answered with type UTF8_STRING, since the reply's type names the encoding actually
    // sent.
    Atom TypeOf(Atom target) { return Name(target) == "TEXT" ? utf8 : target; }

    void Answer(const XSelectionRequestEvent& req)
    {
        XEvent reply{};
        XSelectionEvent& ev = reply.xselection;
        ev.type = SelectionNotify;
        ev.display = d;
        ev.requestor = req.requestor;
        ev.selection = req.selection;
        ev.target = req.target;
        ev.time = req.time;
        ev.property = req.property != None ? req.property : req.target;  // an old client
        // The guard covers every request to the requestor's window, which may be gone by now.
        ErrorGuard guard(d);
        std::shared_ptr<const std::string> data;
        // Refused when we no longer own the selection, or when the request names another selection
        // or owner window.
        if (!owned || req.owner != w || req.selection != clipboard) {
            ev.property = None;
        } else if (req.target == targets) {
            // TARGETS lists itself and TIMESTAMP before the offered names, as 32-bit atoms.
            std::vector<Atom> list{targets, timestamp};
            for (const std::string& t : Offered()) list.push_back(Intern(t));
            XChangeProperty(d, req.requestor, ev.property, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        } else if (req.target == timestamp) {
            // Xlib takes format 32 data as longs, hence long.
            long t = static_cast<long>(since);
            XChangeProperty(d, req.requestor, ev.property, XA_INTEGER, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(&t), 1);
        } else if ((data = Encoded(req.target))) {
            // Example: with a chunk of 261116 bytes, a 1000000-byte PNG goes by INCR: first the
            // size, then three full pieces, a fourth of 216652 bytes and an empty one.
            if (data->size() > chunk) {
                // Too large for one request: announce the size, then hand out pieces
                // each time the requestor deletes the property.
                XSelectInput(d, req.requestor, PropertyChangeMask);
                long size = static_cast<long>(data->size());
                XChangeProperty(d, req.requestor, ev.property, incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
                // Dropping the oldest keeps at most kMaxTransfers waiting; the dropped requestor
                // gets no more pieces.
                if (transfers.size() >= kMaxTransfers) transfers.pop_front();
                transfers.push_back(
                    Transfer{req.requestor, ev.property, TypeOf(req.target), data, 0});
            } else {
                XChangeProperty(d, req.requestor, ev.property, TypeOf(req.target), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(data->data()),
                    static_cast<int>(data->size()));
            }
        } else {
            ev.property = None;
        }
        // The notification is sent in every case, with property None for a refusal.
        XSendEvent(d, req.requestor, False, NoEventMask, &reply);
    }

    void Continue(const XPropertyEvent& e)
    {
        // Only the first transfer matching both window and property advances, by one piece per
        // deletion.
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if (it->requestor != e.window || it->property != e.atom) continue;
            ErrorGuard guard(d);
            const size_t n = std::min(chunk, it->data->size() - it->offset);
            // The last piece is an empty one, which ends the transfer.
            XChangeProperty(d, it->requestor, it->property, it->type, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(it->data->data() + it->offset),
                static_cast<int>(n));
            it->offset += n;
            if (n == 0) {
                // Stops listening to that window's property changes once its transfer is over.
                XSelectInput(d, it->requestor, NoEventMask);
                transfers.erase(it);
            }
            return;
        }
    }

    void Handle(XEvent& e)
    {
        switch (e.type) {
        case SelectionClear:
            // Another client took the clipboard, so what we offered is forgotten.
            if (e.xselectionclear.window == w && e.xselectionclear.selection == clipboard) Drop();
            break;
        case SelectionRequest:
            Answer(e.xselectionrequest);
            break;
        case PropertyNotify:
            // Only deletions advance a transfer; values we write ourselves also come back as
            // events.
            if (e.xproperty.state == PropertyDelete) Continue(e.xproperty);
            break;
        default:
            break;
        }
    }

    void Drop()
    {
        owned = false;
        contents = TClipboardContents{};
        // Cached encodings go together with the contents.
        encoded.clear();
    }

    // Handles events until one matches, or the time runs out.
    bool WaitFor(const std::function<bool(const XEvent&)>& match, XEvent& out, int ms)
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        // Flushes first so the request we wait on reaches the server.
        XFlush(d);
        for (;;) {
            while (XPending(d)) {
                XNextEvent(d, &out);
                if (match(out)) return true;
                // Events that don't match are handled as usual, so requests for what we own are
                // still answered while we wait.
                Handle(out);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            // poll wakes on input from the connection or at the deadline; either way the loop
            // checks XPending again.
            poll(&p, 1, static_cast<int>(left));
        }
    }

    // Takes the property off our window: its type and bytes (format 32 items as longs).
    bool TakeProperty(Atom& type, int& format, std::string& bytes)
    {
        unsigned char* data = nullptr;
        unsigned long items = 0, after = 0;
        // Deleting on read (True) is also the INCR signal for the owner to write its next piece;
        // LONG_MAX / 4 asks for the whole value.
        if (XGetWindowProperty(d, w, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type,
                &format, &items, &after, &data) != Success)
            return false;
        // Xlib returns format 32 items as longs and format 16 items as shorts, so the byte length
        // is items times that size.
        size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
        bytes.assign(reinterpret_cast<const char*>(data), data ? items * unit : 0);
        if (data) XFree(data);
        return true;
    }

    std::optional<std::string> Convert(Atom target)
    {
        // Cleared first so that a stale value is not taken as the answer.
        XDeleteProperty(d, w, property);
        XConvertSelection(d, clipboard, target, property, w, CurrentTime);
        XEvent e;
        auto notified = [&](const XEvent& ev) {
            return ev.type == SelectionNotify && ev.xselection.requestor == w &&
                ev.xselection.selection == clipboard;
        };
        // A property of None means the owner refused the target.
        if (!WaitFor(notified, e, kAnswerMs) || e.xselection.property == None) return std::nullopt;
        Atom type = None;
        int format = 0;
        std::string bytes;
        if (!TakeProperty(type, format, bytes)) return std::nullopt;
        // A plain answer is complete. With type INCR the value read was only the size, and
        // deleting it started the transfer.
        if (type != incr) return bytes;
        // In increments: each new value is the next piece; an empty one ends it.
        std::string all;
        auto piece = [&](const XEvent& ev) {
            return ev.type == PropertyNotify && ev.xproperty.window == w &&
                ev.xproperty.atom == property && ev.xproperty.state == PropertyNewValue;
        };
        for (;;) {
            if (!WaitFor(piece, e, kAnswerMs)) return std::nullopt;
            if (!TakeProperty(type, format, bytes)) return std::nullopt;
            if (bytes.empty()) return all;
            // A read that grows past kMaxRead is abandoned.
            if (all.size() + bytes.size() > kMaxRead) return std::nullopt;
            all += bytes;
        }
    }
};

std::unique_ptr<TXSelection> TXSelection::Open()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    auto s = std::make_unique<State>();
    s->d = d;
    // An unmapped 1x1 window off screen, used only as selection owner and as the target of
    // conversions.
    s->w = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    // Property changes on this window bring the time stamp in Offer and the INCR pieces in
    // Convert.
    XSelectInput(d, s->w, PropertyChangeMask);
    s->clipboard = s->Intern("CLIPBOARD");
    s->targets = s->Intern("TARGETS");
    s->timestamp = s->Intern("TIMESTAMP");
    s->incr = s->Intern("INCR");
    s->utf8 = s->Intern("UTF8_STRING");
    s->property = s->Intern("KESTRUN_SELECTION");
    long words = XExtendedMaxRequestSize(d);
    if (words == 0) words = XMaxRequestSize(d);
    // XExtendedMaxRequestSize is 0 without the big-requests extension. Sizes are in 4-byte words,
    // and 1024 bytes are left for the request itself. Example: 65535 words give 262140 - 1024 =
    // 261116 bytes, under the 256 KiB cap.
    s->chunk = std::min<size_t>(static_cast<size_t>(words) * 4 - 1024, size_t(256) << 10);
    XFlush(d);
    return std::unique_ptr<TXSelection>(new TXSelection(std::move(s)));
}

TXSelection::TXSelection(std::unique_ptr<State> state) : s_(std::move(state)) { }

TXSelection::~TXSelection() = default;

// Readable when the server has events for this connection; Pump should run then.
int TXSelection::Descriptor() const { return ConnectionNumber(s_->d); }

void TXSelection::Pump()
{
    XEvent e;
    while (XPending(s_->d)) {
        XNextEvent(s_->d, &e);
        s_->Handle(e);
    }
}

bool TXSelection::Offer(const TClipboardContents& contents)
{
    State& s = *s_;
    // The server's time stamps the ownership: a change of a property of our own window
    // tells it.
    XChangeProperty(s.d, s.w, s.property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent e;
    Time now = CurrentTime;
    auto stamped = [&](const XEvent& ev) {
        return ev.type == PropertyNotify && ev.xproperty.window == s.w &&
            ev.xproperty.atom == s.property;
    };
    // CurrentTime is used when the event does not come in time.
    if (s.WaitFor(stamped, e, kAnswerMs)) now = e.xproperty.time;
    // The old contents and cached encodings are dropped before the new ones go in.
    s.Drop();
    s.contents = contents;
    s.since = now;
    XSetSelectionOwner(s.d, s.clipboard, s.w, now);
    // XSetSelectionOwner reports nothing, so the server is asked who owns the selection now.
    s.owned = XGetSelectionOwner(s.d, s.clipboard) == s.w;
    if (!s.owned) s.Drop();
    return s.owned;
}

const TClipboardContents* TXSelection::Owned()
{
    Pump();
    // Pending SelectionClear events are handled first; asking the server also catches a loss not
    // yet seen.
    if (s_->owned && XGetSelectionOwner(s_->d, s_->clipboard) != s_->w) s_->Drop();
    return s_->owned ? &s_->contents : nullptr;
}

std::vector<std::string> TXSelection::Targets()
{
    // What we own is listed from our own contents, without a round trip.
    if (Owned()) return s_->Offered();
    if (XGetSelectionOwner(s_->d, s_->clipboard) == None) return {};
    std::optional<std::string> list = s_->Convert(s_->targets);
    std::vector<std::string> out;
    if (!list) return out;
    // The TARGETS answer comes from TakeProperty as longs, one per atom.
    const size_t n = list->size() / sizeof(long);
    std::vector<Atom> atoms(n);
    for (size_t i = 0; i < n; ++i) {
        long v = 0;
        // copy_n avoids an unaligned read from the string's buffer.
        std::copy_n(list->data() + i * sizeof(long), sizeof(long), reinterpret_cast<char*>(&v));
        atoms[i] = static_cast<Atom>(static_cast<unsigned long>(v));
    }
    {
        ErrorGuard guard(s_->d);  // a bogus atom in another program's list
        for (Atom a : atoms) {
            std::string name = s_->Name(a);
            // Atoms without a name are skipped.
            if (!name.empty()) out.push_back(name);
        }
    }
    return out;
}

std::optional<std::string> TXSelection::Read(const std::vector<std::string>& wanted)
{
    // Reading our own clipboard takes the first wanted target we can encode, without asking the
    // server.
    if (Owned()) {
        for (const std::string& t : wanted)
            if (auto data = s_->Encoded(s_->Intern(t))) return *data;
        return std::nullopt;
    }
    const std::vector<std::string> offered = Targets();
    // The first wanted name that the owner lists wins, so the order of wanted is the preference.
    for (const std::string& t : wanted)
        if (Contains(offered, t)) return s_->Convert(s_->Intern(t));
    return std::nullopt;
}

#else  // without Xlib: no typed clipboard

struct TXSelection::State { };
std::unique_ptr<TXSelection> TXSelection::Open() { return nullptr; }
TXSelection::TXSelection(std::unique_ptr<State> state) : s_(std::move(state)) { }
TXSelection::~TXSelection() = default;
int TXSelection::Descriptor() const { return -1; }
void TXSelection::Pump() { }
bool TXSelection::Offer(const TClipboardContents&) { return false; }
const TClipboardContents* TXSelection::Owned() { return nullptr; }
std::vector<std::string> TXSelection::Targets() { return {}; }
std::optional<std::string> TXSelection::Read(const std::vector<std::string>&) { return std::nullopt; }

#endif
