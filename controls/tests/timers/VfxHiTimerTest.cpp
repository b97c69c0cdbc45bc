/*
 * Checks TVfxHiTimer: how a written interval is clamped both for the stored value and for the
 * worker's 16-bit interval, and that nothing runs without a handler. It also checks that window
 * mode ticks on the loop thread and drops a tick that arrives while the handler is busy, and that
 * ticks leave the loop thread only once synchronization is switched off. Last, destroying a timer
 * whose worker sleeps through a long interval must return quickly.
 */
#include "controls/VfxHiTimer.h"

#include <memory>
#include <thread>

#include "controls/tests/timers/TimerFixture.h"

namespace {

using HiTimerTest = ThreadedTimerTest;

TEST_F(HiTimerTest, IntervalIsClampedToTheDevicePeriodsAndTheThreadIntervalTo16Bits)
{
    TVfxHiTimer timer(nullptr);
    EXPECT_EQ(timer.Interval(), 1000u);
    struct Case {
        uint32_t written, stored;
        uint16_t thread;
    };
    // In these cases, 0 is raised to kHiTimerMinPeriod with a thread interval of 1. 70000 is
    // stored as written but saturates the thread interval at 0xFFFF. 5000000 is lowered to
    // kHiTimerMaxPeriod.
    for (const Case& c : {Case{0, kHiTimerMinPeriod, 1}, Case{7, 7, 7}, Case{70000, 70000, 0xFFFF},
             Case{5000000, kHiTimerMaxPeriod, 0xFFFF}}) {
        timer.SetInterval(c.written);
        EXPECT_EQ(timer.Interval(), c.stored) << c.written;
        EXPECT_EQ(timer.ThreadInterval(), c.thread) << c.written;
    }
}

TEST_F(HiTimerTest, NothingRunsWithoutHandlerWhateverEnabledSays)
{
    for (bool useThread : {true, false}) {
        TVfxHiTimer timer(nullptr);
        timer.SetUseThread(useThread);
        timer.SetEnabled(true);
        // Setting Enabled alone starts nothing, not even a worker thread; setting the handler is
        // what makes the timer run.
        EXPECT_FALSE(timer.Running());
        EXPECT_EQ(TTimerWorker::LiveThreads(), 0);
        timer.SetOnTimer([](TObject*) {});
        EXPECT_TRUE(timer.Running());
        timer.SetEnabled(false);
        EXPECT_FALSE(timer.Running());
    }
}

TEST_F(HiTimerTest, WindowModeTicksOnTheLoopAndTheBusyFlagDropsReentrantTicks)
{
    const auto loopThread = std::this_thread::get_id();
    int ticks = 0, depth = 0, maxDepth = 0;
    TVfxHiTimer timer(nullptr);
    timer.SetUseThread(false);
    timer.SetInterval(1);
    timer.SetOnTimer([&](TObject*) {
        EXPECT_EQ(std::this_thread::get_id(), loopThread);
        ++ticks;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // A handler that pumps the loop sees the next tick arrive and dropped.
        EXPECT_TRUE(timer.Busy());
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        EventLoop::Main().ProcessPending();
        --depth;
    });
    timer.SetEnabled(true);
    EXPECT_TRUE(RunUntil([&] { return ticks >= 3; }));
    // Depth never passes 1, because the tick that arrives during ProcessPending is dropped rather
    // than nested.
    EXPECT_EQ(maxDepth, 1);
    EXPECT_FALSE(timer.Busy());
}

TEST_F(HiTimerTest, ThreadModeRunsOnTheWorkerUnlessSynchronized)
{
    const auto loopThread = std::this_thread::get_id();
    std::atomic<int> ticks{0}, offLoop{0};
    TVfxHiTimer timer(nullptr);
    timer.SetInterval(1);
    timer.SetOnTimer([&](TObject*) {
        if (std::this_thread::get_id() != loopThread) ++offLoop;
        ++ticks;
    });
    timer.SetEnabled(true);
    EXPECT_TRUE(RunUntil([&] { return ticks >= 3; }));
    // With SetUseThread never called, every tick is expected on the loop thread until
    // SetSynchronize(false).
    EXPECT_EQ(offLoop, 0);

    timer.SetSynchronize(false);
    ticks = 0;
    while (ticks < 3) SleepMs(1);
    timer.SetEnabled(false);
    EXPECT_GE(offLoop, 3);
}

TEST_F(HiTimerTest, DestroyedWhileItsWorkerSleepsItEndsAtOnce)
{
    for (bool useThread : {true, false}) {
        auto timer = std::make_unique<TVfxHiTimer>(nullptr);
        timer->SetUseThread(useThread);
        timer->SetInterval(600000);
        timer->SetOnTimer([](TObject*) {});
        timer->SetEnabled(true);
        EXPECT_TRUE(timer->Running());
        // Window mode ticks on the loop: no thread wakes for it.
        EXPECT_EQ(TTimerWorker::LiveThreads(), useThread ? 1 : 0);
        EXPECT_LT(ElapsedMs([&] { timer.reset(); }), 1000);
        EXPECT_EQ(TTimerWorker::LiveThreads(), 0);
    }
}

}  // namespace
