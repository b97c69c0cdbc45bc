/*
 * Extends the custom control into a panel that copies its parent's background bitmap. BackOffset
 * finds where the client area lies within that bitmap, and DrawBackArea copies the matching
 * rectangle. WM_SIZE refreshes the effect buffer, and WM_MOVE refreshes the background.
 */
#include "controls/VfxCustomPanel.h"

TVfxCustomPanel::TVfxCustomPanel(TComponent* owner) : TVfxCustomControl(owner)
{
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks |
        csReplicatable);
    SetColor(clBtnFace);
}

TPoint TVfxCustomPanel::BackOffset(TPoint point)
{
    if (!BackActive()) return TVfxCustomControl::BackOffset(point);
    // Example: a width of 104 with a client width of 100 adds 2.
    TPoint result;
    VfxBackOffset(this, point, result);
    // Halves rounded toward zero, as the border is the same on every side.
    result.X += (Width() - ClientWidth()) / 2;
    result.Y += (Height() - ClientHeight()) / 2;
    return result;
}

bool TVfxCustomPanel::DrawBackArea(TCanvas* canvas, const TRect& rect, TPoint point)
{
    // False when busy, without a canvas or without a parent bitmap, so PaintBackground falls back
    // to a solid fill; the source rectangle is shifted by point plus the offset.
    if (VfxComponentBusy(this) || !canvas) return false;
    TBitmap* back = GetBackBitmap();
    if (!back) return false;
    const TPoint o = BackOffset(TPoint{0, 0});
    TRect source = rect;
    source.Offset(point.X + o.X, point.Y + o.Y);
    canvas->CopyRect(rect, *back->Canvas(), source);
    return true;
}

void TVfxCustomPanel::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_SIZE:
        TVfxCustomControl::Dispatch(m);
        GetEffects().InvalidateBuffer();
        return;
    case WM_MOVE:
        TVfxCustomControl::Dispatch(m);
        if (BackActive()) BackChanged();
        return;
    default:
        TVfxCustomControl::Dispatch(m);
    }
}
