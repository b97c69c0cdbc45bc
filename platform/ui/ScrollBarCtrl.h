#pragma once
// The scroll bar control (TScrollBar, a bar of its own rather than a window's standard
// bar) and the mouse tracking it is built on, over the one scroll model (ScrollModel.h).

#include <cstdint>
#include <functional>

#include "platform/ui/Controls.h"
#include "platform/ui/ScrollBars.h"
#include "platform/ui/ScrollModel.h"

// One notch of a mouse wheel.
constexpr int kWheelDelta = 120;
// Rows (or items) one notch of the wheel scrolls, as the system's default setting.
constexpr int kWheelScrollLines = 3;

// A scroll bar drawn inside a control's client area: mouse handling (arrows and track
// repeat on a timer, thumb dragging) that reports SB_* codes through `OnScroll`.
class TScrollTracker {
public:
    TScrollModel Model;
    TScrollBarKind Kind = sbVertical;
    TRect Bar{};  // in the owner's client coordinates
    // Called with a code and, for thumb codes, the position asked for.
    std::function<void(uint16_t code, int thumbPos)> OnScroll;
    // True when the press was on the bar (the owner should capture the mouse).
    bool MouseDown(TPoint p, HWND timerOwner);
    void MouseMove(TPoint p);
    void MouseUp(TPoint p, HWND timerOwner);
    void Timer();  // repeat while an arrow or the track is held
    bool Tracking() const { return pressed_ != TScrollModel::spNone; }
    TScrollModel::Part Pressed() const { return pressed_; }
    static constexpr UINT_PTR kTimerId = 0x5CB0;

private:
    void Fire(TScrollModel::Part part);
    TScrollModel::Part pressed_ = TScrollModel::spNone;
    TPoint last_{};
    int grabOffset_ = 0;
};

using TScrollEvent = std::function<void(TObject* sender, uint16_t scrollCode, int& scrollPos)>;

// The scroll bar control.
class TScrollBar : public TCustomControl {
public:
    explicit TScrollBar(TComponent* owner);
    ~TScrollBar() override;
    TScrollBarKind Kind() const { return tracker_.Kind; }
    void SetKind(TScrollBarKind kind);
    int Min() const { return tracker_.Model.Min(); }
    int Max() const { return tracker_.Model.Max(); }
    int Position() const { return tracker_.Model.Position(); }
    int PageSize() const { return tracker_.Model.Page(); }
    int SmallChange() const { return smallChange_; }
    int LargeChange() const { return largeChange_; }
    void SetMin(int v) { SetParams(Position(), v, Max()); }
    void SetMax(int v) { SetParams(Position(), Min(), v); }
    void SetPosition(int v) { SetParams(v, Min(), Max()); }
    void SetPageSize(int v);
    void SetSmallChange(int v) { smallChange_ = v < 1 ? 1 : v; }
    void SetLargeChange(int v) { largeChange_ = v < 1 ? 1 : v; }
    void SetParams(int position, int min, int max);

    TScrollEvent OnScroll;  // before the position moves; the handler may change it
    TNotifyEvent OnChange;  // after the position moved

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;

private:
    void Scroll(uint16_t code, int thumbPos);
    TScrollTracker tracker_;
    int smallChange_ = 1;
    int largeChange_ = 1;
};
