/*
 * Paints rectangle borders and shrinks the caller's rectangle to the area inside what was drawn,
 * so that one border call can be followed by another inside it. VfxDrawBorderStyle draws a
 * two-colour band with frames, lines or polygons, depending on the style and width. VfxDrawShadow
 * fills a drop shadow, then frames the remaining body. VfxDrawEdgeStyle replays a per-style table
 * of system edges through DrawEdge.
 */
#include "controls/VfxDrawBorder.h"

namespace {

void SolidFill(TCanvas& canvas, const TRect& r, TColor color)
{
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FillRect(r);
}

void Frame(TCanvas& canvas, const TRect& r, TColor color)
{
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FrameRect(r);
}

}  // namespace

bool VfxDrawBorderStyle(
    TCanvas& canvas, TRect& rect, TVfxBevelStyle style, TColor light, TColor shadow, int width)
{
    // In these cases nothing is drawn and rect is left unchanged.
    if (width <= 0 || style == TVfxBevelStyle::bvNone || style == TVfxBevelStyle::bvShadow)
        return false;
    TColor topLeft = light, bottomRight = shadow;
    // Lowered styles swap the colours so that the shadow colour lies on the top-left.
    if (style == TVfxBevelStyle::bvLowered || style == TVfxBevelStyle::bvFrameLowered)
        std::swap(topLeft, bottomRight);
    // bvNormal draws both sides in colour value 0.
    if (style == TVfxBevelStyle::bvNormal) topLeft = bottomRight = 0;
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom, W = width;

    // Each pass draws the bottom-right frame inset at the top-left, then the top-left frame shrunk
    // at the bottom-right over it. For W = 1 this makes a two-pixel band, hence the inset of W +
    // 1.
    if (style == TVfxBevelStyle::bvFrameLowered || style == TVfxBevelStyle::bvFrameRaised) {
        for (int i = 0; i < W; ++i) {
            Frame(canvas, Rect(L + i + 1, T + i + 1, R, B), bottomRight);
            Frame(canvas, Rect(L, T, R - i - 1, B - i - 1), topLeft);
        }
        rect = Rect(L + W + 1, T + W + 1, R - W - 1, B - W - 1);
        return true;
    }
    // Polyline leaves out each line's last point. The corner (R-1, T) therefore comes from the
    // second, shadow-coloured line, and (L, B-1) from the first.
    if (W == 1) {
        canvas.Pen().SetStyle(psSolid);
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetColor(topLeft);
        canvas.Polyline({{L, B - 1}, {L, T}, {R - 1, T}});
        canvas.Pen().SetColor(bottomRight);
        canvas.Polyline({{R - 1, T}, {R - 1, B - 1}, {L, B - 1}});
        rect = Rect(L + 1, T + 1, R - 1, B - 1);
        return true;
    }
    // With a clear pen the polygons have no outline. The top-left polygon is painted second, over
    // the shared corner diagonals, and the rectangle moves in by exactly W.
    canvas.Pen().SetStyle(psClear);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(bottomRight);
    canvas.Polygon(
        {{L, B}, {L + W, B - 1 - W}, {R - W, B - 1 - W}, {R - W, T + W}, {R, T}, {R, B}});
    canvas.Brush().SetColor(topLeft);
    canvas.Polygon(
        {{L, B - 1}, {L + W, B - 1 - W}, {L + W, T + W}, {R - W - 1, T + W}, {R - 1, T}, {L, T}});
    canvas.Pen().SetStyle(psSolid);
    rect = Rect(L + W, T + W, R - W, B - W);
    return true;
}

bool VfxDrawShadow(TCanvas& canvas, TRect& rect, TColor frame, TColor shadow, TColor corner,
    int depth, int frameWidth, bool transparent)
{
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom, D = depth;
    canvas.Pen().SetStyle(psClear);
    // The right and bottom strips start D in from the top and left. This leaves the two corner
    // squares, which are filled with corner or, when transparent, left as they were.
    SolidFill(canvas, Rect(R - D, T + D, R, B), shadow);
    SolidFill(canvas, Rect(L + D, B - D, R, B), shadow);
    if (!transparent) {
        SolidFill(canvas, Rect(R - D, T, R, T + D), corner);
        SolidFill(canvas, Rect(L, B - D, L + D, B), corner);
    }
    // The body shrinks by D on the right and bottom, then each frame moves one pixel inward. With
    // frameWidth 0 the result is just the body.
    rect = Rect(L, T, R - D, B - D);
    for (int i = 0; i < frameWidth; ++i) {
        Frame(canvas, rect, frame);
        rect.Inflate(-1, -1);
    }
    // The pen ends solid and one pixel wide whatever it was before.
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    return true;
}

int VfxBorderStyleWidth(TVfxBorderStyle style)
{
    switch (style) {
    case lsNone:
        return 0;
    case lsSingle:
    case lsSingleRaised:
    case lsSingleLowered:
        return 1;
    // Every other style, double ones included, counts as two pixels.
    default:
        return 2;
    }
}

namespace {

// One edge of a border style: the edge kind, its flags (with the caller's when
// withExtra), and how far each side of the rectangle moves in afterwards.
struct EdgeStep {
    uint32_t edge = 0;
    uint32_t flags = 0;
    // When true, the caller's extra flags plus BF_ADJUST are added. When false, only the step's
    // own flags are used.
    bool withExtra = true;
    // Further inward moves applied after DrawEdge, on top of any BF_ADJUST move.
    int8_t left = 0, top = 0, right = 0, bottom = 0;
};

// Up to two edges per style, in the order drawn; lsNone draws none.
const EdgeStep kEdgeSteps[][2] = {
    /* lsNone */ {{}, {}},
    /* lsSingle */
    {{BDR_SUNKENOUTER, BF_SOFT | BF_TOPLEFT}, {BDR_RAISEDOUTER, BF_BOTTOMRIGHT, false}},
    /* lsLowered */ {{EDGE_SUNKEN, BF_SOFT | BF_RECT}, {}},
    /* lsRaised */ {{EDGE_RAISED, BF_SOFT | BF_RECT}, {}},
    /* lsRaisedspb */
    {{BDR_RAISEDOUTER, BF_SOFT | BF_RECT}, {BDR_RAISEDINNER, BF_ADJUST | BF_BOTTOMRIGHT, false}},
    /* lsLoweredspb */ {{BDR_SUNKENOUTER, BF_RECT}, {BDR_SUNKENINNER, BF_TOPLEFT}},
    /* lsRaisedExt */
    {{BDR_RAISEDOUTER, BF_SOFT | BF_RECT},
        {BDR_RAISEDINNER, BF_ADJUST | BF_BOTTOMRIGHT, false, 1, 1, 0, 0}},
    /* lsLoweredExt */
    {{BDR_SUNKENOUTER, BF_RECT}, {BDR_SUNKENINNER, BF_ADJUST | BF_TOPLEFT, false, 0, 0, 1, 1}},
    /* lsFrameInset */ {{EDGE_ETCHED, BF_RECT}, {}},
    /* lsFrameOffset */ {{BDR_RAISEDINNER, BF_RECT}, {BDR_SUNKENOUTER, BF_RECT}},
    /* lsWindowBorder */
    {{BDR_RAISEDOUTER, BF_BOTTOMRIGHT, true, 1, 1, 0, 0}, {BDR_RAISEDINNER, BF_RECT}},
    /* lsSingleRaised */ {{BDR_RAISEDINNER, BF_RECT}, {}},
    /* lsSingleLowered */ {{BDR_SUNKENOUTER, BF_RECT}, {}},
    /* lsDoubleRaised */ {{BDR_RAISEDINNER, BF_RECT}, {BDR_RAISEDINNER, BF_RECT}},
    /* lsDoubleLowered */ {{BDR_SUNKENOUTER, BF_RECT}, {BDR_SUNKENOUTER, BF_RECT}},
};

}  // namespace

bool VfxDrawEdgeStyle(TCanvas& canvas, TRect& rect, TVfxBorderStyle style, uint32_t extra)
{
    const uint32_t F = extra | BF_ADJUST;
    // style indexes the table directly, so it must be one of the enumerators.
    for (const EdgeStep& step : kEdgeSteps[style]) {
        if (!step.edge) continue;
        // With BF_ADJUST, DrawEdge moves rect inside the edge it drew. A step without it leaves
        // rect where it was, so the next step draws on the same rectangle.
        canvas.DrawEdge(rect, step.edge, step.flags | (step.withExtra ? F : 0));
        rect.Left += step.left;
        rect.Top += step.top;
        rect.Right -= step.right;
        rect.Bottom -= step.bottom;
    }
    return true;
}
