/*
 * Sends a record number to a running instance over a Unix stream socket in the private runtime
 * folder, and reads its one-line answer. ParseRecordRequest checks the text,
 * RecordRequestSocketPath names the socket, and SendRecordRequest connects, sends the number as a
 * decimal line and waits for "OK\n" or "ERR\n". A socket that is absent or unanswered is told
 * apart as NoInstance from the other failures.
 */
#include "platform/net/RecordRequest.h"

#include "platform/sys/Paths.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSocketName = "kestrun.sock";

// Closes the descriptor on every return path of SendRecordRequest.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) { }
    ~Fd()
    {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<int32_t> ParseRecordRequest(std::string_view text)
{
    // Only digits are accepted, with no sign or spaces. The value is built in 64 bits and refused
    // above INT32_MAX, so "2147483648" gives nullopt.
    if (text.empty() || text.size() > kMaxRecordRequestDigits) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::string RecordRequestSocketPath(std::string* whyNone)
{
    const TRuntimeFolder folder = FindPrivateRuntimeFolder();
    // whyNone receives the folder's reason even when a path is found.
    if (whyNone) *whyNone = folder.Why;
    return folder.Path.empty() ? std::string() : folder.Path + "/" + kSocketName;
}

RecordRequestResult SendRecordRequest(int32_t number, const std::string& path, int waitMs)
{
    if (number < 0) return RecordRequestResult::Failed;
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // The path must fit in sun_path with its terminator, which the memcpy copies too.
    if (path.empty() || path.size() >= sizeof sa.sun_path) return RecordRequestResult::Failed;
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);

    Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return RecordRequestResult::Failed;
    if (connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        // A missing socket file or a refused connection means no instance is listening.
        if (errno == ENOENT || errno == ECONNREFUSED) return RecordRequestResult::NoInstance;
        return RecordRequestResult::Failed;  // EAGAIN: the client's queue is full
    }
    std::string line = std::to_string(number) + "\n";
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. A short send counts as a
    // failure.
    if (send(fd.get(), line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return RecordRequestResult::Failed;

    std::string reply;
    char buf[8];
    // Reads until a newline or 8 bytes, and each wait is bounded by waitMs. A close by the peer
    // ends the loop, so "OK" without a newline gives Failed.
    while (reply.size() < 8 && reply.find('\n') == std::string::npos) {
        pollfd p{fd.get(), POLLIN, 0};
        int ready = poll(&p, 1, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return RecordRequestResult::Failed;
        ssize_t r = recv(fd.get(), buf, sizeof buf, 0);
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (r <= 0) break;
        reply.append(buf, static_cast<size_t>(r));
    }
    if (reply == "OK\n") return RecordRequestResult::Accepted;
    if (reply == "ERR\n") return RecordRequestResult::Refused;
    return RecordRequestResult::Failed;
}

RecordRequestResult SendRecordRequest(int32_t number)
{
    // Uses the runtime folder's socket path and the declared default wait.
    return SendRecordRequest(number, RecordRequestSocketPath());
}
