/*
 * Base for windowless controls that start transparent and 30 by 30 pixels. Every settings change
 * goes through Redraw, which update nesting can hold back. Transparent controls invalidate; opaque
 * ones repaint at once.
 */
#include "controls/VfxBaseGraphicControl.h"

TVfxBaseGraphicControl::TVfxBaseGraphicControl(TComponent* owner) : TVfxBaseControl(owner)
{
    // csOpaque is cleared to match transparent_ starting true.
    SetControlStyle((ControlStyle() & ~csOpaque) | csReplicatable);
    SetBounds(Left(), Top(), 30, 30);
}

void TVfxBaseGraphicControl::SetTransparent(bool value)
{
    if (value == transparent_) return;
    // The style changes before the field and before the message, so the redraw sees the new
    // opacity.
    SetControlStyle(value ? (ControlStyle() & ~csOpaque) : (ControlStyle() | csOpaque));
    transparent_ = value;
    Perform(CM_VFXTRANSPARENTCHANGED);
}

void TVfxBaseGraphicControl::MakeOpaque()
{
    transparent_ = false;
    SetControlStyle(ControlStyle() | csOpaque);
}

void TVfxBaseGraphicControl::GetChange(TObject*) { Redraw(); }

bool TVfxBaseGraphicControl::UsesBackground() { return transparent_ && BackActive(); }

void TVfxBaseGraphicControl::EndUpdate()
{
    // The count stops at zero, so an extra EndUpdate still redraws.
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ == 0) Redraw();
}

void TVfxBaseGraphicControl::Redraw()
{
    if (updateCount_ > 0 || !Parent()) return;
    if (transparent_) {
        // Invalidate defers the paint; an opaque control is repainted at once instead.
        Invalidate();
    } else {
        Repaint();
    }
}

void TVfxBaseGraphicControl::Paint()
{
    if (ComponentState() & csDesigning) DrawDashFrame();
}

void TVfxBaseGraphicControl::Dispatch(TMessage& m)
{
    // The message is consumed here and never reaches the base Dispatch.
    if (m.Msg == CM_VFXTRANSPARENTCHANGED) {
        if (Visible()) Redraw();
        return;
    }
    TVfxBaseControl::Dispatch(m);
}
