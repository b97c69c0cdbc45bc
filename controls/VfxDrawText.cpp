/*
 * Draws caption text as stacked copies in different colours, offset from one another, to give
 * sunken, raised, shadowed and extruded looks, plus a stroked outline. It also measures the
 * rectangle such text needs. LayerPainter keeps a running offset, so each layer's move is relative
 * to the previous layer. A TVfxFxCaption with a positive angle is drawn rotated through ExtTextOut
 * at the origin that VfxMeasureText3D stored with SetPosition, so it must be measured before it is
 * drawn. All measuring shares one 1x1 bitmap's canvas, whose font and character extra each call
 * sets again.
 */
#include "controls/VfxDrawText.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <numbers>

#include "controls/VfxDrawBitmap.h"
#include "controls/VfxGradientFill.h"
#include "controls/VfxUtils.h"
#include "platform/core/Numeric.h"

namespace {

// This relies on tdSunkenShadow, tdRaisedShadow, tdPColorSunken and tdPColorRaised being
// consecutive enumerators.
bool IsShadowed(TVfxThreeDStyle s) { return s >= tdSunkenShadow && s <= tdPColorRaised; }

// Extra width a style takes from the right edge and adds to a measured text width.
int EdgeDepth(TVfxThreeDStyle style, int L, int S)
{
    if (style == tdSunken || style == tdRaised) return L;
    if (IsShadowed(style)) return L + S;
    if (style == tdShadow) return S;
    // Outline and extrusion add nothing here, unlike in VfxCaptionDepth.
    return 0;
}

const TVfxFxCaption* Rotated(const TVfx3DCaption* caption)
{
    auto* fx = dynamic_cast<const TVfxFxCaption*>(caption);
    // A caption of any other kind, or one with angle 0, is drawn unrotated.
    return fx && fx->Angle() > 0 ? fx : nullptr;
}

struct LayerPainter {
    TCanvas& canvas;
    const std::string& text;
    uint32_t format;
    TRect rect;
    const TVfxFxCaption* rotated;
    // The cumulative offset of the last layer drawn.
    TPoint at{0, 0};

    // Moves are cumulative. With tdSunken and L = 2 the light layer goes to (2, 2), then -2, -2
    // brings the face back to (0, 0).
    void Draw(int dx, int dy, TColor color)
    {
        at.X += dx;
        at.Y += dy;
        canvas.Font().SetColor(color);
        if (rotated) {
            // Rotated text ignores format: it is placed at the rect origin plus the stored
            // position plus the layer offset.
            canvas.ExtTextOut(rect.Left + rotated->PosX() + at.X, rect.Top + rotated->PosY() + at.Y,
                0, nullptr, text, nullptr);
            return;
        }
        TRect r = rect;
        r.Offset(at.X, at.Y);
        canvas.DrawTextEx(text, r, format, nullptr);
    }
};

// The glyphs' outline stroked S pixels wide, the inside left as it was. Our paths hold
// no glyphs, so the text is drawn into a mask and its edge grown by S / 2 on each side.
void DrawOutline(LayerPainter& p, int dx, int dy, TColor face, int S)
{
    const int W = p.rect.Width(), H = p.rect.Height();
    if (W <= 0 || H <= 0) return;
    // The text is drawn in black on white with the same font and character extra, so any non-white
    // pixel counts as ink.
    TBitmap ink(W, H, pf24bit);
    VfxFillBitmapRect(ink, Rect(0, 0, W, H), 0xFFFFFF);
    TCanvas& ic = *ink.Canvas();
    ic.Font().Assign(p.canvas.Font());
    ic.SetTextCharacterExtra(p.canvas.GetTextCharacterExtra());
    ic.Brush().SetStyle(bsClear);
    LayerPainter inked{ic, p.text, p.format, Rect(0, 0, W, H), p.rotated, p.at};
    inked.Draw(dx, dy, 0);
    // The shared offset is carried back, so later layers continue from where the outline layer
    // ended.
    p.at = inked.at;
    auto isInk = [&](int x, int y) {
        // Points outside the bitmap are not ink, so glyph pixels on the bitmap's border count as
        // edge pixels.
        return x >= 0 && y >= 0 && x < W && y < H && ink.GetPixel(x, y) != 0xFFFFFF;
    };
    // Each edge pixel stamps a square of side 2 * reach + 1. S = 4 stamps 5x5, while S = 1 stamps
    // only the edge pixel itself.
    const int reach = S / 2;
    std::vector<uint8_t> edge(static_cast<size_t>(W) * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (isInk(x, y) &&
                (!isInk(x - 1, y) || !isInk(x + 1, y) || !isInk(x, y - 1) || !isInk(x, y + 1)))
                for (int ey = std::max(0, y - reach); ey <= std::min(H - 1, y + reach); ++ey)
                    for (int ex = std::max(0, x - reach); ex <= std::min(W - 1, x + reach); ++ex)
                        edge[static_cast<size_t>(ey) * W + ex] = 1;
    // overlay holds the face colour on the stroke and black elsewhere. The mask is black on the
    // stroke and white elsewhere, for the AND-then-OR blend below.
    TBitmap overlay(W, H, pf24bit), mask(W, H, pf1bit);
    const COLORREF color = static_cast<COLORREF>(ColorToRGB(face));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool on = edge[static_cast<size_t>(y) * W + x];
            overlay.SetPixel(x, y, on ? color : 0);
            mask.SetPixel(x, y, on ? 0 : 0xFFFFFF);
        }
    // A white background and black text make the 1-bit mask map to white and black exactly on the
    // colour canvas.
    const COLORREF bk = p.canvas.SetBkColor(0xFFFFFF), text = p.canvas.SetTextColor(0);
    p.canvas.BitBltBitmap(p.rect.Left, p.rect.Top, W, H, mask, 0, 0, SRCAND);
    p.canvas.BitBltBitmap(p.rect.Left, p.rect.Top, W, H, overlay, 0, 0, SRCPAINT);
    p.canvas.SetBkColor(bk);
    p.canvas.SetTextColor(text);
}

TBitmap& MeasureBitmap()
{
    // Created on first use and shared by every measuring call, which is why each call assigns the
    // font again.
    static TBitmap bitmap(1, 1, pf24bit);
    return bitmap;
}

}  // namespace

// Unlike EdgeDepth, outline and both extrude styles count S here.
int VfxCaptionDepth(const TVfx3DCaption& c)
{
    const int L = c.LightDepth(), S = c.ShadowDepth();
    switch (c.Style()) {
    case tdSunken:
    case tdRaised:
        return L;
    case tdShadow:
    case tdOutline:
    case tdExtrude:
    case tdExtrudeEnh:
        return S;
    default:
        // tdNone and any other unlisted style add nothing.
        return IsShadowed(c.Style()) ? L + S : 0;
    }
}

void VfxDrawTextExt(TCanvas& canvas, const std::string& text, const TVfx3DCaption* caption,
    const TRect* clip, uint32_t options, uint32_t format, const TRect& rect)
{
    if (!caption) {
        // DrawTextEx takes a non-const rect, so a copy is passed.
        TRect r = rect;
        canvas.DrawTextEx(text, r, format, nullptr);
        return;
    }
    // RestoreDC undoes the clip. The font colour, orientation and character extra are also put
    // back explicitly at the end.
    const int saved = canvas.SaveDC();
    const TColor fontColor = canvas.Font().Color();
    const int fontEscapement = canvas.Font().Orientation();
    const TVfxFxCaption* rotated = Rotated(caption);
    // Orientation is in tenths of a degree, so an angle of 45 becomes 450.
    if (rotated) canvas.Font().SetOrientation(rotated->Angle() * 10);
    if (options & kVfxTextClip) {
        // Without a separate clip rectangle, the text rectangle itself is the clip.
        const TRect c = clip ? *clip : rect;
        canvas.IntersectClipRect(c.Left, c.Top, c.Right, c.Bottom);
    }
    if (caption->Tracing()) canvas.SetTextCharacterExtra(caption->Tracing());
    canvas.Brush().SetStyle(bsClear);

    TVfxThreeDStyle style = caption->Style();
    const bool enabled = options & kVfxTextEnabled;
    TColor face = fontColor;
    // PColor styles draw the face in the brush colour, so the face blends into the background and
    // mostly the light and shadow layers show.
    if (style == tdPColorSunken || style == tdPColorRaised) face = canvas.Brush().Color();
    // dsNone keeps the enabled look. Every other disabled style greys the face, and ds3d, or
    // dsAuto with the raised option, also forces tdSunken so a light layer shows under the grey.
    if (!enabled && caption->DisabledStyle() != dsNone) {
        face = clGrayText;
        if (caption->DisabledStyle() == ds3d ||
            (caption->DisabledStyle() == dsAuto && (options & kVfxTextRaisedWhenDisabled)))
            style = tdSunken;
    }
    const int L = caption->LightDepth(), S = caption->ShadowDepth();
    const TColor light = caption->LightColor(), shadow = caption->ShadowColor();

    LayerPainter p{canvas, text, format, rect, rotated};
    // An unrotated Fx caption moves the whole rectangle by its position. A rotated one applies the
    // position inside Draw instead.
    if (auto* fx = dynamic_cast<const TVfxFxCaption*>(caption); fx && !rotated)
        p.rect.Offset(fx->PosX(), fx->PosY());
    // The layout width loses the style's depth, leaving room for layers drawn further right than
    // the face.
    p.rect.Right -= EdgeDepth(style, L, S);

    switch (style) {
    case tdNone:
        p.Draw(0, 0, face);
        break;
    case tdSunken:
        p.Draw(L, L, light);
        p.Draw(-L, -L, face);
        break;
    case tdRaised:
        p.Draw(0, 0, light);
        p.Draw(L, L, face);
        break;
    case tdSunkenShadow:
    case tdPColorSunken:
        // With L = 1 and S = 2, the shadow lands at (0, 0), the light at (3, 3) and the face at
        // (2, 2).
        p.Draw(0, 0, shadow);
        p.Draw(L + S, L + S, light);
        p.Draw(-L, -L, face);
        break;
    case tdRaisedShadow:
    case tdPColorRaised:
        // The shadow lands at (L + S, L + S), the light at the origin and the face at (L, L).
        p.Draw(L + S, L + S, shadow);
        p.Draw(-(L + S), -(L + S), light);
        p.Draw(L, L, face);
        break;
    case tdShadow:
        p.Draw(S, S, shadow);
        p.Draw(-S, -S, face);
        break;
    case tdOutline:
        // The ink is moved by S / 2 so that the stroke, which grows S / 2 up and left, stays
        // inside the ink bitmap.
        DrawOutline(p, S / 2, S / 2, face, S);
        break;
    case tdExtrude:
    case tdExtrudeEnh: {
        // Per orientation: the first layer's move (in units of S + 1), then one pixel per layer.
        static const TPoint kStart[] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        static const TPoint kStep[] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
        const int o = caption->Orientation();
        TPoint move{kStart[o].X * (S + 1), kStart[o].Y * (S + 1)};
        for (int i = 0; i < S; ++i) {
            // tdExtrudeEnh blends shadow and light with a weight stepping from S - 1 down to 0 out
            // of S, one step per layer.
            const TColor c = style == tdExtrude
                ? shadow
                : static_cast<TColor>(VfxMixColors(shadow, light, S - 1 - i, S));
            p.Draw(move.X, move.Y, c);
            move = kStep[o];
        }
        p.Draw(move.X, move.Y, face);
        break;
    }
    }
    canvas.Font().SetColor(fontColor);
    if (rotated) canvas.Font().SetOrientation(fontEscapement);
    if (caption->Tracing()) canvas.SetTextCharacterExtra(0);
    canvas.RestoreDC(saved);
}

void VfxMeasureText3D(const std::string& text, TVfx3DCaption* caption, TRect& rect, uint32_t format,
    int margin, bool showAccel, bool multiLine, const TFont& font)
{
    TCanvas& canvas = *MeasureBitmap().Canvas();
    canvas.Font().Assign(font);
    const int L = caption ? caption->LightDepth() : 0, S = caption ? caption->ShadowDepth() : 0;
    auto* fx = dynamic_cast<TVfxFxCaption*>(caption);
    // The rotated branch measures one unwrapped line, grows it by the depth and takes the rotated
    // box's size.
    if (fx && fx->Angle() > 0) {
        canvas.SetTextCharacterExtra(fx->Tracing());
        const TSize size = canvas.TextExtent(text);
        canvas.SetTextCharacterExtra(0);
        const int depth = VfxCaptionDepth(*fx);
        const int w = size.cx + depth, h = size.cy + depth;
        TRect box = Rect(0, 0, w, h);
        VfxRotateRect(box, fx->Angle());
        const double a = fx->Angle() * std::numbers::pi / 180.0;
        const double cx = box.Width() / 2.0, cy = box.Height() / 2.0;
        // r pulls the origin up-left by about half the style's depth, never below 0. The result is
        // clamped at 0 before it is narrowed to 16 bits.
        int r = 0;
        const auto st = fx->Style();
        if (st == tdSunken || st == tdRaised)
            r = L / 2 - 1;
        else if (IsShadowed(st))
            r = (L + S) / 2 - 1;
        else if (st == tdShadow || st == tdExtrude || st == tdExtrudeEnh)
            r = S / 2 - 1;
        r = std::max(0, r);
        // This is where the unrotated top-left corner lands after rotating about the box centre.
        // With a = 90, w = 40 and h = 10, and a 10x40 box from VfxRotateRect, it gives px = 0 and
        // py = 40: the bottom-left corner.
        const int px =
            static_cast<int>(Round(cx - (w / 2.0) * std::cos(a) - (h / 2.0) * std::sin(a))) - r;
        const int py =
            static_cast<int>(Round((w / 2.0) * std::sin(a) + cy - (h / 2.0) * std::cos(a))) - r;
        fx->SetPosition(
            static_cast<uint16_t>(std::max(0, px)), static_cast<uint16_t>(std::max(0, py)));
        rect.Right = rect.Left + box.Width();
        rect.Bottom = rect.Top + box.Height();
    } else {
        // The position is reset to 0 because VfxDrawTextExt offsets an unrotated Fx caption's
        // rectangle by it.
        if (fx) fx->SetPosition(0, 0);
        // With DT_CALCRECT, DrawTextEx only measures and sets rect's right and bottom edges.
        format |= DT_CALCRECT | DT_EXPANDTABS;
        if (multiLine) format |= DT_WORDBREAK;
        if (!showAccel) format |= DT_NOPREFIX;
        // Empty text, or a lone "&" that prefix processing would swallow, is measured as a space
        // so the result keeps one line's height.
        const std::string measured = text.empty() || (text == "&" && showAccel) ? " " : text;
        if (caption && caption->Tracing()) canvas.SetTextCharacterExtra(caption->Tracing());
        canvas.DrawTextEx(measured, rect, format, nullptr);
        canvas.SetTextCharacterExtra(0);
        const int depth = caption ? VfxCaptionDepth(*caption) : 0;
        rect.Right += depth;
        rect.Bottom += depth;
    }
    // Margin on both sides plus a pixel each, so a margin of 2 adds 6 to the width and to the
    // height.
    rect.Right += 2 * (margin + 1);
    rect.Bottom += 2 * (margin + 1);
}

void VfxDrawText3D(TCanvas& /*canvas*/, const std::string& text, TVfx3DCaption* caption,
    uint32_t format, int margin, bool showAccel, bool multiLine, const TFont& font, TRect& rect)
{
    VfxMeasureText3D(text, caption, rect, format, margin, showAccel, multiLine, font);
}

void VfxCalcTextRect3D(TVfxAlignment align, const std::string& text, TVfx3DCaption* caption,
    TRect& rect, uint32_t format, bool showAccel, bool multiLine, const TFont& font,
    const TRect& bounds)
{
    // The measuring width is one pixel less than bounds.
    TRect measured = Rect(0, 0, bounds.Width() - 1, bounds.Height());
    VfxMeasureText3D(text, caption, measured, format, 0, showAccel, multiLine, font);
    VfxAlignRect(align, measured, bounds, rect);
}

int VfxGetTextWidth3D(const std::string& text, const TVfx3DCaption* caption, const TFont& font)
{
    TCanvas& canvas = *MeasureBitmap().Canvas();
    canvas.Font().Assign(font);
    if (caption) canvas.SetTextCharacterExtra(caption->Tracing());
    const int width = canvas.TextExtent(text).cx;
    canvas.SetTextCharacterExtra(0);
    // Uses EdgeDepth, so outline and extrude styles add no width here, though VfxMeasureText3D
    // adds S for them.
    return caption
        ? width + EdgeDepth(caption->Style(), caption->LightDepth(), caption->ShadowDepth())
        : width;
}

int VfxGetTextHeight3D(const TVfx3DCaption* caption, const TFont& font)
{
    TCanvas& canvas = *MeasureBitmap().Canvas();
    canvas.Font().Assign(font);
    // The height of "W" in the font stands for the line height. Tracing does not affect it, so it
    // is not set.
    const int height = canvas.TextExtent("W").cy;
    return caption
        ? height + EdgeDepth(caption->Style(), caption->LightDepth(), caption->ShadowDepth())
        : height;
}

bool VfxIsTrueTypeFont(TCanvas& canvas)
{
    // True when the font selected into the canvas reports the TrueType bit in its text metrics.
    return canvas.GetTextMetrics().tmPitchAndFamily & TMPF_TRUETYPE;
}
