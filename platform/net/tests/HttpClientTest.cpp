#include "platform/net/HttpClient.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/loop/EventLoop.h"
#include "platform/loop/StopRequest.h"
#include "platform/net/tests/LoopbackPeer.h"
#include "platform/sys/tests/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// A web host on loopback that answers each path with a canned raw response. "HANG"
// answers nothing and keeps the connection open until the server stops.
class CannedHttpServer {
public:
    explicit CannedHttpServer(std::map<std::string, std::string> responses)
        : responses_(std::move(responses))
    {
        if (pipe(stopPipe_) != 0) return;
        thread_ = std::thread([this] { Serve(); });
    }
    ~CannedHttpServer()
    {
        if (write(stopPipe_[1], "x", 1) != 1) std::abort();
        thread_.join();
        close(stopPipe_[0]);
        close(stopPipe_[1]);
    }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(listener_.Port()) + path;
    }
    int Requests() const { return requests_; }

private:
    // Waits for fd or the stop signal; false when stopping.
    bool WaitFor(int fd)
    {
        pollfd p[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        return poll(p, 2, -1) > 0 && !(p[1].revents & POLLIN) && (p[0].revents & POLLIN);
    }
    void Serve()
    {
        for (;;) {
            if (!WaitFor(listener_.Fd())) return;
            int fd = accept4(listener_.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                if (!WaitFor(fd)) {
                    close(fd);
                    return;
                }
                ssize_t r = recv(fd, buf, sizeof buf, 0);
                if (r <= 0) break;
                request.append(buf, static_cast<size_t>(r));
            }
            ++requests_;
            std::istringstream line(request);
            std::string method, path;
            line >> method >> path;
            auto it = responses_.find(path);
            std::string response = it != responses_.end()
                ? it->second
                : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            if (response == "HANG") {
                WaitFor(-1);  // until stopped
                close(fd);
                return;
            }
            netpeer::WriteAll(fd, response);
            close(fd);
        }
    }

    std::map<std::string, std::string> responses_;
    netpeer::Listener listener_;
    int stopPipe_[2] = {-1, -1};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

bool MentionsTimeout(const std::string& error)
{
    return error.find("imed out") != std::string::npos || error.find("imeout") != std::string::npos;
}

std::string Ok(const std::string& body, const std::string& extra = "")
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
        "Connection: close\r\n\r\n" + body;
}

const std::string kList = "1\r\n36\r\n1\r\n127.0.0.1\r\n7000\r\n";
const std::string kBinary("\x00\x01\xff\r\n\x00", 6);

std::map<std::string, std::string> CannedSite()
{
    return {
        {"/live/progress.txt", Ok(kList)},
        {"/binary", Ok(kBinary)},
        {"/empty", Ok("")},
        {"/missing", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"},
        {"/broken", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops"},
        {"/chunked",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
            "chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"},
        {"/short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b"},
        {"/moved",
            "HTTP/1.1 302 Found\r\nLocation: /live/progress.txt\r\nContent-Length: 0\r\n\r\n"},
        {"/elsewhere",
            "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n"},
        {"/big", Ok(std::string(5000, 'b'))},
        {"/bigunknown", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'u')},
        {"/garbage", "this is not HTTP at all\r\n\r\n"},
        {"/hang", "HANG"},
    };
}

TEST(HttpGet, OutcomesAgainstACannedHost)
{
    CannedHttpServer server(CannedSite());
    struct Case {
        std::string path;
        long status;
        std::string body;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"/live/progress.txt", 200, kList, true},
        {"/binary", 200, kBinary, true},
        {"/empty", 200, "", true},
        {"/chunked", 200, "abcde", true},
        {"/moved", 200, kList, true},
        {"/missing", 404, "", false},
        {"/nowhere", 404, "", false},
        {"/broken", 500, "", false},
        {"/short", 200, "", false},
        {"/elsewhere", 302, "", false},
        {"/big", 200, "", false},
        {"/bigunknown", 200, "", false},
        {"/garbage", 0, "", false},
    };
    HttpOptions options;
    options.MaxBodyBytes = 4096;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpResult r = HttpGet(server.Url(c.path), options);
        EXPECT_EQ(r.Ok(), c.ok) << r.Error;
        EXPECT_EQ(r.Body, c.body);
        if (c.status != 0) {
            EXPECT_EQ(r.Status, c.status);
        }
        EXPECT_EQ(r.Error.empty(), c.ok);
    }
}

TEST(HttpGet, UnreachableHostsGiveAnEmptyBody)
{
    const netpeer::RefusingPort refusing;
    const std::vector<std::string> urls = {
        "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/live/progress.txt",
        std::string(kDefaultWebHost) + "/live/progress.txt",
        "http://records.example.invalid./halvorn/plexor/gibo/1.sgf",
        "http://999.1.2.3.4/halvorn/plexor/gibo/1.sgf",
        "not a url at all",
        "",
        "ftp://127.0.0.1/file",
        "file:///etc/passwd",
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        HttpResult r = HttpGet(url);
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Body, "");
        EXPECT_EQ(r.Status, 0);
        EXPECT_FALSE(r.Error.empty());
    }
}

TEST(HttpGet, AHostThatNeverAnswersIsCutOffByTheTotalTimeout)
{
    CannedHttpServer server(CannedSite());
    HttpOptions options;
    options.TotalTimeoutMs = 200;
    HttpResult r = HttpGet(server.Url("/hang"), options);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Body, "");
    EXPECT_EQ(r.Status, 0);
    EXPECT_TRUE(MentionsTimeout(r.Error)) << r.Error;
}

TEST(HttpGet, AHostThatAcceptsAndNeverAnswersIsCutOffByTheTotalTimeout)
{
    // Nobody calls accept: the kernel completes the handshake and queues the request,
    // and no answer ever comes.
    netpeer::Listener mute;
    HttpOptions options;
    options.ConnectTimeoutMs = 5000;
    options.TotalTimeoutMs = 300;
    HttpResult r = HttpGet("http://127.0.0.1:" + std::to_string(mute.Port()) + "/", options);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Body, "");
    EXPECT_EQ(r.Status, 0);
    EXPECT_TRUE(MentionsTimeout(r.Error)) << r.Error;
}

struct TempDir {
    fs::path path;
    TempDir() { path = MakeScratchFolder("kestrun-http"); }
    ~TempDir() { RemoveScratchFolder(path); }
    size_t Entries() const
    {
        return static_cast<size_t>(std::distance(fs::directory_iterator(path), {}));
    }
};

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HttpGetToFile, WritesTheWholeBodyAndTrailerOrLeavesTheFileAlone)
{
    CannedHttpServer server(CannedSite());
    TempDir dir;
    const fs::path file = dir.path / "livetemp.sgf";

    HttpResult r = HttpGetToFile(server.Url("/binary"), file.string(), "\r\n");
    ASSERT_TRUE(r.Ok()) << r.Error;
    EXPECT_EQ(r.Body, "") << "the body goes to the file only";
    EXPECT_EQ(ReadFile(file), kBinary + "\r\n");
    EXPECT_EQ(dir.Entries(), 1u);

    // Failures keep what was there and leave no temporary file behind.
    HttpOptions small;
    small.MaxBodyBytes = 4096;
    for (const std::string path : {"/missing", "/short", "/big", "/nowhere"}) {
        SCOPED_TRACE(path);
        r = HttpGetToFile(server.Url(path), file.string(), "\r\n", small);
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(ReadFile(file), kBinary + "\r\n");
        EXPECT_EQ(dir.Entries(), 1u);
    }

    r = HttpGetToFile(server.Url("/chunked"), file.string());
    ASSERT_TRUE(r.Ok()) << r.Error;
    EXPECT_EQ(ReadFile(file), "abcde");

    r = HttpGetToFile(server.Url("/chunked"), (dir.path / "no-such-dir" / "x.sgf").string());
    EXPECT_FALSE(r.Ok());
}

// Stop requests handled by a counting handler for one test, and the loop and signals as
// they were afterwards.
struct TCountedStopRequests {
    int Asked = 0;
    TCountedStopRequests()
    {
        EventLoop::Main().ResetForTests();
        SetStopRequestHandler([this] { ++Asked; });
        WatchStopSignals();
    }
    ~TCountedStopRequests()
    {
        SetStopRequestHandler({});
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        EventLoop::Main().ResetForTests();
    }
};

// Options under which only a stop ends a transfer to a mute host early.
HttpOptions PatientOptions()
{
    HttpOptions options;
    options.ConnectTimeoutMs = 30000;
    options.TotalTimeoutMs = 30000;
    return options;
}

// A request to end the program (a stop signal the loop has not handled yet) stops a
// transfer that waits on a mute host at once, not at its timeout, whether it comes during
// the wait or before it; a file to be written is left as it was. Once the loop has
// handed the request on, transfers run as before.
TEST(HttpGet, ARequestToEndStopsAWaitingTransferAtOnce)
{
    netpeer::Listener mute;  // the kernel accepts; nobody answers
    const std::string url = "http://127.0.0.1:" + std::to_string(mute.Port()) + "/";
    const HttpOptions options = PatientOptions();
    TCountedStopRequests stops;
    EventLoop& loop = EventLoop::Main();

    std::thread outside([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(::getpid(), SIGTERM);
    });
    const auto start = std::chrono::steady_clock::now();
    HttpResult r = HttpGet(url, options);
    const auto took = std::chrono::steady_clock::now() - start;
    outside.join();
    EXPECT_TRUE(r.Stopped) << r.Error;
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Body, "");
    EXPECT_LT(took, std::chrono::seconds(10));

    TempDir dir;
    const fs::path file = dir.path / "livetemp.sgf";
    std::ofstream(file) << "older";
    r = HttpGetToFile(url, file.string(), "\r\n", options);
    EXPECT_TRUE(r.Stopped) << r.Error;
    EXPECT_EQ(ReadFile(file), "older");
    EXPECT_EQ(dir.Entries(), 1u);
    EXPECT_EQ(stops.Asked, 0) << "the request waits for the loop";

    ASSERT_TRUE(loop.RunUntil([&] { return stops.Asked == 1; }, 2000));
    CannedHttpServer server(CannedSite());
    r = HttpGet(server.Url("/live/progress.txt"));
    EXPECT_FALSE(r.Stopped);
    EXPECT_EQ(r.Body, kList) << r.Error;
}

// An event source whose input holds a request to end (as a display connection may hold a
// close of the main window): each byte written to it is one.
class StopOnInput : public LoopEventSource {
public:
    StopOnInput()
    {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
    }
    ~StopOnInput()
    {
        close(fds_[0]);
        close(fds_[1]);
    }
    int BlockedWaitFd() override { return fds_[0]; }
    void TakeStopRequests() override
    {
        char c;
        while (read(fds_[0], &c, 1) == 1) PostStopRequest();
    }
    int Input() const { return fds_[1]; }

private:
    int fds_[2];
};

// A request to end that arrives among the backend's events stops a waiting transfer as a
// signal does, and reaches the handler once the loop runs again.
TEST(HttpGet, ARequestToEndAmongTheBackendsEventsStopsAWaitingTransfer)
{
    netpeer::Listener mute;
    TCountedStopRequests stops;
    EventLoop& loop = EventLoop::Main();
    StopOnInput source;
    loop.SetEventSource(&source);

    std::thread outside([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (write(source.Input(), "x", 1) != 1) std::abort();
    });
    const auto start = std::chrono::steady_clock::now();
    HttpResult r =
        HttpGet("http://127.0.0.1:" + std::to_string(mute.Port()) + "/", PatientOptions());
    const auto took = std::chrono::steady_clock::now() - start;
    outside.join();
    EXPECT_TRUE(r.Stopped) << r.Error;
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(stops.Asked, 0) << "the request waits for the loop";
    EXPECT_TRUE(loop.RunUntil([&] { return stops.Asked == 1; }, 2000));
    loop.SetEventSource(nullptr);
}

// A display whose close of the main window arrives while a transfer has nothing to do but
// wait: the mute host has the whole request, and curl has been quiet for half a second (past
// its connect timers, it looks once a second). The close is taken at the next look.
class CloseWhileTheTransferWaits : public StopOnInput {
public:
    using Clock = std::chrono::steady_clock;
    explicit CloseWhileTheTransferWaits(netpeer::Listener& host) : host_(host) { }
    ~CloseWhileTheTransferWaits()
    {
        if (peer_ >= 0) close(peer_);
    }
    void TakeStopRequests() override
    {
        StopOnInput::TakeStopRequests();
        const Clock::time_point now = Clock::now(), previous = lastLook_;
        lastLook_ = now;
        if (closedAt_ != Clock::time_point{}) {
            if (takenAt_ == Clock::time_point{}) takenAt_ = now;
        } else if (previous != Clock::time_point{} &&
            now - previous >= std::chrono::milliseconds(500) && HostHasTheRequest()) {
            closedAt_ = now;
            if (write(Input(), "x", 1) != 1) std::abort();
        }
    }
    // From the close to the look that took it; a day when it was never taken.
    Clock::duration Delay() const
    {
        return takenAt_ == Clock::time_point{} ? std::chrono::hours(24) : takenAt_ - closedAt_;
    }

private:
    bool HostHasTheRequest()
    {
        if (peer_ < 0) {
            pollfd p{host_.Fd(), POLLIN, 0};
            if (poll(&p, 1, 0) != 1) return false;
            peer_ = accept4(host_.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (peer_ < 0) return false;
        }
        char buf[4096];
        const ssize_t n = recv(peer_, buf, sizeof buf, MSG_PEEK | MSG_DONTWAIT);
        return n > 0 &&
            std::string(buf, static_cast<size_t>(n)).find("\r\n\r\n") != std::string::npos;
    }

    netpeer::Listener& host_;
    int peer_ = -1;
    Clock::time_point lastLook_, closedAt_, takenAt_;
};

// The wait wakes for the display itself: a close is taken at once, not at curl's next look
// of its own a second later. A stalled machine may delay the look, so a few tries are
// allowed; a wait that does not watch the display takes a second in each of them.
TEST(HttpGet, AWaitingTransferWakesForTheDisplay)
{
    EventLoop& loop = EventLoop::Main();
    std::chrono::milliseconds delay{0};
    for (int attempt = 0; attempt < 3; ++attempt) {
        netpeer::Listener mute;
        TCountedStopRequests stops;
        CloseWhileTheTransferWaits display(mute);
        loop.SetEventSource(&display);
        const HttpResult r =
            HttpGet("http://127.0.0.1:" + std::to_string(mute.Port()) + "/", PatientOptions());
        EXPECT_TRUE(r.Stopped) << r.Error;
        EXPECT_TRUE(loop.RunUntil([&] { return stops.Asked == 1; }, 2000));
        loop.SetEventSource(nullptr);
        delay = std::chrono::duration_cast<std::chrono::milliseconds>(display.Delay());
        if (delay < std::chrono::milliseconds(500)) break;
    }
    EXPECT_LT(delay.count(), 500) << "the close waited for curl's own look";
}

TEST(WebHost, BaseComesFromTheEnvironmentOrTheDefault)
{
    const char* saved = std::getenv("KESTRUN_WEB_HOST");
    std::string savedValue = saved ? saved : "";
    struct Case {
        const char* env;  // nullptr: unset
        std::string path;
        std::string url;
    };
    const std::string def = kDefaultWebHost;
    const std::vector<Case> cases = {
        {nullptr, "/live/progress.txt", def + "/live/progress.txt"},
        {"", "/live/progress.txt", def + "/live/progress.txt"},
        {"http://127.0.0.1:8080", "/live/progress.txt", "http://127.0.0.1:8080/live/progress.txt"},
        {"http://127.0.0.1:8080/", "/halvorn/plexor/gibo/12.sgf",
            "http://127.0.0.1:8080/halvorn/plexor/gibo/12.sgf"},
        {"http://[::1]:81//", "client/x.htm", "http://[::1]:81/client/x.htm"},
        {"https://web.example.org/base", "/a", "https://web.example.org/base/a"},
        {"/", "/a", def + "/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        if (c.env)
            setenv("KESTRUN_WEB_HOST", c.env, 1);
        else
            unsetenv("KESTRUN_WEB_HOST");
        EXPECT_EQ(WebHostUrl(c.path), c.url);
    }
    if (saved)
        setenv("KESTRUN_WEB_HOST", savedValue.c_str(), 1);
    else
        unsetenv("KESTRUN_WEB_HOST");
}

TEST(WebHost, ServesTheServerListThroughTheConfiguredHost)
{
    CannedHttpServer server(CannedSite());
    const char* saved = std::getenv("KESTRUN_WEB_HOST");
    std::string savedValue = saved ? saved : "";
    setenv("KESTRUN_WEB_HOST", server.Url("").c_str(), 1);
    HttpResult r = HttpGet(WebHostUrl("/live/progress.txt"));
    EXPECT_EQ(r.Body, kList);
    if (saved)
        setenv("KESTRUN_WEB_HOST", savedValue.c_str(), 1);
    else
        unsetenv("KESTRUN_WEB_HOST");
}

}  // namespace
