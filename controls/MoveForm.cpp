/*
 * Lets a left-button drag on this control move its owner. The press point is kept in local
 * coordinates, and each move shifts the owner by the pointer's distance from it. The dashed
 * outline is drawn only at design time.
 */
#include "controls/MoveForm.h"

TepMoveForm::TepMoveForm(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 100, 100); }

void TepMoveForm::Paint()
{
    if (!(ComponentState() & csDesigning)) return;
    TCanvas* c = Canvas();
    c->Pen().SetStyle(psDash);
    c->Brush().SetStyle(bsClear);
    c->Rectangle(ClientRect());
}

void TepMoveForm::MouseDown(TMouseButton button, TShiftState, int x, int y)
{
    if (button == mbLeft && !dragging_) dragging_ = true;
    press_ = TPoint{x, y};
}

void TepMoveForm::MouseMove(TShiftState, int x, int y)
{
    auto* owner = dynamic_cast<TControl*>(Owner());
    if (!dragging_ || !owner) return;
    owner->SetBounds(
        x + owner->Left() - press_.X, y + owner->Top() - press_.Y, owner->Width(), owner->Height());
}

void TepMoveForm::MouseUp(TMouseButton, TShiftState, int, int) { dragging_ = false; }
