/*
 * Creates the pen, brush, font and palette handles as shared pointers, fixing out-of-range
 * arguments instead of failing, and implements regions as vectors of disjoint rectangles. Region
 * set operations rest on three rectangle steps: IntersectRect clips each rectangle, Subtract
 * splits each into up to four pieces around the cut, and Add subtracts every held rectangle from
 * the new one before appending what is left, which keeps the no-overlap invariant. Combine builds
 * AND, OR, DIFF and XOR from these steps. Polygon and elliptic regions are built one pixel row at
 * a time and appended without overlap checks.
 */
#include "platform/graphics/GdiObjects.h"

#include <algorithm>
#include <stdexcept>

#include "platform/graphics/Shapes.h"

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto p = std::make_shared<TLogPen>();
    // A style outside PS_SOLID..PS_INSIDEFRAME, such as 9 or -1, becomes PS_SOLID. A width of zero
    // or less becomes 1.
    p->style = (style < PS_SOLID || style > PS_INSIDEFRAME) ? PS_SOLID : style;
    p->width = std::max(width, 1);
    p->color = color;
    return p;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_shared<TLogBrush>();
    b->style = BS_SOLID;
    b->color = color;
    return b;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    auto b = std::make_shared<TLogBrush>();
    b->style = BS_HATCHED;
    // Out-of-range hatches are clamped to the HS_* range, so 7 draws as HS_DIAGCROSS and -1 as
    // HS_HORIZONTAL.
    b->hatch = std::clamp(hatch, 0, 5);
    b->color = color;
    return b;
}

HBRUSH CreatePatternBrush(const TBitmap& pattern)
{
    // An empty bitmap gives a solid brush with colour 0 instead of a pattern brush with nothing to
    // tile.
    if (pattern.Empty()) return CreateSolidBrush(0);
    auto b = std::make_shared<TLogBrush>();
    b->style = BS_PATTERN;
    b->pattern = std::make_shared<const TBitmap>(pattern);
    return b;
}

HBRUSH GetSysColorBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }

HFONT CreateFontIndirect(const TLogFont& font) { return std::make_shared<const TLogFont>(font); }

HBRUSH GetStockBrush(int object)
{
    switch (object) {
    case WHITE_BRUSH:
        return CreateSolidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH:
        return CreateSolidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH:
        return CreateSolidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH:
        return CreateSolidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH:
        return CreateSolidBrush(0);
    // NULL_BRUSH, the pen indices and any unknown index all give a BS_NULL brush.
    default: {
        auto b = std::make_shared<TLogBrush>();
        b->style = BS_NULL;
        return b;
    }
    }
}

HPEN GetStockPen(int object)
{
    switch (object) {
    case WHITE_PEN:
        return CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    case NULL_PEN:
        return CreatePen(PS_NULL, 1, 0);
    // BLACK_PEN and any unknown index give a one-pixel solid pen with colour 0.
    default:
        return CreatePen(PS_SOLID, 1, 0);
    }
}

// ---- regions ----

TRect TRegion::Box() const
{
    // An empty region returns the default-constructed TRect.
    TRect box;
    for (const TRect& r : rects_) UnionRect(box, box, r);
    return box;
}

bool TRegion::Contains(TPoint p) const
{
    return std::any_of(rects_.begin(), rects_.end(), [&](const TRect& r) { return r.Contains(p); });
}

bool TRegion::Intersects(const TRect& r) const
{
    // Only the test result is used; i is scratch output.
    TRect i;
    return std::any_of(
        rects_.begin(), rects_.end(), [&](const TRect& q) { return ::IntersectRect(i, q, r); });
}

void TRegion::Offset(int dx, int dy)
{
    for (TRect& r : rects_) r.Offset(dx, dy);
}

void TRegion::IntersectRect(const TRect& clip)
{
    std::vector<TRect> out;
    for (const TRect& r : rects_) {
        TRect i;
        if (::IntersectRect(i, r, clip)) out.push_back(i);
    }
    rects_ = std::move(out);
}

void TRegion::Subtract(const TRect& cut)
{
    // An empty cut leaves the region unchanged.
    if (cut.IsEmpty()) return;
    std::vector<TRect> out;
    for (const TRect& r : rects_) {
        TRect i;
        if (!::IntersectRect(i, r, cut)) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces: the bands above and below, then left and right of the cut.
        if (r.Top < i.Top) out.push_back({r.Left, r.Top, r.Right, i.Top});
        if (i.Bottom < r.Bottom) out.push_back({r.Left, i.Bottom, r.Right, r.Bottom});
        // The side pieces cover only the cut's rows, so they never overlap the full-width bands.
        // For r {0,0,10,10} and cut {3,3,6,6}, the pieces are {0,0,10,3}, {0,6,10,10}, {0,3,3,6}
        // and {6,3,10,6}.
        if (r.Left < i.Left) out.push_back({r.Left, i.Top, i.Left, i.Bottom});
        if (i.Right < r.Right) out.push_back({i.Right, i.Top, r.Right, i.Bottom});
    }
    rects_ = std::move(out);
}

void TRegion::Add(const TRect& r)
{
    if (r.IsEmpty()) return;
    // Only the parts of r that no held rectangle covers survive, so the appended pieces stay
    // disjoint. The cost grows with the number of pieces times the number of held rectangles.
    TRegion piece(r);
    for (const TRect& q : rects_) piece.Subtract(q);
    rects_.insert(rects_.end(), piece.rects_.begin(), piece.rects_.end());
}

TRegion TRegion::Combine(const TRegion& a, const TRegion& b, int mode)
{
    TRegion out;
    switch (mode) {
    case RGN_AND:
        // b's rectangles are disjoint, so a's pieces clipped to different ones cannot overlap and
        // can be appended directly.
        for (const TRect& r : b.rects_) {
            TRegion part = a;
            part.IntersectRect(r);
            out.rects_.insert(out.rects_.end(), part.rects_.begin(), part.rects_.end());
        }
        break;
    case RGN_OR:
        out = a;
        for (const TRect& r : b.rects_) out.Add(r);
        break;
    case RGN_DIFF:
        out = a;
        for (const TRect& r : b.rects_) out.Subtract(r);
        break;
    case RGN_XOR: {
        // (a minus b) and (b minus a) share no point, so their rectangles are concatenated without
        // further checks.
        TRegion ab = Combine(a, b, RGN_DIFF), ba = Combine(b, a, RGN_DIFF);
        out = ab;
        out.rects_.insert(out.rects_.end(), ba.rects_.begin(), ba.rects_.end());
        break;
    }
    // RGN_COPY and unknown modes return a copy of a.
    default:
        out = a;
        break;
    }
    return out;
}

std::string TRegion::CheckConsistency() const
{
    // The pairwise check is quadratic. An empty string means the invariant holds.
    for (size_t i = 0; i < rects_.size(); ++i) {
        if (rects_[i].IsEmpty()) return "TRegion invariant: empty rectangle";
        for (size_t j = i + 1; j < rects_.size(); ++j) {
            TRect x;
            if (::IntersectRect(x, rects_[i], rects_[j])) return "TRegion invariant: overlap";
        }
    }
    return "";
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // Reversed corners are swapped, so (10,10,0,0) gives the same region as (0,0,10,10). A
    // zero-width result gives an empty region.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return std::make_shared<TRegion>(TRect{left, top, right, bottom});
}

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode)
{
    auto rgn = std::make_shared<TRegion>();
    // Too few vertices, or a null array, return an empty region rather than a null handle.
    if (!points || count < 3) return rgn;
    std::vector<std::vector<detail::PointF>> contour(1);
    for (int i = 0; i < count; ++i)
        contour[0].push_back({double(points[i].X), double(points[i].Y)});
    // Spans of one row never overlap, and rows are distinct; coordinates stay in GDI's
    // 16-bit range.
    detail::FillPolygons(
        contour, fillMode == 2,
        [&](int y, int x0, int x1) {
            // Each span is one pixel row, x0 to x1 wide.
            rgn->AppendDisjoint({x0, y, x1, y + 1});
        },
        -32768, 32768);
    return rgn;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    auto rgn = std::make_shared<TRegion>();
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Rows are limited to -32768..32767, which bounds the loop for huge ellipses.
    for (int y = std::max(top, -32768); y < std::min(bottom, 32768); ++y) {
        int x0, x1;
        if (detail::EllipseRow(left, top, right, bottom, y, x0, x1))
            rgn->AppendDisjoint({x0, y, x1, y + 1});
    }
    return rgn;
}

int CombineRgn(const HRGN& dst, const HRGN& a, const HRGN& b, int mode)
{
    // On failure dst is left unchanged. RGN_COPY needs no b and passes a twice, because Combine's
    // default case copies a. The result is built before it is assigned, so dst may be a or b.
    if (!dst || !a || (mode != RGN_COPY && !b)) return RGN_ERROR;
    *dst = TRegion::Combine(*a, mode == RGN_COPY ? *a : *b, mode);
    return dst->Kind();
}

int OffsetRgn(const HRGN& rgn, int dx, int dy)
{
    if (!rgn) return RGN_ERROR;
    rgn->Offset(dx, dy);
    return rgn->Kind();
}

int GetRgnBox(const HRGN& rgn, TRect& box)
{
    if (!rgn) return RGN_ERROR;
    box = rgn->Box();
    return rgn->Kind();
}

// A null handle contains no point and meets no rectangle.
bool PtInRegion(const HRGN& rgn, int x, int y) { return rgn && rgn->Contains({x, y}); }
bool RectInRegion(const HRGN& rgn, const TRect& r) { return rgn && rgn->Intersects(r); }

HPALETTE CreatePalette(const TLogPalette& palette)
{
    // A palette with no entries returns a null handle.
    if (palette.entries.empty()) return nullptr;
    return std::make_shared<TLogPalette>(palette);
}
