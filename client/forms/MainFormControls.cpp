/*
 * Two classic-look controls for the main window. TFormPanel fills its client area with its colour,
 * draws an optional one-pixel raised or sunken edge and then its caption inside it.
 * TFormMoveHandle moves its top-level form: a left press records the pointer's screen position and
 * the form's position, each move sets the form to its start plus the pointer's offset, and release
 * ends the drag.
 */
#include "client/forms/MainFormControls.h"

#include <utility>

namespace {

// Uses the control's font, greyed when the control is disabled, and a clear brush so the text
// leaves the fill visible. DT_NOPREFIX shows '&' literally. The brush is reset to solid afterwards
// for later painting.
void DrawCaption(TCanvas* c, const TControl& control, TRect r, uint32_t flags)
{
    c->Font().Assign(control.Font());
    if (!control.Enabled()) c->Font().SetColor(clGrayText);
    c->Brush().SetStyle(bsClear);
    c->DrawText(control.Caption(), r, flags | DT_NOPREFIX);
    c->Brush().SetStyle(bsSolid);
}

}  // namespace

// ---- TFormPanel ----

TFormPanel::TFormPanel(TComponent* owner) : TCustomControl(owner)
{
    SetColor(clBtnFace);
    SetControlStyle(ControlStyle() | csAcceptsControls);
}

void TFormPanel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetColor(Color());
    c->FillRect(r);
    if (BevelOuter != pbNone) {
        TRect e = r;
        c->DrawEdge(e, BevelOuter == pbRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        // The caption rectangle is shrunk by one pixel so the text stays off the edge.
        r.Inflate(-1, -1);
    }
    if (!Caption().empty()) DrawCaption(c, *this, r, Alignment | DT_VCENTER | DT_SINGLELINE);
}

// ---- TFormMoveHandle ----

TFormMoveHandle::TFormMoveHandle(TComponent* owner) : TGraphicControl(owner) { }

void TFormMoveHandle::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    TCustomForm* form = GetParentForm(this);
    // Only the left button starts a drag, and only when the form has no parent; a form placed
    // inside another control is never moved.
    if (button != mbLeft || !form || form->Parent()) return;
    dragging_ = true;
    start_ = ClientToScreen(TPoint{x, y});
    formStart_ = TPoint{form->Left(), form->Top()};
}

void TFormMoveHandle::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    TCustomForm* form = GetParentForm(this);
    if (!dragging_ || !form) return;
    TPoint now = ClientToScreen(TPoint{x, y});
    // Example: a form at (100, 50), pressed at screen (300, 60) and moved to (340, 90), goes to
    // (140, 80) with its size unchanged.
    form->SetBounds(formStart_.X + now.X - start_.X, formStart_.Y + now.Y - start_.Y, form->Width(),
        form->Height());
}

void TFormMoveHandle::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    dragging_ = false;
}
