/*
 * Checks region algebra and canvas drawing against exact results: combine modes, polygon and
 * ellipse hit tests, wide and inside-frame pens, pen mode against FillRect, brush origin,
 * per-character text advances and extents, DrawTextEx margins and tabs, device capabilities, and
 * coordinates near the int limits. Each test builds its own small bitmap and compares pixels,
 * often as Picture rows with one character per pixel.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/tests/GraphicsTestUtil.h"

using gtest_util::Picture;
using Pic = std::vector<std::string>;

namespace {

// The sum equals the covered area only when the rectangles do not overlap, which the OR case's 28
// (16 + 16 − 4) relies on.
int Area(const TRegion& r)
{
    int a = 0;
    for (const TRect& q : r.Rects()) a += q.Width() * q.Height();
    return a;
}

}  // namespace

TEST(Region, CombineModes)
{
    // Two 4x4 squares of area 16 overlap in the 2x2 square (2,2)-(4,4): AND keeps 4, OR gives 28,
    // DIFF cuts that corner and leaves an L of 12 whose box is still a's, XOR drops the overlap
    // from both for 24, and COPY returns a.
    const TRegion a(Rect(0, 0, 4, 4)), b(Rect(2, 2, 6, 6));
    struct Case {
        int mode;
        int area;
        TRect box;
        int kind;
    };
    const Case cases[] = {
        {RGN_AND, 4, Rect(2, 2, 4, 4), SIMPLEREGION},
        {RGN_OR, 28, Rect(0, 0, 6, 6), COMPLEXREGION},
        {RGN_DIFF, 12, Rect(0, 0, 4, 4), COMPLEXREGION},
        {RGN_XOR, 24, Rect(0, 0, 6, 6), COMPLEXREGION},
        {RGN_COPY, 16, Rect(0, 0, 4, 4), SIMPLEREGION},
    };
    for (const Case& c : cases) {
        const TRegion r = TRegion::Combine(a, b, c.mode);
        EXPECT_EQ(r.CheckConsistency(), "");
        EXPECT_EQ(Area(r), c.area) << c.mode;
        EXPECT_EQ(r.Box(), c.box) << c.mode;
        EXPECT_EQ(r.Kind(), c.kind) << c.mode;
    }
    EXPECT_EQ(TRegion::Combine(a, TRegion(Rect(10, 10, 12, 12)), RGN_AND).Kind(), NULLREGION);
    TRegion many;
    // Twenty 5x5 squares stepped one pixel down the diagonal: (22,22) lies in the squares for i =
    // 18 and 19, while (0,10) lies in none, since only i = 0 covers x = 0 and its rows stop at 5.
    for (int i = 0; i < 20; ++i) many.Add(Rect(i, i, i + 5, i + 5));
    EXPECT_EQ(many.CheckConsistency(), "");
    EXPECT_TRUE(many.Contains({22, 22}));
    EXPECT_FALSE(many.Contains({0, 10}));
}

TEST(Region, PolygonAndEllipseRegions)
{
    const TPoint tri[] = {{0, 0}, {8, 0}, {0, 8}};
    // Right triangle with legs of 8: (3,3) gives 3 + 3 < 8 and lies inside, while (6,6) gives 12 >
    // 8 and lies outside.
    const HRGN p = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_EQ(p->CheckConsistency(), "");
    EXPECT_TRUE(PtInRegion(p, 0, 0));
    EXPECT_TRUE(PtInRegion(p, 3, 3));
    EXPECT_FALSE(PtInRegion(p, 6, 6));
    const HRGN e = CreateEllipticRgn(0, 0, 10, 10);
    TRect box;
    EXPECT_EQ(GetRgnBox(e, box), COMPLEXREGION);
    EXPECT_EQ(box, Rect(0, 0, 10, 10));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    EXPECT_TRUE(PtInRegion(e, 5, 5));
}

TEST(Canvas, WidePenRectangleAndInsideFrame)
{
    TBitmap b(9, 9, pf32bit);
    TCanvas& c = *b.Canvas();
    // A 3-pixel pen centred on the outline of (2,2)-(7,7) reaches one pixel beyond it, so ink
    // spans 1 to 7 and only the centre (4,4) shows the red brush.
    c.Pen().SetWidth(3);
    c.Brush().SetColor(clRed);
    c.Rectangle(2, 2, 7, 7);
    EXPECT_EQ(Picture(b),
        (Pic{".........", ".#######.", ".#######.", ".#######.", ".###r###.", ".#######.",
            ".#######.", ".#######.", "........."}));
    TBitmap f(7, 7, pf32bit);
    // psInsideFrame keeps the 2-pixel pen inside the 7x7 rectangle, which leaves a red interior
    // covering pixels 2 to 4.
    f.Canvas()->Pen().SetStyle(psInsideFrame);
    f.Canvas()->Pen().SetWidth(2);
    f.Canvas()->Brush().SetColor(clRed);
    f.Canvas()->Rectangle(0, 0, 7, 7);
    EXPECT_EQ(Picture(f),
        (Pic{"#######", "#######", "##rrr##", "##rrr##", "##rrr##", "#######", "#######"}));
}

TEST(Canvas, FillRectIgnoresPenModeAndRectangleUsesIt)
{
    TBitmap b(4, 1, pf32bit);
    TCanvas& c = *b.Canvas();
    // FillRect paints columns 0-1 with the brush alone; the 1-pixel-high Rectangle is all outline,
    // and with pmNop it leaves columns 2-3 white.
    c.Pen().SetMode(pmNop);
    c.Brush().SetColor(clBlack);
    c.FillRect(Rect(0, 0, 2, 1));
    c.Rectangle(2, 0, 4, 1);
    EXPECT_EQ(Picture(b), (Pic{"##.."}));
}

TEST(Canvas, BrushOriginShiftsPatterns)
{
    TBitmap pat(2, 1, pf32bit);
    pat.SetPixel(0, 0, RGB(255, 0, 0));
    pat.SetPixel(1, 0, RGB(0, 0, 255));
    TBitmap b(4, 1, pf32bit);
    TCanvas& c = *b.Canvas();
    c.SelectBrush(CreatePatternBrush(pat));
    c.PatBlt(0, 0, 4, 1, PATCOPY);
    EXPECT_EQ(Picture(b), (Pic{"rbrb"}));
    c.SetBrushOrg({1, 0});
    c.PatBlt(0, 0, 4, 1, PATCOPY);
    EXPECT_EQ(Picture(b), (Pic{"brbr"}));
}

TEST(Text, CallerAdvancesAndExtentsPerCharacter)
{
    TBitmap b(120, 30, pf32bit);
    TCanvas& c = *b.Canvas();
    c.Font().SetName("Arial");
    c.Font().SetHeight(-14);
    c.SetBkMode(TRANSPARENT);
    const int dx[] = {30, 30, 30};
    c.SetTextAlign(TA_UPDATECP);
    c.MoveTo(0, 0);
    c.ExtTextOutW(0, 0, 0, nullptr, u"iii", dx);
    EXPECT_EQ(c.PenPos().X, 90);

    int fit = 0;
    std::vector<int> widths;
    // Exactly two characters fit within the width of "ab"; widths holds running totals, so entry 1
    // is the width of "ab" and entry 2 is the whole extent.
    const TSize ext = c.GetTextExtentExPointW(u"abc", c.TextWidth("ab"), &fit, &widths);
    EXPECT_EQ(fit, 2);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths[1], c.TextWidth("ab"));
    EXPECT_EQ(widths[2], ext.cx);
    int w[3];
    ASSERT_TRUE(c.GetCharWidth32('a', 'c', w));
    EXPECT_EQ(w[0] + w[1] + w[2], ext.cx);
}

TEST(Text, DrawTextExMarginsAndTabs)
{
    TBitmap b(10, 10, pf32bit);
    TCanvas& c = *b.Canvas();
    c.Font().SetName("Courier New");
    c.Font().SetHeight(-12);
    const int ave = c.GetTextMetrics().tmAveCharWidth;
    TDrawTextParams p;
    p.iLeftMargin = 3;
    p.iRightMargin = 4;
    TRect r = Rect(0, 0, 0, 0);
    c.DrawTextEx("ab", r, DT_CALCRECT | DT_SINGLELINE, &p);
    EXPECT_EQ(r.Right, 3 + c.TextWidth("ab") + 4);
    EXPECT_EQ(p.uiLengthDrawn, 2u);
    // The parameters are reset so the margins stay out of the tab case; iTabLength counts average
    // character widths, so 'b' starts at 4 x tmAveCharWidth.
    p = TDrawTextParams();
    p.iTabLength = 4;
    r = Rect(0, 0, 0, 0);
    c.DrawTextEx("a\tb", r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS, &p);
    EXPECT_EQ(r.Right, 4 * ave + c.TextWidth("b"));
}

TEST(Canvas, CompatibleObjectsAndDeviceCaps)
{
    TBitmap screen(10, 5, pf32bit);
    EXPECT_EQ(GetDeviceCaps(screen.Canvas(), BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen.Canvas(), HORZRES), 10);
    EXPECT_EQ(GetDeviceCaps(screen.Canvas(), LOGPIXELSY), 96);
    const TBitmap c = CreateCompatibleBitmap(screen.Canvas(), 3, 2);
    EXPECT_EQ(c.PixelFormat(), pf32bit);
    const uint8_t rows[4] = {0xA0, 0x00, 0x50, 0x00};  // word-aligned rows of a 3x2 mono bitmap
    const TBitmap m = CreateBitmap(3, 2, 1, 1, rows);
    EXPECT_EQ(Picture(m), (Pic{".#.", "#.#"}));
    auto mem = CreateCompatibleDC(screen.Canvas());
    EXPECT_EQ(mem->Bitmap(), nullptr);
    TPoint p[1] = {{5, 5}};
    screen.Canvas()->SetViewportOrg({2, 3});
    LPtoDP(screen.Canvas(), p, 1);
    EXPECT_EQ(p[0], Point(7, 8));
    DPtoLP(screen.Canvas(), p, 1);
    EXPECT_EQ(p[0], Point(5, 5));
}

TEST(Canvas, HugeCoordinatesStayCheap)
{
    TBitmap b(20, 20, pf32bit);
    TCanvas& c = *b.Canvas();
    // These endpoints lie 4e9 apart, more than an int holds, yet the clipped lines must still put
    // black pixels on row 10 and on the diagonal.
    c.MoveTo(-2000000000, 10);
    c.LineTo(2000000000, 10);
    EXPECT_EQ(b.GetPixel(5, 10), 0u);
    c.MoveTo(-1000000000, -1000000000);
    c.LineTo(1000000000, 1000000000);
    EXPECT_EQ(b.GetPixel(7, 7), 0u);
    c.Brush().SetColor(clRed);
    c.Ellipse(-1000000000, -1000000000, 1000000000, 1000000000);
    EXPECT_EQ(b.GetPixel(0, 0), RGB(255, 0, 0));
    TBitmap s(2, 2, pf32bit);
    c.StretchBlt(-1000000000, 0, 2000000000, 20, s.Canvas(), 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(b.GetPixel(0, 0), RGB(255, 255, 255));
    // The polygon and the distant text carry no assertions: they only have to return.
    const TPoint poly[] = {{-100000000, 0}, {100000000, 0}, {0, 100000000}};
    c.Polygon(poly, 3);
    const HRGN big = CreateEllipticRgn(-100000, -100000, 100000, 100000);
    EXPECT_TRUE(PtInRegion(big, 0, 0));
    c.Font().SetHeight(-20);
    c.TextOut(2000000000, 0, "far away");
}
