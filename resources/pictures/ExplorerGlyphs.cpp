// The explorer components' menu pictures ("NewFolder28" ... "DeskTop28") and the folder
// combo's drop-down arrow ("ComboArrow"): 16 x 16 (the arrow 11 x 11), drawn on the 3D
// grey (192, 192, 192) with the 3D shadow and light greys, which LoadResourceBitmap3D maps
// to the system's colours.

#include <cctype>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "resources/pictures/PicturesInternal.h"

namespace pictures {

namespace {

// Every painter starts from kFace. kFace, kShadow and kWhite are the 3D greys, so only these parts
// of a glyph follow the system colours; the other inks stay fixed.
constexpr TColor kFace = RGB(192, 192, 192);
constexpr TColor kShadow = RGB(128, 128, 128);
constexpr TColor kInk = RGB(0, 0, 0);
constexpr TColor kWhite = RGB(255, 255, 255);
constexpr TColor kFolder = RGB(255, 214, 96);
constexpr TColor kFolderDark = RGB(160, 112, 0);
constexpr TColor kRed = RGB(200, 0, 0);
constexpr TColor kGreen = RGB(0, 128, 0);
constexpr TColor kBlue = RGB(0, 64, 192);

// Each glyph function creates one painter, draws back to front because later shapes cover earlier
// ones, and returns the bitmap.
struct TPainter {
    TBitmap bmp;
    // c refers to bmp's canvas, so bmp must stay declared first, because members initialise in
    // declaration order.
    TCanvas& c;
    explicit TPainter(int size = 16) : bmp(size, size), c(*bmp.Canvas())
    {
        Box(0, 0, size, size, kFace);
    }
    void Box(int l, int t, int r, int b, TColor fill)
    {
        c.Brush().SetColor(fill);
        c.FillRect(Rect(l, t, r, b));
    }
    // FrameRect takes its colour from the brush, so the brush is switched to the frame colour
    // after the fill.
    void Frame(int l, int t, int r, int b, TColor fill, TColor frame)
    {
        Box(l, t, r, b, fill);
        c.Brush().SetColor(frame);
        c.FrameRect(Rect(l, t, r, b));
    }
    // Needs at least one point. The pen colour stays set afterwards, so callers that draw ellipses
    // set the pen themselves.
    void Line(std::vector<TPoint> points, TColor ink)
    {
        c.Pen().SetColor(ink);
        c.MoveTo(points[0].X, points[0].Y);
        for (size_t i = 1; i < points.size(); ++i) c.LineTo(points[i].X, points[i].Y);
        // LineTo leaves out its end point.
        c.SetPixels(points.back().X, points.back().Y, ink);
    }
    // The pen outlines and the brush fills; passing one colour for both gives a solid shape.
    void Poly(std::vector<TPoint> points, TColor fill, TColor frame)
    {
        c.Brush().SetColor(fill);
        c.Pen().SetColor(frame);
        c.Polygon(points);
    }
    // The body is drawn after the tab, so its top border runs across the tab's lower part. dx and
    // dy move the whole folder.
    void Folder(int dx = 0, int dy = 0)
    {
        Frame(1 + dx, 3 + dy, 7 + dx, 6 + dy, kFolder, kFolderDark);
        Frame(1 + dx, 5 + dy, 14 + dx, 14 + dy, kFolder, kFolderDark);
        Line({{2 + dx, 6 + dy}, {12 + dx, 6 + dy}}, kWhite);
    }
    // Rule lines start three rows below the top and repeat every second row: Page(1, 1, 9, 11)
    // rules rows 4, 6 and 8 from x 3 to x 6.
    void Page(int l, int t, int r, int b, bool lines = true)
    {
        Frame(l, t, r, b, kWhite, kInk);
        if (!lines) return;
        for (int y = t + 3; y < b - 2; y += 2) Line({{l + 2, y}, {r - 3, y}}, kShadow);
    }
    // Each diagonal is drawn twice, the second one a pixel off, to make the cross two pixels
    // thick. Cross(8, 8, 7) draws (8, 8) to (14, 14) and (9, 8) to (14, 13).
    void Cross(int l, int t, int size, TColor ink)
    {
        for (int k = 0; k < 2; ++k) {
            Line({{l + k, t}, {l + size - 1, t + size - 1 - k}}, ink);
            Line({{l + k, t + size - 1}, {l + size - 1, t + k}}, ink);
        }
    }
    // The shaft box runs from l to l + 4 between rows t + 2 and t + 5 and meets the head, whose
    // tip is at (l + 7, t + 3).
    void RightArrow(int l, int t, TColor ink)
    {
        Box(l, t + 2, l + 4, t + 5, ink);
        Poly({{l + 4, t}, {l + 7, t + 3}, {l + 4, t + 6}}, ink, ink);
    }
    // light colours the lamp: NetConnect passes green and NetDisConnect passes the shadow grey.
    void Drive(int t, TColor light)
    {
        Frame(1, t, 15, t + 6, kFace, kInk);
        Line({{2, t + 1}, {13, t + 1}}, kWhite);
        Box(11, t + 3, 13, t + 4, light);
    }
    // The clip is drawn last so it overlaps the board's top edge.
    void Clipboard()
    {
        Frame(2, 2, 13, 15, RGB(176, 128, 64), kInk);
        Page(4, 4, 11, 14);
        Frame(5, 1, 10, 4, kShadow, kInk);
    }
};

TBitmap NewFolder()
{
    TPainter p;
    p.Folder(0, 1);
    // A spark: a new one.
    p.Line({{12, 0}, {12, 5}}, kBlue);
    p.Line({{10, 2}, {14, 2}}, kBlue);
    p.Line({{10, 0}, {14, 4}}, kBlue);
    return p.bmp;
}

TBitmap EditFolder()
{
    TPainter p;
    p.Folder();
    // A pencil across it.
    p.Poly({{7, 14}, {8, 11}, {14, 5}, {15, 6}, {9, 12}}, RGB(255, 255, 0), kInk);
    // This line darkens the pencil's tip.
    p.Line({{7, 14}, {8, 13}}, kInk);
    return p.bmp;
}

TBitmap DelFolder()
{
    TPainter p;
    p.Folder();
    p.Cross(8, 8, 7, kRed);
    return p.bmp;
}

TBitmap Cut()
{
    TPainter p;
    // Two blades crossing above two rings.
    p.Line({{5, 1}, {9, 9}}, kShadow);
    p.Line({{10, 1}, {6, 9}}, kShadow);
    // The rings are filled with kFace, so they show as open handles.
    p.c.Brush().SetColor(kFace);
    p.c.Pen().SetColor(kInk);
    p.c.Ellipse(2, 9, 7, 15);
    p.c.Ellipse(9, 9, 14, 15);
    return p.bmp;
}

TBitmap Copy()
{
    TPainter p;
    p.Page(1, 1, 9, 11);
    // The second page is drawn later, so it lies in front of the first.
    p.Page(6, 5, 15, 15);
    return p.bmp;
}

TBitmap Paste()
{
    TPainter p;
    p.Clipboard();
    // The page overlaps the clipboard's lower right.
    p.Page(8, 7, 15, 15);
    return p.bmp;
}

TBitmap TreeSize()
{
    TPainter p;
    // A folder tree with a measure beside it.
    p.Frame(1, 1, 6, 5, kFolder, kFolderDark);
    p.Line({{3, 5}, {3, 12}, {6, 12}}, kInk);
    p.Line({{3, 8}, {6, 8}}, kInk);
    p.Frame(6, 6, 10, 10, kFolder, kFolderDark);
    p.Frame(6, 10, 10, 14, kFolder, kFolderDark);
    p.Line({{12, 1}, {12, 14}}, kBlue);
    // Ticks fall at rows 1, 4, 7, 10 and 13 along the measure.
    for (int y = 1; y <= 14; y += 3) p.Line({{12, y}, {14, y}}, kBlue);
    return p.bmp;
}

TBitmap DirContents()
{
    TPainter p;
    p.Folder(0, -1);
    p.Page(6, 6, 15, 15);
    return p.bmp;
}

TBitmap NetConnect()
{
    TPainter p;
    p.Drive(1, kGreen);
    // The cable down to the network.
    p.Line({{7, 7}, {7, 12}}, kInk);
    p.Line({{1, 12}, {14, 12}}, kInk);
    p.Frame(5, 13, 10, 16, kGreen, kInk);
    return p.bmp;
}

TBitmap NetDisConnect()
{
    TPainter p;
    p.Drive(1, kShadow);
    // The cable stops short at row 9, and the red cross marks the break.
    p.Line({{7, 7}, {7, 9}}, kInk);
    p.Line({{1, 12}, {14, 12}}, kInk);
    p.Cross(9, 7, 6, kRed);
    return p.bmp;
}

TBitmap Attributes()
{
    TPainter p;
    // A sheet with ticked lines.
    p.Page(2, 1, 14, 15, false);
    for (int y = 4; y <= 12; y += 4) {
        // Each tick goes down one pixel and then up two, on rows 4, 8 and 12.
        p.Line({{4, y}, {5, y + 1}, {7, y - 1}}, kGreen);
        p.Line({{8, y}, {12, y}}, kShadow);
    }
    return p.bmp;
}

TBitmap Open()
{
    TPainter p;
    p.Frame(1, 3, 7, 6, kFolder, kFolderDark);
    p.Frame(1, 5, 13, 14, kFolder, kFolderDark);
    // The lighter flap, slanted forward over the body, shows the folder open.
    p.Poly({{3, 14}, {5, 8}, {15, 8}, {13, 14}}, RGB(255, 236, 160), kFolderDark);
    return p.bmp;
}

TBitmap View()
{
    TPainter p;
    p.Page(1, 1, 11, 14);
    // A magnifying glass over it.
    p.c.Brush().SetColor(RGB(200, 232, 255));
    p.c.Pen().SetColor(kInk);
    p.c.Ellipse(6, 5, 13, 12);
    // Two parallel lines give the handle a width of two pixels.
    p.Line({{12, 11}, {15, 14}}, kInk);
    p.Line({{11, 11}, {14, 14}}, kInk);
    return p.bmp;
}

TBitmap SendTo()
{
    TPainter p;
    p.Page(1, 1, 10, 14);
    // The arrow starts inside the page's right edge, so it seems to leave the page.
    p.RightArrow(8, 8, kBlue);
    return p.bmp;
}

TBitmap ReName()
{
    TPainter p;
    // A name being typed: a box with letters and the caret.
    p.Frame(0, 4, 16, 12, kWhite, kInk);
    p.Box(2, 6, 4, 10, kBlue);
    p.Box(5, 6, 7, 10, kBlue);
    // A vertical stroke with short bars at both ends forms the caret.
    p.Line({{9, 3}, {9, 12}}, kInk);
    p.Line({{8, 3}, {10, 3}}, kInk);
    p.Line({{8, 12}, {10, 12}}, kInk);
    return p.bmp;
}

TBitmap Delete()
{
    TPainter p;
    p.Cross(2, 2, 12, kRed);
    return p.bmp;
}

TBitmap AnyFolder()
{
    TPainter p;
    p.Folder();
    p.RightArrow(8, 8, kBlue);
    return p.bmp;
}

TBitmap ClipBoard()
{
    TPainter p;
    p.Clipboard();
    return p.bmp;
}

TBitmap DeskTop()
{
    TPainter p;
    // A screen on its stand.
    p.Frame(1, 1, 15, 11, RGB(0, 128, 128), kInk);
    p.Box(6, 11, 10, 13, kShadow);
    p.Frame(3, 13, 13, 15, kFace, kInk);
    return p.bmp;
}

TBitmap ComboArrow()
{
    // The bitmap is an 11 x 11 square, and the triangle points down.
    TPainter p(11);
    p.Poly({{2, 4}, {8, 4}, {5, 7}}, kInk, kInk);
    return p.bmp;
}

// Names are lowercase and matched exactly, so new entries must be lowercase too.
struct TEntry {
    const char* name;
    TBitmap (*make)();
};

constexpr TEntry kEntries[] = {{"newfolder28", NewFolder}, {"editfolder28", EditFolder},
    {"delfolder28", DelFolder}, {"cut28", Cut}, {"copy28", Copy}, {"paste28", Paste},
    {"treesize28", TreeSize}, {"dircontents28", DirContents}, {"netconnect28", NetConnect},
    {"netdisconnect28", NetDisConnect}, {"attributes28", Attributes}, {"open28", Open},
    {"view28", View}, {"sendto28", SendTo}, {"rename28", ReName}, {"delete28", Delete},
    {"anyfolder28", AnyFolder}, {"clipboard28", ClipBoard}, {"desktop28", DeskTop},
    {"comboarrow", ComboArrow}};

}  // namespace

// Names come out in kEntries order.
std::vector<std::string> ExplorerGlyphNames()
{
    std::vector<std::string> names;
    for (const TEntry& e : kEntries) names.emplace_back(e.name);
    return names;
}

// A linear search; a name that is not in the table yields an empty TBitmap().
TBitmap MakeExplorerGlyph(const std::string& lowerName)
{
    for (const TEntry& e : kEntries)
        if (lowerName == e.name) return e.make();
    return TBitmap();
}

}  // namespace pictures
