#pragma once
// The sleeping worker thread behind the extended and high-resolution timers. It waits
// on a condition variable until its next deadline (no busy waiting) and then either
// calls its tick directly on the worker thread or posts it to the loop. Posted ticks
// coalesce: while one is pending on the loop no other is queued, so a slow handler
// drops ticks instead of piling them up.
//
// Stop (and the destructor) wakes the worker at once and joins it. A tick already
// posted but not yet run is dropped, so nothing fires after Stop returns. When a direct
// tick is running at that moment and the caller is the loop thread, the loop keeps
// dispatching while it waits, so a handler that waits for the loop cannot deadlock.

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

    // Starts at once; the first tick comes after intervalMs (at least 1).
    TTimerWorker(uint32_t intervalMs, Delivery delivery, std::function<void()> onTick);
    ~TTimerWorker();
    TTimerWorker(const TTimerWorker&) = delete;
    TTimerWorker& operator=(const TTimerWorker&) = delete;

    // Wakes and joins the worker; idempotent. Call from the thread that started it.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    // Ticks delivered so far (posted ones counted when they run).
    uint64_t Ticks() const { return shared_->ticks.load(); }

    // Worker threads alive in the process; tests check that none outlives its timer.
    static int LiveThreads();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;
        std::atomic<bool> alive{true};     // false once stopped: posted ticks are dropped
        std::atomic<bool> pending{false};  // a posted tick waits on the loop
        std::atomic<bool> inDirectTick{false};
        std::atomic<bool> finished{false};
        std::atomic<bool> loopWaits{false};  // Stop dispatches the loop until finished
        std::atomic<uint64_t> ticks{0};
        std::function<void()> onTick;
    };

    static void Run(std::shared_ptr<Shared> shared, uint32_t intervalMs, Delivery delivery);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
