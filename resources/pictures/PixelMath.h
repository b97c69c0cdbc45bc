#pragma once
// Small numeric helpers shared by the picture generators.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/graphics/Bitmap.h"

namespace pictures {

inline constexpr double kTau = 6.283185307179586;

inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

inline double SmoothStep(double edge0, double edge1, double x)
{
    const double t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

inline uint8_t ToByte(double v)
{
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// A linear colour with channels 0..255 (kept as doubles while shading).
struct Rgb {
    double r = 0, g = 0, b = 0;
};

inline Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb Scale(const Rgb& a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb FromColorRef(COLORREF c)
{
    return {double(GetRValue(c)), double(GetGValue(c)), double(GetBValue(c))};
}

// Writes one pixel of a 32-bit top-down or bottom-up bitmap; the fourth byte is 0.
inline void PutRgb(TBitmap& bmp, int x, int y, const Rgb& c)
{
    uint8_t* p = bmp.ScanLine(y) + 4 * x;
    p[0] = ToByte(c.b);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.r);
    p[3] = 0;
}

// An integer hash giving a value in [0, 1): the same everywhere, so pictures are too.
inline double Hash01(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return (h & 0xFFFFFFu) / double(0x1000000);
}

// Smooth value noise on a lattice that wraps after periodX by periodY cells, so a
// picture made of it tiles without seams.
inline double PeriodicNoise(double u, double v, int periodX, int periodY, uint32_t seed)
{
    const double fu = std::floor(u), fv = std::floor(v);
    const int iu = int(fu), iv = int(fv);
    const double tu = u - fu, tv = v - fv;
    auto at = [&](int x, int y) {
        x = ((x % periodX) + periodX) % periodX;
        y = ((y % periodY) + periodY) % periodY;
        return Hash01(uint32_t(x), uint32_t(y), seed);
    };
    const double su = tu * tu * (3 - 2 * tu), sv = tv * tv * (3 - 2 * tv);
    const double a = at(iu, iv) + (at(iu + 1, iv) - at(iu, iv)) * su;
    const double b = at(iu, iv + 1) + (at(iu + 1, iv + 1) - at(iu, iv + 1)) * su;
    return a + (b - a) * sv;
}

}  // namespace pictures
