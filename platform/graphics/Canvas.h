#pragma once
// TCanvas: a device context on a bitmap, with GDI's pixel rules. Right and bottom edges
// are exclusive, LineTo leaves out its end point, brushes and raster operations work on
// the surface's pixel values, colour<->monochrome copies use the background and text
// colours. Logical coordinates map to the bitmap by device = logical - window origin +
// viewport origin; clip regions are in device coordinates. A canvas is its own handle
// (HDC); the free functions of the device-context interface take it.
// The VCL objects Pen, Brush and Font write through to the context's current pen, brush
// (and with it background colour and mode) and font (and text colour) when they change.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/Types.h"

class TCanvas;
using HDC = TCanvas*;

// Raster operations.
enum : uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};
using TCopyMode = uint32_t;
enum : int {
    R2_BLACK = 1,
    R2_NOTMERGEPEN,
    R2_MASKNOTPEN,
    R2_NOTCOPYPEN,
    R2_MASKPENNOT,
    R2_NOT,
    R2_XORPEN,
    R2_NOTMASKPEN,
    R2_MASKPEN,
    R2_NOTXORPEN,
    R2_NOP,
    R2_MERGENOTPEN,
    R2_COPYPEN,
    R2_MERGEPENNOT,
    R2_MERGEPEN,
    R2_WHITE
};
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { ALTERNATE = 1, WINDING = 2 };
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
enum : uint32_t {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};
enum : uint32_t { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// The pen of a canvas: colour, width, style and mode of lines.
class TPen {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor c)
    {
        if (c != color_) {
            color_ = c;
            Changed();
        }
    }
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle s)
    {
        if (s != style_) {
            style_ = s;
            Changed();
        }
    }
    int Width() const { return width_; }
    void SetWidth(int w)
    {
        if (w < 1) w = 1;
        if (w != width_) {
            width_ = w;
            Changed();
        }
    }
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode m)
    {
        if (m != mode_) {
            mode_ = m;
            Changed();
        }
    }
    void Assign(const TPen& p)
    {
        color_ = p.color_;
        style_ = p.style_;
        width_ = p.width_;
        mode_ = p.mode_;
        Changed();
    }
    HPEN Handle() const;
    std::function<void()> OnChange;

private:
    friend class TCanvas;
    void Changed()
    {
        if (OnChange) OnChange();
    }
    TColor color_ = clBlack;
    TPenStyle style_ = psSolid;
    int width_ = 1;
    TPenMode mode_ = pmCopy;
};

// The brush of a canvas: colour, style or pattern of fills.
class TBrush {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle s)
    {
        if (s != style_) {
            style_ = s;
            Changed();
        }
    }
    // A pattern bitmap (copied); null clears it. While set it is the brush.
    const TBitmap* Bitmap() const { return bitmap_.get(); }
    void SetBitmap(const TBitmap* bitmap);
    void Assign(const TBrush& b)
    {
        color_ = b.color_;
        style_ = b.style_;
        bitmap_ = b.bitmap_;
        Changed();
    }
    HBRUSH Handle() const;
    std::function<void()> OnChange;

private:
    friend class TCanvas;
    void Changed()
    {
        if (OnChange) OnChange();
    }
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    std::shared_ptr<const TBitmap> bitmap_;
};

// DrawEdge.
enum : uint32_t {
    BDR_RAISEDOUTER = 1,
    BDR_SUNKENOUTER = 2,
    BDR_RAISEDINNER = 4,
    BDR_SUNKENINNER = 8,
    BDR_OUTER = 3,
    BDR_INNER = 12,
    BDR_RAISED = 5,
    BDR_SUNKEN = 10,
    EDGE_RAISED = 5,
    EDGE_SUNKEN = 10,
    EDGE_ETCHED = 6,
    EDGE_BUMP = 9,
    BF_LEFT = 1,
    BF_TOP = 2,
    BF_RIGHT = 4,
    BF_BOTTOM = 8,
    BF_TOPLEFT = 3,
    BF_TOPRIGHT = 6,
    BF_BOTTOMLEFT = 9,
    BF_BOTTOMRIGHT = 12,
    BF_RECT = 15,
    BF_DIAGONAL = 16,
    BF_MIDDLE = 0x800,
    BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
};

// DrawText and DrawTextEx.
enum : uint32_t {
    DT_TOP = 0,
    DT_LEFT = 0,
    DT_CENTER = 1,
    DT_RIGHT = 2,
    DT_VCENTER = 4,
    DT_BOTTOM = 8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_TABSTOP = 0x80,
    DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_INTERNAL = 0x1000,
    DT_EDITCONTROL = 0x2000,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_MODIFYSTRING = 0x10000,
    DT_RTLREADING = 0x20000,
    DT_WORD_ELLIPSIS = 0x40000,
    DT_NOFULLWIDTHCHARBREAK = 0x80000,
    DT_HIDEPREFIX = 0x100000,
    DT_PREFIXONLY = 0x200000,
};
// Margins and tab length of DrawTextEx, and the length it drew.
struct TDrawTextParams {
    int iTabLength = 0;  // in average character widths; 0 = 8
    int iLeftMargin = 0;
    int iRightMargin = 0;
    unsigned uiLengthDrawn = 0;  // characters processed (output)
};

// The state SaveDC keeps.
struct TDCState {
    TLogPen pen;
    TLogBrush brush;
    TLogFont font;
    COLORREF textColor = 0;
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    uint32_t textAlign = TA_LEFT | TA_TOP;
    int charExtra = 0;
    int breakExtra = 0;  // SetTextJustification: pixels spread over breakCount breaks
    int breakCount = 0;
    int breakError = 0;  // running error term; text output carries it from call to call
    TPoint penPos;
    TPoint viewportOrg;
    TPoint windowOrg;
    TPoint brushOrg;
    std::optional<TRegion> clip;  // device coordinates; none = the whole surface
};

// A device context: drawing with GDI's pixel rules on a bitmap, with pen, brush and font.
class TCanvas {
public:
    // A canvas drawing on bitmap (which may be null: then nothing is drawn).
    explicit TCanvas(TBitmap* bitmap = nullptr);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBitmap* Bitmap() const { return bitmap_; }
    // Selects another bitmap (SelectObject of a bitmap into a memory context); the
    // clip region is dropped. Returns the previous one.
    TBitmap* SelectBitmap(TBitmap* bitmap);
    HDC Handle() { return this; }

    // -- VCL objects --
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TFont& Font() { return font_; }
    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
    TPoint PenPos() const { return st_.penPos; }
    void SetPenPos(TPoint p) { st_.penPos = p; }
    // Clip box in logical coordinates.
    TRect ClipRect() const;

    COLORREF Pixels(int x, int y) const;  // CLR_INVALID ($FFFFFFFF) outside
    void SetPixels(int x, int y, TColor color);

    // -- lines and shapes (current pen and brush) --
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const TPoint* points, int count);
    void Polyline(const std::vector<TPoint>& points)
    {
        Polyline(points.data(), int(points.size()));
    }
    void Polygon(const TPoint* points, int count);
    void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), int(points.size())); }
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // FillRect with the canvas brush (PATCOPY); FrameRect a one-pixel border with it.
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void FillRect(const TRect& r, const HBRUSH& brush);
    void FrameRect(const TRect& r, const HBRUSH& brush);
    void InvertRect(const TRect& r);
    void DrawFocusRect(const TRect& r);
    void FillRgn(const TRegion& rgn, const HBRUSH& brush);  // region in device coordinates

    // -- pictures --
    // Draw honours a bitmap's Transparent flag; StretchDraw stretches to the rectangle.
    void Draw(int x, int y, TGraphic& graphic);
    void StretchDraw(const TRect& r, TGraphic& graphic);
    void StretchDrawBitmap(const TRect& r, const TBitmap& bitmap);
    // Copies the bitmap's source rectangle to dest (stretched), its pixels of colour
    // replaced by the canvas brush.
    void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor color);
    // Copies src's rectangle to dest with CopyMode.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& src);

    // -- text (current font, text colour, background mode and colour) --
    void TextOut(int x, int y, std::string_view text);
    void TextRect(const TRect& r, int x, int y, std::string_view text);
    int TextWidth(std::string_view text);
    int TextHeight(std::string_view text);
    TSize TextExtent(std::string_view text);

    // -- device-context interface --
    int SaveDC();
    // level > 0: back to that level; level < 0: that many levels back.
    bool RestoreDC(int level);
    HPEN SelectPen(const HPEN& pen);
    HBRUSH SelectBrush(const HBRUSH& brush);
    HFONT SelectFont(const HFONT& font);
    HPEN CurrentPen() const { return std::make_shared<TLogPen>(st_.pen); }
    HBRUSH CurrentBrush() const { return std::make_shared<TLogBrush>(st_.brush); }
    HFONT CurrentFont() const { return std::make_shared<TLogFont>(st_.font); }
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return st_.textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return st_.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return st_.bkMode; }
    int SetROP2(int rop2);
    int GetROP2() const { return st_.rop2; }
    int SetStretchBltMode(int mode);
    int SetPolyFillMode(int mode);
    uint32_t SetTextAlign(uint32_t align);
    uint32_t GetTextAlign() const { return st_.textAlign; }
    int SetTextCharacterExtra(int extra);
    int GetTextCharacterExtra() const { return st_.charExtra; }
    // Spreads extra pixels over the given number of break characters (spaces) of the
    // next text outputs: each break gets extra div count, and the remainder goes one
    // pixel at a time through an error term that starts at half the remainder and runs
    // on across output calls until the next SetTextJustification; (0, 0) ends it.
    void SetTextJustification(int extra, int count);
    TPoint SetBrushOrg(TPoint org);
    TPoint SetViewportOrg(TPoint org);
    TPoint GetViewportOrg() const { return st_.viewportOrg; }
    TPoint OffsetViewportOrg(int dx, int dy);
    TPoint SetWindowOrg(TPoint org);
    TPoint GetWindowOrg() const { return st_.windowOrg; }
    TPoint OffsetWindowOrg(int dx, int dy);
    TPoint LogicalToDevice(TPoint p) const;
    TPoint DeviceToLogical(TPoint p) const;

    // Clipping. SelectClipRgn takes device coordinates (null: no clipping); the others
    // take logical rectangles. Results are region kinds.
    int SelectClipRgn(const TRegion* rgn);
    int ExtSelectClipRgn(const TRegion* rgn, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int GetClipBox(TRect& box) const;
    bool PtVisible(int x, int y) const;
    bool RectVisible(const TRect& r) const;

    bool PatBlt(int x, int y, int w, int h, uint32_t rop);
    bool BitBlt(int x, int y, int w, int h, TCanvas* src, int sx, int sy, uint32_t rop);
    bool StretchBlt(
        int x, int y, int w, int h, TCanvas* src, int sx, int sy, int sw, int sh, uint32_t rop);
    // Copies bitmap pixels without a source context (its background colour is white).
    bool BitBltBitmap(int x, int y, int w, int h, const TBitmap& src, int sx, int sy, uint32_t rop);
    bool StretchBltBitmap(int x, int y, int w, int h, const TBitmap& src, int sx, int sy, int sw,
        int sh, uint32_t rop);
    // Moves the pixels of scroll (logical) by (dx, dy) within clip; reports the area
    // left uncovered in update (logical) when asked.
    bool ScrollDC(int dx, int dy, const TRect& scroll, const TRect& clip, TRect* update);

    // Draws a 3D edge; with BF_ADJUST the rectangle shrinks by what was drawn.
    bool DrawEdge(TRect& r, uint32_t edge, uint32_t flags);

    // Text with UTF-8 or UTF-16 strings; dx (one entry per character, UTF-16 code units
    // for the wide form) replaces the advances when given.
    bool ExtTextOut(int x, int y, uint32_t options, const TRect* rect, std::string_view text,
        const int* dx = nullptr);
    bool ExtTextOutW(int x, int y, uint32_t options, const TRect* rect, std::u16string_view text,
        const int* dx = nullptr);
    bool TextOutW(int x, int y, std::u16string_view text)
    {
        return ExtTextOutW(x, y, 0, nullptr, text);
    }
    // Extent of the text with the current font, character extra and justification.
    TSize GetTextExtentPoint32(std::string_view text);
    TSize GetTextExtentPoint32W(std::u16string_view text);
    // How many characters fit in maxExtent, and (optionally) their cumulative widths.
    TSize GetTextExtentExPointW(
        std::u16string_view text, int maxExtent, int* fit, std::vector<int>* widths);
    TTextMetric GetTextMetrics();
    // Advance widths of the characters first..last.
    bool GetCharWidth32(uint32_t first, uint32_t last, int* widths);
    int DrawText(std::string_view text, TRect& r, uint32_t format);
    int DrawTextW(std::u16string_view text, TRect& r, uint32_t format);
    int DrawTextEx(std::string_view text, TRect& r, uint32_t format, TDrawTextParams* params);
    int DrawTextExW(std::u16string_view text, TRect& r, uint32_t format, TDrawTextParams* params);

    // Paths: between BeginPath and EndPath, lines, shapes and text add figures instead
    // of drawing; StrokePath draws them with the pen, FillPath with the brush.
    bool BeginPath();
    bool EndPath();
    bool AbortPath();
    bool CloseFigure();
    bool StrokePath();
    bool FillPath();
    bool StrokeAndFillPath();

    // Palettes: the surface takes colours directly, so these change nothing drawn.
    HPALETTE SelectPalette(const HPALETTE& palette, bool forceBackground);
    int RealizePalette() { return 0; }

    // Called after each drawing call that reached the surface (a bitmap's canvas tells
    // its bitmap, whose OnChange follows).
    std::function<void()> OnChange;

    const TDCState& State() const { return st_; }
    // Text output moves the justification error term on.
    void SetBreakError(int error) { st_.breakError = error; }
    std::string CheckConsistency() const;

    struct Path;  // internal

private:
    friend struct CanvasAccess;

    void SyncPenFromObject();
    void SyncBrushFromObject();
    void SyncFontFromObject();
    void SyncObjectsFromState();

    TBitmap* bitmap_ = nullptr;
    TDCState st_;
    std::vector<TDCState> saved_;
    TPen pen_;
    TBrush brush_;
    TFont font_;
    TCopyMode copyMode_ = SRCCOPY;
    HPALETTE palette_;
    std::unique_ptr<Path> path_;
    bool syncing_ = false;
};

// The device-context interface as free functions on a canvas.
inline int SaveDC(HDC dc) { return dc->SaveDC(); }
inline bool RestoreDC(HDC dc, int level) { return dc->RestoreDC(level); }
inline bool MoveToEx(HDC dc, int x, int y, TPoint* old)
{
    if (old) *old = dc->PenPos();
    dc->MoveTo(x, y);
    return true;
}
inline bool LineTo(HDC dc, int x, int y)
{
    dc->LineTo(x, y);
    return true;
}
inline bool Polyline(HDC dc, const TPoint* p, int n)
{
    dc->Polyline(p, n);
    return true;
}
inline bool Polygon(HDC dc, const TPoint* p, int n)
{
    dc->Polygon(p, n);
    return true;
}
inline bool Rectangle(HDC dc, int l, int t, int r, int b)
{
    dc->Rectangle(l, t, r, b);
    return true;
}
inline bool Ellipse(HDC dc, int l, int t, int r, int b)
{
    dc->Ellipse(l, t, r, b);
    return true;
}
inline int FillRect(HDC dc, const TRect& r, const HBRUSH& b)
{
    dc->FillRect(r, b);
    return 1;
}
inline int FrameRect(HDC dc, const TRect& r, const HBRUSH& b)
{
    dc->FrameRect(r, b);
    return 1;
}
inline bool InvertRect(HDC dc, const TRect& r)
{
    dc->InvertRect(r);
    return true;
}
inline bool DrawFocusRect(HDC dc, const TRect& r)
{
    dc->DrawFocusRect(r);
    return true;
}
inline bool FillRgn(HDC dc, const HRGN& rgn, const HBRUSH& b)
{
    if (rgn) dc->FillRgn(*rgn, b);
    return true;
}
inline bool PatBlt(HDC dc, int x, int y, int w, int h, uint32_t rop)
{
    return dc->PatBlt(x, y, w, h, rop);
}
inline bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop)
{
    return dst->BitBlt(x, y, w, h, src, sx, sy, rop);
}
inline bool StretchBlt(
    HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, uint32_t rop)
{
    return dst->StretchBlt(x, y, w, h, src, sx, sy, sw, sh, rop);
}
inline bool ScrollDC(HDC dc, int dx, int dy, const TRect& scroll, const TRect& clip, TRect* update)
{
    return dc->ScrollDC(dx, dy, scroll, clip, update);
}
inline bool DrawEdge(HDC dc, TRect& r, uint32_t edge, uint32_t flags)
{
    return dc->DrawEdge(r, edge, flags);
}
inline HPEN SelectObject(HDC dc, const HPEN& p) { return dc->SelectPen(p); }
inline HBRUSH SelectObject(HDC dc, const HBRUSH& b) { return dc->SelectBrush(b); }
inline HFONT SelectObject(HDC dc, const HFONT& f) { return dc->SelectFont(f); }
inline TBitmap* SelectObject(HDC dc, TBitmap* b) { return dc->SelectBitmap(b); }
inline COLORREF SetTextColor(HDC dc, COLORREF c) { return dc->SetTextColor(c); }
inline COLORREF SetBkColor(HDC dc, COLORREF c) { return dc->SetBkColor(c); }
inline int SetBkMode(HDC dc, int m) { return dc->SetBkMode(m); }
inline int SetROP2(HDC dc, int r) { return dc->SetROP2(r); }
inline int SetStretchBltMode(HDC dc, int m) { return dc->SetStretchBltMode(m); }
inline int SetPolyFillMode(HDC dc, int m) { return dc->SetPolyFillMode(m); }
inline uint32_t SetTextAlign(HDC dc, uint32_t a) { return dc->SetTextAlign(a); }
inline int SetTextCharacterExtra(HDC dc, int e) { return dc->SetTextCharacterExtra(e); }
inline bool SetTextJustification(HDC dc, int extra, int count)
{
    dc->SetTextJustification(extra, count);
    return true;
}
inline bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* old)
{
    const TPoint o = dc->SetViewportOrg({x, y});
    if (old) *old = o;
    return true;
}
inline bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* old)
{
    const TPoint o = dc->SetWindowOrg({x, y});
    if (old) *old = o;
    return true;
}
inline bool SetBrushOrgEx(HDC dc, int x, int y, TPoint* old)
{
    const TPoint o = dc->SetBrushOrg({x, y});
    if (old) *old = o;
    return true;
}
inline int SelectClipRgn(HDC dc, const HRGN& rgn) { return dc->SelectClipRgn(rgn.get()); }
inline int IntersectClipRect(HDC dc, int l, int t, int r, int b)
{
    return dc->IntersectClipRect(l, t, r, b);
}
inline int ExcludeClipRect(HDC dc, int l, int t, int r, int b)
{
    return dc->ExcludeClipRect(l, t, r, b);
}
inline int GetClipBox(HDC dc, TRect& r) { return dc->GetClipBox(r); }
inline COLORREF GetPixel(HDC dc, int x, int y) { return dc->Pixels(x, y); }
inline COLORREF SetPixel(HDC dc, int x, int y, COLORREF c)
{
    dc->SetPixels(x, y, TColor(c & 0x00FFFFFF));
    return dc->Pixels(x, y);
}
inline bool ExtTextOutW(HDC dc, int x, int y, uint32_t o, const TRect* r, std::u16string_view t,
    const int* dx = nullptr)
{
    return dc->ExtTextOutW(x, y, o, r, t, dx);
}
inline bool ExtTextOut(
    HDC dc, int x, int y, uint32_t o, const TRect* r, std::string_view t, const int* dx = nullptr)
{
    return dc->ExtTextOut(x, y, o, r, t, dx);
}
inline bool TextOutW(HDC dc, int x, int y, std::u16string_view t) { return dc->TextOutW(x, y, t); }
inline int DrawTextW(HDC dc, std::u16string_view t, TRect& r, uint32_t f)
{
    return dc->DrawTextW(t, r, f);
}
inline int DrawText(HDC dc, std::string_view t, TRect& r, uint32_t f)
{
    return dc->DrawText(t, r, f);
}
inline int DrawTextEx(HDC dc, std::string_view t, TRect& r, uint32_t f, TDrawTextParams* p)
{
    return dc->DrawTextEx(t, r, f, p);
}
inline int DrawTextExW(HDC dc, std::u16string_view t, TRect& r, uint32_t f, TDrawTextParams* p)
{
    return dc->DrawTextExW(t, r, f, p);
}
inline bool GetTextExtentPoint32W(HDC dc, std::u16string_view t, TSize* s)
{
    *s = dc->GetTextExtentPoint32W(t);
    return true;
}
inline bool GetTextExtentPoint32(HDC dc, std::string_view t, TSize* s)
{
    *s = dc->GetTextExtentPoint32(t);
    return true;
}
inline bool GetTextMetrics(HDC dc, TTextMetric* tm)
{
    *tm = dc->GetTextMetrics();
    return true;
}
inline bool BeginPath(HDC dc) { return dc->BeginPath(); }
inline bool EndPath(HDC dc) { return dc->EndPath(); }
inline bool StrokePath(HDC dc) { return dc->StrokePath(); }
inline bool FillPath(HDC dc) { return dc->FillPath(); }
inline bool StrokeAndFillPath(HDC dc) { return dc->StrokeAndFillPath(); }
inline HPALETTE SelectPalette(HDC dc, const HPALETTE& p, bool bg)
{
    return dc->SelectPalette(p, bg);
}
inline bool LPtoDP(HDC dc, TPoint* pts, int count)
{
    for (int i = 0; i < count; ++i) pts[i] = dc->LogicalToDevice(pts[i]);
    return true;
}
inline bool DPtoLP(HDC dc, TPoint* pts, int count)
{
    for (int i = 0; i < count; ++i) pts[i] = dc->DeviceToLogical(pts[i]);
    return true;
}

// Device capabilities of a context: its bitmap's depth and size (a context without a
// bitmap stands for the 32-bit screen), 96 pixels per inch.
enum : int {
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMCOLORS = 24,
    RASTERCAPS = 38,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    SIZEPALETTE = 104,
};
inline constexpr int RC_PALETTE = 0x0100;
int GetDeviceCaps(HDC dc, int index);

// A memory context like dc (no bitmap selected until SelectObject).
std::unique_ptr<TCanvas> CreateCompatibleDC(HDC dc);
// A bitmap in the format of dc's bitmap (32 bits when it has none).
TBitmap CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap of the given depth whose rows (padded to 2 bytes, as the call defines) come
// from bits when given.
TBitmap CreateBitmap(int width, int height, int planes, int bitsPerPixel, const void* bits);
inline int RealizePalette(HDC dc) { return dc->RealizePalette(); }
