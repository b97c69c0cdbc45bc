/*
 * Draws the 16 x 16 small icons in code and hands out indexes into them. Each picture starts from
 * Blank, a bitmap filled with a magenta key colour marked as transparent, and is built from framed
 * boxes, ellipses and lines. SmallIcons adds them to one shared list on first call, in the order
 * of TIconIndex. DriveIcon and SmallIconIndex map a drive kind or a path to that index.
 */
#include "setup/Icons.h"

#include <sys/stat.h>

#include "platform/graphics/Canvas.h"

namespace {

// Pixels left in or painted with this colour show through, because Blank sets it as the fixed
// transparent colour.
constexpr TColor kBack = RGB(255, 0, 255);  // transparent

TBitmap Blank()
{
    TBitmap b(16, 16, pf24bit);
    TCanvas* c = b.Canvas();
    c->Brush().SetColor(kBack);
    c->FillRect(TRect{0, 0, 16, 16});
    b.SetTransparentMode(tmFixed);
    b.SetTransparentColor(kBack);
    return b;
}

void Box(TCanvas* c, TRect r, TColor fill, TColor frame)
{
    c->Brush().SetColor(fill);
    c->FillRect(r);
    c->Brush().SetColor(frame);
    c->FrameRect(r);
}

TBitmap Folder(bool open)
{
    TBitmap b = Blank();
    TCanvas* c = b.Canvas();
    Box(c, TRect{1, 3, 7, 6}, RGB(240, 200, 80), RGB(128, 96, 0));
    Box(c, TRect{1, 5, 15, 14}, RGB(255, 220, 100), RGB(128, 96, 0));
    if (open) Box(c, TRect{3, 8, 16, 14}, RGB(255, 240, 160), RGB(128, 96, 0));
    return b;
}

TBitmap Drive(TColor light)
{
    TBitmap b = Blank();
    TCanvas* c = b.Canvas();
    Box(c, TRect{1, 6, 15, 12}, RGB(192, 192, 192), RGB(64, 64, 64));
    Box(c, TRect{11, 8, 13, 10}, light, light);
    return b;
}

TBitmap Computer()
{
    TBitmap b = Blank();
    TCanvas* c = b.Canvas();
    Box(c, TRect{2, 1, 14, 10}, RGB(0, 128, 128), RGB(64, 64, 64));
    Box(c, TRect{5, 10, 11, 12}, RGB(192, 192, 192), RGB(64, 64, 64));
    Box(c, TRect{1, 12, 15, 15}, RGB(192, 192, 192), RGB(64, 64, 64));
    return b;
}

TBitmap Cdrom()
{
    TBitmap b = Blank();
    TCanvas* c = b.Canvas();
    c->Brush().SetColor(RGB(220, 220, 230));
    c->Pen().SetColor(RGB(64, 64, 64));
    c->Ellipse(1, 1, 15, 15);
    c->Brush().SetColor(kBack);
    // Filling the centre with the key colour punches the hole, so it shows as transparent.
    c->Ellipse(6, 6, 10, 10);
    return b;
}

TBitmap File()
{
    TBitmap b = Blank();
    TCanvas* c = b.Canvas();
    Box(c, TRect{3, 1, 13, 15}, RGB(255, 255, 255), RGB(64, 64, 64));
    c->Pen().SetColor(RGB(128, 128, 128));
    // Draws three text lines, at y = 4, 7 and 10.
    for (int y = 4; y < 13; y += 3) {
        c->MoveTo(5, y);
        c->LineTo(11, y);
    }
    return b;
}

TBitmap Parent()
{
    TBitmap b = Folder(false);
    TCanvas* c = b.Canvas();
    c->Pen().SetColor(RGB(0, 96, 0));
    c->MoveTo(8, 12);
    c->LineTo(8, 6);
    c->MoveTo(5, 9);
    c->LineTo(8, 6);
    c->LineTo(12, 10);
    return b;
}

}  // namespace

TImageList& SmallIcons()
{
    // The add order is the index: computer, then drive, removable and network (green, orange and
    // blue lights), CD, closed folder, open folder, file and parent. Reordering here shifts every
    // TIconIndex value.
    static TImageList list = [] {
        TImageList l(16, 16);
        l.Add(Computer());
        l.Add(Drive(RGB(0, 200, 0)));
        l.Add(Drive(RGB(255, 160, 0)));
        l.Add(Drive(RGB(0, 120, 255)));
        l.Add(Cdrom());
        l.Add(Folder(false));
        l.Add(Folder(true));
        l.Add(File());
        l.Add(Parent());
        return l;
    }();
    return list;
}

int DriveIcon(TDriveKind kind)
{
    switch (kind) {
    case DRIVE_REMOVABLE:
        return iiRemovable;
    case DRIVE_REMOTE:
        return iiNetwork;
    case DRIVE_CDROM:
        return iiCdrom;
    default:
        return iiDrive;
    }
}

int SmallIconIndex(const std::string& path)
{
    struct stat st { };
    // stat follows links, so a link to a folder gets the folder picture; a path that cannot be
    // stat'ed falls back to the file picture.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return iiFolder;
    return iiFile;
}
