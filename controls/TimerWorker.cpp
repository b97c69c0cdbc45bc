#include "controls/TimerWorker.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/loop/EventLoop.h"

namespace {
std::atomic<int> liveThreads{0};
}

int TTimerWorker::LiveThreads() { return liveThreads.load(); }

TTimerWorker::TTimerWorker(uint32_t intervalMs, Delivery delivery, std::function<void()> onTick)
    : shared_(std::make_shared<Shared>(delivery)), intervalMs_(intervalMs == 0 ? 1 : intervalMs)
{
    shared_->onTick = std::move(onTick);
}

void TTimerWorker::Start()
{
    if (id_ != std::thread::id()) return;
    // The worker takes the lock before its first tick: the thread handle is stored
    // before any handler can ask for it.
    std::lock_guard lock(shared_->mutex);
    if (shared_->stop) return;
    liveThreads.fetch_add(1);
    thread_ = std::thread(Run, shared_, intervalMs_);
    id_ = thread_.get_id();
}

TTimerWorker::~TTimerWorker() { Stop(); }

void TTimerWorker::Shared::Tick()
{
    // `alive` is cleared before Stop reads `inTick`, and `inTick` raised before this
    // reads `alive` (both sequentially consistent): either Stop sees this tick and waits
    // for it, or this tick sees the stop and runs nothing.
    inTick.fetch_add(1);
    struct End {
        Shared& s;
        ~End()
        {
            {
                std::lock_guard lock(s.mutex);
                s.inTick.fetch_sub(1);
            }
            s.idle.notify_all();
            // Wakes a loop that Stop keeps dispatching, so that it sees the tick end at once.
            if (s.delivery == Delivery::Direct && s.loopWaits)
                EventLoop::Main().PostFromAnyThread([] {});
        }
    } end{*this};
    if (!alive) return;
    ticks.fetch_add(1);
    onTick();
}

void TTimerWorker::Stop()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
        if (id_ == std::thread::id()) return;  // never started, and now never will
    }
    shared_->alive = false;
    shared_->wake.notify_all();
    if (id_ == std::this_thread::get_id()) {
        // The handler stops its own timer: the worker ends once the tick returns.
        if (thread_.joinable()) thread_.detach();
        return;
    }
    WaitForTick();
    if (thread_.joinable()) thread_.join();
}

void TTimerWorker::WaitForTick()
{
    EventLoop& loop = EventLoop::Main();
    // A posted tick runs on the loop thread: when the loop thread stops while one runs,
    // that tick is on its own stack, below this call.
    if (shared_->delivery == Delivery::Posted && loop.IsLoopThread()) return;
    if (loop.IsLoopThread()) {
        shared_->loopWaits = true;
        while (shared_->inTick.load() != 0) loop.RunOnce(-1);
        return;
    }
    std::unique_lock lock(shared_->mutex);
    shared_->idle.wait(lock, [&] { return shared_->inTick.load() == 0; });
}

void TTimerWorker::Run(std::shared_ptr<Shared> shared, uint32_t intervalMs)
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

        if (shared->delivery == Delivery::Direct) {
            shared->Tick();
            continue;
        }
        if (shared->pending.exchange(true)) continue;
        EventLoop::Main().PostFromAnyThread([shared] {
            shared->pending = false;
            shared->Tick();
        });
    }
    liveThreads.fetch_sub(1);
}

TTimerWorkerSlot::~TTimerWorkerSlot()
{
    Stop();
    std::shared_ptr<TTimerWorker> last;  // freed unlocked
    std::lock_guard lock(mutex_);
    last = std::move(retired_);
}

bool TTimerWorkerSlot::Running() const
{
    std::lock_guard lock(mutex_);
    return current_ != nullptr;
}

void TTimerWorkerSlot::Start(
    uint32_t intervalMs, TTimerWorker::Delivery delivery, std::function<void()> onTick)
{
    Stop();
    auto worker = std::make_shared<TTimerWorker>(intervalMs, delivery, std::move(onTick));
    {
        std::lock_guard lock(mutex_);
        current_ = worker;
    }
    worker->Start();
}

void TTimerWorkerSlot::Stop()
{
    for (;;) {
        std::shared_ptr<TTimerWorker> worker;
        {
            std::lock_guard lock(mutex_);
            worker = current_ ? current_ : retired_;
        }
        if (!worker) return;
        worker->Stop();  // waits for a tick elsewhere, which may restart the timer
        std::shared_ptr<TTimerWorker> freed;  // the one retired before, freed unlocked
        {
            std::lock_guard lock(mutex_);
            if (current_ == worker) {
                freed = std::exchange(retired_, std::move(current_));
            }
            if (!current_) return;
        }
    }
}
