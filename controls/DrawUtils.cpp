/*
 * Draws what the skinned controls need under and on them. DrawParentImage rebuilds a transparent
 * control's background: it runs the parent's erase and paint steps, then paints the non-windowed
 * siblings below the control, all shifted into the control's coordinates. The bitmap routines end
 * in DrawTransparentBitmap. It reads the destination back, lays the non-key pixels over it with
 * nearest-neighbour scaling, and writes the result back.
 */
#include "controls/DrawUtils.h"

#include <algorithm>

namespace {

// Opens the parent's protected paint step: its own window content, children excluded.
struct ParentPainter : TWinControl {
    // Deriving from TWinControl lets this code take a pointer to the protected PaintWindow and
    // call it on another control.
    static void PaintContent(TWinControl* parent, HDC dc)
    {
        parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        auto paintWindow = &ParentPainter::PaintWindow;
        (parent->*paintWindow)(dc);
    }
};

}  // namespace

void DrawParentImage(TControl* control, TCanvas* canvas)
{
    TWinControl* parent = control ? control->Parent() : nullptr;
    if (!parent || !canvas) return;
    int saved = canvas->SaveDC();
    // Shifting the origin by the control's position maps the parent's coordinates onto the
    // control's client ones.
    canvas->OffsetViewportOrg(-control->Left(), -control->Top());
    TRect client = parent->ClientRect();
    canvas->IntersectClipRect(client.Left, client.Top, client.Right, client.Bottom);
    ParentPainter::PaintContent(parent, canvas);
    canvas->RestoreDC(saved);

    const TRect self = control->BoundsRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* child = parent->Controls(i);
        if (child->IsWinControl()) continue;
        // Siblings after the control in the list lie above it and are not drawn; windowed siblings
        // paint themselves.
        if (child == control) break;
        TRect overlap;
        if (!child->Visible() || !IntersectRect(overlap, self, child->BoundsRect())) continue;
        saved = canvas->SaveDC();
        // Each sibling paints at its offset from the control, clipped to its own size.
        canvas->OffsetViewportOrg(child->Left() - control->Left(), child->Top() - control->Top());
        canvas->IntersectClipRect(0, 0, child->Width(), child->Height());
        child->Perform(WM_PAINT, reinterpret_cast<WPARAM>(canvas), 0);
        canvas->RestoreDC(saved);
    }
}

void DrawFrame(TCanvas* canvas, TRect rect, TColor topLeft, int count, TColor bottomRight)
{
    canvas->Pen().SetWidth(1);
    // Right and bottom become the last pixel inside the rect. Each Inflate moves the next ring one
    // pixel in, so rect 0,0,10,10 with count 2 draws rings on columns 0 to 9 and then 1 to 8.
    --rect.Right;
    --rect.Bottom;
    for (int i = 0; i < count; ++i) {
        canvas->Pen().SetColor(topLeft);
        const TPoint a[3] = {
            {rect.Left, rect.Bottom}, {rect.Left, rect.Top}, {rect.Right, rect.Top}};
        canvas->Polyline(a, 3);
        canvas->Pen().SetColor(bottomRight);
        const TPoint b[3] = {
            {rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left - 1, rect.Bottom}};
        canvas->Polyline(b, 3);
        rect.Inflate(-1, -1);
    }
}

void DrawTransparentBitmap(HDC dc, const TBitmap& bitmap, int x, int y, COLORREF transparent,
    TRect sourceRect, int destWidth, int destHeight)
{
    if (!dc || bitmap.Width() <= 0 || bitmap.Height() <= 0) return;
    TRect src;
    // A source rect lying wholly off the bitmap falls back to the whole bitmap; one lying partly
    // off is clipped to it.
    if (!IntersectRect(src, sourceRect, TRect{0, 0, bitmap.Width(), bitmap.Height()}))
        src = TRect{0, 0, bitmap.Width(), bitmap.Height()};
    if (destWidth <= 0 || destHeight <= 0) {
        destWidth = src.Width();
        destHeight = src.Height();
    }
    // The destination's own pixels, the bitmap's visible ones laid over them.
    TBitmap work(destWidth, destHeight, pf32bit);
    // Starting from the destination's pixels keeps whatever was there showing wherever the key
    // colour is.
    work.Canvas()->BitBlt(0, 0, destWidth, destHeight, dc, x, y, SRCCOPY);
    // Only the RGB bytes take part in the comparison.
    transparent &= 0x00FFFFFF;
    for (int dy = 0; dy < destHeight; ++dy) {
        const int sy = src.Top + int(int64_t(dy) * src.Height() / destHeight);
        for (int dx = 0; dx < destWidth; ++dx) {
            // This picks the nearest source pixel: with a 10-wide source and a 20-wide
            // destination, dx = 5 reads column src.Left + 2. The 64-bit product keeps large sizes
            // from overflowing.
            const int sx = src.Left + int(int64_t(dx) * src.Width() / destWidth);
            const COLORREF p = bitmap.GetPixel(sx, sy);
            if (p != transparent) work.SetPixel(dx, dy, p);
        }
    }
    dc->BitBltBitmap(x, y, destWidth, destHeight, work, 0, 0, SRCCOPY);
}

void DrawBitmapEx(TCanvas* canvas, int x, int y, TColor transparent, const TBitmap& bitmap,
    TRect sourceRect, int destWidth, int destHeight)
{
    if (!canvas || bitmap.Width() <= 0 || bitmap.Height() <= 0) return;
    if (transparent == clNone) {
        TRect src = sourceRect;
        // In the opaque path an empty source rect means the whole bitmap, but a non-empty one is
        // not clipped to the bitmap.
        if (src.Width() <= 0 || src.Height() <= 0)
            src = TRect{0, 0, bitmap.Width(), bitmap.Height()};
        if (destWidth != 0 && destHeight != 0)
            canvas->StretchBltBitmap(x, y, destWidth, destHeight, bitmap, src.Left, src.Top,
                src.Width(), src.Height(), SRCCOPY);
        else
            canvas->BitBltBitmap(
                x, y, src.Width(), src.Height(), bitmap, src.Left, src.Top, SRCCOPY);
        return;
    }
    COLORREF key = transparent == clDefault ? BottomLeftPixel(bitmap)
                                            : ColorToRgbValue(TColor(transparent & 0xFDFFFFFF));
    DrawTransparentBitmap(canvas, bitmap, x, y, key, sourceRect, destWidth, destHeight);
}

void DrawBitmap(TCanvas* canvas, int x, int y, TColor transparent, const TBitmap& bitmap)
{
    DrawBitmapEx(canvas, x, y, transparent, bitmap, TRect{}, 0, 0);
}

void DrawStripGlyph(TCanvas* canvas, int x, int y, int count, int index, const TBitmap& strip)
{
    if (!canvas || strip.Width() <= 0 || strip.Height() <= 0) return;
    if (count <= 0 || strip.Width() < count || index < 1 || index > count) return;
    // Columns left over by the division are never drawn: a 66-wide strip of 4 gives 16-wide
    // glyphs, with glyph 2 covering columns 16 to 31.
    const int w = strip.Width() / count;
    const TRect part{w * (index - 1), 0, w * index, strip.Height()};
    const COLORREF key = strip.GetPixel(part.Left, strip.Height() - 1);
    DrawTransparentBitmap(canvas, strip, x, y, key, part, 0, 0);
}

COLORREF BottomLeftPixel(const TBitmap& bitmap)
{
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return 0;
    return bitmap.GetPixel(0, bitmap.Height() - 1);
}
