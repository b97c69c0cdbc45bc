#include "client/game/GameControls.h"

TGameButton::TGameButton(TComponent* owner) : TCustomControl(owner)
{
    SetColor(TColor(0xFFFFFF));
}

void TGameButton::Paint()
{
    TCanvas& c = *Canvas();
    TRect r = ClientRect();
    c.Brush().SetColor(down_ ? TColor(0xCCC7BE) : Color());
    c.FillRect(r);
    c.Pen().SetColor(TColor(0x808080));
    c.Brush().SetStyle(bsClear);
    c.Rectangle(r);
    c.Brush().SetStyle(bsSolid);
    c.Font().Assign(Font());
    c.SetBkMode(TRANSPARENT);
    c.DrawText(Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TGameButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        down_ = true;
        Invalidate();
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TGameButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (down_) {
        down_ = false;
        Invalidate();
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

TPhotoBox::TPhotoBox(TComponent* owner) : TGraphicControl(owner) { SetColor(TColor(0x9B9695)); }

void TPhotoBox::SetPicture(TBitmap picture)
{
    picture_ = std::move(picture);
    Invalidate();
}

void TPhotoBox::ClearPicture()
{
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
    SetControlStyle(ControlStyle() | csOpaque);
    SetColor(TColor(0x9B9695));
}

TCanvas* TBoardBox::BoardCanvas()
{
    if (Width() <= 0 || Height() <= 0 || !Parent()) return nullptr;
    return Canvas();
}

void TBoardBox::SetBoardExtent(int width, int height) { SetBounds(Left(), Top(), width, height); }

void TBoardBox::Paint()
{
    if (painter_) {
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
    TCustomControl::MouseDown(button, shift, x, y);
    if (painter_) painter_->MouseDown(button, x, y);
}

void TBoardBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (painter_) painter_->MouseUp(button, x, y);
}
