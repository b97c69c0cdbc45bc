// Stopping, changing and freeing a timer from inside its own handler, from the loop
// thread and from another thread, for every way each timer delivers its ticks; run
// repeatedly so that the worker is caught sleeping, ticking and posting.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "controls/TimerEx.h"
#include "controls/VfxHiTimer.h"
#include "controls/tests/timers/TimerFixture.h"

namespace {

constexpr int kRounds = 10;

enum class Op { Stop, Free, Interval };

// One timer of one kind, behind the operations the cases apply.
struct Timer {
    virtual ~Timer() = default;
    virtual void Start(std::function<void()> onTick) = 0;  // every millisecond
    virtual void Stop() = 0;
    virtual void SetInterval(uint32_t ms) = 0;
    virtual bool OnWorker() const = 0;  // the handler runs on the worker thread
    // Acts on the timer itself, not on this holder, which another thread may be freeing.
    virtual std::function<void()> Acting(Op op) = 0;
};

template <class T> struct Base : Timer {
    T* timer = new T(nullptr);
    ~Base() override { delete timer; }
    void SetInterval(uint32_t ms) override { timer->SetInterval(ms); }
    void Stop() override { timer->SetEnabled(false); }
    std::function<void()> Acting(Op op) override
    {
        T* t = timer;
        if (op == Op::Stop) return [t] { t->SetEnabled(false); };
        return [t] { t->SetInterval(3); };
    }
};

struct TimerEx : Base<TTimerEx> {
    bool threaded, threadSafe;
    TimerEx(bool threaded, bool threadSafe) : threaded(threaded), threadSafe(threadSafe) { }
    void Start(std::function<void()> onTick) override
    {
        timer->SetEnabled(false);
        timer->SetInterval(1);
        timer->SetThreaded(threaded);
        timer->SetThreadSafe(threadSafe);
        timer->SetOnTimer([onTick](TObject*) { onTick(); });
        timer->SetEnabled(true);
    }
    bool OnWorker() const override { return threaded && threadSafe; }
};

struct HiTimer : Base<TVfxHiTimer> {
    bool useThread, synchronize;
    HiTimer(bool useThread, bool synchronize) : useThread(useThread), synchronize(synchronize) { }
    void Start(std::function<void()> onTick) override
    {
        timer->SetInterval(1);
        timer->SetUseThread(useThread);
        timer->SetSynchronize(synchronize);
        timer->SetOnTimer([onTick](TObject*) { onTick(); });
        timer->SetEnabled(true);
    }
    bool OnWorker() const override { return useThread && !synchronize; }
};

struct Kind {
    const char* name;
    std::function<std::unique_ptr<Timer>()> make;
    bool threaded;  // the other-thread cases need a worker (loop timers belong to the loop)
};

const Kind kKinds[] = {
    {"TTimerEx threaded thread-safe", [] { return std::make_unique<TimerEx>(true, true); }, true},
    {"TTimerEx threaded", [] { return std::make_unique<TimerEx>(true, false); }, true},
    {"TTimerEx window", [] { return std::make_unique<TimerEx>(false, false); }, false},
    {"TVfxHiTimer thread", [] { return std::make_unique<HiTimer>(true, false); }, true},
    {"TVfxHiTimer thread synchronized", [] { return std::make_unique<HiTimer>(true, true); }, true},
    {"TVfxHiTimer window", [] { return std::make_unique<HiTimer>(false, false); }, false},
};

const Op kOps[] = {Op::Stop, Op::Free, Op::Interval};
const char* Name(Op op) { return op == Op::Stop ? "stop" : op == Op::Free ? "free" : "interval"; }

// Applies op; for Free the holder forgets the timer it freed.
void Apply(Op op, std::unique_ptr<Timer>& t)
{
    switch (op) {
    case Op::Stop:
        t->Stop();
        break;
    case Op::Free:
        t.reset();
        break;
    case Op::Interval:
        t->SetInterval(3);
        break;
    }
}

struct StopFromAnywhere : ThreadedTimerTest {
    // Runs the loop (the posted ticks need it) until done, with a generous limit; done
    // may turn true on a worker, which does not wake the loop, hence the short slices.
    static void Wait(const std::function<bool()>& done)
    {
        for (int ms = 0; ms < 10000 && !done(); ++ms) EventLoop::Main().RunOnce(1);
        ASSERT_TRUE(done());
    }
    // Lets a few milliseconds pass with the loop running: any tick that would still come
    // comes now.
    static void Settle()
    {
        EventLoop::Main().RunUntil([] { return false; }, 15);
    }
};

TEST_F(StopFromAnywhere, InsideTheHandler)
{
    for (const Kind& kind : kKinds) {
        for (Op op : kOps) {
            SCOPED_TRACE(std::string(kind.name) + ", " + Name(op));
            for (int round = 0; round < kRounds; ++round) {
                std::unique_ptr<Timer> t = kind.make();
                std::atomic<int> ticks{0};
                std::atomic<bool> done{false};
                Timer* raw = t.get();
                t->Start([&, raw] {
                    if (ticks.fetch_add(1) != 0) return;
                    // The first tick stops, frees or slows its own timer.
                    if (op == Op::Free) {
                        delete raw;
                    } else if (op == Op::Stop) {
                        raw->Stop();
                    } else {
                        raw->SetInterval(3);
                    }
                    done = true;
                });
                Wait([&] { return done.load(); });
                if (op == Op::Free) (void)t.release();  // freed by its handler
                Settle();
                if (op == Op::Interval) {
                    Wait([&] { return ticks.load() >= 3; });  // still ticking, slower
                    t->Stop();
                    Settle();
                }
                const int after = ticks.load();
                Settle();
                EXPECT_EQ(ticks.load(), after) << "a tick after the timer stopped";
                if (op != Op::Interval) {
                    EXPECT_EQ(after, 1);
                }
            }
        }
    }
}

// The loop thread, or another thread, acts on a timer whose handler counts, or whose
// handler already stopped it at its first tick.
void ActFromOutside(bool fromOtherThread)
{
    for (const Kind& kind : kKinds) {
        if (fromOtherThread && !kind.threaded) continue;
        for (bool selfStopping : {false, true}) {
            for (Op op : kOps) {
                SCOPED_TRACE(std::string(kind.name) + ", " + Name(op) +
                    (selfStopping ? ", handler stopped it" : ", handler counts"));
                for (int round = 0; round < kRounds; ++round) {
                    std::unique_ptr<Timer> t = kind.make();
                    std::atomic<int> ticks{0};
                    std::atomic<bool> stopped{false};
                    Timer* raw = t.get();
                    t->Start([&, raw] {
                        if (ticks.fetch_add(1) != 0 || !selfStopping) return;
                        raw->Stop();
                        stopped = true;
                    });
                    StopFromAnywhere::Wait(
                        [&] { return selfStopping ? stopped.load() : ticks.load() >= 3; });
                    if (fromOtherThread) {
                        // The loop keeps running while the other thread waits for a tick
                        // in flight on it.
                        std::atomic<bool> acted{false};
                        std::thread other([&] {
                            Apply(op, t);
                            if (t) t->Stop();
                            acted = true;
                        });
                        StopFromAnywhere::Wait([&] { return acted.load(); });
                        other.join();
                    } else {
                        Apply(op, t);
                        if (t) t->Stop();
                    }
                    const int after = ticks.load();
                    StopFromAnywhere::Settle();
                    EXPECT_EQ(ticks.load(), after) << "a tick after the timer stopped";
                    if (selfStopping) {
                        EXPECT_EQ(after, 1);
                    }
                }
            }
        }
    }
}

TEST_F(StopFromAnywhere, FromTheLoopThread) { ActFromOutside(false); }

TEST_F(StopFromAnywhere, FromAnotherThread) { ActFromOutside(true); }

TEST_F(StopFromAnywhere, AHandlerOnTheWorkerThatWaitsForTheLoopLetsTheLoopStopIt)
{
    for (const Kind& kind : kKinds) {
        std::unique_ptr<Timer> t = kind.make();
        if (!t->OnWorker()) continue;
        SCOPED_TRACE(kind.name);
        std::atomic<bool> entered{false};
        t->Start([&] {
            entered = true;
            EventLoop::Main().Synchronize([] {});  // needs the loop thread to answer
        });
        while (!entered) SleepMs(1);
        t.reset();
    }
}

// A handler that stopped its own timer may go on running; freeing the timer from the
// loop or from another thread waits for it, so nothing of the timer runs once freed.
TEST_F(StopFromAnywhere, FreeingWaitsForAHandlerThatStoppedItsOwnTimerAndStillRuns)
{
    for (const Kind& kind : kKinds) {
        if (!kind.threaded) continue;
        for (bool fromOtherThread : {false, true}) {
            std::unique_ptr<Timer> t = kind.make();
            if (!t->OnWorker() && !fromOtherThread) continue;  // its handler runs on the loop
            SCOPED_TRACE(std::string(kind.name) + (fromOtherThread ? ", other thread" : ", loop"));
            std::atomic<bool> stopped{false}, handlerDone{false};
            Timer* raw = t.get();
            t->Start([&, raw] {
                if (stopped) return;
                raw->Stop();
                stopped = true;
                SleepMs(30);
                handlerDone = true;
            });
            Wait([&] { return stopped.load(); });
            if (fromOtherThread) {
                std::atomic<bool> freed{false}, doneWhenFreed{false};
                std::thread other([&] {
                    t.reset();
                    doneWhenFreed = handlerDone.load();
                    freed = true;
                });
                Wait([&] { return freed.load(); });
                other.join();
                EXPECT_TRUE(doneWhenFreed);
            } else {
                t.reset();
                EXPECT_TRUE(handlerDone);
            }
        }
    }
}

}  // namespace

// The handler on the worker stops or slows its own timer while another thread frees it
// at the same moment. (Two threads writing one property at once is left out: the
// timer's properties are plain fields, changed by one thread at a time.)
TEST_F(StopFromAnywhere, AHandlerStopsItsTimerWhileAnotherThreadFreesIt)
{
    for (const Kind& kind : kKinds) {
        if (!kind.make()->OnWorker()) continue;
        for (Op inside : {Op::Stop, Op::Interval}) {
            SCOPED_TRACE(std::string(kind.name) + ", handler " + Name(inside));
            for (int round = 0; round < kRounds; ++round) {
                std::unique_ptr<Timer> t = kind.make();
                std::atomic<int> ticks{0};
                std::atomic<bool> entered{false}, go{false};
                t->Start([&, act = t->Acting(inside)] {
                    if (ticks.fetch_add(1) != 0) return;
                    entered = true;
                    while (!go) std::this_thread::yield();
                    act();
                });
                Wait([&] { return entered.load(); });
                std::atomic<bool> freed{false};
                std::thread other([&] {
                    go = true;
                    t.reset();
                    freed = true;
                });
                Wait([&] { return freed.load(); });
                other.join();
                const int after = ticks.load();
                Settle();
                EXPECT_EQ(ticks.load(), after) << "a tick after the timer was freed";
            }
        }
    }
}
