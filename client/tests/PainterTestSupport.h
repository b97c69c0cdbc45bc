#pragma once
// Shared fixtures of the painter tests: a painter on an off-screen bitmap with the
// program's own pictures, and pixel helpers.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "client/painter/BoardPainter.h"
#include "platform/graphics/ImageCodecs.h"
#include "resources/pictures/Pictures.h"

namespace painter_test {

struct Board {
    TBitmapBoardSurface surface;
    const TBitmap& texture = SharedResourceBitmap("based");
    const TBitmap& edge = SharedResourceBitmap("bedge");
    const TBitmap& review = SharedResourceBitmap("gedge");
    TVeskGoPB painter{&surface, &edge, &texture};

    Board(int lines, int cell, TColor surround = kNormalSurround) : surface(surround)
    {
        painter.SetBoardSize(lines);
        painter.SetBoardPixels(lines * cell);
    }
    TBitmap& Bitmap() { return surface.Bitmap(); }
    COLORREF Pixel(int x, int y) { return Bitmap().GetPixel(x, y); }
    TPoint Centre(int x, int y) { return painter.PointCentre(x, y); }
    TRect Cell(int x, int y)
    {
        const int c = painter.CellSize();
        return Bounds((x - 1) * c, (y - 1) * c, c, c);
    }
};

inline int Luma(COLORREF c)
{
    return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
}

inline int MaxChannelDiff(COLORREF p, COLORREF q)
{
    return std::max({std::abs(GetRValue(p) - GetRValue(q)), std::abs(GetGValue(p) - GetGValue(q)),
        std::abs(GetBValue(p) - GetBValue(q))});
}

// The WCAG contrast ratio of two colours (1 to 21).
inline double ContrastRatio(COLORREF p, COLORREF q)
{
    auto luminance = [](COLORREF c) {
        auto lin = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(GetRValue(c)) + 0.7152 * lin(GetGValue(c)) + 0.0722 * lin(GetBValue(c));
    };
    const double a = luminance(p), b = luminance(q);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Pixels of a rectangle that differ between two bitmaps of the same size.
inline int DiffCount(const TBitmap& a, const TBitmap& b, const TRect& r, int tolerance = 0)
{
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += MaxChannelDiff(a.GetPixel(x, y), b.GetPixel(x, y)) > tolerance;
    return n;
}

// Pixels of a rectangle with exactly this colour.
inline int CountColour(const TBitmap& b, const TRect& r, COLORREF colour)
{
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) n += b.GetPixel(x, y) == colour;
    return n;
}

// The scene of the golden pictures: a game's opening with numbers on the first
// stones, the last-move triangle, letters, a text mark and an evaluation of a corner.
inline void DrawScene(TVeskGoPB& p)
{
    struct Stone {
        int x, y;
        uint8_t colour;
        int mark;
    };
    const Stone stones[] = {
        {16, 4, GoBlack, 1},
        {4, 16, GoWhite, 2},
        {17, 16, GoBlack, 3},
        {4, 4, GoWhite, 4},
        {15, 17, GoBlack, 0},
        {3, 14, GoWhite, 0},
        {6, 17, GoBlack, 0},
        {14, 3, GoWhite, 0},
        {17, 6, GoBlack, 0},
        {10, 10, GoWhite, 0},
        {11, 10, GoBlack, 125},
        {10, 11, GoWhite, 10},
        {3, 6, GoBlack, MarkLastMove},
    };
    for (const Stone& s : stones) p.SetPoint(s.colour, s.x, s.y, s.mark);
    p.ToggleMark(6, 3, MarkLetterFirst + 0);    // A
    p.ToggleMark(16, 10, MarkLetterFirst + 1);  // B
    p.ToggleMark(12, 12, MarkLetterFirst + 2);  // C
    p.ToggleMark(9, 16, MarkTextFirst + 3);
    p.ToggleMark(10, 16, MarkTextFirst + 9);
    p.ToggleMark(13, 16, MarkEvalBlack);
    p.ToggleMark(14, 16, MarkEvalWhite);
}

inline std::string GoldenPath(const std::string& name)
{
    return std::string(KESTRUN_SOURCE_DIR) + "/client/tests/golden/painter/" + name + ".png";
}

// At most maxBad pixels may differ by more than tolerance in a channel.
// KESTRUN_UPDATE_GOLDEN=1 rewrites the files; review them by eye.
inline void ExpectGolden(const TBitmap& b, const std::string& name, int tolerance, int maxBad)
{
    const std::string path = GoldenPath(name);
    if (std::getenv("KESTRUN_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        SavePngFile(b, path);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const TBitmap g = LoadPngFile(path);
    ASSERT_EQ(g.Width(), b.Width());
    ASSERT_EQ(g.Height(), b.Height());
    const int bad = DiffCount(b, g, Rect(0, 0, b.Width(), b.Height()), tolerance);
    EXPECT_LE(bad, maxBad) << name << ": " << bad << " pixels differ";
    if (bad > maxBad) SavePngFile(b, std::string(KESTRUN_BINARY_DIR) + "/" + name + ".actual.png");
}

}  // namespace painter_test
