/*
 * Pins down the drawing helpers pixel by pixel: bevel and edge borders, drop shadows, gradient
 * fills and their colour ramps, rectangle alignment, bitmap placement with colour keys, the bevel
 * object's widths and notifications, and shadowed, disabled and outlined captions. Each picture is
 * painted onto a fresh bitmap from WhiteBitmap and read back through PixelGrid with kLegend, so an
 * expected image is a list of rows with one letter per pixel. Most drawing calls take the
 * rectangle by reference, so the tests check both the pixels and the rectangle left inside what
 * was drawn. The bitmap is recreated before each picture so that earlier drawing cannot show
 * through.
 */
#include <gtest/gtest.h>

#include "controls/VfxBevel.h"
#include "controls/VfxDrawBitmap.h"
#include "controls/VfxDrawBorder.h"
#include "controls/VfxDrawText.h"
#include "controls/VfxGradient.h"
#include "controls/VfxGradientFill.h"
#include "controls/tests/PixelGrid.h"

namespace {

using Rows = std::vector<std::string>;
// Four distinct colours, one per letter of kLegend, so each painted pixel can be named in the
// expected rows.
constexpr TColor kLight = 0x0000FF, kShadow = 0xFF0000, kFrame = 0x00FF00, kCorner = 0x00FFFF;
// Maps every colour the tests paint to one letter; the white background of WhiteBitmap reads as
// '.'.
const std::map<COLORREF, char> kLegend = {
    {0xFFFFFF, '.'}, {0x0000FF, 'L'}, {0xFF0000, 'S'}, {0x00FF00, 'F'}, {0x00FFFF, 'C'}};

// A raised band of width 1 puts the light colour on the top and left edges and the shadow on the
// bottom and right, with the top-right pixel going to the shadow and the bottom-left to the light;
// lowered swaps the two colours.
TEST(VfxDrawBorder, OnePixelBandsAndFrames)
{
    auto b = WhiteBitmap(6, 4);
    TRect r = Rect(0, 0, 6, 4);
    EXPECT_TRUE(VfxDrawBorderStyle(*b->Canvas(), r, TVfxBevelStyle::bvRaised, kLight, kShadow, 1));
    // The rectangle shrinks by the band width on every side: 6 x 4 becomes the 4 x 2 interior from
    // (1,1) to (5,3).
    EXPECT_EQ(r, Rect(1, 1, 5, 3));
    EXPECT_EQ(PixelGrid(*b, kLegend), (Rows{"LLLLLS", "L....S", "L....S", "LSSSSS"}));

    b = WhiteBitmap(6, 4);
    r = Rect(0, 0, 6, 4);
    VfxDrawBorderStyle(*b->Canvas(), r, TVfxBevelStyle::bvLowered, kLight, kShadow, 1);
    EXPECT_EQ(PixelGrid(*b, kLegend), (Rows{"SSSSSL", "S....L", "S....L", "SLLLLL"}));

    b = WhiteBitmap(6, 5);
    r = Rect(0, 0, 6, 5);
    // A raised frame draws a light outline over (0,0)-(4,3) and a shadow outline over (1,1)-(5,4),
    // leaving the top-right and bottom-left pixels white; the rectangle moves in by 2 per side, so
    // (0,0,6,5) ends as the 2 x 1 area (2,2,4,3).
    VfxDrawBorderStyle(*b->Canvas(), r, TVfxBevelStyle::bvFrameRaised, kLight, kShadow, 1);
    EXPECT_EQ(r, Rect(2, 2, 4, 3));
    EXPECT_EQ(PixelGrid(*b, kLegend), (Rows{"LLLLL.", "LSSSLS", "LS..LS", "LLLLLS", ".SSSSS"}));
}

// With width 2 each band is two pixels thick: (0,0) and (1,1) are light, (7,7) and (6,6) shadow,
// and the interior from (2,2) to (6,6) stays white.
TEST(VfxDrawBorder, WideBandsAndNothingToDraw)
{
    auto b = WhiteBitmap(8, 8);
    TRect r = Rect(0, 0, 8, 8);
    EXPECT_TRUE(VfxDrawBorderStyle(*b->Canvas(), r, TVfxBevelStyle::bvRaised, kLight, kShadow, 2));
    EXPECT_EQ(r, Rect(2, 2, 6, 6));
    const Rows grid = PixelGrid(*b, kLegend);
    EXPECT_EQ(grid[0][0], 'L');
    EXPECT_EQ(grid[1][1], 'L');
    EXPECT_EQ(grid[7][7], 'S');
    EXPECT_EQ(grid[6][6], 'S');
    EXPECT_EQ(grid[3][3], '.');

    // A raised frame of width 2 moves a 20 x 20 rectangle in by 3 on every side, to (3,3,17,17).
    r = Rect(0, 0, 20, 20);
    TRect frame = r;
    EXPECT_TRUE(
        VfxDrawBorderStyle(*b->Canvas(), frame, TVfxBevelStyle::bvFrameRaised, kLight, kShadow, 2));
    EXPECT_EQ(frame, Rect(3, 3, 17, 17));
    // bvNone and bvShadow draw nothing here: the call answers false and the rectangle comes back
    // as passed.
    for (auto style : {TVfxBevelStyle::bvNone, TVfxBevelStyle::bvShadow}) {
        TRect same = r;
        EXPECT_FALSE(VfxDrawBorderStyle(*b->Canvas(), same, style, kLight, kShadow, 2));
        EXPECT_EQ(same, r);
    }
    // A band width of 0 also answers false.
    TRect zero = r;
    EXPECT_FALSE(
        VfxDrawBorderStyle(*b->Canvas(), zero, TVfxBevelStyle::bvRaised, kLight, kShadow, 0));
}

TEST(VfxDrawBorder, DropShadowWithCorners)
{
    auto b = WhiteBitmap(8, 6);
    TRect r = Rect(0, 0, 8, 6);
    // As the picture shows, 2 acts as the shadow depth and 1 as the frame width: the frame
    // outlines the 6 x 4 area left after taking two pixels off the right and bottom, the shadow
    // fills those two-pixel strips shifted down and right by the depth, and the corner colour
    // fills the uncovered 2 x 2 squares at top-right and bottom-left. The rectangle comes back
    // inside the frame, (1,1,5,3).
    EXPECT_TRUE(VfxDrawShadow(*b->Canvas(), r, kFrame, kShadow, kCorner, 2, 1, false));
    EXPECT_EQ(r, Rect(1, 1, 5, 3));
    EXPECT_EQ(PixelGrid(*b, kLegend),
        (Rows{"FFFFFFCC", "F....FCC", "F....FSS", "FFFFFFSS", "CCSSSSSS", "CCSSSSSS"}));
    b = WhiteBitmap(8, 6);
    r = Rect(0, 0, 8, 6);
    // With frame width 0 and the final argument true, only the shadow strips are painted: no
    // frame, no corner colour, and the face stays white.
    VfxDrawShadow(*b->Canvas(), r, kFrame, kShadow, kCorner, 2, 0, true);
    EXPECT_EQ(PixelGrid(*b, kLegend),
        (Rows{"........", "........", "......SS", "......SS", "..SSSSSS", "..SSSSSS"}));
}

TEST(VfxDrawBorder, StandardStylesUseSystemEdges)
{
    // For each standard style the edge call succeeds and the rectangle shrinks by
    // VfxBorderStyleWidth on each side: lsNone keeps 10 x 10, lsSingleLowered loses 1 and the rest
    // lose 2.
    const struct {
        TVfxBorderStyle style;
        int width;
        TRect inner;
    } cases[] = {{lsNone, 0, Rect(0, 0, 10, 10)}, {lsSingleLowered, 1, Rect(1, 1, 9, 9)},
        {lsLowered, 2, Rect(2, 2, 8, 8)}, {lsRaisedExt, 2, Rect(2, 2, 8, 8)},
        {lsLoweredExt, 2, Rect(2, 2, 8, 8)}, {lsWindowBorder, 2, Rect(2, 2, 8, 8)},
        {lsDoubleRaised, 2, Rect(2, 2, 8, 8)}};
    for (const auto& c : cases) {
        auto b = WhiteBitmap(10, 10);
        TRect r = Rect(0, 0, 10, 10);
        EXPECT_TRUE(VfxDrawEdgeStyle(*b->Canvas(), r, c.style, 0));
        EXPECT_EQ(VfxBorderStyleWidth(c.style), c.width) << c.style;
        EXPECT_EQ(r, c.inner) << c.style;
    }
    // lsSingleLowered paints in system colours, COLOR_BTNSHADOW at the top-left pixel and
    // COLOR_BTNHIGHLIGHT at the bottom-right, so these checks compare against GetSysColor rather
    // than fixed values.
    auto b = WhiteBitmap(10, 10);
    TRect r = Rect(0, 0, 10, 10);
    VfxDrawEdgeStyle(*b->Canvas(), r, lsSingleLowered, 0);
    EXPECT_EQ(b->GetPixel(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(b->GetPixel(9, 9), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST(VfxGradientFill, HorizontalBandsTruncate)
{
    // VfxMulDiv truncates toward zero, 20 / 3 = 6.67 gives 6 and -7 / 2 = -3.5 gives -3, and a
    // zero divisor gives 0.
    EXPECT_EQ(VfxMulDiv(2, 10, 3), 6);
    EXPECT_EQ(VfxMulDiv(-7, 1, 2), -3);
    EXPECT_EQ(VfxMulDiv(5, 5, 0), 0);
    auto b = WhiteBitmap(10, 2);
    const TVfxColorList colors = {0x0000FF, 0x00FF00, 0xFF0000};
    // Three colours across 10 columns: band starts come from truncated division, 0, 10/3 = 3 and
    // 20/3 = 6, so the bands are 3, 3 and 4 pixels wide.
    VfxGradientFill(*b->Canvas(), Rect(0, 0, 10, 2), gstHorizontal, 0, 0, nullptr, &colors);
    EXPECT_EQ(PixelGrid(*b, kLegend), (Rows{"LLLFFFSSSS", "LLLFFFSSSS"}));

    b = WhiteBitmap(3, 6);
    // Drawn vertically with kVfxDrawOffscreen, the same split over 6 rows gives two rows per
    // colour.
    VfxGradientFill(
        *b->Canvas(), Rect(0, 0, 3, 6), gstVertical, 0, kVfxDrawOffscreen, nullptr, &colors);
    EXPECT_EQ(PixelGrid(*b, kLegend), (Rows{"LLL", "LLL", "FFF", "FFF", "SSS", "SSS"}));

    b = WhiteBitmap(6, 6);
    // gstTopLeft nests L-shaped bands from the top-left corner: the first colour fills the 2 x 2
    // corner, the second the band out to 4, the last the rest.
    VfxGradientFill(*b->Canvas(), Rect(0, 0, 6, 6), gstTopLeft, 0, 0, nullptr, &colors);
    EXPECT_EQ(
        PixelGrid(*b, kLegend), (Rows{"LLFFSS", "LLFFSS", "FFFFSS", "FFFFSS", "SSSSSS", "SSSSSS"}));
    // The square grows from the centre minus (a, b) to the centre plus (a + 2, b + 2).
    b = WhiteBitmap(6, 6);
    // The first colour ends up in the 4 x 4 block at the bottom-right, with one-pixel bands of the
    // second and third colours only along the top and left, because the growing squares run past
    // the bottom and right edges.
    VfxGradientFill(*b->Canvas(), Rect(0, 0, 6, 6), gstSquare, 0, 0, nullptr, &colors);
    EXPECT_EQ(
        PixelGrid(*b, kLegend), (Rows{"SSSSSS", "SFFFFF", "SFLLLL", "SFLLLL", "SFLLLL", "SFLLLL"}));
    b = WhiteBitmap(4, 4);
    const TVfxColorList two = {0x0000FF, 0xFF0000};
    // With two colours on the diagonal style only the ends are checked: the first colour at (0,0),
    // the last at (3,3).
    VfxGradientFill(*b->Canvas(), Rect(0, 0, 4, 4), gstTopLeftDiagonal, 0, 0, nullptr, &two);
    EXPECT_EQ(b->GetPixel(0, 0), 0x0000FFu);
    EXPECT_EQ(b->GetPixel(3, 3), 0xFF0000u);
    // Nothing to fill: no list, an empty list, an empty rectangle.
    const TVfxColorList none;
    VfxGradientFill(*b->Canvas(), Rect(0, 0, 6, 6), gstSquare, 0, 0, nullptr, &none);
    VfxGradientFill(*b->Canvas(), Rect(0, 0, 6, 6), gstSquare, 0, 0, nullptr, nullptr);
    // A zero-width rectangle is also a no-op; (0,0) still holds the first colour from the diagonal
    // fill, so none of these three calls painted.
    VfxGradientFill(*b->Canvas(), Rect(3, 3, 3, 9), gstElliptic, 0, 0, nullptr, &colors);
    EXPECT_EQ(b->GetPixel(0, 0), 0x0000FFu);
}

TEST(VfxGradientFill, RampsAndMixes)
{
    TVfxColorList list;
    // With true the list is replaced by a ramp from start to end; 16 colours from 0xFF0000 to 0
    // step down by 0xFF / 15 = 0x11 in the top byte, so the second entry is 0xEE0000 and the last
    // is 0.
    VfxFillGradientColors(0xFF0000, 0, 16, true, &list);
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(list.front(), 0xFF0000u);
    EXPECT_EQ(list[1], 0xEE0000u);
    EXPECT_EQ(list.back(), 0u);
    VfxFillGradientColors(0, 0x0000FF, 3, false, &list);  // appended without its first colour
    // Three colours less the dropped start add two entries: 16 + 2 = 18.
    EXPECT_EQ(list.size(), 18u);
    VfxFillGradientColors(0x123456, 0, 1, true, &list);  // one colour: the start
    EXPECT_EQ(list, (TVfxColorList{0x123456}));
    // A count of 0 leaves the list as the previous call made it, one entry.
    VfxFillGradientColors(0x123456, 0, 0, true, &list);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(VfxMixColors(0, 0x0000FF, 1, 2), 0x000080u);  // 127.5 rounds to even
    // A total of 0 makes the mix 0.
    EXPECT_EQ(VfxMixColors(0, 0x0000FF, 1, 0), 0u);
    // A null list gives no palette; otherwise the palette has one entry per list colour, here the
    // single entry left in the list, with rgbReserved set to 4.
    EXPECT_EQ(VfxCreatePaletteFromList(nullptr), nullptr);
    const HPALETTE p = VfxCreatePaletteFromList(&list);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->entries.size(), 1u);
    EXPECT_EQ(p->entries[0].rgbReserved, 4);
}

TEST(VfxGradientFill, AlignRect)
{
    const TRect inner = Rect(0, 0, 4, 2), outer = Rect(10, 20, 20, 30);
    const TRect want[] = {Bounds(10, 20, 4, 2), Bounds(13, 20, 4, 2), Bounds(16, 20, 4, 2),
        Bounds(10, 24, 4, 2), Bounds(13, 24, 4, 2), Bounds(16, 24, 4, 2), Bounds(10, 28, 4, 2),
        Bounds(13, 28, 4, 2), Bounds(16, 28, 4, 2)};
    // Alignment values 0..8 run row by row, top, middle and bottom, each left, centre and right.
    // Centring the 4 x 2 inner in the 10 x 10 outer at (10,20) gives x = 10 + (10 - 4) / 2 = 13
    // and y = 20 + (10 - 2) / 2 = 24; the far edges give 16 and 28.
    for (int a = 0; a < 9; ++a) {
        TRect r;
        VfxAlignRect(static_cast<TVfxAlignment>(a), inner, outer, r);
        EXPECT_EQ(r, want[a]) << a;
    }
}

TEST(VfxDrawBitmap, PlacementTilesAndEmptySources)
{
    TBitmap tile(16, 16, pf24bit);
    tile.Canvas()->Brush().SetColor(kShadow);
    tile.Canvas()->FillRect(Rect(0, 0, 16, 16));
    auto b = WhiteBitmap(60, 40);
    TRect used;
    // Tiling needs 3 x 2 whole 16 x 16 cells for 40 x 20, yet used reports the target rectangle
    // rather than the area the tiles cover.
    VfxDrawBitmapExt(*b->Canvas(), Rect(0, 0, 40, 20), tile.Canvas(), used, nullptr, nullptr, 0,
        kVfxDrawTile, Rect(0, 0, 16, 16));
    EXPECT_EQ(used, Rect(0, 0, 40, 20));
    EXPECT_EQ(b->GetPixel(47, 31), 0xFF0000u);  // 3 x 2 cells: unclipped, they pass the target
    EXPECT_EQ(b->GetPixel(48, 31), 0xFFFFFFu);

    b = WhiteBitmap(60, 40);
    // With kVfxDrawClip the same tiling stops at the target edges: (39,19) is painted, column 40
    // and row 20 are not.
    VfxDrawBitmapClipped(*b->Canvas(), Rect(0, 0, 40, 20), tile.Canvas(), nullptr, 0, 0,
        kVfxDrawTile | kVfxDrawClip, Rect(0, 0, 16, 16));
    EXPECT_EQ(b->GetPixel(39, 19), 0xFF0000u);
    EXPECT_EQ(b->GetPixel(40, 5), 0xFFFFFFu);
    EXPECT_EQ(b->GetPixel(5, 20), 0xFFFFFFu);

    b = WhiteBitmap(60, 40);
    // A 16 x 16 source centred in 40 x 40 lands at (40 - 16) / 2 = 12 on both axes.
    VfxDrawBitmapExt(*b->Canvas(), Rect(0, 0, 40, 40), tile.Canvas(), used, nullptr, nullptr, 0,
        kVfxDrawCenter, Rect(0, 0, 16, 16));
    EXPECT_EQ(used, Bounds(12, 12, 16, 16));
    // A 16 x 8 source stretched into 40 x 20 with kVfxDrawKeepHeight fills the whole target, since
    // both have the same 2:1 shape.
    VfxDrawBitmapExt(*b->Canvas(), Rect(0, 0, 40, 20), tile.Canvas(), used, nullptr, nullptr, 0,
        kVfxDrawStretch | kVfxDrawKeepHeight, Rect(0, 0, 16, 8));
    EXPECT_EQ(used, Bounds(0, 0, 40, 20));
    // With both keep flags a square source is fitted to the shorter side of 40 x 20, giving 20 x
    // 20 at the top-left.
    VfxDrawBitmapExt(*b->Canvas(), Rect(0, 0, 40, 20), tile.Canvas(), used, nullptr, nullptr, 0,
        kVfxDrawStretch | kVfxDrawKeepWidth | kVfxDrawKeepHeight, Rect(0, 0, 16, 16));
    EXPECT_EQ(used, Bounds(0, 0, 20, 20));

    // A source without pixels draws nothing, whatever the placement.
    b = WhiteBitmap(20, 20);
    for (uint32_t flags : std::vector<uint32_t>{kVfxDrawTile, kVfxDrawCenter,
             kVfxDrawStretch | kVfxDrawKeepHeight, kVfxDrawStretch | kVfxDrawKeepWidth,
             kVfxDrawStretch | kVfxDrawKeepWidth | kVfxDrawKeepHeight}) {
        // The tile canvas still holds 16 x 16 red pixels; only the zero-size source rectangle
        // makes the source empty.
        VfxDrawBitmapExt(*b->Canvas(), Rect(0, 0, 20, 20), tile.Canvas(), used, nullptr, nullptr, 0,
            flags, Rect(0, 0, 0, 0));
        EXPECT_EQ(b->GetPixel(0, 0), 0xFFFFFFu) << flags;
    }
}

TEST(VfxDrawBitmap, ColorKeyLeavesTheKeyOut)
{
    TBitmap pic(4, 1, pf24bit);
    pic.SetPixel(0, 0, 0x00FF00);
    pic.SetPixel(1, 0, 0xFF0000);
    pic.SetPixel(2, 0, 0x00FF00);
    pic.SetPixel(3, 0, 0x0000FF);
    auto b = WhiteBitmap(4, 1);
    TRect used;
    // Source pixels equal to the key, 0x00FF00 at x = 0 and x = 2, are skipped so the white target
    // shows through, while the other two pixels are copied.
    VfxDrawBitmapExt(*b->Canvas(), Rect(0, 0, 4, 1), pic.Canvas(), used, nullptr, nullptr, 0x00FF00,
        kVfxDrawColorKey, Rect(0, 0, 4, 1));
    EXPECT_EQ(PixelGrid(*b, kLegend), (Rows{".S.L"}));
}

TEST(VfxBevel, WidthsAndBands)
{
    TVfxBevel bevel;
    bevel.SetBorderWidth(2);
    bevel.SetBorderInnerWidth(1);
    bevel.SetColor(0, kFrame);
    // Border width 2 plus inner width 1 gives a total of 3.
    EXPECT_EQ(bevel.TotalWidth(), 3);
    auto b = WhiteBitmap(8, 8);
    // Painting 8 x 8 fills the 3-pixel band with colour 0 and returns the 2 x 2 interior from
    // (3,3) to (5,5).
    EXPECT_EQ(bevel.PaintBevel(*b->Canvas(), Rect(0, 0, 8, 8), false), Rect(3, 3, 5, 5));
    EXPECT_EQ(PixelGrid(*b, kLegend),
        (Rows{"FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFF..FFF", "FFF..FFF", "FFFFFFFF", "FFFFFFFF",
            "FFFFFFFF"}));
    b = WhiteBitmap(8, 8);
    // With true the same client rectangle comes back, but the corner stays white.
    EXPECT_EQ(bevel.PaintBevel(*b->Canvas(), Rect(0, 0, 8, 8), true), Rect(3, 3, 5, 5));
    EXPECT_EQ(b->GetPixel(0, 0), 0xFFFFFFu);

    // Expected TotalWidth for each mode with border width 1: the custom pair sums to 4, standard
    // mode uses its default style's edge width of 1, edge mode counts 2 only when sides are set,
    // and windows mode gives 2.
    const struct {
        const char* name;
        TVfxBevelMode mode;
        TVfxBevelStyle outer, inner;
        TVfxFrameSides sides;
        int width;
    } cases[] = {
        {"custom raised+frame", bmCustom, TVfxBevelStyle::bvRaised, TVfxBevelStyle::bvFrameLowered,
            kVfxAllSides, 1 + 1 + 1 + 1},
        {"standard lsSingleLowered", bmStandard, TVfxBevelStyle::bvNone, TVfxBevelStyle::bvNone,
            kVfxAllSides, 1},
        {"edge, all sides", bmEdge, TVfxBevelStyle::bvNone, TVfxBevelStyle::bvNone, kVfxAllSides,
            2},
        {"edge, no sides", bmEdge, TVfxBevelStyle::bvNone, TVfxBevelStyle::bvNone, 0, 0},
        {"windows", bmWindows, TVfxBevelStyle::bvNone, TVfxBevelStyle::bvNone, kVfxAllSides, 2},
    };
    for (const auto& c : cases) {
        TVfxBevel v;
        v.SetMode(c.mode);
        v.SetStyleOuter(c.outer);
        v.SetStyleInner(c.inner);
        v.SetBorderSides(c.sides);
        v.SetBorderWidth(1);
        EXPECT_EQ(v.TotalWidth(), c.width) << c.name;
    }
}

TEST(VfxBevel, CoupledShadowStylesAndSilentStandardStyle)
{
    // Shadow couples the two styles: setting it outside also sets it inside, and setting a
    // non-shadow inner style clears the outer one to bvNone; each setter fires OnChange once.
    TVfxBevel bevel;
    int changes = 0;
    bevel.OnChange = [&](TObject*) { ++changes; };
    bevel.SetStyleOuter(TVfxBevelStyle::bvShadow);
    EXPECT_EQ(bevel.StyleInner(), TVfxBevelStyle::bvShadow);
    bevel.SetStyleInner(TVfxBevelStyle::bvRaised);
    EXPECT_EQ(bevel.StyleOuter(), TVfxBevelStyle::bvNone);
    EXPECT_EQ(changes, 2);
    bevel.SetStandardStyle(lsRaised);  // counts only in bmStandard
    EXPECT_EQ(changes, 2);
    bevel.SetStyleOuter(TVfxBevelStyle::bvShadow);
    // In shadow mode TotalWidth counts only the inner width, 2, and TotalWidthWithShadow adds the
    // outer 3 for 5; the client rectangle loses 2 at the top-left and 5 at the bottom-right, so 20
    // x 20 becomes (2,2,15,15).
    bevel.SetWidthInner(2);
    bevel.SetWidthOuter(3);
    EXPECT_EQ(bevel.TotalWidth(), 2);
    EXPECT_EQ(bevel.TotalWidthWithShadow(), 5);
    EXPECT_EQ(bevel.GetClientRect(Rect(0, 0, 20, 20)), Rect(2, 2, 15, 15));
    EXPECT_EQ(bevel.GetDescription(), "{Custom style}");
    TVfxBevel copy;
    // Assign carries the shadow widths across, so the copy reports the same 5.
    copy.Assign(&bevel);
    EXPECT_EQ(copy.TotalWidthWithShadow(), 5);
    // The hit test with a 2-pixel border answers 17 for the bottom-right corner pixel, 10 for a
    // point on the left edge, and 0 for (18,18) even though that point is within two pixels of
    // both far edges.
    EXPECT_EQ(VfxBorderHitTest({19, 19}, Rect(0, 0, 20, 20), 2), 17);
    EXPECT_EQ(VfxBorderHitTest({0, 10}, Rect(0, 0, 20, 20), 2), 10);
    EXPECT_EQ(VfxBorderHitTest({18, 18}, Rect(0, 0, 20, 20), 2), 0);
}

TEST(VfxBevel, EdgeModeFillsTheUndrawnSides)
{
    TVfxBevel bevel;
    // Edge mode with only the top side set etches the top, fills the other sides with the brush
    // colour set beforehand, and takes 2 off the top alone, giving (0,2,6,6).
    bevel.SetMode(bmEdge);
    bevel.SetBorderSides(1 << fsTop);
    auto b = WhiteBitmap(6, 6);
    b->Canvas()->Brush().SetColor(kFrame);
    EXPECT_EQ(bevel.PaintBevel(*b->Canvas(), Rect(0, 0, 6, 6), false), Rect(0, 2, 6, 6));
    const Rows grid = PixelGrid(*b, kLegend);
    EXPECT_EQ(grid[5], "FFFFFF");  // bottom strip: filled, no edge
    EXPECT_EQ(grid[3][0], 'F');
    EXPECT_NE(grid[0][2], 'F');  // the etched top edge
}

TEST(VfxDrawText, ShadowLayerSitsBehindTheFace)
{
    TVfx3DCaption caption;
    caption.SetStyle(tdShadow);
    caption.SetShadowDepth(3);
    caption.SetColor(1, kShadow);
    auto b = WhiteBitmap(60, 40);
    b->Canvas()->Font().SetName("Liberation Sans");
    b->Canvas()->Font().SetSize(18);
    b->Canvas()->Font().SetColor(kLight);
    VfxDrawTextExt(
        *b->Canvas(), "I", &caption, nullptr, kVfxTextEnabled, DT_SINGLELINE, Rect(5, 5, 60, 40));
    int faceMax = -1, shadowMax = -1, faceBottom = -1, shadowBottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            if (b->GetPixel(x, y) == 0x0000FF)
                faceMax = std::max(faceMax, x), faceBottom = std::max(faceBottom, y);
            if (b->GetPixel(x, y) == 0xFF0000)
                shadowMax = std::max(shadowMax, x), shadowBottom = std::max(shadowBottom, y);
        }
    ASSERT_GE(faceMax, 0);
    EXPECT_EQ(shadowMax, faceMax + 3);
    EXPECT_EQ(shadowBottom, faceBottom + 3);

    // Extrude with depth 0 paints no pixel in the shadow colour at all.
    caption.SetStyle(tdExtrude);
    caption.SetShadowDepth(0);
    b = WhiteBitmap(60, 40);
    b->Canvas()->Font().SetColor(kLight);
    VfxDrawTextExt(
        *b->Canvas(), "I", &caption, nullptr, kVfxTextEnabled, DT_SINGLELINE, Rect(5, 5, 60, 40));
    bool shadowSeen = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) shadowSeen |= b->GetPixel(x, y) == 0xFF0000;
    EXPECT_FALSE(shadowSeen);
}

TEST(VfxDrawText, DisabledCaptionsAreGrayAndRaisedOnRequest)
{
    TVfx3DCaption caption;
    caption.SetColor(0, kLight);
    // Draws "H" on a fresh bitmap and counts pixels by colour, so each case is judged by which
    // colours appear, not where.
    auto draw = [&](uint32_t options) {
        auto b = WhiteBitmap(60, 40);
        b->Canvas()->Font().SetName("Liberation Sans");
        b->Canvas()->Font().SetSize(18);
        b->Canvas()->Font().SetColor(kShadow);
        VfxDrawTextExt(
            *b->Canvas(), "H", &caption, nullptr, options, DT_SINGLELINE, Rect(5, 5, 60, 40));
        std::map<COLORREF, int> seen;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) ++seen[b->GetPixel(x, y)];
        return seen;
    };
    const COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
    auto enabled = draw(kVfxTextEnabled);
    EXPECT_GT(enabled[0xFF0000], 0);
    auto disabled = draw(0);
    EXPECT_EQ(disabled[0xFF0000], 0);
    EXPECT_GT(disabled[gray], 0);
    EXPECT_EQ(disabled[0x0000FF], 0);  // dsAuto without the raised option stays flat
    auto raised = draw(kVfxTextRaisedWhenDisabled);
    EXPECT_GT(raised[gray], 0);
    EXPECT_GT(raised[0x0000FF], 0);  // sunken: a light layer behind the gray face
    // dsNone turns the disabled treatment off, so options 0 draw in the font colour again.
    caption.SetDisabledStyle(dsNone);
    EXPECT_GT(draw(0)[0xFF0000], 0);
}

TEST(VfxDrawText, OutlineLeavesTheGlyphsHollow)
{
    TVfx3DCaption caption;
    caption.SetStyle(tdOutline);
    caption.SetShadowDepth(1);
    auto b = WhiteBitmap(80, 80);
    b->Canvas()->Font().SetName("Liberation Sans");
    b->Canvas()->Font().SetSize(48);
    b->Canvas()->Font().SetStyle({fsBold});
    b->Canvas()->Font().SetColor(kLight);
    VfxDrawTextExt(
        *b->Canvas(), "I", &caption, nullptr, kVfxTextEnabled, DT_SINGLELINE, Rect(10, 5, 80, 80));
    // Along the middle row: face pixels at the stem's two edges, white inside.
    const int y = 40;
    std::string row;
    for (int x = 0; x < 80; ++x) row += b->GetPixel(x, y) == 0x0000FF ? 'L' : '.';
    const size_t first = row.find('L'), last = row.rfind('L');
    ASSERT_NE(first, std::string::npos);
    // The outermost face pixels must lie more than 4 apart, and a '.' must occur between them.
    EXPECT_GT(last - first, 4u);
    EXPECT_NE(row.substr(first + 1, last - first - 1).find('.'), std::string::npos) << row;
}

TEST(VfxDrawText, MeasuringAnEmptyCaptionIsOneSpace)
{
    TFont font;
    TVfx3DCaption caption;
    caption.SetStyle(tdRaised);
    caption.SetLightDepth(2);
    TRect r = Rect(0, 0, 200, 100);
    // Measuring "" sizes the rectangle as one space, plus 2 + 2 in each direction for the raised
    // style with light depth 2.
    VfxMeasureText3D("", &caption, r, DT_SINGLELINE, 0, true, false, font);
    TBitmap probe(1, 1, pf24bit);
    // The probe takes the font that VfxMeasureText3D filled in, so its extents use the same font
    // as the measurement.
    probe.Canvas()->Font().Assign(font);
    const TSize space = probe.Canvas()->TextExtent(" ");
    EXPECT_EQ(r.Width(), space.cx + 2 + 2);
    EXPECT_EQ(r.Height(), space.cy + 2 + 2);
    // VfxGetTextWidth3D adds only 2 to the plain width of "ab".
    EXPECT_EQ(VfxGetTextWidth3D("ab", &caption, font), probe.Canvas()->TextExtent("ab").cx + 2);

    TVfxFxCaption fx;
    fx.SetAngle(90);
    TRect rr = Rect(0, 0, 0, 0);
    // At 90 degrees the axes swap: the width comes from the text height and the height from the
    // text width, each plus 2.
    VfxMeasureText3D("Go", &fx, rr, DT_SINGLELINE, 0, true, false, font);
    const TSize go = probe.Canvas()->TextExtent("Go");
    EXPECT_EQ(rr.Width(), go.cy + 2);  // rotated: the text's height is the width
    EXPECT_EQ(rr.Height(), go.cx + 2);
}

}  // namespace
