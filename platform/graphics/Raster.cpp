/*
 * Software rasteriser over Surface rows. Colours map between COLORREF and device values: stored
 * directly at 24 and 32 bits, otherwise as the nearest palette entry. Spans and rectangles are
 * filled under three-operand raster codes with solid or patterned ink, and one surface is copied
 * or stretched onto another, clipped by a list of rectangles. Blit picks the most specific path: a
 * fused row combine for 24/32-bit sources onto 32-bit targets, a byte copy between 24-bit
 * surfaces, and otherwise RowConverter turning each source row into destination values in a buffer
 * before CombineRow applies the code. SIMD variants are chosen at run time and finish with scalar
 * loops.
 */
#include "platform/graphics/Raster.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <unordered_map>

namespace detail {

// Uses squared RGB distance; ties keep the lower index and an exact match stops the search. With
// count 0 it returns 0.
int NearestIndex(const TRGBQuad* palette, int count, COLORREF rgb)
{
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    int best = 0;
    int bestDist = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const int dr = palette[i].rgbRed - r, dg = palette[i].rgbGreen - g,
                  db = palette[i].rgbBlue - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

// 24- and 32-bit devices store the COLORREF with red and blue swapped. A value whose top byte is 1
// carries an index in its low 16 bits, masked to the surface. Anything else is matched to the
// nearest palette entry, ignoring the top byte.
uint32_t ColorToDevice(const Surface& s, COLORREF color)
{
    if (s.bpp >= 24) return SwapRB(color & 0x00FFFFFFu);
    if ((color >> 24) == 1) return (color & 0xFFFF) & s.Mask();
    return static_cast<uint32_t>(NearestIndex(s.palette, s.paletteCount, color & 0x00FFFFFFu));
}

COLORREF DeviceToColor(const Surface& s, uint32_t value)
{
    if (s.bpp >= 24) return SwapRB(value & 0x00FFFFFFu);
    // An index outside the palette reads as black (0).
    if (static_cast<int>(value) < s.paletteCount) return QuadToColor(s.palette[value]);
    return 0;
}

// Builds the three-operand code from a two-operand one. Bit i of the result is set when bit (P <<
// 1 | D) of rop2 - 1 is set, with P and D taken from bits 2 and 0 of i, so the source bit never
// matters. Out-of-range values count as 13; for 13, t = 12 sets bits 2 and 3, giving 0xF0, pattern
// copy.
uint8_t Rop2ToRop3(int rop2)
{
    if (rop2 < 1 || rop2 > 16) rop2 = 13;
    const int t = rop2 - 1;  // bit (P << 1 | D)
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        const int p = (i >> 2) & 1, d = i & 1;
        if ((t >> ((p << 1) | d)) & 1) r = uint8_t(r | (1 << i));
    }
    return r;
}

namespace {

// memcpy keeps unaligned 32-bit stores well-defined.
inline void Store32(uint8_t* row, int x, uint32_t v) { std::memcpy(row + 4 * x, &v, 4); }

// Solid 32-bit spans: every paint pass erases and fills, so they go at the widest store.
void Fill32Plain(uint8_t* row, int x0, int x1, uint32_t v)
{
    for (int x = x0; x < x1; ++x) Store32(row, x, v);
}

#if defined(__x86_64__) || defined(__i386__)
// Writes eight pixels per unaligned 256-bit store; the tail below eight is stored a pixel at a
// time.
__attribute__((target("avx2"))) void Fill32Avx2(uint8_t* row, int x0, int x1, uint32_t v)
{
    const __m256i eight = _mm256_set1_epi32(int(v));
    int x = x0;
    for (; x + 8 <= x1; x += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 4 * x), eight);
    for (; x < x1; ++x) Store32(row, x, v);
}
#endif

void Fill32(uint8_t* row, int x0, int x1, uint32_t v)
{
#if defined(__x86_64__) || defined(__i386__)
    // The feature test runs once. Spans shorter than eight pixels skip the vector routine.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && x1 - x0 >= 8) return Fill32Avx2(row, x0, x1, v);
#endif
    Fill32Plain(row, x0, x1, v);
}
// The fourth byte is cleared so that only colour bits take part in an operation.
inline uint32_t Load32(const uint8_t* row, int x)
{
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return v & 0x00FFFFFFu;
}

}  // namespace

// x1 is exclusive. Operations 0xF0, 0x00 and 0xFF never read the destination, so for solid ink one
// value computed once fills the span. Other operations read each pixel back.
void FillSpan(const Surface& s, int y, int x0, int x1, const Ink& ink, uint8_t rop)
{
    if (x0 >= x1) return;
    uint8_t* row = s.Row(y);
    const uint32_t mask = s.Mask();
    if (!ink.pattern) {
        const uint32_t p = ink.value;
        if (s.bpp == 32) {
            if (rop == 0xF0 || rop == 0x00 || rop == 0xFF) {
                Fill32(row, x0, x1, Rop3(rop, p, 0, 0) & mask);
                return;
            }
            for (int x = x0; x < x1; ++x) Store32(row, x, Rop3(rop, p, 0, Load32(row, x)) & mask);
            return;
        }
        if (s.bpp == 24 && (rop == 0xF0 || rop == 0x00 || rop == 0xFF)) {
            // Sixteen pixels are three 16-byte words: the row is written 48 bytes at a time.
            const uint32_t v = Rop3(rop, p, 0, 0) & mask;
            uint8_t sixteen[48];
            for (int k = 0; k < 48; k += 3) {
                sixteen[k] = uint8_t(v);
                sixteen[k + 1] = uint8_t(v >> 8);
                sixteen[k + 2] = uint8_t(v >> 16);
            }
            uint8_t* d = row + 3 * x0;
            // Example: 20 pixels take one 48-byte copy, then 12 bytes for the remaining 4.
            int n = x1 - x0;
            for (; n >= 16; n -= 16, d += 48) std::memcpy(d, sixteen, 48);
            std::memcpy(d, sixteen, size_t(3 * n));
            return;
        }
        if (s.bpp == 8 && (rop == 0xF0 || rop == 0x00 || rop == 0xFF)) {
            std::memset(row + x0, int(Rop3(rop, p, 0, 0) & mask), size_t(x1 - x0));
            return;
        }
        for (int x = x0; x < x1; ++x) SetDev(s, row, x, Rop3(rop, p, 0, GetDev(s, row, x)) & mask);
        return;
    }
    // Patterned ink: pixels where At reports no paint are left untouched.
    for (int x = x0; x < x1; ++x) {
        bool paints;
        const uint32_t p = ink.At(x, y, paints);
        if (!paints) continue;
        SetDev(s, row, x, Rop3(rop, p, 0, GetDev(s, row, x)) & mask);
    }
}

void FillSpanClipped(
    const Surface& s, const ClipList& clip, int y, int x0, int x1, const Ink& ink, uint8_t rop)
{
    // The span is cut to each clip rectangle that contains row y; an empty cut returns at
    // FillSpan's x0 >= x1 test.
    for (const TRect& c : clip) {
        if (y < c.Top || y >= c.Bottom) continue;
        FillSpan(s, y, std::max(x0, c.Left), std::min(x1, c.Right), ink, rop);
    }
}

void FillRectClipped(
    const Surface& s, const ClipList& clip, const TRect& r, const Ink& ink, uint8_t rop)
{
    for (const TRect& c : clip) {
        TRect i;
        if (!IntersectRect(i, r, c)) continue;
        for (int y = i.Top; y < i.Bottom; ++y) FillSpan(s, y, i.Left, i.Right, ink, rop);
    }
}

// Chooses one conversion mode up front so that ConvertValue is a short branch. Monochrome to
// monochrome and deep to deep pass values through. Monochrome to colour maps to the text and
// background colours, and colour to monochrome compares with the source background. A palette
// source either passes through when both palettes match or gets a lookup table of 2^bpp entries. A
// deep source onto a palette surface sets no mode and converts each value.
RowConverter::RowConverter(const Surface& src, const Surface& dst, const SourceMapping& map)
    : src_(src), dst_(dst)
{
    const bool srcMono = src.bpp == 1;
    const bool dstMono = dst.bpp == 1;
    if (srcMono && dstMono) {
        identity_ = true;
    } else if (srcMono) {
        monoToColor_ = true;
        text_ = ColorToDevice(dst, map.dstText);
        bk_ = ColorToDevice(dst, map.dstBk);
    } else if (dstMono) {
        colorToMono_ = true;
        srcBkDev_ = ColorToDevice(src, map.srcBk);
    } else if (src.bpp >= 24 && dst.bpp >= 24) {
        identity_ = true;
    } else if (src.bpp <= 8) {
        const bool samePalette = src.bpp == dst.bpp && src.paletteCount == dst.paletteCount &&
            std::equal(src.palette, src.palette + src.paletteCount, dst.palette);
        if (samePalette) {
            identity_ = true;
        } else {
            // Entries past paletteCount map from black.
            lut_.resize(size_t(1) << src.bpp);
            for (size_t i = 0; i < lut_.size(); ++i)
                lut_[i] =
                    ColorToDevice(dst, int(i) < src.paletteCount ? QuadToColor(src.palette[i]) : 0);
        }
    }
}

uint32_t RowConverter::ConvertValue(uint32_t v) const
{
    if (identity_) return v;
    // A set monochrome bit becomes the background colour and a clear one the text colour. In the
    // other direction, only pixels equal to the source background become 1.
    if (monoToColor_) return v ? bk_ : text_;
    if (colorToMono_) return v == srcBkDev_ ? 1u : 0u;
    // lut_ has a power-of-two size, so the mask keeps any index in range.
    if (!lut_.empty()) return lut_[v & (lut_.size() - 1)];
    return ColorToDevice(dst_, DeviceToColor(src_, v));
}

// Writes count destination values into out, read from source row y starting at column x.
void RowConverter::Convert(int y, int x, int count, uint32_t* out) const
{
    const uint8_t* row = src_.Row(y);
    // Reads 32-bit pixels with their fourth byte cleared and converts only in the
    // colour-to-monochrome case.
    if (src_.bpp == 32 && (identity_ || colorToMono_ || dst_.bpp >= 24)) {
        for (int i = 0; i < count; ++i) out[i] = Load32(row, x + i);
        if (!identity_)
            for (int i = 0; i < count; ++i) out[i] = ConvertValue(out[i]);
        return;
    }
    // This case is identity mode, so the packed bytes are only widened.
    if (src_.bpp == 24 && dst_.bpp >= 24) {
        const uint8_t* p = row + 3 * x;
        for (int i = 0; i < count; ++i, p += 3) out[i] = p[0] | (p[1] << 8) | (p[2] << 16);
        return;
    }
    if (!lut_.empty() && dst_.bpp >= 24) {
        for (int i = 0; i < count; ++i) out[i] = lut_[GetDev(src_, row, x + i)];
        return;
    }
    // Palette conversion of RGB sources caches the last colour; rows repeat colours a lot.
    uint32_t lastIn = ~0u, lastOut = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = GetDev(src_, row, x + i);
        // Only the mode-less case, a deep source onto a palette surface, uses the cache.
        if (!identity_ && !monoToColor_ && !colorToMono_ && lut_.empty()) {
            if (v != lastIn) {
                lastIn = v;
                lastOut = ConvertValue(v);
            }
            out[i] = lastOut;
        } else {
            out[i] = ConvertValue(v);
        }
    }
}

namespace {

// Combines a row of converted source values with the destination under rop.
void CombineRow(const Surface& d, int y, int x0, const uint32_t* srcVals, int count, uint8_t rop,
    const Ink& ink)
{
    uint8_t* row = d.Row(y);
    const uint32_t mask = d.Mask();
    // For 32-bit destinations with solid ink, copy, AND, OR and XOR of the source (0xCC, 0x88,
    // 0xEE, 0x66) run as direct loops. Every other code goes through Rop3 and the mask.
    if (d.bpp == 32 && !ink.pattern) {
        switch (rop) {
        case 0xCC:
            for (int i = 0; i < count; ++i) Store32(row, x0 + i, srcVals[i]);
            return;
        case 0x88:
            for (int i = 0; i < count; ++i) Store32(row, x0 + i, srcVals[i] & Load32(row, x0 + i));
            return;
        case 0xEE:
            for (int i = 0; i < count; ++i) Store32(row, x0 + i, srcVals[i] | Load32(row, x0 + i));
            return;
        case 0x66:
            for (int i = 0; i < count; ++i) Store32(row, x0 + i, srcVals[i] ^ Load32(row, x0 + i));
            return;
        default:
            for (int i = 0; i < count; ++i)
                Store32(row, x0 + i, Rop3(rop, ink.value, srcVals[i], Load32(row, x0 + i)) & mask);
            return;
        }
    }
    // Patterned ink supplies its value per pixel; solid ink uses one value.
    for (int i = 0; i < count; ++i) {
        const int x = x0 + i;
        bool paints = true;
        const uint32_t p = ink.pattern ? ink.At(x, y, paints) : ink.value;
        SetDev(d, row, x, Rop3(rop, p, srcVals[i], GetDev(d, row, x)) & mask);
    }
}

// Four 24-bit pixels from three 32-bit loads: packed rows are read a word at a time.
inline void Load4x24(const uint8_t* p, uint32_t out[4])
{
    uint32_t a, b, c;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + 4, 4);
    std::memcpy(&c, p + 8, 4);
    // Pixel 0 is bytes 0–2 of a. Pixel 1 is the top byte of a and the low two of b. Pixel 2 is the
    // top two of b and the low byte of c, and pixel 3 is the top three of c.
    out[0] = a & 0x00FFFFFFu;
    out[1] = ((a >> 24) | (b << 8)) & 0x00FFFFFFu;
    out[2] = ((b >> 16) | (c << 16)) & 0x00FFFFFFu;
    out[3] = c >> 8;
}

template <uint8_t Rop> inline uint32_t Combine(uint32_t s, uint32_t d)
{
    // The destination's fourth byte is cleared first. Any code other than 0xCC, 0x88 and 0xEE is
    // treated as XOR, which is why DirectRow32 hands out only those four.
    if constexpr (Rop == 0xCC)
        return s;
    else if constexpr (Rop == 0x88)
        return s & (d & 0x00FFFFFFu);
    else if constexpr (Rop == 0xEE)
        return s | (d & 0x00FFFFFFu);
    else
        return s ^ (d & 0x00FFFFFFu);
}

#if defined(__x86_64__) || defined(__i386__)
// The destination-reading operations on whole vectors, any width.
template <uint8_t Rop, class V>
[[gnu::always_inline]] inline void CombineVector(V& s, const V& d, const V& low24)
{
    if constexpr (Rop == 0x88)
        s &= d & low24;
    else if constexpr (Rop == 0xEE)
        s |= d & low24;
    else
        s ^= d & low24;
}

// Sixteen 24-bit pixels a step with byte shuffles, where the processor has them; each
// 16-byte load holds four whole pixels in its first 12 bytes.
template <uint8_t Rop>
__attribute__((target("ssse3"))) int Row24Ssse3(const uint8_t* src, uint32_t* out, int count)
{
    // Takes three bytes per lane and zeroes the fourth (the -1 entries).
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    // The last load reads 4 bytes past its 12, so 18 pixels must remain.
    for (; i + 18 <= count; i += 16) {
        // The four loads step 12 bytes each, covering 16 pixels. The last load starts at byte 3i +
        // 36 and reads to 3i + 52, past the 48 bytes of these pixels, hence the 18-pixel
        // requirement.
        for (int k = 0; k < 4; ++k) {
            const __m128i raw =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i + 12 * k));
            __m128i v = _mm_shuffle_epi8(raw, spread);
            __m128i* at = reinterpret_cast<__m128i*>(out + i + 4 * k);
            if constexpr (Rop != 0xCC) CombineVector<Rop>(v, _mm_loadu_si128(at), low24);
            _mm_storeu_si128(at, v);
        }
    }
    // Returns the pixels done, so the caller's scalar loops resume there.
    return i;
}

bool HasSsse3()
{
    // The feature test is cached in a function-local static.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// Eight 32-bit pixels a step: sprites and cached pictures are copied from the cache at
// the width the processor has.
template <uint8_t Rop>
__attribute__((target("avx2"))) int Row32Avx2(const uint8_t* src, uint32_t* out, int count)
{
    const __m256i low24 = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i v = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i)), low24);
        __m256i* at = reinterpret_cast<__m256i*>(out + i);
        if constexpr (Rop != 0xCC) CombineVector<Rop>(v, _mm256_loadu_si256(at), low24);
        _mm256_storeu_si256(at, v);
    }
    return i;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

template <int SrcBpp, uint8_t Rop> void DirectRow(const uint8_t* src, uint8_t* dst, int count)
{
    // out is the destination row taken as 32-bit values and combined in place. The vector routine
    // takes what it can, then the four-pixel and single-pixel loops finish the rest.
    uint32_t* out = reinterpret_cast<uint32_t*>(dst);
    int i = 0;
    if constexpr (SrcBpp == 24) {
#if defined(__x86_64__) || defined(__i386__)
        if (HasSsse3()) i = Row24Ssse3<Rop>(src, out, count);
#endif
        for (; i + 4 <= count; i += 4) {
            uint32_t v[4];
            Load4x24(src + 3 * i, v);
            for (int k = 0; k < 4; ++k) {
                uint32_t d;
                std::memcpy(&d, out + i + k, 4);
                d = Combine<Rop>(v[k], d);
                std::memcpy(out + i + k, &d, 4);
            }
        }
        for (; i < count; ++i) {
            const uint8_t* p = src + 3 * i;
            uint32_t d;
            std::memcpy(&d, out + i, 4);
            d = Combine<Rop>(p[0] | (p[1] << 8) | (p[2] << 16), d);
            std::memcpy(out + i, &d, 4);
        }
    } else {
#if defined(__x86_64__) || defined(__i386__)
        if (HasAvx2()) i = Row32Avx2<Rop>(src, out, count);
#endif
        for (; i < count; ++i) {
            uint32_t v, d;
            std::memcpy(&v, src + 4 * i, 4);
            std::memcpy(&d, out + i, 4);
            d = Combine<Rop>(v & 0x00FFFFFFu, d);
            std::memcpy(out + i, &d, 4);
        }
    }
}

// The common sprite and tile cases: 24- or 32-bit sources onto a 32-bit surface with a
// source-only operation, in one pass without a row buffer.
using DirectRowFn = void (*)(const uint8_t* src, uint8_t* dst, int count);

template <int SrcBpp> DirectRowFn DirectRow32(uint8_t rop)
{
    switch (rop) {
    case 0xCC:
        return DirectRow<SrcBpp, 0xCC>;
    case 0x88:
        return DirectRow<SrcBpp, 0x88>;
    case 0xEE:
        return DirectRow<SrcBpp, 0xEE>;
    default:
        return DirectRow<SrcBpp, 0x66>;
    }
}

}  // namespace

void Blit(const Surface& dst, const ClipList& clip, const TRect& dstRect, const Surface& src,
    int sx, int sy, uint8_t rop, const Ink& ink, const SourceMapping& map)
{
    // An invalid destination, or an invalid source when the code reads one, draws nothing.
    if (!dst.Valid()) return;
    const bool useSrc = RopUsesSource(rop);
    if (useSrc && !src.Valid()) return;
    // The source bounds limit the destination, as GDI leaves out what has no source.
    TRect target = dstRect;
    // Example: a 100 × 50 source with sx 20 and dstRect.Left 10 gives source bounds -10..90
    // horizontally in destination coordinates.
    if (useSrc) {
        TRect srcBounds{0, 0, src.width, src.height};
        srcBounds.Offset(dstRect.Left - sx, dstRect.Top - sy);
        if (!IntersectRect(target, target, srcBounds)) return;
    }
    // The same bits pointer means a copy within one surface, where rows can overlap.
    const bool sameSurface = useSrc && src.bits == dst.bits;
    // The fused path reads and writes each row once. A 32-bit source on the same surface is
    // excluded because its rows can overlap the ones being written.
    if (useSrc && !ink.pattern && dst.bpp == 32 &&
        (src.bpp == 24 || (src.bpp == 32 && !sameSurface)) &&
        (rop == 0xCC || rop == 0x88 || rop == 0xEE || rop == 0x66)) {
        const DirectRowFn row = src.bpp == 24 ? DirectRow32<24>(rop) : DirectRow32<32>(rop);
        for (const TRect& c : clip) {
            TRect r;
            if (!IntersectRect(r, target, c)) continue;
            for (int y = r.Top; y < r.Bottom; ++y) {
                // Maps the clipped left edge back into the source.
                const int sxx = r.Left - dstRect.Left + sx;
                row(src.Row(y - dstRect.Top + sy) + (src.bpp / 8) * sxx, dst.Row(y) + 4 * r.Left,
                    r.Width());
            }
        }
        return;
    }
    if (useSrc && rop == 0xCC && !ink.pattern && !sameSurface && src.bpp == 24 && dst.bpp == 24) {
        // Packed pixels of one layout: a copy is a copy of bytes.
        for (const TRect& c : clip) {
            TRect r;
            if (!IntersectRect(r, target, c)) continue;
            for (int y = r.Top; y < r.Bottom; ++y)
                std::memcpy(dst.Row(y) + 3 * r.Left,
                    src.Row(y - dstRect.Top + sy) + 3 * (r.Left - dstRect.Left + sx),
                    size_t(r.Width()) * 3);
        }
        return;
    }
    // Without a source the destination stands in as the converter's source, and buf is zeroed
    // instead of converted. The thread-local buffer avoids allocating on each call while keeping
    // threads apart.
    RowConverter conv(useSrc ? src : dst, dst, map);
    thread_local std::vector<uint32_t> buf;
    for (const TRect& c : clip) {
        TRect r;
        if (!IntersectRect(r, target, c)) continue;
        const int w = r.Width();
        buf.resize(size_t(w));
        // Overlapping copies within one surface go bottom-up when moving down.
        const bool reverse = sameSurface && (r.Top - dstRect.Top + sy) < r.Top;
        for (int k = 0; k < r.Height(); ++k) {
            const int y = reverse ? r.Bottom - 1 - k : r.Top + k;
            if (useSrc) {
                conv.Convert(y - dstRect.Top + sy, r.Left - dstRect.Left + sx, w, buf.data());
            }
            if (!useSrc) std::fill(buf.begin(), buf.end(), 0u);
            // Same-format 32-bit copies use memmove, which handles overlap within the row.
            if (useSrc && rop == 0xCC && dst.bpp == 32 && src.bpp == 32 && !ink.pattern) {
                std::memmove(dst.Row(y) + 4 * r.Left,
                    src.Row(y - dstRect.Top + sy) + 4 * (r.Left - dstRect.Left + sx),
                    size_t(w) * 4);
                continue;
            }
            CombineRow(dst, y, r.Left, buf.data(), w, rop, ink);
        }
    }
}

void StretchBlit(const Surface& dst, const ClipList& clip, int dx, int dy, int dw, int dh,
    const Surface& src, int sx, int sy, int sw, int sh, uint8_t rop, const Ink& ink,
    const SourceMapping& map)
{
    // Nearest-neighbour scaling of the source rectangle onto the destination rectangle.
    if (!dst.Valid() || dw == 0 || dh == 0) return;
    const bool useSrc = RopUsesSource(rop);
    if (useSrc && (!src.Valid() || sw == 0 || sh == 0)) return;
    // A negative extent on one side only mirrors.
    bool mirrorX = false, mirrorY = false;
    // Flips accumulate, so a negative dw together with a negative sw cancels and leaves no mirror.
    if (dw < 0) {
        dx += dw;
        dw = -dw;
        mirrorX = !mirrorX;
    }
    if (dh < 0) {
        dy += dh;
        dh = -dh;
        mirrorY = !mirrorY;
    }
    if (sw < 0) {
        sx += sw;
        sw = -sw;
        mirrorX = !mirrorX;
    }
    if (sh < 0) {
        sy += sh;
        sh = -sh;
        mirrorY = !mirrorY;
    }
    // Equal sizes without a mirror are plain copies.
    if (useSrc && sw == dw && sh == dh && !mirrorX && !mirrorY) {
        Blit(dst, clip, Bounds(dx, dy, dw, dh), src, sx, sy, rop, ink, map);
        return;
    }
    const TRect target = Bounds(dx, dy, dw, dh);
    // Nothing visible: no column map to build.
    if (std::none_of(clip.begin(), clip.end(), [&](const TRect& c) {
            TRect r;
            return IntersectRect(r, target, c);
        }))
        return;
    RowConverter conv(useSrc ? src : dst, dst, map);
    std::vector<uint32_t> buf, srcRow;
    // Source columns for the destination columns that can be visible (a huge extent must
    // not cost memory or time beyond the surface).
    const int visL = std::max(dx, 0), visR = std::min(dx + dw, dst.width);
    if (visL >= visR) return;
    // Example: dx -50 and dw 200 on a 100-pixel-wide surface give entries only for columns 0..99.
    std::vector<int> colMap(static_cast<size_t>(visR - visL));
    for (int x = visL; x < visR; ++x) {
        const int64_t i = x - dx;
        const int64_t k = mirrorX ? dw - 1 - i : i;
        // Each destination column samples the source column under its centre, sx + (2k + 1)·sw /
        // (2·dw). For sw 4 and dw 8, columns k = 0..7 map to source offsets 0, 0, 1, 1, 2, 2, 3,
        // 3.
        colMap[size_t(x - visL)] = sx + int(((2 * k + 1) * int64_t(sw)) / (2 * int64_t(dw)));
    }
    for (const TRect& c : clip) {
        TRect r;
        if (!IntersectRect(r, target, c)) continue;
        const int w = r.Width();
        buf.resize(size_t(w));
        for (int y = r.Top; y < r.Bottom; ++y) {
            if (useSrc) {
                const int64_t k = mirrorY ? int64_t(dh) - 1 - (y - dy) : int64_t(y - dy);
                const int syy = sy + int(((2 * k + 1) * int64_t(sh)) / (2 * int64_t(dh)));
                // Rows outside the source are skipped, leaving the destination as it was; columns
                // are clamped to the source edge instead.
                if (syy < 0 || syy >= src.height) continue;
                const uint8_t* row = src.Row(syy);
                for (int i = 0; i < w; ++i) {
                    int sxx = colMap[size_t(r.Left - visL + i)];
                    sxx = std::clamp(sxx, 0, src.width - 1);
                    buf[size_t(i)] = conv.ConvertValue(GetDev(src, row, sxx));
                }
            } else {
                std::fill(buf.begin(), buf.end(), 0u);
            }
            CombineRow(dst, y, r.Left, buf.data(), w, rop, ink);
        }
    }
}

void BlendPixel(const Surface& s, uint8_t* row, int x, COLORREF c, uint32_t dev, int coverage)
{
    // coverage runs from 0 (nothing) to 255 (full). Full coverage and 1-bit surfaces set the pixel
    // outright when coverage is at least 128, and otherwise leave it.
    if (coverage <= 0) return;
    if (coverage >= 255 || s.bpp == 1) {
        if (coverage >= 128) SetDev(s, row, x, dev);
        return;
    }
    if (s.bpp < 24) {
        // Palette surfaces take the entry nearest to the blended colour.
        const COLORREF d = DeviceToColor(s, GetDev(s, row, x));
        // Rounded mix: coverage 128 of 255 over 0 gives (32640 + 127) / 255 = 128.
        auto mixc = [&](int src, int dstc) {
            return uint8_t((src * coverage + dstc * (255 - coverage) + 127) / 255);
        };
        const COLORREF m = RGB(mixc(GetRValue(c), GetRValue(d)), mixc(GetGValue(c), GetGValue(d)),
            mixc(GetBValue(c), GetBValue(d)));
        SetDev(s, row, x, uint32_t(NearestIndex(s.palette, s.paletteCount, m)));
        return;
    }
    if (s.bpp == 32)
        BlendPixelRgb<32>(row, x, c, dev, coverage);
    else
        BlendPixelRgb<24>(row, x, c, dev, coverage);
}

}  // namespace detail
