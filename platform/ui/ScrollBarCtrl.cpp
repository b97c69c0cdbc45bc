/*
 * TScrollTracker turns presses, drags and repeat-timer ticks on the Bar rectangle into scroll
 * codes passed to OnScroll. TScrollBar owns one tracker and sets Bar from its client rect before
 * hit tests and painting. It turns those codes, and its own arrow keys, into a new position
 * through Scroll and SetPosition. The model holds range, page and position. The repeat timer
 * starts when an arrow or track part is pressed, is re-armed faster on its first tick, and is
 * killed on release or destruction.
 */
#include "platform/ui/ScrollBarCtrl.h"

#include <algorithm>

namespace {

// The first repeat comes 250 ms after the press; after that, WM_TIMER re-arms the timer every 50
// ms.
constexpr uint32_t kRepeatDelayMs = 250;
constexpr uint32_t kRepeatMs = 50;

}  // namespace

// ============ TScrollTracker ============

bool TScrollTracker::MouseDown(TPoint p, HWND timerOwner)
{
    TScrollModel::Part part = Model.HitTest(Bar, Kind, p);
    // A press outside the bar returns false so the caller can handle it elsewhere; a press inside
    // the bar on no part is still taken.
    if (!Bar.Contains(p)) return false;
    if (part == TScrollModel::spNone) return true;
    pressed_ = part;
    last_ = p;
    if (part == TScrollModel::spThumb) {
        TRect t = Model.ThumbRect(Bar, Kind);
        // The pointer's distance from the thumb's leading edge is kept so that dragging moves the
        // thumb without jumping its edge to the pointer.
        grabOffset_ = Kind == sbVertical ? p.Y - t.Top : p.X - t.Left;
        return true;
    }
    Fire(part);
    if (timerOwner) SetTimer(timerOwner, kTimerId, kRepeatDelayMs);
    return true;
}

void TScrollTracker::MouseMove(TPoint p)
{
    last_ = p;
    if (pressed_ != TScrollModel::spThumb) return;
    int trackStart = TScrollModel::TrackStart(Bar, Kind);
    // The thumb's offset along the track: with the track starting at 17, a grab offset of 5 and
    // the pointer at y=60, the offset is 38.
    int offset = (Kind == sbVertical ? p.Y : p.X) - grabOffset_ - trackStart;
    int pos = Model.PositionAtThumbOffset(Bar, Kind, offset);
    // Only reports the new position; the OnScroll handler sets it, as TScrollBar::Scroll does
    // through SetPosition.
    if (OnScroll && pos != Model.Position()) OnScroll(SB_THUMBTRACK, pos);
}

void TScrollTracker::MouseUp(TPoint p, HWND timerOwner)
{
    if (pressed_ == TScrollModel::spNone) return;
    if (timerOwner) KillTimer(timerOwner, kTimerId);
    TScrollModel::Part was = pressed_;
    // Cleared before any callback runs, so Pressed() no longer reports the part and a nested
    // MouseUp returns early.
    pressed_ = TScrollModel::spNone;
    if (was == TScrollModel::spThumb) {
        MouseMove(p);
        if (OnScroll) OnScroll(SB_THUMBPOSITION, Model.Position());
    }
    if (OnScroll) OnScroll(SB_ENDSCROLL, Model.Position());
}

void TScrollTracker::Timer()
{
    if (pressed_ == TScrollModel::spNone || pressed_ == TScrollModel::spThumb) return;
    // The track repeats only while the pointer is still over the part being pressed.
    if (Model.HitTest(Bar, Kind, last_) == pressed_) Fire(pressed_);
}

void TScrollTracker::Fire(TScrollModel::Part part)
{
    uint16_t code = TScrollModel::CodeFor(part);
    // SB_ENDSCROLL is sent only by MouseUp, so it is not fired for a part here. Only thumb codes
    // use the position, so 0 is passed.
    if (OnScroll && code != SB_ENDSCROLL) OnScroll(code, 0);
}

// ============ TScrollBar ============

TScrollBar::TScrollBar(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 121, kScrollBarSize);
    SetTabStop(true);
    SetColor(clScrollBar);
    tracker_.Kind = sbHorizontal;
    tracker_.OnScroll = [this](uint16_t code, int pos) { Scroll(code, pos); };
    controlStyle_ &= ~csDoubleClicks;
}

TScrollBar::~TScrollBar()
{
    if (HandleAllocated()) KillTimer(Handle(), TScrollTracker::kTimerId);
}

void TScrollBar::SetKind(TScrollBarKind kind)
{
    if (kind == tracker_.Kind) return;
    tracker_.Kind = kind;
    // Swapping width and height stands the bar on its other axis. While loading, the stored bounds
    // are kept as given.
    if (!Loading()) SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TScrollBar::SetPageSize(int v)
{
    SCROLLINFO i;
    i.fMask = SIF_PAGE;
    i.nPage = static_cast<uint32_t>(std::max(0, v));
    tracker_.Model.SetInfo(i);
    Invalidate();
}

void TScrollBar::SetParams(int position, int min, int max)
{
    // A reversed range throws before the model changes; a position outside the range is left to
    // the model.
    if (max < min) throw EInvalidOperation("Scroll bar property out of range");
    int old = Position();
    SCROLLINFO i;
    i.fMask = SIF_RANGE | SIF_POS;
    i.nMin = min;
    i.nMax = max;
    i.nPos = position;
    tracker_.Model.SetInfo(i);
    Invalidate();
    // OnChange fires only when the model's resulting position differs from the old one.
    if (Position() != old && OnChange) OnChange(this);
}

void TScrollBar::Scroll(uint16_t code, int thumbPos)
{
    int line = smallChange_;
    int pos = Position();
    switch (code) {
    case SB_PAGEUP:
        // Page steps use largeChange_ here. Every other code goes through the model's PositionFor,
        // with smallChange_ as the line step.
        pos -= largeChange_;
        break;
    case SB_PAGEDOWN:
        pos += largeChange_;
        break;
    default:
        pos = tracker_.Model.PositionFor(code, line, thumbPos);
        break;
    }
    // OnScroll sees the requested position before SetPosition applies it.
    if (OnScroll) OnScroll(this, code, pos);
    SetPosition(pos);
}

void TScrollBar::Paint()
{
    // Bar is refreshed from the client rect so that the next hit test uses the current size.
    tracker_.Bar = ClientRect();
    tracker_.Model.Paint(*Canvas(), ClientRect(), tracker_.Kind, tracker_.Pressed(), Enabled());
}

void TScrollBar::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        tracker_.Bar = ClientRect();
        if (CanFocus() && TabStop()) SetFocus();
        tracker_.MouseDown(LParamToPoint(m.LParam), Handle());
        Invalidate();
        break;
    case WM_MOUSEMOVE:
        tracker_.MouseMove(LParamToPoint(m.LParam));
        break;
    case WM_LBUTTONUP:
        tracker_.MouseUp(LParamToPoint(m.LParam), Handle());
        Invalidate();
        break;
    case WM_TIMER:
        if (m.WParam == TScrollTracker::kTimerId) {
            // Re-arming at kRepeatMs means that only the first tick waits kRepeatDelayMs.
            SetTimer(Handle(), TScrollTracker::kTimerId, kRepeatMs);
            tracker_.Timer();
            return;
        }
        break;
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS;
        return;
    case WM_KEYDOWN:
        // Once DoKeyDown has handled the key, no arrow or paging keys are turned into scrolling.
        if (DoKeyDown(m)) return;
        switch (m.WParam) {
        case VK_UP:
        case VK_LEFT:
            Scroll(SB_LINEUP, 0);
            return;
        case VK_DOWN:
        case VK_RIGHT:
            Scroll(SB_LINEDOWN, 0);
            return;
        case VK_PRIOR:
            Scroll(SB_PAGEUP, 0);
            return;
        case VK_NEXT:
            Scroll(SB_PAGEDOWN, 0);
            return;
        case VK_HOME:
            Scroll(SB_TOP, 0);
            return;
        case VK_END:
            Scroll(SB_BOTTOM, 0);
            return;
        default:
            DefaultHandler(m);
            return;
        }
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}
