#pragma once
// Colour ramps, palettes, the ten gradient fill shapes and rectangle alignment.

#include <cstdint>
#include <vector>

#include "controls/VfxDrawTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GdiObjects.h"

using TVfxColorList = std::vector<COLORREF>;  // plain RGB values

// a * b / c truncated toward zero (the library's ramps and bands divide this way, so that
// three bands of 10 pixels are 0-3, 3-6, 6-10); 0 for c = 0.
int32_t VfxMulDiv(int32_t a, int32_t b, int32_t c);

// Each channel round(step * (end - start) / steps + start); start when steps is 0.
COLORREF VfxMixColors(TColor start, TColor end, int step, int steps);
// count entries from start to end (both through ColorToRGB), appended to list or
// replacing it (clear). An appended ramp leaves out its first colour, which ended the
// previous one. A ramp of one colour is the start colour.
void VfxFillGradientColors(TColor start, TColor end, int count, bool clear, TVfxColorList* list);
HPALETTE VfxCreatePaletteFromList(const TVfxColorList* list);  // nullptr for none or empty
// Fills rect with the list's colours in the style's shape; colour 0 ends innermost
// (leftmost for gstHorizontal). offset: low and high word move the clip rectangle.
void VfxGradientFill(TCanvas& canvas, const TRect& rect, TVfxGradientStyle style, uint32_t offset,
    uint32_t flags, const HPALETTE& palette, const TVfxColorList* list);
// inner's size placed in outer by the alignment.
void VfxAlignRect(TVfxAlignment align, const TRect& inner, const TRect& outer, TRect& result);
