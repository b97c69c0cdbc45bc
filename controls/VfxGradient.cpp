/*
 * Holds gradient settings and the colour ramp built from them. The ramp runs either from Color to
 * the end colour in ColorCount steps, or through the user colour list, and an optional palette can
 * be made from it. Change rebuilds the ramp before notifying, so every change that reaches Change
 * leaves colors_ in step with the settings.
 */
#include "controls/VfxGradient.h"

#include <algorithm>

#include "platform/ui/Filer.h"

namespace {

const char* const kGradientText[] = {"horizontal", "vertical", "square", "elliptic", "top left",
    "top right", "bottom left", "bottom right", "top left diag", "top right diag"};

}  // namespace

TVfxGradient::TVfxGradient() { Rebuild(); }

void TVfxGradient::SetColorCount(uint8_t v)
{
    // The count is held to 2..236, so 1 becomes 2 and 250 becomes 236.
    SetAndChange(colorCount_, std::clamp<uint8_t>(v, 2, 236));
}

void TVfxGradient::SetColor(TColor v)
{
    if (v == color_) return;
    color_ = v;
    Rebuild();
    Change();
}

void TVfxGradient::Rebuild()
{
    palette_.reset();
    colors_.clear();
    if (twoColors_) {
        VfxFillGradientColors(color_, endColor_, colorCount_, true, &colors_);
    } else if (userColors_.size() > 1) {
        // Segments below two colours have no ramp of their own: each pair gets at least two.
        const int n = static_cast<int>(userColors_.size());
        // Each adjacent pair gets colorCount_ / n steps: with 16 steps and 3 colours that is 5 per
        // pair, while with 10 colours it is 1, raised to 2.
        const int segment = std::max(2, colorCount_ / n);
        for (int i = 0; i + 1 < n; ++i)
            VfxFillGradientColors(userColors_[static_cast<size_t>(i)],
                userColors_[static_cast<size_t>(i + 1)], segment, i == 0, &colors_);
    }
    // The palette is made only when palette realization is on, and stays cleared from above
    // otherwise.
    if (paletteRealize_) palette_ = VfxCreatePaletteFromList(&colors_);
}

void TVfxGradient::Change()
{
    Rebuild();
    TVfxObject::Change();
}

void TVfxGradient::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TVfxGradient*>(source);
    if (!s) {
        TVfxObject::Assign(source);
        return;
    }
    BeginUpdate();
    colorCount_ = s->colorCount_;
    color_ = s->color_;
    style_ = s->style_;
    endColor_ = s->endColor_;
    paletteRealize_ = s->paletteRealize_;
    twoColors_ = s->twoColors_;
    userColors_ = s->userColors_;
    EndUpdate(true);
}

void TVfxGradient::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        "ColorList",
        [this](TReader& reader) {
            // A read list replaces the current user colours; the list is written only when it is
            // non-empty.
            userColors_.clear();
            BeginUpdate();
            reader.ReadListBegin();
            while (!reader.EndOfList()) userColors_.push_back(reader.ReadInteger32());
            reader.ReadListEnd();
            EndUpdate(true);
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (TColor c : userColors_) writer.WriteInteger(c);
            writer.WriteListEnd();
        },
        !userColors_.empty());
}

std::string TVfxGradient::GetDescription() const
{
    return std::string(kGradientText[style_]) + ", Col: " + std::to_string(colorCount_) +
        (twoColors_ ? ", 2 col mode" : ", mult. col mode");
}
