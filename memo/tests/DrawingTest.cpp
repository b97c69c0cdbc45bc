// The memo's drawing helpers on a bitmap.
#include <gtest/gtest.h>

#include "memo/TextDrawing.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

TEST(MemoDrawing, ClampPointTo16Bits)
{
    EXPECT_EQ(ClampPoint({40000, -40000}), (TPoint{32767, -32768}));
    EXPECT_EQ(ClampPoint({5, 6}), (TPoint{5, 6}));
}

TEST(MemoDrawing, WavyLineRisesAndFallsEveryTwoPixels)
{
    TBitmap bmp(20, 8, pf24bit);
    TCanvas& c = *bmp.Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect(TRect{0, 0, 20, 8});
    c.Pen().SetColor(clBlack);
    DrawWavyLine(c, 0, 9, 2);
    // Pen from (0,4) up to (2,2), down to (4,4), up to (6,2), down to (8,4), cut at x 9.
    EXPECT_EQ(c.Pixels(0, 4), 0u);
    EXPECT_EQ(c.Pixels(1, 3), 0u);
    EXPECT_EQ(c.Pixels(2, 2), 0u);
    EXPECT_EQ(c.Pixels(3, 3), 0u);
    EXPECT_EQ(c.Pixels(4, 4), 0u);
    EXPECT_EQ(c.Pixels(6, 2), 0u);
    EXPECT_NE(c.Pixels(2, 4), 0u);
    EXPECT_NE(c.Pixels(12, 3), 0u);  // nothing past x1
}

TEST(MemoDrawing, ChunksSumAndSkipFarLeft)
{
    TBitmap bmp(200, 30, pf24bit);
    TCanvas& c = *bmp.Canvas();
    std::u16string text(50, u'm');
    int32_t whole = c.GetTextExtentPoint32W(text).cx;
    EXPECT_EQ(ChunkedTextWidth(c, text, 7), whole);  // advances are additive
    EXPECT_EQ(DrawTextChunked(c, 10, 5, text, 8, 1000), 10 + whole);
    // Starting far left, the pen still ends where the whole text ends.
    EXPECT_EQ(DrawTextChunked(c, -20000, 5, text, 8, 1000), -20000 + whole);
    // Drawing stops once the pen passes the right edge.
    EXPECT_LT(DrawTextChunked(c, 0, 5, text, 4, 20), whole);
    // Right to left ends at the pen and starts the text's width before it.
    EXPECT_EQ(DrawTextChunked(c, 150, 5, u"abc", 2, 1000, true),
        150 - c.GetTextExtentPoint32W(u"abc").cx);
}
