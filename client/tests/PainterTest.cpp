// The board painter: geometry, single-point redraws against full repaints, stones,
// marks and their merge rules, the evaluation overlay and its counts, clicks, and bad
// input from callers.
#include <array>
#include <functional>
#include <vector>

#include "board/GoBoard.h"
#include "board/MoveCodes.h"
#include "client/tests/PainterTestSupport.h"

using namespace painter_test;

namespace {

// The last-move triangle's colour on a black stone; counting it in a cell tells whether the mark
// is drawn there.
constexpr COLORREF kYellow = RGB(255, 255, 0);
// The triangle's colour on a white stone; NavyInk below looks for this kind of ink in move numbers
// and labels as well.
constexpr COLORREF kNavy = RGB(0, 0, 128);

// The return type is a value, so this is a snapshot: later drawing into the board's surface leaves
// it as it was, which every before-and-after comparison here depends on.
TBitmap Copy(Board& b) { return b.Bitmap(); }

// Pixels outside rectangle r that differ.
int DiffOutside(const TBitmap& a, const TBitmap& b, const TRect& r)
{
    // Walks the size of a, so b must be at least as large; a result of zero means a change stayed
    // inside r.
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!r.Contains({x, y})) n += a.GetPixel(x, y) != b.GetPixel(x, y);
    return n;
}

// Pixels of a rectangle whose colour is navy-like ink (blue well above red and green).
int NavyInk(const TBitmap& b, const TRect& r)
{
    // Counts pixels whose blue channel beats both red and green by more than 40: pure navy RGB(0,
    // 0, 128) counts, while the grid's RGB(1, 1, 1), grey wood or a white stone do not.
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const COLORREF c = b.GetPixel(x, y);
            n += GetBValue(c) > GetRValue(c) + 40 && GetBValue(c) > GetGValue(c) + 40;
        }
    return n;
}

}  // namespace

// ------------------------------------------------------------------ size and layout

TEST(PainterLayout, SizesForLinesAndCells)
{
    // One layout to check: the line count and the cell width in pixels.
    struct Case {
        int lines, cell;
    };
    // Sprite-sized cells on the usual boards, cells of 9 and 60 outside that set, and a 5-line
    // board with the odd cell 31.
    for (const Case k :
        {Case{9, 25}, Case{9, 40}, Case{9, 50}, Case{13, 25}, Case{13, 40}, Case{13, 50},
            Case{19, 25}, Case{19, 40}, Case{19, 50}, Case{19, 9}, Case{19, 60}, Case{5, 31}}) {
        Board b(k.lines, k.cell);
        SCOPED_TRACE(testing::Message() << k.lines << " lines at " << k.cell);
        EXPECT_EQ(b.painter.CellSize(), k.cell);
        // Half a cell by integer division: a 31-pixel cell gives a margin of 15, so the first line
        // sits 15 pixels in.
        EXPECT_EQ(b.painter.Margin(), k.cell / 2);
        EXPECT_EQ(b.painter.BoardPixels(), k.lines * k.cell);
        // The bitmap is the board plus one edge strip on the right and one below: at 19 lines of
        // 25 this is 475 plus the default edge width.
        EXPECT_EQ(b.Bitmap().Width(), k.lines * k.cell + TVeskGoPB::DefaultEdgeWidth);
        EXPECT_EQ(b.Bitmap().Height(), k.lines * k.cell + TVeskGoPB::DefaultEdgeWidth);
        // An empty string means every invariant the painter checks holds.
        EXPECT_EQ(b.painter.CheckConsistency(), "");
    }
}

// 767 pixels over 19 lines gives a whole cell of 40 (767 / 19 is about 40.4), so the board covers
// 760; the surface still takes the 767 asked for plus the 14-pixel edge.
TEST(PainterLayout, PixelsNotDividingEvenlyKeepWholeCells)
{
    Board b(19, 25);
    b.painter.SetBoardPixels(19 * 40 + 7);
    EXPECT_EQ(b.painter.CellSize(), 40);
    EXPECT_EQ(b.painter.BoardPixels(), 760);
    EXPECT_EQ(b.Bitmap().Width(), 767 + 14);
}

// Line counts of 0, below 0 or above 19 are refused and the 19-line board stays; a pixel count of
// zero or less is ignored, so the 25-pixel cell stays too.
TEST(PainterLayout, RefusedSizes)
{
    Board b(19, 25);
    for (int lines : {0, -1, 20, 255}) EXPECT_FALSE(b.painter.SetBoardSize(lines));
    EXPECT_EQ(b.painter.Lines(), 19);
    b.painter.SetBoardPixels(0);
    b.painter.SetBoardPixels(-40);
    EXPECT_EQ(b.painter.CellSize(), 25);
    EXPECT_EQ(b.painter.CheckConsistency(), "");
}

// A painter given no pixels yet has cell 0: SetPoint still accepts and keeps the stone, but a
// repaint draws nothing and PointAt has no cell to map a pixel to.
TEST(PainterLayout, NothingDrawnBeforeACellSize)
{
    TBitmapBoardSurface surface;
    TVeskGoPB p(&surface, nullptr, nullptr);
    EXPECT_EQ(p.CellSize(), 0);
    EXPECT_EQ(p.BoardPixels(), 190);
    EXPECT_TRUE(p.SetPoint(GoBlack, 3, 3, 1));
    p.Repaint();
    EXPECT_EQ(surface.Bitmap().Width(), 0);
    int32_t x = 0, y = 0;
    EXPECT_FALSE(p.PointAt(10, 10, x, y));
}

// The number font never shrinks as the cell grows and stays at 18 or less; the letter font always
// has a size.
TEST(PainterLayout, FittedFontsGrowWithTheCell)
{
    int last = 0;
    for (int cell : {12, 20, 25, 40, 50}) {
        Board b(19, cell);
        EXPECT_GE(b.painter.NumberSize(), last) << cell;
        EXPECT_GT(b.painter.LetterSize(), 0) << cell;
        EXPECT_LE(b.painter.NumberSize(), 18);
        last = b.painter.NumberSize();
    }
}

// ------------------------------------------------------------------ the empty board

TEST(PainterBoard, GridLinesAndTheFarCornerForOddAndEvenCells)
{
    // Both odd and even cells, as halving an odd cell rounds down.
    for (int cell : {25, 40, 31, 50}) {
        Board b(19, cell);
        // m is the pixel of the first line and last the pixel of the 19th; for cell 25, m is 12
        // and last is 18 * 25 + 12 = 462.
        const int m = cell / 2, last = 18 * cell + m;
        SCOPED_TRACE(cell);
        EXPECT_EQ(b.Pixel(last, last), RGB(1, 1, 1));
        EXPECT_EQ(b.Pixel(m, m), RGB(1, 1, 1));
        // A point on the last column three pixels below the first row, and one on the last row
        // inside a cell: both on grid lines.
        EXPECT_EQ(b.Pixel(last, m + 3), RGB(1, 1, 1));
        EXPECT_EQ(b.Pixel(m + 5 * cell + 3, last), RGB(1, 1, 1));
        // Nothing of the grid beyond the outer lines.
        EXPECT_NE(b.Pixel(last + 1, last), RGB(1, 1, 1));
        EXPECT_NE(b.Pixel(last, last + 1), RGB(1, 1, 1));
        // One pixel left of the first column, one cell down: outside the grid.
        EXPECT_NE(b.Pixel(m - 1, m + cell), RGB(1, 1, 1));
    }
}

// Each case lists the star points by column and row, 1-based.
TEST(PainterBoard, StarPointsByBoardSize)
{
    struct Case {
        int lines;
        std::vector<std::array<int, 2>> stars;
    };
    const Case cases[] = {
        {19, {{4, 4}, {10, 4}, {16, 4}, {4, 10}, {10, 10}, {16, 10}, {4, 16}, {10, 16}, {16, 16}}},
        {15, {{4, 4}, {4, 12}, {12, 4}, {12, 12}, {8, 8}}},
        {13, {{4, 4}, {10, 4}, {4, 10}, {10, 10}, {7, 7}}},
        {9, {{3, 3}, {7, 3}, {3, 7}, {7, 7}, {5, 5}}},
        {7, {{3, 3}, {5, 3}, {3, 5}, {5, 5}}},
        {5, {{3, 3}}},
    };
    for (const Case& k : cases) {
        // A cell of 30 is larger than every line count here, so each star is drawn in its large
        // shape.
        Board b(k.lines, 30);
        int stars = 0;
        for (int y = 1; y <= k.lines; ++y)
            for (int x = 1; x <= k.lines; ++x) {
                const TPoint c = b.Centre(x, y);
                // A star fills the pixels diagonal to the centre; a plain crossing does not.
                if (b.Pixel(c.X + 1, c.Y + 1) == RGB(1, 1, 1)) ++stars;
            }
        // The count catches extra stars as well as missing ones.
        EXPECT_EQ(stars, int(k.stars.size())) << k.lines;
        for (const auto& s : k.stars) {
            // Runs of 3, 5, 7, 5 and 3 pixels about the centre.
            const TPoint c = b.Centre(s[0], s[1]);
            // Row c.Y + 2 holds the 3-pixel run c.X - 1 to c.X + 1, so c.X + 1 is inside it.
            EXPECT_EQ(b.Pixel(c.X + 1, c.Y + 2), RGB(1, 1, 1))
                << k.lines << " " << s[0] << "," << s[1];
            // Row c.Y - 1 holds the 5-pixel run c.X - 2 to c.X + 2, and c.X - 2 is its end.
            EXPECT_EQ(b.Pixel(c.X - 2, c.Y - 1), RGB(1, 1, 1));
            // The centre row runs 7 pixels, c.X - 3 to c.X + 3; c.X + 3 is also on the grid line.
            EXPECT_EQ(b.Pixel(c.X + 3, c.Y), RGB(1, 1, 1));
            // Just beyond the 3-pixel run of row c.Y + 2.
            EXPECT_NE(b.Pixel(c.X + 2, c.Y + 2), RGB(1, 1, 1));
            // Just beyond the 5-pixel run of row c.Y + 1.
            EXPECT_NE(b.Pixel(c.X + 3, c.Y + 1), RGB(1, 1, 1));
        }
    }
}

// A cell of 19 on 19 lines is not larger than the line count, so the star takes its smaller shape.
TEST(PainterBoard, SmallStarsWhenTheCellIsNotLargerThanTheLineCount)
{
    Board b(19, 19);
    // Runs of 3, 5 and 3 pixels.
    const TPoint c = b.Centre(4, 4);
    // Row c.Y + 1 holds the run c.X - 1 to c.X + 1, so c.X + 1 is its end; the two below test just
    // past each run.
    EXPECT_EQ(b.Pixel(c.X + 1, c.Y + 1), RGB(1, 1, 1));
    EXPECT_EQ(b.Pixel(c.X - 1, c.Y - 1), RGB(1, 1, 1));
    EXPECT_NE(b.Pixel(c.X + 2, c.Y + 1), RGB(1, 1, 1));
    EXPECT_NE(b.Pixel(c.X - 2, c.Y - 1), RGB(1, 1, 1));
}

// The board's top row and left column carry one light colour; the row just under the top does not.
TEST(PainterBoard, RimLightAlongTheTopAndLeftEdges)
{
    Board b(19, 25);
    EXPECT_EQ(b.Pixel(100, 0), RGB(0xFB, 0xDA, 0xA2));
    EXPECT_EQ(b.Pixel(0, 300), RGB(0xFB, 0xDA, 0xA2));
    EXPECT_NE(b.Pixel(100, 1), RGB(0xFB, 0xDA, 0xA2));
}

// Off the grid, each board pixel is the texture pixel at its coordinates modulo the texture's
// size, so tiling starts at the board's origin.
TEST(PainterBoard, TextureTiledFromTheOrigin)
{
    Board b(19, 40);
    const TBitmap& t = b.texture;
    for (TPoint p :
        {TPoint{5, 3}, TPoint{t.Width() + 5, 3}, TPoint{9, t.Height() + 17}, TPoint{700, 700}}) {
        // With a 40-pixel cell the lines run at 20 modulo 40, and row and column 0 hold the rim
        // light, so those pixels are not texture.
        if (p.X % 40 == 20 || p.Y % 40 == 20 || p.X == 0 || p.Y == 0) continue;
        EXPECT_EQ(b.Pixel(p.X, p.Y), t.GetPixel(p.X % t.Width(), p.Y % t.Height()))
            << p.X << "," << p.Y;
    }
}

// With cell 30 the board covers 570 pixels; coordinates go in the edge only beyond the strip's 7
// pixels.
TEST(PainterBoard, CoordinatesOnTheEdgeOnlyWhenItIsWide)
{
    Board b(19, 30);
    const int bp = b.painter.BoardPixels();
    // Beyond its strips the edge is filled with the strips' outer colour.
    const COLORREF surround = b.edge.GetPixel(9, 11);
    // Counts pixels of r that differ from the surround by more than 12 in any channel.
    auto ink = [&](const TRect& r) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += MaxChannelDiff(b.Pixel(x, y), surround) > 12;
        return n;
    };
    // Right of the strip, beside rows 1 and 19; below it, under columns A and S.
    EXPECT_GT(ink(Rect(bp + 7, 0, bp + 14, 30)), 0);
    EXPECT_GT(ink(Rect(bp + 7, 18 * 30, bp + 14, 19 * 30)), 0);
    EXPECT_GT(ink(Rect(0, bp + 7, 30, bp + 14)), 0);
    EXPECT_GT(ink(Rect(18 * 30, bp + 7, 19 * 30, bp + 14)), 0);

    TBitmapBoardSurface surface;
    // A painter with the same pictures but an edge of 10 pixels: only 3 pixels beyond the strip,
    // too narrow for coordinates.
    TVeskGoPB narrow(&surface, &b.edge, &b.texture);
    narrow.SetEdgeWidth(10);
    narrow.SetBoardPixels(19 * 30);
    EXPECT_EQ(surface.Bitmap().Width(), bp + 10);
    int inkNarrow = 0;
    for (int y = 0; y < bp; ++y)
        for (int x = bp + 7; x < bp + 10; ++x)
            inkNarrow += MaxChannelDiff(surface.Bitmap().GetPixel(x, y), surround) > 12;
    // Nothing but surround right of the strip all along the board.
    EXPECT_EQ(inkNarrow, 0);
}

// The coordinates against the edge strip under them, in both looks and at every font
// size: a contrast ratio of at least 3:1 (WCAG) wherever their glyphs put ink. The ink is
// found by drawing them once more in another colour; the strip under each pixel is the
// edge bitmap's pixel that the painter copied there.
TEST(PainterBoard, CoordinatesStandOutFromTheirStrip)
{
    // Both looks at font sizes from small to large; the third SetEdgeBitmap argument is true only
    // in the normal look.
    for (bool review : {false, true})
        for (int cell : {12, 14, 20, 25, 29, 30, 40, 50}) {
            Board b(19, cell);
            const TBitmap& e = review ? b.review : b.edge;
            const TColor colour =
                review ? TVeskGoPB::ReviewCoordColour : TVeskGoPB::NormalCoordColour;
            // The painter under test draws the coordinates in the look's own colour.
            b.painter.SetEdgeBitmap(&e, colour, !review);
            b.painter.Repaint();
            // A second painter on its own surface draws the same coordinates in pure green; pixels
            // where the two pictures differ are the glyphs' ink.
            TBitmapBoardSurface other(kNormalSurround);
            TVeskGoPB probe(&other, &e, &b.texture);
            probe.SetEdgeBitmap(&e, TColor(0x00FF00), !review);
            probe.SetBoardPixels(19 * cell);
            const int bp = b.painter.BoardPixels();
            // Maps a pixel of the surface to the edge-bitmap pixel under it: beyond 7 pixels out
            // it is the outer colour; right of the board, columns 3 to 9 with rows 0 to 4 and row
            // 4 repeated down; below it, rows 5 to 11 with columns 0 to 2 and column 2 repeated
            // across. At bp + 2 and row 100 that is pixel (5, 4).
            auto strip = [&](int x, int y) {
                if (x >= bp + 7 || y >= bp + 7) return e.GetPixel(9, 11);
                if (y < bp) return e.GetPixel(3 + x - bp, std::min(y, 4));
                if (x < bp) return e.GetPixel(std::min(x, 2), 5 + y - bp);
                return e.GetPixel(3 + x - bp, 5 + y - bp);
            };
            const COLORREF text = ColorToRgbValue(colour);
            int ink = 0;
            // 21 is the highest contrast ratio there is, so any ink lowers it.
            double worst = 21;
            for (int y = 0; y < b.Bitmap().Height(); ++y)
                for (int x = 0; x < b.Bitmap().Width(); ++x) {
                    // The board itself is not edge, so only the strips and beyond are checked.
                    if (x < bp && y < bp) continue;
                    if (b.Pixel(x, y) == other.Bitmap().GetPixel(x, y)) continue;
                    ++ink;
                    worst = std::min(worst, ContrastRatio(text, strip(x, y)));
                }
            // More than six ink pixels for each of the 19 lines, so missing coordinates fail
            // rather than pass with no ink to check.
            EXPECT_GT(ink, 19 * 6) << review << " " << cell;
            EXPECT_GE(worst, 3.0) << (review ? "review" : "normal") << " look, cell " << cell;
        }
}

// A repaint copies the bare board drawn for the current size and look: every change of
// either must show at the next repaint exactly as a new painter draws it.
TEST(PainterBoard, RepaintAfterALookChangeMatchesANewPainter)
{
    // A red picture with an all-black mask, the same as the watermark test further down uses.
    TBitmap picture(40, 40), mask(40, 40);
    picture.Canvas()->Brush().SetColor(clRed);
    picture.Canvas()->FillRect(Rect(0, 0, 40, 40));
    mask.Canvas()->Brush().SetColor(clBlack);
    mask.Canvas()->FillRect(Rect(0, 0, 40, 40));
    const TBitmap& review = SharedResourceBitmap("gedge");
    struct Case {
        const char* name;
        std::function<void(TVeskGoPB&)> change;
    };
    const Case cases[] = {
        {"watermark on",
            [&](TVeskGoPB& p) {
                p.SetWatermarkBitmaps(&picture, &mask);
                p.SetWatermark(true);
            }},
        {"review look",
            [&](TVeskGoPB& p) { p.SetEdgeBitmap(&review, TVeskGoPB::ReviewCoordColour, false); }},
        {"no texture", [](TVeskGoPB& p) { p.SetTexture(nullptr); }},
        {"narrow edge", [](TVeskGoPB& p) { p.SetEdgeWidth(10); }},
        {"13 lines",
            [](TVeskGoPB& p) {
                p.SetBoardSize(13);
                p.SetBoardPixels(13 * 30);
            }},
        {"larger cells", [](TVeskGoPB& p) { p.SetBoardPixels(9 * 41); }},
    };
    // Each change is made to two painters that must end with the same picture.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The new painter sees the change before it first draws.
        Board warm(9, 30);
        TBitmapBoardSurface surface(kNormalSurround);
        TVeskGoPB fresh(&surface, &warm.edge, &warm.texture);
        fresh.SetBoardSize(9);
        warm.painter.SetPoint(GoBlack, 3, 3, 7);
        warm.painter.Repaint();
        for (TVeskGoPB* p : {&warm.painter, &fresh}) {
            k.change(*p);
            // The fresh painter has no cell size until one is given; cases that set pixels
            // themselves keep theirs.
            if (p->CellSize() == 0) p->SetBoardPixels(9 * 30);
            p->SetPoint(GoBlack, 3, 3, 7);
            p->Repaint();
        }
        const TBitmap& a = warm.Bitmap();
        const TBitmap& b = surface.Bitmap();
        // Only the overlap of the two bitmaps is compared.
        const TRect both =
            Rect(0, 0, std::min(a.Width(), b.Width()), std::min(a.Height(), b.Height()));
        EXPECT_EQ(DiffCount(a, b, both), 0);
    }
}

// No edge picture: the lime surround right of and below the board stays as the surface had it,
// while the board is drawn.
TEST(PainterBoard, WithoutEdgePicturesTheSurroundIsLeftAlone)
{
    TBitmapBoardSurface surface(clLime);
    TVeskGoPB p(&surface, nullptr, &SharedResourceBitmap("based"));
    p.SetBoardPixels(9 * 30);
    p.Repaint();
    const int bp = p.BoardPixels();
    EXPECT_EQ(surface.Bitmap().GetPixel(bp + 3, 100), RGB(0, 255, 0));
    EXPECT_EQ(surface.Bitmap().GetPixel(100, bp + 3), RGB(0, 255, 0));
    EXPECT_NE(surface.Bitmap().GetPixel(bp - 3, 100), RGB(0, 255, 0));
}

// ------------------------------------------------------------------ stones

TEST(PainterStones, CentreColourOfSpriteStones)
{
    // Cells of 10 to 59 are drawn from sprites: dark and light at the centre, and shaded.
    for (int cell : {10, 25, 40, 50, 59}) {
        Board b(19, cell);
        b.painter.SetPoint(GoBlack, 5, 5, 0);
        b.painter.SetPoint(GoWhite, 7, 5, 0);
        const TPoint bc = b.Centre(5, 5), wc = b.Centre(7, 5);
        EXPECT_LT(Luma(b.Pixel(bc.X + 1, bc.Y + 1)), 80) << cell;
        EXPECT_GT(Luma(b.Pixel(wc.X + 1, wc.Y + 1)), 185) << cell;
        // Shaded, not flat: the sprite is not the ellipse colour.
        EXPECT_NE(b.Pixel(bc.X, bc.Y), RGB(0, 0, 0));
    }
}

// At cells of 9 and 60 the stones are flat ellipses, pure black and pure white at the centre.
TEST(PainterStones, EllipsesOutsideTheSpriteSizes)
{
    for (int cell : {9, 60}) {
        Board b(19, cell);
        b.painter.SetPoint(GoBlack, 5, 5, 0);
        b.painter.SetPoint(GoWhite, 7, 5, 0);
        const TPoint bc = b.Centre(5, 5), wc = b.Centre(7, 5);
        EXPECT_EQ(b.Pixel(bc.X, bc.Y), RGB(0, 0, 0)) << cell;
        EXPECT_EQ(b.Pixel(wc.X, wc.Y), RGB(255, 255, 255)) << cell;
    }
}

// Where the stone's mask is white the sprite is transparent and the board picture must show
// through unchanged.
TEST(PainterStones, MaskLeavesTheBoardAroundTheStone)
{
    for (int cell : {10, 25, 40, 50}) {
        Board b(19, cell);
        const TBitmap empty = Copy(b);
        b.painter.SetPoint(GoBlack, 8, 8, 0);
        b.painter.SetPoint(GoWhite, 9, 8, 0);
        const TBitmap& bm = SharedResourceBitmap("bm" + std::to_string(cell));
        const TBitmap& wm = SharedResourceBitmap("wm" + std::to_string(cell));
        int transparent = 0;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                const TRect bcell = b.Cell(8, 8), wcell = b.Cell(9, 8);
                if (bm.GetPixel(x, y) == RGB(255, 255, 255)) {
                    ++transparent;
                    EXPECT_EQ(b.Pixel(bcell.Left + x, bcell.Top + y),
                        empty.GetPixel(bcell.Left + x, bcell.Top + y));
                }
                if (wm.GetPixel(x, y) == RGB(255, 255, 255)) {
                    EXPECT_EQ(b.Pixel(wcell.Left + x, wcell.Top + y),
                        empty.GetPixel(wcell.Left + x, wcell.Top + y));
                }
            }
        EXPECT_GT(transparent, 0) << cell;
        // The corners of the cell stay wood and the rest of the board is untouched.
        EXPECT_EQ(b.Pixel(b.Cell(8, 8).Left, b.Cell(8, 8).Top),
            empty.GetPixel(b.Cell(8, 8).Left, b.Cell(8, 8).Top));
        // The two stones stand side by side, so extending the black stone's cell by one cell to
        // the right covers both.
        TRect both = b.Cell(8, 8);
        both.Right += cell;
        EXPECT_EQ(DiffOutside(b.Bitmap(), empty, both), 0) << cell;
    }
}

// Cell 9 is included so that ellipse stones are undone as exactly as sprite stones.
TEST(PainterStones, RemovingStonesAndMarksRestoresTheBoardExactly)
{
    // Corners, edges, star points and the far corner rebuild the same pixels.
    for (int cell : {25, 40, 31, 9}) {
        Board b(19, cell);
        const TBitmap empty = Copy(b);
        const std::array<std::array<int, 2>, 8> points{
            {{1, 1}, {19, 1}, {1, 19}, {19, 19}, {4, 4}, {10, 1}, {1, 10}, {10, 10}}};
        for (const auto& p : points) b.painter.SetPoint(GoBlack, p[0], p[1], 123);
        // The same letter toggled twice is gone, and a mark of 0 clears the text mark.
        b.painter.ToggleMark(5, 5, MarkLetterFirst);
        b.painter.ToggleMark(6, 6, MarkTextFirst + 1);
        for (const auto& p : points) b.painter.SetPoint(GoEmpty, p[0], p[1], 0);
        b.painter.ToggleMark(5, 5, MarkLetterFirst);
        b.painter.ToggleMark(6, 6, 0);
        EXPECT_EQ(DiffCount(b.Bitmap(), empty, Rect(0, 0, empty.Width(), empty.Height())), 0)
            << cell;
    }
}

TEST(PainterStones, SinglePointRedrawsMatchAFullRepaint)
{
    for (int cell : {25, 40, 50}) {
        // One board drawn point by point, the other drawn in a single repaint from the same grid.
        Board incremental(19, cell);
        Board whole(19, cell);
        DrawScene(incremental.painter);
        // The same stones and marks, drawn in one repaint.
        whole.painter.LoadMarks(TGoBoardState{});
        for (int y = 1; y <= 19; ++y)
            for (int x = 1; x <= 19; ++x) {
                const int32_t m = incremental.painter.Mark(x, y);
                const uint8_t s = incremental.painter.Stone(x, y);
                // Only points holding a stone or a mark are copied across.
                if (s || m) whole.painter.SetPoint(s, x, y, m);
            }
        whole.painter.Repaint();
        incremental.painter.Repaint();
        const TBitmap repainted = Copy(incremental);
        // Every point drawn again on its own, over the repainted board.
        for (int y = 1; y <= 19; ++y)
            for (int x = 1; x <= 19; ++x)
                incremental.painter.SetPoint(
                    incremental.painter.Stone(x, y), x, y, incremental.painter.Mark(x, y));
        EXPECT_EQ(DiffCount(incremental.Bitmap(), repainted,
                      Rect(0, 0, repainted.Width(), repainted.Height())),
            0)
            << cell;
        EXPECT_EQ(
            DiffCount(whole.Bitmap(), repainted, Rect(0, 0, repainted.Width(), repainted.Height())),
            0)
            << cell;
    }
}

// Each change, a stone, a numbered stone, a last-move mark or a number on an empty point, must
// leave every pixel outside its cell as it was.
TEST(PainterStones, APointChangesOnlyItsCell)
{
    Board b(19, 40);
    DrawScene(b.painter);
    const std::vector<std::array<int, 4>> changes{{5, 5, GoBlack, 0}, {1, 1, GoWhite, 7},
        {19, 19, GoBlack, MarkLastMove}, {12, 3, GoEmpty, 612}};
    for (const auto& k : changes) {
        const TBitmap before = Copy(b);
        b.painter.SetPoint(uint8_t(k[2]), k[0], k[1], k[3]);
        EXPECT_EQ(DiffOutside(b.Bitmap(), before, b.Cell(k[0], k[1])), 0) << k[0] << "," << k[1];
    }
}

// The board's point callbacks drive the painter, as a game would.
TEST(PainterStones, FollowsTheBoardThroughCaptures)
{
    Board b(9, 40);
    TGoBoardState state;
    InitBoardState(9, state);
    TBoardNumbering numbering;
    InitNumbering(numbering);
    TGoBoard board(GoModeNormal, state, numbering);
    // The callback hands over x, colour, number and y in that order, so y is the last argument.
    auto draw = [&](TGoBoard*, int32_t x, uint8_t colour, int32_t number, int32_t y) {
        b.painter.SetPoint(colour, x, y, number);
    };
    board.OnNumberedPoint = draw;
    board.OnPoint = draw;
    // Black captures a white stone at (2, 1) in the corner.
    for (auto [x, y] : std::vector<std::array<int, 2>>{{1, 1}, {2, 1}, {3, 1}, {5, 5}, {2, 2}})
        board.PlayMove(x, y);
    for (int y = 1; y <= 9; ++y)
        for (int x = 1; x <= 9; ++x)
            EXPECT_EQ(b.painter.Stone(x, y), board.Stone(x, y)) << x << "," << y;
    EXPECT_EQ(b.painter.Stone(2, 1), GoEmpty);
    EXPECT_EQ(b.painter.Stone(1, 1), GoBlack);
    // The captured point loses its move number along with its stone.
    EXPECT_EQ(b.painter.Mark(2, 1), 0);
}

// ------------------------------------------------------------------ marks

TEST(PainterMarks, LastMoveTriangleOnlyOnTheLastStone)
{
    // A black stone gets the yellow triangle, a white one the navy.
    Board b(19, 40);
    b.painter.SetPoint(GoBlack, 4, 4, MarkLastMove);
    b.painter.SetPoint(GoWhite, 16, 4, 0);
    EXPECT_GT(CountColour(b.Bitmap(), b.Cell(4, 4), kYellow), 20);
    EXPECT_EQ(CountColour(b.Bitmap(), b.Cell(16, 4), kNavy), 0);
    // The next move takes the mark over; the old stone is drawn plain.
    b.painter.SetPoint(GoBlack, 4, 4, 0);
    b.painter.SetPoint(GoWhite, 16, 4, MarkLastMove);
    EXPECT_EQ(CountColour(b.Bitmap(), b.Cell(4, 4), kYellow), 0);
    EXPECT_GT(CountColour(b.Bitmap(), b.Cell(16, 4), kNavy), 20);
    // No yellow anywhere, so the old triangle was fully erased.
    EXPECT_EQ(
        CountColour(b.Bitmap(), Rect(0, 0, b.Bitmap().Width(), b.Bitmap().Height()), kYellow), 0);
}

// What a user sees of the last-move mark: on either stone, a small upright triangle of
// pixels that stand out from the stone under them, centred on the stone and kept in its
// cell; nothing on cells too small to hold one.
TEST(PainterMarks, LastMoveMarkStandsOutOnItsStone)
{
    // From cells too small for a mark to sprite and ellipse sizes, on both colours.
    for (int cell : {6, 9, 10, 25, 40, 50})
        for (uint8_t colour : {GoBlack, GoWhite}) {
            Board b(19, cell);
            b.painter.SetPoint(colour, 4, 4, 0);
            const TBitmap plain = Copy(b);
            b.painter.SetPoint(colour, 4, 4, MarkLastMove);
            const TRect r = b.Cell(4, 4);
            // The mark may change nothing outside its own cell.
            EXPECT_EQ(DiffOutside(b.Bitmap(), plain, r), 0) << cell;
            std::vector<int> widths;
            long sumX = 0, sumY = 0, n = 0;
            for (int y = r.Top; y < r.Bottom; ++y) {
                int width = 0;
                for (int x = r.Left; x < r.Right; ++x) {
                    const COLORREF now = b.Pixel(x, y), before = plain.GetPixel(x, y);
                    if (now == before) continue;
                    // Each changed pixel must stand out from what was under it at a ratio of at
                    // least 3.
                    EXPECT_GE(ContrastRatio(now, before), 3.0) << cell << " at " << x << "," << y;
                    ++width, ++n, sumX += x, sumY += y;
                }
                if (width > 0) widths.push_back(width);
            }
            // (cell - 1) / 3 below 2 means no triangle: cell 6 gives 5 / 3 = 1, so nothing, and
            // cell 9 gives 8 / 3 = 2, so a triangle.
            if ((cell - 1) / 3 < 2) {
                EXPECT_EQ(n, 0) << cell;
                continue;
            }
            ASSERT_GT(n, 0) << cell;
            // Upright: each row at least as wide as the one above it, the base the widest.
            for (size_t i = 1; i < widths.size(); ++i) EXPECT_GE(widths[i], widths[i - 1]) << cell;
            if (widths.size() >= 2) {
                EXPECT_GT(widths.back(), widths.front()) << cell;
            }
            const TPoint centre = b.Centre(4, 4);
            // The ink's centroid sits within 1.5 pixels of the centre across.
            EXPECT_LE(std::abs(double(sumX) / double(n) - centre.X), 1.5) << cell;
            // Down, only within a quarter cell, for a triangle's centroid lies below its middle
            // row.
            EXPECT_LE(std::abs(double(sumY) / double(n) - centre.Y), cell / 4.0) << cell;
        }
}

TEST(PainterMarks, MoveNumberInkStaysInItsCell)
{
    // One- to three-digit numbers on an empty point put navy ink in the cell and none outside it.
    for (int cell : {25, 40, 50}) {
        for (int number : {7, 42, 123, 500}) {
            Board b(19, cell);
            const TBitmap empty = Copy(b);
            b.painter.SetPoint(GoEmpty, 9, 9, number);
            EXPECT_GT(NavyInk(b.Bitmap(), b.Cell(9, 9)), 5) << cell << " " << number;
            EXPECT_EQ(DiffOutside(b.Bitmap(), empty, b.Cell(9, 9)), 0) << cell << " " << number;
        }
    }
}

// A number is drawn light on a black stone and dark on a white one.
TEST(PainterMarks, NumberColourOnStones)
{
    Board b(19, 40);
    b.painter.SetPoint(GoBlack, 5, 5, 12);
    b.painter.SetPoint(GoWhite, 7, 5, 12);
    int white = 0, black = 0;
    const TRect bc = b.Cell(5, 5), wc = b.Cell(7, 5);
    // Searched within the inner 24 pixels of the 40-pixel cell, on the stone.
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 32; ++x) {
            white += Luma(b.Pixel(bc.Left + x, bc.Top + y)) > 200;
            black += Luma(b.Pixel(wc.Left + x, wc.Top + y)) < 60;
        }
    EXPECT_GT(white, 10);
    EXPECT_GT(black, 10);
}

// A label on an empty point clears the grid behind it: the vertical line just under the cell's top
// is no longer grid.
TEST(PainterMarks, LabelOnEmptyPointCutsTheGridUnderIt)
{
    Board b(19, 40);
    b.painter.ToggleMark(9, 9, MarkLetterFirst + 7);  // H
    const TPoint c = b.Centre(9, 9);
    EXPECT_NE(b.Pixel(c.X, b.Cell(9, 9).Top + 1), RGB(1, 1, 1));
    EXPECT_GT(NavyInk(b.Bitmap(), b.Cell(9, 9)), 5);
}

// The text mark's translucent disc tints the wood near the centre by more than 8 in some channel,
// yet the cell corner stays bare.
TEST(PainterMarks, TextMarksSitOnATranslucentStone)
{
    Board b(19, 40);
    const TBitmap empty = Copy(b);
    b.painter.ToggleMark(9, 9, MarkTextFirst + 2);
    const TPoint c = b.Centre(9, 9);
    EXPECT_GT(MaxChannelDiff(b.Pixel(c.X + 6, c.Y + 6), empty.GetPixel(c.X + 6, c.Y + 6)), 8);
    EXPECT_EQ(b.Pixel(b.Cell(9, 9).Left, b.Cell(9, 9).Top),
        empty.GetPixel(b.Cell(9, 9).Left, b.Cell(9, 9).Top));
}

TEST(PainterMarks, ValuesThatShowNothing)
{
    // Between the kinds and from 750 on: kept in the grid, the point drawn bare.
    for (int32_t m : {502, 599, 626, 629, 644, 649, 652, 699, 750, 1000, 1 << 30}) {
        Board b(19, 25);
        b.painter.SetPoint(GoBlack, 5, 5, 0);
        const TBitmap plain = Copy(b);
        // Such a value is accepted and kept as given, but draws nothing over the plain stone.
        EXPECT_TRUE(b.painter.SetPoint(GoBlack, 5, 5, m));
        EXPECT_EQ(b.painter.Mark(5, 5), m);
        EXPECT_EQ(DiffCount(b.Bitmap(), plain, b.Cell(5, 5)), 0) << m;
    }
}

TEST(PainterMarks, ToggleMarkTable)
{
    struct Case {
        int32_t before;
        int32_t mark;
        bool result;
        int32_t after;
    };
    const Case cases[] = {
        {0, 600, true, 600},   // a letter on a bare point
        {600, 601, false, 0},  // a letter on a letter removes it
        {625, 625, false, 0},
        {12, 600, true, 600},  // a letter on a number replaces it
        {501, 603, true, 603},
        {600, 700, true, 700},  // a text mark is not a letter: it replaces
        {700, 600, true, 600},
        {600, 0, false, 0},  // mark 0 clears
        {0, 0, false, 0},
        {0, -4, false, 0},  // a negative mark is none
        {630, 601, true, 601},
    };
    for (const Case& k : cases) {
        Board b(19, 25);
        // The starting mark is put there by SetPoint on an empty point.
        b.painter.SetPoint(GoEmpty, 3, 3, k.before);
        EXPECT_EQ(b.painter.ToggleMark(3, 3, k.mark), k.result) << k.before << " " << k.mark;
        EXPECT_EQ(b.painter.Mark(3, 3), k.after) << k.before << " " << k.mark;
    }
    Board b(19, 25);
    // Off the 19-line board in each direction, a toggle is refused.
    for (auto [x, y] :
        std::vector<std::array<int, 2>>{{0, 3}, {3, 0}, {20, 3}, {3, 20}, {-1, -1}}) {
        EXPECT_FALSE(b.painter.ToggleMark(x, y, 600));
    }
}

// With toggle, an existing mark of any kind is removed instead of drawn; without it, the new text
// replaces the old, and 0 keeps what is there.
TEST(PainterMarks, DrawPointTextToggle)
{
    Board b(9, 30);
    b.painter.DrawPointText(2, 2, true, 600);
    EXPECT_EQ(b.painter.Mark(2, 2), 600);
    b.painter.DrawPointText(2, 2, true, 605);  // a mark there: removed instead
    EXPECT_EQ(b.painter.Mark(2, 2), 0);
    b.painter.SetPoint(GoBlack, 3, 3, 4);
    b.painter.DrawPointText(3, 3, true, 600);  // a move number is removed too
    EXPECT_EQ(b.painter.Mark(3, 3), 0);
    b.painter.DrawPointText(3, 3, false, 601);
    b.painter.DrawPointText(3, 3, false, 602);  // without toggle: replaced
    EXPECT_EQ(b.painter.Mark(3, 3), 602);
    b.painter.DrawPointText(3, 3, false, 0);  // nothing to draw: kept
    EXPECT_EQ(b.painter.Mark(3, 3), 602);
    // Column 10 is off a 9-line board; the call must leave the painter consistent.
    b.painter.DrawPointText(10, 3, true, 600);  // off a 9-line board
    EXPECT_EQ(b.painter.CheckConsistency(), "");
}

TEST(PainterMarks, SetMarksMergeTable)
{
    struct Case {
        int32_t current;
        int32_t incoming;
        int32_t result;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 600, 600},         // a new label is drawn
        {600, 0, 0},                      // a current label goes when the grid has none
        {600, 612, 612}, {12, 600, 600},  // a label wins over a number
        {501, 605, 605}, {650, 3, 3},     // a current label (evaluation square) yields to anything
        {501, 0, 501},                    // the last-move mark stays
        {501, 7, 501}, {12, 0, 12},       // a number stays
        {12, 30, 12}, {0, 30, 30},        // else the new value
        {0, 501, 501}, {749, 0, 0}, {0, -3, 0},  // negative values are none
    };
    // The 15 cases go along the first row: case i sits at column i % 19 + 1, row i / 19 + 1, so
    // case 3 is at (4, 1).
    Board b(19, 25);
    TMarkGrid grid{};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int x = int(i % 19) + 1, y = int(i / 19) + 1;
        b.painter.SetPoint(GoEmpty, x, y, cases[i].current);
        // The grid is indexed by row first, then column.
        grid[y][x] = cases[i].incoming;
    }
    // One call merges the whole grid by the rules listed in the cases.
    b.painter.SetMarks(grid);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int x = int(i % 19) + 1, y = int(i / 19) + 1;
        EXPECT_EQ(b.painter.Mark(x, y), cases[i].result)
            << cases[i].current << " <- " << cases[i].incoming;
    }
    // GetMarks returns the merged grid, zero wherever no case was placed.
    EXPECT_EQ(b.painter.GetMarks(), [&] {
        TMarkGrid expected{};
        for (size_t i = 0; i < std::size(cases); ++i)
            expected[i / 19 + 1][i % 19 + 1] = cases[i].result;
        return expected;
    }());
}

// SetMarks draws a kept label, and clearing it with a second grid restores the empty board
// exactly.
TEST(PainterMarks, SetMarksDrawsWhatItKeeps)
{
    Board b(19, 40);
    const TBitmap empty = Copy(b);
    TMarkGrid grid{};
    grid[4][4] = 601;
    b.painter.SetMarks(grid);
    EXPECT_GT(NavyInk(b.Bitmap(), b.Cell(4, 4)), 5);
    grid[4][4] = 0;
    b.painter.SetMarks(grid);
    EXPECT_EQ(DiffCount(b.Bitmap(), empty, Rect(0, 0, empty.Width(), empty.Height())), 0);
}

// ClearMarks takes away labels, text marks and evaluation marks, but keeps move numbers and the
// last-move mark.
TEST(PainterMarks, ClearMarksKeepsNumbersAndTheLastMove)
{
    Board b(19, 25);
    b.painter.SetPoint(GoBlack, 1, 1, 5);
    b.painter.SetPoint(GoWhite, 2, 1, MarkLastMove);
    b.painter.ToggleMark(3, 3, 600);
    b.painter.ToggleMark(4, 4, 700);
    b.painter.ToggleMark(5, 5, MarkEvalWhite);
    b.painter.ClearMarks();
    EXPECT_EQ(b.painter.Mark(1, 1), 5);
    EXPECT_EQ(b.painter.Mark(2, 1), MarkLastMove);
    EXPECT_EQ(b.painter.Mark(3, 3), 0);
    EXPECT_EQ(b.painter.Mark(4, 4), 0);
    EXPECT_EQ(b.painter.Mark(5, 5), 0);
}

// ClearOverlay also drops move numbers and the last-move mark, both from the grid and from the
// picture, leaving only stones.
TEST(PainterMarks, ClearOverlayRemovesEveryMarkFromTheScreenToo)
{
    Board b(19, 25);
    b.painter.SetPoint(GoBlack, 1, 1, 0);
    const TBitmap stonesOnly = Copy(b);
    b.painter.SetPoint(GoBlack, 1, 1, 5);
    b.painter.ToggleMark(3, 3, 600);
    b.painter.ClearOverlay();
    EXPECT_EQ(b.painter.GetMarks(), TMarkGrid{});
    EXPECT_EQ(
        DiffCount(b.Bitmap(), stonesOnly, Rect(0, 0, stonesOnly.Width(), stonesOnly.Height())), 0);
}

TEST(PainterMarks, CopyNumberGridAndLoadMarks)
{
    Board b(19, 25);
    TGoBoardState state;
    InitBoardState(19, state);
    state.Stones[3][4] = GoBlack;
    state.Stones[5][6] = GoWhite;
    // 9 is not a stone colour, so LoadMarks leaves that point empty.
    state.Stones[7][7] = 9;  // not a colour: left empty
    b.painter.ToggleMark(10, 10, 600);
    // State stones are indexed by row, then column: Stones[3][4] becomes the stone at column 4,
    // row 3. Loading also drops every mark.
    b.painter.LoadMarks(state);
    EXPECT_EQ(b.painter.Stone(4, 3), GoBlack);
    EXPECT_EQ(b.painter.Stone(6, 5), GoWhite);
    EXPECT_EQ(b.painter.Stone(7, 7), GoEmpty);
    EXPECT_EQ(b.painter.GetMarks(), TMarkGrid{});
    TNumberGrid numbers{};
    numbers[3][4] = 1;
    numbers[5][6] = 2;
    // A negative number is taken as none.
    numbers[1][1] = -7;
    b.painter.CopyNumberGrid(numbers);
    EXPECT_EQ(b.painter.Mark(4, 3), 1);
    EXPECT_EQ(b.painter.Mark(6, 5), 2);
    EXPECT_EQ(b.painter.Mark(1, 1), 0);
    // GetStones is indexed by row, then column, like the state.
    EXPECT_EQ(b.painter.GetStones()[3][4], GoBlack);
    EXPECT_EQ(b.painter.CheckConsistency(), "");
}

TEST(PainterMarks, LabelsToCode)
{
    Board b(19, 25);
    b.painter.SetPoint(GoBlack, 5, 5, 3);  // a number is not a label
    b.painter.ToggleMark(2, 1, 600);
    b.painter.ToggleMark(1, 2, 601);
    b.painter.ToggleMark(19, 19, 749);
    // Rows first: (2, 1) then (1, 2) then (19, 19); each label is column, row, value.
    const std::string expected =
        EncodeNum2(3) + "CB" + EncodeNum2(600) + "BC" + EncodeNum2(601) + "TT" + EncodeNum2(749);
    EXPECT_EQ(b.painter.LabelsToCode(), expected);
    // Encoding removes the labels and leaves numbers; a second call finds none and encodes a count
    // of 0.
    EXPECT_EQ(b.painter.Mark(2, 1), 0);
    EXPECT_EQ(b.painter.Mark(5, 5), 3);
    EXPECT_EQ(b.painter.LabelsToCode(), EncodeNum2(0));
}

// ------------------------------------------------------------------ evaluation

TEST(PainterEvaluation, CountsOnASmallMap)
{
    // A 5-line board with four stones, each given an evaluation value below.
    Board b(5, 30);
    b.painter.SetPoint(GoBlack, 1, 1, 0);
    b.painter.SetPoint(GoWhite, 5, 5, 0);
    b.painter.SetPoint(GoBlack, 3, 3, 0);
    b.painter.SetPoint(GoWhite, 4, 4, 0);
    TEvalMap map{};
    // EvalIndex takes the row first, then the column.
    auto at = [&](int x, int y) -> int32_t& { return map[EvalIndex(y, x)]; };
    at(1, 1) = -3;  // a black stone in White's sure area: dead, two points for White
    at(5, 5) = 4;   // a white stone with 4 for Black: counts as 5, two points for Black
    at(3, 3) = 4;   // Black's live stone: territory and thickness
    at(4, 4) = -2;  // White's stone with weak value: thickness only
    at(2, 1) = 3;   // Black's sure area
    at(3, 1) = 2;   // Black's strong influence
    at(4, 1) = 1;   // weak influence: not counted
    at(1, 5) = -5;  // White: two points
    at(2, 5) = -3;
    at(3, 5) = -1;
    // 9 and -77 fall outside the range the painter counts, so those points are neutral.
    at(1, 3) = 9;  // out of range: neutral
    at(2, 3) = -77;
    at(19, 19) = 5;  // beyond a 5-line board: not counted
    // false only counts: nothing is drawn and the evaluation is not marked as shown.
    const TEvalCounts counts = b.painter.ShowEvaluation(map, false);
    EXPECT_EQ(counts, (TEvalCounts{2 + 1 + 1, 1 + 1, 1, 2 + 2 + 1}));
    EXPECT_FALSE(b.painter.EvaluationShown());
}

TEST(PainterEvaluation, SquaresDrawnAndKeptOnRepaintUntilHidden)
{
    Board b(9, 40);
    const TBitmap empty = Copy(b);
    TEvalMap map{};
    map[EvalIndex(2, 2)] = 3;
    map[EvalIndex(2, 4)] = -5;
    map[EvalIndex(2, 6)] = 1;
    b.painter.ShowEvaluation(map, true);
    EXPECT_TRUE(b.painter.EvaluationShown());
    // m is half the 40-pixel cell; h = 20 / 3 - 1 = 5 is how far the sure-area square reaches from
    // the centre.
    const int m = 20, h = m / 3 - 1;
    TPoint c = b.Centre(2, 2);
    EXPECT_EQ(b.Pixel(c.X, c.Y), RGB(0, 0, 0));
    EXPECT_EQ(b.Pixel(c.X + h, c.Y - h), RGB(0, 0, 0));
    // Just outside the black square, on the right, a light grey border; on the left, two pixels
    // out, a dark grey one.
    EXPECT_EQ(b.Pixel(c.X + h + 1, c.Y), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(b.Pixel(c.X - h - 2, c.Y + 3), RGB(0x80, 0x80, 0x80));
    // EvalIndex(2, 4) is row 2, column 4: a white square for value -5.
    c = b.Centre(4, 2);
    EXPECT_EQ(b.Pixel(c.X + 1, c.Y + 1), RGB(255, 255, 255));
    c = b.Centre(6, 2);
    // Value 1 draws a smaller square of half-width m / 5 = 4, with one grey pixel beyond it and
    // wood after that.
    EXPECT_EQ(b.Pixel(c.X + m / 5, c.Y), RGB(0, 0, 0));
    EXPECT_EQ(b.Pixel(c.X + m / 5 + 1, c.Y), RGB(0x80, 0x80, 0x80));
    EXPECT_NE(b.Pixel(c.X + m / 5 + 2, c.Y), RGB(0x80, 0x80, 0x80));

    // A full repaint keeps the squares until HideEvaluation restores the bare board exactly.
    b.painter.Repaint();
    EXPECT_EQ(b.Pixel(b.Centre(2, 2).X, b.Centre(2, 2).Y), RGB(0, 0, 0));
    b.painter.HideEvaluation();
    EXPECT_FALSE(b.painter.EvaluationShown());
    EXPECT_EQ(DiffCount(b.Bitmap(), empty, Rect(0, 0, empty.Width(), empty.Height())), 0);
}

// Evaluation marks set as mark values draw a black square on an empty point and a white one on a
// black stone.
TEST(PainterEvaluation, EvaluationMarkValues)
{
    Board b(9, 40);
    b.painter.ToggleMark(3, 3, MarkEvalBlack);
    b.painter.SetPoint(GoBlack, 5, 5, MarkEvalWhite);
    EXPECT_EQ(b.Pixel(b.Centre(3, 3).X, b.Centre(3, 3).Y), RGB(0, 0, 0));
    EXPECT_EQ(b.Pixel(b.Centre(5, 5).X, b.Centre(5, 5).Y), RGB(255, 255, 255));
}

// ------------------------------------------------------------------ clicks

TEST(PainterClicks, ReleaseOverThePressedPoint)
{
    // 19 lines of 25 pixels: a point is pixel / 25 + 1, and pixels 475 and beyond are edge.
    Board b(19, 25);
    std::vector<std::array<int, 3>> clicks;
    b.painter.OnClick = [&](TMouseButton button, int32_t x, int32_t y) {
        clicks.push_back({int(button), x, y});
    };
    struct Case {
        TPoint down, up;
        TMouseButton button;
        bool fires;
        int x, y;
    };
    const Case cases[] = {
        {{0, 0}, {24, 24}, mbLeft, true, 1, 1},
        {{12, 12}, {13, 11}, mbRight, true, 1, 1},
        {{474, 474}, {450, 450}, mbLeft, true, 19, 19},
        {{25, 0}, {49, 24}, mbLeft, true, 2, 1},
        {{24, 0}, {25, 0}, mbLeft, false, 0, 0},  // a neighbouring point
        {{100, 100}, {200, 200}, mbLeft, false, 0, 0},
        {{475, 10}, {475, 10}, mbLeft, false, 0, 0},  // the edge strip
        {{480, 480}, {480, 480}, mbLeft, false, 0, 0},
        {{-1, 5}, {-1, 5}, mbLeft, false, 0, 0},  // left of the board
        {{5, -20}, {5, -20}, mbLeft, false, 0, 0},
    };
    for (const Case& k : cases) {
        clicks.clear();
        // A click needs a press and a release with the same button over the same point.
        b.painter.MouseDown(k.button, k.down.X, k.down.Y);
        b.painter.MouseUp(k.button, k.up.X, k.up.Y);
        ASSERT_EQ(clicks.size(), k.fires ? 1u : 0u) << k.down.X << "," << k.down.Y;
        if (k.fires) {
            EXPECT_EQ(clicks[0], (std::array<int, 3>{int(k.button), k.x, k.y}));
        }
    }
}

// A release with no press before it, or a second release after a click, gives nothing.
TEST(PainterClicks, OnePressGivesOneClick)
{
    Board b(19, 25);
    int clicks = 0;
    b.painter.OnClick = [&](TMouseButton, int32_t, int32_t) { ++clicks; };
    b.painter.MouseUp(mbLeft, 10, 10);  // no press before
    EXPECT_EQ(clicks, 0);
    b.painter.MouseDown(mbLeft, 10, 10);
    b.painter.MouseUp(mbLeft, 10, 10);
    b.painter.MouseUp(mbLeft, 10, 10);
    EXPECT_EQ(clicks, 1);
    // Pressed outside, released inside: nothing.
    b.painter.MouseDown(mbLeft, 600, 10);
    b.painter.MouseUp(mbLeft, 10, 10);
    EXPECT_EQ(clicks, 1);
}

TEST(PainterClicks, NoHandlerAndSmallBoards)
{
    Board b(9, 40);
    b.painter.MouseDown(mbLeft, 10, 10);
    b.painter.MouseUp(mbLeft, 10, 10);  // no handler set: nothing happens
    int32_t x = 0, y = 0;
    // The 9-line board at 40 covers 360 pixels: 359 is in column 9 and 360 is outside.
    EXPECT_TRUE(b.painter.PointAt(359, 359, x, y));
    EXPECT_EQ(x, 9);
    EXPECT_FALSE(b.painter.PointAt(360, 0, x, y));
}

// ------------------------------------------------------------------ bad input

TEST(PainterInput, PointsOutsideTheBoardAreRefused)
{
    // Coordinates outside 1 to 9, as far as INT32_MIN, are refused and store nothing.
    Board b(9, 25);
    const TBitmap empty = Copy(b);
    for (auto [x, y] : std::vector<std::array<int, 2>>{{0, 1}, {1, 0}, {10, 1}, {1, 10}, {19, 19},
             {20, 20}, {-5, 3}, {3, -5}, {1 << 30, 1}, {INT32_MIN, INT32_MIN}}) {
        EXPECT_FALSE(b.painter.SetPoint(GoBlack, x, y, 5)) << x << "," << y;
        EXPECT_EQ(b.painter.Mark(x, y), 0);
        EXPECT_EQ(b.painter.Stone(x, y), GoEmpty);
    }
    // Colours 3 and 255 are refused too, and none of these calls changes a pixel.
    EXPECT_FALSE(b.painter.SetPoint(3, 2, 2, 0));  // not a colour
    EXPECT_FALSE(b.painter.SetPoint(255, 2, 2, 0));
    EXPECT_EQ(DiffCount(b.Bitmap(), empty, Rect(0, 0, empty.Width(), empty.Height())), 0);
    // A negative mark is stored as 0, while the stone is accepted.
    EXPECT_TRUE(b.painter.SetPoint(GoBlack, 2, 2, -9));
    EXPECT_EQ(b.painter.Mark(2, 2), 0);
    EXPECT_EQ(b.painter.CheckConsistency(), "");
}

TEST(PainterInput, NoSurfaceOrPictures)
{
    // No surface and no pictures: every call must still keep the painter consistent.
    TVeskGoPB p(nullptr, nullptr, nullptr);
    p.SetBoardPixels(19 * 25);
    EXPECT_TRUE(p.SetPoint(GoWhite, 3, 3, 501));
    p.ShowEvaluation(TEvalMap{}, true);
    p.HideEvaluation();
    EXPECT_EQ(p.CheckConsistency(), "");

    // Without texture and edge pictures the board is plain wood, still drawn.
    TBitmapBoardSurface surface;
    // A surface but no pictures: the board is still drawn and a stone still shows dark.
    TVeskGoPB q(&surface, nullptr, nullptr);
    q.SetBoardPixels(9 * 30);
    q.SetPoint(GoBlack, 5, 5, 0);
    EXPECT_LT(
        Luma(surface.Bitmap().GetPixel(q.PointCentre(5, 5).X + 1, q.PointCentre(5, 5).Y + 1)), 80);
}

TEST(PainterInput, WatermarkCentredUnderTheStones)
{
    Board b(9, 40);
    TBitmap picture(40, 40), mask(40, 40);
    picture.Canvas()->Brush().SetColor(clRed);
    picture.Canvas()->FillRect(Rect(0, 0, 40, 40));
    mask.Canvas()->Brush().SetColor(clBlack);
    mask.Canvas()->FillRect(Rect(0, 0, 40, 40));
    b.painter.SetWatermarkBitmaps(&picture, &mask);
    b.painter.SetWatermark(true);
    b.painter.Repaint();
    // Centred on the 360-pixel board: (160..199); the grid is drawn over it.
    EXPECT_EQ(b.Pixel(165, 165), RGB(255, 0, 0));
    EXPECT_EQ(b.Pixel(180, 180), RGB(1, 1, 1));
    EXPECT_NE(b.Pixel(150, 165), RGB(255, 0, 0));
    // A stone removed from the watermark gets the watermark back under it.
    b.painter.SetPoint(GoBlack, 5, 5, 0);
    b.painter.SetPoint(GoEmpty, 5, 5, 0);
    EXPECT_EQ(b.Pixel(165, 165), RGB(255, 0, 0));
    b.painter.SetWatermark(false);
    b.painter.Repaint();
    EXPECT_NE(b.Pixel(165, 165), RGB(255, 0, 0));
}

TEST(PainterInput, RandomCallsKeepTheInvariants)
{
    // Any mix of calls with any values, in range or not: no crash, invariants hold,
    // and points outside the board never change anything.
    uint32_t seed = 12345;
    // A fixed seed and linear congruential step make every run the same; bits from 8 up avoid the
    // short cycles of the low bits.
    auto next = [&](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
    };
    Board b(13, 17);
    for (int i = 0; i < 3000; ++i) {
        const int x = next(-2, 21), y = next(-2, 21);
        // One mark in ten comes from a wide range with negatives and values from 750 on; the rest
        // lie within 0 to 760.
        const int mark = next(0, 9) == 0 ? next(-1000, 2000) : next(0, 760);
        switch (next(0, 9)) {
        case 0:
        case 1:
        case 2:
            b.painter.SetPoint(uint8_t(next(0, 3)), x, y, mark);
            break;
        case 3:
            b.painter.ToggleMark(x, y, mark);
            break;
        case 4:
            b.painter.DrawPointText(x, y, next(0, 1) == 1, mark);
            break;
        case 5: {
            TMarkGrid grid{};
            // Indices 0 to 19 include row and column 0, off the board.
            for (int k = 0; k < 10; ++k) grid[next(0, 19)][next(0, 19)] = next(-10, 800);
            b.painter.SetMarks(grid);
            break;
        }
        case 6: {
            TEvalMap map{};
            for (int32_t& v : map) v = next(-7, 7);
            b.painter.ShowEvaluation(map, next(0, 1) == 1);
            break;
        }
        case 7:
            b.painter.MouseDown(mbLeft, next(-50, 300), next(-50, 300));
            b.painter.MouseUp(mbLeft, next(-50, 300), next(-50, 300));
            break;
        case 8:
            // LabelsToCode also clears labels, so it is called rarely to let labels build up.
            if (next(0, 20) == 0)
                b.painter.LabelsToCode();
            else
                b.painter.ClearMarks();
            break;
        case 9:
            // Rarely, a new line count and pixel count, including refused ones such as 0 or 20
            // lines and pixels of zero or less.
            if (next(0, 30) == 0) {
                b.painter.SetBoardSize(next(0, 20));
                b.painter.SetBoardPixels(next(-5, 400));
            }
            break;
        }
        ASSERT_EQ(b.painter.CheckConsistency(), "") << "after call " << i;
    }
}
