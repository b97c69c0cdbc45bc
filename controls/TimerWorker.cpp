#include "controls/TimerWorker.h"

#include <algorithm>
#include <chrono>

#include "platform/loop/EventLoop.h"

namespace {
std::atomic<int> liveThreads{0};
}

int TTimerWorker::LiveThreads() { return liveThreads.load(); }

TTimerWorker::TTimerWorker(uint32_t intervalMs, Delivery delivery, std::function<void()> onTick)
    : shared_(std::make_shared<Shared>())
{
    shared_->onTick = std::move(onTick);
    liveThreads.fetch_add(1);
    thread_ = std::thread(Run, shared_, intervalMs == 0 ? 1 : intervalMs, delivery);
}

TTimerWorker::~TTimerWorker() { Stop(); }

void TTimerWorker::Stop()
{
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->alive = false;
    shared_->wake.notify_all();
    EventLoop& loop = EventLoop::Main();
    if (shared_->inDirectTick && loop.IsLoopThread()) {
        shared_->loopWaits = true;
        loop.RunUntil([s = shared_] { return s->finished.load(); }, -1);
    }
    thread_.join();
}

void TTimerWorker::Run(std::shared_ptr<Shared> shared, uint32_t intervalMs, Delivery delivery)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(intervalMs);
    // Deadlines sit on the loop's timer phase (multiples of kTimerPhaseMs, or of the
    // period when it is shorter), so a tick and the loop's own timers share a wake-up.
    const auto phase = std::chrono::milliseconds(std::min<uint32_t>(intervalMs, kTimerPhaseMs));
    const auto phased = [&](Clock::time_point t) {
        const auto since = t.time_since_epoch();
        const auto rest = since % phase;
        return rest.count() == 0 ? t : t + (phase - rest);
    };
    auto deadline = phased(Clock::now() + period);
    for (;;) {
        {
            std::unique_lock lock(shared->mutex);
            if (shared->wake.wait_until(lock, deadline, [&] { return shared->stop; })) break;
        }
        // Deadlines advance by whole periods so that ticks do not drift; after a long
        // stall the next one is a full period away rather than a burst of catch-ups.
        deadline += period;
        if (const auto now = Clock::now(); deadline <= now) deadline = phased(now + period);

        if (delivery == Delivery::Direct) {
            shared->inDirectTick = true;
            if (shared->alive) {
                shared->ticks.fetch_add(1);
                shared->onTick();
            }
            shared->inDirectTick = false;
            continue;
        }
        if (shared->pending.exchange(true)) continue;
        EventLoop::Main().PostFromAnyThread([shared] {
            shared->pending = false;
            if (!shared->alive) return;
            shared->ticks.fetch_add(1);
            shared->onTick();
        });
    }
    shared->finished = true;
    // Wakes a loop that Stop keeps dispatching, so that it sees `finished` at once.
    if (shared->loopWaits) EventLoop::Main().PostFromAnyThread([] {});
    liveThreads.fetch_sub(1);
}
