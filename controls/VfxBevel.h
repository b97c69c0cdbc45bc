#pragma once
// The border a label, panel or ticker publishes as Bevel: custom two-colour bands, one of
// the fifteen standard border styles, system edges on chosen sides, or the plain window
// border. It knows its width, gives the inner rectangle and paints itself.

#include <algorithm>
#include <cstdint>
#include <string>

#include "controls/VfxDrawTypes.h"
#include "controls/VfxObject.h"
#include "platform/graphics/Canvas.h"

enum TVfxBevelMode { bmCustom, bmStandard, bmEdge, bmWindows };
enum TVfxEdgeStyle {
    etRaisedInner,
    etRaisedOuter,
    etSunkenInner,
    etSunkenOuter,
    etBump,
    etEtched,
    etRaised,
    etSunken
};
enum TVfxFrameSide { fsBottom, fsLeft, fsRight, fsTop };
using TVfxFrameSides = uint8_t;  // bit (1 << TVfxFrameSide)
inline constexpr TVfxFrameSides kVfxAllSides = 0x0F;
inline constexpr bool VfxHasSide(TVfxFrameSides sides, TVfxFrameSide side)
{
    return sides & (1u << side);
}

class TVfxBevel : public TVfxObject {
public:
    TVfxBevel();

    TVfxBevelStyle StyleInner() const { return styleInner_; }
    TVfxBevelStyle StyleOuter() const { return styleOuter_; }
    // TVfxBevelStyle::bvShadow is both sides or neither: choosing it sets the other side to it, leaving it
    // sets the other side to TVfxBevelStyle::bvNone.
    void SetStyleInner(TVfxBevelStyle v) { SetCoupled(styleInner_, styleOuter_, v); }
    void SetStyleOuter(TVfxBevelStyle v) { SetCoupled(styleOuter_, styleInner_, v); }
    uint8_t WidthInner() const { return widthInner_; }
    void SetWidthInner(uint8_t v) { SetAndChange(widthInner_, std::min<uint8_t>(v, 50)); }
    uint8_t WidthOuter() const { return widthOuter_; }
    void SetWidthOuter(uint8_t v) { SetAndChange(widthOuter_, std::min<uint8_t>(v, 50)); }
    uint8_t BorderInnerWidth() const { return borderInnerWidth_; }
    void SetBorderInnerWidth(uint8_t v) { SetAndChange(borderInnerWidth_, v); }
    uint8_t BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(uint8_t v) { SetAndChange(borderWidth_, v); }
    TVfxFrameSides BorderSides() const { return borderSides_; }
    void SetBorderSides(TVfxFrameSides v)
    {
        SetAndChange(borderSides_, static_cast<TVfxFrameSides>(v & kVfxAllSides));
    }
    TVfxEdgeStyle EdgeStyle() const { return edgeStyle_; }
    void SetEdgeStyle(TVfxEdgeStyle v) { SetAndChange(edgeStyle_, v); }
    // Indexed: 0 BorderColor, 1 LightColor, 2 ShadowColor.
    TColor GetColor(int index) const { return colors_[index % 3]; }
    void SetColor(int index, TColor v) { SetAndChange(colors_[index % 3], v); }
    TColor BorderColor() const { return colors_[0]; }
    TColor LightColor() const { return colors_[1]; }
    TColor ShadowColor() const { return colors_[2]; }
    TVfxBevelMode Mode() const { return mode_; }
    void SetMode(TVfxBevelMode v) { SetAndChange(mode_, v); }
    TVfxBorderStyle StandardStyle() const { return standardStyle_; }
    void SetStandardStyle(TVfxBorderStyle v);  // Change only in bmStandard
    bool WindowedOwner() const { return windowedOwner_; }
    void SetWindowedOwner(bool v) { SetAndChange(windowedOwner_, v); }

    int TotalWidth() const { return totalWidth_; }
    int TotalWidthWithShadow() const { return shadowWidth_; }

    void Change() override;  // recomputes the widths first
    void Assign(TPersistent* source) override;
    std::string GetDescription() const override;
    TRect GetClientRect(const TRect& rect) const;
    // Paints the bevel in rect and returns the inner rectangle.
    TRect PaintBevel(TCanvas& canvas, const TRect& rect, bool transparent) const;

private:
    void SetCoupled(TVfxBevelStyle& side, TVfxBevelStyle& other, TVfxBevelStyle v);
    void ComputeWidths();
    void PaintBand(TCanvas& canvas, TRect& rect, int width, bool transparent) const;

    TVfxBevelStyle styleInner_ = TVfxBevelStyle::bvNone;
    TVfxBevelStyle styleOuter_ = TVfxBevelStyle::bvNone;
    uint8_t widthInner_ = 1;
    uint8_t widthOuter_ = 1;
    uint8_t borderInnerWidth_ = 0;
    uint8_t borderWidth_ = 0;
    TVfxFrameSides borderSides_ = kVfxAllSides;
    TVfxEdgeStyle edgeStyle_ = etEtched;
    int totalWidth_ = 0;
    int shadowWidth_ = 0;
    TColor colors_[3] = {clBtnFace, clBtnHighlight, clBtnShadow};
    TVfxBevelMode mode_ = bmCustom;
    bool windowedOwner_ = false;
    TVfxBorderStyle standardStyle_ = lsSingleLowered;
};

// Hit-test codes of a point against a border of the given width around rect.
int VfxBorderHitTest(TPoint point, const TRect& rect, int width);
