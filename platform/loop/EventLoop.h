#pragma once
// The program's one message loop: waits without busy looping on watched file
// descriptors, posted closures, the earliest timer and the backend's events, and
// dispatches them on the loop thread. It may be entered again from inside any of its
// callbacks (a modal loop runs RunUntil), and every structure it iterates stays valid
// when a callback adds or removes watches, timers or posts.

#include <poll.h>

#include <cstdint>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum : unsigned { kFdRead = 1, kFdWrite = 2, kFdError = 4 };

// Windows raises shorter timer intervals to this floor; a zero interval would spin.
constexpr uint32_t kMinTimerIntervalMs = 10;
// On the real clock, timers fall due on multiples of this (or of their interval when
// shorter), so that timers of related intervals share one wake-up: a timer runs up to
// this much later than its interval alone would say, never earlier.
constexpr uint32_t kTimerPhaseMs = 40;
// Under a virtual clock, how long (real time) the loop waits for watched descriptors
// before it lets virtual time move on.
constexpr int kVirtualGraceMs = 5;

// Milliseconds on a monotonic scale. Tests install a FakeClock so that timers run in
// virtual time: waiting then advances the clock instead of sleeping.
class LoopClock {
public:
    virtual ~LoopClock() = default;
    virtual uint64_t NowMs() const = 0;
    // True when waiting for a timer should advance this clock rather than sleep.
    virtual bool AdvancesOnWait() const { return false; }
    // Called by the loop (virtual clocks only) to move time forward to `ms`.
    virtual void AdvanceTo(uint64_t /*ms*/) { }
};

// The real monotonic clock.
class SteadyClock final : public LoopClock {
public:
    uint64_t NowMs() const override;
};

// Virtual time for tests. With auto-advance on (the default) a loop that has nothing
// ready jumps to its earliest timer (or to the end of its wait) at once, so a test of
// a 5-second timeout runs in microseconds. Turn it off to move time only by Advance.
class FakeClock final : public LoopClock {
public:
    explicit FakeClock(uint64_t startMs = 1000) : now_(startMs) { }
    uint64_t NowMs() const override { return now_; }
    bool AdvancesOnWait() const override { return autoAdvance_; }
    void AdvanceTo(uint64_t ms) override
    {
        if (ms > now_) now_ = ms;
    }
    void Advance(uint64_t ms) { now_ += ms; }
    void SetAutoAdvance(bool on) { autoAdvance_ = on; }

private:
    uint64_t now_;
    bool autoAdvance_ = true;
};

// The backend's side of the loop. The loop hands it every descriptor it must watch
// (including its own wake-up descriptor) and the timeout; the backend waits on them
// together with its own events. A backend whose events arrive on a descriptor simply
// polls; one that cannot (SDL) may wait in its own way but must return as soon as any
// descriptor is ready or one of its events is pending.
class LoopEventSource {
public:
    virtual ~LoopEventSource() = default;
    // Wait at most timeoutMs (-1: no limit) and fill each pollfd's revents. Returns the
    // number of ready descriptors, as poll() does (0 on timeout or when only backend
    // events are pending; never negative except for a fatal error).
    virtual int Wait(pollfd* fds, size_t count, int timeoutMs);
    // True when backend events are queued, so that the loop must not wait.
    virtual bool HasPendingEvents() { return false; }
    // Deliver queued backend events (input, exposure, window changes). Returns true if any ran.
    virtual bool DispatchEvents() { return false; }
    // Called from any thread after a cross-thread post, for a backend whose Wait does not
    // watch the loop's wake-up descriptor itself (thread-safe; may do nothing).
    virtual void Wake() { }
    // For a wait that blocks the loop thread (StopRequest.h): the descriptor the backend's
    // events arrive on (-1: none), which that wait watches too, and a look at what has
    // arrived that takes a request to end the program (a close of the main window) out of
    // the queue and makes it pending (PostStopRequest). Nothing is dispatched meanwhile.
    virtual int BlockedWaitFd() { return -1; }
    virtual void TakeStopRequests() { }
};

// The message loop of one thread.
class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    static EventLoop&
    Main();  // the program's one loop (its thread is the one that first called Main)

    int WatchFd(int fd, unsigned events, std::function<void(unsigned ready)> onReady);  // id > 0
    void SetFdEvents(int watchId, unsigned events);  // 0 pauses the watch (errors included)
    void UnwatchFd(int watchId);                     // safe from inside any callback
    int AddTimer(uint32_t intervalMs, std::function<void()> onTick);  // repeating, id > 0
    // A repeating timer of millisecond resolution (at least 1 ms), for timers that stand
    // for a high-resolution timer service: its interval is kept exactly, and it joins the
    // shared phase only when the interval is a whole number of phases (or divides one).
    int AddPreciseTimer(uint32_t intervalMs, std::function<void()> onTick);
    void RemoveTimer(int timerId);  // safe from inside any callback
    bool HasTimer(int timerId) const;
    void Post(std::function<void()> fn);               // loop thread: runs later, in post order
    void PostFromAnyThread(std::function<void()> fn);  // thread-safe; wakes a waiting loop
    // Runs fn on the loop thread and waits for it (at once when called there). The loop
    // must keep running until it is done: an owner joining its worker dispatches with
    // RunUntil instead of blocking. Exceptions from fn come back to the caller.
    void Synchronize(const std::function<void()>& fn);

    // Wait at most maxWaitMs (-1: until something happens) and dispatch what is ready:
    // backend events, then posts queued before this call, then ready descriptors, then
    // due timers. Returns false if nothing ran.
    bool RunOnce(int maxWaitMs);
    // Dispatch until done() holds, timeoutMs passes (-1: no limit) or the loop is told to
    // quit. Nested-safe. Returns done(). Under a virtual clock it also returns when
    // nothing could ever happen, rather than hang.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs);
    // Dispatch everything already pending without waiting (bounded, so that a callback
    // which re-posts itself cannot hold the caller for ever).
    void ProcessPending();

    void Quit() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    void ClearTerminated() { terminated_ = false; }

    // Hooks run at the start of every RunOnce, before waiting: the paint pass lives here.
    int AddPrepareHook(std::function<void()> fn);
    void RemovePrepareHook(int id);

    // Called (inside a catch block) when a callback throws; unset, exceptions propagate
    // to the caller of RunOnce. The application reports them this way.
    void SetExceptionHandler(std::function<void()> handler)
    {
        exceptionHandler_ = std::move(handler);
    }

    void SetEventSource(LoopEventSource* source);  // nullptr: plain poll()
    LoopEventSource* EventSource() const { return source_.load(); }
    void SetClock(std::shared_ptr<LoopClock> clock);  // nullptr: the steady clock
    LoopClock& Clock() const { return *clock_; }
    uint64_t NowMs() const { return clock_->NowMs(); }
    int Depth() const { return depth_; }  // how many RunOnce calls are active
    bool IsLoopThread() const { return std::this_thread::get_id() == thread_; }

    // Drop every watch, timer, post and hook, clear Terminated and restore the steady
    // clock and plain poll(): gives each test a fresh Main loop.
    void ResetForTests();
    // Invariant check for tests (empty when it holds): ids positive and unique, no dead
    // entry outlives a dispatch.
    std::string CheckConsistency() const;

private:
    struct Watch {
        int fd;
        unsigned events;
        std::shared_ptr<std::function<void(unsigned)>> fn;
    };
    struct Timer {
        uint32_t interval;
        uint64_t due;
        uint64_t seq;  // orders timers that fall due together by when they were (re)armed
        std::shared_ptr<std::function<void()>> fn;
        bool precise = false;
    };

    // What one turn lists, kept per nesting depth so that a turn neither allocates nor
    // sees its lists changed by a loop run from inside one of its callbacks.
    struct TurnLists {
        std::vector<pollfd> fds;
        std::vector<int> ids;
        std::vector<std::shared_ptr<std::function<void()>>> hooks;
        std::vector<std::pair<std::pair<uint64_t, uint64_t>, int>> due;
    };
    std::vector<std::unique_ptr<TurnLists>> turnLists_;
    TurnLists& Lists();  // the current depth's

    void DrainForeignPosts();
    int ComputeTimeout(int maxWaitMs) const;
    bool DispatchPosts();
    bool DispatchTimers();
    void ClearWake();
    template <class F> void Invoke(F&& fn)
    {
        if (!exceptionHandler_) {
            fn();
            return;
        }
        try {
            fn();
        } catch (...) {
            auto handler = exceptionHandler_;
            handler();
        }
    }

    std::thread::id thread_;
    std::shared_ptr<LoopClock> clock_;
    bool sharedPhase_ = true;  // timers aligned to kTimerPhaseMs (the real clock only)
    uint64_t Phased(uint64_t due, uint32_t interval, bool precise = false) const;
    LoopEventSource defaultSource_;
    std::atomic<LoopEventSource*> source_{&defaultSource_};  // read by PostFromAnyThread
    int wakeFd_ = -1;
    int nextId_ = 1;
    uint64_t nextSeq_ = 1;
    uint64_t waitGeneration_ = 0;
    int depth_ = 0;
    bool terminated_ = false;
    std::map<int, Watch> watches_;
    std::map<int, Timer> timers_;
    std::map<int, std::shared_ptr<std::function<void()>>> prepareHooks_;
    std::deque<std::function<void()>> posts_;
    std::function<void()> exceptionHandler_;
    std::mutex foreignMutex_;
    std::vector<std::function<void()>> foreignPosts_;
};
