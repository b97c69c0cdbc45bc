/*
 * Declares the speed button's state enum and its properties. Almost every visual setter goes
 * through Store, which writes and redraws without comparing; SetFlat, SetMargin and SetSpacing
 * compare first. Glyph, layout, spacing, margin, sounds, hot flag and computed positions all live
 * in face_, which PaintContent reads and rewrites on each paint, while down_, groupIndex_ and
 * allowAllUp_ carry the group behaviour.
 */
#pragma once
// TepSpeedButton: the skinned tool and tab button. Painted through the off-screen
// pipeline with a gradient or a half-transparent tint, two-colour frame rings, a glyph
// strip of up to four images (normal, hot, pressed, disabled) and a caption. It can stay
// down; buttons with the same GroupIndex on one parent form an exclusive group.

#include <memory>

#include "controls/EffectControl.h"

// bsDown is the transient pressed look during a drag, and bsExclusive marks a button that stays
// down.
enum TepButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TepSpeedButton : public TEffectGControl {
public:
    explicit TepSpeedButton(TComponent* owner);

    TColor ActiveGradColor() const { return activeGradColor_; }
    void SetActiveGradColor(TColor v) { Store(activeGradColor_, v); }
    TColor GradColor() const { return gradColor_; }
    void SetGradColor(TColor v) { Store(gradColor_, v); }
    bool GradEffect() const { return gradEffect_; }
    void SetGradEffect(bool v) { Store(gradEffect_, v); }
    TGradKind GradKind() const { return gradKind_; }
    void SetGradKind(TGradKind v) { Store(gradKind_, v); }
    bool MiddleTransparent() const { return middleTransparent_; }
    void SetMiddleTransparent(bool v) { Store(middleTransparent_, v); }
    TColor ActiveTextColor() const { return face_.ActiveTextColor; }
    void SetActiveTextColor(TColor v) { Store(face_.ActiveTextColor, v); }
    TLayout Layout() const { return face_.Layout; }
    void SetLayout(TLayout v) { Store(face_.Layout, v); }
    int NumGlyphs() const { return face_.NumGlyphs; }
    // The count is clamped to 1..4: 0 becomes 1 and 6 becomes 4, which matches the frame indices
    // PaintContent picks.
    void SetNumGlyphs(int v) { Store(face_.NumGlyphs, v < 1 ? 1 : v > 4 ? 4 : v); }
    TBitmap& Glyph() { return *face_.Glyph; }
    void SetGlyph(const TBitmap& glyph);
    int FrameWidth() const { return frameWidth_; }
    // Frame width is clamped to 0..255. At 0 a non-flat sunk button draws no offset for glyph and
    // caption.
    void SetFrameWidth(int v) { Store(frameWidth_, v < 0 ? 0 : v > 255 ? 255 : v); }
    TColor InnerColor() const { return innerColor_; }
    void SetInnerColor(TColor v) { Store(innerColor_, v); }
    TColor OuterColor() const { return outerColor_; }
    void SetOuterColor(TColor v) { Store(outerColor_, v); }
    TColor PatternColor() const { return patternColor_; }
    void SetPatternColor(TColor v) { Store(patternColor_, v); }
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    int Margin() const { return face_.Margin; }
    void SetMargin(int v);
    int Spacing() const { return face_.Spacing; }
    void SetSpacing(int v);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    bool Down() const { return down_; }
    void SetDown(bool v);
    TepWavePlayer* ClickSound() const { return face_.ClickSound; }
    void SetClickSound(TepWavePlayer* player);
    TepWavePlayer* ActiveSound() const { return face_.ActiveSound; }
    void SetActiveSound(TepWavePlayer* player);

    TepButtonState State() const { return state_; }
    bool Hot() const { return face_.Hot; }
    void Click() override;

protected:
    void PaintContent() override;
    void DoEffect(TEffectBmp& effect) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Redraws even when the value is unchanged.
    template <class T> void Store(T& field, T value)
    {
        field = value;
        Redraw();
    }
    void AnnounceToGroup();
    void UpdateTracking();
    bool Inside(int x, int y) const;
    // The hot state picks ActiveGradColor over GradColor for both DoEffect and the transparent
    // gradient path.
    TColor CurrentGradColor() const { return face_.Hot ? activeGradColor_ : gradColor_; }

    TColor activeGradColor_ = 0;
    TColor gradColor_ = 0;
    bool gradEffect_ = false;
    TGradKind gradKind_ = gdRight;
    bool middleTransparent_ = false;
    int frameWidth_ = 0;
    TColor innerColor_ = clBtnHighlight;
    TColor outerColor_ = clBtnShadow;
    TColor patternColor_ = clWhite;
    bool flat_ = false;
    bool allowAllUp_ = false;
    int groupIndex_ = 0;
    bool down_ = false;
    // True from a left press until its release; MouseMove and MouseUp ignore the mouse otherwise.
    bool dragging_ = false;
    TepButtonState state_ = bsUp;
    TButtonFace face_;
    // An 8 by 8 bitmap, repainted each time the exclusive pattern is drawn.
    std::unique_ptr<TBitmap> pattern_;
};
