/*
 * Forwards the control's paint requests and mouse presses and releases to the attached painter,
 * after the base control's own mouse handling; with no painter attached, the box draws nothing of
 * its own.
 */
#include "client/painter/BoardPaintBox.h"

TBoardPaintBox::TBoardPaintBox(TComponent* owner) : TGraphicControl(owner) { }

void TBoardPaintBox::Paint()
{
    if (painter_) painter_->Paint();
}

void TBoardPaintBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (painter_) painter_->MouseDown(button, x, y);
}

void TBoardPaintBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (painter_) painter_->MouseUp(button, x, y);
}
