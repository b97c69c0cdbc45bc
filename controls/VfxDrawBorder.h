#pragma once
// Bevel bands, drop shadows and the fifteen standard border styles.

#include <cstdint>

#include "controls/VfxDrawTypes.h"
#include "platform/graphics/Canvas.h"

// A two-colour band of the given width; false (nothing drawn) for width 0, TVfxBevelStyle::bvNone and
// TVfxBevelStyle::bvShadow. The rectangle becomes the inner rectangle.
bool VfxDrawBorderStyle(
    TCanvas& canvas, TRect& rect, TVfxBevelStyle style, TColor light, TColor shadow, int width);
// A drop shadow of depth on the right and bottom, then frameWidth frames; the rectangle
// becomes the framed area's inside.
bool VfxDrawShadow(TCanvas& canvas, TRect& rect, TColor frame, TColor shadow, TColor corner,
    int depth, int frameWidth, bool transparent);
int VfxBorderStyleWidth(TVfxBorderStyle style);  // 0, 1 or 2
// Draws the style with the system edges, adding BF_ADJUST to extra; the rectangle moves in.
bool VfxDrawEdgeStyle(TCanvas& canvas, TRect& rect, TVfxBorderStyle style, uint32_t extra);
