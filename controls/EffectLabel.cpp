/*
 * Paints the label's face into the off-screen canvas: first the tint or gradient under it, then
 * the caption, optionally with two one-pixel-offset copies in the inner and outer colours behind
 * it.
 */
#include "controls/EffectLabel.h"

TepCustomLabel::TepCustomLabel(TComponent* owner) : TEffectGControl(owner)
{
    SetBounds(0, 0, 65, 17);
    SetParentColor(true);
    SetParentFont(true);
}

void TepCustomLabel::DoEffect(TEffectBmp& effect)
{
    // A gradient wins over the tint: the plain colour blend runs only with no gradient while
    // Transparent and MiddleTransparent are both set.
    if (!gradEffect_ && Transparent() && middleTransparent_)
        effect.BlendColor(Color());
    else if (gradEffect_)
        effect.Gradient(gradColor_, gradKind_);
}

void TepCustomLabel::PaintContent()
{
    if (Transparent() && middleTransparent_ && gradEffect_)
        PaintGradientOverBackground(
            *OffscreenBitmap(), Width(), Height(), Color(), gradColor_, gradKind_);
    else
        ApplyEffect();
    if (Caption().empty()) return;
    TCanvas* c = Offscreen();
    c->Brush().SetStyle(bsClear);
    const int tw = c->TextWidth(Caption());
    const int th = c->TextHeight(Caption());
    // The caption is centred vertically and kept 2 pixels from the sides. In a 65 by 17 label, a
    // caption 40 wide and 13 high lands at y 2, and at x 23 when right-justified or 12 when
    // centred.
    const int y = Height() / 2 - th / 2;
    const int x = alignment_ == taRightJustify ? Width() - tw - 2
        : alignment_ == taCenter               ? Width() / 2 - tw / 2
                                               : 2;
    const TColor fontColor = Font().Color();
    if (text3D_) {
        if (useInner_) {
            c->Font().SetColor(innerColor_);
            c->TextOut(x - 1, y - 1, Caption());
        }
        if (useOuter_) {
            c->Font().SetColor(outerColor_);
            c->TextOut(x + 1, y + 1, Caption());
        }
    }
    c->Font().SetColor(fontColor);
    c->TextOut(x, y, Caption());
    c->Brush().SetStyle(bsSolid);
}

void TepCustomLabel::Dispatch(TMessage& m)
{
    TEffectGControl::Dispatch(m);
    if (m.Msg == CM_TEXTCHANGED) Redraw();
}
