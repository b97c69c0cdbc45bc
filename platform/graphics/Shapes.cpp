/*
 * Turns geometry into pixel sets handed to callbacks. RasterLine walks a line pixel by pixel, and
 * ClipLongLine first shortens a huge line so that walking it stays cheap. EllipseRow and
 * FillPolygons produce one horizontal span per row. CoverageMask gathers pixels and spans from
 * overlapping parts (segments, caps, fills) into one byte per pixel inside its bounds and drops
 * marks outside them. ForEachSpan then reports each set pixel once, as runs along rows.
 */
#include "platform/graphics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace detail {

void RasterLine(TPoint p0, TPoint p1, const std::function<void(int, int)>& plot)
{
    int x = p0.X, y = p0.Y;
    const int dx = std::abs(p1.X - p0.X), dy = std::abs(p1.Y - p0.Y);
    const int sx = p1.X >= p0.X ? 1 : -1, sy = p1.Y >= p0.Y ? 1 : -1;
    if (dx >= dy) {
        // Error term decides the minor step; ties step late so that the line is the same
        // pixels drawn either way for the symmetric part.
        int err = 2 * dy - dx;
        // The loop runs dx times, so the end pixel is never plotted and equal end points plot
        // nothing.
        for (int i = 0; i < dx; ++i) {
            plot(x, y);
            // Example: (0,0) to (4,2) plots (0,0), (1,0), (2,1), (3,1). (4,2) to (0,0) steps early
            // on its ties and plots (4,2), (3,1), (2,1), (1,0). Both share the pixels away from
            // the ends.
            if (err > 0 || (err == 0 && sx < 0)) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += sx;
        }
    } else {
        int err = 2 * dx - dy;
        for (int i = 0; i < dy; ++i) {
            plot(x, y);
            if (err > 0 || (err == 0 && sy < 0)) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += sy;
        }
    }
}

bool ClipLongLine(TPoint& a, TPoint& b, const TRect& box)
{
    // Chebyshev length in 64 bits, so the subtraction cannot overflow for far-apart int
    // coordinates.
    const int64_t len = std::max(std::abs(int64_t(b.X) - a.X), std::abs(int64_t(b.Y) - a.Y));
    const int margin = 4;
    const double l = box.Left - margin, t = box.Top - margin, r = box.Right + margin,
                 btm = box.Bottom + margin;
    // Quick reject: the segment's bounding box lies wholly beyond one side of the grown box.
    if (std::max(a.X, b.X) < l || std::min(a.X, b.X) > r || std::max(a.Y, b.Y) < t ||
        std::min(a.Y, b.Y) > btm)
        return false;
    // Shorter lines stay as they are; for a 100 x 50 box the limit is 4 * 150 + 64 = 664 pixels.
    if (len <= 4 * int64_t(box.Width() + box.Height()) + 64) return true;
    // Liang-Barsky on the grown box; such lines are far outside any picture's scale, so
    // rounding the new end points is good enough.
    const double x0 = a.X, y0 = a.Y, dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    double u0 = 0, u1 = 1;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0 - l, r - x0, y0 - t, btm - y0};
    for (int i = 0; i < 4; ++i) {
        // A zero p means the line runs parallel to that edge; it is rejected only if it lies
        // outside it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double u = q[i] / p[i];
        // Entering edges (p < 0) raise the start parameter, and leaving edges lower the end
        // parameter.
        if (p[i] < 0)
            u0 = std::max(u0, u);
        else
            u1 = std::min(u1, u);
    }
    if (u0 > u1) return false;
    // a and b are changed only when part of the line survives.
    const TPoint na{int(std::lround(x0 + u0 * dx)), int(std::lround(y0 + u0 * dy))};
    const TPoint nb{int(std::lround(x0 + u1 * dx)), int(std::lround(y0 + u1 * dy))};
    a = na;
    b = nb;
    return true;
}

bool EllipseRow(double l, double t, double r, double b, int y, int& x0, int& x1)
{
    const double a = (r - l) / 2.0, bb = (b - t) / 2.0;
    if (a <= 0 || bb <= 0) return false;
    // Half a pixel comes off the centre so that integer x and y compare as pixel centres. Example:
    // the box [0,4) x [0,4) gives semi-axes 2 and centre 1.5. Row 0 then yields x0 = 1 and x1 = 3,
    // and row 1 yields 0 to 4.
    const double cx = (l + r) / 2.0 - 0.5, cy = (t + b) / 2.0 - 0.5;
    const double dy = (y - cy) / bb;
    const double q = 1.0 - dy * dy;
    if (q < -1e-9) return false;
    const double hw = a * std::sqrt(std::max(q, 0.0));
    // The small epsilons count a centre lying exactly on the ellipse as inside.
    x0 = int(std::ceil(cx - hw - 1e-7));
    x1 = int(std::floor(cx + hw + 1e-7)) + 1;
    return x1 > x0;
}

void FillPolygons(const std::vector<std::vector<PointF>>& contours, bool winding,
    const std::function<void(int, int, int)>& emit, int rowMin, int rowMax)
{
    // Each edge is stored top to bottom; dir keeps its first direction (+1 downward) for the
    // nonzero rule.
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    double minY = 1e18, maxY = -1e18;
    for (const auto& c : contours) {
        const size_t n = c.size();
        if (n < 2) continue;
        for (size_t i = 0; i < n; ++i) {
            // The modulo adds the closing edge from the last point back to the first.
            const PointF a = c[i], b = c[(i + 1) % n];
            // Horizontal edges are dropped because they never cross a sample row.
            if (a.y == b.y) continue;
            if (a.y < b.y)
                edges.push_back({a.x, a.y, b.x, b.y, 1});
            else
                edges.push_back({b.x, b.y, a.x, a.y, -1});
            minY = std::min({minY, a.y, b.y});
            maxY = std::max({maxY, a.y, b.y});
        }
    }
    if (edges.empty()) return;
    const int yStart = int(std::ceil(std::max(minY, double(rowMin))));
    // Rows are sampled from ceil(minY) up to, but not including, ceil(maxY), within [rowMin,
    // rowMax).
    const int yEnd = int(std::ceil(std::min(maxY, double(rowMax))));
    struct Cross {
        double x;
        int dir;
    };
    std::vector<Cross> xs;
    for (int y = yStart; y < yEnd; ++y) {
        xs.clear();
        for (const Edge& e : edges) {
            // Half-open test: an edge owns y0 <= y < y1, so a vertex shared by two edges is
            // counted once.
            if (y < e.y0 || y >= e.y1) continue;
            xs.push_back({e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
        }
        std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
        int wind = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            // Even-odd counts crossings, while nonzero sums directions. Two nested contours of the
            // same direction therefore fill the inner area under nonzero and leave it empty under
            // even-odd.
            wind += winding ? xs[i].dir : 1;
            const bool inside = winding ? wind != 0 : (wind & 1) != 0;
            if (!inside) continue;
            // A span covers each integer x with left <= x < right; crossings at 1.0 and 4.0 give
            // pixels 1, 2 and 3.
            const int x0 = int(std::ceil(xs[i].x - 1e-9)), x1 = int(std::ceil(xs[i + 1].x - 1e-9));
            if (x1 > x0) emit(y, x0, x1);
        }
    }
}

CoverageMask::CoverageMask(const TRect& bounds) : bounds_(bounds)
{
    // Empty or inverted bounds become a zero rectangle, so the size product never comes from a
    // negative width.
    if (bounds_.IsEmpty()) bounds_ = {};
    bits_.assign(size_t(bounds_.Width()) * size_t(bounds_.Height()), 0);
}

void CoverageMask::Set(int x, int y)
{
    if (!bounds_.Contains({x, y})) return;
    bits_[size_t(y - bounds_.Top) * bounds_.Width() + size_t(x - bounds_.Left)] = 1;
}

void CoverageMask::SetSpan(int y, int x0, int x1)
{
    // Spans are clipped to the bounds, with x1 exclusive.
    if (y < bounds_.Top || y >= bounds_.Bottom) return;
    x0 = std::max(x0, bounds_.Left);
    x1 = std::min(x1, bounds_.Right);
    if (x0 >= x1) return;
    std::fill_n(bits_.begin() +
            std::ptrdiff_t(size_t(y - bounds_.Top) * bounds_.Width() + size_t(x0 - bounds_.Left)),
        x1 - x0, uint8_t(1));
}

void CoverageMask::Capsule(PointF p0, PointF p1, int width)
{
    // Pixel centres sit at half-integer points, so odd widths move the end points onto them.
    // Example: width 3 with p0 = p1 = (5,5) sets the 3x3 block from (4,4) to (6,6), whose corners
    // are sqrt 2 < 1.5 away.
    const double shift = (width % 2) ? 0.5 : 0.0;
    const double ax = p0.x + shift, ay = p0.y + shift, bx = p1.x + shift, by = p1.y + shift;
    const double rad = width / 2.0;
    // The scan box is padded by a pixel on each side, then limited to the bounds.
    const int y0 = int(std::floor(std::min(ay, by) - rad)) - 1,
              y1 = int(std::ceil(std::max(ay, by) + rad)) + 1;
    const int x0 = int(std::floor(std::min(ax, bx) - rad)) - 1,
              x1 = int(std::ceil(std::max(ax, bx) + rad)) + 1;
    const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
    for (int y = std::max(y0, bounds_.Top); y <= std::min(y1, bounds_.Bottom - 1); ++y) {
        for (int x = std::max(x0, bounds_.Left); x <= std::min(x1, bounds_.Right - 1); ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // The pixel centre is projected onto the segment and the result clamped to [0,1],
            // which gives round caps. A zero-length segment becomes a disc.
            double t = len2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double qx = ax + t * vx - px, qy = ay + t * vy - py;
            if (qx * qx + qy * qy <= rad * rad + 1e-9) Set(x, y);
        }
    }
}

void CoverageMask::ForEachSpan(const std::function<void(int, int, int)>& emit) const
{
    const int w = bounds_.Width();
    // Each row is scanned for runs of set bytes, reported in device coordinates with x1 exclusive.
    for (int y = 0; y < bounds_.Height(); ++y) {
        const uint8_t* row = bits_.data() + size_t(y) * w;
        int x = 0;
        while (x < w) {
            while (x < w && !row[x]) ++x;
            const int s = x;
            while (x < w && row[x]) ++x;
            if (x > s) emit(bounds_.Top + y, bounds_.Left + s, bounds_.Left + x);
        }
    }
}

}  // namespace detail
