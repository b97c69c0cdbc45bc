/*
 * Lets a graphic control drag its form. A left press records the pointer's screen position and the
 * form's origin. Each move sets the form's position to that origin plus the pointer's offset and
 * keeps its size. Any release ends the drag, and forms that have a parent are never moved.
 */
#include "client/ui/FormMoveHandle.h"

TFormMoveHandle::TFormMoveHandle(TComponent* owner) : TGraphicControl(owner) { }

void TFormMoveHandle::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    TCustomForm* form = GetParentForm(this);
    if (button != mbLeft || !form || form->Parent()) return;
    dragging_ = true;
    // Screen coordinates are needed because the handle moves with the form, so its client
    // coordinates would shift under the pointer during the drag.
    start_ = ClientToScreen(TPoint{x, y});
    formStart_ = TPoint{form->Left(), form->Top()};
}

void TFormMoveHandle::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    TCustomForm* form = GetParentForm(this);
    if (!dragging_ || !form) return;
    TPoint now = ClientToScreen(TPoint{x, y});
    form->SetBounds(formStart_.X + now.X - start_.X, formStart_.Y + now.Y - start_.Y, form->Width(),
        form->Height());
}

void TFormMoveHandle::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    dragging_ = false;
}
