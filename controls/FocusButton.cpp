/*
 * Runs the focusable button: a mouse press first takes the focus, and Space press and release,
 * Enter and the caption's accelerator all fire OnClick. Painting draws a two-colour frame, the
 * focus mark, the caption and the glyph at positions recomputed on every paint and saved into the
 * shared button face.
 */
#include "controls/FocusButton.h"

#include <cctype>

#include "controls/DrawUtils.h"
#include "platform/ui/StdCtrls.h"

TepFocusButton::TepFocusButton(TComponent* owner) : TButtonCControl(owner)
{
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentFont(true);
}

void TepFocusButton::SetMargin(int v)
{
    // Values below -1 are ignored; -1 asks the layout to centre glyph and caption.
    if (v != face_.Margin && v >= -1) Store(face_.Margin, v);
}

void TepFocusButton::SetSpacing(int v)
{
    if (v != face_.Spacing) Store(face_.Spacing, v);
}

void TepFocusButton::UpdateHotFromCursor()
{
    const TPoint p = ScreenToClient(CurrentBackend().CursorPos());
    // Both edges count, so a cursor at x equal to Width still reads as hot.
    face_.Hot = p.X >= 0 && p.X <= Width() && p.Y >= 0 && p.Y <= Height();
}

void TepFocusButton::KeyDown(uint16_t& key, TShiftState shift)
{
    // The Pressed check ignores key auto-repeat, so a held Space sets the state only once.
    if (key == VK_SPACE && !face_.Pressed) {
        face_.Hot = face_.Pressed = spaceHeld_ = true;
        Repaint();
    }
    TButtonCControl::KeyDown(key, shift);
}

void TepFocusButton::KeyUp(uint16_t& key, TShiftState shift)
{
    // Only a release whose press began here clicks. Hot is re-read from the real cursor because
    // the key press forced it on, and OnClick fires after the button is redrawn raised.
    if (key == VK_SPACE && spaceHeld_) {
        UpdateHotFromCursor();
        face_.Pressed = spaceHeld_ = false;
        Repaint();
        FireEvent(OnClick, this);
    }
    TButtonCControl::KeyUp(key, shift);
}

void TepFocusButton::WndProc(TMessage& m)
{
    // At run time an unfocused button takes the focus before it handles a left press or double
    // click.
    if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) &&
        !(ComponentState() & csDesigning) && !focused_) {
        clickingToFocus_ = true;
        if (CanFocus()) SetFocus();
        clickingToFocus_ = false;
        // A focus handler elsewhere refused: the press is dropped.
        if (!Focused()) return;
    }
    if (m.Msg == CN_COMMAND && clickingToFocus_) return;
    TButtonCControl::WndProc(m);
}

void TepFocusButton::Dispatch(TMessage& m)
{
    // While Space holds the button down, mouse presses and enter or leave notices are dropped so
    // they cannot change the pressed or hot state.
    if (spaceHeld_) {
        switch (m.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            return;
        default:
            break;
        }
    }
    switch (m.Msg) {
    case CM_MOUSELEAVE:
        if (face_.Hot) {
            face_.Hot = false;
            Repaint();
        }
        return;
    case CM_FOCUSCHANGED: {
        TButtonCControl::Dispatch(m);
        const bool old = focused_;
        // LParam carries the control that now has the focus; losing the focus cancels any press
        // still in progress.
        focused_ = reinterpret_cast<TControl*>(m.LParam) == this;
        if (!focused_ && (face_.Pressed || spaceHeld_)) {
            face_.Pressed = spaceHeld_ = false;
            UpdateHotFromCursor();
        }
        if (old != (focused_ && showFocus_)) Repaint();
        return;
    }
    case CM_DIALOGKEY: {
        const TShiftState shift = KeyDataToShiftState(m.LParam);
        if (m.WParam == VK_RETURN && focused_ && !(shift & (ssShift | ssCtrl | ssAlt)) &&
            CanFocus()) {
            FireEvent(OnClick, this);
            m.Result = 1;
            return;
        }
        break;
    }
    case CM_DIALOGCHAR: {
        const char16_t accel = AcceleratorOf(Caption());
        const char16_t key = char16_t(m.WParam);
        // The accelerator matches the key as given, or the key lowered when it is plain ASCII.
        if (accel && CanFocus() && (key == accel || (key < 0x80 && std::tolower(key) == accel))) {
            FireEvent(OnClick, this);
            m.Result = 1;
            return;
        }
        break;
    }
    case CN_COMMAND:
        // Only notification code zero clicks; CN_COMMAND never reaches the base dispatch.
        if (HiWord(m.WParam) == 0) FireEvent(OnClick, this);
        return;
    default:
        break;
    }
    TButtonCControl::Dispatch(m);
}

void TepFocusButton::DoEffect(TEffectBmp& effect)
{
    if (!gradEffect_ && Transparent() && middleTransparent_)
        effect.BlendColor(Color());
    else if (gradEffect_)
        effect.Gradient(CurrentGradColor(), gradKind_);
}

int PrefixedTextWidth(TCanvas* canvas, const std::string& caption)
{
    TRect r{0, 0, 0, 0};
    canvas->DrawText(caption, r, DT_CALCRECT | DT_SINGLELINE);
    return r.Width();
}

void TepFocusButton::PaintContent()
{
    TCanvas* c = Offscreen();
    const int w = Width(), h = Height();
    if (Transparent() && middleTransparent_ && gradEffect_)
        PaintGradientOverBackground(
            *OffscreenBitmap(), w, h, Color(), CurrentGradColor(), gradKind_);
    else
        ApplyEffect();

    TRect r{0, 0, w, h};
    // Pressed and hot must both hold, so a pressed button with the cursor dragged off it draws
    // raised, with the frame colours swapped back.
    const bool down = face_.Pressed && face_.Hot;
    if (down)
        DrawFrame(c, r, outerColor_, frameWidth_, innerColor_);
    else
        DrawFrame(c, r, innerColor_, frameWidth_, outerColor_);
    // The inset is the frame width plus 2, so a 75 by 25 button with frame width 1 gets a focus
    // rectangle from 3,3 to 72,22.
    r.Inflate(-(frameWidth_ + 2), -(frameWidth_ + 2));

    if (focused_ && showFocus_) {
        // Over a gradient or the parent's picture the mark inverts the pixels with a not-pen
        // rectangle instead of the standard focus rectangle.
        if (Transparent() || gradEffect_) {
            c->Brush().SetStyle(bsClear);
            c->Pen().SetMode(pmNot);
            c->Rectangle(r);
            c->Pen().SetMode(pmCopy);
            c->Brush().SetStyle(bsSolid);
        } else {
            c->Brush().SetStyle(bsSolid);
            c->DrawFocusRect(r);
        }
    }

    if (face_.Hot) c->Font().SetColor(face_.ActiveTextColor);
    c->Brush().SetStyle(bsClear);
    const int th = c->TextHeight(Caption());
    const int tw = PrefixedTextWidth(c, Caption());
    const TBitmap& glyph = *face_.Glyph;
    // The glyph strip holds NumGlyphs equal images side by side, so one image is the strip width
    // divided by that count.
    TGlyphLayout at = CalcGlyphLayout(face_.Layout, TRect{0, 0, w, h},
        glyph.Width() / face_.NumGlyphs, glyph.Height(), tw, th, face_.Spacing, face_.Margin);
    if (down && frameWidth_ != 0) {
        at.Glyph = TPoint{at.Glyph.X + 1, at.Glyph.Y + 1};
        at.Caption = TPoint{at.Caption.X + 1, at.Caption.Y + 1};
    }
    face_.GlyphPos = at.Glyph;
    face_.CaptionPos = at.Caption;
    TRect tr{at.Caption.X, at.Caption.Y, at.Caption.X + tw, at.Caption.Y + th};
    c->DrawText(Caption(), tr, DT_CENTER | DT_SINGLELINE);
    c->Brush().SetStyle(bsSolid);
    DrawGlyph();
}
