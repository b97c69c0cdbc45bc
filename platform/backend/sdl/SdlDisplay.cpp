/*
 * Gives access to the X11 connection behind an SDL window: its descriptor for the loop's wait, a
 * check for a running window manager, and a presenter that sends 32-bit pixel rows to the window
 * with XPutImage. TDirectPresenter::For checks the window's visual and probes one image before it
 * builds State. After that, Put and PutInverted queue image requests and Flush sends them. State
 * keeps one XImage header over the caller's pixels and reuses it while the pixels keep the same
 * address and size. In the build without these X11 parts, the presenter does nothing and the
 * window-manager check answers false.
 */
#include "platform/backend/sdl/SdlDisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

int SdlDisplayDescriptor(SDL_Window* window)
{
    // SDL_GetWindowWMInfo needs the version field filled with the compiled SDL version, or it
    // fails.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    // ConnectionNumber is the socket of the Xlib display, which becomes readable when the server
    // sends events.
    if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

#if defined(SDL_VIDEO_DRIVER_X11) && defined(KESTRUN_HAVE_X11)

#include <X11/Xatom.h>
#include <X11/Xutil.h>

struct TDirectPresenter::State {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    // An image header over the caller's pixels, made again only when they move or resize.
    XImage* image = nullptr;
    // The pixels the cached header was made for; ImageOf compares them field by field.
    TDirectPixels imaged{};
    std::vector<uint32_t> inverted;  // scratch rows for the caret

    ~State()
    {
        // Only the header is released here, never the caller's pixels, and it goes before the GC.
        Forget();
        if (gc) XFreeGC(display, gc);
    }
    void Forget()
    {
        if (!image) return;
        image->data = nullptr;  // the pixels are the caller's
        XDestroyImage(image);
        image = nullptr;
    }
    XImage* Over(char* bits, int width, int height, int stride)
    {
        // XCreateImage only wraps the bits; the 32 is the scanline padding and stride is the
        // length of a row in bytes.
        XImage* im = XCreateImage(
            display, visual, depth, ZPixmap, 0, bits, width, height, 32, stride);
        // The bytes in memory are blue, green, red, unused: a word in least significant
        // byte first order on any host; Xlib swaps for a server that wants the other.
        if (im) im->byte_order = LSBFirst;
        // Xlib may choose other than 32 bits per pixel, or a row length other than stride, and
        // either would misread the pixels, so the header is refused; data is cleared first so
        // XDestroyImage frees only the header.
        if (im && (im->bits_per_pixel != 32 || im->bytes_per_line != stride)) {
            im->data = nullptr;
            XDestroyImage(im);
            return nullptr;
        }
        return im;
    }
    XImage* ImageOf(const TDirectPixels& p)
    {
        // The header is reused while the buffer keeps its address, stride and size; any change,
        // such as a resize, rebuilds it.
        if (image && p.bits == imaged.bits && p.stride == imaged.stride &&
            p.width == imaged.width && p.height == imaged.height)
            return image;
        Forget();
        image = Over(const_cast<char*>(reinterpret_cast<const char*>(p.bits)), p.width,
            p.height, p.stride);
        // imaged is set even when Over failed, but image is then null, so the next call with the
        // same pixels tries again.
        imaged = p;
        return image;
    }
};

namespace {
// The rectangle within the pixels, or false when nothing of it is.
bool Clip(const TDirectPixels& p, int& left, int& top, int& width, int& height)
{
    // Right and bottom are taken before left and top are raised, so a negative origin shortens the
    // rectangle. Example: left -5 and width 20 on pixels 10 wide give right = min(15, 10) = 10,
    // left = 0, width = 10.
    const int right = std::min(left + width, p.width);
    const int bottom = std::min(top + height, p.height);
    left = std::max(left, 0);
    top = std::max(top, 0);
    width = right - left;
    height = bottom - top;
    return width > 0 && height > 0;
}
}  // namespace

std::unique_ptr<TDirectPresenter> TDirectPresenter::For(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    auto s = std::make_unique<State>();
    s->display = info.info.x11.display;
    s->window = info.info.x11.window;
    XWindowAttributes a;
    if (!XGetWindowAttributes(s->display, s->window, &a) || !a.visual) return nullptr;
    // The fourth byte is not alpha: a 32-bit (translucent) visual would show it as such.
    // Xvfb's default visual is DirectColor, whose default colour maps are identity ramps.
    const bool same = (a.visual->c_class == TrueColor || a.visual->c_class == DirectColor) &&
        a.visual->red_mask == 0xFF0000 &&
        a.visual->green_mask == 0xFF00 && a.visual->blue_mask == 0xFF && a.depth == 24;
    if (!same) return nullptr;
    s->visual = a.visual;
    s->depth = a.depth;
    // A one-pixel header over a local word checks that Over accepts this visual before anything is
    // kept.
    uint32_t probe = 0;
    XImage* im = s->Over(reinterpret_cast<char*>(&probe), 1, 1, 4);
    if (!im) return nullptr;
    im->data = nullptr;
    XDestroyImage(im);
    // A GC with no values set; XPutImage needs one and copies the pixels as they are.
    s->gc = XCreateGC(s->display, s->window, 0, nullptr);
    if (!s->gc) return nullptr;
    return std::unique_ptr<TDirectPresenter>(new TDirectPresenter(std::move(s)));
}

TDirectPresenter::TDirectPresenter(std::unique_ptr<State> state) : s_(std::move(state)) { }
TDirectPresenter::~TDirectPresenter() = default;

void TDirectPresenter::Put(const TDirectPixels& p, int left, int top, int width, int height)
{
    if (!Clip(p, left, top, width, height)) return;
    // Source and destination offsets are equal, so each pixel shows at its own place in the
    // buffer.
    if (XImage* im = s_->ImageOf(p))
        XPutImage(s_->display, s_->window, s_->gc, im, left, top, left, top,
            static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void TDirectPresenter::PutInverted(
    const TDirectPixels& p, int left, int top, int width, int height)
{
    if (!Clip(p, left, top, width, height)) return;
    std::vector<uint32_t>& rows = s_->inverted;
    // The scratch vector keeps its capacity from one caret to the next.
    rows.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(p.bits + size_t(top + y) * p.stride) + left;
        // XOR with 0xFFFFFF flips blue, green and red and leaves the unused byte.
        for (int x = 0; x < width; ++x) rows[size_t(y) * width + x] = src[x] ^ 0xFFFFFFu;
    }
    // A fresh header over the scratch rows each time; it is drawn from 0,0 into the caret's place,
    // then freed without freeing the rows.
    XImage* im = s_->Over(reinterpret_cast<char*>(rows.data()), width, height, width * 4);
    if (!im) return;
    XPutImage(s_->display, s_->window, s_->gc, im, 0, 0, left, top,
        static_cast<unsigned>(width), static_cast<unsigned>(height));
    im->data = nullptr;
    XDestroyImage(im);
}

// Writes the queued requests without waiting for any reply.
void TDirectPresenter::Flush() { XFlush(s_->display); }

bool SdlWithoutWindowManager(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* d = info.info.x11.display;
    // With True, the atom comes back as None when no client ever interned it, which is taken to
    // mean no window manager runs.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads one window id from the root window's property; a failed read, a wrong type or an empty
    // value all count as no manager.
    const int got = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
        &type, &format, &count, &after, &data);
    const bool none = got != Success || type != XA_WINDOW || count == 0;
    if (data) XFree(data);
    return none;
}

#else

bool SdlWithoutWindowManager(SDL_Window*) { return false; }

struct TDirectPresenter::State { };
std::unique_ptr<TDirectPresenter> TDirectPresenter::For(SDL_Window*) { return nullptr; }
TDirectPresenter::TDirectPresenter(std::unique_ptr<State> state) : s_(std::move(state)) { }
TDirectPresenter::~TDirectPresenter() = default;
void TDirectPresenter::Put(const TDirectPixels&, int, int, int, int) { }
void TDirectPresenter::PutInverted(const TDirectPixels&, int, int, int, int) { }
void TDirectPresenter::Flush() { }

#endif
