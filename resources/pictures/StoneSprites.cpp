// Stone sprites and masks. A stone is drawn by AND with its mask and OR with its
// sprite: the mask is black where the sprite owns the pixel and white elsewhere, the
// sprite black wherever the mask is white. Raster operations cannot blend, so the soft
// rim and the contact shadow are blended here against the texture's mean colour; the
// grain varies too little for that to show.

#include <cmath>

#include "resources/pictures/Pictures.h"
#include "resources/pictures/PicturesInternal.h"
#include "resources/pictures/PixelMath.h"

namespace pictures {

namespace {

constexpr int kSubsamples = 4;  // per axis, for the rim's coverage

struct StoneGeometry {
    double cx = 0, cy = 0, radius = 0;
};

// The point's centre is the centre of the grid line's pixel, (cell div 2) + 0.5, which
// for an even cell lies half a pixel right of and below the cell's middle; the stone is
// kept inside the cell with a hair of wood between neighbours.
StoneGeometry Geometry(int cell)
{
    StoneGeometry g;
    g.cx = g.cy = cell / 2 + 0.5;
    const double room = cell - g.cx;  // to the cell's right and bottom edges
    g.radius = std::min(cell * 0.475, room - 0.25);
    return g;
}

double Coverage(const StoneGeometry& g, int x, int y)
{
    int inside = 0;
    for (int sy = 0; sy < kSubsamples; ++sy)
        for (int sx = 0; sx < kSubsamples; ++sx) {
            const double px = x + (sx + 0.5) / kSubsamples - g.cx;
            const double py = y + (sy + 0.5) / kSubsamples - g.cy;
            if (px * px + py * py <= g.radius * g.radius) ++inside;
        }
    return double(inside) / (kSubsamples * kSubsamples);
}

struct Vec3 {
    double x, y, z;
};
Vec3 Normalize(Vec3 v)
{
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Light from the upper left, as on a window-lit table.
const Vec3 kLight = Normalize({-0.5, -0.62, 1.0});
const Vec3 kHalf = Normalize({kLight.x, kLight.y, kLight.z + 1.0});

// The colour of the stone's face at (x, y), pixel centre, of a stone of the given kind.
Rgb StoneColour(StoneKind kind, const StoneGeometry& g, double px, double py)
{
    double nx = (px - g.cx) / g.radius, ny = (py - g.cy) / g.radius;
    double r2 = nx * nx + ny * ny;
    if (r2 > 1.0) {
        const double r = std::sqrt(r2);
        nx /= r;
        ny /= r;
        r2 = 1.0;
    }
    // A go stone is a flattened lens: its normal tips outward faster than a sphere's.
    const double h = std::sqrt(1.0 - r2);
    const Vec3 n = Normalize({nx, ny, 0.85 * h + 0.08});
    const double diffuse = std::max(0.0, Dot(n, kLight));
    const double nh = std::max(0.0, Dot(n, kHalf));
    switch (kind) {
    case StoneKind::Black: {
        // Matte slate: a dark body, a broad soft sheen and a small brighter core.
        const double body = 14 + 30 * diffuse * diffuse;
        const double sheen = 62 * std::pow(nh, 10) + 26 * std::pow(nh, 40);
        const double v = body + sheen;
        return {v * 0.98, v * 1.0, v * 1.05};
    }
    case StoneKind::White: {
        // Clamshell: warm white with faint curved growth bands and a gentle highlight.
        const double bands = 0.5 +
            0.5 *
                std::sin(kTau *
                    std::hypot(px - (g.cx - 0.35 * g.radius), py - (g.cy + 1.9 * g.radius)) /
                    std::max(2.2, g.radius * 0.16));
        const double light = 0.77 + 0.22 * diffuse - 0.022 * bands;
        const double glint = 40 * std::pow(nh, 24);
        const Rgb shell{246, 245, 238};
        return {shell.r * light + glint, shell.g * light + glint, shell.b * light + glint * 0.95};
    }
    case StoneKind::Translucent: {
        // A pale disc that lets the mark on it read clearly while the wood shows through.
        const Rgb pale = FromColorRef(0xD4D4CC & 0xFFFFFF);
        const Rgb wood = FromColorRef(BoardTextureMean());
        return Scale(Mix(wood, pale, 0.6), 0.93 + 0.1 * diffuse);
    }
    }
    return {};
}

// Darkening of the wood by the stone's contact shadow at a pixel outside the stone:
// soft, below and right of it, and faded out before the cell's edge so that it meets
// the neighbouring cells' plain wood without a seam.
double ShadowAt(StoneKind kind, const StoneGeometry& g, int cell, double px, double py)
{
    if (kind == StoneKind::Translucent || cell < 16) return 0.0;
    const double off = g.radius * 0.07;
    const double soft = std::max(1.0, g.radius * 0.10);
    const double d = std::hypot(px - (g.cx + off), py - (g.cy + off * 1.3)) - g.radius;
    const double edge = std::min({px, py, cell - px, cell - py});
    return 0.34 * SmoothStep(soft, -soft, d) * SmoothStep(0.0, 1.5, edge);
}

// Calls f(x, y, owned, colour) for every pixel of the cell.
template <typename F> void ForEachPixel(StoneKind kind, int cell, F f)
{
    const StoneGeometry g = Geometry(cell);
    const Rgb wood = FromColorRef(BoardTextureMean());
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double a = Coverage(g, x, y);
            const double shadow = ShadowAt(kind, g, cell, px, py);
            const bool owned = a > 0.0 || shadow > 0.01;
            Rgb c{};
            if (owned) {
                const Rgb under = Scale(wood, 1.0 - shadow);
                c = a > 0.0 ? Mix(under, StoneColour(kind, g, px, py), a) : under;
            }
            f(x, y, owned, c);
        }
}

}  // namespace

TBitmap MakeStoneSprite(StoneKind kind, int cell)
{
    TBitmap bmp(cell, cell);
    ForEachPixel(kind, cell,
        [&](int x, int y, bool owned, const Rgb& c) { PutRgb(bmp, x, y, owned ? c : Rgb{}); });
    return bmp;
}

TBitmap MakeStoneMask(StoneKind kind, int cell)
{
    TBitmap bmp(cell, cell);
    ForEachPixel(kind, cell, [&](int x, int y, bool owned, const Rgb&) {
        PutRgb(bmp, x, y, owned ? Rgb{} : Rgb{255, 255, 255});
    });
    return bmp;
}

}  // namespace pictures
