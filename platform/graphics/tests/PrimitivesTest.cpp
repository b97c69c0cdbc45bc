/*
 * Tests the canvas primitives on small fresh bitmaps, mostly by comparing the whole surface with a
 * text picture from Picture (rows top to bottom, one character per pixel) or by counting pixels of
 * one colour. Covered are colour constants, lines, rectangles, ellipses, polygons, raster
 * operations and blits across depths, clipping and origins, saved state, pen and brush styles,
 * scrolling, edges, transparency, change notification and paths. The expected results follow
 * GDI-style rules: right and bottom edges are exclusive, and COLORREF keeps red in the low byte.
 * Each test builds its own bitmaps, so no state carries over.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/tests/GraphicsTestUtil.h"

using gtest_util::Picture;
using gtest_util::White;
using Pic = std::vector<std::string>;

TEST(Color, SystemColorsAndMarkers)
{
    // System colours have the high bit set with an index below it (clGrayText is 0x80000011) and
    // resolve to fixed RGB values. Plain colours such as clNavy, blue 128 = 0x800000, pass
    // through. clNone and clDefault come back unchanged as markers.
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
    EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
    EXPECT_EQ(ColorToRGB(clWindowText), 0);
    EXPECT_EQ(ColorToRGB(clHighlight), 0x800000);
    EXPECT_EQ(ColorToRGB(clGrayText), 0x808080);
    EXPECT_EQ(ColorToRGB(clNavy), 0x800000);
    EXPECT_EQ(ColorToRGB(clNone), 0x1FFFFFFF);
    EXPECT_EQ(ColorToRGB(clDefault), 0x20000000);
    EXPECT_EQ(uint32_t(clGrayText), 0x80000011u);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(GetRValue(0x030201), 1);
    EXPECT_EQ(GetGValue(0x030201), 2);
    EXPECT_EQ(GetBValue(0x030201), 3);
}

// The expected points are exactly the pixels that must turn black.
struct LineCase {
    TPoint a, b;
    std::vector<TPoint> expected;
};

TEST(Canvas, LineToLeavesOutTheEndPoint)
{
    // Zero-length lines draw nothing. The 4 x 2 case steps y once per two x steps: (0,0), (1,0),
    // (2,1), (3,1).
    const std::vector<LineCase> cases = {
        {{0, 0}, {4, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {{4, 0}, {0, 0}, {{4, 0}, {3, 0}, {2, 0}, {1, 0}}},
        {{1, 1}, {1, 4}, {{1, 1}, {1, 2}, {1, 3}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{2, 2}, {2, 2}, {}},
        {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
    };
    for (const LineCase& c : cases) {
        TBitmap b = White(6, 6);
        TCanvas& cv = *b.Canvas();
        cv.MoveTo(c.a.X, c.a.Y);
        cv.LineTo(c.b.X, c.b.Y);
        // After LineTo the pen sits on the end point, even though that pixel is not drawn.
        EXPECT_EQ(cv.PenPos(), c.b);
        int black = 0;
        for (const TPoint& p : c.expected) {
            EXPECT_EQ(b.GetPixel(p.X, p.Y), 0u) << c.a.X << "," << c.a.Y << "->" << c.b.X << ","
                                                << c.b.Y << " at " << p.X << "," << p.Y;
        }
        // The full count catches stray pixels that the point checks would miss.
        black = gtest_util::CountColor(b, 0);
        EXPECT_EQ(black, int(c.expected.size()));
    }
}

TEST(Canvas, RectangleEdgesAndNullPen)
{
    TBitmap b = White(7, 5);
    TCanvas& c = *b.Canvas();
    c.Brush().SetColor(clRed);
    // Right and bottom are exclusive, so the pen outline covers x 1 to 5 and y 1 to 3, and the
    // brush fills only inside it.
    c.Rectangle(1, 1, 6, 4);
    EXPECT_EQ(Picture(b), (Pic{".......", ".#####.", ".#rrr#.", ".#####.", "......."}));

    TBitmap n = White(6, 5);
    TCanvas& nc = *n.Canvas();
    nc.Pen().SetStyle(psClear);
    nc.Brush().SetColor(clBlue);
    nc.Rectangle(1, 1, 5, 4);  // without a pen one pixel less to the right and bottom
    EXPECT_EQ(Picture(n), (Pic{"......", ".bbb..", ".bbb..", "......", "......"}));
}

TEST(Canvas, FillRectAndFrameRectAreExclusive)
{
    TBitmap b = White(6, 5);
    TCanvas& c = *b.Canvas();
    c.Brush().SetColor(clBlack);
    // FillRect(1, 1, 3, 3) covers x and y 1 to 2. FrameRect draws a one-pixel border in the brush
    // colour along x 3 and 5 and y 0 and 4.
    c.FillRect(Rect(1, 1, 3, 3));
    c.Brush().SetColor(clRed);
    c.FrameRect(Rect(3, 0, 6, 5));
    EXPECT_EQ(Picture(b), (Pic{"...rrr", ".##r.r", ".##r.r", "...r.r", "...rrr"}));
    // An inverted rectangle fills nothing.
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(3, 3, 1, 1));
    EXPECT_EQ(gtest_util::CountColor(b, RGB(0, 0, 255)), 0);
}

TEST(Canvas, EllipseStaysInsideItsBox)
{
    struct Case {
        TRect box;
    };
    for (const TRect box : {Rect(0, 0, 7, 5), Rect(1, 1, 9, 9), Rect(0, 0, 2, 2), Rect(2, 1, 13, 6),
             Rect(0, 0, 20, 20)}) {
        TBitmap b = White(22, 22);
        TCanvas& c = *b.Canvas();
        c.Brush().SetColor(clRed);
        c.Ellipse(box);
        // The start values lie outside the 22 x 22 surface, so an ellipse that drew nothing fails
        // all four bound checks.
        int minX = 99, minY = 99, maxX = -1, maxY = -1;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                if (b.GetPixel(x, y) != RGB(255, 255, 255)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        // The drawn extent must touch every side of the box, with right and bottom exclusive.
        EXPECT_EQ(minX, box.Left);
        EXPECT_EQ(maxX, box.Right - 1);
        EXPECT_EQ(minY, box.Top);
        EXPECT_EQ(maxY, box.Bottom - 1);
        // Symmetric about the box's centre.
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x)
                EXPECT_EQ(b.GetPixel(x, y), b.GetPixel(box.Left + box.Right - 1 - x, y));
    }
}

TEST(Canvas, SmallEllipsePicture)
{
    TBitmap b = White(7, 7);
    TCanvas& c = *b.Canvas();
    c.Brush().SetColor(clRed);
    // The 5 x 5 box loses its corner pixels. The outline is black and the interior is red.
    c.Ellipse(1, 1, 6, 6);
    EXPECT_EQ(Picture(b),
        (Pic{".......", "..###..", ".#rrr#.", ".#rrr#.", ".#rrr#.", "..###..", "......."}));
}

TEST(Canvas, PolygonFillsByTopLeftRule)
{
    TBitmap b = White(6, 6);
    TCanvas& c = *b.Canvas();
    c.Pen().SetStyle(psClear);
    c.Brush().SetColor(clBlack);
    const std::vector<TPoint> square = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    // With no pen, the vertices (1,1) to (5,4) fill x 1 to 4 and y 1 to 3. Pixels on the right and
    // bottom edges are left out.
    c.Polygon(square);
    EXPECT_EQ(Picture(b), (Pic{"......", ".####.", ".####.", ".####.", "......", "......"}));
}

struct RopCase {
    uint32_t rop;
    COLORREF expected;
};

TEST(Canvas, RasterOperationsOnKnownPixels)
{
    // Mixed bit patterns make each operation give a distinct result. The destination brush colour
    // set before the blit serves as the pattern, and ~ is masked to 24 bits because it also sets
    // the top byte.
    const COLORREF src = 0x00F0CC33, dst = 0x0055AA0F, pat = 0x000FF0A5;
    const std::vector<RopCase> cases = {
        {SRCCOPY, src},
        {SRCAND, src & dst},
        {SRCPAINT, src | dst},
        {SRCINVERT, src ^ dst},
        {NOTSRCCOPY, ~src & 0xFFFFFF},
        {SRCERASE, src & ~dst & 0xFFFFFF},
        {NOTSRCERASE, ~(src | dst) & 0xFFFFFF},
        {MERGECOPY, src & pat},
        {MERGEPAINT, (~src | dst) & 0xFFFFFF},
        {PATCOPY, pat},
        {PATINVERT, pat ^ dst},
        {DSTINVERT, ~dst & 0xFFFFFF},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
    };
    for (const RopCase& rc : cases) {
        TBitmap s(2, 2, pf32bit), d(2, 2, pf32bit);
        s.Canvas()->Brush().SetColor(TColor(src));
        s.Canvas()->FillRect(Rect(0, 0, 2, 2));
        d.Canvas()->Brush().SetColor(TColor(dst));
        d.Canvas()->FillRect(Rect(0, 0, 2, 2));
        d.Canvas()->Brush().SetColor(TColor(pat));
        // The blit is one pixel wide, so (0, 1) shows the result and (1, 0) must keep the
        // destination colour.
        d.Canvas()->BitBlt(0, 0, 1, 2, s.Canvas(), 0, 0, rc.rop);
        EXPECT_EQ(d.GetPixel(0, 1), rc.expected) << std::hex << rc.rop;
        EXPECT_EQ(d.GetPixel(1, 0), dst) << "outside the blit";
    }
}

TEST(Canvas, RopsOnIndexedAnd24BitSurfaces)
{
    for (TPixelFormat pf : {pf24bit, pf8bit, pf4bit}) {
        TBitmap d(3, 1, pf);
        d.Canvas()->Brush().SetColor(clBlack);
        // x 0 to 1 become black and x 2 stays white, so inverting all three must swap them,
        // including through the palettes of the indexed formats.
        d.Canvas()->FillRect(Rect(0, 0, 2, 1));
        d.Canvas()->PatBlt(0, 0, 3, 1, DSTINVERT);
        EXPECT_EQ(d.GetPixel(0, 0), RGB(255, 255, 255)) << pf;
        EXPECT_EQ(d.GetPixel(2, 0), RGB(0, 0, 0)) << pf;
    }
}

TEST(Canvas, ColourToMonochromeAndBack)
{
    TBitmap colour(4, 1, pf32bit);
    colour.SetPixel(0, 0, RGB(255, 0, 0));
    colour.SetPixel(1, 0, RGB(0, 255, 0));
    colour.SetPixel(2, 0, RGB(255, 0, 0));
    colour.SetPixel(3, 0, RGB(0, 0, 0));
    // In a colour-to-mono copy, pixels equal to the source's background colour become 1 and all
    // others 0. Red goes to 1, while green and black go to 0.
    colour.Canvas()->SetBkColor(RGB(255, 0, 0));
    TBitmap mono(4, 1, pf1bit);
    mono.Canvas()->BitBlt(0, 0, 4, 1, colour.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Picture(mono), (Pic{".#.#"}));  // the background colour became 1 (white)

    TBitmap back = White(4, 1);
    back.Canvas()->SetTextColor(RGB(0, 0, 255));
    back.Canvas()->SetBkColor(RGB(0, 255, 0));
    back.Canvas()->BitBlt(0, 0, 4, 1, mono.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Picture(back), (Pic{"gbgb"}));  // 1 -> background, 0 -> text colour
}

TEST(Canvas, SpriteByMaskAndOr)
{
    TBitmap board(3, 1, pf32bit);
    board.Canvas()->Brush().SetColor(clSilver);
    board.Canvas()->FillRect(Rect(0, 0, 3, 1));
    TBitmap mask(3, 1, pf24bit), sprite(3, 1, pf24bit);
    // The mask is white except the stone's pixel. The AND blacks out only that board pixel, then
    // the OR adds red there, while black sprite pixels leave the silver unchanged.
    mask.SetPixel(1, 0, 0);  // the stone's pixel
    sprite.SetPixel(0, 0, 0);
    sprite.SetPixel(1, 0, RGB(255, 0, 0));
    sprite.SetPixel(2, 0, 0);
    board.Canvas()->BitBlt(0, 0, 3, 1, mask.Canvas(), 0, 0, SRCAND);
    board.Canvas()->BitBlt(0, 0, 3, 1, sprite.Canvas(), 0, 0, SRCPAINT);
    EXPECT_EQ(Picture(board), (Pic{"srs"}));
}

TEST(Canvas, ClippingRectanglesAndRegions)
{
    TBitmap b = White(6, 4);
    TCanvas& c = *b.Canvas();
    c.Brush().SetColor(clBlack);
    EXPECT_EQ(c.IntersectClipRect(1, 0, 5, 4), SIMPLEREGION);
    // Cutting a hole out of the rectangle makes the region complex.
    EXPECT_EQ(c.ExcludeClipRect(2, 1, 4, 3), COMPLEXREGION);
    c.FillRect(Rect(0, 0, 6, 4));
    EXPECT_EQ(Picture(b), (Pic{".####.", ".#..#.", ".#..#.", ".####."}));
    TRect box;
    // GetClipBox reports the bounding box of the region, ignoring the hole.
    EXPECT_EQ(c.GetClipBox(box), COMPLEXREGION);
    EXPECT_EQ(box, Rect(1, 0, 5, 4));

    TBitmap u = White(6, 2);
    TCanvas& uc = *u.Canvas();
    // a covers x 0 to 1 in both rows and bb covers x 4 to 5 in row 0 only. both starts empty and
    // receives their union.
    HRGN a = CreateRectRgn(0, 0, 2, 2), bb = CreateRectRgn(4, 0, 6, 1),
         both = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(both, a, bb, RGN_OR), COMPLEXREGION);
    SelectClipRgn(&uc, both);
    uc.Brush().SetColor(clRed);
    uc.FillRect(Rect(0, 0, 6, 2));
    EXPECT_EQ(Picture(u), (Pic{"rr..rr", "rr...."}));
    // A null region removes clipping, so all 6 x 2 = 12 pixels turn red.
    SelectClipRgn(&uc, nullptr);
    uc.FillRect(Rect(0, 0, 6, 2));
    EXPECT_EQ(gtest_util::CountColor(u, RGB(255, 0, 0)), 12);
    EXPECT_EQ(uc.CheckConsistency(), "");
}

TEST(Canvas, OriginsMoveDrawingAndClipStaysInDeviceSpace)
{
    TBitmap b = White(6, 3);
    TCanvas& c = *b.Canvas();
    c.Brush().SetColor(clBlack);
    // Device = logical - window origin + viewport origin. Logical (0, 0) maps to (2, 1).
    c.SetViewportOrg({2, 1});
    c.FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(b.GetPixel(2, 1), 0u);
    c.SetWindowOrg({1, 0});  // logical (1, 0) is now device (2, 1)
    c.Brush().SetColor(clRed);
    // Logical (2, 0) maps to device (2 - 1 + 2, 0 - 0 + 1) = (3, 1).
    c.FillRect(Rect(2, 0, 3, 1));
    EXPECT_EQ(b.GetPixel(3, 1), RGB(255, 0, 0));
    const HRGN clip = CreateRectRgn(0, 0, 1, 3);  // device coordinates
    SelectClipRgn(&c, clip);
    c.FillRect(Rect(-10, -10, 10, 10));
    EXPECT_EQ(b.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(1, 0), RGB(255, 255, 255));
    // Device clip (0, 0, 1, 3) converted back with logical = device - viewport + window gives (-1,
    // -1, 0, 2).
    EXPECT_EQ(c.ClipRect(), Rect(-1, -1, 0, 2));  // logical
}

TEST(Canvas, SaveAndRestoreState)
{
    TBitmap b = White(4, 4);
    TCanvas& c = *b.Canvas();
    // The first save returns level 1. RestoreDC(-1) returns to the most recent save.
    const int level = c.SaveDC();
    EXPECT_EQ(level, 1);
    c.SetViewportOrg({1, 1});
    c.IntersectClipRect(0, 0, 1, 1);
    c.SetTextColor(RGB(1, 2, 3));
    c.Brush().SetColor(clRed);
    EXPECT_TRUE(c.RestoreDC(-1));
    EXPECT_EQ(c.GetViewportOrg(), Point(0, 0));
    EXPECT_EQ(c.GetTextColor(), 0u);
    EXPECT_EQ(c.Brush().Color(), clWhite);
    c.Brush().SetColor(clBlack);
    // The clip set after the save is gone, so all 16 pixels are filled.
    c.FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(gtest_util::CountColor(b, 0), 16);
    // With nothing left to restore, RestoreDC reports failure.
    EXPECT_FALSE(c.RestoreDC(-1));
}

TEST(Canvas, PenModesXorAndNot)
{
    TBitmap b = White(5, 1);
    TCanvas& c = *b.Canvas();
    c.Pen().SetMode(pmNot);
    c.MoveTo(0, 0);
    // pmNot inverts the destination, so white x 0 to 2 turns black and the end point x 3 is
    // skipped.
    c.LineTo(3, 0);
    EXPECT_EQ(Picture(b), (Pic{"###.."}));
    c.Pen().SetMode(pmXor);
    c.Pen().SetColor(clWhite);
    c.MoveTo(1, 0);
    // XOR with white inverts x 1 to 4: black 1 to 2 become white and white 3 to 4 become black.
    // Repeating the same line restores the picture.
    c.LineTo(5, 0);
    EXPECT_EQ(Picture(b), (Pic{"#..##"}));
    c.MoveTo(1, 0);
    c.LineTo(5, 0);
    EXPECT_EQ(Picture(b), (Pic{"###.."}));
}

TEST(Canvas, DashedAndDottedPens)
{
    TBitmap b = White(30, 2);
    TCanvas& c = *b.Canvas();
    c.Brush().SetStyle(bsClear);  // transparent gaps
    c.Pen().SetStyle(psDash);
    c.MoveTo(0, 0);
    c.LineTo(30, 0);
    c.Pen().SetStyle(psDot);
    c.MoveTo(0, 1);
    c.LineTo(12, 1);
    const Pic p = Picture(b);
    // Over 30 pixels the dash pattern is 18 on, 6 off, then 6 on. The dot pattern is 3 on and 3
    // off.
    EXPECT_EQ(p[0], std::string(18, '#') + std::string(6, '.') + std::string(6, '#'));
    EXPECT_EQ(p[1], "###...###..." + std::string(18, '.'));
}

TEST(Canvas, HatchAndPatternBrushes)
{
    TBitmap b = White(8, 8);
    TCanvas& c = *b.Canvas();
    c.Brush().SetColor(clRed);
    c.FillRect(Rect(0, 0, 8, 8));
    c.Brush().SetStyle(bsCross);
    c.Brush().SetColor(clBlack);
    c.SetBkMode(TRANSPARENT);
    c.FillRect(Rect(0, 0, 8, 8));
    // The cross hatch on 8 x 8 draws one 8-pixel row and one 8-pixel column sharing a pixel,
    // giving 15. Transparent mode leaves the other 49 red.
    EXPECT_EQ(gtest_util::CountColor(b, 0), 15);
    EXPECT_EQ(gtest_util::CountColor(b, RGB(255, 0, 0)), 49);

    // A monochrome pattern takes the text colour for 0 and the background for 1.
    TBitmap pat(2, 2, pf1bit);
    pat.SetPixel(0, 0, 0);
    pat.SetPixel(1, 1, 0);
    TBitmap t = White(4, 2);
    TCanvas& tc = *t.Canvas();
    tc.SelectBrush(CreatePatternBrush(pat));
    tc.SetTextColor(RGB(0, 0, 255));
    tc.SetBkColor(RGB(0, 255, 0));
    // The 2 x 2 pattern tiles across the 4-pixel width, with 0 bits drawn blue and 1 bits drawn
    // green.
    tc.PatBlt(0, 0, 4, 2, PATCOPY);
    EXPECT_EQ(Picture(t), (Pic{"bgbg", "gbgb"}));
}

TEST(Canvas, InvertAndFocusRectAreTheirOwnUndo)
{
    TBitmap b = White(6, 5);
    TCanvas& c = *b.Canvas();
    c.Brush().SetColor(clRed);
    c.FillRect(Rect(0, 0, 3, 5));
    const Pic before = Picture(b);
    c.DrawFocusRect(Rect(0, 0, 6, 5));
    EXPECT_NE(Picture(b), before);
    // Inverting red gives cyan and inverting white gives black. The edge pixels alternate between
    // inverted and unchanged.
    EXPECT_EQ(Picture(b)[0], "crc.#.");  // every other pixel of the edge inverted
    c.DrawFocusRect(Rect(0, 0, 6, 5));
    EXPECT_EQ(Picture(b), before);
    c.InvertRect(Rect(1, 1, 2, 2));
    EXPECT_EQ(b.GetPixel(1, 1), RGB(0, 255, 255));
    c.InvertRect(Rect(1, 1, 2, 2));
    EXPECT_EQ(Picture(b), before);
}

TEST(Canvas, StretchBltDoublesAndMirrors)
{
    TBitmap s(2, 1, pf32bit);
    s.SetPixel(0, 0, RGB(255, 0, 0));
    s.SetPixel(1, 0, RGB(0, 0, 255));
    TBitmap d = White(4, 2);
    d.Canvas()->StretchBlt(0, 0, 4, 2, s.Canvas(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(Picture(d), (Pic{"rrbb", "rrbb"}));
    // A negative width mirrors the copy, running left from x = 4.
    d.Canvas()->StretchBlt(4, 0, -4, 1, s.Canvas(), 0, 0, 2, 1, SRCCOPY);  // covers [0, 4)
    EXPECT_EQ(Picture(d)[0], "bbrr");
}

TEST(Canvas, ScrollWithinASurface)
{
    TBitmap b = White(4, 4);
    TCanvas& c = *b.Canvas();
    for (int y = 0; y < 4; ++y)
        b.SetPixel(0, y,
            y == 0       ? RGB(255, 0, 0)
                : y == 1 ? RGB(0, 255, 0)
                : y == 2 ? RGB(0, 0, 255)
                         : 0);
    TRect update;
    // Scrolling up one row leaves the old bottom row unpainted (still black) and reports it as the
    // update area.
    c.ScrollDC(0, -1, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), &update);
    EXPECT_EQ(Picture(b), (Pic{"g...", "b...", "#...", "#..."}));
    EXPECT_EQ(update, Rect(0, 3, 4, 4));
    // Moving down two rows copies rows 0 to 1 onto rows 2 to 3. Rows 0 to 1 keep their old content
    // and are returned for repainting.
    c.ScrollDC(0, 2, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), &update);
    EXPECT_EQ(Picture(b), (Pic{"g...", "b...", "g...", "b..."}));
    EXPECT_EQ(update, Rect(0, 0, 4, 2));
}

TEST(Canvas, DrawEdgeRaisedAndSunken)
{
    TBitmap b(4, 4, pf32bit);
    TCanvas& c = *b.Canvas();
    TRect r = Rect(0, 0, 4, 4);
    // The raised edge is two pixels: silver and white on the outer and inner top-left, black and
    // gray on the bottom-right. BF_ADJUST shrinks the rectangle by 2 on every side, so 4 x 4
    // becomes empty at (2, 2).
    c.DrawEdge(r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r, Rect(2, 2, 2, 2));
    EXPECT_EQ(Picture(b), (Pic{"sss#", "s.m#", "smm#", "####"}));
    TBitmap s(4, 4, pf32bit);
    TRect r2 = Rect(0, 0, 4, 4);
    // Without BF_ADJUST the rectangle is left unchanged. The sunken edge swaps the colours: gray
    // and black on the top-left, white and silver on the bottom-right.
    s.Canvas()->DrawEdge(r2, EDGE_SUNKEN, BF_RECT);
    EXPECT_EQ(Picture(s), (Pic{"mmm.", "m#s.", "mss.", "...."}));
    EXPECT_EQ(r2, Rect(0, 0, 4, 4));
}

TEST(Canvas, TransparentDrawUsesBottomLeftColour)
{
    TBitmap sprite(3, 2, pf24bit);
    sprite.Canvas()->Brush().SetColor(clFuchsia);
    sprite.Canvas()->FillRect(Rect(0, 0, 3, 2));
    sprite.SetPixel(1, 0, RGB(0, 0, 255));
    // The key colour is read from the bottom-left pixel, fuchsia here. Only pixels of that colour
    // are skipped by Draw.
    sprite.SetTransparent(true);
    EXPECT_EQ(sprite.TransparentColor(), clFuchsia);
    TBitmap d = White(3, 2);
    d.Canvas()->Draw(0, 0, sprite);
    EXPECT_EQ(Picture(d), (Pic{".b.", "..."}));
    sprite.SetTransparent(false);
    d.Canvas()->Draw(0, 0, sprite);
    EXPECT_EQ(Picture(d), (Pic{"pbp", "ppp"}));
}

TEST(Canvas, WidePenAndPixels)
{
    TBitmap b = White(7, 7);
    TCanvas& c = *b.Canvas();
    c.Pen().SetWidth(3);
    c.MoveTo(1, 3);
    c.LineTo(5, 3);
    // A three-pixel pen is centred on the line and covers its end caps.
    EXPECT_EQ(b.GetPixel(3, 2), 0u);
    EXPECT_EQ(b.GetPixel(3, 4), 0u);
    EXPECT_EQ(b.GetPixel(3, 5), RGB(255, 255, 255));
    c.SetPixels(6, 6, clRed);
    EXPECT_EQ(c.Pixels(6, 6), RGB(255, 0, 0));
    // Reading outside the 7 x 7 surface returns 0xFFFFFFFF rather than throwing.
    EXPECT_EQ(c.Pixels(7, 0), 0xFFFFFFFFu);
}

TEST(Canvas, DrawingOnABitmapsCanvasReportsAChange)
{
    TBitmap b(4, 4, pf32bit);
    int changes = 0;
    b.OnChange = [&] { ++changes; };
    b.Canvas()->FillRect(Rect(0, 0, 2, 2));
    b.Canvas()->TextOut(0, 0, "x");
    // OnChange fires once for each drawing call that reaches the pixels.
    EXPECT_EQ(changes, 2);
    b.Canvas()->IntersectClipRect(0, 0, 0, 0);
    b.Canvas()->FillRect(Rect(0, 0, 2, 2));  // nothing visible: no change
    EXPECT_EQ(changes, 2);
}

TEST(Canvas, BrushCopyReplacesTheColourByTheBrush)
{
    TBitmap glyph(3, 1, pf24bit);
    glyph.SetPixel(0, 0, RGB(255, 0, 255));
    glyph.SetPixel(1, 0, RGB(0, 0, 255));
    glyph.SetPixel(2, 0, RGB(255, 0, 255));
    TBitmap d = White(3, 1);
    d.Canvas()->Brush().SetColor(clRed);
    // Glyph pixels of the given colour (fuchsia) are replaced by the destination brush colour.
    // Other pixels are copied as they are.
    d.Canvas()->BrushCopy(Rect(0, 0, 3, 1), glyph, Rect(0, 0, 3, 1), clFuchsia);
    EXPECT_EQ(Picture(d), (Pic{"rbr"}));
}

TEST(Canvas, MixedDepthCompositingKeepsTransparentPixels)
{
    // composite := ((composite XOR image) AND mask) XOR image, as animated pictures
    // draw a transparent frame: mask 1 keeps the composite, 0 shows the image.
    TBitmap composite(3, 1, pf32bit);
    composite.SetPixel(0, 0, RGB(0, 255, 0));
    composite.SetPixel(1, 0, RGB(0, 255, 0));
    composite.SetPixel(2, 0, RGB(0, 255, 0));
    TBitmap image(3, 1, pf8bit);
    image.SetPixel(0, 0, RGB(255, 0, 0));
    image.SetPixel(1, 0, RGB(0, 0, 255));
    image.SetPixel(2, 0, RGB(255, 0, 0));
    TBitmap mask(3, 1, pf1bit);  // white = transparent
    mask.SetPixel(1, 0, 0);
    TCanvas& c = *composite.Canvas();
    // Trace for pixel 0: green XOR red = yellow, AND mask white keeps yellow, XOR red = green. For
    // pixel 1: green XOR blue = cyan, AND mask black = 0, XOR blue = blue.
    c.BitBlt(0, 0, 3, 1, image.Canvas(), 0, 0, SRCINVERT);
    c.BitBlt(0, 0, 3, 1, mask.Canvas(), 0, 0, SRCAND);
    c.BitBlt(0, 0, 3, 1, image.Canvas(), 0, 0, SRCINVERT);
    EXPECT_EQ(Picture(composite), (Pic{"gbg"}));
}

TEST(Canvas, PathsFillAndStroke)
{
    TBitmap b = White(7, 6);
    TCanvas& c = *b.Canvas();
    c.BeginPath();
    c.MoveTo(1, 1);
    c.LineTo(6, 1);
    c.LineTo(6, 5);
    c.LineTo(1, 5);
    c.CloseFigure();
    c.EndPath();
    c.Brush().SetColor(clRed);
    // Unlike Rectangle, the stroked path covers its right and bottom vertices, so the outline
    // reaches x = 6 and y = 5. The fill lies inside it.
    EXPECT_TRUE(c.StrokeAndFillPath());
    EXPECT_EQ(Picture(b), (Pic{".......", ".######", ".#rrrr#", ".#rrrr#", ".#rrrr#", ".######"}));
    EXPECT_FALSE(c.StrokePath());  // the path is used up
}
