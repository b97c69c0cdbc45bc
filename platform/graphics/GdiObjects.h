#pragma once
// The drawing objects of the device-context interface: logical pens, brushes and fonts,
// regions and palettes. Handles are shared pointers, so "deleting" one is letting it go.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Types.h"

// Pen styles (PS_*).
enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6
};
// Brush styles (BS_*) and hatches (HS_*).
enum : int { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3 };
enum : int {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5
};

// The description of a pen (style, width, colour).
struct TLogPen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

// The description of a brush (style, colour, hatch or pattern).
struct TLogBrush {
    int style = BS_SOLID;
    COLORREF color = RGB(255, 255, 255);
    int hatch = 0;
    std::shared_ptr<const TBitmap> pattern;  // BS_PATTERN: tiled from the brush origin
};

// Font weights and qualities as the logical font carries them.
enum : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };
enum : uint8_t {
    DEFAULT_QUALITY = 0,
    DRAFT_QUALITY = 1,
    PROOF_QUALITY = 2,
    NONANTIALIASED_QUALITY = 3,
    ANTIALIASED_QUALITY = 4,
    CLEARTYPE_QUALITY = 5,
    CLEARTYPE_NATURAL_QUALITY = 6
};
enum : uint8_t { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, HANGEUL_CHARSET = 129 };
enum : uint8_t { DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2 };

// The description of a font (height, width, escapement, weight, face, ...).
struct TLogFont {
    int32_t lfHeight = 0;  // < 0: character height; > 0: cell height; 0: default
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;  // tenths of a degree, counter-clockwise
    int32_t lfOrientation = 0;
    int32_t lfWeight = FW_NORMAL;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = DEFAULT_CHARSET;
    uint8_t lfQuality = DEFAULT_QUALITY;
    uint8_t lfPitchAndFamily = DEFAULT_PITCH;
    std::string lfFaceName = "MS Sans Serif";  // UTF-8
    friend bool operator==(const TLogFont&, const TLogFont&) = default;
};

using HPEN = std::shared_ptr<const TLogPen>;
using HBRUSH = std::shared_ptr<const TLogBrush>;
using HFONT = std::shared_ptr<const TLogFont>;

HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The brush keeps its own copy of the pattern.
HBRUSH CreatePatternBrush(const TBitmap& pattern);
HBRUSH GetSysColorBrush(int index);
HFONT CreateFontIndirect(const TLogFont& font);

// Stock objects.
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8
};
HBRUSH GetStockBrush(int object);
HPEN GetStockPen(int object);

// Regions: a set of disjoint rectangles in device coordinates.
// Invariant: every rectangle is non-empty and no two overlap.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// A clip region: a set of rectangles.
class TRegion {
public:
    TRegion() = default;
    explicit TRegion(const TRect& r)
    {
        if (!r.IsEmpty()) rects_.push_back(r);
    }

    const std::vector<TRect>& Rects() const { return rects_; }
    bool IsEmpty() const { return rects_.empty(); }
    TRect Box() const;
    int Kind() const
    {
        return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
    }
    bool Contains(TPoint p) const;
    bool Intersects(const TRect& r) const;
    void Offset(int dx, int dy);

    static TRegion Combine(const TRegion& a, const TRegion& b, int mode);
    void IntersectRect(const TRect& r);
    void Subtract(const TRect& r);
    void Add(const TRect& r);
    // Appends a rectangle known to overlap none already held (rows of a shape).
    void AppendDisjoint(const TRect& r)
    {
        if (!r.IsEmpty()) rects_.push_back(r);
    }

    std::string CheckConsistency() const;

private:
    std::vector<TRect> rects_;
};

using HRGN = std::shared_ptr<TRegion>;
HRGN CreateRectRgn(int left, int top, int right, int bottom);
inline HRGN CreateRectRgnIndirect(const TRect& r)
{
    return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
}
// Alternate fill mode only; the polygon's interior by GDI's fill rules.
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
int CombineRgn(const HRGN& dst, const HRGN& a, const HRGN& b, int mode);
int OffsetRgn(const HRGN& rgn, int dx, int dy);
int GetRgnBox(const HRGN& rgn, TRect& box);
bool PtInRegion(const HRGN& rgn, int x, int y);
bool RectInRegion(const HRGN& rgn, const TRect& r);

// Logical palettes. A true-colour surface takes colours directly, so selecting and
// realising a palette changes nothing drawn; the entries serve indexed bitmaps.
struct TLogPalette {
    uint16_t palVersion = 0x300;
    std::vector<TRGBQuad> entries;  // rgbReserved holds the entry's flags
};
using HPALETTE = std::shared_ptr<TLogPalette>;
HPALETTE CreatePalette(const TLogPalette& palette);
