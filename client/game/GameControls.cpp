/*
 * Builds the game window's small controls. NewGameButton styles a speed button. TPhotoBox
 * stretches its bitmap over its area, or fills the area with its colour when the bitmap is empty.
 * TBoardBox is the surface the board painter uses: when a painter is set, it hands paints and
 * mouse presses to the painter and counts those paints; BoardCanvas withholds the canvas while the
 * box has no area or no parent.
 */
#include "client/game/GameControls.h"

TepSpeedButton* NewGameButton(TComponent* owner)
{
    auto* b = new TepSpeedButton(owner);
    b->SetColor(TColor(0xFFFFFF));
    b->SetGradEffect(true);
    b->SetGradKind(gdTop);
    b->SetGradColor(TColor(0xFFFFFF));
    b->SetActiveGradColor(TColor(0xCCC7BE));
    b->SetFrameWidth(1);
    b->SetInnerColor(TColor(0x808080));
    b->SetOuterColor(TColor(0x808080));
    return b;
}

TPhotoBox::TPhotoBox(TComponent* owner) : TGraphicControl(owner) { SetColor(TColor(0x9B9695)); }

void TPhotoBox::SetPicture(TBitmap picture)
{
    picture_ = std::move(picture);
    Invalidate();
}

void TPhotoBox::ClearPicture()
{
    // A 0 by 0 bitmap is what HasPicture reads as no picture, so Paint falls back to the fill
    // colour.
    picture_ = TBitmap(0, 0);
    Invalidate();
}

void TPhotoBox::Paint()
{
    TCanvas& c = *Canvas();
    if (HasPicture()) {
        c.StretchDrawBitmap(ClientRect(), picture_);
    } else {
        c.Brush().SetColor(Color());
        c.FillRect(ClientRect());
    }
}

TBoardBox::TBoardBox(TComponent* owner) : TCustomControl(owner)
{
    // Opaque because Paint always covers the whole area, either through the painter or with a
    // fill.
    SetControlStyle(ControlStyle() | csOpaque);
    SetColor(TColor(0x9B9695));
}

TCanvas* TBoardBox::BoardCanvas()
{
    // A box that a game window has handed back by clearing its parent, or one not yet sized, gives
    // no canvas.
    if (Width() <= 0 || Height() <= 0 || !Parent()) return nullptr;
    return Canvas();
}

// Only the size changes; the box keeps its position.
void TBoardBox::SetBoardExtent(int width, int height) { SetBounds(Left(), Top(), width, height); }

void TBoardBox::Paint()
{
    if (painter_) {
        // Only paints done by the painter are counted; the plain fill is not.
        ++paints_;
        painter_->Paint();
    } else {
        TCanvas& c = *Canvas();
        c.Brush().SetColor(Color());
        c.FillRect(ClientRect());
    }
}

void TBoardBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The base handling runs before the painter sees the press.
    TCustomControl::MouseDown(button, shift, x, y);
    if (painter_) painter_->MouseDown(button, x, y);
}

void TBoardBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (painter_) painter_->MouseUp(button, x, y);
}
