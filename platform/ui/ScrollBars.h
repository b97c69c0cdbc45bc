#pragma once
// The standard scroll bars of a windowed control (WS_VSCROLL, WS_HSCROLL): ranges,
// pages and positions as the system keeps them, painted in the non-client area and
// driven by the mouse into WM_VSCROLL / WM_HSCROLL (first parameter: the request code
// in the low word, the 16-bit position for SB_THUMBTRACK and SB_THUMBPOSITION in the
// high word; second parameter 0).

#include <cstdint>

#include "platform/ui/Controls.h"

enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : uint32_t {
    SIF_RANGE = 0x1,
    SIF_PAGE = 0x2,
    SIF_POS = 0x4,
    SIF_DISABLENOSCROLL = 0x8,
    SIF_TRACKPOS = 0x10,
    SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS,
};
enum : int {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};

// Range, page and positions of a bar, as SetScrollInfo takes them.
struct SCROLLINFO {
    uint32_t cbSize = sizeof(SCROLLINFO);
    uint32_t fMask = 0;
    int nMin = 0;
    int nMax = 0;
    uint32_t nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// Setting a range or page that no longer needs the bar hides it (unless
// SIF_DISABLENOSCROLL), and one that needs it shows it. Returns the new position.
int SetScrollInfo(HWND wnd, int bar, const SCROLLINFO& info, bool redraw);
bool GetScrollInfo(HWND wnd, int bar, SCROLLINFO& info);
int SetScrollPos(HWND wnd, int bar, int pos, bool redraw);  // returns the old position
int GetScrollPos(HWND wnd, int bar);
bool SetScrollRange(HWND wnd, int bar, int minPos, int maxPos, bool redraw);
bool GetScrollRange(HWND wnd, int bar, int& minPos, int& maxPos);
bool ShowScrollBar(HWND wnd, int bar, bool show);

// Time before a held arrow or page area repeats, and the repeat period.
constexpr uint32_t kScrollRepeatDelayMs = 400;
constexpr uint32_t kScrollRepeatMs = 50;

namespace ui_detail {
// The bar rectangles of a control in its window coordinates (empty when not shown).
TRect ScrollBarRect(const TWinControl* control, int bar);
void PaintScrollBars(TWinControl* control, HDC dc);
// The hit-test answer for a window point in a bar (HTVSCROLL, HTHSCROLL) or HTNOWHERE.
int ScrollBarHit(const TWinControl* control, TPoint windowPoint);
// Mouse input to a bar: down starts tracking; move and up continue it. Returns true
// while the bar has the mouse.
bool ScrollBarMouse(TWinControl* control, int bar, TMouseInputKind kind, TPoint windowPoint);
bool ScrollBarTracking();
TWinControl* ScrollBarTrackingControl();
void ScrollBarMouseMove(TPoint screen);
void ScrollBarMouseUp(TPoint screen);
void ResetScrollBarTracking();
}  // namespace ui_detail
