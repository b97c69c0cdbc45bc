/*
 * Draws in software onto a selected TBitmap behind a device-context interface: pens, brushes,
 * lines, shapes, blits, clipping, saved states and paths. All drawing state lives in st_ in device
 * terms, and the pen_, brush_ and font_ objects mirror it: their OnChange callbacks copy edits
 * into st_, while SyncObjectsFromState copies st_ back under the syncing_ guard. Each drawing call
 * converts logical points to device points through the window and viewport origins. It then builds
 * a PaintContext, which resolves the bitmap surface and the clip rectangles and sends horizontal
 * spans to FillSpanClipped. Between BeginPath and EndPath the same calls record device-space
 * figures instead of painting, and FillPath or StrokePath consume them.
 */
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/graphics/CanvasInternal.h"
#include "platform/graphics/Raster.h"
#include "platform/graphics/Shapes.h"

using namespace detail;

namespace {

// Maps a pen mode to its ROP2 code by table index, so m must lie in 0..15, the table's range; the
// index is not checked.
int PenModeToRop2(TPenMode m)
{
    static const int map[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN,
        R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
        R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN, R2_NOTXORPEN};
    return map[int(m)];
}

// Inverse of PenModeToRop2 by trying all 16 modes; a code that matches none gives pmCopy.
TPenMode Rop2ToPenMode(int rop2)
{
    for (int m = 0; m < 16; ++m)
        if (PenModeToRop2(TPenMode(m)) == rop2) return TPenMode(m);
    return pmCopy;
}

// Cosmetic dash patterns in pixels: on, off, on, off, ...
const std::vector<int>& DashPattern(int style)
{
    // Function-local statics, so the returned reference stays valid for the program's life; solid
    // and every unlisted style get the empty pattern, which callers read as "draw solid".
    static const std::vector<int> none, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    default:
        return none;
    }
}

// One 8x8 pattern per hatch index, one byte per row; MakeBrushInk reads bit 7 as x = 0, so 0x80 is
// the leftmost pixel.
const uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal (down to the right)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

}  // namespace

// ---- TPen / TBrush handles ----

HPEN TPen::Handle() const
{
    // Indexed by the TPenStyle value, so the order must match that enum; SyncObjectsFromState and
    // SelectPen use the same order in reverse.
    static const int styles[] = {
        PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    return CreatePen(styles[int(style_)], width_, ColorToRgbValue(color_));
}

void TBrush::SetColor(TColor c)
{
    // An unchanged colour returns before Changed, so no OnChange fires and a cleared brush stays
    // cleared.
    if (c == color_) return;
    color_ = c;
    if (style_ == bsClear) style_ = bsSolid;  // a colour makes a cleared brush solid again
    Changed();
}

void TBrush::SetBitmap(const TBitmap* bitmap)
{
    // The bitmap is copied into shared ownership, so the caller's bitmap may go away afterwards; a
    // null or empty bitmap removes the pattern.
    bitmap_ = bitmap && !bitmap->Empty() ? std::make_shared<const TBitmap>(*bitmap) : nullptr;
    Changed();
}

HBRUSH TBrush::Handle() const
{
    // A pattern bitmap wins over any style; hatch styles sit two above their hatch index, which
    // SyncObjectsFromState undoes with its "+ 2".
    if (bitmap_) return CreatePatternBrush(*bitmap_);
    switch (style_) {
    case bsSolid:
        return CreateSolidBrush(ColorToRgbValue(color_));
    case bsClear:
        return GetStockBrush(NULL_BRUSH);
    default:
        return CreateHatchBrush(int(style_) - 2, ColorToRgbValue(color_));
    }
}

// ---- painting context ----

namespace detail {

// With no bitmap or an empty one the constructor returns early and the clip list stays empty.
// Otherwise each clip rectangle, in device coordinates, is cut to the surface, and rectangles
// wholly outside are dropped, so a clip lying off the bitmap paints nothing.
PaintContext::PaintContext(const TCanvas& c) : canvas(c)
{
    TBitmap* bmp = c.Bitmap();
    if (!bmp || bmp->Empty()) return;
    surface = SurfaceOf(*bmp);
    const TRect bounds{0, 0, surface.width, surface.height};
    if (c.State().clip) {
        for (const TRect& r : c.State().clip->Rects()) {
            TRect i;
            if (IntersectRect(i, r, bounds)) clip.push_back(i);
        }
    } else {
        clip.push_back(bounds);
    }
}

PaintContext::~PaintContext()
{
    // Fires the canvas's OnChange once per drawing call that had a valid surface, even when every
    // span fell outside the clip.
    if (Valid() && canvas.OnChange) canvas.OnChange();
}

Ink PaintContext::PenInk() const
{
    Ink ink;
    // Only the colour is set, converted to the surface's pixel format; pen style and width are
    // handled by the callers.
    ink.value = ColorToDevice(surface, canvas.State().pen.color);
    return ink;
}

uint8_t PaintContext::PenRop() const { return Rop2ToRop3(canvas.State().rop2); }

// Fills ink from a logical brush and returns false only for a null brush, which callers take as
// "skip the fill". The pattern and mask buffers are members of this context, so the returned ink
// points into them. It stays usable only while the context lives and until the next MakeBrushInk
// call.
bool PaintContext::MakeBrushInk(const TLogBrush& brush, Ink& ink)
{
    const TDCState& st = canvas.State();
    ink = Ink();
    ink.originX = st.brushOrg.X;
    ink.originY = st.brushOrg.Y;
    if (brush.style == BS_NULL) return false;
    if (brush.style == BS_SOLID) {
        ink.value = ColorToDevice(surface, brush.color);
        return true;
    }
    if (brush.style == BS_HATCHED) {
        const uint32_t fg = ColorToDevice(surface, brush.color);
        const uint32_t bg = ColorToDevice(surface, st.bkColor);
        const bool opaque = st.bkMode == OPAQUE;
        // Builds an 8x8 device pattern with foreground where the hatch bit is set and background
        // elsewhere. In transparent mode the mask keeps only foreground pixels; in opaque mode the
        // mask pointer is null, so background pixels are painted too.
        pattern.assign(64, 0);
        patternMask.assign(64, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool on = (kHatch[brush.hatch][y] >> (7 - x)) & 1;
                pattern[size_t(y * 8 + x)] = on ? fg : bg;
                patternMask[size_t(y * 8 + x)] = on || opaque;
            }
        ink.pattern = pattern.data();
        ink.patternMask = opaque ? nullptr : patternMask.data();
        ink.patternW = ink.patternH = 8;
        return true;
    }
    // Pattern bitmap: monochrome patterns take the text and background colours.
    const TBitmap& pat = *brush.pattern;
    // Converts the whole pattern bitmap to the destination format row by row, so the spans never
    // convert per pixel; no mask is set, so every pattern pixel paints.
    const Surface ps = SurfaceOf(pat);
    SourceMapping map;
    map.dstText = st.textColor;
    map.dstBk = st.bkColor;
    RowConverter conv(ps, surface, map);
    pattern.resize(size_t(ps.width) * ps.height);
    for (int y = 0; y < ps.height; ++y)
        conv.Convert(y, 0, ps.width, pattern.data() + size_t(y) * ps.width);
    ink.pattern = pattern.data();
    ink.patternW = ps.width;
    ink.patternH = ps.height;
    return true;
}

void PaintContext::Span(int y, int x0, int x1, const Ink& ink, uint8_t rop) const
{
    FillSpanClipped(surface, clip, y, x0, x1, ink, rop);
}

void PaintContext::Pixel(int x, int y, const Ink& ink, uint8_t rop) const
{
    // A pixel is a one-wide span, so it gets the same clipping and ROP handling as fills.
    FillSpanClipped(surface, clip, y, x, x + 1, ink, rop);
}

}  // namespace detail

// Figures hold device coordinates as doubles; closed runs parallel to figures with one flag per
// figure, which MoveTo and AddClosed keep in step.
struct TCanvas::Path {
    std::vector<std::vector<PointF>> figures;
    std::vector<bool> closed;
    bool open = true;  // between BeginPath and EndPath
    // Says whether the next LineTo extends the last figure or must start a new one.
    bool inFigure = false;

    void MoveTo(PointF p)
    {
        figures.push_back({p});
        closed.push_back(false);
        inFigure = true;
    }
    void LineTo(PointF p)
    {
        // A LineTo with no current figure starts one at p instead of drawing from an earlier
        // point.
        if (!inFigure)
            MoveTo(p);
        else
            figures.back().push_back(p);
    }
    void AddClosed(std::vector<PointF> pts)
    {
        figures.push_back(std::move(pts));
        closed.push_back(true);
        inFigure = false;
    }
};

// Gives the free functions in detail access to the private path; only an open path is returned, so
// drawing after EndPath paints again instead of recording.
struct CanvasAccess {
    static TCanvas::Path* PathOf(TCanvas& c)
    {
        return c.path_ && c.path_->open ? c.path_.get() : nullptr;
    }
};

namespace detail {
// Empty input and a canvas with no open path are ignored. A closed figure is stored whole; an open
// one is stored point by point and then ended, so a following LineTo starts a fresh figure from
// the pen position.
void AddPathFigure(TCanvas& canvas, std::vector<PointF> points, bool closed)
{
    TCanvas::Path* p = CanvasAccess::PathOf(canvas);
    if (!p || points.empty()) return;
    if (closed) {
        p->AddClosed(std::move(points));
    } else {
        p->MoveTo(points[0]);
        for (size_t i = 1; i < points.size(); ++i) p->LineTo(points[i]);
        p->inFigure = false;
    }
}
bool PathOpen(TCanvas& canvas) { return CanvasAccess::PathOf(canvas) != nullptr; }
}  // namespace detail

// ---- TCanvas ----

TCanvas::TCanvas(TBitmap* bitmap) : bitmap_(bitmap)
{
    // The callbacks capture this, so edits made through Pen(), Brush() or Font() reach this
    // canvas's st_; the three syncs below seed st_ from the objects' defaults.
    pen_.OnChange = [this] { SyncPenFromObject(); };
    brush_.OnChange = [this] { SyncBrushFromObject(); };
    font_.OnChange = [this] { SyncFontFromObject(); };
    SyncPenFromObject();
    SyncBrushFromObject();
    SyncFontFromObject();
}

TCanvas::~TCanvas() = default;

TBitmap* TCanvas::SelectBitmap(TBitmap* bitmap)
{
    TBitmap* old = bitmap_;
    bitmap_ = bitmap;
    // The clip region is in the old bitmap's device pixels, so it is dropped; the previous bitmap
    // is returned and not released here.
    st_.clip.reset();
    return old;
}

void TCanvas::SyncPenFromObject()
{
    // Set while SyncObjectsFromState or a Select call writes into the objects, so their OnChange
    // does not overwrite the state being copied out.
    if (syncing_) return;
    st_.pen = *pen_.Handle();
    st_.rop2 = PenModeToRop2(pen_.Mode());
}

void TCanvas::SyncBrushFromObject()
{
    if (syncing_) return;
    st_.brush = *brush_.Handle();
    // The class library's canvas ties the background to the brush: a solid brush gives an
    // opaque background of its colour; clear and hatched brushes a transparent one.
    const bool solid = brush_.Style() == bsSolid || brush_.Bitmap();
    // A non-solid brush gets the complement of its colour as background, masked to 24 bits; for
    // example, brush colour 0x0000FF gives background 0xFFFF00 in transparent mode.
    st_.bkColor =
        solid ? ColorToRgbValue(brush_.Color()) : ~ColorToRgbValue(brush_.Color()) & 0x00FFFFFF;
    st_.bkMode = solid ? OPAQUE : TRANSPARENT;
}

void TCanvas::SyncFontFromObject()
{
    if (syncing_) return;
    st_.font = font_.LogFont();
    st_.textColor = ColorToRgbValue(font_.Color());
}

// Copies st_ into the pen, font and brush objects after RestoreDC; the style index is clamped to
// 0..6 so a bad stored style cannot index past the table.
void TCanvas::SyncObjectsFromState()
{
    syncing_ = true;
    static const TPenStyle styles[] = {
        psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame};
    pen_.SetColor(TColor(st_.pen.color));
    pen_.SetStyle(styles[std::clamp(st_.pen.style, 0, 6)]);
    pen_.SetWidth(st_.pen.width);
    pen_.SetMode(Rop2ToPenMode(st_.rop2));
    font_.SetLogFont(st_.font);
    font_.SetColor(TColor(st_.textColor));
    if (st_.brush.style == BS_PATTERN && st_.brush.pattern) {
        brush_.SetBitmap(st_.brush.pattern.get());
    } else {
        brush_.SetBitmap(nullptr);
        // The colour is set before the style on purpose: SetColor turns a cleared brush solid, and
        // the SetStyle call that follows puts bsClear back.
        brush_.SetColor(TColor(st_.brush.color));
        brush_.SetStyle(st_.brush.style == BS_NULL ? bsClear
                : st_.brush.style == BS_HATCHED    ? TBrushStyle(st_.brush.hatch + 2)
                                                   : bsSolid);
    }
    syncing_ = false;
}

TRect TCanvas::ClipRect() const
{
    TRect box;
    // The box comes back in logical coordinates; see GetClipBox.
    GetClipBox(box);
    return box;
}

TPoint TCanvas::LogicalToDevice(TPoint p) const
{
    // Only origins are applied, with no scaling: window origin (10,0) and viewport origin (0,5)
    // map logical (15,7) to device (5,12).
    return {p.X - st_.windowOrg.X + st_.viewportOrg.X, p.Y - st_.windowOrg.Y + st_.viewportOrg.Y};
}

TPoint TCanvas::DeviceToLogical(TPoint p) const
{
    return {p.X - st_.viewportOrg.X + st_.windowOrg.X, p.Y - st_.viewportOrg.Y + st_.windowOrg.Y};
}

// Orders the corners before translating, so (30,20,10,5) becomes (10,5,30,20) and then shifts;
// width and height are kept because the mapping only translates.
static TRect NormalizedDeviceRect(const TCanvas& c, int l, int t, int r, int b)
{
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const TPoint a = c.LogicalToDevice({l, t});
    return {a.X, a.Y, a.X + (r - l), a.Y + (b - t)};
}

COLORREF TCanvas::Pixels(int x, int y) const
{
    // 0xFFFFFFFF stands for "no colour" both without a bitmap and for a point outside the surface
    // or the clip; PtVisible takes the logical point.
    if (!bitmap_) return 0xFFFFFFFFu;
    const TPoint d = LogicalToDevice({x, y});
    if (!PtVisible(x, y)) return 0xFFFFFFFFu;
    return bitmap_->GetPixel(d.X, d.Y);
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    PaintContext pc(*this);
    if (!pc.Valid()) return;
    const TPoint d = LogicalToDevice({x, y});
    Ink ink;
    ink.value = ColorToDevice(pc.surface, ColorToRgbValue(color));
    // ROP 0xF0 copies the ink directly, so SetPixels ignores the pen mode.
    pc.Pixel(d.X, d.Y, ink, 0xF0);
}

// ---- lines ----

namespace {

// Draws a run of connected device-space segments with the pen: one-pixel pens by GDI's
// line rules with the dash pattern running on across segments, wider pens as capsules
// painted once each.
void StrokeDevicePolyline(const TCanvas& canvas, const std::vector<TPoint>& pts, bool closed)
{
    PaintContext pc(canvas);
    // A single point draws nothing, and a null pen draws nothing.
    if (!pc.Valid() || pts.size() < 2) return;
    const TLogPen& pen = canvas.State().pen;
    if (pen.style == PS_NULL) return;
    const Ink ink = pc.PenInk();
    const uint8_t rop = pc.PenRop();
    const size_t n = pts.size();
    // A closed run adds the segment from the last point back to the first, so four points give
    // four segments instead of three.
    const size_t segs = closed ? n : n - 1;
    if (pen.width <= 1) {
        const std::vector<int>& dashes = DashPattern(pen.style);
        Ink gapInk;
        gapInk.value = ColorToDevice(pc.surface, canvas.State().bkColor);
        const bool gapOpaque = canvas.State().bkMode == OPAQUE;
        // Dash state lives outside the segment loop, so a pattern carries on across joints instead
        // of restarting at each vertex.
        size_t dashIdx = 0;
        int dashLeft = dashes.empty() ? 0 : dashes[0];
        const TRect bounds{0, 0, pc.surface.width, pc.surface.height};
        TRect reach{};
        // Bounding box of all clip rectangles, used to limit the vertical-line loop; pixels inside
        // it but outside the clip are still rejected by FillSpanClipped.
        for (const TRect& c : pc.clip) UnionRect(reach, reach, c);
        for (size_t i = 0; i < segs; ++i) {
            TPoint a = pts[i], b = pts[(i + 1) % n];
            // Segments are first cut to the surface so very long lines do not step through
            // off-surface pixels; a segment wholly outside is skipped.
            if (!ClipLongLine(a, b, bounds)) continue;
            // Solid level and upright lines (frames, mostly) are spans: only the part
            // inside the clip is visited. The end point is left out as below.
            if (dashes.empty() && a.Y == b.Y) {
                // The end pixel is left out in either direction: from x=4 to x=10 paints 4..9, and
                // from x=10 to x=4 paints 5..10.
                const int lo = a.X <= b.X ? a.X : b.X + 1, hi = a.X <= b.X ? b.X : a.X + 1;
                pc.Span(a.Y, lo, hi, ink, rop);
                continue;
            }
            if (dashes.empty() && a.X == b.X) {
                const int lo = a.Y <= b.Y ? a.Y : b.Y + 1, hi = a.Y <= b.Y ? b.Y : a.Y + 1;
                // A vertical line outside the clip's column range is skipped, and its rows are cut
                // to the reach box.
                if (a.X < reach.Left || a.X >= reach.Right) continue;
                for (int y = std::max(lo, reach.Top); y < std::min(hi, reach.Bottom); ++y)
                    pc.Pixel(a.X, y, ink, rop);
                continue;
            }
            // Each rasterised pixel uses up one count of the current dash entry; even entries
            // paint with the pen, odd ones paint the background colour only in opaque mode. With
            // dots {3,3}, three pixels are on and three off.
            RasterLine(a, b, [&](int x, int y) {
                if (dashes.empty()) {
                    pc.Pixel(x, y, ink, rop);
                    return;
                }
                const bool on = (dashIdx % 2) == 0;
                if (on)
                    pc.Pixel(x, y, ink, rop);
                else if (gapOpaque)
                    pc.Pixel(x, y, gapInk, rop);
                if (--dashLeft == 0) {
                    dashIdx = (dashIdx + 1) % dashes.size();
                    dashLeft = dashes[dashIdx];
                }
            });
        }
        return;
    }
    // Wide pens: the bounding box of all points, grown by the pen width plus one, is cut to the
    // surface and holds the coverage mask.
    TRect box{pts[0].X, pts[0].Y, pts[0].X + 1, pts[0].Y + 1};
    for (const TPoint& p : pts) UnionRect(box, box, TRect{p.X, p.Y, p.X + 1, p.Y + 1});
    box.Inflate(pen.width + 1, pen.width + 1);
    TRect clipped;
    if (!IntersectRect(clipped, box, TRect{0, 0, pc.surface.width, pc.surface.height})) return;
    CoverageMask mask(clipped);
    // All capsules go into one mask before any painting, so pixels where segments overlap at
    // joints are painted once; this matters for XOR-type ROPs.
    for (size_t i = 0; i < segs; ++i) {
        const TPoint a = pts[i], b = pts[(i + 1) % n];
        mask.Capsule({double(a.X), double(a.Y)}, {double(b.X), double(b.Y)}, pen.width);
    }
    mask.ForEachSpan([&](int y, int x0, int x1) { pc.Span(y, x0, x1, ink, rop); });
}

}  // namespace

void TCanvas::MoveTo(int x, int y)
{
    // The pen position stays in logical coordinates; a recorded path gets the device point.
    st_.penPos = {x, y};
    if (Path* p = CanvasAccess::PathOf(*this))
        p->MoveTo({double(LogicalToDevice({x, y}).X), double(LogicalToDevice({x, y}).Y)});
}

void TCanvas::LineTo(int x, int y)
{
    // Both ends are converted before penPos moves, so the line starts at the old position.
    const TPoint from = LogicalToDevice(st_.penPos), to = LogicalToDevice({x, y});
    st_.penPos = {x, y};
    if (Path* p = CanvasAccess::PathOf(*this)) {
        // A LineTo after a closed or finished figure starts a new figure at the current pen
        // position.
        if (!p->inFigure) p->MoveTo({double(from.X), double(from.Y)});
        p->LineTo({double(to.X), double(to.Y)});
        return;
    }
    StrokeDevicePolyline(*this, {from, to}, false);
}

void TCanvas::Polyline(const TPoint* points, int count)
{
    // Fewer than two points draw nothing; penPos is not touched by Polyline.
    if (!points || count < 2) return;
    std::vector<TPoint> dev(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) dev[size_t(i)] = LogicalToDevice(points[i]);
    if (CanvasAccess::PathOf(*this)) {
        std::vector<PointF> f;
        for (const TPoint& p : dev) f.push_back({double(p.X), double(p.Y)});
        AddPathFigure(*this, std::move(f), false);
        return;
    }
    StrokeDevicePolyline(*this, dev, false);
}

// Fills with the brush using the pen's ROP, then outlines the polygon closed, so the outline is
// drawn over the fill's edge.
void TCanvas::Polygon(const TPoint* points, int count)
{
    if (!points || count < 2) return;
    std::vector<TPoint> dev(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) dev[size_t(i)] = LogicalToDevice(points[i]);
    std::vector<std::vector<PointF>> contour(1);
    for (const TPoint& p : dev) contour[0].push_back({double(p.X), double(p.Y)});
    if (CanvasAccess::PathOf(*this)) {
        AddPathFigure(*this, contour[0], true);
        return;
    }
    PaintContext pc(*this);
    if (!pc.Valid()) return;
    Ink brush;
    if (pc.MakeBrushInk(st_.brush, brush)) {
        const uint8_t rop = pc.PenRop();
        // WINDING selects nonzero filling, otherwise even-odd; rows are limited to the surface
        // height.
        FillPolygons(
            contour, st_.polyFillMode == WINDING,
            [&](int y, int x0, int x1) { pc.Span(y, x0, x1, brush, rop); }, 0, pc.surface.height);
    }
    StrokeDevicePolyline(*this, dev, true);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    const TRect r = NormalizedDeviceRect(*this, x1, y1, x2, y2);
    if (CanvasAccess::PathOf(*this)) {
        // The recorded corners exclude the right and bottom edges, matching the painted outline.
        AddPathFigure(*this,
            {{double(r.Left), double(r.Top)}, {double(r.Right - 1), double(r.Top)},
                {double(r.Right - 1), double(r.Bottom - 1)},
                {double(r.Left), double(r.Bottom - 1)}},
            true);
        return;
    }
    PaintContext pc(*this);
    if (!pc.Valid() || r.IsEmpty()) return;
    const TLogPen& pen = st_.pen;
    const uint8_t rop = pc.PenRop();
    Ink brush;
    const bool hasBrush = pc.MakeBrushInk(st_.brush, brush);
    if (pen.style == PS_NULL) {
        // Without a pen GDI fills one pixel less to the right and bottom.
        if (hasBrush)
            FillRectClipped(
                pc.surface, pc.clip, {r.Left, r.Top, r.Right - 1, r.Bottom - 1}, brush, rop);
        return;
    }
    // Pens of width 0 draw as one pixel.
    const int w = std::max(pen.width, 1);
    TRect outer = r;
    // A wide pen is centred on the outline; an inside-frame pen stays within the box.
    if (pen.style != PS_INSIDEFRAME && w > 1)
        outer = {r.Left - (w - 1) / 2, r.Top - (w - 1) / 2, r.Right + w / 2, r.Bottom + w / 2};
    TRect inner = outer;
    // The brush fills only what lies inside the pen band, so the two never overlap.
    inner.Inflate(-w, -w);
    if (hasBrush && !inner.IsEmpty()) FillRectClipped(pc.surface, pc.clip, inner, brush, rop);
    // Dashed one-pixel pens use the polyline path for the pattern; a solid or inside-frame
    // one-pixel pen is drawn as bands below.
    if (w == 1 && pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME) {
        StrokeDevicePolyline(*this,
            {{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1},
                {r.Left, r.Bottom - 1}},
            true);
        return;
    }
    const Ink ink = pc.PenInk();
    // The frame as four non-overlapping bands.
    const int tb = std::min(w, outer.Height()), lb = std::min(w, outer.Width());
    FillRectClipped(
        pc.surface, pc.clip, {outer.Left, outer.Top, outer.Right, outer.Top + tb}, ink, rop);
    if (outer.Height() > tb) {
        const int bt = std::max(outer.Bottom - w, outer.Top + tb);
        FillRectClipped(pc.surface, pc.clip, {outer.Left, bt, outer.Right, outer.Bottom}, ink, rop);
        FillRectClipped(
            pc.surface, pc.clip, {outer.Left, outer.Top + tb, outer.Left + lb, bt}, ink, rop);
        if (outer.Width() > lb)
            FillRectClipped(pc.surface, pc.clip,
                {std::max(outer.Right - w, outer.Left + lb), outer.Top + tb, outer.Right, bt}, ink,
                rop);
    }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    TRect r = NormalizedDeviceRect(*this, x1, y1, x2, y2);
    if (CanvasAccess::PathOf(*this)) {
        std::vector<PointF> f;
        // The centre and radii are measured on the pixel centres of the inclusive box; 64 samples
        // approximate the outline.
        const double cx = (r.Left + r.Right - 1) / 2.0, cy = (r.Top + r.Bottom - 1) / 2.0;
        const double a = (r.Width() - 1) / 2.0, b = (r.Height() - 1) / 2.0;
        for (int i = 0; i < 64; ++i) {
            const double t = i * 2 * M_PI / 64;
            f.push_back({cx + a * std::cos(t), cy + b * std::sin(t)});
        }
        AddPathFigure(*this, std::move(f), true);
        return;
    }
    PaintContext pc(*this);
    if (!pc.Valid() || r.IsEmpty()) return;
    const TLogPen& pen = st_.pen;
    const uint8_t rop = pc.PenRop();
    Ink brush;
    const bool hasBrush = pc.MakeBrushInk(st_.brush, brush);
    if (pen.style == PS_NULL) {
        if (!hasBrush) return;
        // As with Rectangle, a missing pen shrinks the filled box by one pixel on the right and
        // bottom.
        r = {r.Left, r.Top, r.Right - 1, r.Bottom - 1};
        for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, pc.surface.height); ++y) {
            int a, b;
            if (EllipseRow(r.Left, r.Top, r.Right, r.Bottom, y, a, b)) pc.Span(y, a, b, brush, rop);
        }
        return;
    }
    const int w = std::max(pen.width, 1);
    TRect outer = r;
    if (pen.style != PS_INSIDEFRAME && w > 1)
        outer = {r.Left - (w - 1) / 2, r.Top - (w - 1) / 2, r.Right + w / 2, r.Bottom + w / 2};
    const Ink ink = pc.PenInk();
    auto row = [&](const TRect& box, int y, int& a, int& b) {
        return EllipseRow(box.Left, box.Top, box.Right, box.Bottom, y, a, b);
    };
    // Each row splits into the pen span [a, ia), the brush span [ia, ib) and the pen span [ib, b),
    // so the outline and the fill never overlap.
    for (int y = std::max(outer.Top, 0); y < std::min(outer.Bottom, pc.surface.height); ++y) {
        int a, b;
        if (!row(outer, y, a, b)) continue;
        int ia = 0, ib = 0;
        bool hasInner;
        // For a one-pixel pen the interior of a row is its own span, narrowed by one pixel at each
        // end and cut to the spans of the rows above and below. A row with no neighbour row, such
        // as the top or bottom of the ellipse, is all outline.
        if (w == 1) {
            // A pixel is on the outline when a four-neighbour is outside.
            int pa, pb, na, nb;
            hasInner = row(outer, y - 1, pa, pb) && row(outer, y + 1, na, nb);
            if (hasInner) {
                ia = std::max({a + 1, pa, na});
                ib = std::min({b - 1, pb, nb});
            }
        } else {
            // For wider pens the interior is the ellipse of the box shrunk by the pen width on
            // every side.
            TRect inner = outer;
            inner.Inflate(-w, -w);
            hasInner = !inner.IsEmpty() && row(inner, y, ia, ib);
        }
        if (!hasInner || ia >= ib) {
            pc.Span(y, a, b, ink, rop);
            continue;
        }
        pc.Span(y, a, ia, ink, rop);
        if (hasBrush) pc.Span(y, ia, ib, brush, rop);
        pc.Span(y, ib, b, ink, rop);
    }
}

// Both overloads copy the current logical brush into a new handle; later brush changes do not
// affect this call.
void TCanvas::FillRect(const TRect& r) { FillRect(r, std::make_shared<TLogBrush>(st_.brush)); }

void TCanvas::FrameRect(const TRect& r) { FrameRect(r, std::make_shared<TLogBrush>(st_.brush)); }

void TCanvas::FillRect(const TRect& r, const HBRUSH& brush)
{
    PaintContext pc(*this);
    if (!pc.Valid() || !brush) return;
    Ink ink;
    // The brush is resolved before the inverted-rectangle test, and a null brush returns first;
    // the test uses the rectangle as passed, before normalisation.
    if (!pc.MakeBrushInk(*brush, ink)) return;
    const TRect d = NormalizedDeviceRect(*this, r.Left, r.Top, r.Right, r.Bottom);
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;  // FillRect draws nothing for an inverted rectangle
    // Always copies the brush (0xF0), whatever the pen mode.
    FillRectClipped(pc.surface, pc.clip, d, ink, 0xF0);
}

// Draws a one-pixel frame in the brush as four bands that do not overlap, so even heights or
// widths of 1 or 2 paint each pixel once.
void TCanvas::FrameRect(const TRect& r, const HBRUSH& brush)
{
    PaintContext pc(*this);
    if (!pc.Valid() || !brush || r.IsEmpty()) return;
    Ink ink;
    if (!pc.MakeBrushInk(*brush, ink)) return;
    const TRect d = NormalizedDeviceRect(*this, r.Left, r.Top, r.Right, r.Bottom);
    FillRectClipped(pc.surface, pc.clip, {d.Left, d.Top, d.Right, d.Top + 1}, ink, 0xF0);
    if (d.Height() > 1)
        FillRectClipped(pc.surface, pc.clip, {d.Left, d.Bottom - 1, d.Right, d.Bottom}, ink, 0xF0);
    if (d.Height() > 2) {
        FillRectClipped(
            pc.surface, pc.clip, {d.Left, d.Top + 1, d.Left + 1, d.Bottom - 1}, ink, 0xF0);
        if (d.Width() > 1)
            FillRectClipped(
                pc.surface, pc.clip, {d.Right - 1, d.Top + 1, d.Right, d.Bottom - 1}, ink, 0xF0);
    }
}

void TCanvas::InvertRect(const TRect& r)
{
    PaintContext pc(*this);
    if (!pc.Valid() || r.IsEmpty()) return;
    // 0x55 inverts the destination, so the ink is not read.
    FillRectClipped(pc.surface, pc.clip,
        NormalizedDeviceRect(*this, r.Left, r.Top, r.Right, r.Bottom), Ink(), 0x55);
}

void TCanvas::DrawFocusRect(const TRect& r)
{
    PaintContext pc(*this);
    if (!pc.Valid() || r.IsEmpty()) return;
    const TRect d = NormalizedDeviceRect(*this, r.Left, r.Top, r.Right, r.Bottom);
    // Every other pixel inverted, so drawing it twice removes it.
    const uint32_t all = pc.surface.Mask();
    // A 2x2 checkerboard with every device bit set in the on cells, XORed (0x5A) onto the frame.
    const uint32_t pattern[4] = {all, 0, 0, all};
    Ink ink;
    ink.pattern = pattern;
    ink.patternW = ink.patternH = 2;
    FillRectClipped(pc.surface, pc.clip, {d.Left, d.Top, d.Right, d.Top + 1}, ink, 0x5A);
    if (d.Height() > 1)
        FillRectClipped(pc.surface, pc.clip, {d.Left, d.Bottom - 1, d.Right, d.Bottom}, ink, 0x5A);
    if (d.Height() > 2) {
        FillRectClipped(
            pc.surface, pc.clip, {d.Left, d.Top + 1, d.Left + 1, d.Bottom - 1}, ink, 0x5A);
        if (d.Width() > 1)
            FillRectClipped(
                pc.surface, pc.clip, {d.Right - 1, d.Top + 1, d.Right, d.Bottom - 1}, ink, 0x5A);
    }
}

void TCanvas::FillRgn(const TRegion& rgn, const HBRUSH& brush)
{
    PaintContext pc(*this);
    if (!pc.Valid() || !brush) return;
    Ink ink;
    if (!pc.MakeBrushInk(*brush, ink)) return;
    // Region rectangles are used as device coordinates, with no origin translation, and are cut
    // only by the canvas clip.
    for (const TRect& r : rgn.Rects()) FillRectClipped(pc.surface, pc.clip, r, ink, 0xF0);
}

// ---- pictures and blits ----

void TCanvas::Draw(int x, int y, TGraphic& graphic)
{
    if (graphic.Empty()) return;
    // Draws at the graphic's own size by routing through StretchDraw, so the graphic's Draw
    // handles both cases.
    StretchDraw(Bounds(x, y, graphic.Width(), graphic.Height()), graphic);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic& graphic)
{
    if (graphic.Empty()) return;
    graphic.Draw(*this, r);
}

void TCanvas::StretchDrawBitmap(const TRect& r, const TBitmap& bitmap)
{
    if (bitmap.Empty()) return;
    if (!bitmap.Transparent()) {
        // Opaque bitmaps are blitted with the canvas copy mode.
        StretchBltBitmap(r.Left, r.Top, r.Width(), r.Height(), bitmap, 0, 0, bitmap.Width(),
            bitmap.Height(), copyMode_);
        return;
    }
    // Transparent drawing: a mask of the transparent colour, AND, then the picture with
    // that colour turned black, OR.
    const COLORREF key = COLORREF(bitmap.TransparentColor()) & 0x00FFFFFF;
    TBitmap mask(bitmap.Width(), bitmap.Height(), pf1bit);
    // A 1-bit source gets a 32-bit image, so key pixels can be written as 0; other depths keep
    // their format and palette.
    TBitmap image(bitmap.Width(), bitmap.Height(),
        bitmap.PixelFormat() == pf1bit ? pf32bit : bitmap.PixelFormat());
    image.SetPalette(bitmap.Palette());
    const Surface src = SurfaceOf(bitmap), ms = SurfaceOf(mask), is = SurfaceOf(image);
    const uint32_t keyDev = ColorToDevice(src, key);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* sr = src.Row(y);
        uint8_t* mr = ms.Row(y);
        uint8_t* ir = is.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const uint32_t v = GetDev(src, sr, x);
            const bool clear = v == keyDev;
            SetDev(ms, mr, x, clear ? 1 : 0);
            SetDev(is, ir, x, clear ? 0 : ColorToDevice(is, DeviceToColor(src, v)));
        }
    }
    // With text black and background white, mask bits of 1 become white and keep the destination
    // under AND, while bits of 0 become black and clear it. The OR then adds the image, whose key
    // pixels are 0. The colours are restored afterwards.
    const COLORREF oldText = SetTextColor(0), oldBk = SetBkColor(RGB(255, 255, 255));
    StretchBltBitmap(
        r.Left, r.Top, r.Width(), r.Height(), mask, 0, 0, mask.Width(), mask.Height(), SRCAND);
    StretchBltBitmap(
        r.Left, r.Top, r.Width(), r.Height(), image, 0, 0, image.Width(), image.Height(), SRCPAINT);
    SetTextColor(oldText);
    SetBkColor(oldBk);
}

void TCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor color)
{
    if (bitmap.Empty() || source.IsEmpty()) return;
    // The picture first, then the brush through a mask of the colour: ROP $E2 takes the
    // pattern where the mask is 1 and keeps the destination elsewhere.
    TBitmap image(source.Width(), source.Height(), pf32bit);
    TBitmap mask(source.Width(), source.Height(), pf1bit);
    const Surface src = SurfaceOf(bitmap), is = SurfaceOf(image), ms = SurfaceOf(mask);
    const uint32_t key = ColorToDevice(src, ColorToRgbValue(color));
    for (int y = 0; y < source.Height(); ++y) {
        const int sy = source.Top + y;
        for (int x = 0; x < source.Width(); ++x) {
            const int sx = source.Left + x;
            const bool inside = sx >= 0 && sy >= 0 && sx < src.width && sy < src.height;
            const uint32_t v = inside ? GetDev(src, src.Row(sy), sx) : key;
            // Each pixel is written as its colour value with red and blue swapped by SwapRB, and
            // the mask marks pixels equal to the key.
            SetDev(is, is.Row(y), x, SwapRB(DeviceToColor(src, v)));
            SetDev(ms, ms.Row(y), x, v == key ? 1 : 0);
        }
    }
    // The same colour set-up as in StretchDrawBitmap turns mask bits of 1 into the pattern under
    // ROP 0xE2.
    const COLORREF oldText = SetTextColor(0), oldBk = SetBkColor(RGB(255, 255, 255));
    StretchBltBitmap(dest.Left, dest.Top, dest.Width(), dest.Height(), image, 0, 0, image.Width(),
        image.Height(), SRCCOPY);
    StretchBltBitmap(dest.Left, dest.Top, dest.Width(), dest.Height(), mask, 0, 0, mask.Width(),
        mask.Height(), 0x00E20746);
    SetTextColor(oldText);
    SetBkColor(oldBk);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src)
{
    // Stretches when the two rectangles differ in size, using the canvas copy mode.
    StretchBlt(dest.Left, dest.Top, dest.Width(), dest.Height(), &source, src.Left, src.Top,
        src.Width(), src.Height(), copyMode_);
}

bool TCanvas::PatBlt(int x, int y, int w, int h, uint32_t rop)
{
    // Recording a path blocks raster operations: the call fails and draws nothing.
    if (CanvasAccess::PathOf(*this)) return false;
    PaintContext pc(*this);
    if (!pc.Valid()) return false;
    // The ternary ROP code is the third byte of the 32-bit value; SRCCOPY 0x00CC0020 gives 0xCC.
    const uint8_t code = uint8_t(rop >> 16);
    Ink ink;
    // A ROP that needs a pattern with a null brush reports success but paints nothing.
    if (RopUsesPattern(code) && !pc.MakeBrushInk(st_.brush, ink)) return true;
    FillRectClipped(
        pc.surface, pc.clip, NormalizedDeviceRect(*this, x, y, x + w, y + h), ink, code);
    return true;
}

bool TCanvas::BitBlt(int x, int y, int w, int h, TCanvas* src, int sx, int sy, uint32_t rop)
{
    const uint8_t code = uint8_t(rop >> 16);
    // ROPs that never read the source become a pattern fill, so a missing source is allowed for
    // them.
    if (!RopUsesSource(code)) return PatBlt(x, y, w, h, rop);
    if (!src || !src->bitmap_) return false;
    return StretchBlt(x, y, w, h, src, sx, sy, w, h, rop);
}

bool TCanvas::StretchBlt(
    int x, int y, int w, int h, TCanvas* src, int sx, int sy, int sw, int sh, uint32_t rop)
{
    const uint8_t code = uint8_t(rop >> 16);
    if (!RopUsesSource(code)) return PatBlt(x, y, w, h, rop);
    if (!src || !src->bitmap_) return false;
    PaintContext pc(*this);
    if (!pc.Valid()) return false;
    Ink ink;
    // The brush return is not checked here, so a null brush leaves the pattern ink at its default.
    if (RopUsesPattern(code)) pc.MakeBrushInk(st_.brush, ink);
    const TPoint d = LogicalToDevice({x, y});
    const TPoint s = src->LogicalToDevice({sx, sy});
    // The source's background colour and the destination's text and background colours are passed
    // in the mapping used when the depths differ.
    SourceMapping map;
    map.srcBk = src->st_.bkColor;
    map.dstText = st_.textColor;
    map.dstBk = st_.bkColor;
    const Surface ss = SurfaceOf(*src->bitmap_);
    // The source context's clip does not limit a copy; its surface does.
    StretchBlit(pc.surface, pc.clip, d.X, d.Y, w, h, ss, s.X, s.Y, sw, sh, code, ink, map);
    return true;
}

// Here sx and sy are bitmap pixels, not logical coordinates of any canvas.
bool TCanvas::BitBltBitmap(
    int x, int y, int w, int h, const TBitmap& src, int sx, int sy, uint32_t rop)
{
    return StretchBltBitmap(x, y, w, h, src, sx, sy, w, h, rop);
}

bool TCanvas::StretchBltBitmap(
    int x, int y, int w, int h, const TBitmap& src, int sx, int sy, int sw, int sh, uint32_t rop)
{
    const uint8_t code = uint8_t(rop >> 16);
    if (!RopUsesSource(code)) return PatBlt(x, y, w, h, rop);
    PaintContext pc(*this);
    if (!pc.Valid() || src.Empty()) return false;
    Ink ink;
    if (RopUsesPattern(code)) pc.MakeBrushInk(st_.brush, ink);
    const TPoint d = LogicalToDevice({x, y});
    SourceMapping map;
    map.dstText = st_.textColor;
    map.dstBk = st_.bkColor;
    StretchBlit(
        pc.surface, pc.clip, d.X, d.Y, w, h, SurfaceOf(src), sx, sy, sw, sh, code, ink, map);
    return true;
}

// Copies the part of scroll inside clip by (dx, dy), keeps the result inside clip and within the
// canvas clip, and can report what is left to repaint.
bool TCanvas::ScrollDC(int dx, int dy, const TRect& scroll, const TRect& clip, TRect* update)
{
    PaintContext pc(*this);
    if (!pc.Valid()) return false;
    TRect s = NormalizedDeviceRect(*this, scroll.Left, scroll.Top, scroll.Right, scroll.Bottom);
    const TRect c = NormalizedDeviceRect(*this, clip.Left, clip.Top, clip.Right, clip.Bottom);
    TRect src;
    TRect dst;
    if (IntersectRect(src, s, c)) {
        dst = src;
        dst.Offset(dx, dy);
        IntersectRect(dst, dst, c);
    }
    if (!dst.IsEmpty()) {
        ClipList cl;
        for (const TRect& r : pc.clip) {
            TRect i;
            if (IntersectRect(i, r, dst)) cl.push_back(i);
        }
        // The source point is the destination minus the offset, so each pixel moves by exactly
        // (dx, dy).
        Blit(pc.surface, cl, dst, pc.surface, dst.Left - dx, dst.Top - dy, 0xCC, Ink(),
            SourceMapping());
    }
    if (update) {
        // The update box covers the clip rectangle less the copied area, in logical coordinates.
        // With clip and scroll both (0,0,100,100) and dy=10, the copy lands on (0,10,100,100) and
        // the update is (0,0,100,10). With nothing copied, the update is the whole clip.
        TRegion left(c);
        left.Subtract(dst);
        TRect box = left.Box();
        if (!box.IsEmpty()) {
            const TPoint a = DeviceToLogical(box.TopLeft());
            box = Bounds(a.X, a.Y, box.Width(), box.Height());
        }
        *update = box;
    }
    return true;
}

// ---- state ----

int TCanvas::SaveDC()
{
    // Returns the new depth, counting from 1, which RestoreDC accepts as an absolute level.
    saved_.push_back(st_);
    return int(saved_.size());
}

bool TCanvas::RestoreDC(int level)
{
    const int count = int(saved_.size());
    // Negative levels count back from the top: with three saves, -1 gives level 3, the latest.
    // Restoring a level also discards it and every later save.
    const int target = level < 0 ? count + level + 1 : level;  // the level to return to (1-based)
    if (target < 1 || target > count) return false;
    st_ = saved_[size_t(target - 1)];
    saved_.resize(size_t(target - 1));
    // The objects are refreshed so Pen(), Brush() and Font() report the restored state.
    SyncObjectsFromState();
    return true;
}

// Copies the logical pen into st_ and mirrors colour, style and width into pen_ without the sync
// callback, so st_ keeps the exact pen given. A null pen changes nothing and returns the current
// one. The pen mode and rop2 are not touched.
HPEN TCanvas::SelectPen(const HPEN& pen)
{
    HPEN old = CurrentPen();
    if (pen) {
        st_.pen = *pen;
        syncing_ = true;
        static const TPenStyle styles[] = {
            psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame};
        pen_.SetColor(TColor(pen->color));
        pen_.SetStyle(styles[std::clamp(pen->style, 0, 6)]);
        pen_.SetWidth(pen->width);
        syncing_ = false;
    }
    return old;
}

HBRUSH TCanvas::SelectBrush(const HBRUSH& brush)
{
    HBRUSH old = CurrentBrush();
    // Unlike SelectPen and SelectFont, brush_ is not updated, and the background colour and mode
    // stay as they were.
    if (brush) st_.brush = *brush;
    return old;
}

HFONT TCanvas::SelectFont(const HFONT& font)
{
    HFONT old = CurrentFont();
    if (font) {
        st_.font = *font;
        syncing_ = true;
        font_.SetLogFont(*font);
        syncing_ = false;
    }
    return old;
}

COLORREF TCanvas::SetTextColor(COLORREF c) { return std::exchange(st_.textColor, c); }
COLORREF TCanvas::SetBkColor(COLORREF c) { return std::exchange(st_.bkColor, c); }
int TCanvas::SetBkMode(int mode)
{
    // Any mode other than TRANSPARENT is stored as OPAQUE.
    return std::exchange(st_.bkMode, mode == TRANSPARENT ? TRANSPARENT : OPAQUE);
}
// Clamped to 1..16, the range CheckConsistency requires and PenModeToRop2's table covers.
int TCanvas::SetROP2(int rop2) { return std::exchange(st_.rop2, std::clamp(rop2, 1, 16)); }
int TCanvas::SetStretchBltMode(int mode) { return std::exchange(st_.stretchMode, mode); }
int TCanvas::SetPolyFillMode(int mode)
{
    return std::exchange(st_.polyFillMode, mode == WINDING ? WINDING : ALTERNATE);
}
uint32_t TCanvas::SetTextAlign(uint32_t align) { return std::exchange(st_.textAlign, align); }
int TCanvas::SetTextCharacterExtra(int extra) { return std::exchange(st_.charExtra, extra); }
void TCanvas::SetTextJustification(int extra, int count)
{
    // A count of 0 or less clears justification. The starting error is half the remainder: extra
    // 10 over count 4 gives a remainder of 2 and an error of 1.
    st_.breakExtra = count > 0 ? extra : 0;
    st_.breakCount = count > 0 ? count : 0;
    st_.breakError = count > 0 ? std::abs(extra % count) / 2 : 0;
}
TPoint TCanvas::SetBrushOrg(TPoint org) { return std::exchange(st_.brushOrg, org); }
TPoint TCanvas::SetViewportOrg(TPoint org) { return std::exchange(st_.viewportOrg, org); }
TPoint TCanvas::OffsetViewportOrg(int dx, int dy)
{
    const TPoint old = st_.viewportOrg;
    st_.viewportOrg = {old.X + dx, old.Y + dy};
    return old;
}
TPoint TCanvas::SetWindowOrg(TPoint org) { return std::exchange(st_.windowOrg, org); }
TPoint TCanvas::OffsetWindowOrg(int dx, int dy)
{
    const TPoint old = st_.windowOrg;
    st_.windowOrg = {old.X + dx, old.Y + dy};
    return old;
}

// The palette is only stored and returned; the second argument is ignored.
HPALETTE TCanvas::SelectPalette(const HPALETTE& palette, bool)
{
    return std::exchange(palette_, palette);
}

// ---- clipping ----

int TCanvas::SelectClipRgn(const TRegion* rgn)
{
    // A null region removes clipping, leaving the whole surface drawable; a given region is
    // copied.
    if (!rgn) {
        st_.clip.reset();
        return SIMPLEREGION;
    }
    st_.clip = *rgn;
    return st_.clip->Kind();
}

int TCanvas::ExtSelectClipRgn(const TRegion* rgn, int mode)
{
    // A null region always replaces the clip, whatever the mode. Without a current clip, the other
    // modes combine with the full surface, which is empty when there is no bitmap.
    if (mode == RGN_COPY || !rgn) return SelectClipRgn(rgn);
    const TRegion current = st_.clip
        ? *st_.clip
        : TRegion(TRect{0, 0, bitmap_ ? bitmap_->Width() : 0, bitmap_ ? bitmap_->Height() : 0});
    st_.clip = TRegion::Combine(current, *rgn, mode);
    return st_.clip->Kind();
}

int TCanvas::IntersectClipRect(int left, int top, int right, int bottom)
{
    // The rectangle is logical and converted to device space, while the stored clip stays in
    // device space.
    const TRect d = NormalizedDeviceRect(*this, left, top, right, bottom);
    if (!st_.clip)
        st_.clip =
            TRegion(TRect{0, 0, bitmap_ ? bitmap_->Width() : 0, bitmap_ ? bitmap_->Height() : 0});
    st_.clip->IntersectRect(d);
    return st_.clip->Kind();
}

int TCanvas::ExcludeClipRect(int left, int top, int right, int bottom)
{
    const TRect d = NormalizedDeviceRect(*this, left, top, right, bottom);
    if (!st_.clip)
        st_.clip =
            TRegion(TRect{0, 0, bitmap_ ? bitmap_->Width() : 0, bitmap_ ? bitmap_->Height() : 0});
    st_.clip->Subtract(d);
    return st_.clip->Kind();
}

// Reports the clip cut to the surface as a logical box, with the region kind; an empty result
// gives a zeroed box and NULLREGION.
int TCanvas::GetClipBox(TRect& box) const
{
    const TRect bounds{0, 0, bitmap_ ? bitmap_->Width() : 0, bitmap_ ? bitmap_->Height() : 0};
    TRect dev = bounds;
    int kind = SIMPLEREGION;
    if (st_.clip) {
        TRegion r = *st_.clip;
        r.IntersectRect(bounds);
        dev = r.Box();
        kind = r.Kind();
    }
    if (dev.IsEmpty()) {
        box = {};
        return NULLREGION;
    }
    const TPoint a = DeviceToLogical(dev.TopLeft());
    box = Bounds(a.X, a.Y, dev.Width(), dev.Height());
    return kind;
}

bool TCanvas::PtVisible(int x, int y) const
{
    if (!bitmap_) return false;
    const TPoint d = LogicalToDevice({x, y});
    // Off-surface points are invisible even with no clip region.
    if (d.X < 0 || d.Y < 0 || d.X >= bitmap_->Width() || d.Y >= bitmap_->Height()) return false;
    return !st_.clip || st_.clip->Contains(d);
}

bool TCanvas::RectVisible(const TRect& r) const
{
    if (!bitmap_) return false;
    TRect d = NormalizedDeviceRect(*this, r.Left, r.Top, r.Right, r.Bottom);
    if (!IntersectRect(d, d, TRect{0, 0, bitmap_->Width(), bitmap_->Height()})) return false;
    return !st_.clip || st_.clip->Intersects(d);
}

// ---- paths ----

bool TCanvas::BeginPath()
{
    // Starts an open path and discards any earlier one, open or finished.
    path_ = std::make_unique<Path>();
    return true;
}

bool TCanvas::EndPath()
{
    // Only an open path can be ended; afterwards it can be filled or stroked but no longer
    // extended.
    if (!path_ || !path_->open) return false;
    path_->open = false;
    return true;
}

bool TCanvas::AbortPath()
{
    path_.reset();
    return true;
}

bool TCanvas::CloseFigure()
{
    if (!path_ || !path_->open || path_->figures.empty()) return false;
    // Marks the last figure closed, so the next LineTo starts a new figure.
    path_->closed.back() = true;
    path_->inFigure = false;
    return true;
}

bool TCanvas::FillPath()
{
    // Needs a finished path. The path is discarded even when nothing could be painted, and open
    // figures are filled as if closed.
    if (!path_ || path_->open) return false;
    PaintContext pc(*this);
    if (pc.Valid()) {
        Ink brush;
        if (pc.MakeBrushInk(st_.brush, brush)) {
            const uint8_t rop = pc.PenRop();
            FillPolygons(
                path_->figures, st_.polyFillMode == WINDING,
                [&](int y, int x0, int x1) { pc.Span(y, x0, x1, brush, rop); }, 0,
                pc.surface.height);
        }
    }
    path_.reset();
    return true;
}

bool TCanvas::StrokePath()
{
    if (!path_ || path_->open) return false;
    PaintContext pc(*this);
    if (pc.Valid() && st_.pen.style != PS_NULL) {
        const int w = std::max(st_.pen.width, 1);
        const Ink ink = pc.PenInk();
        const uint8_t rop = pc.PenRop();
        // One-pixel strokes round the points and reuse the polyline code, so dash styles apply;
        // wider strokes go through one surface-wide mask and ignore dashes.
        if (w == 1) {
            for (size_t f = 0; f < path_->figures.size(); ++f) {
                std::vector<TPoint> pts;
                for (const PointF& p : path_->figures[f])
                    pts.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
                if (pts.size() >= 2) StrokeDevicePolyline(*this, pts, path_->closed[f]);
            }
        } else {
            CoverageMask mask(TRect{0, 0, pc.surface.width, pc.surface.height});
            for (size_t f = 0; f < path_->figures.size(); ++f) {
                const auto& fig = path_->figures[f];
                const size_t n = fig.size();
                const size_t segs = path_->closed[f] ? n : n - 1;
                // Figures with fewer than two points add nothing; shared points between figures
                // are painted once.
                for (size_t i = 0; i < segs && n >= 2; ++i)
                    mask.Capsule(fig[i], fig[(i + 1) % n], w);
            }
            mask.ForEachSpan([&](int y, int x0, int x1) { pc.Span(y, x0, x1, ink, rop); });
        }
    }
    path_.reset();
    return true;
}

bool TCanvas::StrokeAndFillPath()
{
    if (!path_ || path_->open) return false;
    // FillPath discards the path, so a copy is kept for the stroke; the stroke goes over the fill.
    auto keep = std::make_unique<Path>(*path_);
    FillPath();
    path_ = std::move(keep);
    return StrokePath();
}

// Returns the first problem found, or an empty string when all checks pass.
std::string TCanvas::CheckConsistency() const
{
    if (st_.clip)
        if (std::string problem = st_.clip->CheckConsistency(); !problem.empty()) return problem;
    if (st_.rop2 < 1 || st_.rop2 > 16) return "TCanvas invariant: ROP2";
    if (bitmap_) return bitmap_->CheckConsistency();
    return "";
}

// ---- device capabilities and compatible objects ----

int GetDeviceCaps(HDC dc, int index)
{
    // A null context or one without a bitmap reports 32 bits and zero size.
    const TBitmap* b = dc ? dc->Bitmap() : nullptr;
    const int bpp = b ? b->BitsPerPixel() : 32;
    switch (index) {
    case HORZRES:
        return b ? b->Width() : 0;
    case VERTRES:
        return b ? b->Height() : 0;
    case BITSPIXEL:
        return bpp;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // Palette depths give the colour count, for example 4 bits gives 16; deeper formats give
        // -1.
        return bpp <= 8 ? (1 << bpp) : -1;
    case RASTERCAPS:
        return 0;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kScreenPixelsPerInch;
    case SIZEPALETTE:
        return 0;
    default:
        return 0;
    }
}

// The context argument is ignored: the new canvas has no bitmap until one is selected.
std::unique_ptr<TCanvas> CreateCompatibleDC(HDC) { return std::make_unique<TCanvas>(); }

TBitmap CreateCompatibleBitmap(HDC dc, int width, int height)
{
    const TBitmap* b = dc ? dc->Bitmap() : nullptr;
    // Matches the context's pixel format and copies its palette at 8 bits or less; a missing
    // bitmap gives 32 bits.
    TBitmap out(width, height, b ? b->PixelFormat() : pf32bit);
    if (b && b->BitsPerPixel() <= 8) out.SetPalette(b->Palette());
    return out;
}

TBitmap CreateBitmap(int width, int height, int planes, int bitsPerPixel, const void* bits)
{
    // Multiple planes fold into one depth. Depths other than 1, 4, 8 and 24, such as 16, become
    // 32-bit.
    if (planes != 1) bitsPerPixel *= planes;
    const TPixelFormat pf = bitsPerPixel == 1 ? pf1bit
        : bitsPerPixel == 4                   ? pf4bit
        : bitsPerPixel == 8                   ? pf8bit
        : bitsPerPixel == 24                  ? pf24bit
                                              : pf32bit;
    TBitmap out(width, height, pf);
    if (bits && !out.Empty()) {
        // Source rows are padded to two bytes at the output depth: 10 pixels at 1 bit give 2
        // bytes, and 3 pixels at 24 bits give 10. Each row copies the smaller of the two strides.
        const int srcStride = ((width * out.BitsPerPixel() + 15) / 16) * 2;
        const uint8_t* src = static_cast<const uint8_t*>(bits);
        for (int y = 0; y < height; ++y)
            std::memcpy(out.ScanLine(y), src + size_t(y) * size_t(srcStride),
                size_t(std::min(srcStride, out.Stride())));
    }
    return out;
}
