#pragma once
// Gradient settings: two colours (or a user list of colours) turned into a ramp of
// ColorCount colours, and optionally a palette. The ramp is rebuilt on every change, so
// it is current when OnChange runs.

#include <cstdint>
#include <string>
#include <vector>

#include "controls/VfxGradientFill.h"
#include "controls/VfxObject.h"

class TVfxGradient : public TVfxObject {
public:
    TVfxGradient();

    uint8_t ColorCount() const { return colorCount_; }
    void SetColorCount(uint8_t v);  // kept within 2..236
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    TColor EndColor() const { return endColor_; }
    void SetEndColor(TColor v) { SetAndChange(endColor_, v); }
    bool PaletteRealize() const { return paletteRealize_; }
    void SetPaletteRealize(bool v) { SetAndChange(paletteRealize_, v); }
    TVfxGradientStyle Style() const { return style_; }
    void SetStyle(TVfxGradientStyle v) { SetAndChange(style_, v); }
    bool TwoColors() const { return twoColors_; }
    void SetTwoColors(bool v) { SetAndChange(twoColors_, v); }
    // The colours of the multi-colour mode; call Change after editing.
    std::vector<TColor>& UserColors() { return userColors_; }

    const TVfxColorList& Colors() const { return colors_; }
    HPALETTE GetPalette() const { return palette_; }

    void Change() override;
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;  // "ColorList" when the user list is not empty
    std::string GetDescription() const override;

private:
    void Rebuild();

    uint8_t colorCount_ = 16;
    TColor color_ = 0xFF0000;
    TVfxColorList colors_;
    TColor endColor_ = 0;
    bool paletteRealize_ = false;
    HPALETTE palette_;
    TVfxGradientStyle style_ = gstVertical;
    std::vector<TColor> userColors_;
    bool twoColors_ = true;
};
