/*
 * Tests the endpoint that listens on a Unix socket for numbers sent by other processes. A client
 * writes decimal digits ending in a newline, or ends its stream, and the endpoint answers OK or
 * ERR and closes the connection. The number reaches the handler only later, as a task posted to
 * the main event loop, so the tests call ProcessPending before checking what arrived. The fixture
 * resets that loop before and after each test and keeps the socket in a scratch folder, so no test
 * sees another's posted tasks or files.
 */
#include "platform/net/RecordRequestEndpoint.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/tests/LoopbackPeer.h"
#include "platform/loop/EventLoop.h"
#include "platform/sys/tests/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// The endpoint and these tests share the process-wide main loop; no other loop is created.
EventLoop& Loop() { return EventLoop::Main(); }

// A connected descriptor to the socket at path, or -1.
int Connect(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // The path is copied with its ending zero. A connect fails both when no file exists and when
    // the file is bound but nobody listens, and both give -1 here.
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

struct RecordRequestEndpointTest : ::testing::Test {
    fs::path dir;
    std::string path;
    // Every number the handler is called with, in order of delivery.
    std::vector<int32_t> received;
    void SetUp() override
    {
        Loop().ResetForTests();
        dir = MakeScratchFolder("kestrun-ipc");
        path = (dir / "kestrun.sock").string();
    }
    void TearDown() override
    {
        Loop().ResetForTests();
        RemoveScratchFolder(dir);
    }
    TRecordRequestEndpoint::THandler Record()
    {
        // The handler captures the fixture, so each endpoint lives inside a single test and is
        // gone before the fixture is.
        return [this](int32_t n) { received.push_back(n); };
    }
    // Sends raw bytes (optionally ending the stream) and returns what the endpoint answers
    // before it closes the connection.
    std::string Exchange(const std::string& bytes, bool endStream)
    {
        int fd = Connect(path);
        if (fd < 0) return "(no connection)";
        netpeer::WriteAll(fd, bytes);
        // Ending the write side gives the endpoint end of stream, which ends a line that has no
        // newline.
        if (endStream) shutdown(fd, SHUT_WR);
        std::string reply;
        bool closed = false;
        // The loop runs on this thread so the endpoint can accept and answer while the predicate
        // drains the reply on each pass. The predicate stops once ReadWaiting reports that the
        // peer is gone, and records that in closed.
        Loop().RunUntil(
            [&] { return closed = !netpeer::ReadWaiting(fd, reply); }, netpeer::kWaitMs);
        close(fd);
        // When the bound runs out first, the suffix makes the comparison fail and shows why.
        return closed ? reply : reply + "(still open)";
    }
    // Runs the blocking sender on a thread while this thread runs the loop.
    RecordRequestResult SendFromAnotherProcess(int32_t number)
    {
        std::atomic<bool> done{false};
        RecordRequestResult result = RecordRequestResult::Failed;
        // SendRecordRequest blocks until it gets an answer, so it runs on another thread; on this
        // one the endpoint could not answer while the loop was not running.
        std::thread sender([&] {
            result = SendRecordRequest(number, path);
            done = true;
            // The empty task wakes the loop, so RunUntil checks done again at once instead of
            // waiting for other activity.
            Loop().PostFromAnyThread([] {});  // wakes the loop to see it
        });
        Loop().RunUntil([&] { return done.load(); }, netpeer::kWaitMs * 2);
        // The result is read only after join, so the sender's write to it is complete.
        sender.join();
        return result;
    }
};

TEST_F(RecordRequestEndpointTest, RoundTripDeliversTheNumberLaterOnTheLoop)
{
    TRecordRequestEndpoint endpoint(Record());
    ASSERT_EQ(endpoint.Open(path), EndpointOpenResult::Listening) << endpoint.Error();
    EXPECT_TRUE(endpoint.Listening());
    EXPECT_EQ(endpoint.Path(), path);
    EXPECT_EQ(SendFromAnotherProcess(1234), RecordRequestResult::Accepted);
    // Accepted means only that the number was taken; the handler runs once the posted delivery is
    // processed.
    Loop().ProcessPending();
    EXPECT_EQ(received, (std::vector<int32_t>{1234}));
    // Zero and INT32_MAX are the two ends of the accepted range.
    EXPECT_EQ(SendFromAnotherProcess(0), RecordRequestResult::Accepted);
    EXPECT_EQ(SendFromAnotherProcess(INT32_MAX), RecordRequestResult::Accepted);
    Loop().ProcessPending();
    EXPECT_EQ(received, (std::vector<int32_t>{1234, 0, INT32_MAX}));
    // An empty string from CheckConsistency means the endpoint found its state in order.
    EXPECT_EQ(endpoint.CheckConsistency(), "");
}

TEST_F(RecordRequestEndpointTest, AnswersEachLineAndPassesOnlyValidNumbers)
{
    TRecordRequestEndpoint endpoint(Record());
    ASSERT_EQ(endpoint.Open(path), EndpointOpenResult::Listening) << endpoint.Error();
    struct Case {
        std::string bytes;
        bool endStream;
        std::string reply;
        std::optional<int32_t> delivered;
    };
    // Only the first line counts, so "5\nignored rest" delivers 5. Leading zeros are accepted, but
    // signs, spaces, a carriage return, an embedded zero byte and values above INT32_MAX are not.
    // An empty stream gets no reply at all. A hundred thousand digits with no line end get ERR
    // instead of a wait for a newline that never comes.
    const std::vector<Case> cases = {
        {"42\n", false, "OK\n", 42},
        {"0042\n", false, "OK\n", 42},
        {"77", true, "OK\n", 77},  // the end of the stream ends the line
        {"5\nignored rest", false, "OK\n", 5},
        {"", true, "", std::nullopt},
        {"\n", false, "ERR\n", std::nullopt},
        {"12a\n", false, "ERR\n", std::nullopt},
        {"-5\n", false, "ERR\n", std::nullopt},
        {" 12\n", false, "ERR\n", std::nullopt},
        {"12\r\n", false, "ERR\n", std::nullopt},
        {"2147483648\n", false, "ERR\n", std::nullopt},
        {"12345678901\n", false, "ERR\n", std::nullopt},
        {std::string(100000, '9'), false, "ERR\n", std::nullopt},  // no line end ever
        {std::string("1\0\n", 3), false, "ERR\n", std::nullopt},
        {"GET / HTTP/1.0\r\n\r\n", false, "ERR\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        // Cleared for each case, so every case checks only its own delivery.
        received.clear();
        EXPECT_EQ(Exchange(c.bytes, c.endStream), c.reply);
        Loop().ProcessPending();
        if (c.delivered)
            EXPECT_EQ(received, (std::vector<int32_t>{*c.delivered}));
        else
            EXPECT_TRUE(received.empty());
        EXPECT_EQ(endpoint.CheckConsistency(), "");
    }
}

TEST_F(RecordRequestEndpointTest, SocketFileIsForItsUserOnlyAndGoesAwayOnClose)
{
    // With a umask of zero the file would be open to everyone if the endpoint left its mode to the
    // umask; 0600 has to come from the endpoint itself.
    mode_t old = umask(0);  // the widest umask must not widen the file
    TRecordRequestEndpoint endpoint(Record());
    ASSERT_EQ(endpoint.Open(path), EndpointOpenResult::Listening) << endpoint.Error();
    umask(old);
    struct stat st { };
    // lstat looks at the socket file itself rather than anything a link would point to.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    endpoint.Close();
    // symlink_status makes even a dangling link count as still present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_FALSE(endpoint.Listening());
    // Once closed, a sender sees no instance rather than a failure.
    EXPECT_EQ(SendRecordRequest(1, path), RecordRequestResult::NoInstance);
}

// A sender that finds the socket file finds the endpoint listening there, however soon
// it looks: a bound socket that does not listen yet refuses, which reads as no instance.
// A watcher connects the moment the file is there, over many openings.
TEST_F(RecordRequestEndpointTest, TheSocketFileAppearsOnlyOnceItListens)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kOpenings = 1000;
    // tried is the last opening the watcher has looked at, closed the last one this thread has
    // closed, and refused counts connections refused while the file existed.
    std::atomic<int> tried{0}, closed{0}, refused{0};
    std::atomic<bool> stop{false};
    // Spins without sleeping so the watcher connects the moment the file appears. It gives up
    // after five seconds or on stop, and returns whether done holds.
    const auto waitFor = [&](auto&& done) {
        const auto start = Clock::now();
        while (!done() && !stop && Clock::now() - start < std::chrono::seconds(5)) { }
        return done();
    };
    std::thread watcher([&] {
        for (int i = 1; i <= kOpenings && !stop; ++i) {
            struct stat st { };
            if (waitFor([&] { return lstat(path.c_str(), &st) == 0; })) {
                const int fd = Connect(path);
                if (fd < 0) ++refused;
                else close(fd);
            }
            tried = i;
            // The two threads move in lockstep: the watcher waits until opening i is closed before
            // looking for opening i+1, so it never finds an earlier opening's file.
            waitFor([&] { return closed >= i; });
        }
    });
    for (int i = 1; i <= kOpenings; ++i) {
        TRecordRequestEndpoint endpoint(Record());
        const EndpointOpenResult opened = endpoint.Open(path);
        // The endpoint stays open until the watcher has looked, so a refusal can only come from a
        // file that appeared before listening began.
        const bool looked = waitFor([&] { return tried >= i; });
        endpoint.Close();
        closed = i;
        if (opened != EndpointOpenResult::Listening || !looked) {
            ADD_FAILURE() << "opening " << i << ": " << endpoint.Error();
            // Setting stop lets the watcher's waits end early, so the join below does not hang.
            stop = true;
            break;
        }
    }
    watcher.join();
    EXPECT_EQ(refused, 0) << "of " << kOpenings << " openings";
    // Only one entry, said to be the lock file, may remain in the folder after all the openings.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1) << "the lock file alone stays";
}

TEST_F(RecordRequestEndpointTest, StaleSocketFileIsReplaced)
{
    // A client that died leaves its bound socket file behind with nobody listening.
    int dead = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    // Binding creates the socket file, and closing the descriptor leaves that file behind with no
    // listener, just as a process that died would.
    ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    close(dead);
    ASSERT_TRUE(fs::exists(fs::symlink_status(path)));

    TRecordRequestEndpoint endpoint(Record());
    // Open has to find the file stale, because connecting to it is refused, and put its own socket
    // in its place.
    ASSERT_EQ(endpoint.Open(path), EndpointOpenResult::Listening) << endpoint.Error();
    EXPECT_EQ(SendFromAnotherProcess(9), RecordRequestResult::Accepted);
    Loop().ProcessPending();
    EXPECT_EQ(received, (std::vector<int32_t>{9}));
}

TEST_F(RecordRequestEndpointTest, ALiveListenerIsNeverTakenOver)
{
    TRecordRequestEndpoint first(Record());
    ASSERT_EQ(first.Open(path), EndpointOpenResult::Listening);
    TRecordRequestEndpoint second(Record());
    // A second endpoint on a live path reports a running instance and does not listen.
    EXPECT_EQ(second.Open(path), EndpointOpenResult::InstanceRunning);
    EXPECT_FALSE(second.Listening());
    second.Close();  // must not remove the first one's file
    // The first endpoint still answers, so the second one's Close left its file in place.
    EXPECT_EQ(SendFromAnotherProcess(3), RecordRequestResult::Accepted);

    // A foreign listener without the lock is left alone too.
    const std::string other = (dir / "other.sock").string();
    int foreign = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, other.c_str(), other.size() + 1);
    ASSERT_EQ(bind(foreign, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(listen(foreign, 4), 0);
    TRecordRequestEndpoint third(Record());
    // A listener that holds no lock also reads as a running instance, and its file is kept.
    EXPECT_EQ(third.Open(other), EndpointOpenResult::InstanceRunning);
    EXPECT_TRUE(fs::exists(fs::symlink_status(other)));
    close(foreign);
    EXPECT_EQ(third.CheckConsistency(), "");
}

TEST_F(RecordRequestEndpointTest, UnusablePathsFailClearly)
{
    {
        std::ofstream(dir / "plain") << "not a socket";
    }
    TRecordRequestEndpoint endpoint(Record());
    // A regular file, a folder that does not exist, an empty path, and a name of 120 characters
    // inside the folder. The same endpoint object is reused for each, and each failure must set
    // Error.
    const std::vector<std::string> paths = {
        (dir / "plain").string(),
        (dir / "missing-folder" / "kestrun.sock").string(),
        "",
        (dir / std::string(120, 's')).string(),
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p);
        EXPECT_EQ(endpoint.Open(p), EndpointOpenResult::Failed);
        EXPECT_FALSE(endpoint.Error().empty());
        EXPECT_FALSE(endpoint.Listening());
        EXPECT_EQ(endpoint.CheckConsistency(), "");
    }
    std::ifstream in(dir / "plain");
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "not a socket") << "a file that is not a socket is never removed";
}

TEST_F(RecordRequestEndpointTest, SilentPeersAreDroppedAndBounded)
{
    auto clock = std::make_shared<FakeClock>();
    // The loop uses the fake clock for timing, so deadlines can pass without real waiting.
    Loop().SetClock(clock);
    TRecordRequestEndpoint endpoint(Record());
    ASSERT_EQ(endpoint.Open(path), EndpointOpenResult::Listening);
    std::vector<int> silent;
    // One connection more than kMaxConnections; the extra one is expected to be closed at once.
    for (size_t i = 0; i < TRecordRequestEndpoint::kMaxConnections + 1; ++i) {
        int fd = Connect(path);
        ASSERT_GE(fd, 0);
        silent.push_back(fd);
    }
    // Every silent connection ends: the one beyond the bound at once, the rest at their
    // deadline; none delivers anything.
    const uint64_t start = clock->NowMs();
    std::vector<bool> closed(silent.size(), false);
    ASSERT_TRUE(Loop().RunUntil(
        [&] {
            bool all = true;
            for (size_t i = 0; i < silent.size(); ++i) {
                std::string ignored;
                if (!closed[i]) closed[i] = !netpeer::ReadWaiting(silent[i], ignored);
                all = all && closed[i];
            }
            return all;
        },
        60000));
    // At least the connection timeout must have passed on the fake clock, which shows the others
    // lasted until their deadline.
    EXPECT_GE(clock->NowMs() - start, TRecordRequestEndpoint::kConnectionTimeoutMs);
    for (int fd : silent) close(fd);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(endpoint.CheckConsistency(), "");
    // The real clock is put back, and one last sender shows the endpoint still accepts after
    // dropping every silent peer.
    Loop().SetClock(nullptr);
    EXPECT_EQ(SendFromAnotherProcess(11), RecordRequestResult::Accepted);
}

TEST_F(RecordRequestEndpointTest, ClosingWithARequestInFlightDropsItSafely)
{
    auto endpoint = std::make_unique<TRecordRequestEndpoint>(Record());
    ASSERT_EQ(endpoint->Open(path), EndpointOpenResult::Listening);
    // OK means the number was parsed and its delivery posted, but not yet run.
    EXPECT_EQ(Exchange("8\n", false), "OK\n");
    // The endpoint is destroyed while its delivery is still queued; the queued task must then not
    // call the handler.
    endpoint.reset();  // before the posted delivery runs
    Loop().ProcessPending();
    EXPECT_TRUE(received.empty());
    // Destroying the endpoint without Close also removes the socket file.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

}  // namespace
