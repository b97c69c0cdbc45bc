/*
 * Pixel effects for 24- and 32-bit bitmaps: grey scale, flips, inversion, brightness and blending.
 * Every effect except blending goes through Transform. Transform clips the rectangle against both
 * bitmaps, reads each source row into a buffer, applies a per-pixel operation, then writes the
 * first three bytes of each pixel to the target. Blending clips the same way against all three
 * bitmaps. It mixes channels through a precomputed difference table.
 */
#include "controls/VfxBmp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Numeric.h"

namespace {

// A half-open range of source coordinates.
struct TSpan {
    int64_t First = 0;
    int64_t Last = 0;  // exclusive
    bool Empty() const { return Last <= First; }
};

// The coordinates of [lo, hi) that lie in a source of `sourceSize` and whose destination
// (origin + offset from lo, or mirrored from hi - 1) lies in a target of `targetSize`.
TSpan ClipSpan(
    int64_t lo, int64_t hi, int64_t sourceSize, int64_t origin, int64_t targetSize, bool mirrored)
{
    // Example: lo 10, hi 30, source width 25, origin -5, target width 12. Unmirrored: [10,25)
    // narrows to [15,25), where x 15 lands at 0 and x 24 at 9. Mirrored: [13,25), where x 13 lands
    // at 11 and x 24 at 0.
    TSpan s{std::max<int64_t>(lo, 0), std::min(hi, sourceSize)};
    // Unmirrored: t = origin + x - lo; mirrored: t = origin + hi - 1 - x; 0 <= t < targetSize.
    if (!mirrored) {
        s.First = std::max(s.First, lo - origin);
        s.Last = std::min(s.Last, lo - origin + targetSize);
    } else {
        s.First = std::max(s.First, origin + hi - targetSize);
        s.Last = std::min(s.Last, origin + hi);
    }
    return s;
}

int64_t Destination(int64_t x, int64_t lo, int64_t hi, int64_t origin, bool mirrored)
{
    return mirrored ? origin + hi - 1 - x : origin + x - lo;
}

int PixelBytes(const TBitmap& bitmap)
{
    int n = 0;
    VfxBytesPerPixel(bitmap, n);
    return n;
}

// Runs op over the blue, green, red bytes of every pixel of rect, writing to target,
// mirrored as asked. A source of another depth is copied to the target instead.
template <class Op>
void Transform(TBitmap& source, const TRect& rect, TBitmap& target, TPoint point, bool flipV,
    bool flipH, Op op)
{
    const int bytes = PixelBytes(source);
    // Zero means the depth is neither 24 nor 32 bits.
    if (!bytes) {
        if (&target != &source) target.Assign(source);
        return;
    }
    if (target.PixelFormat() != source.PixelFormat()) target.SetPixelFormat(source.PixelFormat());
    const TSpan cols =
        ClipSpan(rect.Left, rect.Right, source.Width(), point.X, target.Width(), flipH);
    const TSpan rows =
        ClipSpan(rect.Top, rect.Bottom, source.Height(), point.Y, target.Height(), flipV);
    if (cols.Empty() || rows.Empty()) return;
    // Reading from a copy lets source and target be one bitmap whatever the mapping.
    std::optional<TBitmap> snapshot;
    if (&source == &target) snapshot.emplace(source);
    const TBitmap& from = snapshot ? *snapshot : source;
    // The row buffer holds only the clipped columns, so op runs on exactly the pixels that will be
    // written.
    std::vector<uint8_t> row(static_cast<size_t>((cols.Last - cols.First) * bytes));
    for (int64_t y = rows.First; y < rows.Last; ++y) {
        const uint8_t* in = from.ScanLine(static_cast<int>(y)) + cols.First * bytes;
        std::copy(in, in + row.size(), row.begin());
        for (size_t i = 0; i < row.size(); i += static_cast<size_t>(bytes)) op(&row[i]);
        const int64_t ty = Destination(y, rect.Top, rect.Bottom, point.Y, flipV);
        uint8_t* out = target.ScanLine(static_cast<int>(ty));
        for (int64_t x = cols.First; x < cols.Last; ++x) {
            const int64_t tx = Destination(x, rect.Left, rect.Right, point.X, flipH);
            const uint8_t* px = &row[static_cast<size_t>((x - cols.First) * bytes)];
            // Only blue, green and red are written, so a 32-bit target keeps its fourth byte.
            std::copy(px, px + 3, out + tx * bytes);
        }
    }
}

// Products of a weight in hundredths rounded to the nearest integer, halves to even,
// computed exactly so that 0.30 x 255 = 76.5 gives 76.
std::array<uint8_t, 256> WeightTable(int hundredths)
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const int p = hundredths * i;
        int q = p / 100;
        const int r = p % 100;
        // Exact integer remainders avoid floating-point error at halves. Example: 30 × 255 = 7650
        // gives q 76 and r 50; 76 is even, so the result stays 76. 59 × 255 gives 150 and 11 × 255
        // gives 28.
        if (r > 50 || (r == 50 && (q & 1))) ++q;
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(q);
    }
    return t;
}

uint8_t Clamp255(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

bool VfxBytesPerPixel(const TBitmap& bitmap, int& count)
{
    const int bits = bitmap.BitsPerPixel();
    count = bits == 24 || bits == 32 ? bits / 8 : 0;
    return count != 0;
}

bool VfxCheckPixelFormat(const TBitmap& bitmap, const std::string& name)
{
    int count = 0;
    if (!VfxBytesPerPixel(bitmap, count))
        throw EVfxWrongPixelFormat("Wrong PixelFormat in " + name + " bitmap!");
    return true;
}

void VfxBmpGrayScale(TBitmap& source, const TRect& rect, TBitmap& target, TPoint point)
{
    // The tables are built once on first use. White maps to 76 + 150 + 28 = 254.
    static const auto red = WeightTable(30), green = WeightTable(59), blue = WeightTable(11);
    Transform(source, rect, target, point, false, false, [](uint8_t* p) {
        const int g = red[p[2]] + green[p[1]] + blue[p[0]];
        p[0] = p[1] = p[2] = Clamp255(g);
    });
}

void VfxBmpFlipVertical(TBitmap& source, const TRect& rect, TBitmap& target, TPoint point)
{
    Transform(source, rect, target, point, true, false, [](uint8_t*) {});
}

void VfxBmpFlipHorizontal(TBitmap& source, const TRect& rect, TBitmap& target, TPoint point)
{
    Transform(source, rect, target, point, false, true, [](uint8_t*) {});
}

void VfxBmpInvert(TBitmap& source, const TRect& rect, TBitmap& target, TPoint point)
{
    Transform(source, rect, target, point, false, false, [](uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(255 - p[c]);
    });
}

void VfxBmpBrightness(TBitmap& source, const TRect& rect, TBitmap& target, int offset, TPoint point)
{
    // Limiting the offset keeps p[c] + d from overflowing before it is clamped.
    const int d = std::clamp(offset, -255, 255);
    Transform(source, rect, target, point, false, false, [d](uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = Clamp255(p[c] + d);
    });
}

void VfxBmpAlphaBlend(TBitmap& source1, TBitmap& source2, const TRect& rect, TPoint targetPoint,
    float alpha, TBitmap& target, TPoint source2Point)
{
    VfxCheckPixelFormat(source1, "Source 1");
    VfxCheckPixelFormat(source2, "Source 2");
    VfxCheckPixelFormat(target, "Target");
    // Sources that are also the target are read from copies, so that no pixel is read
    // after it was written.
    std::optional<TBitmap> copy1, copy2;
    if (&source1 == &target) copy1.emplace(source1);
    if (&source2 == &target) copy2.emplace(source2);
    // The copies above are taken before this format change, so they hold the original pixels.
    if (target.PixelFormat() != source1.PixelFormat()) target.SetPixelFormat(source1.PixelFormat());
    const TBitmap& s1 = copy1 ? *copy1 : source1;
    const TBitmap& s2 = copy2 ? *copy2 : source2;
    const int b1 = PixelBytes(s1), b2 = PixelBytes(s2), bt = PixelBytes(target);

    TSpan cols = ClipSpan(rect.Left, rect.Right, s1.Width(), targetPoint.X, target.Width(), false);
    const TSpan cols2 =
        ClipSpan(rect.Left, rect.Right, s1.Width(), source2Point.X, s2.Width(), false);
    // The first spans keep target positions in range and the second keep source2 positions in
    // range. Only their overlap is blended, all in source1 coordinates.
    cols = {std::max(cols.First, cols2.First), std::min(cols.Last, cols2.Last)};
    TSpan rows =
        ClipSpan(rect.Top, rect.Bottom, s1.Height(), targetPoint.Y, target.Height(), false);
    const TSpan rows2 =
        ClipSpan(rect.Top, rect.Bottom, s1.Height(), source2Point.Y, s2.Height(), false);
    rows = {std::max(rows.First, rows2.First), std::min(rows.Last, rows2.Last)};
    if (cols.Empty() || rows.Empty()) return;

    // The table holds Round(alpha × d) for each difference d from -255 to 255, at index d + 255.
    // Example: alpha 0.5, s1 200, s2 100 gives d 100, table value 50 and result 150. Clamp255
    // matters when alpha lies outside 0 to 1.
    std::array<int, 511> table{};
    for (int d = -255; d <= 255; ++d)
        table[static_cast<size_t>(d + 255)] =
            static_cast<int>(Round(static_cast<double>(alpha) * d));
    for (int64_t y = rows.First; y < rows.Last; ++y) {
        const uint8_t* p1 = s1.ScanLine(static_cast<int>(y));
        // Rows of source2 and the target sit at the same offset from their points as y does from
        // rect.Top.
        const uint8_t* p2 = s2.ScanLine(static_cast<int>(source2Point.Y + y - rect.Top));
        uint8_t* pt = target.ScanLine(static_cast<int>(targetPoint.Y + y - rect.Top));
        for (int64_t x = cols.First; x < cols.Last; ++x) {
            const uint8_t* a = p1 + x * b1;
            const uint8_t* b = p2 + (source2Point.X + x - rect.Left) * b2;
            uint8_t* t = pt + (targetPoint.X + x - rect.Left) * bt;
            for (int c = 0; c < 3; ++c)
                t[c] = Clamp255(b[c] + table[static_cast<size_t>(a[c] - b[c] + 255)]);
        }
    }
}
