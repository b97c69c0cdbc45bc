/*
 * Runs the skinned controls' paint pipeline and their button behaviour. TEffectPainter::Paint
 * builds a 32-bit off-screen bitmap one pixel larger than the control each way. It fills that
 * bitmap with the control's colour or the picture behind it, lets PaintContent draw, and copies
 * the result to the screen. The bitmap exists only during that call, so ApplyEffect, which hands a
 * 24-bit copy to DoEffect and draws it back, acts only from inside PaintContent. TSkinButton adds
 * hover, press, glyph-strip and sound handling to either base, and CalcGlyphLayout places the
 * glyph and caption.
 */
#include "controls/EffectControl.h"

#include "controls/DrawUtils.h"

TGlyphLayout CalcGlyphLayout(TLayout layout, const TRect& rect, int glyphWidth, int glyphHeight,
    int textWidth, int textHeight, int spacing, int margin)
{
    TGlyphLayout out;
    const int cx = rect.Left + (rect.Right - rect.Left) / 2;
    const int cy = rect.Top + (rect.Bottom - rect.Top) / 2;
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    if (horizontal) {
        out.Glyph.Y = cy - glyphHeight / 2;
        out.Caption.Y = cy - textHeight / 2;
    } else {
        out.Glyph.X = cx - glyphWidth / 2;
        out.Caption.X = cx - textWidth / 2;
    }
    // A margin of -1 centres the glyph, spacing and caption as one block. In a rect from 0 to 100
    // with a 16-wide glyph, 40-wide text and spacing 4, h is 30, so the glyph starts at 20 and the
    // caption runs from 40 to 80.
    if (margin == -1) {
        const int h = (textWidth + glyphWidth + spacing) / 2;
        const int v = (textHeight + glyphHeight + spacing) / 2;
        switch (layout) {
        case blGlyphLeft:
            out.Glyph.X = cx - h;
            out.Caption.X = cx + h - textWidth;
            break;
        case blGlyphRight:
            out.Caption.X = cx - h;
            out.Glyph.X = cx + h - glyphWidth;
            break;
        case blGlyphTop:
            out.Glyph.Y = cy - v;
            out.Caption.Y = cy + v - textHeight;
            break;
        case blGlyphBottom:
            out.Caption.Y = cy - v;
            out.Glyph.Y = cy + v - glyphHeight;
            break;
        }
        return out;
    }
    // Otherwise the glyph sits margin pixels in from its edge, and the caption follows it after
    // the spacing.
    switch (layout) {
    case blGlyphLeft:
        out.Glyph.X = rect.Left + margin;
        out.Caption.X = out.Glyph.X + glyphWidth + spacing;
        break;
    case blGlyphRight:
        out.Glyph.X = rect.Right - glyphWidth - margin;
        out.Caption.X = out.Glyph.X - spacing - textWidth;
        break;
    case blGlyphTop:
        out.Glyph.Y = rect.Top + margin;
        out.Caption.Y = out.Glyph.Y + glyphHeight + spacing;
        break;
    case blGlyphBottom:
        out.Glyph.Y = rect.Bottom - glyphHeight - margin;
        out.Caption.Y = out.Glyph.Y - spacing - textHeight;
        break;
    }
    return out;
}

// ---- the off-screen pipeline ----

template <class Control> void TEffectPainter::Paint(Control& control, TCanvas* target)
{
    const int w = control.Width(), h = control.Height();
    if (w <= 0 || h <= 0 || !target) return;
    control.offscreen_ = std::make_unique<TBitmap>(w + 1, h + 1, pf32bit);
    // The guard drops the off-screen bitmap however the call ends.
    struct Release {
        Control& c;
        ~Release() { c.offscreen_.reset(); }
    } release{control};
    TCanvas* c = control.offscreen_->Canvas();
    c->Font().Assign(control.Font());
    if (control.Transparent()) {
        c->Brush().SetStyle(bsSolid);
        c->Brush().SetColor(control.Parent() ? control.Parent()->Color() : control.Color());
        c->FillRect(TRect{0, 0, w, h});
        DrawParentImage(&control, c);
    } else {
        c->Brush().SetStyle(bsSolid);
        c->Brush().SetColor(control.Color());
        c->FillRect(TRect{0, 0, w + 1, h + 1});
    }
    // Draws over the filled background; any ApplyEffect calls made meanwhile change the off-screen
    // bitmap before it is copied out.
    control.PaintContent();
    target->BitBltBitmap(0, 0, w + 1, h + 1, *control.offscreen_, 0, 0, SRCCOPY);
}

template <class Control> void TEffectPainter::ApplyEffect(Control& control)
{
    if (!control.offscreen_) return;
    TEffectBmp effect(*control.offscreen_);
    control.DoEffect(effect);
    // The effect's copy overwrites the off-screen picture in place.
    effect.Draw(control.offscreen_->Canvas(), 0, 0);
}

TEffectGControl::TEffectGControl(TComponent* owner) : TGraphicControl(owner)
{
    controlStyle_ |= csOpaque;
}

void TEffectGControl::SetTransparent(bool value)
{
    transparent_ = value;
    // csOpaque follows the flag: set while opaque, cleared while transparent.
    if (value)
        controlStyle_ &= ~csOpaque;
    else
        controlStyle_ |= csOpaque;
    Repaint();
}

void TEffectGControl::Redraw()
{
    if (controlStyle_ & csOpaque) {
        Repaint();
        return;
    }
    // Repaint runs as for an opaque control while the flag is set; clearing it afterwards keeps
    // the transparent state.
    controlStyle_ |= csOpaque;
    Repaint();
    controlStyle_ &= ~csOpaque;
}

void TEffectGControl::Paint() { TEffectPainter::Paint(*this, Canvas()); }
void TEffectGControl::ApplyEffect() { TEffectPainter::ApplyEffect(*this); }

void TEffectGControl::BoundsChanged(bool moved, bool sized)
{
    TGraphicControl::BoundsChanged(moved, sized);
    // The picture under a transparent control changed with its place.
    if (moved && transparent_) Redraw();
}

TEffectCControl::TEffectCControl(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ |= csOpaque;
}

void TEffectCControl::SetTransparent(bool value)
{
    // Unlike the graphic control, this one keeps csOpaque set from the constructor.
    transparent_ = value;
    Repaint();
}

void TEffectCControl::Paint() { TEffectPainter::Paint(*this, Canvas()); }
void TEffectCControl::ApplyEffect() { TEffectPainter::ApplyEffect(*this); }

void TEffectCControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_ERASEBKGND:
        // Paint covers the whole client area, so the background is left unerased.
        m.Result = 1;
        return;
    case WM_MOVE:
        TCustomControl::Dispatch(m);
        // A move changes the picture behind a transparent control.
        if (transparent_) Repaint();
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}

void PaintGradientOverBackground(
    TBitmap& offscreen, int width, int height, TColor color, TColor gradColor, TGradKind kind)
{
    // The ramp is one pixel larger each way, matching the off-screen bitmap made by Paint; Average
    // changes nothing for bitmaps of any other size. The extra column and row stay plain color.
    TBitmap ramp(width + 1, height + 1, pf32bit);
    ramp.Canvas()->Brush().SetColor(color);
    ramp.Canvas()->FillRect(TRect{0, 0, width + 1, height + 1});
    TBitmap face(width, height, pf32bit);
    face.Canvas()->Brush().SetColor(color);
    face.Canvas()->FillRect(TRect{0, 0, width, height});
    TEffectBmp grad(face);
    grad.Gradient(gradColor, kind);
    grad.Draw(ramp.Canvas(), 0, 0);
    TEffectBmp back(offscreen);
    // Each pixel ends up half background, half gradient.
    back.Average(TEffectBmp(ramp));
    back.Draw(offscreen.Canvas(), 0, 0);
}

// ---- buttons ----

int TButtonFace::GlyphIndex(bool enabled) const
{
    if (Glyph->Width() <= 0 || Glyph->Height() <= 0) return 0;
    // With four glyphs the order is normal, hot, pressed, disabled, as indices 1 to 4. Hot is
    // checked before enabled. With fewer glyphs the disabled state takes the last one, which is
    // index 1 for a single glyph. Index 0 means no glyph, and DrawGlyph skips it.
    if (Hot && Pressed && NumGlyphs > 3) return 3;
    if (Hot && NumGlyphs > 2) return 2;
    if (enabled) return 1;
    return NumGlyphs;
}

void TButtonFace::DrawGlyph(TCanvas* canvas, bool enabled) const
{
    const int index = GlyphIndex(enabled);
    if (index > 0) DrawStripGlyph(canvas, GlyphPos.X, GlyphPos.Y, NumGlyphs, index, *Glyph);
}

template <class Base> TSkinButton<Base>::TSkinButton(TComponent* owner) : Base(owner)
{
    // The button fires its own click, only for a press that began on it.
    this->controlStyle_ &= ~csClickEvents;
}

template <class Base> void TSkinButton<Base>::SetGlyph(const TBitmap& glyph)
{
    face_.Glyph->Assign(glyph);
    this->Redraw();
}

template <class Base> void TSkinButton<Base>::SetNumGlyphs(int value)
{
    // Clamped to 1 to 4: 0 becomes 1, and 7 becomes 4.
    face_.NumGlyphs = value < 1 ? 1 : value > 4 ? 4 : value;
    this->Redraw();
}

template <class Base> void TSkinButton<Base>::SetActiveTextColor(TColor value)
{
    face_.ActiveTextColor = value;
    this->Redraw();
}

template <class Base> void TSkinButton<Base>::SetLayout(TLayout value)
{
    face_.Layout = value;
    this->Redraw();
}

template <class Base> void TSkinButton<Base>::SetClickSound(TepWavePlayer* player)
{
    face_.ClickSound = player;
    // Registering for free notification lets Notification clear this pointer when the player is
    // destroyed.
    if (player) player->FreeNotification(this);
}

template <class Base> void TSkinButton<Base>::SetActiveSound(TepWavePlayer* player)
{
    face_.ActiveSound = player;
    if (player) player->FreeNotification(this);
}

template <class Base> bool TSkinButton<Base>::HitTest(int x, int y) const
{
    // Strict bounds leave out row and column 0, so on a 75-wide button only x = 1 to 74 hits.
    return x > 0 && x < this->Width() && y > 0 && y < this->Height();
}

template <class Base>
void TSkinButton<Base>::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && HitTest(x, y)) {
        face_.Pressed = true;
        face_.Hot = true;
        this->Redraw();
    }
    Base::MouseDown(button, shift, x, y);
}

template <class Base>
void TSkinButton<Base>::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Releases of other buttons never reach the base.
    if (button != mbLeft) return;
    const bool pressed = face_.Pressed;
    face_.Pressed = false;
    // When the pointer has left the button, the press ends with no redraw, no base call and no
    // click.
    if (!face_.Hot) return;
    this->Redraw();
    // A release counts as a click only after a press on the button itself.
    if (pressed) PlaySoundOf(face_.ClickSound);
    Base::MouseUp(button, shift, x, y);
    // OnClick fires only after the click sound and the base handler.
    if (pressed) FireEvent(this->OnClick, this);
}

template <class Base> void TSkinButton<Base>::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_MOUSEENTER:
        Base::Dispatch(m);
        // Hover changes are ignored while the button is disabled, and each entry plays the active
        // sound once.
        if (!face_.Hot && this->Enabled()) {
            face_.Hot = true;
            this->Redraw();
            PlaySoundOf(face_.ActiveSound);
        }
        return;
    case CM_MOUSELEAVE:
        Base::Dispatch(m);
        if (face_.Hot && this->Enabled()) {
            face_.Hot = false;
            this->Redraw();
        }
        return;
    case CM_TEXTCHANGED:
        Base::Dispatch(m);
        this->Redraw();
        return;
    case CM_ENABLEDCHANGED:
        Base::Dispatch(m);
        // Only the windowed base is redrawn here.
        if (this->IsWinControl()) this->Redraw();
        return;
    default:
        Base::Dispatch(m);
    }
}

template <class Base>
void TSkinButton<Base>::Notification(TComponent* component, TOperation operation)
{
    Base::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == face_.ActiveSound) face_.ActiveSound = nullptr;
    if (component == face_.ClickSound) face_.ClickSound = nullptr;
}

// The template members are defined in this file, so these two bases are the only ones
// instantiated.
template class TSkinButton<TEffectGControl>;
template class TSkinButton<TEffectCControl>;
