/*
 * Computes and paints the border in one of four modes. Every setter ends in Change, which first
 * recomputes totalWidth_ and shadowWidth_ from the current mode and fields. GetClientRect and
 * PaintBevel then rely on those cached widths. PaintBevel draws from the outer edge inward,
 * shrinking its working rectangle after each part. The inner padding band is always the last part
 * drawn.
 */
#include "controls/VfxBevel.h"

#include "controls/VfxDrawBorder.h"

namespace {

bool IsFrame(TVfxBevelStyle s)
{
    return s == TVfxBevelStyle::bvFrameLowered || s == TVfxBevelStyle::bvFrameRaised;
}

// Indexed by TVfxEdgeStyle, so its entries follow that enum's declaration order.
const uint32_t kEdgeKind[] = {BDR_RAISEDINNER, BDR_RAISEDOUTER, BDR_SUNKENINNER, BDR_SUNKENOUTER,
    EDGE_BUMP, EDGE_ETCHED, EDGE_RAISED, EDGE_SUNKEN};

}  // namespace

TVfxBevel::TVfxBevel() { ComputeWidths(); }

// Example: outer bvShadow with inner bvRaised; setting outer to bvNone also resets inner to
// bvNone. Setting either side to bvShadow forces the other side to bvShadow too.
void TVfxBevel::SetCoupled(TVfxBevelStyle& side, TVfxBevelStyle& other, TVfxBevelStyle v)
{
    if (v == side) return;
    const TVfxBevelStyle old = side;
    side = v;
    if (v == TVfxBevelStyle::bvShadow)
        other = TVfxBevelStyle::bvShadow;
    else if (old == TVfxBevelStyle::bvShadow)
        other = TVfxBevelStyle::bvNone;
    Change();
}

void TVfxBevel::SetStandardStyle(TVfxBorderStyle v)
{
    if (v == standardStyle_) return;
    standardStyle_ = v;
    // Other modes ignore standardStyle_, so their widths and looks are unchanged.
    if (mode_ == bmStandard) Change();
}

// Example for bmCustom: outer bvRaised of width 2, inner bvFrameLowered of width 1, borderWidth_
// 3, borderInnerWidth_ 1. That gives w = 3 + 1 + 2 + (1 + 1) = 8, since a frame style adds one
// pixel.
void TVfxBevel::ComputeWidths()
{
    int w = 0;
    switch (mode_) {
    case bmCustom:
        // In the shadow case the total counts only the inner width. The wider shadow side goes
        // into shadowWidth_ below.
        if (styleOuter_ == TVfxBevelStyle::bvShadow) {
            w = widthInner_ + borderInnerWidth_;
        } else {
            w = borderWidth_ + borderInnerWidth_;
            if (styleOuter_ != TVfxBevelStyle::bvNone || styleInner_ != TVfxBevelStyle::bvNone) {
                if (styleOuter_ != TVfxBevelStyle::bvNone)
                    w += widthOuter_ + (IsFrame(styleOuter_) ? 1 : 0);
                if (styleInner_ != TVfxBevelStyle::bvNone)
                    w += widthInner_ + (IsFrame(styleInner_) ? 1 : 0);
            }
        }
        break;
    case bmStandard:
        w = VfxBorderStyleWidth(standardStyle_) + borderInnerWidth_;
        break;
    case bmEdge:
        // Any chosen side counts 2 pixels on every side. Opaque painting fills the sides without
        // an edge to match.
        w = (borderSides_ ? 2 : 0) + borderInnerWidth_;
        break;
    case bmWindows:
        w = windowedOwner_ ? 0 : borderInnerWidth_ + 2;
        break;
    }
    totalWidth_ = w;
    // Example: shadow with widthInner_ 2, widthOuter_ 4, borderInnerWidth_ 1 gives a total of 3
    // and a shadow width of 7. Every other case makes the two equal.
    shadowWidth_ = mode_ == bmCustom && styleOuter_ == TVfxBevelStyle::bvShadow
        ? widthInner_ + widthOuter_ + borderInnerWidth_
        : w;
}

void TVfxBevel::Change()
{
    ComputeWidths();
    TVfxObject::Change();
}

void TVfxBevel::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TVfxBevel*>(source);
    if (!s) {
        TVfxObject::Assign(source);
        return;
    }
    styleInner_ = s->styleInner_;
    styleOuter_ = s->styleOuter_;
    widthInner_ = s->widthInner_;
    widthOuter_ = s->widthOuter_;
    borderInnerWidth_ = s->borderInnerWidth_;
    borderWidth_ = s->borderWidth_;
    borderSides_ = s->borderSides_;
    edgeStyle_ = s->edgeStyle_;
    // All fields are copied before a single Change, so observers see one notification.
    for (int i = 0; i < 3; ++i) colors_[i] = s->colors_[i];
    mode_ = s->mode_;
    windowedOwner_ = s->windowedOwner_;
    standardStyle_ = s->standardStyle_;
    Change();
}

std::string TVfxBevel::GetDescription() const
{
    static const char* const kMode[] = {
        "Custom style", "Standard style", "Edged style", "Windows style"};
    return std::string("{") + kMode[mode_] + "}";
}

TRect TVfxBevel::GetClientRect(const TRect& rect) const
{
    TRect r = rect;
    // Example with the shadow widths above: left and top move in by 3, right and bottom by 7.
    if (mode_ == bmCustom && styleOuter_ == TVfxBevelStyle::bvShadow) {
        const int lt = widthInner_ + borderInnerWidth_;
        const int rb = widthInner_ + widthOuter_ + borderInnerWidth_;
        return Rect(r.Left + lt, r.Top + lt, r.Right - rb, r.Bottom - rb);
    }
    r.Inflate(-totalWidth_, -totalWidth_);
    return r;
}

// Draws width nested one-pixel frames in BorderColor, shrinking rect by one each time. When
// transparent it only shrinks rect by the same amount.
void TVfxBevel::PaintBand(TCanvas& canvas, TRect& rect, int width, bool transparent) const
{
    if (transparent) {
        rect.Inflate(-width, -width);
        return;
    }
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(BorderColor());
    for (int i = 0; i < width; ++i) {
        canvas.FrameRect(rect);
        rect.Inflate(-1, -1);
    }
}

TRect TVfxBevel::PaintBevel(TCanvas& canvas, const TRect& area, bool transparent) const
{
    TRect rect = area;
    // A zero-width bevel paints nothing and returns the area unchanged.
    if (totalWidth_ == 0) return rect;
    switch (mode_) {
    case bmCustom:
        if (styleOuter_ == TVfxBevelStyle::bvShadow) {
            VfxDrawShadow(canvas, rect, LightColor(), ShadowColor(), BorderColor(), widthOuter_,
                widthInner_, transparent);
        } else {
            VfxDrawBorderStyle(canvas, rect, styleOuter_, LightColor(), ShadowColor(), widthOuter_);
            // The band between the outer and inner styles uses borderWidth_ and follows the outer
            // style's shrink of rect.
            PaintBand(canvas, rect, borderWidth_, transparent);
            VfxDrawBorderStyle(canvas, rect, styleInner_, LightColor(), ShadowColor(), widthInner_);
        }
        break;
    case bmStandard:
        VfxDrawEdgeStyle(canvas, rect, standardStyle_, 0);
        break;
    case bmEdge: {
        if (!borderSides_) break;
        uint32_t flags = 0;
        // inner shrinks by 2 on each chosen side. outer grows by 2 there so that the Inflate below
        // brings it back to the rect edge.
        TRect inner = rect, outer = rect;
        if (VfxHasSide(borderSides_, fsBottom)) {
            flags |= BF_BOTTOM;
            inner.Bottom -= 2;
            outer.Bottom += 2;
        }
        if (VfxHasSide(borderSides_, fsTop)) {
            flags |= BF_TOP;
            inner.Top += 2;
            outer.Top -= 2;
        }
        if (VfxHasSide(borderSides_, fsRight)) {
            flags |= BF_RIGHT;
            inner.Right -= 2;
            outer.Right += 2;
        }
        if (VfxHasSide(borderSides_, fsLeft)) {
            flags |= BF_LEFT;
            inner.Left += 2;
            outer.Left -= 2;
        }
        TRect edge = rect;
        canvas.DrawEdge(edge, kEdgeKind[edgeStyle_], flags);
        // After Inflate, outer sits on rect's edge at chosen sides and 2 pixels inside elsewhere.
        // Example: with only the bottom chosen, 2-pixel strips at the left, top and right are
        // filled with the canvas brush.
        if (!transparent) {
            outer.Inflate(-2, -2);
            const int saved = canvas.SaveDC();
            canvas.ExcludeClipRect(outer.Left, outer.Top, outer.Right, outer.Bottom);
            canvas.FillRect(rect);
            canvas.RestoreDC(saved);
        }
        rect = inner;
        break;
    }
    case bmWindows:
        VfxDrawEdgeStyle(canvas, rect, lsLoweredExt, 0);
        break;
    }
    PaintBand(canvas, rect, borderInnerWidth_, transparent);
    return rect;
}

// Shrinks rect by width, then checks the point below, above or between the inner rectangle's top
// and bottom edges. Within each band it tells right, left or neither apart. A point inside gives
// 0.
int VfxBorderHitTest(TPoint p, const TRect& rect, int width)
{
    TRect r = rect;
    r.Inflate(-width, -width);
    if (p.Y > r.Bottom) return p.X > r.Right ? 17 : p.X < r.Left ? 16 : 15;
    if (p.Y < r.Top) return p.X > r.Right ? 14 : p.X < r.Left ? 13 : 12;
    return p.X > r.Right ? 11 : p.X < r.Left ? 10 : 0;
}
