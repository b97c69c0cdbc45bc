/*
 * Exercises the loop's dispatch rules with gtest. The FakeLoop fixture installs a FakeClock that
 * starts at 1000, so timer tests run in virtual time and log offsets from that start, and its
 * TearDown checks the loop's invariants after each test. Descriptor tests use nonblocking socket
 * pairs and pipes on the real clock, thread tests post and synchronize from a worker, and the last
 * test routes throws through the loop's exception handler.
 */
#include "platform/loop/EventLoop.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct FakeLoop : ::testing::Test {
    EventLoop loop;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1000);
    void SetUp() override { loop.SetClock(clock); }
    // Because TearDown runs after every FakeLoop test, each test also shows that no dead watch,
    // timer or hook outlived the dispatching it did.
    void TearDown() override { EXPECT_EQ(loop.CheckConsistency(), ""); }
};

TEST_F(FakeLoop, TimersFireInDeadlineOrderWithSteadyCadence)
{
    std::vector<std::string> log;
    loop.AddTimer(200, [&] { log.push_back("a@" + std::to_string(clock->NowMs() - 1000)); });
    loop.AddTimer(300, [&] { log.push_back("b@" + std::to_string(clock->NowMs() - 1000)); });
    // With auto-advance on, each wait jumps straight to the next due timer, so the log holds exact
    // offsets and the 1000 ms limit still lets a@1000 run.
    loop.RunUntil([] { return false; }, 1000);
    // Ties go to the timer armed first (b was re-armed at 300, a at 400).
    std::vector<std::string> want = {
        "a@200", "b@300", "a@400", "b@600", "a@600", "a@800", "b@900", "a@1000"};
    EXPECT_EQ(log, want);
}

TEST_F(FakeLoop, PreciseTimersKeepMillisecondIntervalsWhereOrdinaryOnesAreClamped)
{
    int precise = 0, ordinary = 0;
    loop.AddPreciseTimer(1, [&] { ++precise; });
    loop.AddTimer(1, [&] { ++ordinary; });
    loop.RunUntil([] { return false; }, 100);
    // Over 100 virtual ms the precise timer ticks at 1, 2, ..., 100, while the ordinary one is
    // raised to kMinTimerIntervalMs and ticks at 10, 20, ..., 100, which is 10 times.
    EXPECT_EQ(precise, 100);
    EXPECT_EQ(ordinary, int(100 / kMinTimerIntervalMs));
}

TEST_F(FakeLoop, LateTimerFiresOnceAndRestartsItsInterval)
{
    clock->SetAutoAdvance(false);
    int ticks = 0;
    loop.AddTimer(100, [&] { ++ticks; });
    clock->Advance(550);  // five intervals missed
    loop.RunOnce(0);
    EXPECT_EQ(ticks, 1);
    // The next due time counts from the late tick at 1550, not from the missed schedule: 1550 +
    // 100 = 1650, so 1649 is not yet due and one more millisecond is.
    clock->Advance(99);
    loop.RunOnce(0);
    EXPECT_EQ(ticks, 1);
    clock->Advance(1);
    loop.RunOnce(0);
    EXPECT_EQ(ticks, 2);
}

TEST_F(FakeLoop, ZeroIntervalIsRaisedToTheFloor)
{
    std::vector<uint64_t> at;
    loop.AddTimer(0, [&] { at.push_back(clock->NowMs() - 1000); });
    loop.RunUntil([&] { return at.size() == 3; }, 1000);
    // The zero interval becomes kMinTimerIntervalMs (10), so ticks come at 10, 20 and 30 instead
    // of spinning at 0.
    EXPECT_EQ(at, (std::vector<uint64_t>{10, 20, 30}));
}

TEST_F(FakeLoop, TimerRemovingItselfAndAnotherInsideItsTick)
{
    int a = 0, b = 0;
    int idB = 0;
    int idA = 0;
    idA = loop.AddTimer(100, [&] {
        ++a;
        loop.RemoveTimer(idA);
        loop.RemoveTimer(idB);
    });
    idB = loop.AddTimer(100, [&] { ++b; });
    // Both timers fall due at 100, and a was armed first, so it runs first and removes b before
    // b's turn comes.
    loop.RunUntil([] { return false; }, 500);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(loop.HasTimer(idA));
}

TEST_F(FakeLoop, PostsRunInOrderAndRepostsWaitForTheNextPass)
{
    std::vector<int> order;
    loop.Post([&] {
        order.push_back(1);
        loop.Post([&] { order.push_back(3); });
    });
    loop.Post([&] { order.push_back(2); });
    EXPECT_TRUE(loop.RunOnce(0));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(loop.RunOnce(0));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // The repost was queued during the second RunOnce's predecessor and ran in that second pass,
    // so nothing is left and RunOnce reports that nothing ran.
    EXPECT_FALSE(loop.RunOnce(0));
}

TEST_F(FakeLoop, SelfRepostingCallbackDoesNotHoldProcessPending)
{
    int n = 0;
    std::function<void()> again = [&] {
        ++n;
        loop.Post(again);
    };
    loop.Post(again);
    loop.ProcessPending();
    EXPECT_GT(n, 0);
    // The test requires at least one run and no more than 64, whatever exact bound ProcessPending
    // keeps.
    EXPECT_LE(n, 64);
}

TEST_F(FakeLoop, NestedModalLoopKeepsDispatchingTimersAndPosts)
{
    std::vector<std::string> log;
    bool closed = false;
    int ticks = 0;
    loop.AddTimer(100, [&] { ++ticks; });
    loop.Post([&] {
        log.push_back("modal-begin");
        loop.Post([&] { log.push_back("inner-post"); });
        loop.AddTimer(350, [&] { closed = true; });
        EXPECT_TRUE(loop.RunUntil([&] { return closed; }, 5000));
        // The outer RunOnce that ran this post is still active, so after the nested RunUntil
        // returns the depth is back to 1.
        EXPECT_EQ(loop.Depth(), 1);
        log.push_back("modal-end");
    });
    loop.RunOnce(0);
    EXPECT_EQ(log, (std::vector<std::string>{"modal-begin", "inner-post", "modal-end"}));
    // The closing timer falls due at 1350, so the 100 ms timer ticks inside the modal loop at
    // 1100, 1200 and 1300 only.
    EXPECT_EQ(ticks, 3);
}

TEST_F(FakeLoop, BusyFlagGuardsReentryFromANestedLoop)
{
    bool busy = false;
    int entered = 0, skipped = 0;
    loop.AddTimer(100, [&] {
        if (busy) {
            ++skipped;
            return;
        }
        busy = true;
        ++entered;
        loop.RunUntil([] { return false; }, 250);  // a modal pause inside the handler
        busy = false;
    });
    loop.RunUntil([] { return false; }, 1000);
    // During the first tick's 250 ms nested pause the same timer falls due again and finds busy
    // set; ticks after the pause enter normally, and the test expects at least two of each.
    EXPECT_GE(skipped, 2);
    EXPECT_GE(entered, 2);
}

TEST_F(FakeLoop, RunUntilTimesOutInVirtualTimeAndReportsDeadlock)
{
    uint64_t t0 = clock->NowMs();
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 5000));
    // With nothing scheduled, the virtual clock jumps to the end of the wait, so exactly 5000 ms
    // pass; the unlimited call ends because nothing could ever happen.
    EXPECT_EQ(clock->NowMs() - t0, 5000u);
    // No limit, nothing scheduled: returns instead of hanging.
    EXPECT_FALSE(loop.RunUntil([] { return false; }, -1));
}

TEST_F(FakeLoop, QuitEndsRunUntil)
{
    loop.AddTimer(100, [&] { loop.Quit(); });
    EXPECT_FALSE(loop.RunUntil([] { return false; }, -1));
    // Quit ends even an unlimited RunUntil, and the flag stays set until ClearTerminated, so a
    // later loop would also stop at once.
    EXPECT_TRUE(loop.Terminated());
    loop.ClearTerminated();
    EXPECT_FALSE(loop.Terminated());
}

TEST_F(FakeLoop, PrepareHookRunsEachPass)
{
    int hooks = 0;
    int id = loop.AddPrepareHook([&] { ++hooks; });
    loop.RunOnce(0);
    loop.RunOnce(0);
    loop.RemovePrepareHook(id);
    loop.RunOnce(0);
    // The hook runs at the start of each RunOnce even when nothing else is ready, and not after
    // its removal: two calls in all.
    EXPECT_EQ(hooks, 2);
}

struct SocketPair {
    int fd[2];
    // Nonblocking ends let the read loops in callbacks stop on EAGAIN instead of blocking the
    // test.
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fd), 0); }
    ~SocketPair()
    {
        for (int f : fd)
            if (f >= 0) ::close(f);
    }
};

TEST(EventLoopFd, ReadWriteAndHangUpAreReported)
{
    EventLoop loop;
    SocketPair sp;
    std::vector<unsigned> got;
    int id = loop.WatchFd(sp.fd[0], kFdRead, [&](unsigned r) {
        got.push_back(r);
        char buf[16];
        while (::read(sp.fd[0], buf, sizeof buf) > 0) { }
    });
    EXPECT_FALSE(loop.RunOnce(0));
    ASSERT_EQ(::write(sp.fd[1], "x", 1), 1);
    EXPECT_TRUE(loop.RunOnce(100));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], unsigned(kFdRead));
    loop.SetFdEvents(id, kFdRead | kFdWrite);
    EXPECT_TRUE(loop.RunOnce(100));
    // A connected socket with room in its send buffer is writable at once, so adding kFdWrite
    // makes the next pass report it.
    EXPECT_TRUE(got.back() & kFdWrite);
    loop.SetFdEvents(id, kFdRead);
    ::close(sp.fd[1]);
    sp.fd[1] = -1;
    EXPECT_TRUE(loop.RunOnce(100));
    EXPECT_TRUE(got.back() & kFdRead);  // end of stream shows as readable
    loop.UnwatchFd(id);
    EXPECT_FALSE(loop.RunOnce(0));
}

TEST(EventLoopFd, PausedWatchIsQuietAndUnwatchInsideCallbackIsSafe)
{
    EventLoop loop;
    SocketPair a, b;
    int calls = 0;
    int idB = 0;
    int idA = loop.WatchFd(a.fd[0], kFdRead, [&](unsigned) {
        ++calls;
        loop.UnwatchFd(idB);
    });
    idB = loop.WatchFd(b.fd[0], kFdRead, [&](unsigned) { ++calls; });
    ::close(a.fd[1]);
    a.fd[1] = -1;
    ASSERT_EQ(::write(b.fd[1], "y", 1), 1);
    loop.RunOnce(100);
    // a was watched first, so its callback runs first and removes b even though b had data
    // waiting.
    EXPECT_EQ(calls, 1);  // b was unwatched before its turn
    loop.SetFdEvents(idA, 0);
    EXPECT_FALSE(loop.RunOnce(0));  // a hung-up but paused descriptor stays quiet
    loop.UnwatchFd(idA);
    EXPECT_EQ(loop.CheckConsistency(), "");
}

TEST(EventLoopFd, ClosedDescriptorIsReportedOnceThenPaused)
{
    EventLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[1]);
    int r = fds[0];
    ::close(r);  // closed without unwatching: poll says POLLNVAL
    int calls = 0;
    unsigned last = 0;
    loop.WatchFd(r, kFdRead, [&](unsigned got) {
        ++calls;
        last = got;
    });
    loop.RunOnce(0);
    // A closed descriptor is reported once with kFdError and then paused, so the second pass calls
    // nothing.
    loop.RunOnce(0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(last & kFdError);
}

TEST(EventLoopThreads, PostFromAnyThreadWakesAWaitingLoop)
{
    EventLoop loop;
    std::atomic<int> n{0};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) loop.PostFromAnyThread([&] { ++n; });
    });
    // The worker's posts arrive while the loop may be waiting in real time, so each must wake it;
    // the 10-second limit only bounds a wake-up that never comes.
    EXPECT_TRUE(loop.RunUntil([&] { return n == 100; }, 10000));
    worker.join();
}

TEST(EventLoopThreads, PostFromAnotherThreadIsRoutedSafely)
{
    EventLoop loop;
    bool ran = false;
    // The worker is not the loop's thread, yet its Post still reaches this loop, as the test
    // expects.
    std::thread worker([&] { loop.Post([&] { ran = true; }); });
    worker.join();
    EXPECT_TRUE(loop.RunUntil([&] { return ran; }, 10000));
}

TEST(EventLoopMain, IsOneInstance) { EXPECT_EQ(&EventLoop::Main(), &EventLoop::Main()); }

}  // namespace

namespace {

TEST(EventLoopThreads, SynchronizeRunsOnTheLoopThreadAndReturnsErrors)
{
    EventLoop loop;
    std::thread::id ranOn;
    bool threw = false;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        // Each Synchronize blocks the worker until the loop thread, running RunUntil below, has
        // run the function; the second call's exception is carried back and rethrown in the
        // worker.
        loop.Synchronize([&] { ranOn = std::this_thread::get_id(); });
        try {
            loop.Synchronize([] { throw std::runtime_error("x"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        loop.PostFromAnyThread([&] { finished = true; });  // also wakes the waiting loop
    });
    EXPECT_TRUE(loop.RunUntil([&] { return finished.load(); }, 10000));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(threw);
    int n = 0;
    // On the loop thread Synchronize runs the function at once, without needing a dispatch.
    loop.Synchronize([&] { ++n; });  // on the loop thread: at once
    EXPECT_EQ(n, 1);
}

TEST(EventLoopExceptions, HandlerCatchesWhatCallbacksThrow)
{
    EventLoop loop;
    std::vector<std::string> caught;
    loop.SetExceptionHandler([&] {
        try {
            // A bare throw rethrows the exception being handled, which works because the loop
            // calls this handler inside its catch block.
            throw;
        } catch (const std::exception& e) {
            caught.push_back(e.what());
        }
    });
    loop.Post([] { throw std::runtime_error("post"); });
    loop.AddTimer(10, [] { throw std::runtime_error("timer"); });
    // The post runs on the first pass and the timer only after its interval, so the order is
    // fixed: post, then timer.
    loop.RunUntil([&] { return caught.size() >= 2; }, 1000);
    EXPECT_EQ(caught, (std::vector<std::string>{"post", "timer"}));
}

}  // namespace
