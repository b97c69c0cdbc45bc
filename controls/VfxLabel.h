#pragma once
// The bevelled label of the family: TVfxBaseLabel holds what labels share (layout flags,
// auto size, twinkling), TVfxLabel draws its caption with a caption-effects object
// inside an optional bevel. Dialogs show their message text in one.

#include <cstdint>
#include <memory>
#include <string>

#include "controls/Vfx3DCaption.h"
#include "controls/VfxBevel.h"
#include "controls/VfxDrawTypes.h"
#include "controls/VfxGraphicControl.h"

class TVfxTimer;

enum TVfxLabelOption : uint8_t { loPathEllipsis = 1, loEndEllipsis = 2, loEditControl = 4 };
using TVfxLabelOptions = uint8_t;  // set of TVfxLabelOption bits

// DrawText placement flags of an alignment (left/centre/right, top/centre/bottom).
uint32_t VfxAlignmentFlags(TVfxAlignment alignment);
// DrawText flags of a set of label options.
uint32_t VfxLabelOptionFlags(TVfxLabelOptions options);

class TVfxBaseLabel : public TVfxBaseGraphicControl {
public:
    explicit TVfxBaseLabel(TComponent* owner);
    ~TVfxBaseLabel() override;

    TVfxAlignment Alignment() const { return alignment_; }
    void SetAlignment(TVfxAlignment value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool value);
    TVfxLabelOptions Options() const { return options_; }
    void SetOptions(TVfxLabelOptions value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);
    // The control the caption's accelerator focuses (not owned; forgotten when freed).
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* value);
    // On: the font's quality becomes antialiased; off: an antialiased font goes back to
    // the default quality (any other quality is kept).
    bool FontSmoothing() const { return fontSmoothing_; }
    void SetFontSmoothing(bool value);

    bool Twinkle() const { return twinkle_; }
    void SetTwinkle(bool value);
    // Milliseconds of each phase; they reach the timer clamped to 1..65535.
    int32_t TwinkleVisible() const { return twinkleVisible_; }
    void SetTwinkleVisible(int32_t value) { twinkleVisible_ = value; }
    int32_t TwinkleInVisible() const { return twinkleInVisible_; }
    void SetTwinkleInVisible(int32_t value) { twinkleInVisible_ = value; }
    TColor TwinkleColor() const { return twinkleColor_; }
    void SetTwinkleColor(TColor value) { twinkleColor_ = value; }
    bool UseGlobalTimer() const { return useGlobalTimer_; }
    void SetUseGlobalTimer(bool value) { useGlobalTimer_ = value; }
    bool VisiblePhase() const { return visiblePhase_; }

    void SetText(const std::string& text) override;
    void GetChange(TObject* sender) override;
    void Loaded() override;
    // Sizes the control to its caption (only unaligned, with AutoSize, not loading).
    virtual void AdjustSize() { }
    // The change handler of the font (sender nullptr) and of the caption objects (sender
    // the object): re-layout and redraw.
    virtual void FontChanged(TObject* sender);

protected:
    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    // The text format both paints use.
    uint32_t TextFormat(bool singleLine) const;
    bool ContentEmpty() const override { return Transparent() && Caption().empty(); }
    // AdjustSize's work: keeps the position and takes the measured caption's size.
    // extraWidth: added to the measured width (a status bar's label offset).
    void FitToCaption(TVfx3DCaption* caption, int margin, int extraWidth = 0);
    void FillUnlessTransparent(TCanvas& canvas);
    // Draws the caption in the visible phase, or in TwinkleColor in the invisible one.
    void DrawCaption(TCanvas& canvas, TVfx3DCaption* caption, const TRect* clip, uint32_t options,
        uint32_t format, const TRect& rect);
    void PhaseChange();

    bool painting_ = false;

private:
    // Gives the font a new description when its quality disagrees with FontSmoothing.
    void ApplyFontSmoothing();

    TVfxAlignment alignment_ = agTopLeft;
    bool autoSize_ = true;
    bool multiLine_ = false;
    TVfxLabelOptions options_ = 0;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
    bool fontSmoothing_ = false;
    bool twinkle_ = false;
    int32_t twinkleVisible_ = 700;
    int32_t twinkleInVisible_ = 700;
    TColor twinkleColor_ = clNone;
    bool useGlobalTimer_ = false;
    bool visiblePhase_ = true;
    std::unique_ptr<TVfxTimer> twinkleTimer_;
};

class TVfxLabel : public TVfxBaseLabel {
public:
    explicit TVfxLabel(TComponent* owner);
    ~TVfxLabel() override;

    TVfxBevel& Bevel() { return *bevel_; }
    void SetBevel(TVfxBevel& value) { bevel_->Assign(&value); }
    TVfxFxCaption& FontFX() { return *fontFX_; }
    void SetFontFX(TVfxFxCaption& value) { fontFX_->Assign(&value); }

    void AdjustSize() override;
    // A rotated caption needs an outline font: a bitmap font loses the angle, and a
    // rotation asked of one switches the font to "Arial".
    void FontChanged(TObject* sender) override;

protected:
    void Paint() override;

private:
    std::unique_ptr<TVfxBevel> bevel_;
    std::unique_ptr<TVfxFxCaption> fontFX_;
};
