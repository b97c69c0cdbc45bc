/*
 * Tests for TVfxTimer and TVfxTimerPool running on a fake clock. A global timer takes one of 250
 * slots in the application's pool, whose window timer ticks every 50 ms; a private timer drives
 * its own window timer. A pool item fires on every tick whose count is a multiple of its interval
 * divided by MinInterval, so intervals must be multiples of it. Other tests cover call limits,
 * items removed or timers deleted from inside a handler, handlers that throw, and the
 * application's defaults and log file naming.
 */
#include "controls/VfxTimerPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/VfxApplication.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

namespace {

// The fixture installs a fresh clock at 1000 ms for each test, and TearDown requires the
// application pool to be consistent.
struct TimerPoolTest : ::testing::Test {
    std::shared_ptr<FakeClock> clock;

    void SetUp() override
    {
        VfxResetApplicationForTests();
        ResetApplicationForTests();
        clock = std::make_shared<FakeClock>(1000);
        EventLoop::Main().SetClock(clock);
    }
    void TearDown() override
    {
        EXPECT_EQ(VfxApplication().TimerPool()->CheckConsistency(), "");
        VfxResetApplicationForTests();
        ResetApplicationForTests();
    }
    // Runs the loop for ms of virtual time.
    void RunFor(uint64_t ms)
    {
        const uint64_t end = clock->NowMs() + ms;
        EventLoop::Main().RunUntil([&] { return clock->NowMs() >= end; }, static_cast<int>(ms));
    }
    // Time since the test started, so ticks read as 50, 100 and so on.
    uint64_t Now() const { return clock->NowMs() - 1000; }
};

TEST_F(TimerPoolTest, GlobalTimersRoundUpToFiftyAndStayIn16Bits)
{
    const struct {
        uint32_t asked;
        uint16_t runs;
    } cases[] = {{120, 150}, {100, 100}, {1, 50}, {70000, 65500}, {65501, 65500}};
    for (const auto& c : cases) {
        TVfxTimer timer(c.asked, nullptr, true, true);
        EXPECT_EQ(timer.Interval(), c.runs) << c.asked;
        EXPECT_EQ(VfxApplication().TimerItem(timer.PoolIdentifier())->Interval(), c.runs);
    }
    std::vector<uint64_t> at;
    TVfxTimer timer(
        120, [&](TObject*) { at.push_back(Now()); }, true, true);
    // At 150 ms per call, 460 ms holds calls at 150, 300 and 450.
    RunFor(460);
    EXPECT_EQ(at, (std::vector<uint64_t>{150, 300, 450}));
    timer.SetInterval(70000);
    EXPECT_EQ(timer.Interval(), 65500);
}

TEST_F(TimerPoolTest, PrivateTimerTicksOnItsOwnWindowTimer)
{
    int ticks = 0;
    TVfxTimer timer(
        120,
        [&](TObject* s) {
            EXPECT_EQ(s, &timer);
            ++ticks;
        },
        true, false);
    // The private timer keeps its exact 120 ms, ticking at 120, 240 and 360, and takes no global
    // slot.
    RunFor(370);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(VfxApplication().TimersInUse(), 0);
    timer.SetEnabled(false);
    RunFor(500);
    EXPECT_EQ(ticks, 3);
    // Re-enabled at 200 ms, it ticks twice more within 410 ms.
    timer.SetInterval(200);
    timer.SetEnabled(true);
    RunFor(410);
    EXPECT_EQ(ticks, 5);
}

TEST_F(TimerPoolTest, The251stGlobalTimerFails)
{
    std::vector<std::unique_ptr<TVfxTimer>> timers;
    for (int i = 0; i < kVfxGlobalTimerSlots; ++i)
        timers.push_back(std::make_unique<TVfxTimer>(100, nullptr, true, true));
    // Slot identifiers run from 0xFD00 + 1 to 0xFD00 + 250.
    EXPECT_EQ(timers.back()->PoolIdentifier(), 0xFD00 + 250);
    try {
        TVfxTimer extra(100, nullptr, true, true);
        FAIL();
    } catch (const EOutOfResources& e) {
        // A timer beyond the 250 slots throws EOutOfResources.
        EXPECT_STREQ(e.what(), "Not enough timers available");
    }
    timers[7].reset();  // frees slot 8, which the next timer takes
    TVfxTimer again(100, nullptr, true, true);
    EXPECT_EQ(again.PoolIdentifier(), 0xFD00 + 8);
}

TEST_F(TimerPoolTest, AddItemChecksIdentifierAndInterval)
{
    TVfxTimerPool pool(nullptr, 50);
    pool.AddItem(1, 100, nullptr);
    // A repeated identifier is rejected.
    EXPECT_THROW(pool.AddItem(1, 100, nullptr), Exception);
    // With MinInterval 50, an interval must be a nonzero multiple of 50.
    for (uint16_t bad : {75, 25, 0}) {
        try {
            pool.AddItem(2, bad, nullptr);
            FAIL() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, "Interval not compatible with MinInterval property!");
        }
    }
    // An item cannot be built without a pool.
    EXPECT_THROW(TVfxTimerItem(nullptr, 3), EInvalidOperation);
}

TEST_F(TimerPoolTest, MinIntervalIsKeptWithinOneToAThousand)
{
    // MinInterval is clamped to 1..1000, both at construction and when set while loading.
    TVfxTimerPool zero(nullptr, 0), big(nullptr, 5000);
    EXPECT_EQ(zero.MinInterval(), 1);
    EXPECT_EQ(big.MinInterval(), 1000);
    TVfxTimerPool pool(nullptr);
    pool.SetMinInterval(100);  // only while loading
    EXPECT_EQ(pool.MinInterval(), 1000);
    pool.SetComponentStateBits(csLoading, true);
    pool.SetMinInterval(0);
    EXPECT_EQ(pool.MinInterval(), 1);
}

TEST_F(TimerPoolTest, CallLimitDisablesAndReenablingResetsTheCount)
{
    TVfxTimerPool pool(nullptr, 50);
    std::vector<int32_t> counts;
    pool.OnTimer = [&](TVfxTimerPool*, uint16_t id, int32_t count) {
        EXPECT_EQ(id, 9);
        counts.push_back(count);
    };
    pool.AddItem(9, 100, nullptr);
    TVfxTimerItem* item = pool.ItemByIdentifier(9);
    // After three calls, numbered 1 to 3 in OnTimer, the item disables itself.
    item->SetCallLimit(3);
    RunFor(1000);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_FALSE(item->Enabled());
    // Re-enabling resets the call count, so the next second gives three more calls.
    item->SetEnabled(true);
    EXPECT_EQ(item->CallCount(), 0);
    RunFor(1000);
    EXPECT_EQ(counts.size(), 6u);
    item->SetCallLimit(0);
    item->SetEnabled(true);  // refused while the limit is 0
    EXPECT_FALSE(item->Enabled());
}

TEST_F(TimerPoolTest, RemovingTheLastItemStopsAndAddingRestartsAtTickOne)
{
    TVfxTimerPool pool(nullptr, 50);
    pool.AddItem(1, 50, nullptr);
    EXPECT_TRUE(pool.Running());
    RunFor(120);
    // The counter is already 1 when the pool starts, as the re-added item shows below.
    EXPECT_EQ(pool.TickCounter(), 3);
    pool.RemoveItem(1);
    EXPECT_FALSE(pool.Running());
    pool.AddItem(2, 100, nullptr);
    EXPECT_TRUE(pool.Running());
    EXPECT_EQ(pool.TickCounter(), 1);
}

TEST_F(TimerPoolTest, IntervalsShareOneWindowTimer)
{
    TVfxTimerPool pool(nullptr, 50);
    std::vector<std::string> log;
    pool.AddItem(1, 100, [&](TObject* s) {
        EXPECT_EQ(s, &pool);
        log.push_back("a" + std::to_string(Now()));
    });
    // 150 ms is three ticks per call, so b fires at ticks 3 and 6.
    pool.AddItem(2, 150, [&](TObject*) { log.push_back("b" + std::to_string(Now())); });
    RunFor(310);
    // Tick n comes at 50n ms with counter n; an item fires when n is a multiple of its
    // ticks per call.
    EXPECT_EQ(log, (std::vector<std::string>{"a100", "b150", "a200", "a300", "b300"}));
}

TEST_F(TimerPoolTest, HandlersRemovingItemsInsideATickSkipNothingAndCallNothingRemoved)
{
    TVfxTimerPool pool(nullptr, 50);
    std::vector<std::string> log;
    // Item 1 removes itself and item 2 during the first tick; item 2 is never called, and item 3
    // still fires on both ticks.
    pool.AddItem(1, 50, [&](TObject*) {
        log.push_back("a");
        pool.RemoveItem(1);  // itself
        pool.RemoveItem(2);  // one due later in this tick
    });
    pool.AddItem(2, 50, [&](TObject*) { log.push_back("b"); });
    pool.AddItem(3, 50, [&](TObject*) { log.push_back("c"); });
    RunFor(120);
    EXPECT_EQ(pool.CheckConsistency(), "");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "c"}));
    EXPECT_EQ(pool.Count(), 1);
}

TEST_F(TimerPoolTest, GlobalTimerFreedByItsOwnHandler)
{
    int calls = 0, other = 0;
    // The timer deletes itself inside its own handler; it fires once, and the other timer keeps
    // ticking at 50, 100 and 150.
    auto* self = new TVfxTimer(50, nullptr, true, true);
    self->OnTimer = [&](TObject*) {
        ++calls;
        delete self;
    };
    TVfxTimer keeps(
        50, [&](TObject*) { ++other; }, true, true);
    RunFor(160);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other, 3);
    EXPECT_EQ(VfxApplication().TimersInUse(), 1);
}

TEST_F(TimerPoolTest, RaisingHandlerIsReportedAndThePoolKeepsTicking)
{
    TVfxTimerPool pool(nullptr, 50);
    int raised = 0, after = 0;
    // A handler that throws is reported through the application on every tick, the next item is
    // still called, and the pool is not left busy.
    pool.AddItem(1, 50, [&](TObject*) {
        ++raised;
        throw std::runtime_error("handler failed");
    });
    pool.AddItem(2, 50, [&](TObject*) { ++after; });
    RunFor(160);
    EXPECT_EQ(raised, 3);
    EXPECT_EQ(after, 3);
    EXPECT_FALSE(pool.Busy());
    ASSERT_EQ(Application()->ReportedErrors().size(), 3u);
    EXPECT_EQ(Application()->ReportedErrors()[0], "handler failed");
}

TEST_F(TimerPoolTest, ApplicationDefaultsAndThemeSwitch)
{
    TVfxApplication& app = VfxApplication();
    // The default options value and the 50 ms pool interval are checked as they stand.
    EXPECT_EQ(app.Options, 0x36);
    EXPECT_EQ(app.TimerPool()->MinInterval(), 50);
    EXPECT_NE(app.IniCtrl(), nullptr);
    EXPECT_FALSE(app.ThemesActive());
    EXPECT_TRUE(app.UseXP());
    EXPECT_FALSE(app.UseXPActive());
    app.SetUseXP(false);
    EXPECT_FALSE(app.UseXP());
    // With themes inactive, XP use cannot be turned back on.
    app.SetUseXP(true);  // themes are off: no change
    EXPECT_FALSE(app.UseXP());
    EXPECT_FALSE(app.UpdateThemeState());

    app.LogPrefix = ppFixed;
    // A name without an extension gets .LOG appended; one with an extension is kept.
    app.SetLogFile("/tmp/trace");
    EXPECT_EQ(app.LogFile(), "/tmp/trace.LOG");
    app.SetLogFile("/tmp/trace.txt");
    EXPECT_EQ(app.LogFile(), "/tmp/trace.txt");
    app.LogPrefix = ppProgram;
    // With the program prefix, only the file name is kept, placed under the program's path.
    app.SetLogFile("logs/run");
    EXPECT_EQ(app.LogFile(), VfxGetPathPrefix(ppProgram, true) + "run.LOG");
}

}  // namespace
