#pragma once
// Drawing helpers of the skinned controls: the parent's picture under a transparent
// control, bevel rings, bitmaps with one colour left out, and one glyph of a strip.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Controls.h"

// Paints what lies behind `control` (its parent's own content and the non-windowed
// siblings beneath it) into canvas, whose coordinates are the control's client ones.
void DrawParentImage(TControl* control, TCanvas* canvas);

// `count` nested one-pixel rings inside rect: top and left edges in topLeft, bottom and
// right in bottomRight (light over dark looks raised, dark over light sunken).
void DrawFrame(TCanvas* canvas, TRect rect, TColor topLeft, int count, TColor bottomRight);

// Draws sourceRect of bitmap (the whole bitmap when that is empty) at x, y, stretched to
// destWidth x destHeight (0 = the source size), leaving out pixels of transparent (RGB).
// Only the destination area is ever written.
void DrawTransparentBitmap(HDC dc, const TBitmap& bitmap, int x, int y, COLORREF transparent,
    TRect sourceRect, int destWidth, int destHeight);

// clNone draws opaque; clDefault takes the bitmap's bottom-left pixel as transparent.
void DrawBitmapEx(TCanvas* canvas, int x, int y, TColor transparent, const TBitmap& bitmap,
    TRect sourceRect, int destWidth, int destHeight);
void DrawBitmap(TCanvas* canvas, int x, int y, TColor transparent, const TBitmap& bitmap);

// Glyph `index` (from 1) of a strip of `count` equal-width glyphs side by side, with the
// glyph's own bottom-left pixel transparent. A bad count or index draws nothing.
void DrawStripGlyph(TCanvas* canvas, int x, int y, int count, int index, const TBitmap& strip);

// Colour of the pixel at column 0 of the last row (black for an empty bitmap).
COLORREF BottomLeftPixel(const TBitmap& bitmap);
