/*
 * Drives a window timer: the constructor makes a hidden message window whose WM_TIMER handler
 * calls Timer(), and each setter calls UpdateTimer, which kills timer 1 and starts it again only
 * when the interval, enabled flag and handler all allow.
 */
#include "platform/ui/Timer.h"

#include "platform/ui/Application.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    window_ = AllocateHWnd([this](TMessage& m) {
        if (m.Msg == WM_TIMER) {
            // An exception from the handler goes to the application instead of leaving the window
            // procedure.
            try {
                Timer();
            } catch (...) {
                Application()->HandleException(this);
            }
        }
    });
}

TTimer::~TTimer()
{
    // With enabled_ false, a tick arriving before the window goes fires nothing.
    enabled_ = false;
    DeallocateHWnd(window_);
}

void TTimer::UpdateTimer()
{
    KillTimer(window_, 1);
    if (interval_ != 0 && enabled_ && onTimer_) {
        if (SetTimer(window_, 1, interval_) == 0)
            throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::SetEnabled(bool value)
{
    if (value == enabled_) return;
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(uint32_t value)
{
    if (value == interval_) return;
    interval_ = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    onTimer_ = std::move(handler);
    UpdateTimer();
}

void TTimer::Timer()
{
    if (enabled_) FireEvent(onTimer_, this);
}
