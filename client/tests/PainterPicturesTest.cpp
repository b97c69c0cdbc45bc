// The pictures the painter draws from: stone sprites and masks of every cell size, the
// board texture, the edge strips and the button glyphs.
#include <cmath>

#include "client/tests/PainterTestSupport.h"
#include "resources/pictures/PicturesInternal.h"

using namespace painter_test;

TEST(PainterPictures, EverySpriteSizeExists)
{
    for (const char* kind : {"bs", "ws", "ts", "bm", "wm", "tm"})
        for (int cell = kSpriteMinCell; cell <= kSpriteMaxCell; ++cell) {
            const std::string name = kind + std::to_string(cell);
            ASSERT_TRUE(HasResourceBitmap(name)) << name;
            const TBitmap& b = SharedResourceBitmap(name);
            EXPECT_EQ(b.Width(), cell) << name;
            EXPECT_EQ(b.Height(), cell) << name;
        }
}

TEST(PainterPictures, UnknownNamesAreRefused)
{
    for (const char* name : {"bs9", "bs60", "bs09", "xs25", "bs", "img", "img6", "img-1", "img056",
             "", "based2", "bs25x", "img99999"}) {
        EXPECT_FALSE(HasResourceBitmap(name)) << name;
        EXPECT_THROW(ResourceBitmap(name), EResNotFound) << name;
    }
    // Resource names are case-insensitive.
    EXPECT_TRUE(HasResourceBitmap("BS25"));
    EXPECT_TRUE(HasResourceBitmap("Based"));
    TBitmap b;
    LoadResourceBitmap(b, "WM40");
    EXPECT_EQ(b.Width(), 40);
}

TEST(PainterPictures, SpriteIsBlackWhereTheMaskIsTransparent)
{
    for (const char* kind : {"b", "w", "t"})
        for (int cell : {10, 11, 24, 25, 40, 50, 59}) {
            const TBitmap& sprite =
                SharedResourceBitmap(std::string(kind) + "s" + std::to_string(cell));
            const TBitmap& mask =
                SharedResourceBitmap(std::string(kind) + "m" + std::to_string(cell));
            int owned = 0;
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    const COLORREF m = mask.GetPixel(x, y);
                    ASSERT_TRUE(m == RGB(0, 0, 0) || m == RGB(255, 255, 255)) << kind << cell;
                    if (m == RGB(255, 255, 255))
                        ASSERT_EQ(sprite.GetPixel(x, y), RGB(0, 0, 0));
                    else
                        ++owned;
                }
            // The stone fills most of its cell and leaves its corners free.
            EXPECT_GT(owned, cell * cell * 6 / 10) << kind << cell;
            EXPECT_EQ(mask.GetPixel(0, 0), RGB(255, 255, 255));
            EXPECT_EQ(mask.GetPixel(cell - 1, cell - 1), RGB(255, 255, 255));
            EXPECT_EQ(mask.GetPixel(cell / 2, cell / 2), RGB(0, 0, 0));
        }
}

TEST(PainterPictures, StonesAreShadedAndSymmetricAcrossTheLightAxis)
{
    const int cell = 50;
    const TBitmap& black = SharedResourceBitmap("bs50");
    const TBitmap& white = SharedResourceBitmap("ws50");
    // Lit from the upper left: brighter there than at the lower right.
    EXPECT_GT(Luma(black.GetPixel(17, 17)), Luma(black.GetPixel(33, 33)));
    EXPECT_GT(Luma(white.GetPixel(15, 15)), Luma(white.GetPixel(36, 36)));
    EXPECT_LT(Luma(black.GetPixel(25, 25)), 110);
    EXPECT_GT(Luma(white.GetPixel(25, 25)), 190);
    // The rim is antialiased: coverage steps between wood and stone.
    int partial = 0;
    for (int x = 0; x < cell; ++x) {
        const int l = Luma(black.GetPixel(x, 25));
        partial += l > 60 && l < 140;
    }
    EXPECT_GT(partial, 0);
}

TEST(PainterPictures, GeneratedTheSameEveryTime)
{
    const TBitmap a = pictures::MakeStoneSprite(pictures::StoneKind::White, 33);
    const TBitmap b = pictures::MakeStoneSprite(pictures::StoneKind::White, 33);
    EXPECT_EQ(DiffCount(a, b, Rect(0, 0, 33, 33)), 0);
    const TBitmap e1 = pictures::MakeEdgeStrip(true), e2 = pictures::MakeEdgeStrip(true);
    EXPECT_EQ(DiffCount(e1, e2, Rect(0, 0, 10, 12)), 0);
}

TEST(PainterPictures, TextureTilesWithoutASeam)
{
    const TBitmap& t = SharedResourceBitmap("based");
    ASSERT_GE(t.Width(), 256);
    ASSERT_GE(t.Height(), 256);
    // Across the wrap, neighbouring pixels differ no more than neighbours inside do.
    auto step = [&](int x0, int y0, int x1, int y1) {
        return MaxChannelDiff(t.GetPixel(x0, y0), t.GetPixel(x1, y1));
    };
    // The grain runs down the board, so a whole column pair shares its phase: the step
    // across the wrap is compared with the largest step between neighbours inside.
    double insideX = 0, seamX = 0, insideY = 0, seamY = 0;
    for (int x = 0; x + 1 < t.Width(); ++x) {
        double sum = 0;
        for (int y = 0; y < t.Height(); ++y) sum += step(x, y, x + 1, y);
        insideX = std::max(insideX, sum);
    }
    for (int y = 0; y < t.Height(); ++y) seamX += step(t.Width() - 1, y, 0, y);
    for (int y = 0; y + 1 < t.Height(); ++y) {
        double sum = 0;
        for (int x = 0; x < t.Width(); ++x) sum += step(x, y, x, y + 1);
        insideY = std::max(insideY, sum);
    }
    for (int x = 0; x < t.Width(); ++x) seamY += step(x, t.Height() - 1, x, 0);
    EXPECT_LE(seamX, insideX);
    EXPECT_LE(seamY, insideY);
    // A warm wood: red over green over blue.
    const COLORREF mean = pictures::BoardTextureMean();
    EXPECT_GT(GetRValue(mean), GetGValue(mean));
    EXPECT_GT(GetGValue(mean), GetBValue(mean));
}

// The review look's strip fades into its surround; the normal look's stays a deep
// shadow, for its grey coordinates stand on it (their contrast: PainterBoard tests).
TEST(PainterPictures, EdgeStripsShadowTheBoard)
{
    for (bool review : {false, true}) {
        const TBitmap& e = SharedResourceBitmap(review ? "gedge" : "bedge");
        ASSERT_EQ(e.Width(), 10);
        ASSERT_EQ(e.Height(), 12);
        const COLORREF surround = ColorToRgbValue(review ? kReviewSurround : kNormalSurround);
        if (review) {
            EXPECT_LE(MaxChannelDiff(e.GetPixel(9, 11), surround), 2);
            EXPECT_LE(MaxChannelDiff(e.GetPixel(9, 4), surround), 2);
        } else {
            EXPECT_LT(Luma(e.GetPixel(9, 11)), Luma(surround) / 3);
            EXPECT_LT(Luma(e.GetPixel(9, 4)), Luma(surround) / 3);
        }
        // Next to the board it is darker: the board's side and its shadow.
        EXPECT_LT(Luma(e.GetPixel(4, 4)), Luma(surround)) << review;
    }
}

TEST(PainterPictures, GlyphsWithTheirTransparentCorner)
{
    for (int n : {1, 2, 3, 4, 5, 20, 21, 22, 23, 24, 29, 30, 31, 50, 51, 52, 53, 54, 55}) {
        const std::string name = "img" + std::to_string(n);
        ASSERT_TRUE(HasResourceBitmap(name)) << name;
        const TBitmap& g = SharedResourceBitmap(name);
        ASSERT_GT(g.Width(), 0);
        EXPECT_EQ(g.GetPixel(0, g.Height() - 1), RGB(255, 0, 255)) << name;
        int ink = 0;
        for (int y = 0; y < g.Height(); ++y)
            for (int x = 0; x < g.Width(); ++x) ink += g.GetPixel(x, y) != RGB(255, 0, 255);
        EXPECT_GT(ink, 4) << name;
    }
    // The tab strip holds four states side by side.
    const TBitmap& tabs = SharedResourceBitmap("img30");
    EXPECT_EQ(tabs.Width(), 4 * tabs.Height());
    const TBitmap& photo = SharedResourceBitmap("img0");
    EXPECT_EQ(photo.Width(), 67);
    EXPECT_EQ(photo.Height(), 85);
    // ... and the installer's 19 explorer menu pictures with its combo arrow.
    EXPECT_EQ(ResourceBitmapNames().size(), 3u + 2u + 6u * 50u + 20u + 20u);
}
