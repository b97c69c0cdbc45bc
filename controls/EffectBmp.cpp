/*
 * Keeps a 24-bit copy of a bitmap and changes it row by row. BlendColor and Gradient read each row
 * into a buffer with GetRow, change its blue, green and red bytes, and write it back with SetRow.
 * Average works on the scan lines directly. Draw puts the result back on a device context at full
 * size.
 */
#include "controls/EffectBmp.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

TEffectBmp::TEffectBmp(const TBitmap& source)
    : width_(source.Width()), height_(source.Height()), dib_(width_, height_, pf24bit)
{
    if (width_ <= 0 || height_ <= 0) return;
    // Other formats are converted by a blit; an empty source leaves nothing to copy.
    if (source.PixelFormat() != pf32bit) {
        dib_.Canvas()->BitBltBitmap(0, 0, width_, height_, source, 0, 0, SRCCOPY);
        return;
    }
    // The off-screen bitmaps are 32-bit: take blue, green and red straight from memory.
    for (int y = 0; y < height_; ++y) {
        const uint8_t* from = source.ScanLine(y);
        uint8_t* to = dib_.ScanLine(y);
        for (int x = 0; x < width_; ++x, from += 4, to += 3) {
            // The fourth byte of each 32-bit pixel is dropped.
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

void TEffectBmp::Draw(HDC dc, int x, int y) const
{
    if (dc && width_ > 0 && height_ > 0)
        dc->BitBltBitmap(x, y, width_, height_, dib_, 0, 0, SRCCOPY);
}

void TEffectBmp::GetRow(int row, uint8_t* buffer) const
{
    // Only the pixel bytes move, never the row padding.
    std::memcpy(buffer, dib_.ScanLine(row), size_t(width_) * 3);
}

void TEffectBmp::SetRow(int row, const uint8_t* buffer)
{
    std::memcpy(dib_.ScanLine(row), buffer, size_t(width_) * 3);
}

void TEffectBmp::BlendColor(TColor color)
{
    const COLORREF c = ColorToRgbValue(color);
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    std::vector<uint8_t> row(size_t(width_) * 3);
    for (int y = 0; y < height_; ++y) {
        GetRow(y, row.data());
        for (int x = 0; x < width_; ++x) {
            uint8_t* p = &row[size_t(x) * 3];
            // Each channel moves halfway toward the colour, truncating: 200 blended with 51 gives
            // 125.
            p[0] = uint8_t((p[0] + b) >> 1);
            p[1] = uint8_t((p[1] + g) >> 1);
            p[2] = uint8_t((p[2] + r) >> 1);
        }
        SetRow(y, row.data());
    }
}

void TEffectBmp::Average(const TEffectBmp& other)
{
    if (other.width_ != width_ || other.height_ != height_) return;
    const size_t n = size_t(width_) * 3;
    for (int y = 0; y < height_; ++y) {
        uint8_t* p = dib_.ScanLine(y);
        const uint8_t* q = other.dib_.ScanLine(y);
        // Averages byte by byte, with the padding excluded.
        for (size_t i = 0; i < n; ++i) p[i] = uint8_t((p[i] + q[i]) >> 1);
    }
}

namespace {

// Weight of each index along the ramp: 0 on the colour's line, growing by a fixed step
// and never above 1. A ramp with no room for a step (one or two pixels) is all colour.
std::vector<double> RampWeights(int count, TGradKind kind)
{
    std::vector<double> w(size_t(std::max(count, 0)), 0.0);
    auto step = [](int span) { return span > 0 ? 1.0 / span : 0.0; };
    auto at = [&](int i, double v) {
        // Out-of-range indices are ignored, and weights are clamped at 1.
        if (i >= 0 && i < count) w[size_t(i)] = std::min(v, 1.0);
    };
    switch (kind) {
    case gdRight:
    case gdBottom: {
        const double s = step(count - 1);
        // Weight 0 lands on the last index: count 5 gives 1, 0.75, 0.5, 0.25, 0, so the colour
        // fills the right or bottom edge.
        for (int i = count - 1, k = 0; i >= 0; --i, ++k) at(i, k * s);
        break;
    }
    case gdLeft:
    case gdTop: {
        const double s = step(count - 1);
        for (int i = 0; i < count; ++i) at(i, i * s);
        break;
    }
    case gdVCenter: {
        // Both halves start at weight 0 in the middle. For count 6, s is 0.5 and indices 0 to 5
        // get 1, 1, 0.5, 0, 0, 0.5, the first clamped from 1.5.
        const double s = step((count - 1) / 2);
        for (int i = count / 2, k = 0; i >= 0; --i, ++k) at(i, k * s);
        for (int i = count / 2 + 1, k = 0; i < count; ++i, ++k) at(i, k * s);
        break;
    }
    case gdHCenter: {
        const double s = step((count - 1) / 2);
        for (int i = count / 2, k = 0; i < count; ++i, ++k) at(i, k * s);
        for (int i = count / 2 - 1, k = 0; i >= 0; --i, ++k) at(i, k * s);
        break;
    }
    }
    return w;
}

uint8_t Mix(int p, int c, double w)
{
    // Weight w keeps that share of the pixel and takes the rest from the colour, so weight 0 gives
    // pure colour.
    const double v = p * w + c * (1.0 - w);
    if (v <= 0.0) return 0;
    if (v >= 255.0) return 255;
    // Nearest integer, halves to the even one.
    int n = int(v);
    const double frac = v - n;
    // Halves round to the even integer: 2.5 gives 2, 3.5 gives 4.
    if (frac > 0.5 || (frac == 0.5 && (n & 1))) ++n;
    return uint8_t(n);
}

}  // namespace

void TEffectBmp::Gradient(TColor color, TGradKind kind)
{
    const COLORREF c = ColorToRgbValue(color);
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // Left, Right and VCenter ramp along the columns; the others ramp along the rows.
    const bool across = kind == gdRight || kind == gdLeft || kind == gdVCenter;
    const std::vector<double> weights = RampWeights(across ? width_ : height_, kind);
    std::vector<uint8_t> row(size_t(width_) * 3);
    for (int y = 0; y < height_; ++y) {
        GetRow(y, row.data());
        for (int x = 0; x < width_; ++x) {
            const double w = weights[size_t(across ? x : y)];
            uint8_t* p = &row[size_t(x) * 3];
            p[0] = Mix(p[0], b, w);
            p[1] = Mix(p[1], g, w);
            p[2] = Mix(p[2], r, w);
        }
        SetRow(y, row.data());
    }
}
