/*
 * Runs a button's press, toggle and group logic and paints it. Mouse handlers move state_ between
 * up, down and exclusive while dragging_ is set. SetDown and AnnounceToGroup broadcast
 * CM_BUTTONPRESSED on the parent so that siblings with the same GroupIndex pop up and take the
 * sender's AllowAllUp. Dispatch turns enter and leave messages into the hot state, and
 * PaintContent derives the frame, pattern, glyph frame and caption colour from state_, down_ and
 * face_.Hot.
 */
#include "controls/SpeedButton.h"

#include "controls/DrawUtils.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/ui/StdCtrls.h"

TepSpeedButton::TepSpeedButton(TComponent* owner)
    : TEffectGControl(owner), pattern_(std::make_unique<TBitmap>(8, 8, pf32bit))
{
    SetBounds(0, 0, 25, 25);
    controlStyle_ = csCaptureMouse | csOpaque | csDoubleClicks;
    SetParentFont(true);
    face_.Spacing = 4;
    // Margin starts at -1, the lowest value SetMargin accepts.
    face_.Margin = -1;
    face_.ActiveTextColor = 0;
}

void TepSpeedButton::SetGlyph(const TBitmap& glyph)
{
    face_.Glyph->Assign(glyph);
    Redraw();
}

void TepSpeedButton::SetFlat(bool v)
{
    if (v != flat_) Store(flat_, v);
}

void TepSpeedButton::SetMargin(int v)
{
    if (v != face_.Margin && v >= -1) Store(face_.Margin, v);
}

void TepSpeedButton::SetSpacing(int v)
{
    if (v != face_.Spacing) Store(face_.Spacing, v);
}

void TepSpeedButton::SetAllowAllUp(bool v)
{
    // The group is told even when the value is unchanged, and each receiver copies the sender's
    // AllowAllUp.
    if (v != allowAllUp_) allowAllUp_ = v;
    AnnounceToGroup();
}

void TepSpeedButton::SetGroupIndex(int v)
{
    if (v != groupIndex_) groupIndex_ = v;
    AnnounceToGroup();
}

void TepSpeedButton::SetDown(bool v)
{
    // A button outside any group can never stay down. Once a grouped button is down it goes up
    // only when AllowAllUp is set; otherwise it waits for a sibling's broadcast.
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    if (down_ && !allowAllUp_) return;
    down_ = v;
    state_ = v ? bsExclusive : bsUp;
    Redraw();
    // Only going down is announced, which makes the down sibling in the same group pop up.
    if (v) AnnounceToGroup();
}

void TepSpeedButton::SetClickSound(TepWavePlayer* player)
{
    face_.ClickSound = player;
    // Registers for the player's removal so that Notification can clear the pointer.
    if (player) player->FreeNotification(this);
}

void TepSpeedButton::SetActiveSound(TepWavePlayer* player)
{
    face_.ActiveSound = player;
    if (player) player->FreeNotification(this);
}

void TepSpeedButton::AnnounceToGroup()
{
    // Group 0 means no group, and without a parent there are no siblings to reach.
    if (groupIndex_ == 0 || !Parent()) return;
    TMessage m{CM_BUTTONPRESSED, WPARAM(groupIndex_), reinterpret_cast<LPARAM>(this), 0};
    Parent()->Broadcast(m);
}

void TepSpeedButton::Click()
{
    PlaySoundOf(face_.ClickSound);
    TEffectGControl::Click();
}

bool TepSpeedButton::Inside(int x, int y) const
{
    // The right and bottom edge lines count as inside.
    return !(x < 0 || x > ClientWidth() || y < 0 || y > ClientHeight());
}

void TepSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // dragging_ is set even when the button is already down; only the pressed look is skipped in
    // that case.
    if (button == mbLeft && Enabled()) {
        if (!down_) {
            state_ = bsDown;
            face_.Hot = true;
            Redraw();
        }
        dragging_ = true;
    }
    TEffectGControl::MouseDown(button, shift, x, y);
}

void TepSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TEffectGControl::MouseMove(shift, x, y);
    if (!dragging_) return;
    const bool inside = Inside(x, y);
    face_.Hot = inside;
    // A down button keeps its exclusive look while dragged. Any other button shows pressed inside
    // its bounds and up outside them.
    const TepButtonState next = down_ ? bsExclusive : inside ? bsDown : bsUp;
    if (next != state_) {
        state_ = next;
        Redraw();
    }
}

void TepSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TEffectGControl::MouseUp(button, shift, x, y);
    if (!dragging_) return;
    dragging_ = false;
    const bool inside = Inside(x, y);
    face_.Hot = inside;
    // For an ungrouped button, MouseMove has already shown the up state when the release is
    // outside, so only an inside release needs a redraw.
    if (groupIndex_ == 0) {
        state_ = bsUp;
        if (inside) Redraw();
    } else if (inside) {
        // Toggles through SetDown, which may refuse to release a grouped button when AllowAllUp is
        // off.
        SetDown(!down_);
    } else if (down_) {
        state_ = bsExclusive;
        Redraw();
    }
    // Click, and its sound, follow only a release inside the bounds.
    if (inside) Click();
    UpdateTracking();
}

void TepSpeedButton::UpdateTracking()
{
    // Only flat buttons track the cursor after a release.
    if (!flat_ || !Enabled() || !Parent()) return;
    const TPoint p = Parent()->ScreenToClient(CurrentBackend().CursorPos());
    const bool under = Parent()->ControlAtPos(p, false) == this;
    // Hot is set to the opposite of the test so that the CM_MOUSEENTER or CM_MOUSELEAVE handler
    // below always sees a change, redraws and, on enter, plays the active sound.
    face_.Hot = !under;
    Perform(under ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

void TepSpeedButton::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDBLCLK:
        TEffectGControl::Dispatch(m);
        // A double click fires DblClick only on a button that is down.
        if (down_) DblClick();
        return;
    case CM_BUTTONPRESSED: {
        auto* sender = reinterpret_cast<TepSpeedButton*>(m.LParam);
        if (int(m.WParam) != groupIndex_ || sender == this || !sender) return;
        // Another button in this group went down, so this one pops up. A broadcast from an up
        // sender only shares AllowAllUp across the group.
        if (sender->down_ && down_) {
            down_ = false;
            state_ = bsUp;
            Redraw();
        }
        allowAllUp_ = sender->allowAllUp_;
        return;
    }
    case CM_DIALOGCHAR: {
        const char16_t accel = AcceleratorOf(Caption());
        const char16_t key = char16_t(m.WParam);
        // Keys below 0x80 also match the accelerator in lower case; a match clicks the button and
        // marks the message as handled.
        if (accel && Enabled() && (key == accel || (key < 0x80 && std::tolower(key) == accel))) {
            Click();
            m.Result = 1;
            return;
        }
        TEffectGControl::Dispatch(m);
        return;
    }
    case CM_ENABLEDCHANGED:
        TEffectGControl::Dispatch(m);
        UpdateTracking();
        Redraw();
        return;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
        TEffectGControl::Dispatch(m);
        Redraw();
        return;
    case CM_MOUSEENTER:
        TEffectGControl::Dispatch(m);
        if (!face_.Hot && Enabled()) {
            face_.Hot = true;
            Redraw();
            PlaySoundOf(face_.ActiveSound);
        }
        return;
    case CM_MOUSELEAVE:
        TEffectGControl::Dispatch(m);
        // The hot look stays while a drag is in progress, so leaving with the button held keeps
        // its highlight.
        if (face_.Hot && Enabled() && !dragging_) {
            face_.Hot = false;
            Redraw();
        }
        return;
    default:
        TEffectGControl::Dispatch(m);
    }
}

void TepSpeedButton::Notification(TComponent* component, TOperation operation)
{
    TEffectGControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == face_.ActiveSound) face_.ActiveSound = nullptr;
    if (component == face_.ClickSound) face_.ClickSound = nullptr;
}

void TepSpeedButton::DoEffect(TEffectBmp& effect)
{
    // Without a gradient, a transparent button with MiddleTransparent is tinted with Color. With a
    // gradient, the colour follows the hot state.
    if (!gradEffect_ && Transparent() && middleTransparent_)
        effect.BlendColor(Color());
    else if (gradEffect_)
        effect.Gradient(CurrentGradColor(), gradKind_);
}

void TepSpeedButton::PaintContent()
{
    TCanvas* c = Offscreen();
    const int w = Width(), h = Height();
    // A transparent gradient is painted straight over the background instead of going through
    // ApplyEffect.
    if (Transparent() && middleTransparent_ && gradEffect_)
        PaintGradientOverBackground(
            *OffscreenBitmap(), w, h, Color(), CurrentGradColor(), gradKind_);
    else
        ApplyEffect();

    if (!Enabled()) {
        state_ = bsDisabled;
        face_.Hot = false;
    } else if (state_ == bsDisabled) {
        // On re-enabling, a down grouped button returns to exclusive and any other button returns
        // to up.
        state_ = down_ && groupIndex_ != 0 ? bsExclusive : bsUp;
    }
    const bool sunk = state_ == bsDown || state_ == bsExclusive;

    TRect r{0, 0, w, h};
    // A flat button draws a one-pixel ring only when sunk or hot. A normal one always draws
    // FrameWidth rings, with inner and outer colours swapped when sunk. Shrinking r keeps the
    // pattern inside the ring.
    if (flat_) {
        if (sunk) {
            DrawFrame(c, r, outerColor_, 1, innerColor_);
            r.Inflate(-1, -1);
        } else if (face_.Hot && state_ != bsDisabled) {
            DrawFrame(c, r, innerColor_, 1, outerColor_);
        }
    } else if (!sunk) {
        DrawFrame(c, r, innerColor_, frameWidth_, outerColor_);
    } else {
        DrawFrame(c, r, outerColor_, frameWidth_, innerColor_);
        r.Inflate(-frameWidth_, -frameWidth_);
    }

    if (!Transparent() && !gradEffect_ && state_ == bsExclusive && !face_.Hot) {
        TCanvas* p = pattern_->Canvas();
        p->Brush().SetColor(Color());
        p->FillRect(TRect{0, 0, 8, 8});
        for (int y = 0; y < 8; ++y)
            for (int x = y % 2; x < 8; x += 2) p->SetPixels(x, y, patternColor_);
        c->FillRect(r, CreatePatternBrush(*pattern_));
    }

    const int th = c->TextHeight(Caption());
    const int tw = c->TextWidth(Caption());
    const TBitmap& glyph = *face_.Glyph;
    const int gw = glyph.Width() / face_.NumGlyphs;
    TGlyphLayout at = CalcGlyphLayout(
        face_.Layout, TRect{0, 0, w, h}, gw, glyph.Height(), tw, th, face_.Spacing, face_.Margin);
    // A sunk button nudges glyph and caption one pixel only when it has a visible frame.
    if (sunk && (frameWidth_ != 0 || flat_)) {
        at.Glyph = TPoint{at.Glyph.X + 1, at.Glyph.Y + 1};
        at.Caption = TPoint{at.Caption.X + 1, at.Caption.Y + 1};
    }
    face_.GlyphPos = at.Glyph;
    face_.CaptionPos = at.Caption;

    if (glyph.Width() > 0 && glyph.Height() > 0) {
        // The strip frame is 1 for normal, 3 for pressed when there are at least 4 frames, 2 for
        // hot when there are more than 2, and the last frame for disabled. With 2 frames, a
        // disabled button uses frame 2.
        int index = 1;
        if (sunk && face_.NumGlyphs >= 4)
            index = 3;
        else if (face_.Hot && face_.NumGlyphs > 2)
            index = 2;
        else if (!Enabled())
            index = face_.NumGlyphs;
        DrawStripGlyph(c, at.Glyph.X, at.Glyph.Y, face_.NumGlyphs, index, glyph);
    }

    c->Brush().SetStyle(bsClear);
    if (face_.Hot) c->Font().SetColor(face_.ActiveTextColor);
    c->TextOut(at.Caption.X, at.Caption.Y, Caption());
    c->Brush().SetStyle(bsSolid);
}
