#pragma once
// Internal rasterisers: lines with GDI's rules, ellipse rows, polygon scanlines and a
// coverage mask so that a shape made of overlapping parts touches each pixel once.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/Types.h"

namespace detail {

// A point with fractional coordinates.
struct PointF {
    double x = 0;
    double y = 0;
};

// Calls plot(x, y) for each pixel of the line from p0 to p1, end point excluded
// (Bresenham, x-major ties round toward the start as GDI does).
void RasterLine(TPoint p0, TPoint p1, const std::function<void(int, int)>& plot);

// Horizontal extent of a filled ellipse in the box [l, r) x [t, b) on row y; false when
// the row misses it. Pixel (x, y) is in when its centre lies within the ellipse that
// touches the box's outer pixel edges.
bool EllipseRow(double l, double t, double r, double b, int y, int& x0, int& x1);

// Spans of a polygon set (several closed contours) on each row, sampling at integer
// points with the top-left rule: emit(y, x0, x1) with x1 exclusive.
// Only rows in [rowMin, rowMax) are visited.
void FillPolygons(const std::vector<std::vector<PointF>>& contours, bool winding,
    const std::function<void(int, int, int)>& emit, int rowMin = -(1 << 24), int rowMax = 1 << 24);

// Clips a line to box (grown by a margin) when it is too long to walk pixel by pixel;
// false when nothing of it can be visible.
bool ClipLongLine(TPoint& a, TPoint& b, const TRect& box);

// A bounded boolean mask; each set pixel is painted once.
class CoverageMask {
public:
    CoverageMask(const TRect& bounds);
    void Set(int x, int y);
    void SetSpan(int y, int x0, int x1);
    // Capsule of radius w/2 round segment p0-p1 (odd widths centred on pixels).
    void Capsule(PointF p0, PointF p1, int width);
    // Emits runs of set pixels: emit(y, x0, x1).
    void ForEachSpan(const std::function<void(int, int, int)>& emit) const;
    const TRect& Bounds() const { return bounds_; }

private:
    TRect bounds_;
    std::vector<uint8_t> bits_;
};

}  // namespace detail
