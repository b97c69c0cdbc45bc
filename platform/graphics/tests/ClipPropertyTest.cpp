// Every drawing call respects the clip region: with random clip regions, origins and
// shapes, no pixel outside the region changes. Fixed seeds keep runs repeatable.
#include <gtest/gtest.h>

#include <random>

#include "platform/graphics/Canvas.h"

namespace {

using Op = std::function<void(TCanvas&, std::mt19937&)>;

int R(std::mt19937& g, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); }

}  // namespace

TEST(ClipProperty, NothingOutsideTheClipRegionChanges)
{
    // Gradient source for the SRCINVERT blit, so the blit changes most destination pixels it
    // reaches; 12 by 9 matches the size passed to BitBlt.
    TBitmap source(12, 9, pf24bit);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            source.SetPixel(x, y, RGB(uint8_t(x * 20), uint8_t(y * 25), 77));
    // Mask for the SRCAND StretchBlt: one pixel is set to 0 and the rest stay as created; the blit
    // stretches 12 by 9 to 25 by 17.
    TBitmap mono(12, 9, pf1bit);
    mono.SetPixel(3, 3, 0);
    // Coordinates run from -5 to beyond the 32 by 24 target, so shapes cross the bitmap edges, and
    // independent corners can come out inverted, e.g. left 30 and right 2.
    const std::vector<std::pair<const char*, Op>> ops = {
        {"FillRect",
            [](TCanvas& c, std::mt19937& g) {
                c.FillRect(Rect(R(g, -5, 40), R(g, -5, 30), R(g, -5, 40), R(g, -5, 30)));
            }},
        {"Rectangle",
            [](TCanvas& c, std::mt19937& g) {
                c.Rectangle(R(g, -5, 40), R(g, -5, 30), R(g, -5, 40), R(g, -5, 30));
            }},
        {"Ellipse",
            [](TCanvas& c, std::mt19937& g) {
                c.Ellipse(R(g, -5, 40), R(g, -5, 30), R(g, -5, 40), R(g, -5, 30));
            }},
        {"Line",
            [](TCanvas& c, std::mt19937& g) {
                c.MoveTo(R(g, -5, 40), R(g, -5, 30));
                c.LineTo(R(g, -5, 40), R(g, -5, 30));
            }},
        {"Polygon",
            [](TCanvas& c, std::mt19937& g) {
                std::vector<TPoint> p;
                for (int i = 0; i < 5; ++i) p.push_back({R(g, -5, 40), R(g, -5, 30)});
                c.Polygon(p);
            }},
        {"InvertRect",
            [](TCanvas& c, std::mt19937& g) {
                // Left and top stop at 20 and right and bottom start at 10, so most of these
                // rectangles are well ordered, but overlap in 10 to 20 can still invert them.
                c.InvertRect(Rect(R(g, -5, 20), R(g, -5, 15), R(g, 10, 40), R(g, 10, 30)));
            }},
        {"FocusRect",
            [](TCanvas& c, std::mt19937& g) {
                c.DrawFocusRect(Rect(R(g, -5, 20), R(g, -5, 15), R(g, 10, 40), R(g, 10, 30)));
            }},
        {"DrawEdge",
            [](TCanvas& c, std::mt19937& g) {
                TRect r = Rect(R(g, -5, 20), R(g, -5, 15), R(g, 10, 40), R(g, 10, 30));
                c.DrawEdge(r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
            }},
        {"PatBlt",
            [](TCanvas& c, std::mt19937& g) {
                // Width and height may be zero or negative here.
                c.PatBlt(R(g, -5, 30), R(g, -5, 20), R(g, -20, 20), R(g, -20, 20), PATINVERT);
            }},
        {"Text",
            [](TCanvas& c, std::mt19937& g) { c.TextOut(R(g, -10, 30), R(g, -10, 25), "가W&g"); }},
        {"DrawText",
            [](TCanvas& c, std::mt19937& g) {
                TRect r = Rect(R(g, -5, 20), R(g, -5, 15), R(g, 10, 40), R(g, 10, 30));
                c.DrawText("Hello &world 한글", r, DT_WORDBREAK | DT_CENTER);
            }},
    };
    // Fixed seed: every random value is drawn in order from this one generator, so a failing round
    // repeats exactly.
    std::mt19937 g(12345);
    for (int round = 0; round < 300; ++round) {
        // Operations are taken in turn: 300 rounds over 11 operations gives the first three 28
        // rounds each and the rest 27.
        const auto& [name, op] = ops[size_t(round) % ops.size()];
        TBitmap b(32, 24, pf32bit);
        TCanvas& c = *b.Canvas();
        // Each pixel starts distinct in red and green, so a change anywhere shows in the
        // comparison.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) b.SetPixel(x, y, RGB(uint8_t(x * 7), uint8_t(y * 9), 200));
        c.Brush().SetColor(TColor(RGB(uint8_t(R(g, 0, 255)), 10, 20)));
        // One round in four uses a hatched brush and one in three an XOR pen, which changes pixels
        // according to what is already there.
        if (R(g, 0, 3) == 0) c.Brush().SetStyle(bsDiagCross);
        c.Pen().SetWidth(R(g, 1, 4));
        if (R(g, 0, 2) == 0) c.Pen().SetMode(pmXor);
        c.Font().SetHeight(-R(g, 8, 20));
        c.SetViewportOrg({R(g, -6, 6), R(g, -6, 6)});
        // The clip is the union of two random rectangles; the second can be inverted, e.g. left 24
        // and right 4, so Add also receives empty input.
        TRegion clip(Rect(R(g, 0, 16), R(g, 0, 12), R(g, 8, 32), R(g, 6, 24)));
        clip.Add(Rect(R(g, 0, 24), R(g, 0, 18), R(g, 4, 32), R(g, 4, 24)));
        c.SelectClipRgn(&clip);
        if (R(g, 0, 2) == 0)
            c.ExcludeClipRect(R(g, -5, 20), R(g, -5, 15), R(g, 0, 40), R(g, 0, 30));
        // The clip as it stands after selection and exclusion is recorded before drawing and is
        // the reference for which pixels may change.
        const TRegion effective = *c.State().clip;
        const TBitmap before = b;
        op(c, g);
        // StretchBlt rounds are multiples of 11 and so always follow FillRect; rounds 0, 77, 154
        // and 231 do both blits.
        if (round % 7 == 0)
            c.BitBlt(R(g, -5, 20), R(g, -5, 15), 12, 9, source.Canvas(), 0, 0, SRCINVERT);
        if (round % 11 == 0)
            c.StretchBlt(R(g, -5, 20), R(g, -5, 15), 25, 17, mono.Canvas(), 0, 0, 12, 9, SRCAND);
        EXPECT_EQ(c.CheckConsistency(), "");
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Only pixels outside the clip are compared; ASSERT stops at the first difference,
                // naming the operation, round and pixel.
                if (!effective.Contains({x, y})) {
                    ASSERT_EQ(b.GetPixel(x, y), before.GetPixel(x, y))
                        << name << " round " << round << " at " << x << "," << y;
                }
            }
        }
    }
}
