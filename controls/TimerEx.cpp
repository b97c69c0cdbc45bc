#include "controls/TimerEx.h"

#include <utility>

#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

TTimerEx::TTimerEx(TComponent* owner) : TComponent(owner) { Rearm(); }

TTimerEx::~TTimerEx()
{
    // Disarm first: a tick on another thread has returned once it does, so what is left
    // to tell is a tick on this thread's own stack.
    Disarm();
    if (freedInTick_) *freedInTick_ = true;
}

void TTimerEx::Disarm()
{
    worker_.Stop();
    if (loopTimer_ != 0) {
        EventLoop::Main().RemoveTimer(loopTimer_);
        loopTimer_ = 0;
    }
}

void TTimerEx::Rearm()
{
    Disarm();
    if (interval_ == 0 || !enabled_ || !onTimer_) return;
    if (threaded_) {
        const auto delivery =
            threadSafe_ ? TTimerWorker::Delivery::Direct : TTimerWorker::Delivery::Posted;
        worker_.Start(interval_, delivery, [this] { Timer(); });
    } else {
        loopTimer_ = EventLoop::Main().AddTimer(interval_, [this] { LoopTick(); });
    }
}

void TTimerEx::LoopTick()
{
    // The handler may free this timer; its destructor then sets `freed` (a nested tick
    // passes it on to the outer one), and nothing here touches a member any more.
    bool freed = false;
    bool* const outer = std::exchange(freedInTick_, &freed);
    const auto done = [&] {
        if (!freed) {
            freedInTick_ = outer;
        } else if (outer) {
            *outer = true;
        }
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

void TTimerEx::Timer()
{
    // The handler may free this timer: FireEvent calls a copy, and nothing here reads a
    // member after it.
    if (enabled_) FireEvent(onTimer_, this);
}

void TTimerEx::SetEnabled(bool value) { Rearmed(enabled_, value); }

void TTimerEx::SetInterval(uint32_t value) { Rearmed(interval_, value); }

void TTimerEx::SetThreaded(bool value) { Rearmed(threaded_, value); }

void TTimerEx::SetThreadPriority(TThreadPriority value)
{
    if (value == priority_) return;
    if (!threaded_) {
        priority_ = value;
        return;
    }
    Disarm();
    priority_ = value;
    Rearm();
}

void TTimerEx::SetThreadSafe(bool value)
{
    if (value == threadSafe_) return;
    // The worker reads the delivery mode when it starts; a running one is restarted so
    // that the new mode takes effect and nothing races the write.
    const bool running = worker_.Running();
    Disarm();
    threadSafe_ = value;
    if (running) Rearm();
}

void TTimerEx::SetOnTimer(TNotifyEvent handler)
{
    Disarm();
    onTimer_ = std::move(handler);
    Rearm();
}
