// Pictures as the contract: a scene of primitives (exact) and text in the pinned fonts
// (a small tolerance). KESTRUN_UPDATE_GOLDEN=1 rewrites the files; review them by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageCodecs.h"

namespace {

// For name "text" this gives the golden/text.png file under KESTRUN_SOURCE_DIR.
std::string GoldenPath(const std::string& name)
{
    return std::string(KESTRUN_SOURCE_DIR) + "/platform/graphics/tests/golden/" + name + ".png";
}

// Compares with the golden picture: at most maxBad pixels may differ by more than
// tolerance in a channel.
void ExpectGolden(const TBitmap& b, const std::string& name, int tolerance, int maxBad)
{
    const std::string path = GoldenPath(name);
    // Only presence of the variable is checked, so any value, even "0", rewrites the file, and the
    // test then passes without comparing.
    if (std::getenv("KESTRUN_UPDATE_GOLDEN")) {
        SavePngFile(b, path);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const TBitmap g = LoadPngFile(path);
    ASSERT_EQ(g.Width(), b.Width());
    ASSERT_EQ(g.Height(), b.Height());
    // Per pixel, d is the largest channel difference: p (100, 50, 0) against q (90, 55, 0) gives d
    // = 10, counted as bad only when tolerance is below 10.
    int bad = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const COLORREF p = b.GetPixel(x, y), q = g.GetPixel(x, y);
            const int d = std::max({std::abs(GetRValue(p) - GetRValue(q)),
                std::abs(GetGValue(p) - GetGValue(q)), std::abs(GetBValue(p) - GetBValue(q))});
            bad += d > tolerance;
        }
    EXPECT_LE(bad, maxBad) << name << ": " << bad << " pixels differ";
    // On failure the rendered picture is written beside the build as name.actual.png for
    // comparison by eye.
    if (bad > maxBad) SavePngFile(b, std::string(KESTRUN_BINARY_DIR) + "/" + name + ".actual.png");
}

}  // namespace

TEST(Golden, PrimitivesScene)
{
    // Compared with tolerance 0 and no bad pixels allowed, so every pixel of this scene must match
    // exactly.
    TBitmap b(96, 64, pf32bit);
    TCanvas& c = *b.Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(Rect(0, 0, 96, 64));
    TRect edge = Rect(2, 2, 40, 30);
    c.DrawEdge(edge, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
    c.Brush().SetColor(clWhite);
    c.Pen().SetColor(clNavy);
    c.Ellipse(6, 6, 30, 26);
    c.Brush().SetStyle(bsDiagCross);
    c.Brush().SetColor(clRed);
    // Transparent background mode with the hatched brush leaves the gaps between hatch lines
    // showing what lies beneath.
    c.SetBkMode(TRANSPARENT);
    c.Rectangle(44, 4, 92, 30);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clYellow);
    c.Pen().SetWidth(3);
    const std::vector<TPoint> tri = {{10, 60}, {30, 36}, {50, 60}};
    c.Polygon(tri);
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(psDot);
    c.MoveTo(56, 40);
    c.LineTo(92, 60);
    c.Pen().SetStyle(psSolid);
    c.DrawFocusRect(Rect(54, 36, 94, 62));
    ExpectGolden(b, "primitives", 0, 0);
}

TEST(Golden, TextInPinnedFonts)
{
    // Text is compared with tolerance 40 in a channel and up to 40 bad pixels.
    TBitmap b(200, 90, pf32bit);
    TCanvas& c = *b.Canvas();
    c.Font().SetName("굴림체");
    c.Font().SetHeight(-13);
    // A clear brush draws text without a background fill; the solid silver brush below gives "123
    // " a filled background, trailing space included.
    c.Brush().SetStyle(bsClear);
    c.TextOut(4, 2, "흑 이창호 9단 vs 백");
    c.Font().SetName("Arial");
    c.Font().SetStyle(fsBold | fsUnderline);
    c.Font().SetColor(clNavy);
    c.TextOut(4, 20, "Kestrun 19x19");
    c.Font().SetName("Times New Roman");
    c.Font().SetStyle(0);
    c.Font().SetHeight(-16);
    c.Font().SetColor(clMaroon);
    TRect r = Rect(4, 40, 196, 60);
    // In DrawText the ampersand marks the next character as a prefix rather than being drawn.
    c.DrawText("&Center 가운데", r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    c.Font().SetName("Impact");
    c.Font().SetHeight(-18);
    c.Font().SetColor(clBlack);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clSilver);
    c.TextOut(4, 64, "123 ");
    c.Font().SetName("굴림");
    c.Font().SetColor(clGreen);
    c.Brush().SetStyle(bsClear);
    c.TextOut(60, 64, "기보 저장");
    ExpectGolden(b, "text", 40, 40);
}
