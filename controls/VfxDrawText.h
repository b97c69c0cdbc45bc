#pragma once
// Caption text with 3D, shadow, outline and extrusion effects, optionally rotated, and
// its measuring.

#include <cstdint>
#include <string>

#include "controls/Vfx3DCaption.h"
#include "controls/VfxDrawTypes.h"
#include "platform/graphics/Canvas.h"

// Depth a style adds on the right and bottom when measured (L, L + S or S).
int VfxCaptionDepth(const TVfx3DCaption& caption);
// Draws text in rect with the caption's layers (once, plainly, without a caption).
// options: kVfxText* bits; format: DrawTextEx flags.
void VfxDrawTextExt(TCanvas& canvas, const std::string& text, const TVfx3DCaption* caption,
    const TRect* clip, uint32_t options, uint32_t format, const TRect& rect);
// The rectangle the text needs, grown by the style's depth and 2 x (margin + 1); a
// rotated TVfxFxCaption also gets the text origin (SetPosition).
void VfxMeasureText3D(const std::string& text, TVfx3DCaption* caption, TRect& rect, uint32_t format,
    int margin, bool showAccel, bool multiLine, const TFont& font);
void VfxDrawText3D(TCanvas& canvas, const std::string& text, TVfx3DCaption* caption,
    uint32_t format, int margin, bool showAccel, bool multiLine, const TFont& font, TRect& rect);
// Measures within bounds less one pixel on the right and aligns the result in bounds.
void VfxCalcTextRect3D(TVfxAlignment align, const std::string& text, TVfx3DCaption* caption,
    TRect& rect, uint32_t format, bool showAccel, bool multiLine, const TFont& font,
    const TRect& bounds);
int VfxGetTextWidth3D(const std::string& text, const TVfx3DCaption* caption, const TFont& font);
int VfxGetTextHeight3D(const TVfx3DCaption* caption, const TFont& font);
bool VfxIsTrueTypeFont(TCanvas& canvas);
