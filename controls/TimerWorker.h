#pragma once
// The sleeping worker thread behind the extended and high-resolution timers. It waits
// on a condition variable until its next deadline (no busy waiting) and then either
// calls its tick directly on the worker thread or posts it to the loop. Posted ticks
// coalesce: while one is pending on the loop no other is queued, so a slow handler
// drops ticks instead of piling them up.
//
// Stop (and the destructor) may be called from any thread, the tick's own included, and
// returns with no tick running elsewhere and none to come, so that the owner may change
// or free what the tick reads:
// - a tick running on another thread is waited for; the loop thread keeps dispatching
//   while it waits, so a handler that waits for the loop cannot deadlock;
// - a tick running on the calling thread (the handler stops, changes or frees its own
//   timer) is not waited for: it finishes after Stop returns, touching only the state
//   it shares with the worker, never the owner;
// - the worker that stops itself is detached instead of joined and ends as soon as its
//   tick returns; a later Stop from another thread still waits for that tick.
// A tick already posted but not yet run is dropped.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TTimerWorker {
public:
    enum class Delivery { Direct, Posted };

    // Ticks every intervalMs (at least 1) once started.
    TTimerWorker(uint32_t intervalMs, Delivery delivery, std::function<void()> onTick);
    ~TTimerWorker();
    TTimerWorker(const TTimerWorker&) = delete;
    TTimerWorker& operator=(const TTimerWorker&) = delete;

    // Starts the thread; the first tick comes one interval later. The owner stores the
    // worker first, so that a handler which stops it at once finds it. A worker stopped
    // before it started never starts.
    void Start();
    // Ends the ticks (see above); idempotent.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    // Ticks delivered so far (posted ones counted when they run).
    uint64_t Ticks() const { return shared_->ticks.load(); }

    // Worker threads alive in the process; tests check that none outlives its timer
    // (a detached one ends when its last tick returns).
    static int LiveThreads();

private:
    struct Shared {
        explicit Shared(Delivery d) : delivery(d) { }
        const Delivery delivery;
        std::mutex mutex;
        std::condition_variable wake;  // the worker's sleep
        std::condition_variable idle;  // a tick has returned
        bool stop = false;
        std::atomic<bool> alive{true};       // false once stopped: no tick starts any more
        std::atomic<bool> pending{false};    // a posted tick waits on the loop
        std::atomic<int> inTick{0};          // ticks running (nested ones on the loop count too)
        std::atomic<bool> loopWaits{false};  // Stop dispatches the loop until no tick runs
        std::atomic<uint64_t> ticks{0};
        std::function<void()> onTick;

        void Tick();
    };

    static void Run(std::shared_ptr<Shared> shared, uint32_t intervalMs);
    void WaitForTick();

    std::shared_ptr<Shared> shared_;
    uint32_t intervalMs_;
    std::thread thread_;
    std::thread::id id_;  // the worker's, kept after a detach
};

// The worker a timer runs now and the one it stopped last. A handler that stopped its
// own timer may still be running on that one: the timer's next stop (a property write,
// or its destruction) from another thread waits for it, so that once a timer is freed
// no handler of it runs anywhere. A handler on the worker may stop or restart its timer
// while another thread stops it: the slot's pointers are guarded, and a stop repeats
// until no worker is current.
class TTimerWorkerSlot {
public:
    TTimerWorkerSlot() = default;
    ~TTimerWorkerSlot();
    TTimerWorkerSlot(const TTimerWorkerSlot&) = delete;
    TTimerWorkerSlot& operator=(const TTimerWorkerSlot&) = delete;

    // Stops any worker, then starts one.
    void Start(uint32_t intervalMs, TTimerWorker::Delivery delivery, std::function<void()> onTick);
    void Stop();
    bool Running() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<TTimerWorker> current_, retired_;
};
