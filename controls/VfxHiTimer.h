#pragma once
// TVfxHiTimer: a timer of millisecond resolution. In window mode (UseThread off) the
// loop's precise timer stands for the multimedia timer service, so the tick runs on the
// loop thread without a thread of its own waking for it (the lobby's ticker idles on
// it), and the busy flag drops ticks that arrive while OnTimer still runs. In thread mode
// the tick runs on the worker itself unless Synchronize is set, in which case it is
// posted to the loop like a window-mode tick.
//
// Device periods on Linux: the loop's clocks and condition-variable deadlines keep
// whole milliseconds, so the minimum period is 1 ms; the maximum is 1 000 000 ms, as
// the multimedia timer service reports. Interval writes are clamped to that range, so
// writing 0 gives 1 ms and the timer keeps running: clamping wins over "interval 0
// runs no timer", which only guards the restart against a device minimum of 0.
// The thread interval lives in 16 bits and is clamped to 65 535 ms rather than cut.
//
// OnTimer may stop, change or free its own timer, on whichever thread it runs; a timer
// is otherwise changed by one thread at a time (see TTimerWorker).

#include <cstdint>
#include <memory>

#include "controls/TimerEx.h"
#include "controls/TimerWorker.h"
#include "controls/VfxCustomComponent.h"

inline constexpr uint32_t kHiTimerMinPeriod = 1;
inline constexpr uint32_t kHiTimerMaxPeriod = 1000000;

class TVfxHiTimer : public TVfxCustomComponent {
public:
    explicit TVfxHiTimer(TComponent* owner);
    ~TVfxHiTimer() override;

    uint32_t MinPeriod() const { return minPeriod_; }
    uint32_t MaxPeriod() const { return maxPeriod_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t value);  // clamped to [MinPeriod, MaxPeriod]
    bool Synchronize() const { return synchronize_; }
    void SetSynchronize(bool value);
    bool UseThread() const { return useThread_; }
    void SetUseThread(bool value);
    TThreadPriority ThreadPriority() const { return priority_; }
    void SetThreadPriority(TThreadPriority value);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent handler);

    bool Running() const { return worker_.Running() || loopTimer_ != 0; }
    bool Busy() const { return busy_; }
    // The period a thread-mode worker sleeps: Interval kept to 16 bits by clamping.
    uint16_t ThreadInterval() const;

protected:
    virtual void Timer();

private:
    void Stop();
    void Restart();
    // Stores a changed value with the worker stopped, then restarts.
    template <class T> void Restarted(T& field, T value)
    {
        if (value == field) return;
        Stop();
        field = value;
        Restart();
    }
    void WindowTick();

    uint32_t minPeriod_ = kHiTimerMinPeriod;
    uint32_t maxPeriod_ = kHiTimerMaxPeriod;
    uint32_t interval_ = 1000;
    bool enabled_ = false;
    bool busy_ = false;
    bool synchronize_ = true;
    bool useThread_ = true;
    bool destroying_ = false;
    TThreadPriority priority_ = tpNormal;
    TNotifyEvent onTimer_;
    TTimerWorkerSlot worker_;
    int loopTimer_ = 0;            // window mode's tick
    bool* freedInTick_ = nullptr;  // set while a window-mode tick runs its handler
};
