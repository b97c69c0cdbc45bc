#include "controls/VfxHiTimer.h"

#include <algorithm>

#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

TVfxHiTimer::TVfxHiTimer(TComponent* owner) : TVfxCustomComponent(owner) { }

TVfxHiTimer::~TVfxHiTimer()
{
    // Stop first: a tick on another thread has returned once it does, so what is left
    // to tell is a tick on this thread's own stack.
    Stop();
    destroying_ = true;
    if (freedInTick_) *freedInTick_ = true;
}

uint16_t TVfxHiTimer::ThreadInterval() const
{
    return static_cast<uint16_t>(std::clamp<uint32_t>(interval_, 1, 0xFFFF));
}

void TVfxHiTimer::Stop()
{
    if (loopTimer_) {
        EventLoop::Main().RemoveTimer(loopTimer_);
        loopTimer_ = 0;
    }
    worker_.Stop();
}

void TVfxHiTimer::Restart()
{
    if (ComponentState() & csDesigning) return;
    Stop();
    if (destroying_ || !enabled_ || !onTimer_) return;
    if (useThread_) {
        const auto delivery =
            synchronize_ ? TTimerWorker::Delivery::Posted : TTimerWorker::Delivery::Direct;
        worker_.Start(ThreadInterval(), delivery, [this] {
            if (synchronize_) {
                WindowTick();
            } else if (enabled_) {
                Timer();
            }
        });
        return;
    }
    if (interval_ == 0) return;
    busy_ = false;
    loopTimer_ = EventLoop::Main().AddPreciseTimer(interval_, [this] { WindowTick(); });
}

void TVfxHiTimer::WindowTick()
{
    if (busy_ || !enabled_) return;
    busy_ = true;
    // The handler may free this timer; its destructor then sets `freed`, and nothing
    // here touches a member any more. The busy flag keeps ticks from nesting.
    bool freed = false;
    freedInTick_ = &freed;
    const auto done = [&] {
        if (freed) return;
        freedInTick_ = nullptr;
        busy_ = false;
    };
    try {
        Timer();
    } catch (...) {
        done();
        TApplication* app = Application();
        if (!app) throw;
        app->HandleException(freed ? nullptr : this);
        return;
    }
    done();
}

void TVfxHiTimer::Timer()
{
    FireEvent(onTimer_, this);  // a copy: the handler may free this timer
}

void TVfxHiTimer::SetEnabled(bool value) { Restarted(enabled_, value); }

void TVfxHiTimer::SetInterval(uint32_t value)
{
    Restarted(interval_, std::clamp(value, minPeriod_, maxPeriod_));
}

void TVfxHiTimer::SetSynchronize(bool value)
{
    if (value == synchronize_) return;
    // The worker reads this flag on every tick; a running one is restarted around the write.
    const bool running = worker_.Running();
    Stop();
    synchronize_ = value;
    if (running) Restart();
}

void TVfxHiTimer::SetUseThread(bool value) { Restarted(useThread_, value); }

void TVfxHiTimer::SetThreadPriority(TThreadPriority value)
{
    if (value == priority_) return;
    if (!useThread_) {
        priority_ = value;
        return;
    }
    Stop();
    priority_ = value;
    Restart();
}

void TVfxHiTimer::SetOnTimer(TNotifyEvent handler)
{
    Stop();
    onTimer_ = std::move(handler);
    Restart();
}
