/*
 * Draws a caption and one glyph onto the off-screen canvas, placing both from face_.Layout at
 * two-pixel margins from the edges. When EfCaption is set and the button is hot, the caption gets
 * a one-pixel halo in the active text colour.
 */
#include "controls/LabelButton.h"

TepLabelButton::TepLabelButton(TComponent* owner) : TButtonGControl(owner)
{
    SetBounds(0, 0, 100, 30);
    SetColor(clWindow);
    SetParentFont(true);
}

void TepLabelButton::SetEfCaption(bool v)
{
    efCaption_ = v;
    Redraw();
}

void TepLabelButton::PaintContent()
{
    TCanvas* c = Offscreen();
    const int gw = face_.Glyph->Width() / face_.NumGlyphs, gh = face_.Glyph->Height();
    const int tw = c->TextWidth(Caption()), th = c->TextHeight(Caption());
    const int w = Width(), h = Height();
    switch (face_.Layout) {
    case blGlyphLeft:
        face_.GlyphPos = TPoint{2, h / 2 - gh / 2};
        face_.CaptionPos = TPoint{w - tw - 2, h / 2 - th / 2};
        break;
    case blGlyphRight:
        face_.GlyphPos = TPoint{w - gw - 2, h / 2 - gh / 2};
        face_.CaptionPos = TPoint{2, h / 2 - th / 2};
        break;
    case blGlyphTop:
        face_.GlyphPos = TPoint{w / 2 - gw / 2, 2};
        face_.CaptionPos = TPoint{w / 2 - tw / 2, h - th - 2};
        break;
    case blGlyphBottom:
        face_.GlyphPos = TPoint{w / 2 - gw / 2, h - gh - 2};
        face_.CaptionPos = TPoint{w / 2 - tw / 2, 2};
        break;
    }
    TPoint at = face_.CaptionPos;
    // Pressed and hot moves only the caption one pixel down and right. The glyph keeps its
    // computed position.
    if (face_.Pressed && face_.Hot) at = TPoint{at.X + 1, at.Y + 1};
    c->Brush().SetStyle(bsClear);
    // The two offset copies are drawn in the active colour, then the font goes back to the
    // control's colour for the centre copy, so the caption looks outlined.
    if (efCaption_ && face_.Hot) {
        c->Font().SetColor(face_.ActiveTextColor);
        c->TextOut(at.X - 1, at.Y - 1, Caption());
        c->TextOut(at.X + 1, at.Y + 1, Caption());
        c->Font().SetColor(Font().Color());
    } else if (face_.Hot) {
        c->Font().SetColor(face_.ActiveTextColor);
    }
    c->TextOut(at.X, at.Y, Caption());
    DrawGlyph();
}
