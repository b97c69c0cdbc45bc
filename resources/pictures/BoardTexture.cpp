// The wooden board texture "based" and the edge strips "bedge" and "gedge".

#include <cmath>
#include <mutex>

#include "resources/pictures/Pictures.h"
#include "resources/pictures/PicturesInternal.h"
#include "resources/pictures/PixelMath.h"

namespace pictures {

namespace {

// Large enough that a 19-line board at 50 pixels a cell repeats it only twice each way.
constexpr int kTextureSide = 512;

// Straight-grained kaya: warm yellow with fine darker lines that wander slightly.
const Rgb kWoodLight{236, 194, 124};

Rgb WoodAt(int x, int y)
{
    const double t = double(x) / kTextureSide;
    const double v = double(y) / kTextureSide;
    // Every frequency is a whole number of cycles over the tile, so the tile wraps.
    const double warp = 0.004 * std::sin(kTau * (v + 0.13)) +
        0.002 * std::sin(kTau * (2 * v + t + 0.71)) +
        0.005 * (PeriodicNoise(t * 6, v * 3, 6, 3, 11) - 0.5);
    const double u = t + warp;
    const double wander =
        0.35 * std::sin(kTau * (3 * u + 0.2)) + 0.2 * std::sin(kTau * (7 * u + 0.55));
    const double line = std::pow(0.5 + 0.5 * std::cos(kTau * 31 * u + wander), 10);
    const double strength = 0.45 + 0.55 * PeriodicNoise(u * 24, v * 2, 24, 2, 23);
    const double fine =
        std::pow(0.5 + 0.5 * std::cos(kTau * 113 * u + 2.0 * std::sin(kTau * (5 * u + 0.4))), 4);
    const double band = 0.5 + 0.5 * std::sin(kTau * (2 * u + 0.3)) +
        0.35 * (PeriodicNoise(u * 8, v * 1, 8, 1, 37) - 0.5);
    const double speck = (Hash01(uint32_t(x), uint32_t(y), 5) - 0.5) * 0.022;
    const double shade = 1.0 - 0.11 * line * strength - 0.045 * fine - 0.055 * band + speck +
        0.015 * std::sin(kTau * v);
    // Darker wood is also deeper in colour: blue falls faster than red.
    return {kWoodLight.r * shade, kWoodLight.g * std::pow(shade, 1.18),
        kWoodLight.b * std::pow(shade, 1.5)};
}

struct TextureCache {
    std::once_flag once;
    TBitmap texture;
    COLORREF mean = 0;
};

TextureCache& Texture()
{
    static TextureCache cache;
    std::call_once(cache.once, [] {
        TBitmap& bmp = cache.texture;
        bmp.SetSize(kTextureSide, kTextureSide);
        double sr = 0, sg = 0, sb = 0;
        for (int y = 0; y < kTextureSide; ++y)
            for (int x = 0; x < kTextureSide; ++x) {
                const Rgb c = WoodAt(x, y);
                PutRgb(bmp, x, y, c);
                sr += c.r;
                sg += c.g;
                sb += c.b;
            }
        const double n = double(kTextureSide) * kTextureSide;
        cache.mean = RGB(ToByte(sr / n), ToByte(sg / n), ToByte(sb / n));
    });
    return cache;
}

// Signed distance from p to the quarter plane {x <= ex, y <= ey} style boxes, given as
// the spans a point must lie in; negative inside.
double BoxDistance(double px, double py, double left, double top, double right, double bottom)
{
    const double dx = std::max(left - px, px - right);
    const double dy = std::max(top - py, py - bottom);
    const double ox = std::max(dx, 0.0), oy = std::max(dy, 0.0);
    const double outside = std::sqrt(ox * ox + oy * oy);
    return outside > 0 ? outside : std::max(dx, dy);
}

}  // namespace

TBitmap MakeBoardTexture() { return Texture().texture; }

COLORREF BoardTextureMean() { return Texture().mean; }

// The strips show the board's side faces and its shadow on the surrounding panel. The
// painter takes the right strip from columns 3..9 (rows 0..4 as its top, row 4
// repeated), the bottom strip from rows 5..11 (columns 0..2 as its left end, column 2
// repeated) and the corner from (3, 5).
TBitmap MakeEdgeStrip(bool review)
{
    constexpr int kW = 10, kH = 12, kStrip = 7;
    TBitmap bmp(kW, kH);
    const Rgb surround = FromColorRef(ColorToRgbValue(review ? kReviewSurround : kNormalSurround));
    const Rgb wood = FromColorRef(BoardTextureMean());
    // Shades of the side faces, nearest the top surface first.
    const double rightFace[] = {0.64, 0.52};
    const double bottomFace[] = {0.82, 0.74, 0.60};
    const int sideR = review ? 1 : 2;
    const int sideB = review ? 1 : 3;
    constexpr double kShadowOffset = 3.0;  // the shadow starts this far along each strip
    constexpr double kInf = 1e9;

    // (x, y) measured from the board's right edge and bottom edge (positive outwards);
    // along the strips, from the board's top or left end.
    auto shade = [&](double x, double y, bool solid, bool rightSide, int faceIndex, double d) {
        if (solid) {
            const double k = review ? (rightSide ? 0.55 : 0.68)
                                    : (rightSide ? rightFace[faceIndex] : bottomFace[faceIndex]);
            return Scale(wood, k);
        }
        (void)x;
        (void)y;
        if (!review) {
            // The grey coordinates ($808080) stand on this shadow: it stays dark enough
            // everywhere for a contrast of at least 3:1, lifting only slightly outwards.
            return Scale(surround, 0.17 + 0.06 * SmoothStep(0.0, 6.0, std::max(d, 0.0)));
        }
        const double s = 0.46 * SmoothStep(4.8, -0.8, d);
        return Scale(surround, 1.0 - s);
    };

    // Right strip: columns 3..9, rows 0..4 (row j is j pixels below the board's top).
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < kStrip; ++i) {
            const double px = i + 0.5, py = j + 0.5;
            const bool solid = i < sideR;
            const double d = BoxDistance(px, py, -kInf, kShadowOffset, sideR, kInf);
            PutRgb(bmp, 3 + i, j, shade(px, py, solid, true, std::min(i, sideR - 1), d));
        }
    // Bottom strip: rows 5..11, columns 0..2 (column c is c pixels right of the board's left).
    for (int k = 0; k < kStrip; ++k)
        for (int c = 0; c < 3; ++c) {
            const double px = c + 0.5, py = k + 0.5;
            const bool solid = k < sideB;
            const double d = BoxDistance(px, py, kShadowOffset - 2.0, -kInf, kInf, sideB);
            PutRgb(bmp, c, 5 + k, shade(px, py, solid, false, std::min(k, sideB - 1), d));
        }
    // Corner: the board's lower right corner and the shadow that wraps round it.
    for (int k = 0; k < kStrip; ++k)
        for (int i = 0; i < kStrip; ++i) {
            const double px = i + 0.5, py = k + 0.5;
            const bool solid = i < sideR && k < sideB;
            // On the corner post, the face seen is the one nearer the diagonal.
            const bool rightSide = solid && double(i) / sideR > double(k) / sideB;
            const double d = BoxDistance(px, py, -kInf, -kInf, sideR, sideB);
            const int face = rightSide ? std::min(i, sideR - 1) : std::min(k, sideB - 1);
            PutRgb(bmp, 3 + i, 5 + k, shade(px, py, solid, rightSide, face, d));
        }
    // Rows 0..4 of columns 0..2 are not used by the painter; keep them the surround.
    for (int j = 0; j < 5; ++j)
        for (int c = 0; c < 3; ++c) PutRgb(bmp, c, j, surround);
    return bmp;
}

}  // namespace pictures
