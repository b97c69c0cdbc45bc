/*
 * Turns a row count, a visible count and a top row into the vertical bar's SCROLLINFO, and turns
 * scroll and wheel messages back into a first row. RowForScrollMessage builds a fresh TScrollModel
 * from that same info on each call, so the only bar state it reads is the live track position.
 */
#include "platform/ui/RowScroll.h"

#include <algorithm>

#include "platform/ui/ScrollBarCtrl.h"
#include "platform/ui/ScrollBars.h"

namespace {

constexpr int kWheelRows = 3;  // rows per notch, as the list box scrolls

SCROLLINFO RowInfo(int rows, int visible, int top)
{
    SCROLLINFO i;
    i.fMask = SIF_ALL;
    i.nMin = 0;
    // nMax is the index of the last row, so 10 rows give a range of 0..9; with no rows it stays 0
    // rather than -1.
    i.nMax = std::max(0, rows - 1);
    i.nPage = static_cast<uint32_t>(visible);
    i.nPos = top;
    return i;
}

}  // namespace

void SetRowScrollBar(HWND wnd, int rows, int visible, int top)
{
    SetScrollInfo(wnd, SB_VERT, RowInfo(rows, visible, top), true);
}

int RowForScrollMessage(HWND wnd, WPARAM wParam, int rows, int visible, int top)
{
    const uint16_t code = LoWord(wParam);
    if (code == SB_ENDSCROLL) return top;
    TScrollModel model;
    model.SetInfo(RowInfo(rows, visible, top));
    int thumb = static_cast<int16_t>(HiWord(wParam));
    SCROLLINFO t;
    t.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(wnd, SB_VERT, t)) thumb = t.nTrackPos;
    return model.PositionFor(code, 1, thumb);
}

// Partial notches build up in remainder. Division truncates toward zero, so a leftover keeps its
// sign until more turning in the same direction completes a notch.
int WheelRows(int& remainder, int delta)
{
    remainder += delta;
    const int notches = remainder / kWheelDelta;
    remainder -= notches * kWheelDelta;
    return notches * kWheelRows;
}
