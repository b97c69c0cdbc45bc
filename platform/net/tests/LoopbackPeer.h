#pragma once
// Small blocking helpers for the far side of loopback connections in tests: a listener
// on an ephemeral port and bounded reads and writes on accepted descriptors.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace netpeer {

constexpr int kWaitMs = 5000;  // generous bound for anything loopback should do at once

class Listener {
public:
    // Listens on an ephemeral port of 127.0.0.1 (or ::1 when ipv6); Ok() is false when
    // the address family is unavailable here.
    explicit Listener(bool ipv6 = false, int backlog = 16)
    {
        fd_ = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        int rc;
        if (ipv6) {
            sockaddr_in6 sa{};
            sa.sin6_family = AF_INET6;
            sa.sin6_addr = in6addr_loopback;
            rc = bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        } else {
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            rc = bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        }
        if (rc != 0 || listen(fd_, backlog) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len);
        port_ = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    }
    ~Listener()
    {
        if (fd_ >= 0) close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool Ok() const { return fd_ >= 0; }
    int Port() const { return port_; }
    int Fd() const { return fd_; }
    // An accepted descriptor, or -1 when none arrives within the bound.
    int Accept(int waitMs = kWaitMs)
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, waitMs) != 1) return -1;
        return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port of 127.0.0.1 that refuses connections for the object's life: bound here, so that
// no other program can take it and answer, and never listened on. Port() is 0 when none
// could be had.
class RefusingPort {
public:
    RefusingPort()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
            port_ = ntohs(sa.sin_port);
    }
    ~RefusingPort()
    {
        if (fd_ >= 0) close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A web host that fails at once, before any connection: a name under the reserved
// top-level name "invalid", which is never looked up (IsNeverAHostName). A fixed port of
// loopback would reach whatever listens there.
inline constexpr const char* kDeadWebHost = "http://dead.kestrun.invalid";

inline bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t r = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

// Whatever is waiting on fd now, without blocking; appends to out. False once the
// peer is gone.
inline bool ReadWaiting(int fd, std::string& out)
{
    char buf[65536];
    for (;;) {
        ssize_t r = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (r > 0) {
            out.append(buf, static_cast<size_t>(r));
            continue;
        }
        // End of stream or a hard error (a reset) both mean the peer is gone.
        return r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
}

// Blocks (bounded) until fd reaches end of stream or an error; returns what was read.
inline std::string ReadToEnd(int fd, int waitMs = kWaitMs)
{
    std::string out;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) != 1) return out;
        ssize_t r = recv(fd, buf, sizeof buf, 0);
        if (r <= 0) return out;
        out.append(buf, static_cast<size_t>(r));
    }
}

// Closes with a reset instead of an orderly close.
inline void CloseWithReset(int fd)
{
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(fd);
}

}  // namespace netpeer
