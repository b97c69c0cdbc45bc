#include "controls/TimerEx.h"

#include <memory>
#include <thread>

#include "controls/tests/timers/TimerFixture.h"

namespace {

using TimerExTest = ThreadedTimerTest;

TEST_F(TimerExTest, WindowTimerTicksOnTheLoopAndDisarmsWithoutHandlerOrInterval)
{
    TTimerEx timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_FALSE(timer.Armed());  // no handler yet

    int ticks = 0;
    timer.SetInterval(10);
    timer.SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
    });
    EXPECT_TRUE(timer.Armed());
    EXPECT_FALSE(timer.HasWorker());
    EXPECT_TRUE(RunUntil([&] { return ticks >= 3; }));

    timer.SetInterval(0);
    EXPECT_FALSE(timer.Armed());
    timer.SetInterval(10);
    EXPECT_TRUE(timer.Armed());
    timer.SetOnTimer(nullptr);
    EXPECT_FALSE(timer.Armed());
}

TEST_F(TimerExTest, ThreadedTicksArePostedToTheLoopUnlessThreadSafe)
{
    const auto loopThread = std::this_thread::get_id();
    std::atomic<int> ticks{0};
    std::atomic<bool> onLoop{true};
    TTimerEx timer(nullptr);
    timer.SetInterval(2);
    timer.SetThreaded(true);
    timer.SetOnTimer([&](TObject*) {
        if (std::this_thread::get_id() != loopThread) onLoop = false;
        ++ticks;
    });
    EXPECT_TRUE(timer.HasWorker());
    EXPECT_TRUE(RunUntil([&] { return ticks >= 3; }));
    EXPECT_TRUE(onLoop);

    timer.SetThreadSafe(true);
    ticks = 0;
    while (ticks < 3) SleepMs(1);  // no loop running: the worker calls the handler itself
    timer.SetEnabled(false);
    EXPECT_FALSE(onLoop);
    EXPECT_FALSE(timer.Armed());
}

TEST_F(TimerExTest, PostedTicksCoalesceAndNoneRunsAfterDisabling)
{
    int ticks = 0;
    TTimerEx timer(nullptr);
    timer.SetInterval(1);
    timer.SetThreaded(true);
    timer.SetOnTimer([&](TObject*) { ++ticks; });
    SleepMs(30);  // many periods pass while the loop is busy elsewhere
    EventLoop::Main().ProcessPending();
    // One tick was pending; the worker may post the next one as soon as it is taken, and
    // a slow handler lets the same pass drain that one too, but never the thirty periods.
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 2);

    SleepMs(10);  // a tick is pending again
    const int before = ticks;
    timer.SetEnabled(false);
    EventLoop::Main().ProcessPending();
    EXPECT_EQ(ticks, before);
}

TEST_F(TimerExTest, SleepingWorkerEndsAtOnceOnDestroyAndWhenThreadedIsSwitchedOff)
{
    auto timer = std::make_unique<TTimerEx>(nullptr);
    timer->SetInterval(60000);
    timer->SetThreaded(true);
    timer->SetOnTimer([](TObject*) {});
    EXPECT_EQ(TTimerWorker::LiveThreads(), 1);
    timer->SetThreaded(false);
    EXPECT_EQ(TTimerWorker::LiveThreads(), 0);
    EXPECT_TRUE(timer->Armed());  // a window timer now

    timer->SetThreaded(true);
    EXPECT_LT(ElapsedMs([&] { timer.reset(); }), 1000);
}

TEST_F(TimerExTest, ThreadSafeHandlerThatWaitsForTheLoopDoesNotDeadlockDestroy)
{
    std::atomic<bool> entered{false};
    auto timer = std::make_unique<TTimerEx>(nullptr);
    timer->SetInterval(1);
    timer->SetThreadSafe(true);
    timer->SetThreaded(true);
    timer->SetOnTimer([&](TObject*) {
        if (entered.exchange(true)) return;
        EventLoop::Main().Synchronize([] {});  // needs the loop thread to answer
    });
    while (!entered) SleepMs(1);
    timer.reset();
}

}  // namespace
