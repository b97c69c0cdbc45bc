#pragma once
// Internal pixel machinery shared by the bitmap, the canvas and the text renderer: a
// view of a bitmap's rows, device values (the raw pixel value of the format: an index for
// 1, 4 and 8 bits, 0x00RRGGBB for 24 and 32 bits), ternary raster operations and span
// filling. Not for use above platform/graphics.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

namespace detail {

// The pixels a drawing operation writes: bits, size, depth and row layout.
struct Surface {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int bpp = 32;
    int stride = 0;
    bool bottomUp = false;
    const TRGBQuad* palette = nullptr;
    int paletteCount = 0;

    uint8_t* Row(int y) const
    {
        return bits + static_cast<ptrdiff_t>(bottomUp ? height - 1 - y : y) * stride;
    }
    bool Valid() const { return bits != nullptr && width > 0 && height > 0; }
    uint32_t Mask() const { return bpp >= 24 ? 0x00FFFFFFu : (1u << bpp) - 1u; }
};

Surface SurfaceOf(TBitmap& bitmap);
Surface SurfaceOf(const TBitmap& bitmap);

inline uint32_t SwapRB(uint32_t c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Nearest palette entry by squared distance (first of equals).
int NearestIndex(const TRGBQuad* palette, int count, COLORREF rgb);
// The device value a colour (ColorRef, flags allowed) takes on a surface.
uint32_t ColorToDevice(const Surface& s, COLORREF color);
COLORREF DeviceToColor(const Surface& s, uint32_t value);

inline uint32_t GetDev(const Surface& s, const uint8_t* row, int x)
{
    switch (s.bpp) {
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v & 0x00FFFFFFu;
    }
    case 24:
        return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    case 8:
        return row[x];
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    default:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

inline void SetDev(const Surface& s, uint8_t* row, int x, uint32_t v)
{
    switch (s.bpp) {
    case 32: {
        v &= 0x00FFFFFFu;
        std::memcpy(row + 4 * x, &v, 4);
        return;
    }
    case 24:
        row[3 * x] = uint8_t(v);
        row[3 * x + 1] = uint8_t(v >> 8);
        row[3 * x + 2] = uint8_t(v >> 16);
        return;
    case 8:
        row[x] = uint8_t(v);
        return;
    case 4: {
        uint8_t& b = row[x >> 1];
        if (x & 1)
            b = uint8_t((b & 0xF0) | (v & 0xF));
        else
            b = uint8_t((b & 0x0F) | ((v & 0xF) << 4));
        return;
    }
    default: {
        uint8_t& b = row[x >> 3];
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        b = (v & 1) ? uint8_t(b | bit) : uint8_t(b & ~bit);
        return;
    }
    }
}

// Ternary raster operation on device values: bit i of the code is the result for
// pattern, source and destination bits (P << 2 | S << 1 | D).
inline uint32_t Rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d)
{
    switch (rop) {
    case 0x00:
        return 0;
    case 0xFF:
        return ~0u;
    case 0xCC:
        return s;
    case 0x33:
        return ~s;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0xF0:
        return p;
    case 0x0F:
        return ~p;
    case 0x5A:
        return p ^ d;
    case 0x55:
        return ~d;
    case 0xAA:
        return d;
    case 0xC0:
        return p & s;
    case 0xBB:
        return ~s | d;
    case 0x44:
        return s & ~d;
    case 0x11:
        return ~(s | d);
    case 0xA0:
        return p & d;
    case 0xFA:
        return p | d;
    case 0xB8:
        return ((p ^ d) & s) ^ p;
    case 0xE2:
        return ((p ^ d) & s) ^ d;
    default:
        break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((rop >> i) & 1)) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}
inline bool RopUsesSource(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
inline bool RopUsesPattern(uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }
inline bool RopUsesDest(uint8_t rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }

// A binary raster operation (R2_*, 1..16) as the ternary code that ignores the source.
uint8_t Rop2ToRop3(int rop2);

// What a span is filled with: one device value, or a pattern tiled from a device-space
// origin (a hatch pattern may leave pixels out).
struct Ink {
    uint32_t value = 0;
    const uint32_t* pattern = nullptr;     // patternW x patternH device values
    const uint8_t* patternMask = nullptr;  // 1 where the pattern paints, or null
    int patternW = 0;
    int patternH = 0;
    int originX = 0;
    int originY = 0;

    uint32_t At(int x, int y, bool& paints) const
    {
        if (!pattern) {
            paints = true;
            return value;
        }
        int px = (x - originX) % patternW;
        if (px < 0) px += patternW;
        int py = (y - originY) % patternH;
        if (py < 0) py += patternH;
        const int i = py * patternW + px;
        paints = !patternMask || patternMask[i];
        return pattern[i];
    }
};

// Fills device row y from x0 to x1 (exclusive, already clipped) with ink under rop.
void FillSpan(const Surface& s, int y, int x0, int x1, const Ink& ink, uint8_t rop);

// Clip rectangles in device space: disjoint, each inside the surface.
using ClipList = std::vector<TRect>;
void FillSpanClipped(
    const Surface& s, const ClipList& clip, int y, int x0, int x1, const Ink& ink, uint8_t rop);
void FillRectClipped(
    const Surface& s, const ClipList& clip, const TRect& r, const Ink& ink, uint8_t rop);

// How source pixels become destination device values.
struct SourceMapping {
    COLORREF srcBk = RGB(255, 255, 255);  // colour -> mono: this colour becomes 1
    COLORREF dstText = 0;                 // mono -> colour: 0 becomes this
    COLORREF dstBk = RGB(255, 255, 255);  // mono -> colour: 1 becomes this
};

// Source row converter: reads source pixels and yields destination device values.
class RowConverter {
public:
    RowConverter(const Surface& src, const Surface& dst, const SourceMapping& map);
    // Converts count source pixels of row y starting at x into out.
    void Convert(int y, int x, int count, uint32_t* out) const;
    uint32_t ConvertValue(uint32_t srcValue) const;
    bool Identity() const { return identity_; }

private:
    const Surface& src_;
    const Surface& dst_;
    bool identity_ = false;
    bool monoToColor_ = false;
    bool colorToMono_ = false;
    uint32_t srcBkDev_ = 0;
    uint32_t text_ = 0, bk_ = 0;
    std::vector<uint32_t> lut_;  // indexed source -> destination value
};

// Copies src rectangle (sx, sy, dst.Width x dst.Height) onto dst rectangle under rop,
// clipped by the clip list. Source coordinates outside the source are left out too.
void Blit(const Surface& dst, const ClipList& clip, const TRect& dstRect, const Surface& src,
    int sx, int sy, uint8_t rop, const Ink& ink, const SourceMapping& map);

// Stretched copy (nearest pixel); negative sizes mirror.
void StretchBlit(const Surface& dst, const ClipList& clip, int dx, int dy, int dw, int dh,
    const Surface& src, int sx, int sy, int sw, int sh, uint8_t rop, const Ink& ink,
    const SourceMapping& map);

// Alpha-blends coverage (0..255) of colour c onto the pixel; palette surfaces take the
// nearest entry to the blend, 1-bit surfaces the colour where coverage is at least half.
void BlendPixel(const Surface& s, uint8_t* row, int x, COLORREF c, uint32_t dev, int coverage);

// Device value d (0x00RRGGBB) mixed with colour c at coverage 1..254.
inline uint32_t BlendRgb(uint32_t d, COLORREF c, int coverage)
{
    const int a = coverage;
    const int ia = 255 - a;
    auto mix = [&](int src, int dstc) { return (src * a + dstc * ia + 127) / 255; };
    const int b = mix(GetBValue(c), int(d & 0xFF));
    const int g = mix(GetGValue(c), int((d >> 8) & 0xFF));
    const int r = mix(GetRValue(c), int((d >> 16) & 0xFF));
    return uint32_t(b | (g << 8) | (r << 16));
}

// BlendPixel on a 24- or 32-bit surface, inline for the text renderer's inner loop.
template <int Bpp>
inline void BlendPixelRgb(uint8_t* row, int x, COLORREF c, uint32_t dev, int coverage)
{
    static_assert(Bpp == 24 || Bpp == 32);
    if (coverage <= 0) return;
    uint8_t* p = row + (Bpp / 8) * x;
    uint32_t v = dev & 0x00FFFFFFu;
    if (coverage < 255) v = BlendRgb(p[0] | (p[1] << 8) | (p[2] << 16), c, coverage);
    if constexpr (Bpp == 32) {
        std::memcpy(p, &v, 4);
    } else {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
}

}  // namespace detail
