/*
 * Builds colour ramps by integer interpolation between two colours, turns a ramp into a GDI
 * palette, paints a ramp over a rectangle as bands or nested shapes, and places one rectangle
 * inside another by a nine-way alignment. VfxMulDiv is the shared arithmetic: ramp entries and
 * band edges are both computed as a*b/c, so neighbouring bands share their edge and leave no gap.
 * VfxGradientFill paints the list that VfxFillGradientColors produces, and with kVfxDrawPalette it
 * selects a palette such as the one VfxCreatePaletteFromList returns. The target's DC state is
 * saved before clipping and restored after drawing.
 */
#include "controls/VfxGradientFill.h"

#include <memory>

#include "platform/core/Numeric.h"

int32_t VfxMulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0) return 0;
    // The product is formed in 64 bits, so a*b cannot overflow before the division.
    return static_cast<int32_t>(static_cast<int64_t>(a) * b / c);
}

COLORREF VfxMixColors(TColor start, TColor end, int step, int steps)
{
    const COLORREF s = static_cast<COLORREF>(ColorToRGB(start));
    const COLORREF e = static_cast<COLORREF>(ColorToRGB(end));
    // Guards the division inside mix.
    if (steps == 0) return s;
    auto mix = [&](uint8_t a, uint8_t b) {
        // Channels are promoted to int, so a falling channel works too; for example 0 to 255 with
        // step 1 of 2 gives 127.5, which rounds to 128.
        return static_cast<uint8_t>(Round(static_cast<double>(step) * (b - a) / steps + a));
    };
    return RGB(mix(GetRValue(s), GetRValue(e)), mix(GetGValue(s), GetGValue(e)),
        mix(GetBValue(s), GetBValue(e)));
}

void VfxFillGradientColors(TColor start, TColor end, int count, bool clear, TVfxColorList* list)
{
    if (!list || count <= 0) return;
    if (clear) list->clear();
    const COLORREF s = static_cast<COLORREF>(ColorToRGB(start));
    const COLORREF e = static_cast<COLORREF>(ColorToRGB(end));
    // A replacing ramp of one colour holds the start colour; an appended one adds nothing, because
    // appending skips entry 0.
    if (count == 1) {
        if (clear) list->push_back(s);
        return;
    }
    // Entry n is a + n*(b-a)/(count-1), truncated toward zero; for 0 to 255 with count 4 this
    // gives 0, 85, 170 and 255, so the last entry is exactly the end colour.
    auto channel = [&](uint8_t a, uint8_t b, int n) {
        return static_cast<uint8_t>((a + VfxMulDiv(n, b - a, count - 1)) & 0xFF);
    };
    // Appending starts at n = 1, so it adds count-1 entries.
    for (int n = clear ? 0 : 1; n < count; ++n)
        list->push_back(RGB(channel(GetRValue(s), GetRValue(e), n),
            channel(GetGValue(s), GetGValue(e), n), channel(GetBValue(s), GetBValue(e), n)));
}

HPALETTE VfxCreatePaletteFromList(const TVfxColorList* list)
{
    if (!list || list->empty()) return nullptr;
    TLogPalette palette;
    palette.palVersion = 0x300;
    for (COLORREF c : *list)
        palette.entries.push_back({GetBValue(c), GetGValue(c), GetRValue(c), 4});
    return CreatePalette(palette);
}

void VfxGradientFill(TCanvas& target, const TRect& rect, TVfxGradientStyle style, uint32_t offset,
    uint32_t flags, const HPALETTE& palette, const TVfxColorList* list)
{
    if (!list || list->empty() || rect.IsEmpty()) return;
    const int N = static_cast<int>(list->size());
    const int W = rect.Width(), H = rect.Height();
    const bool offscreen = flags & kVfxDrawOffscreen;
    std::unique_ptr<TBitmap> buffer;
    TCanvas* canvas = &target;
    int L = rect.Left, T = rect.Top;
    // The shapes go into a W×H bitmap drawn at origin 0,0, which is copied to rect at the end.
    if (offscreen) {
        buffer = std::make_unique<TBitmap>(W, H, pf24bit);
        canvas = buffer->Canvas();
        L = T = 0;
    }
    const int saved = target.SaveDC();
    if (flags & kVfxDrawClip) {
        TRect clip = rect;
        // The low word is the x shift and the high word the y shift, both signed; offset
        // 0xFFFF0005 moves the clip 5 right and 1 up. Only the clip moves, not the fill.
        if (offset)
            clip.Offset(static_cast<int16_t>(offset & 0xFFFF), static_cast<int16_t>(offset >> 16));
        target.IntersectClipRect(clip.Left, clip.Top, clip.Right, clip.Bottom);
    }
    if (flags & kVfxDrawPalette) canvas->SelectPalette(palette, false);
    // With a clear pen, polygons and ellipses get no outline.
    canvas->Pen().SetStyle(psClear);
    canvas->Brush().SetStyle(bsSolid);
    const int cx = L + W / 2, cy = T + H / 2;
    auto brush = [&](int i) {
        canvas->Brush().SetColor(static_cast<TColor>((*list)[static_cast<size_t>(i)]));
    };

    // For W = 10 and N = 3 the band edges are 0, 3, 6 and 10.
    if (style == gstHorizontal) {
        for (int i = 0; i < N; ++i) {
            brush(i);
            canvas->FillRect(Rect(L + VfxMulDiv(i, W, N), T, L + VfxMulDiv(i + 1, W, N), T + H));
        }
    } else {
        // Shapes are painted from the last colour, the largest, down to colour 0, so each smaller
        // shape covers part of the one before. a and b grow with i: for W = 100 and N = 4, i = 0
        // gives a = 25 and i = 3 gives a = 100.
        for (int i = N - 1; i >= 0; --i) {
            brush(i);
            const int a = VfxMulDiv(i + 1, W, N), b = VfxMulDiv(i + 1, H, N);
            switch (style) {
            case gstVertical:
                canvas->FillRect(Rect(L, T + VfxMulDiv(i, H, N), L + W, T + b));
                break;
            case gstSquare:
                canvas->FillRect(Rect(cx - a / 2, cy - b / 2, cx + a / 2 + 2, cy + b / 2 + 2));
                break;
            case gstElliptic: {
                // The largest ellipse has radii W/1.4 and H/1.4; since 0.49 + 0.49 < 1 in the
                // ellipse equation, it also covers the rectangle's corners.
                const int ra = static_cast<int>(Round(a / 1.4)),
                          rb = static_cast<int>(Round(b / 1.4));
                canvas->Ellipse(cx - ra, cy - rb, cx + ra, cy + rb);
                break;
            }
            case gstTopLeft:
                canvas->FillRect(Rect(L, T, L + a, T + b));
                break;
            case gstTopRight:
                canvas->FillRect(Rect(L + W - a, T, L + W, T + b));
                break;
            case gstBottomLeft:
                canvas->FillRect(Rect(L, T + H - b, L + a, T + H));
                break;
            case gstBottomRight:
                canvas->FillRect(Rect(L + W - a, T + H - b, L + W, T + H));
                break;
            case gstTopLeftDiagonal:
                // The legs are 2a and 2b, so the largest triangle's hypotenuse passes through the
                // opposite corner and the triangle covers the whole rectangle.
                canvas->Polygon({{L, T}, {L + 2 * a, T}, {L, T + 2 * b}});
                break;
            case gstTopRightDiagonal:
                canvas->Polygon({{L + W, T}, {L + W - 2 * a, T}, {L + W, T + 2 * b}});
                break;
            // Handled by the branch above; never reached here.
            case gstHorizontal:
                break;
            }
        }
    }
    canvas->Pen().SetStyle(psSolid);
    if (offscreen) target.BitBltBitmap(rect.Left, rect.Top, W, H, *buffer, 0, 0, SRCCOPY);
    target.RestoreDC(saved);
}

void VfxAlignRect(TVfxAlignment align, const TRect& inner, const TRect& outer, TRect& result)
{
    const int w = inner.Width(), h = inner.Height();
    const int W = outer.Width(), H = outer.Height();
    // The alignment's ordinal is read as a 3×3 grid: ordinal % 3 picks the column (left, centred,
    // right) and ordinal / 3 the row. Ordinal 4 places a 20×10 inner in a 100×50 outer at offset
    // 40, 20.
    const int column = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
    const int x = column == 0 ? 0 : column == 1 ? (W - w) / 2 : W - w;
    const int y = row == 0 ? 0 : row == 1 ? (H - h) / 2 : H - h;
    // Only inner's size is used, not its position; an inner larger than outer gets a negative
    // offset.
    result = Bounds(outer.Left + x, outer.Top + y, w, h);
}
