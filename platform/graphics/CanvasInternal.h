#pragma once
// Internal: what one drawing call needs from a canvas (surface, clip list, inks).

#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Raster.h"
#include "platform/graphics/Shapes.h"

namespace detail {

// The target, clip and origin of one drawing call, resolved from the canvas.
struct PaintContext {
    explicit PaintContext(const TCanvas& c);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    bool Valid() const { return surface.Valid() && !clip.empty(); }
    Ink PenInk() const;
    uint8_t PenRop() const;
    // False for a hollow brush. The ink may point into this context's buffers.
    bool MakeBrushInk(const TLogBrush& brush, Ink& ink);
    void Span(int y, int x0, int x1, const Ink& ink, uint8_t rop) const;
    void Pixel(int x, int y, const Ink& ink, uint8_t rop) const;

    const TCanvas& canvas;
    Surface surface;
    ClipList clip;
    std::vector<uint32_t> pattern;
    std::vector<uint8_t> patternMask;
};

// Adds a figure (device coordinates) to the canvas's open path.
void AddPathFigure(TCanvas& canvas, std::vector<PointF> points, bool closed);
bool PathOpen(TCanvas& canvas);

}  // namespace detail
