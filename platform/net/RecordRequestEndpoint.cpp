#include "platform/net/RecordRequestEndpoint.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/loop/EventLoop.h"

namespace {

std::string Describe(const std::string& what, int err) { return what + ": " + std::strerror(err); }

bool FillAddress(const std::string& path, sockaddr_un& sa)
{
    sa = sockaddr_un{};
    sa.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof sa.sun_path) return false;
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when something accepts connections on the socket file at sa.
bool SomeoneListens(const sockaddr_un& sa)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool listens =
        connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 || errno == EAGAIN;
    close(fd);
    return listens;
}

}  // namespace

TRecordRequestEndpoint::TRecordRequestEndpoint(THandler onRequest)
    : onRequest_(std::move(onRequest)), life_(std::make_shared<char>(0))
{ }

TRecordRequestEndpoint::~TRecordRequestEndpoint()
{
    life_.reset();
    Close();
}

EndpointOpenResult TRecordRequestEndpoint::Fail(const std::string& why)
{
    error_ = why;
    Close();
    return EndpointOpenResult::Failed;
}

EndpointOpenResult TRecordRequestEndpoint::Open(const std::string& path)
{
    Close();
    error_.clear();
    path_ = path;
    sockaddr_un sa{};
    if (!FillAddress(path, sa)) return Fail("Unusable socket path \"" + path + "\"");

    std::string lockPath = path + ".lock";
    lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return Fail(Describe("Cannot open " + lockPath, errno));
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(lockFd_);
        lockFd_ = -1;
        if (err == EWOULDBLOCK) {
            error_ = "Another client listens at " + path;
            return EndpointOpenResult::InstanceRunning;
        }
        return Fail(Describe("Cannot lock " + lockPath, err));
    }

    struct stat st { };
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return Fail(path + " exists and is not a socket");
        if (SomeoneListens(sa)) {
            Close();
            error_ = "Another program listens at " + path;
            return EndpointOpenResult::InstanceRunning;
        }
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            return Fail(Describe("Cannot remove " + path, errno));
    }

    // The socket is bound under a name beside its own and moved into place once it
    // listens: a bound socket that does not listen yet refuses connections, and a sender
    // that found it so would take it for no client at all. The name is as long as the
    // path, so it fits wherever the path fits; the lock keeps it ours.
    std::string staging = path;
    staging.back() = staging.back() == '~' ? '#' : '~';
    sockaddr_un stagingSa{};
    FillAddress(staging, stagingSa);
    if (lstat(staging.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return Fail(staging + " exists and is not a socket");
        if (unlink(staging.c_str()) != 0 && errno != ENOENT)
            return Fail(Describe("Cannot remove " + staging, errno));
    }
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return Fail(Describe("Cannot create a socket", errno));
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&stagingSa), sizeof stagingSa) != 0)
        return Fail(Describe("Cannot bind " + staging, errno));
    // Bound files take the umask's mode; only this user may connect. The folder is
    // private, so nobody can reach the file before the change.
    int err = 0;
    if (chmod(staging.c_str(), 0600) != 0 || lstat(staging.c_str(), &st) != 0)
        err = errno;
    else if (listen(listenFd_, static_cast<int>(kMaxConnections)) != 0)
        err = errno;
    else if (rename(staging.c_str(), path.c_str()) != 0)
        err = errno;
    if (err != 0) {
        unlink(staging.c_str());
        return Fail(Describe("Cannot set up the socket at " + path, err));
    }
    socketDev_ = st.st_dev;
    socketIno_ = st.st_ino;
    listenWatch_ =
        EventLoop::Main().WatchFd(listenFd_, kFdRead, [this](unsigned) { OnAcceptReady(); });
    return EndpointOpenResult::Listening;
}

EndpointOpenResult TRecordRequestEndpoint::Open()
{
    std::string why;
    const std::string path = RecordRequestSocketPath(&why);
    if (!path.empty()) return Open(path);
    Close();
    path_.clear();
    return Fail("no private folder for sockets and locks: " + why);
}

void TRecordRequestEndpoint::Close()
{
    std::vector<int> fds;
    for (const auto& [fd, c] : connections_) fds.push_back(fd);
    for (int fd : fds) DropConnection(fd);
    if (listenWatch_) {
        EventLoop::Main().UnwatchFd(listenWatch_);
        listenWatch_ = 0;
    }
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
        // Remove the file only while it is still ours: never one a later client made.
        struct stat st { };
        if (socketIno_ != 0 && lstat(path_.c_str(), &st) == 0 && st.st_dev == socketDev_ &&
            st.st_ino == socketIno_)
            unlink(path_.c_str());
    }
    socketDev_ = 0;
    socketIno_ = 0;
    if (lockFd_ >= 0) {
        close(lockFd_);  // releases the lock; the lock file stays so that its lock is never split
        lockFd_ = -1;
    }
}

void TRecordRequestEndpoint::OnAcceptReady()
{
    for (;;) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;  // EAGAIN, or a connection that vanished before it was taken
        ucred cred{};
        socklen_t len = sizeof cred;
        bool sameUser =
            getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
        if (!sameUser || connections_.size() >= kMaxConnections) {
            close(fd);
            continue;
        }
        Connection& c = connections_[fd];
        c.fd = fd;
        c.watchId =
            EventLoop::Main().WatchFd(fd, kFdRead, [this, fd](unsigned) { OnConnectionReady(fd); });
        c.timerId =
            EventLoop::Main().AddTimer(kConnectionTimeoutMs, [this, fd] { DropConnection(fd); });
        // A request usually comes with the connection: answered now, not a loop turn later.
        OnConnectionReady(fd);
    }
}

void TRecordRequestEndpoint::OnConnectionReady(int fd)
{
    auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    char buf[kMaxRecordRequestLine + 1];
    ssize_t r = recv(fd, buf, sizeof buf, 0);
    if (r < 0) {
        if (errno != EAGAIN && errno != EINTR) DropConnection(fd);
        return;
    }
    if (r == 0) {
        // The peer finished without a line end: what came is the whole request.
        if (c.line.empty()) return DropConnection(fd);
        return Answer(fd, std::string(c.line));
    }
    c.line.append(buf, static_cast<size_t>(r));
    size_t end = c.line.find('\n');
    if (end == std::string::npos) {
        if (c.line.size() > kMaxRecordRequestDigits) Finish(fd, "ERR\n");
        return;
    }
    // One request per connection; anything after its line end is ignored.
    Answer(fd, c.line.substr(0, end));
}

void TRecordRequestEndpoint::Answer(int fd, const std::string& text)
{
    auto number = ParseRecordRequest(text);
    if (!number) return Finish(fd, "ERR\n");
    Finish(fd, "OK\n");
    std::weak_ptr<char> alive = life_;
    // Delivered later, as a posted message is: the handler may run a modal loop.
    EventLoop::Main().Post([this, alive, n = *number] {
        if (!alive.expired() && onRequest_) onRequest_(n);
    });
}

void TRecordRequestEndpoint::Finish(int fd, const char* reply)
{
    // The reply is a few bytes into an empty socket buffer; a peer that has gone away
    // simply misses it.
    send(fd, reply, std::strlen(reply), MSG_NOSIGNAL | MSG_DONTWAIT);
    DropConnection(fd);
}

void TRecordRequestEndpoint::DropConnection(int fd)
{
    auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    EventLoop::Main().UnwatchFd(it->second.watchId);
    EventLoop::Main().RemoveTimer(it->second.timerId);
    close(fd);
    connections_.erase(it);
}

std::string TRecordRequestEndpoint::CheckConsistency() const
{
    bool listening = listenFd_ >= 0;
    if (listening != (listenWatch_ != 0) || listening != (lockFd_ >= 0))
        return "the listening socket, its watch and its lock disagree";
    if (connections_.size() > kMaxConnections) return "more connections than allowed";
    if (!listening && !connections_.empty()) return "connections while not listening";
    for (const auto& [fd, c] : connections_)
        if (c.fd != fd || c.watchId == 0 || c.timerId == 0)
            return "a connection without its descriptor, watch or timer";
    return "";
}
