// Button glyphs "img0" .. "img55" that the windows name. Glyph strips keep their
// transparent colour in the bottom-left pixel, so every glyph but the photo is drawn on
// fuchsia with crisp (unblended) edges.

#include <vector>

#include "platform/graphics/Canvas.h"
#include "resources/pictures/Pictures.h"
#include "resources/pictures/PicturesInternal.h"
#include "resources/pictures/PixelMath.h"

namespace pictures {

namespace {

constexpr TColor kKey = clFuchsia;
constexpr TColor kInk = 0x404040;

TBitmap Blank(int w, int h)
{
    TBitmap bmp(w, h);
    TCanvas& c = *bmp.Canvas();
    c.Brush().SetColor(kKey);
    c.FillRect(Rect(0, 0, w, h));
    return bmp;
}

void Fill(TCanvas& c, TColor ink)
{
    c.Pen().SetColor(ink);
    c.Brush().SetColor(ink);
    c.Brush().SetStyle(bsSolid);
}

void Poly(TCanvas& c, std::vector<TPoint> pts, TColor ink)
{
    Fill(c, ink);
    c.Polygon(pts);
}

void Box(TCanvas& c, int l, int t, int r, int b, TColor ink)
{
    Fill(c, ink);
    c.FillRect(Rect(l, t, r, b));
}

// A right-pointing triangle of the given height with its left side at x.
void Arrow(TCanvas& c, int x, int top, int h, bool right, TColor ink)
{
    const int w = h / 2;
    if (right)
        Poly(c, {{x, top}, {x + w, top + w}, {x, top + 2 * w}}, ink);
    else
        Poly(c, {{x + w, top}, {x, top + w}, {x + w, top + 2 * w}}, ink);
}

// Navigation: to the start, back 5, back 1, forward 1, forward 5, to the end.
TBitmap Navigation(int which)
{
    TBitmap bmp = Blank(16, 12);
    TCanvas& c = *bmp.Canvas();
    const int top = 1, h = 10;
    switch (which) {
    case 0:
        Box(c, 3, top, 5, top + h + 1, kInk);
        Arrow(c, 5, top, h, false, kInk);
        Arrow(c, 9, top, h, false, kInk);
        break;
    case 1:
        Arrow(c, 3, top, h, false, kInk);
        Arrow(c, 8, top, h, false, kInk);
        break;
    case 2:
        Arrow(c, 6, top, h, false, kInk);
        break;
    case 3:
        Arrow(c, 6, top, h, true, kInk);
        break;
    case 4:
        Arrow(c, 3, top, h, true, kInk);
        Arrow(c, 8, top, h, true, kInk);
        break;
    case 5:
        Arrow(c, 2, top, h, true, kInk);
        Arrow(c, 6, top, h, true, kInk);
        Box(c, 11, top, 13, top + h + 1, kInk);
        break;
    }
    return bmp;
}

// A little board with two stones: the tab glyph, in the given frame and line colours.
void MiniBoard(TCanvas& c, int left, TColor wood, TColor line, TColor black, TColor white)
{
    Box(c, left + 1, 1, left + 15, 15, wood);
    Fill(c, line);
    for (int i = 0; i < 4; ++i) {
        c.FillRect(Rect(left + 3 + i * 3, 3, left + 4 + i * 3, 13));
        c.FillRect(Rect(left + 3, 3 + i * 3, left + 13, 4 + i * 3));
    }
    Fill(c, black);
    c.Ellipse(left + 4, 4, left + 10, 10);
    Fill(c, white);
    c.Pen().SetColor(line);
    c.Ellipse(left + 7, 7, left + 13, 13);
}

TBitmap TabStrip()
{
    TBitmap bmp = Blank(64, 16);
    TCanvas& c = *bmp.Canvas();
    MiniBoard(c, 0, 0x5AA8D8, 0x2A4A60, 0x202020, 0xF4F4F4);   // normal
    MiniBoard(c, 16, 0x78C4F0, 0x203C50, 0x101010, 0xFFFFFF);  // hot
    MiniBoard(c, 32, 0x4890C0, 0x1A3040, 0x000000, 0xE8E8E8);  // pressed
    MiniBoard(c, 48, 0xB8B8B8, 0x808080, 0x707070, 0xD8D8D8);  // disabled
    return bmp;
}

// The prisoner box between the players' photos: a wooden tray with two lids, Black's
// captures on the left and White's on the right; the counts are written above the lids.
TBitmap PrisonerBox()
{
    TBitmap bmp(67, 85);
    for (int y = 0; y < 85; ++y)
        for (int x = 0; x < 67; ++x) {
            const double t = y / 84.0;
            PutRgb(bmp, x, y, Rgb{222 - 26 * t, 224 - 24 * t, 228 - 20 * t});
        }
    TCanvas& c = *bmp.Canvas();
    Box(c, 2, 52, 65, 83, 0x3C78B4);
    Box(c, 4, 54, 63, 81, 0x5AA8D8);
    for (int side = 0; side < 2; ++side) {
        const int left = 6 + side * 29;
        Fill(c, 0x2A6A9A);
        c.Ellipse(left, 56, left + 26, 80);
        Fill(c, 0x4C90C8);
        c.Ellipse(left + 2, 58, left + 24, 78);
        Fill(c, side == 0 ? 0x202020 : 0xF4F4F4);
        c.Pen().SetColor(0x606060);
        c.Ellipse(left + 7, 62, left + 19, 74);
    }
    return bmp;
}

TBitmap SystemButton(int which)
{
    TBitmap bmp = Blank(12, 11);
    TCanvas& c = *bmp.Canvas();
    switch (which) {
    case 20:
        Box(c, 2, 7, 9, 9, kInk);
        break;  // minimise
    case 21:
        Box(c, 1, 1, 10, 10, kInk);
        Box(c, 2, 3, 9, 9, kKey);
        break;  // maximise
    case 22:    // restore
        Box(c, 3, 0, 11, 7, kInk);
        Box(c, 4, 2, 10, 6, kKey);
        Box(c, 0, 3, 8, 10, kInk);
        Box(c, 1, 5, 7, 9, kKey);
        break;
    case 23:  // close
        Fill(c, kInk);
        for (int i = 0; i < 8; ++i) {
            c.FillRect(Rect(2 + i, 1 + i, 4 + i, 2 + i));
            c.FillRect(Rect(8 - i, 1 + i, 10 - i, 2 + i));
        }
        break;
    }
    return bmp;
}

// The left column's five buttons: lobby, games, chat, record, help.
TBitmap SideButton(int which)
{
    TBitmap bmp = Blank(24, 24);
    TCanvas& c = *bmp.Canvas();
    switch (which) {
    case 1:
        MiniBoard(c, 4, 0x5AA8D8, 0x2A4A60, 0x202020, 0xF4F4F4);
        break;
    case 2:
        Fill(c, 0x202020);
        c.Ellipse(3, 3, 15, 15);
        Fill(c, 0xF4F4F4);
        c.Pen().SetColor(0x606060);
        c.Ellipse(9, 9, 21, 21);
        break;
    case 3:
        Box(c, 2, 4, 22, 17, 0xC08040);
        Poly(c, {{6, 16}, {6, 21}, {11, 16}}, 0xC08040);
        break;
    case 4:
        Box(c, 5, 2, 19, 22, 0x606060);
        Box(c, 6, 3, 18, 21, 0xFFFFFF);
        for (int i = 0; i < 5; ++i) Box(c, 8, 6 + i * 3, 16, 7 + i * 3, 0x808080);
        break;
    case 5:
        Fill(c, 0xC07030);
        c.Ellipse(2, 2, 22, 22);
        Box(c, 11, 6, 13, 14, 0xFFFFFF);
        Box(c, 11, 16, 13, 18, 0xFFFFFF);
        break;
    }
    return bmp;
}

// The point button's glyph: a gold coin.
TBitmap Coin()
{
    TBitmap bmp = Blank(24, 24);
    TCanvas& c = *bmp.Canvas();
    Fill(c, 0x1C8CC8);
    c.Ellipse(2, 2, 22, 22);
    Fill(c, 0x30C0F0);
    c.Ellipse(4, 4, 20, 20);
    Box(c, 11, 7, 13, 17, 0x1C8CC8);
    return bmp;
}

// "Next" and "WhoWin": a forward arrow.
TBitmap Forward()
{
    TBitmap bmp = Blank(16, 16);
    TCanvas& c = *bmp.Canvas();
    Box(c, 2, 6, 9, 10, kInk);
    Poly(c, {{8, 2}, {14, 8}, {8, 14}}, kInk);
    return bmp;
}

// The lobby's "View" button: an eye.
TBitmap Eye()
{
    TBitmap bmp = Blank(16, 16);
    TCanvas& c = *bmp.Canvas();
    Fill(c, kInk);
    c.Ellipse(0, 3, 16, 13);
    Fill(c, 0xFFFFFF);
    c.Ellipse(1, 4, 15, 12);
    Fill(c, 0xB06020);
    c.Ellipse(5, 4, 11, 12);
    Fill(c, 0x101010);
    c.Ellipse(7, 6, 9, 10);
    return bmp;
}

}  // namespace

bool HasGlyph(int n)
{
    return n == 0 || (n >= 1 && n <= 5) || (n >= 20 && n <= 24) || (n >= 29 && n <= 31) ||
        (n >= 50 && n <= 55);
}

TBitmap MakeGlyph(int n)
{
    if (n == 0) return PrisonerBox();
    if (n >= 1 && n <= 5) return SideButton(n);
    if (n >= 20 && n <= 23) return SystemButton(n);
    if (n == 24) return Eye();
    if (n == 29) return Forward();
    if (n == 30) return TabStrip();
    if (n == 31) return Coin();
    if (n >= 50 && n <= 55) return Navigation(n - 50);
    return TBitmap();
}

}  // namespace pictures
