/*
 * Declares the focusable skinned push button; each style setter repaints through Store, while
 * margin and spacing go through checked setters.
 */
#pragma once
// TepFocusButton: the skinned push button of the dialogs. It takes the keyboard focus,
// shows a focus mark, and answers Space, Enter and its accelerator.

#include "controls/EffectControl.h"

class TepFocusButton : public TButtonCControl {
public:
    explicit TepFocusButton(TComponent* owner);
    bool ShowFocus() const { return showFocus_; }
    void SetShowFocus(bool v) { Store(showFocus_, v); }
    TColor ActiveGradColor() const { return activeGradColor_; }
    void SetActiveGradColor(TColor v) { Store(activeGradColor_, v); }
    TColor GradColor() const { return gradColor_; }
    void SetGradColor(TColor v) { Store(gradColor_, v); }
    bool GradEffect() const { return gradEffect_; }
    void SetGradEffect(bool v) { Store(gradEffect_, v); }
    TGradKind GradKind() const { return gradKind_; }
    void SetGradKind(TGradKind v) { Store(gradKind_, v); }
    int FrameWidth() const { return frameWidth_; }
    // Clamped to 0..50, so a frame width of -3 becomes 0 and 80 becomes 50.
    void SetFrameWidth(int v) { Store(frameWidth_, v < 0 ? 0 : v > 50 ? 50 : v); }
    bool MiddleTransparent() const { return middleTransparent_; }
    void SetMiddleTransparent(bool v) { Store(middleTransparent_, v); }
    TColor OuterColor() const { return outerColor_; }
    void SetOuterColor(TColor v) { Store(outerColor_, v); }
    TColor InnerColor() const { return innerColor_; }
    void SetInnerColor(TColor v) { Store(innerColor_, v); }
    int Margin() const { return face_.Margin; }
    void SetMargin(int v);
    int Spacing() const { return face_.Spacing; }
    void SetSpacing(int v);
    bool SpaceHeld() const { return spaceHeld_; }
    bool HasFocusMark() const { return focused_ && showFocus_; }

protected:
    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    void PaintContent() override;
    void DoEffect(TEffectBmp& effect) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyUp(uint16_t& key, TShiftState shift) override;

private:
    // Assigns and repaints immediately, even when the value is unchanged.
    template <class T> void Store(T& field, T value)
    {
        field = value;
        Repaint();
    }
    void UpdateHotFromCursor();
    // The gradient colour switches to ActiveGradColor while the button is hot.
    TColor CurrentGradColor() const { return face_.Hot ? activeGradColor_ : gradColor_; }

    bool showFocus_ = true;
    TColor activeGradColor_ = 0;
    TColor gradColor_ = 0;
    bool gradEffect_ = false;
    TGradKind gradKind_ = gdRight;
    int frameWidth_ = 1;
    bool middleTransparent_ = false;
    TColor outerColor_ = clBtnShadow;
    TColor innerColor_ = clBtnHighlight;
    // Kept up to date from CM_FOCUSCHANGED rather than by asking the window, and gates both the
    // focus mark and the Enter key.
    bool focused_ = false;
    // Set while a Space press that started on this button is held; it blocks mouse presses and
    // hover changes until release or focus loss.
    bool spaceHeld_ = false;
    // True only during the SetFocus call made for a mouse press, so any CN_COMMAND arriving
    // meanwhile is swallowed.
    bool clickingToFocus_ = false;
};

// Caption width as drawn with "&" prefixes: the accelerator marks take no room.
int PrefixedTextWidth(TCanvas* canvas, const std::string& caption);
