/*
 * Implements copying and text descriptions for the two caption effect classes. Assign copies every
 * caption field from a source of the same class and then calls Change once, and passes any other
 * source on to the base class. GetDescription shows the style's name in braces, and the Fx variant
 * adds the rotation angle to that text.
 */
#include "controls/Vfx3DCaption.h"

#include <algorithm>

namespace {

// Indexed directly by style_ in GetDescription, so there must be one entry for each
// TVfxThreeDStyle value, in the enum's order.
const char* const kStyleText[] = {"Disabled", "sunken", "raised", "sunken shadow", "raised shadow",
    "PColor sunken", "PColor raised", "shadow", "outline", "extrude", "extrude enh"};

}  // namespace

void TVfx3DCaption::CopyCaption(const TVfx3DCaption& s)
{
    disabledStyle_ = s.disabledStyle_;
    depth_[0] = s.depth_[0];
    depth_[1] = s.depth_[1];
    color_[0] = s.color_[0];
    color_[1] = s.color_[1];
    style_ = s.style_;
    orientation_ = s.orientation_;
    tracing_ = s.tracing_;
}

void TVfx3DCaption::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TVfx3DCaption*>(source)) {
        CopyCaption(*s);
        Change();
        return;
    }
    TVfxObject::Assign(source);
}

std::string TVfx3DCaption::GetDescription() const
{
    return std::string("{") + kStyleText[style_] + "}";
}

void TVfxFxCaption::SetAngle(uint16_t degrees)
{
    // Values above 360 are clamped to 360, which is then stored as 0; for example, 400 becomes 360
    // and then 0, while 359 is kept.
    degrees = std::min<uint16_t>(degrees, 360);
    if (degrees == 360) degrees = 0;
    SetAndChange(angle_, degrees);
}

void TVfxFxCaption::SetPosition(uint16_t x, uint16_t y)
{
    // The two position writes are grouped between BeginUpdate and EndUpdate(false), so the
    // measuring routine can set both coordinates as one step while painting.
    BeginUpdate();
    SetPos(0, x);
    SetPos(1, y);
    EndUpdate(false);
}

void TVfxFxCaption::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TVfxFxCaption*>(source)) {
        CopyCaption(*s);
        angle_ = s->angle_;
        pos_[0] = s->pos_[0];
        pos_[1] = s->pos_[1];
        Change();
        return;
    }
    TVfx3DCaption::Assign(source);
}

std::string TVfxFxCaption::GetDescription() const
{
    std::string text = TVfx3DCaption::GetDescription();
    // With no rotation the base text is returned unchanged. Otherwise the closing brace becomes a
    // comma: sunken at 45 gives "{sunken, rot: 45°}", and Disabled at 45 gives "{ rot: 45°}".
    if (angle_ == 0) return text;
    if (text == "{Disabled}")
        text = "{";
    else
        text.back() = ',';
    return text + " rot: " + std::to_string(angle_) + "\u00B0}";
}
