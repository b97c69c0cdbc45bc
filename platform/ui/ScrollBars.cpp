/*
 * Keeps a windowed control's standard scroll bars. The SetScrollInfo family stores range, page and
 * positions in the control's per-bar state and sets or clears the bar's style bit. PaintScrollBars
 * draws both bars in window coordinates, and the ui_detail mouse functions turn presses and drags
 * into WM_VSCROLL / WM_HSCROLL messages. All geometry comes from a TScrollModel built from that
 * state at the tracked position. One process-wide Tracking record holds the bar under the mouse,
 * so only one bar tracks at a time: ScrollBarMouse starts it, ScrollBarMouseMove continues it, and
 * ScrollBarMouseUp or ResetScrollBarTracking ends it and stops its repeat timer.
 */
#include "platform/ui/ScrollBars.h"

#include <algorithm>

#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScrollModel.h"

namespace {

// Thickness of the frame between the window edge and the client area, summed from the edge styles:
// a client edge counts 2, and a static edge or WS_BORDER counts 1 each, so WS_EX_CLIENTEDGE with
// WS_BORDER gives 3.
int BorderWidth(const TWinControl* c)
{
    uint32_t ex = c->WindowExStyle(), st = c->WindowStyle();
    int edge = 0;
    if (ex & WS_EX_CLIENTEDGE) edge += 2;
    if (ex & WS_EX_STATICEDGE) edge += 1;
    if (st & WS_BORDER) edge += 1;
    return edge;
}

uint32_t StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// The bar's range, page and a position seen through the one scroll model.
TScrollModel ModelOf(const TScrollBarState& s, int pos)
{
    SCROLLINFO i;
    i.fMask = SIF_ALL;
    i.nMin = s.min;
    i.nMax = s.max;
    i.nPage = s.page;
    i.nPos = pos;
    TScrollModel m;
    // SetInfo clamps the position and cuts the page to the range, so the model may hold a
    // different position than `pos`; e.g. pos 95 with range 0..99 and page 10 comes back as 90.
    m.SetInfo(i);
    return m;
}

// The largest position the thumb can take: max - (page - 1) when there is a page.
int MaxPos(const TScrollBarState& s) { return ModelOf(s, s.min).MaxPosition(); }

// True when MaxPos lies above min, i.e. the range is longer than the page; range 0..99 with a page
// of 100 gives false.
bool Scrollable(const TScrollBarState& s) { return ModelOf(s, s.min).Scrollable(); }

TScrollBarKind KindOf(int bar) { return bar == SB_VERT ? sbVertical : sbHorizontal; }

// thumbStart is measured from the bar's start, so it includes the first arrow's length.
struct Geometry {
    TRect bar;            // window coordinates
    int arrow = 0;        // size of each arrow button along the bar
    int thumbStart = 0;   // offset of the thumb from the bar's start
    int thumbLength = 0;  // 0: no thumb (disabled)
    TScrollModel model;   // positioned at the tracked position
};

// Returns a default Geometry (empty bar, thumbLength 0) for a hidden bar, and leaves thumbLength 0
// when the model gives no thumb, which painting treats as disabled. The model sits at trackPos, so
// a dragged thumb is measured where the pointer holds it rather than at pos.
Geometry Measure(const TWinControl* c, int bar)
{
    Geometry g;
    g.bar = ui_detail::ScrollBarRect(c, bar);
    if (g.bar.IsEmpty()) return g;
    const TScrollBarState& s = c->ScrollBarState(bar);
    g.model = ModelOf(s, s.trackPos);
    g.arrow = TScrollModel::ArrowLength(g.bar, KindOf(bar));
    TRect thumb = g.model.ThumbRect(g.bar, KindOf(bar));
    if (thumb.IsEmpty()) return g;
    g.thumbStart = bar == SB_VERT ? thumb.Top - g.bar.Top : thumb.Left - g.bar.Left;
    g.thumbLength = bar == SB_VERT ? thumb.Height() : thumb.Width();
    return g;
}

using Part = TScrollModel::Part;

Part PartAt(const Geometry& g, int bar, TPoint p) { return g.model.HitTest(g.bar, KindOf(bar), p); }

// The one tracked bar: control is null when nothing tracks, part is the pressed part,
// lastWindowPoint is the latest pointer in window coordinates, and timer is the event-loop id of
// the repeat timer (0 when none).
struct Tracking {
    TWinControl* control = nullptr;
    int bar = SB_VERT;
    Part part = TScrollModel::spNone;
    int grab = 0;  // pointer offset into the thumb
    int timer = 0;
    TPoint lastWindowPoint{};
};

// A function-local static, so the record is created on first use and shared by every control.
Tracking& T()
{
    static Tracking t;
    return t;
}

// Packs the request code into the low 16 bits and the position into the high 16, so only the low
// 16 bits of pos travel: 70000 arrives as 4464.
void Send(TWinControl* c, int bar, int code, int pos)
{
    WPARAM w = static_cast<WPARAM>(static_cast<uint16_t>(code)) |
        (static_cast<WPARAM>(static_cast<uint16_t>(pos)) << 16);
    c->Perform(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, w, 0);
}

// Removes the repeat timer if one runs and clears the id, so a second call does nothing.
void StopTimer()
{
    if (T().timer) EventLoop::Main().RemoveTimer(T().timer);
    T().timer = 0;
}

// Runs on each timer tick; when tracking has ended or the thumb is held, it stops the timer
// instead of sending.
void Repeat()
{
    Tracking& t = T();
    if (!t.control || t.part == TScrollModel::spNone || t.part == TScrollModel::spThumb)
        return StopTimer();
    // Repeat only while the pointer stays on the part it pressed.
    Geometry g = Measure(t.control, t.bar);
    // Off the pressed part, the tick is skipped but the timer keeps running, so sliding back onto
    // the part resumes repeating. Geometry is re-measured each tick because each sent code may
    // have moved the thumb and with it the page areas.
    if (PartAt(g, t.bar, t.lastWindowPoint) != t.part) return;
    Send(t.control, t.bar, TScrollModel::CodeFor(t.part), 0);
}

}  // namespace

namespace ui_detail {

// The vertical bar runs down the right inside the border and stops short of the horizontal bar
// when both are shown, leaving the corner to neither; taking kScrollBarSize as 17, a 200 x 100
// control with border 2 and both bars gets {181, 2, 198, 81}.
TRect ScrollBarRect(const TWinControl* c, int bar)
{
    uint32_t st = c->WindowStyle();
    int b = BorderWidth(c);
    bool v = st & WS_VSCROLL, h = st & WS_HSCROLL;
    if (bar == SB_VERT && v)
        return TRect{c->Width() - b - kScrollBarSize, b, c->Width() - b,
            c->Height() - b - (h ? kScrollBarSize : 0)};
    if (bar == SB_HORZ && h)
        return TRect{b, c->Height() - b - kScrollBarSize, c->Width() - b - (v ? kScrollBarSize : 0),
            c->Height() - b};
    return TRect{};
}

// Draws each shown bar as a track, two raised arrow buttons and, only when there is one, the
// thumb; the arrows are grey when the bar has no thumb.
void PaintScrollBars(TWinControl* c, HDC dc)
{
    for (int bar : {SB_VERT, SB_HORZ}) {
        Geometry g = Measure(c, bar);
        if (g.bar.IsEmpty()) continue;
        dc->FillRect(g.bar, CreateSolidBrush(GetSysColor(COLOR_SCROLLBAR)));
        bool vert = bar == SB_VERT;
        TRect up = vert ? Bounds(g.bar.Left, g.bar.Top, g.bar.Width(), g.arrow)
                        : Bounds(g.bar.Left, g.bar.Top, g.arrow, g.bar.Height());
        TRect down = vert ? TRect{g.bar.Left, g.bar.Bottom - g.arrow, g.bar.Right, g.bar.Bottom}
                          : TRect{g.bar.Right - g.arrow, g.bar.Top, g.bar.Right, g.bar.Bottom};
        bool enabled = g.thumbLength > 0;
        for (int i = 0; i < 2; ++i) {
            TRect r = i == 0 ? up : down;
            dc->FillRect(r, CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
            TRect e = r;
            dc->DrawEdge(e, EDGE_RAISED, BF_RECT);
            // A small triangle pointing away from the bar's middle.
            int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
            COLORREF col = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
            // Four rows 1, 3, 5 and 7 pixels wide at offsets -2..1 from the centre; the first
            // button puts the 1-pixel row at -2 so the tip points to the bar's start, and the
            // second reverses the order.
            for (int k = 0; k < 4; ++k) {
                int len = 2 * k + 1;
                int d = (i == 0 ? k : 3 - k) - 2;
                TRect line = vert ? Bounds(cx - k, cy + d, len, 1) : Bounds(cx + d, cy - k, 1, len);
                dc->FillRect(line, CreateSolidBrush(col));
            }
        }
        if (g.thumbLength > 0) {
            TRect thumb = vert
                ? Bounds(g.bar.Left, g.bar.Top + g.thumbStart, g.bar.Width(), g.thumbLength)
                : Bounds(g.bar.Left + g.thumbStart, g.bar.Top, g.thumbLength, g.bar.Height());
            dc->FillRect(thumb, CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
            dc->DrawEdge(thumb, EDGE_RAISED, BF_RECT);
        }
    }
    // The square where both bars meet lies in neither bar rectangle, so it is filled separately.
    uint32_t st = c->WindowStyle();
    if ((st & WS_VSCROLL) && (st & WS_HSCROLL)) {
        int b = BorderWidth(c);
        dc->FillRect(TRect{c->Width() - b - kScrollBarSize, c->Height() - b - kScrollBarSize,
                         c->Width() - b, c->Height() - b},
            CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    }
}

// Testing order does not matter for correctness, since the vertical rectangle stops above the
// horizontal one and the two never overlap.
int ScrollBarHit(const TWinControl* c, TPoint p)
{
    if (PtInRect(ScrollBarRect(c, SB_VERT), p)) return HTVSCROLL;
    if (PtInRect(ScrollBarRect(c, SB_HORZ), p)) return HTHSCROLL;
    return HTNOWHERE;
}

bool ScrollBarTracking() { return T().control != nullptr; }
TWinControl* ScrollBarTrackingControl() { return T().control; }

// Only a press is handled here; moves and releases arrive through ScrollBarMouseMove and
// ScrollBarMouseUp as screen points. A thumb press only records the grab, while an arrow or page
// press sends its code at once and arms the repeat.
bool ScrollBarMouse(TWinControl* c, int bar, TMouseInputKind kind, TPoint p)
{
    if (kind != miDown) return false;
    Geometry g = Measure(c, bar);
    Part part = PartAt(g, bar, p);
    if (part == TScrollModel::spNone) return false;
    Tracking& t = T();
    t = Tracking{c, bar, part, 0, 0, p};
    TScrollBarState& s = c->ScrollBarState(bar);
    if (part == TScrollModel::spThumb) {
        // Dragging starts from the committed position. grab is the pointer's offset into the
        // thumb, kept while dragging; e.g. a press 40 px down a bar whose thumb starts at 30 gives
        // grab 10.
        s.trackPos = s.pos;
        t.grab = (bar == SB_VERT ? p.Y - g.bar.Top : p.X - g.bar.Left) - g.thumbStart;
        return true;
    }
    // The handler runs before the timer is armed and may end tracking, which the next line checks.
    Send(c, bar, TScrollModel::CodeFor(part), 0);
    if (!T().control) return true;  // the handler ended it (control freed)
    // The first tick comes after kScrollRepeatDelayMs; it removes its own timer, repeats once and
    // stores the id of a kScrollRepeatMs timer, so StopTimer ends the faster one.
    t.timer = EventLoop::Main().AddTimer(kScrollRepeatDelayMs, [] {
        // After the first delay, repeat faster.
        StopTimer();
        if (!T().control) return;
        Repeat();
        T().timer = EventLoop::Main().AddTimer(kScrollRepeatMs, [] { Repeat(); });
    });
    return true;
}

// Every move updates lastWindowPoint, which Repeat tests; only a thumb drag changes a position.
void ScrollBarMouseMove(TPoint screen)
{
    Tracking& t = T();
    if (!t.control) return;
    TPoint client = t.control->ScreenToClient(screen);
    // Window coordinates: the client origin lies past the left and top border.
    int border = BorderWidth(t.control);
    TPoint p{client.X + border, client.Y + border};
    t.lastWindowPoint = p;
    if (t.part != TScrollModel::spThumb) return;
    Geometry g = Measure(t.control, t.bar);
    TScrollBarState& s = t.control->ScrollBarState(t.bar);
    // The thumb's leading edge measured from the track start, as PositionAtThumbOffset wants: the
    // pointer's offset from the bar start, minus the grab, minus the first arrow; e.g. pointer at
    // 120, grab 10 and arrow 17 give 93.
    int along = (t.bar == SB_VERT ? p.Y - g.bar.Top : p.X - g.bar.Left) - t.grab - g.arrow;
    int pos = g.model.PositionAtThumbOffset(g.bar, KindOf(t.bar), along);
    // Only trackPos moves, not pos, and SB_THUMBTRACK goes out only when it changes, leaving the
    // handler to commit the position.
    if (pos == s.trackPos) return;
    s.trackPos = pos;
    t.control->Invalidate();
    Send(t.control, t.bar, SB_THUMBTRACK, pos);
}

// The final move puts trackPos at the release point. Fields are copied and the record cleared
// before sending, so SetScrollInfo calls made by the handlers see no tracking and bring trackPos
// back in line with pos; SB_THUMBPOSITION still carries the dragged value, read before the send.
void ScrollBarMouseUp(TPoint screen)
{
    Tracking& t = T();
    if (!t.control) return;
    ScrollBarMouseMove(screen);
    TWinControl* c = t.control;
    int bar = t.bar;
    Part part = t.part;
    StopTimer();
    t = Tracking{};
    if (part == TScrollModel::spThumb)
        Send(c, bar, SB_THUMBPOSITION, c->ScrollBarState(bar).trackPos);
    Send(c, bar, SB_ENDSCROLL, 0);
}

// Ends any tracking without sending SB_ENDSCROLL.
void ResetScrollBarTracking()
{
    StopTimer();
    T() = Tracking{};
}

}  // namespace ui_detail

// Returns 0 for an unknown window or a bar other than SB_HORZ and SB_VERT.
int SetScrollInfo(HWND wnd, int bar, const SCROLLINFO& info, bool redraw)
{
    TWinControl* c = TWinControl::FindControl(wnd);
    if (!c || (bar != SB_HORZ && bar != SB_VERT)) return 0;
    TScrollBarState& s = c->ScrollBarState(bar);
    if (info.fMask & SIF_RANGE) {
        s.min = info.nMin;
        s.max = std::max(info.nMax, info.nMin);
    }
    if (info.fMask & SIF_PAGE) {
        // The page is cut to the number of positions, computed in 64 bits because max - min + 1
        // overflows int for a full-int range.
        int64_t range = static_cast<int64_t>(s.max) - s.min + 1;
        s.page = static_cast<uint32_t>(std::min<int64_t>(info.nPage, range));
    }
    if (info.fMask & SIF_POS) s.pos = info.nPos;
    // Taken from every call, so a call without SIF_DISABLENOSCROLL clears it.
    s.keepWhenUnneeded = info.fMask & SIF_DISABLENOSCROLL;
    // The position is clamped on every call, so a range or page change alone can move it: pos 95
    // in 0..99 becomes 90 once page 10 is set.
    s.pos = std::clamp(s.pos, s.min, MaxPos(s));
    // While any bar is tracking, trackPos is left alone so a dragged thumb does not jump back.
    if (!ui_detail::ScrollBarTracking()) s.trackPos = s.pos;
    // Visibility follows only range or page changes; a position-only call never shows or hides the
    // bar.
    if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
        bool want = Scrollable(s) || s.keepWhenUnneeded;
        uint32_t st = c->WindowStyle();
        bool has = st & StyleBit(bar);
        if (want != has) c->SetWindowStyle(want ? (st | StyleBit(bar)) : (st & ~StyleBit(bar)));
    }
    if (redraw) c->Invalidate();
    return s.pos;
}

// Fills only the fields the mask names; the rest of info keeps its values.
bool GetScrollInfo(HWND wnd, int bar, SCROLLINFO& info)
{
    TWinControl* c = TWinControl::FindControl(wnd);
    if (!c || (bar != SB_HORZ && bar != SB_VERT)) return false;
    const TScrollBarState& s = c->ScrollBarState(bar);
    if (info.fMask & SIF_RANGE) info.nMin = s.min, info.nMax = s.max;
    if (info.fMask & SIF_PAGE) info.nPage = s.page;
    if (info.fMask & SIF_POS) info.nPos = s.pos;
    if (info.fMask & SIF_TRACKPOS) info.nTrackPos = s.trackPos;
    return true;
}

int SetScrollPos(HWND wnd, int bar, int pos, bool redraw)
{
    // The old position is read first; for an unknown window both calls fail and 0 is returned.
    int old = GetScrollPos(wnd, bar);
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(wnd, bar, si, redraw);
    return old;
}

int GetScrollPos(HWND wnd, int bar)
{
    SCROLLINFO si;
    si.fMask = SIF_POS;
    return GetScrollInfo(wnd, bar, si) ? si.nPos : 0;
}

bool SetScrollRange(HWND wnd, int bar, int minPos, int maxPos, bool redraw)
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    // The comma discards SetScrollInfo's result, since a new position of 0 is no failure.
    return TWinControl::FindControl(wnd) && (SetScrollInfo(wnd, bar, si, redraw), true);
}

bool GetScrollRange(HWND wnd, int bar, int& minPos, int& maxPos)
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    if (!GetScrollInfo(wnd, bar, si)) return false;
    minPos = si.nMin;
    maxPos = si.nMax;
    return true;
}

bool ShowScrollBar(HWND wnd, int bar, bool show)
{
    TWinControl* c = TWinControl::FindControl(wnd);
    if (!c) return false;
    uint32_t bits = bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : StyleBit(bar);
    uint32_t st = c->WindowStyle();
    c->SetWindowStyle(show ? (st | bits) : (st & ~bits));
    return true;
}
