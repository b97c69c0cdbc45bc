/*
 * Draws a panel whose background is a wallpaper picture tiled from the top-left corner, or the
 * solid panel colour when there is none, with outer and inner bevels in two configurable colours
 * and a single-line caption. The wallpaper is a separate TepBitmap component; the panel registers
 * for its removal notice so the pointer is cleared if that component goes away.
 */
#include "controls/ImagePanel.h"

#include "controls/DrawUtils.h"

void TileGraphic(TCanvas* canvas, TGraphic& graphic, int width, int height)
{
    const int gw = graphic.Width(), gh = graphic.Height();
    if (gw <= 0 || gh <= 0) return;
    // The bounds are inclusive so a partial last tile is drawn. Example: width 100, gw 30 gives
    // tiles at 0, 30, 60 and 90.
    for (int a = 0; a <= width / gw; ++a)
        for (int b = 0; b <= height / gh; ++b) canvas->Draw(a * gw, b * gh, graphic);
}

TepImagePanel::TepImagePanel(TComponent* owner) : TPanel(owner)
{
    SetBounds(Left(), Top(), 100, 100);
    SetColor(clBtnFace);
}

void TepImagePanel::SetBevelInnerColor(TColor v)
{
    innerColor_ = v;
    Invalidate();
}

void TepImagePanel::SetBevelOuterColor(TColor v)
{
    outerColor_ = v;
    Invalidate();
}

void TepImagePanel::SetWallpaper(TepBitmap* wallpaper)
{
    wallpaper_ = wallpaper;
    // FreeNotification makes Notification run when the wallpaper component is removed, so
    // wallpaper_ is cleared instead of dangling.
    if (wallpaper) wallpaper->FreeNotification(this);
    Invalidate();
}

void TepImagePanel::Notification(TComponent* component, TOperation operation)
{
    TPanel::Notification(component, operation);
    if (operation == opRemove && component == wallpaper_) {
        wallpaper_ = nullptr;
        Invalidate();
    }
}

void TepImagePanel::Dispatch(TMessage& m)
{
    if (m.Msg == WM_ERASEBKGND) {
        // Paint covers the whole client area itself, so erasing is reported as done and the
        // background is not painted twice.
        m.Result = 1;
        return;
    }
    TPanel::Dispatch(m);
}

namespace {

void DrawBevel(TCanvas* c, const TRect& r, TBevelCut cut, int width, TColor inner, TColor outer)
{
    // Lowered and raised bevels pass the two colours in opposite order; bvNone draws nothing.
    if (cut == bvLowered)
        DrawFrame(c, r, outer, width, inner);
    else if (cut == bvRaised)
        DrawFrame(c, r, inner, width, outer);
}

}  // namespace

void TepImagePanel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    TGraphic* paper = wallpaper_ ? wallpaper_->Bitmap().Graphic() : nullptr;
    if (paper) {
        TileGraphic(c, *paper, Width(), Height());
    } else {
        c->Brush().SetStyle(bsSolid);
        c->Brush().SetColor(Color());
        c->FillRect(r);
    }
    DrawBevel(c, r, BevelOuter(), BevelWidth(), innerColor_, outerColor_);
    // The inner bevel is inset by border plus bevel width only when an outer bevel exists.
    if (BevelOuter() != bvNone)
        r.Inflate(-(BorderWidth() + BevelWidth()), -(BorderWidth() + BevelWidth()));
    DrawBevel(c, r, BevelInner(), BevelWidth(), innerColor_, outerColor_);
    if (Caption().empty()) return;
    c->Brush().SetStyle(bsClear);
    c->Font().Assign(Font());
    const int h = c->TextHeight("W");
    // The text rect becomes one line tall, centred vertically. Example: top 0, bottom 100, h 16
    // gives 42..58.
    r.Top = (r.Top + r.Bottom - h) / 2;
    r.Bottom = r.Top + h;
    const uint32_t align = Alignment() == taRightJustify ? DT_RIGHT
        : Alignment() == taCenter                        ? DT_CENTER
                                                         : DT_LEFT;
    c->DrawText(Caption(), r, align | DT_EXPANDTABS | DT_VCENTER);
    // The brush is set back to solid after the transparent text drawing.
    c->Brush().SetStyle(bsSolid);
}
