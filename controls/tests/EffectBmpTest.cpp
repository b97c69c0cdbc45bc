/*
 * Checks the effect bitmap's row layout, blending and averaging, its gradient ramps in each
 * direction and on degenerate sizes, and the drawing helpers: raised frames, glyphs cut from a
 * strip, and transparent copies. Each case builds solid 24-bit bitmaps with Filled and reads
 * pixels back, through PixelOf for effect bitmaps and through GetPixel for plain ones.
 */
#include <gtest/gtest.h>

#include "controls/DrawUtils.h"
#include "controls/EffectBmp.h"

namespace {

TBitmap Filled(int w, int h, TColor c)
{
    TBitmap b(w, h, pf24bit);
    b.Canvas()->Brush().SetColor(c);
    b.Canvas()->FillRect(TRect{0, 0, w, h});
    return b;
}

COLORREF PixelOf(const TEffectBmp& e, int x, int y) { return e.Handle().GetPixel(x, y); }

// Rows hold 3 bytes per pixel, padded to a multiple of four: 5 pixels take 15 bytes, stored as 16,
// while 4 pixels take exactly 12. Size is stride times height, 16 * 2 = 32.
TEST(EffectBmp, RowStrideIsRoundedToFourBytes)
{
    EXPECT_EQ(TEffectBmp(Filled(5, 2, clBlack)).Stride(), 16);
    EXPECT_EQ(TEffectBmp(Filled(4, 2, clBlack)).Stride(), 12);
    EXPECT_EQ(TEffectBmp(Filled(5, 2, clBlack)).Size(), 32);
}

TEST(EffectBmp, BlendAndAverage)
{
    TEffectBmp e(Filled(3, 3, clBlack));
    // Blending white into black halves each channel, 255 / 2 giving 127.
    e.BlendColor(clWhite);
    EXPECT_EQ(PixelOf(e, 1, 1), RGB(127, 127, 127));
    TEffectBmp other(Filled(4, 3, clWhite));
    // A bitmap of a different size leaves the pixels unchanged.
    e.Average(other);  // another size: unchanged
    EXPECT_EQ(PixelOf(e, 1, 1), RGB(127, 127, 127));
    TEffectBmp same(Filled(3, 3, RGB(255, 1, 0)));
    // Averaging truncates: (127 + 255) / 2 = 191, (127 + 1) / 2 = 64, and (127 + 0) / 2 = 63.5
    // becomes 63.
    e.Average(same);
    EXPECT_EQ(PixelOf(e, 2, 2), RGB(191, 64, 63));
}

TEST(EffectBmp, GradientRamps)
{
    const COLORREF px = RGB(100, 100, 100), col = RGB(201, 0, 0);
    const COLORREF mean = RGB(150, 50, 50);  // 150.5 and 50 rounded to even
    TEffectBmp left(Filled(3, 1, TColor(px)));
    // gdLeft puts the full colour on column 0 and the bitmap's own colour on the last column, with
    // column 1 halfway between.
    left.Gradient(TColor(col), gdLeft);
    EXPECT_EQ(PixelOf(left, 0, 0), col);
    EXPECT_EQ(PixelOf(left, 1, 0), mean);
    EXPECT_EQ(PixelOf(left, 2, 0), px);

    TEffectBmp center(Filled(5, 2, TColor(px)));
    // At width 5 the colour covers columns 2 and 3, the midpoint falls on columns 1 and 4, and
    // column 0 keeps the pixel's own colour.
    center.Gradient(TColor(col), gdVCenter);
    EXPECT_EQ(PixelOf(center, 2, 0), col);
    EXPECT_EQ(PixelOf(center, 3, 1), col);
    EXPECT_EQ(PixelOf(center, 1, 0), mean);
    EXPECT_EQ(PixelOf(center, 4, 0), mean);
    EXPECT_EQ(PixelOf(center, 0, 0), px);

    // An even width: the far edge is capped at the pixel itself, never beyond it.
    TEffectBmp even(Filled(4, 1, TColor(px)));
    even.Gradient(TColor(col), gdVCenter);
    EXPECT_EQ(PixelOf(even, 0, 0), px);
    EXPECT_EQ(PixelOf(even, 1, 0), px);
    EXPECT_EQ(PixelOf(even, 2, 0), col);

    TEffectBmp bottom(Filled(1, 3, TColor(px)));
    // gdBottom ramps by rows: the colour on the last row, the bitmap's own colour on the first.
    bottom.Gradient(TColor(col), gdBottom);
    EXPECT_EQ(PixelOf(bottom, 0, 2), col);
    EXPECT_EQ(PixelOf(bottom, 0, 0), px);
}

TEST(EffectBmp, DegenerateSizesDrawWithoutFailing)
{
    // Every kind must run on one-pixel, single-row, single-column and empty bitmaps, and a single
    // pixel takes the full colour whatever the kind.
    for (TGradKind k : {gdRight, gdLeft, gdTop, gdBottom, gdVCenter, gdHCenter})
        for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {1, 5}, {5, 1}, {0, 0}}) {
            TEffectBmp e(Filled(w, h, clBlack));
            e.Gradient(clWhite, k);
            if (w == 1 && h == 1) {
                EXPECT_EQ(PixelOf(e, 0, 0), RGB(255, 255, 255)) << k << " " << w << "x" << h;
            }
        }
}

TEST(DrawUtils, FrameRingsRaisedAndEmpty)
{
    TBitmap b = Filled(10, 8, clBlack);
    // Two rings of width 2: white on the top and left, red on the bottom and right, leaving the
    // interior from (2, 2) black.
    DrawFrame(b.Canvas(), TRect{0, 0, 10, 8}, clWhite, 2, clRed);
    EXPECT_EQ(b.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(b.GetPixel(8, 0), RGB(255, 255, 255));
    EXPECT_EQ(b.GetPixel(9, 0), RGB(255, 0, 0));  // top-right corner belongs to the dark side
    EXPECT_EQ(b.GetPixel(0, 7), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(b.GetPixel(8, 6), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(2, 2), RGB(0, 0, 0));
    TBitmap none = Filled(4, 4, clBlack);
    // A frame width of 0 draws nothing.
    DrawFrame(none.Canvas(), TRect{0, 0, 4, 4}, clWhite, 0, clRed);
    EXPECT_EQ(none.GetPixel(0, 0), RGB(0, 0, 0));
}

// Each 16 x 16 glyph has its own background (blue 200, red 10 * g) and a green centre of 60 * g,
// so a pixel read back tells which glyph was drawn.
TBitmap FourGlyphStrip()
{
    TBitmap s(64, 16, pf24bit);
    for (int g = 0; g < 4; ++g) {
        s.Canvas()->Brush().SetColor(TColor(RGB(10 * g, 0, 200)));  // each glyph's own key
        s.Canvas()->FillRect(TRect{16 * g, 0, 16 * g + 16, 16});
        s.Canvas()->Brush().SetColor(TColor(RGB(0, 60 * g, 0)));
        s.Canvas()->FillRect(TRect{16 * g + 4, 4, 16 * g + 12, 12});
    }
    return s;
}

TEST(DrawUtils, StripGlyphTakesItsColumnsAndOwnKey)
{
    TBitmap target = Filled(20, 20, clWhite);
    // Index 3 of 4 draws the third glyph: its centre at (10, 10) reads green 120, so indices count
    // from 1.
    DrawStripGlyph(target.Canvas(), 2, 2, 4, 3, FourGlyphStrip());
    EXPECT_EQ(target.GetPixel(2, 2), RGB(255, 255, 255));  // the key colour left out
    EXPECT_EQ(target.GetPixel(2 + 8, 2 + 8), RGB(0, 120, 0));
    // The glyph is 16 wide, so column 18 lies past it and stays white.
    EXPECT_EQ(target.GetPixel(2 + 16, 2 + 8), RGB(255, 255, 255));
}

TEST(DrawUtils, BadStripsDrawNothing)
{
    TBitmap narrow(3, 4, pf24bit);
    narrow.Canvas()->Brush().SetColor(clRed);
    narrow.Canvas()->FillRect(TRect{0, 0, 3, 4});
    // Zero glyphs, a 3-pixel strip split four ways, index 3 of 2, and index 0 each leave the whole
    // target white.
    for (auto [count, index] : {std::pair{0, 1}, {4, 1}, {2, 3}, {2, 0}}) {
        TBitmap target = Filled(8, 8, clWhite);
        DrawStripGlyph(target.Canvas(), 0, 0, count, index, count == 4 ? narrow : FourGlyphStrip());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(target.GetPixel(x, y), RGB(255, 255, 255));
    }
}

TEST(DrawUtils, TransparentCopyWritesOnlyTheDestination)
{
    TBitmap src = Filled(16, 16, clRed);
    src.SetPixel(0, 0, RGB(0, 0, 255));
    TBitmap target = Filled(20, 20, clWhite);
    // Destination smaller than the source: nothing beyond 4 x 4 is touched.
    DrawTransparentBitmap(target.Canvas(), src, 1, 1, RGB(0, 0, 255), TRect{}, 4, 4);
    // The blue source pixel matches the key and is skipped, so the target keeps its white at (1,
    // 1).
    EXPECT_EQ(target.GetPixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(target.GetPixel(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(target.GetPixel(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(target.GetPixel(10, 2), RGB(255, 255, 255));
    // A source rectangle beyond the bitmap is cut to it; off-target drawing is clipped.
    DrawTransparentBitmap(target.Canvas(), src, 15, 15, clNone, TRect{10, 10, 40, 40}, 0, 0);
    // The source is cut to columns 10 to 15 and drawn from (15, 15), so (19, 19) receives red from
    // source pixel (14, 14).
    EXPECT_EQ(target.GetPixel(19, 19), RGB(255, 0, 0));
}

}  // namespace
