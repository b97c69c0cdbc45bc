/*
 * Declares the timer component. enabled_ starts true and interval_ at 1000 ms, but nothing ticks
 * until a setter runs UpdateTimer, which also needs a handler, so assigning OnTimer is what
 * normally starts it.
 */
#pragma once

#include <cstdint>

#include "platform/ui/Component.h"
#include "platform/ui/Messages.h"

// The timer component: OnTimer every Interval ms while Enabled, as a window timer.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t value);
    void SetOnTimer(TNotifyEvent handler);
    const TNotifyEvent& OnTimer() const { return onTimer_; }

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    bool enabled_ = true;
    uint32_t interval_ = 1000;
    TNotifyEvent onTimer_;
    HWND window_ = 0;
};
