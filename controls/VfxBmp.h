#pragma once
// Pixel routines for 24- and 32-bit bitmaps. Channels are blue, green, red in memory; a
// fourth byte is left alone. Rectangles include their left and top edge and exclude
// their right and bottom edge; a target point gives where the rectangle's top-left pixel
// goes. Only pixels that lie inside the source and whose destination lies inside the
// target are touched, so a rectangle or point out of range never reaches past a bitmap.
// Source and target may be the same bitmap.

#include <string>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

KESTRUN_DECLARE_EXCEPTION(EVfxWrongPixelFormat, Exception);

// True for 24- and 32-bit bitmaps; otherwise raises EVfxWrongPixelFormat
// "Wrong PixelFormat in <name> bitmap!".
bool VfxCheckPixelFormat(const TBitmap& bitmap, const std::string& name);
// 3 for 24 bits, 4 for 32 bits, else 0 (and false).
bool VfxBytesPerPixel(const TBitmap& bitmap, int& count);

// For a source of another depth the target becomes a copy of the source and nothing else
// happens; otherwise the target takes the source's pixel format first.
// g = R(0.30 red) + R(0.59 green) + R(0.11 blue), each product rounded to the nearest
// integer, halves to even; all three channels become g.
void VfxBmpGrayScale(TBitmap& source, const TRect& rect, TBitmap& target, TPoint point);
void VfxBmpFlipVertical(TBitmap& source, const TRect& rect, TBitmap& target, TPoint point);
void VfxBmpFlipHorizontal(TBitmap& source, const TRect& rect, TBitmap& target, TPoint point);
void VfxBmpInvert(TBitmap& source, const TRect& rect, TBitmap& target, TPoint point);
// Each channel + offset, clamped to 0..255.
void VfxBmpBrightness(
    TBitmap& source, const TRect& rect, TBitmap& target, int offset, TPoint point);

// Each channel of the target becomes s2 + R((s1 - s2) x alpha) (kept to 0..255), s1 from
// source1 inside rect, s2 from source2 at the same offset from source2Point, written at
// the same offset from targetPoint. The three bitmaps must be 24 or 32 bits
// (EVfxWrongPixelFormat naming "Source 1", "Source 2" or "Target"); the target takes
// source1's pixel format first.
void VfxBmpAlphaBlend(TBitmap& source1, TBitmap& source2, const TRect& rect, TPoint targetPoint,
    float alpha, TBitmap& target, TPoint source2Point);
