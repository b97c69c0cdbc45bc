#pragma once
// TTimerEx: calls OnTimer every Interval ms, from a loop timer on the window thread or,
// when Threaded, from a sleeping worker thread. A threaded tick is posted to the loop
// (at most one pending) unless ThreadSafe, in which case OnTimer runs on the worker and
// must not touch controls. The loop's timer floor (kMinTimerIntervalMs) applies to the
// window timer only.
//
// Every property write stops the worker before it stores the new value, so that no tick
// reads a field while it is written. OnTimer may stop, change or free its own timer,
// on whichever thread it runs; a timer is otherwise changed by one thread at a time
// (a threaded one from any thread, a window timer from the loop thread, as loop timers are).
// ThreadPriority is kept for callers; Linux gives unprivileged threads one priority.

#include <cstdint>
#include <memory>

#include "controls/TimerWorker.h"
#include "platform/ui/Component.h"

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TTimerEx : public TComponent {
public:
    explicit TTimerEx(TComponent* owner);
    ~TTimerEx() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t value);
    bool Threaded() const { return threaded_; }
    void SetThreaded(bool value);
    TThreadPriority ThreadPriority() const { return priority_; }
    void SetThreadPriority(TThreadPriority value);
    bool ThreadSafe() const { return threadSafe_; }
    void SetThreadSafe(bool value);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent handler);

    // True while a loop timer or a worker thread is armed.
    bool Armed() const { return loopTimer_ != 0 || worker_.Running(); }
    bool HasWorker() const { return worker_.Running(); }

protected:
    // Fires OnTimer when Enabled and assigned.
    virtual void Timer();

private:
    void Disarm();
    void Rearm();
    // Stores a changed value with the worker stopped, then arms again.
    template <class T> void Rearmed(T& field, T value)
    {
        if (value == field) return;
        Disarm();
        field = value;
        Rearm();
    }
    void LoopTick();

    bool enabled_ = true;
    uint32_t interval_ = 1000;
    bool threaded_ = false;
    TThreadPriority priority_ = tpNormal;
    bool threadSafe_ = false;
    TNotifyEvent onTimer_;
    int loopTimer_ = 0;
    TTimerWorkerSlot worker_;
    bool* freedInTick_ = nullptr;  // set while a window-timer tick runs its handler
};
