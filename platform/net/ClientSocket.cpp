/*
 * Runs a nonblocking TCP client on the main event loop. SetActive posts BeginConnect, which
 * resolves the host, arms an optional connect timer and starts connects address by address; a
 * write watch reports completion, after which the watch follows readArmed_ and writeWanted_ to
 * raise OnRead and OnWrite. TCustomWinSocket reads and writes its owner's descriptor. Each loop
 * callback checks a weak_ptr to life_, and the posted start and timer also compare generation_, so
 * a destroyed socket or an abandoned attempt ignores them; handlers run through FireNotify or
 * FireError, which report whether the socket survived.
 */
#include "platform/net/ClientSocket.h"

#include "platform/core/StrUtils.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/loop/EventLoop.h"

namespace {

std::function<void(const std::exception&)>& ExceptionHandler()
{
    static std::function<void(const std::exception&)> handler;
    return handler;
}

void HandleSocketException(const std::exception& e)
{
    // Reports an error no event handler consumed: through the installed handler if there is one,
    // otherwise as one line on stderr, which is also the fallback when that handler throws.
    if (ExceptionHandler()) {
        // The handler is ours to protect too: a throwing handler must not end the program.
        try {
            // Running a copy keeps the function alive even if it replaces itself through
            // SetSocketExceptionHandler while it runs.
            auto h = ExceptionHandler();
            h(e);
            return;
        } catch (...) { }
    }
    // One cause, one line, whatever a peer's text holds.
    std::fprintf(stderr, "kestrun: %s\n", OneLine(e.what()).c_str());
}

std::string ErrorMessage(int code, const char* api)
{
    return "Socket error " + std::to_string(code) + " (" + WinSockErrorText(code) + ") on " + api;
}

// EINTR counts as would-block, so an interrupted call reports that no data moved instead of
// raising an error.
bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

const char* ApiOf(TErrorEvent kind)
{
    switch (kind) {
    case eeSend:
        return "send";
    case eeReceive:
        return "recv";
    case eeConnect:
        return "connect";
    case eeDisconnect:
        return "disconnect";
    case eeLookup:
        return "lookup";
    default:
        return "socket";
    }
}

}  // namespace

void SetSocketExceptionHandler(std::function<void(const std::exception&)> handler)
{
    ExceptionHandler() = std::move(handler);
}

// --- TCustomWinSocket -------------------------------------------------------------------

int TCustomWinSocket::ReceiveBuf(void* buf, int count)
{
    TClientSocket& o = owner_;
    if (o.state_ != TClientSocket::State::Connected || count < 0 || (count > 0 && !buf)) return -1;
    // Any receive call, even of zero bytes, re-arms reading, which OnConnectedReady turns off
    // before raising OnRead; this is how a handler asks for the next OnRead.
    if (!o.readArmed_) {
        o.readArmed_ = true;
        o.UpdateWatch();
    }
    if (count == 0) return 0;
    ssize_t r = recv(o.fd_, buf, static_cast<size_t>(count), MSG_DONTWAIT);
    if (r >= 0) return static_cast<int>(r);
    // A 0 result thus means either that nothing is waiting or, from recv itself, that the peer
    // closed; OnConnectedReady's peek tells a close apart.
    if (WouldBlock(errno)) return 0;
    int code = WinSockErrorFromErrno(errno);
    o.FireError(eeReceive, code);
    // The error handler may set code to 0 to suppress the exception, and -1 is then returned.
    if (code != 0) throw ESocketError(ErrorMessage(code, "recv"));
    return -1;
}

int TCustomWinSocket::ReceiveLength() const
{
    const TClientSocket& o = owner_;
    if (o.state_ != TClientSocket::State::Connected) return 0;
    int n = 0;
    // A failed ioctl or a negative count both read as nothing waiting.
    if (ioctl(o.fd_, FIONREAD, &n) != 0 || n < 0) return 0;
    return n;
}

int TCustomWinSocket::SendBuf(const void* buf, int count)
{
    TClientSocket& o = owner_;
    if (o.state_ != TClientSocket::State::Connected || count < 0 || (count > 0 && !buf)) return -1;
    if (count == 0) return 0;
    // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE; the failure comes back as
    // an errno.
    ssize_t r = send(o.fd_, buf, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r >= 0 || WouldBlock(errno)) {
        int accepted = r > 0 ? static_cast<int>(r) : 0;
        // A short or blocked send asks once for write readiness, so OnWrite says when to send the
        // rest: sending 1000 bytes with 600 accepted returns 600 and enables the write watch.
        if (accepted < count && !o.writeWanted_) {
            o.writeWanted_ = true;
            o.UpdateWatch();
        }
        return accepted;
    }
    int code = WinSockErrorFromErrno(errno);
    o.FireError(eeSend, code);
    if (code != 0) throw ESocketError(ErrorMessage(code, "send"));
    return -1;
}

int TCustomWinSocket::SendText(const std::string& text)
{
    // A larger string cannot be passed as an int count.
    if (text.size() > static_cast<size_t>(INT32_MAX)) return -1;
    return SendBuf(text.data(), static_cast<int>(text.size()));
}

bool TCustomWinSocket::Connected() const
{
    return owner_.state_ == TClientSocket::State::Connected;
}

std::string TCustomWinSocket::RemoteAddress() const
{
    if (!Connected()) return {};
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (getpeername(owner_.fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return {};
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), len, host, sizeof host, nullptr, 0,
            NI_NUMERICHOST) != 0)
        return {};
    return host;
}

int TCustomWinSocket::RemotePort() const
{
    if (!Connected()) return 0;
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (getpeername(owner_.fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    // The port is stored in network byte order and converted for both address families.
    if (sa.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&sa)->sin_port);
    if (sa.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&sa)->sin6_port);
    return 0;
}

// --- TClientSocket ----------------------------------------------------------------------

TClientSocket::TClientSocket() : Socket(*this), life_(std::make_shared<char>(0)) { }

TClientSocket::~TClientSocket()
{
    // Releasing life_ first makes every queued loop callback and any handler still running see the
    // socket as gone; Teardown then drops the watch and timer.
    life_.reset();
    Teardown();
}

void TClientSocket::SetAddress(const std::string& address)
{
    if (address == address_) return;
    if (Active()) throw ESocketError("Cannot change the address of an active socket");
    address_ = address;
}

void TClientSocket::SetHost(const std::string& host)
{
    if (host == host_) return;
    if (Active()) throw ESocketError("Cannot change the host of an active socket");
    host_ = host;
}

void TClientSocket::SetPort(int port)
{
    if (port == port_) return;
    if (Active()) throw ESocketError("Cannot change the port of an active socket");
    port_ = port;
}

void TClientSocket::SetActive(bool active)
{
    if (active == Active()) return;
    if (active) {
        state_ = State::Connecting;
        // The generation makes earlier posts stale: activate (1), deactivate (Teardown bumps to
        // 2), activate (3), and the first post then sees 1 != 3 and returns.
        uint64_t generation = ++generation_;
        std::weak_ptr<char> alive = life_;
        // The attempt starts from the loop, so that even an immediate failure reaches
        // OnError after the caller has finished activating.
        EventLoop::Main().Post([this, alive, generation] {
            if (!alive.expired()) BeginConnect(generation);
        });
        return;
    }
    // OnDisconnect is raised only when a connection had completed; cancelling a pending connect
    // raises nothing.
    bool wasConnected = state_ == State::Connected;
    Teardown();
    if (wasConnected) FireNotify(OnDisconnect);
}

void TClientSocket::BeginConnect(uint64_t generation)
{
    // Drops a start made stale by deactivation or reactivation since it was posted.
    if (generation != generation_ || state_ != State::Connecting) return;
    // A non-empty address_ takes precedence over host_.
    const std::string& host = address_.empty() ? host_ : address_;
    if (port_ < 1 || port_ > 65535) return FailConnect(WSAEADDRNOTAVAIL);
    if (host.empty() || IsNeverAHostName(host)) return FailConnect(WSAHOST_NOT_FOUND);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // The port string is always numeric, so AI_NUMERICSERV skips any service-name lookup.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // Blocks briefly for a name (callers expect the connect to start at once after it);
    // numbers return at once.
    int rc = getaddrinfo(host.c_str(), std::to_string(port_).c_str(), &hints, &found);
    if (rc != 0) return FailConnect(WinSockErrorFromLookup(rc, errno));
    candidates_.clear();
    candidateLengths_.clear();
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        // Entries too long for sockaddr_storage are skipped instead of copied.
        if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
        sockaddr_storage sa{};
        std::memcpy(&sa, ai->ai_addr, ai->ai_addrlen);
        candidates_.push_back(sa);
        candidateLengths_.push_back(ai->ai_addrlen);
    }
    freeaddrinfo(found);
    nextCandidate_ = 0;
    lastConnectErrno_ = 0;
    if (candidates_.empty()) return FailConnect(WSAHOST_NOT_FOUND);

    // The timer repeats, but its first tick fails the attempt and Teardown removes it; a
    // successful connect removes it in OnConnectReady.
    if (connectTimeoutMs_ > 0) {
        std::weak_ptr<char> alive = life_;
        timerId_ = EventLoop::Main().AddTimer(connectTimeoutMs_, [this, alive, generation] {
            if (!alive.expired()) OnConnectTimeout(generation);
        });
    }
    // The OnConnecting handler may destroy, deactivate or restart the socket; any of these makes
    // continuing wrong, so the attempt stops.
    if (!FireNotify(OnConnecting) || generation != generation_ || state_ != State::Connecting)
        return;
    TryNextAddress();
}

namespace {

int StartConnect(const sockaddr* address, socklen_t length)
{
    const int fd =
        socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return -1;
    // A nonblocking connect normally reports EINPROGRESS; on failure errno is saved across close
    // so the caller records connect's error.
    if (connect(fd, address, length) == 0 || errno == EINPROGRESS) return fd;
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
}

TClientSocket::TConnectStarter& ConnectStarter()
{
    // The default starter, which tests may replace; passing an empty one restores it.
    static TClientSocket::TConnectStarter starter = StartConnect;
    return starter;
}

}  // namespace

void TClientSocket::SetConnectStarterForTests(TConnectStarter starter)
{
    ConnectStarter() = starter ? std::move(starter) : TConnectStarter(StartConnect);
}

void TClientSocket::TryNextAddress()
{
    // Addresses are tried in resolver order; one that fails synchronously records its errno and
    // moves straight to the next.
    while (nextCandidate_ < candidates_.size()) {
        size_t i = nextCandidate_++;
        const sockaddr_storage& sa = candidates_[i];
        const int fd =
            ConnectStarter()(reinterpret_cast<const sockaddr*>(&sa), candidateLengths_[i]);
        if (fd >= 0) {
            fd_ = fd;
            std::weak_ptr<char> alive = life_;
            // Completion (even an immediate one) is taken from the loop like any other.
            watchId_ =
                EventLoop::Main().WatchFd(fd, kFdWrite | kFdError, [this, alive](unsigned ready) {
                    if (!alive.expired()) OnReady(ready);
                });
            return;
        }
        lastConnectErrno_ = errno;
    }
    // Every address failed; the last recorded error is reported, falling back to ECONNREFUSED when
    // none was recorded.
    FailConnect(WinSockErrorFromErrno(lastConnectErrno_ ? lastConnectErrno_ : ECONNREFUSED));
}

void TClientSocket::FailConnect(int code)
{
    // Tearing down first leaves the socket closed while OnError runs, so the handler may
    // reactivate it.
    Teardown();
    int errorCode = code;
    // Stops at once when the handler destroyed the socket.
    if (!FireError(eeConnect, errorCode)) return;
    if (errorCode != 0) HandleSocketException(ESocketError(ErrorMessage(errorCode, "connect")));
}

void TClientSocket::OnConnectTimeout(uint64_t generation)
{
    if (generation != generation_ || state_ != State::Connecting) return;
    FailConnect(WSAETIMEDOUT);
}

void TClientSocket::OnReady(unsigned ready)
{
    if (state_ == State::Connecting)
        OnConnectReady(ready);
    else if (state_ == State::Connected)
        OnConnectedReady(ready);
}

void TClientSocket::OnConnectReady(unsigned ready)
{
    int err = 0;
    socklen_t len = sizeof err;
    // SO_ERROR holds the result of the nonblocking connect.
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    // An error wake-up with no pending error and no write readiness leaves the connect still
    // running.
    if (err == 0 && !(ready & kFdWrite)) return;  // not finished yet
    if (err != 0) {
        // This address failed; the next one of the name may still answer.
        CloseDescriptor();
        lastConnectErrno_ = err;
        TryNextAddress();
        return;
    }
    if (timerId_) {
        EventLoop::Main().RemoveTimer(timerId_);
        timerId_ = 0;
    }
    candidates_.clear();
    candidateLengths_.clear();
    state_ = State::Connected;
    // Reading is armed from the start, so the first data raises OnRead without a prior receive.
    readArmed_ = true;
    writeWanted_ = false;
    UpdateWatch();
    FireNotify(OnConnect);
}

void TClientSocket::OnConnectedReady(unsigned ready)
{
    uint64_t generation = generation_;
    if ((ready & kFdWrite) && writeWanted_) {
        writeWanted_ = false;
        UpdateWatch();
        // The OnWrite handler may destroy, close or reconnect the socket, so nothing below runs in
        // that case.
        if (!FireNotify(OnWrite) || generation != generation_) return;
    }
    if (ready & kFdError) {
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err != 0) return BreakConnection(eeDisconnect, WinSockErrorFromErrno(err));
    }
    // Write-only readiness ends here.
    if (!(ready & (kFdRead | kFdError))) return;

    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) != 0) waiting = 0;
    // Readiness with nothing waiting means an end of stream or an error: a one-byte peek returns 0
    // for an orderly close, fails for a broken connection, and would-block for a spurious wake-up.
    if (waiting == 0) {
        char probe;
        ssize_t r = recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (r == 0) return SetActive(false);  // orderly close by the peer
        if (r < 0) {
            if (!WouldBlock(errno)) BreakConnection(eeDisconnect, WinSockErrorFromErrno(errno));
            return;
        }
    }
    if (!readArmed_) {
        // Data waits for a receive the handler has not made; stop listening until it does.
        UpdateWatch();
        return;
    }
    // One OnRead per receive: reading is turned off before the event and back on by the next
    // ReceiveBuf.
    readArmed_ = false;
    UpdateWatch();
    FireNotify(OnRead);
}

void TClientSocket::BreakConnection(TErrorEvent kind, int code)
{
    uint64_t generation = generation_;
    int errorCode = code;
    // Stops at once when the error handler destroyed the socket.
    if (!FireError(kind, errorCode)) return;
    if (errorCode != 0) HandleSocketException(ESocketError(ErrorMessage(errorCode, ApiOf(kind))));
    // A broken connection is over whatever the handler did; it ends in OnDisconnect.
    if (generation == generation_ && state_ == State::Connected) SetActive(false);
}

void TClientSocket::UpdateWatch()
{
    // No watch means no descriptor; a closed socket otherwise gets events 0, which pauses its
    // watch.
    if (!watchId_) return;
    unsigned events = 0;
    if (state_ == State::Connecting) {
        events = kFdWrite | kFdError;
    } else if (state_ == State::Connected) {
        if (readArmed_) events |= kFdRead | kFdError;
        if (writeWanted_) events |= kFdWrite;
    }
    EventLoop::Main().SetFdEvents(watchId_, events);
}

void TClientSocket::CloseDescriptor()
{
    if (watchId_) {
        EventLoop::Main().UnwatchFd(watchId_);
        watchId_ = 0;
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

void TClientSocket::Teardown()
{
    CloseDescriptor();
    if (timerId_) {
        EventLoop::Main().RemoveTimer(timerId_);
        timerId_ = 0;
    }
    // The bump happens only when leaving a live state, so tearing down a closed socket again
    // leaves the generation alone.
    if (state_ != State::Closed) ++generation_;
    state_ = State::Closed;
    candidates_.clear();
    candidateLengths_.clear();
    // Restores the defaults that a new connection starts from.
    readArmed_ = true;
    writeWanted_ = false;
}

bool TClientSocket::FireError(TErrorEvent kind, int& code)
{
    if (!OnError) return true;
    std::weak_ptr<char> alive = life_;
    auto handler = OnError;  // the handler may replace or destroy the event it runs from
    try {
        handler(this, &Socket, kind, code);
    } catch (const std::exception& e) {
        HandleSocketException(e);
    } catch (...) {
        HandleSocketException(Exception("Unknown exception in a socket's error handler"));
    }
    // Reports whether the socket outlived the handler, judged by the weak_ptr to life_ that the
    // destructor releases.
    return !alive.expired();
}

bool TClientSocket::FireNotify(const TSocketNotifyEvent& event)
{
    if (!event) return true;
    std::weak_ptr<char> alive = life_;
    auto handler = event;
    try {
        handler(this, &Socket);
    } catch (const std::exception& e) {
        HandleSocketException(e);
    } catch (...) {
        HandleSocketException(Exception("Unknown exception in a socket event"));
    }
    return !alive.expired();
}

std::string TClientSocket::CheckConsistency() const
{
    // The descriptor and its loop watch must exist together, since CloseDescriptor and
    // TryNextAddress set and clear them as a pair.
    if ((fd_ >= 0) != (watchId_ != 0)) return "the descriptor and its watch disagree";
    if (fd_ >= 0 && state_ == State::Closed) return "a closed socket holds a descriptor";
    if (state_ == State::Connected && fd_ < 0) return "connected without a descriptor";
    if (timerId_ != 0 && state_ != State::Connecting) return "a connect timer while not connecting";
    if (writeWanted_ && state_ != State::Connected) return "writing wanted while not connected";
    if (candidates_.size() != candidateLengths_.size())
        return "address candidates and lengths differ";
    return "";
}
