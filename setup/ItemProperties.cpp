#include "setup/ItemProperties.h"

#include <poll.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/loop/EventLoop.h"
#include "setup/ExplorerHelpers.h"

namespace {

constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kObject = "/org/freedesktop/FileManager1";
// A file manager that neither answers nor goes away must not hold the request for ever.
constexpr uint32_t kReplyTimeoutMs = 25000;

// A file URI: every byte but the unreserved ones and '/' percent-encoded.
std::string FileUri(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
            (c >= '0' && c <= '9') || (c != 0 && std::strchr("-._~/", c));
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

TPropertiesOutcome OutcomeOfError(const char* name)
{
    const std::string n = name ? name : "";
    // A file manager that never answers is as good as none (the bus or the library
    // gives up waiting for it).
    if (n == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        n == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
        n == "org.freedesktop.DBus.Error.Spawn.ServiceNotFound" ||
        n == "org.freedesktop.DBus.Error.NoReply" || n == "org.freedesktop.DBus.Error.Timeout")
        return TPropertiesOutcome::NoFileManager;
    if (n == "org.freedesktop.DBus.Error.FileNotFound") return TPropertiesOutcome::FileNotFound;
    return TPropertiesOutcome::Failed;
}

// One request: its own connection, watched on the loop until the reply or the timeout.
class TBusRequest : public std::enable_shared_from_this<TBusRequest> {
public:
    TBusRequest() = default;
    ~TBusRequest()
    {
        if (slot_) sd_bus_slot_unref(slot_);
        if (bus_) sd_bus_close_unref(bus_);
    }

    // False when nothing could be sent; Outcome() then says why.
    bool Send(const std::string& path)
    {
        if (sd_bus_open_user(&bus_) < 0) {
            bus_ = nullptr;
            outcome_ = TPropertiesOutcome::NoFileManager;
            return false;
        }
        sd_bus_message* call = nullptr;
        int r = sd_bus_message_new_method_call(
            bus_, &call, kService, kObject, kService, "ShowItemProperties");
        const std::string uri = FileUri(path);
        if (r >= 0) r = sd_bus_message_append(call, "ass", 1, uri.c_str(), "");
        if (r >= 0)
            r = sd_bus_call_async(
                bus_, &slot_, call, &TBusRequest::OnReply, this, uint64_t(kReplyTimeoutMs) * 1000);
        sd_bus_message_unref(call);
        if (r < 0) {
            outcome_ = TPropertiesOutcome::Failed;
            return false;
        }
        return true;
    }

    TPropertiesOutcome Outcome() const { return outcome_; }

    void Watch(std::function<void(TPropertiesOutcome)> done)
    {
        done_ = std::move(done);
        std::weak_ptr<TBusRequest> weak = shared_from_this();
        self_ = shared_from_this();  // kept alive by the loop until it finishes
        watch_ = EventLoop::Main().WatchFd(sd_bus_get_fd(bus_), Events(), [weak](unsigned) {
            if (auto me = weak.lock()) me->Pump();
        });
        // No answer in time, whether the bus never came up or the file manager never
        // replied: the user is told, as when nothing answers for file managers.
        timer_ = EventLoop::Main().AddTimer(kReplyTimeoutMs, [weak] {
            if (auto me = weak.lock()) me->Finish(TPropertiesOutcome::NoFileManager);
        });
        Pump();
    }

private:
    static int OnReply(sd_bus_message* reply, void* data, sd_bus_error*)
    {
        auto* me = static_cast<TBusRequest*>(data);
        const sd_bus_error* e = sd_bus_message_get_error(reply);
        me->replied_ = true;
        // Before the connection was up, the error is the library's own: nobody answered.
        me->outcome_ = !e ? TPropertiesOutcome::Shown
            : me->ready_  ? OutcomeOfError(e->name)
                          : TPropertiesOutcome::NoFileManager;
        return 0;
    }

    unsigned Events() const
    {
        const int e = sd_bus_get_events(bus_);
        unsigned events = kFdError;
        if (e > 0 && (e & POLLIN)) events |= kFdRead;
        if (e > 0 && (e & POLLOUT)) events |= kFdWrite;
        return events;
    }

    // A failure to connect or to authenticate means no file manager can answer.
    TPropertiesOutcome NotAnswered() const
    {
        return ready_ ? TPropertiesOutcome::Failed : TPropertiesOutcome::NoFileManager;
    }

    void Pump()
    {
        int r = 0;
        while (!replied_ && (r = sd_bus_process(bus_, nullptr)) > 0)
            if (sd_bus_is_ready(bus_) > 0) ready_ = true;
        if (replied_) return Finish(outcome_);
        if (r < 0) return Finish(NotAnswered());
        EventLoop::Main().SetFdEvents(watch_, Events());
    }

    void Finish(TPropertiesOutcome outcome)
    {
        if (finished_) return;
        finished_ = true;
        EventLoop::Main().UnwatchFd(watch_);
        EventLoop::Main().RemoveTimer(timer_);
        auto done = std::move(done_);
        auto keep = std::move(self_);  // freed when this returns
        if (done) done(outcome);
    }

    std::function<void(TPropertiesOutcome)> done_;
    sd_bus* bus_ = nullptr;
    sd_bus_slot* slot_ = nullptr;
    std::shared_ptr<TBusRequest> self_;
    int watch_ = 0, timer_ = 0;
    bool replied_ = false, finished_ = false;
    bool ready_ = false;  // the connection was up (connected, authenticated, greeted)
    TPropertiesOutcome outcome_ = TPropertiesOutcome::Failed;
};

}  // namespace

void RequestItemProperties(const std::string& path, std::function<void(TPropertiesOutcome)> done)
{
    auto later = [&done](TPropertiesOutcome outcome) {
        EventLoop::Main().Post([done = std::move(done), outcome] {
            if (done) done(outcome);
        });
    };
    struct stat st { };
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        // As the shell tells them apart: a missing item in a folder that is there, or a
        // folder on the way that is not.
        const std::string folder = qf::FolderOf(path);
        const bool folderThere =
            !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return later(
            folderThere ? TPropertiesOutcome::FileNotFound : TPropertiesOutcome::PathNotFound);
    }
    auto request = std::make_shared<TBusRequest>();
    if (!request->Send(path)) return later(request->Outcome());
    request->Watch(std::move(done));
}

std::string PropertiesFailureText(TPropertiesOutcome outcome)
{
    switch (outcome) {
    case TPropertiesOutcome::FileNotFound:
        return "The specified file was not found.";
    case TPropertiesOutcome::PathNotFound:
        return "The specified path was not found.";
    case TPropertiesOutcome::NoFileManager:
        return "There is no application associated with the given filename extension.";
    default:
        return {};
    }
}
