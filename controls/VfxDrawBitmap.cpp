/*
 * Draws a bitmap or a canvas area into a target rectangle, steered by a word of placement and
 * transparency flags. VfxDrawBitmap and VfxDrawBitmapAligned take a whole bitmap and pass it
 * either as a source canvas or, for brush copy, as the bitmap itself. Both reach VfxDrawBitmapExt,
 * the first by way of VfxDrawBitmapClipped, which saves the DC and may clip. VfxDrawBitmapExt
 * either tiles the target with source-sized cells or asks Place for one rectangle. CopyCell then
 * chooses brush copy, an explicit mask, a colour-key mask built by VfxMakeColorMask, or a plain
 * stretch copy.
 */
#include "controls/VfxDrawBitmap.h"

#include <memory>

#include "controls/VfxUtils.h"
#include "platform/core/Numeric.h"

namespace {

// The placed rectangle by the placement flags; empty when the source has no pixels.
TRect Place(const TRect& rect, int w, int h, uint32_t flags)
{
    const int L = rect.Left, T = rect.Top, W = rect.Width(), H = rect.Height();
    // An empty result makes VfxDrawBitmapExt report the whole target as used and draw nothing. The
    // check also keeps the divisions by w and h below off zero.
    if (w <= 0 || h <= 0) return {};
    // Centre wins over stretch when both are set. For a target 100 wide and a source 40 wide, the
    // left edge is L + 30. A source larger than the target gets a negative offset and overhangs
    // both sides equally.
    if (flags & kVfxDrawCenter) return Bounds(L + (W - w) / 2, T + (H - h) / 2, w, h);
    if (flags & kVfxDrawStretch) {
        const bool keepH = flags & kVfxDrawKeepHeight, keepW = flags & kVfxDrawKeepWidth;
        if (keepH && keepW) {
            TRect fit;
            VfxFitRect(Rect(0, 0, w, h), rect, fit);
            return fit;
        }
        // The target height is filled and the width is scaled by the same ratio. A 30x10 source in
        // a target 50 high becomes 150 wide, so the width may exceed the target.
        if (keepH) return Bounds(L, T, static_cast<int>(Round(static_cast<double>(w) * H / h)), H);
        // The mirror case: the width fills the target, so a 30x10 source in a target 60 wide
        // becomes 20 high.
        if (keepW) return Bounds(L, T, W, static_cast<int>(Round(static_cast<double>(h) * W / w)));
        // Stretch with neither keep flag fills the target exactly, so the aspect ratio may change.
        return rect;
    }
    // With no placement flag the source keeps its natural size at the top-left. Pixels past the
    // target are drawn unless the canvas is clipped.
    return Bounds(L, T, w, h);
}

void CopyCell(TCanvas& canvas, const TRect& d, TCanvas* source, TBitmap* bitmapOrMask,
    const HPALETTE& palette, TColor color, uint32_t flags, const TRect& s)
{
    const int sw = s.Width(), sh = s.Height();
    // Brush copy uses bitmapOrMask as the picture itself. Its transparent-colour pixels are
    // painted with a brush of color.
    if (flags & kVfxDrawBrushCopy) {
        if (!bitmapOrMask) return;
        canvas.Brush().SetColor(color);
        canvas.BrushCopy(d, *bitmapOrMask, s, bitmapOrMask->TransparentColor());
        return;
    }
    // AND with the mask blanks the pixels the picture will cover, then OR adds the picture. This
    // only works where the picture is black in its transparent parts.
    auto masked = [&](TBitmap& mask, TCanvas& picture, const TRect& ps) {
        // A monochrome mask blitted onto a colour canvas maps 1 bits to the background colour and
        // 0 bits to the text colour. White and black make that map exact, and the old colours are
        // restored afterwards.
        const COLORREF bk = canvas.SetBkColor(RGB(255, 255, 255));
        const COLORREF text = canvas.SetTextColor(RGB(0, 0, 0));
        canvas.StretchBltBitmap(d.Left, d.Top, d.Width(), d.Height(), mask, ps.Left, ps.Top,
            ps.Width(), ps.Height(), SRCAND);
        canvas.StretchBlt(d.Left, d.Top, d.Width(), d.Height(), &picture, ps.Left, ps.Top,
            ps.Width(), ps.Height(), SRCPAINT);
        canvas.SetBkColor(bk);
        canvas.SetTextColor(text);
    };
    // Masked drawing needs both a mask and a picture canvas. Without either, the code falls
    // through to the colour-key or plain copy.
    if ((flags & kVfxDrawMasked) && bitmapOrMask && source) {
        masked(*bitmapOrMask, *source, s);
        return;
    }
    if (!source) return;
    // The temporary image and mask are only the size of s, so they are read from (0, 0) rather
    // than from s's own origin.
    if (flags & kVfxDrawColorKey) {
        TBitmap image, mask;
        VfxMakeColorMask(*source, s, mask, color, image);
        if (palette) image.Canvas()->SelectPalette(palette, false);
        masked(mask, *image.Canvas(), Rect(0, 0, sw, sh));
        return;
    }
    // No transparency flag applies, so this is an opaque stretch of the source area.
    canvas.StretchBlt(d.Left, d.Top, d.Width(), d.Height(), source, s.Left, s.Top, sw, sh, SRCCOPY);
}

}  // namespace

void VfxFillBitmapRect(TBitmap& bitmap, const TRect& rect, TColor color)
{
    TCanvas* c = bitmap.Canvas();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(color);
    c->FillRect(rect);
}

// The area is first copied into a 24-bit image that the mask and the blend can work on.
void VfxMakeColorMask(
    TCanvas& source, const TRect& rect, TBitmap& mask, TColor transparent, TBitmap& image)
{
    const int w = rect.Width(), h = rect.Height();
    image.SetPixelFormat(pf24bit);
    image.SetSize(w, h);
    image.Canvas()->BitBlt(0, 0, w, h, &source, rect.Left, rect.Top, SRCCOPY);
    mask.SetMonochrome(true);
    mask.SetSize(w, h);
    // In a colour-to-monochrome blit, pixels equal to the background colour become 1. This sets a
    // 1 bit wherever the transparent colour was.
    image.Canvas()->SetBkColor(static_cast<COLORREF>(ColorToRGB(transparent)));
    mask.Canvas()->BitBlt(0, 0, w, h, image.Canvas(), 0, 0, SRCCOPY);
    // With a black background and white text the mask maps back as transparent to black and
    // everything else to white. The AND therefore blacks out only the transparent pixels.
    const COLORREF bk = image.Canvas()->SetBkColor(RGB(0, 0, 0));
    const COLORREF text = image.Canvas()->SetTextColor(RGB(255, 255, 255));
    image.Canvas()->BitBlt(0, 0, w, h, mask.Canvas(), 0, 0, SRCAND);
    image.Canvas()->SetBkColor(bk);
    image.Canvas()->SetTextColor(text);
}

void VfxDrawBitmapExt(TCanvas& canvas, const TRect& rect, TCanvas* source, TRect& used,
    TBitmap* bitmapOrMask, const HPALETTE& palette, TColor color, uint32_t flags,
    const TRect& sourceRect)
{
    // used is cleared before the early return, so an empty target reports an empty used rectangle.
    used = {};
    if (rect.IsEmpty()) return;
    const int w = sourceRect.Width(), h = sourceRect.Height();
    if (flags & kVfxDrawTile) {
        // When tiling, used is always the whole target, even if the source is empty and nothing is
        // drawn.
        used = rect;
        if (w <= 0 || h <= 0) return;
        // The + 1 covers a partial last column and row. A target 100 wide with w = 40 gives 3
        // columns at 0, 40 and 80, the last overhanging by 20. At exactly 80 wide a third column
        // still lies wholly outside.
        const int columns = rect.Width() / w + 1, rows = rect.Height() / h + 1;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                CopyCell(canvas, Bounds(rect.Left + c * w, rect.Top + r * h, w, h), source,
                    bitmapOrMask, palette, color, flags, sourceRect);
        return;
    }
    const TRect placed = Place(rect, w, h, flags);
    used = placed.IsEmpty() ? rect : placed;
    if (placed.IsEmpty()) return;
    // COLORONCOLOR applies only to the single stretched placement and is restored afterwards. Tile
    // cells are copied at source size.
    const int mode = canvas.SetStretchBltMode(COLORONCOLOR);
    CopyCell(canvas, placed, source, bitmapOrMask, palette, color, flags, sourceRect);
    canvas.SetStretchBltMode(mode);
}

void VfxDrawBitmapClipped(TCanvas& canvas, const TRect& rect, TCanvas* source,
    TBitmap* bitmapOrMask, TColor color, uint32_t offset, uint32_t flags, const TRect& sourceRect)
{
    // SaveDC and RestoreDC confine the clip region to this call.
    const int saved = canvas.SaveDC();
    if (flags & kVfxDrawClip) {
        TRect clip = rect;
        // offset packs signed 16-bit moves, dx in the low word and dy in the high word. For
        // example, 0xFFFE0003 moves the clip by 3 right and 2 up.
        if (offset)
            clip.Offset(static_cast<int16_t>(offset & 0xFFFF), static_cast<int16_t>(offset >> 16));
        canvas.IntersectClipRect(clip.Left, clip.Top, clip.Right, clip.Bottom);
    }
    TRect used;
    VfxDrawBitmapExt(canvas, rect, source, used, bitmapOrMask, nullptr, color, flags, sourceRect);
    canvas.RestoreDC(saved);
}

void VfxDrawBitmap(TCanvas& canvas, const TRect& rect, TBitmap* bitmap, TColor color,
    uint32_t offset, uint32_t flags)
{
    if (!bitmap || bitmap->Canvas()->PenPos().X == -1) return;
    const TRect whole = Rect(0, 0, bitmap->Width(), bitmap->Height());
    // One of the source and bitmapOrMask is always null here, so kVfxDrawMasked has no effect
    // through this entry point.
    const bool brushCopy = flags & kVfxDrawBrushCopy;
    VfxDrawBitmapClipped(canvas, rect, brushCopy ? nullptr : bitmap->Canvas(),
        brushCopy ? bitmap : nullptr, color, offset, flags, whole);
}

void VfxDrawBitmapAligned(
    TCanvas& canvas, const TRect& rect, TBitmap* bitmap, TRect& used, TColor color, uint32_t flags)
{
    used = {};
    if (!bitmap || bitmap->Canvas()->PenPos().X == -1) return;
    const bool brushCopy = flags & kVfxDrawBrushCopy;
    VfxDrawBitmapExt(canvas, rect, brushCopy ? nullptr : bitmap->Canvas(), used,
        brushCopy ? bitmap : nullptr, nullptr, color, flags,
        Rect(0, 0, bitmap->Width(), bitmap->Height()));
}

void VfxGrabScreenRect(TBitmap& bitmap, const TRect& screenRect)
{
    // A reversed rectangle is clamped to a zero size rather than a negative one.
    bitmap.SetSize(std::max(0, screenRect.Width()), std::max(0, screenRect.Height()));
    VfxFillBitmapRect(bitmap, Rect(0, 0, bitmap.Width(), bitmap.Height()), clBackground);
}
