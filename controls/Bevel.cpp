/*
 * Draws the bevel from two colours. Paint takes the style to decide which of the inner and outer
 * colours goes on the top-left side, then draws a ring, two offset rings or a pair of one-pixel
 * lines for the shape. The style and shape setters repaint only when the value changes; the colour
 * setters always repaint.
 */
#include "controls/Bevel.h"

TepBevel::TepBevel(TComponent* owner) : TGraphicControl(owner)
{
    controlStyle_ |= csReplicatable;
    SetBounds(0, 0, 50, 50);
}

void TepBevel::SetStyle(TepBevelStyle v)
{
    if (v == style_) return;
    style_ = v;
    Invalidate();
}

void TepBevel::SetShape(TepBevelShape v)
{
    if (v == shape_) return;
    shape_ = v;
    Invalidate();
}

void TepBevel::SetInnerColor(TColor v)
{
    innerColor_ = v;
    Invalidate();
}

void TepBevel::SetOuterColor(TColor v)
{
    outerColor_ = v;
    Invalidate();
}

namespace {

// The left and top edges go in c1, the right and bottom edges in c2.
void Ring(TCanvas* c, const TRect& r, TColor c1, TColor c2)
{
    c->Pen().SetColor(c1);
    const TPoint a[3] = {{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right, r.Top}};
    c->Polyline(a, 3);
    c->Pen().SetColor(c2);
    const TPoint b[3] = {{r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
    c->Polyline(b, 3);
}

void Line(TCanvas* c, TColor color, int x1, int y1, int x2, int y2)
{
    c->Pen().SetColor(color);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

}  // namespace

void TepBevel::Paint()
{
    TCanvas* c = Canvas();
    c->Pen().SetWidth(1);
    c->Pen().SetStyle(psSolid);
    // Lowered puts the outer colour on the top-left, raised puts the inner one there.
    const TColor c1 = style_ == bsLowered ? outerColor_ : innerColor_;
    const TColor c2 = style_ == bsLowered ? innerColor_ : outerColor_;
    const int w = Width(), h = Height();
    switch (shape_) {
    case bsBox:
        Ring(c, TRect{0, 0, w - 1, h - 1}, c1, c2);
        break;
    case bsFrame:
        // Two rings one pixel apart, the second drawn over the first, give the etched frame.
        Ring(c, TRect{1, 1, w - 1, h - 1}, c2, c2);
        Ring(c, TRect{0, 0, w - 2, h - 2}, c1, c1);
        break;
    case bsTopLine:
        // Each line shape is two adjacent one-pixel lines, with c1 nearer the top or left.
        Line(c, c1, 0, 0, w, 0);
        Line(c, c2, 0, 1, w, 1);
        break;
    case bsBottomLine:
        Line(c, c1, 0, h - 2, w, h - 2);
        Line(c, c2, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        Line(c, c1, 0, 0, 0, h);
        Line(c, c2, 1, 0, 1, h);
        break;
    case bsRightLine:
        Line(c, c1, w - 2, 0, w - 2, h);
        Line(c, c2, w - 1, 0, w - 1, h);
        break;
    default:
        break;
    }
}
