/*
 * Each setter passes its field and the new value to SetAndChange. Paired light and shadow values
 * sit in two-element arrays, reached through an index masked to 0 or 1. The Fx class stores its
 * angle and origin beside the inherited fields, and its Assign copies them after CopyCaption.
 */
#pragma once
// Caption effect settings: TVfx3DCaption (3D, shadow, outline and extrusion styles) and
// TVfxFxCaption, which adds rotation and the text origin the measuring routine computes.

#include <cstdint>
#include <string>

#include "controls/VfxDrawTypes.h"
#include "controls/VfxObject.h"
#include "platform/graphics/Color.h"

class TVfx3DCaption : public TVfxObject {
public:
    TVfx3DCaption() = default;

    TVfxDisabledStyle DisabledStyle() const { return disabledStyle_; }
    void SetDisabledStyle(TVfxDisabledStyle v) { SetAndChange(disabledStyle_, v); }
    uint8_t LightDepth() const { return depth_[0]; }
    uint8_t ShadowDepth() const { return depth_[1]; }
    // The index is masked with & 1, so any index lands in the array: 0 picks light and 1 picks
    // shadow, while 2 wraps to light and 3 to shadow.
    void SetDepth(int index, uint8_t v) { SetAndChange(depth_[index & 1], v); }
    void SetLightDepth(uint8_t v) { SetDepth(0, v); }
    void SetShadowDepth(uint8_t v) { SetDepth(1, v); }
    TColor LightColor() const { return color_[0]; }
    TColor ShadowColor() const { return color_[1]; }
    void SetColor(int index, TColor v) { SetAndChange(color_[index & 1], v); }
    void SetLightColor(TColor v) { SetColor(0, v); }
    void SetShadowColor(TColor v) { SetColor(1, v); }
    TVfxThreeDStyle Style() const { return style_; }
    void SetStyle(TVfxThreeDStyle v) { SetAndChange(style_, v); }
    TVfxThreeDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TVfxThreeDOrientation v) { SetAndChange(orientation_, v); }
    int32_t Tracing() const { return tracing_; }
    void SetTracing(int32_t v) { SetAndChange(tracing_, v); }

    void Assign(TPersistent* source) override;
    std::string GetDescription() const override;

protected:
    // Copies every base field without calling Change, so a subclass's Assign can add its own
    // fields and then call Change just once.
    void CopyCaption(const TVfx3DCaption& source);

    TVfxDisabledStyle disabledStyle_ = dsAuto;
    // In both depth_ and color_, index 0 holds the light side and index 1 the shadow side.
    uint8_t depth_[2] = {1, 1};
    TColor color_[2] = {clBtnHighlight, clBtnShadow};
    TVfxThreeDStyle style_ = tdNone;
    TVfxThreeDOrientation orientation_ = toTopLeft;
    int32_t tracing_ = 0;
};

// Adds a rotation angle and a text origin. Its Assign copies these on top of CopyCaption, and its
// GetDescription appends the angle.
class TVfxFxCaption : public TVfx3DCaption {
public:
    uint16_t Angle() const { return angle_; }
    void SetAngle(uint16_t degrees);  // 0..360; 360 is stored as 0
    uint16_t PosX() const { return pos_[0]; }
    uint16_t PosY() const { return pos_[1]; }
    void SetPos(int index, uint16_t v) { SetAndChange(pos_[index & 1], v); }
    // Silent: the measuring routine sets the origin while painting.
    void SetPosition(uint16_t x, uint16_t y);

    void Assign(TPersistent* source) override;
    std::string GetDescription() const override;

private:
    uint16_t angle_ = 0;
    // pos_[0] is the x origin and pos_[1] the y origin; SetPos masks its index with & 1 as well.
    uint16_t pos_[2] = {0, 0};
};
