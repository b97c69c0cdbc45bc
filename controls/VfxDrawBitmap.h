#pragma once
// Bitmap placement: normal, centred, stretched (kept height, kept width, fitted), tiled,
// transparent by colour key or brush copy, masked, palette-aware. A source of no pixels
// draws nothing.

#include <cstdint>

#include "controls/VfxDrawTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GdiObjects.h"

void VfxFillBitmapRect(TBitmap& bitmap, const TRect& rect, TColor color);
// image := the source area with the transparent colour's pixels black; mask := a
// monochrome mask, 1 where the transparent colour was.
void VfxMakeColorMask(
    TCanvas& source, const TRect& rect, TBitmap& mask, TColor transparent, TBitmap& image);
// bitmapOrMask is the picture for brush copy and the mask for masked drawing; source is
// the picture's canvas otherwise. used receives the placed rectangle (the whole target
// when nothing was placed).
void VfxDrawBitmapExt(TCanvas& canvas, const TRect& rect, TCanvas* source, TRect& used,
    TBitmap* bitmapOrMask, const HPALETTE& palette, TColor color, uint32_t flags,
    const TRect& sourceRect);
// As VfxDrawBitmapExt, clipped to rect (moved by offset's low and high words) when the
// clip flag is set.
void VfxDrawBitmapClipped(TCanvas& canvas, const TRect& rect, TCanvas* source,
    TBitmap* bitmapOrMask, TColor color, uint32_t offset, uint32_t flags, const TRect& sourceRect);
// The whole bitmap; nothing for a bitmap whose canvas pen stands at x = -1.
void VfxDrawBitmap(TCanvas& canvas, const TRect& rect, TBitmap* bitmap, TColor color,
    uint32_t offset, uint32_t flags);
void VfxDrawBitmapAligned(
    TCanvas& canvas, const TRect& rect, TBitmap* bitmap, TRect& used, TColor color, uint32_t flags);
// There is no screen to read back here: the bitmap takes the rectangle's size in the
// desktop colour.
void VfxGrabScreenRect(TBitmap& bitmap, const TRect& screenRect);
