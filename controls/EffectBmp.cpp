#include "controls/EffectBmp.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

TEffectBmp::TEffectBmp(const TBitmap& source)
    : width_(source.Width()), height_(source.Height()), dib_(width_, height_, pf24bit)
{
    if (width_ > 0 && height_ > 0)
        dib_.Canvas()->BitBltBitmap(0, 0, width_, height_, source, 0, 0, SRCCOPY);
}

void TEffectBmp::Draw(HDC dc, int x, int y) const
{
    if (dc && width_ > 0 && height_ > 0)
        dc->BitBltBitmap(x, y, width_, height_, dib_, 0, 0, SRCCOPY);
}

void TEffectBmp::GetRow(int row, uint8_t* buffer) const
{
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
        if (i >= 0 && i < count) w[size_t(i)] = std::min(v, 1.0);
    };
    switch (kind) {
    case gdRight:
    case gdBottom: {
        const double s = step(count - 1);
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
    // Halves go to the even integer (the default rounding mode).
    const double v = std::nearbyint(p * w + c * (1.0 - w));
    return uint8_t(std::clamp(v, 0.0, 255.0));
}

}  // namespace

void TEffectBmp::Gradient(TColor color, TGradKind kind)
{
    const COLORREF c = ColorToRgbValue(color);
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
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
