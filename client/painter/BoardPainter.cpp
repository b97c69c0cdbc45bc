/*
 * Draws the board in two ways. Repaint copies a cached bare board (texture, edges, grid and
 * watermark) row by row and then draws every occupied point, the coordinates and the evaluation.
 * The stone and mark setters change the painter's grids and redraw only the touched cells. All
 * drawing goes to the surface canvas returned by Target. Until SetBoardPixels gives CellSize_ a
 * value above 0, both whole and single-point drawing return early. The size and look setters drop
 * the cache, so the next repaint rebuilds it. A mouse-down stores the pressed point, and a release
 * on the same point becomes OnClick.
 */
#include "client/painter/BoardPainter.h"

#include <algorithm>
#include <cstdlib>

#include "board/MoveCodes.h"
#include "resources/pictures/Pictures.h"

namespace {

constexpr TColor kNavy = 0x800000;
constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kGreen = 0x008000;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kEvalOuter = 0x808080;
constexpr TColor kEvalInner = 0xC0C0C0;
constexpr TColor kTranslucentFallback = 0xD4D4CC;
// Where neither a texture nor a tile is given: the texture's own warm tone.
constexpr TColor kPlainWood = 0x64B4DC;

constexpr const char* kMarkFace = "굴림체";

// A canvas on a one-pixel bitmap, for measuring text while fitting fonts.
TCanvas& MeasureCanvas()
{
    // Created on first use and shared by every painter. FitFonts uses it only for text metrics, so
    // measuring never touches a visible surface.
    static TBitmap bitmap(1, 1);
    return *bitmap.Canvas();
}

// Star points of a board size: the crossing lines and the extra points.
struct StarTable {
    int lines;
    std::array<int, 3> crossing;              // 0 = unused
    std::array<std::array<int, 2>, 5> extra;  // {0, 0} = unused
};
// IsStarPoint looks up the row for the current line count, so sizes not listed (for example 11)
// have no star points. A point is a star when both its column and row are among the crossing
// values, or when it equals an extra pair. For 19 lines this gives the nine points 4, 10 and 16
// crossed with 4, 10 and 16.
constexpr StarTable kStars[] = {
    {19, {4, 10, 16}, {}},
    {15, {0, 0, 0}, {{{4, 4}, {4, 12}, {12, 4}, {12, 12}, {8, 8}}}},
    {13, {4, 10, 0}, {{{7, 7}}}},
    {9, {3, 7, 0}, {{{5, 5}}}},
    {7, {3, 5, 0}, {}},
    {5, {0, 0, 0}, {{{3, 3}}}},
};

}  // namespace

// Negative sizes become 0. A bitmap with a zero side is left unfilled, and BoardCanvas then
// returns null, so the painter draws nothing.
void TBitmapBoardSurface::SetBoardExtent(int width, int height)
{
    bitmap_.SetSize(std::max(width, 0), std::max(height, 0));
    if (bitmap_.Width() > 0 && bitmap_.Height() > 0) {
        TCanvas& c = *bitmap_.Canvas();
        c.Brush().SetColor(background_);
        c.Brush().SetStyle(bsSolid);
        c.FillRect(Rect(0, 0, bitmap_.Width(), bitmap_.Height()));
    }
}

// No size is derived here. CellSize_ stays 0, so Repaint and DrawPoint do nothing until
// SetBoardPixels.
TVeskGoPB::TVeskGoPB(IBoardSurface* surface, const TBitmap* edgeBitmap, const TBitmap* texture)
    : surface_(surface), texture_(texture), edgeBitmap_(edgeBitmap)
{ }

// ---------------------------------------------------------------- size and look

bool TVeskGoPB::SetBoardSize(int32_t lines)
{
    // A refused size keeps the cached bare board. The cell size does not follow a new line count
    // until the next SetBoardPixels.
    if (lines < 1 || lines > MaxLines) return false;
    if (lines != Lines_) bareBoardValid_ = false;
    Lines_ = lines;
    return true;
}

void TVeskGoPB::SetBoardPixels(int32_t pixels)
{
    if (pixels <= 0) return;
    // The second test catches a line count changed since the last call. With BoardPixels_ 190 and
    // 19 lines the cell is 10. After SetBoardSize(9), 190 / 9 gives 21, so the same pixel count is
    // laid out again.
    if (pixels == BoardPixels_ && BoardPixels_ / Lines_ == CellSize_) return;
    // The surface gets the requested pixels plus the edge, not the rounded-down board square.
    if (surface_) surface_->SetBoardExtent(pixels + EdgeWidth_, pixels + EdgeWidth_);
    // Integer division leaves the remainder unused: 400 pixels on 19 lines gives cell 21, margin
    // 10 and BoardPixels_ 399.
    CellSize_ = pixels / Lines_;
    Margin_ = CellSize_ / 2;
    bareBoardValid_ = false;
    BoardPixels_ = Lines_ * CellSize_;
    // Sprites of another size would be drawn misplaced; the owner normally loads them
    // first, but the diagram window loads only four of the six.
    if (CellSize_ >= kSpriteMinCell && CellSize_ <= kSpriteMaxCell) {
        bool loaded = true;
        for (const TBitmap& s : sprites_)
            loaded = loaded && s.Width() == CellSize_ && s.Height() == CellSize_;
        // One sprite of another size is enough to reload all six for the new cell.
        if (!loaded) LoadStoneSprites(CellSize_);
    }
    // Mark font sizes depend on the cell, so they are refitted before the repaint draws any marks.
    FitFonts();
    Repaint();
}

void TVeskGoPB::SetEdgeBitmap(const TBitmap* edgeBitmap, TColor coordColour, bool normalLook)
{
    edgeBitmap_ = edgeBitmap;
    CoordColour_ = coordColour;
    NormalLook_ = normalLook;
    bareBoardValid_ = false;
    Repaint();
}

void TVeskGoPB::SetTexture(const TBitmap* texture)
{
    // Unlike SetEdgeBitmap, this setter and the edge-width and watermark setters only drop the
    // cache; the change shows at the next repaint.
    texture_ = texture;
    bareBoardValid_ = false;
}

void TVeskGoPB::SetEdgeWidth(int32_t width)
{
    EdgeWidth_ = std::max(width, 0);
    bareBoardValid_ = false;
}

void TVeskGoPB::SetWatermarkBitmaps(const TBitmap* picture, const TBitmap* mask)
{
    watermarkPicture_ = picture;
    watermarkMask_ = mask;
    bareBoardValid_ = false;
}

void TVeskGoPB::SetWatermark(bool on)
{
    // Only a real change drops the cache.
    if (on != Watermark) bareBoardValid_ = false;
    Watermark = on;
}

bool TVeskGoPB::LoadStoneSprites(int32_t cell)
{
    // Out of range, nothing is loaded. The names are a kind prefix plus the cell size, in
    // TStoneSprite order: cell 21 loads bs21, ws21 and so on up to tm21.
    if (cell < kSpriteMinCell || cell > kSpriteMaxCell) return false;
    static constexpr const char* kNames[] = {"bs", "ws", "ts", "bm", "wm", "tm"};
    for (int i = 0; i < 6; ++i) LoadResourceBitmap(sprites_[i], kNames[i] + std::to_string(cell));
    return true;
}

void TVeskGoPB::FitFonts()
{
    // Text must fit in about two thirds of a cell; cell 30 gives a limit of 20. Each font starts
    // at size 18 and shrinks until its measurement fits. If even size 1 is too large, the loop
    // ends at 0, and DrawMark then draws nothing for marks of that kind.
    const int limit = CellSize_ - CellSize_ / 3;
    TCanvas& c = MeasureCanvas();
    auto fit = [&](const char* face, auto measure) {
        int size = 18;
        c.Font().SetName(face);
        c.Font().SetStyle(0);
        for (; size > 0; --size) {
            c.Font().SetSize(size);
            if (measure() <= limit) break;
        }
        return size;
    };
    // Three digits is the widest move number the width must hold.
    NumberSize_ = fit("Impact", [&] { return c.TextWidth("000"); });
    SymbolSize_ = fit("Times New Roman", [&] { return c.TextWidth("가"); });
    LetterSize_ = fit("Times New Roman", [&] { return c.TextHeight("H"); });
}

// ---------------------------------------------------------------- stones and marks

int32_t TVeskGoPB::Mark(int32_t x, int32_t y) const { return OnBoard(x, y) ? MarkGrid[y][x] : 0; }

uint8_t TVeskGoPB::Stone(int32_t x, int32_t y) const
{
    // Off-board reads return empty instead of indexing the grids.
    return OnBoard(x, y) ? StoneGrid[y][x] : GoEmpty;
}

bool TVeskGoPB::SetPoint(uint8_t stone, int32_t x, int32_t y, int32_t mark)
{
    if (!OnBoard(x, y) || stone > GoWhite) return false;
    StoneGrid[y][x] = stone;
    // A negative mark is stored as 0, keeping the no-negative invariant.
    MarkGrid[y][x] = std::max(mark, 0);
    DrawPoint(x, y);
    return true;
}

bool TVeskGoPB::ToggleMark(int32_t x, int32_t y, int32_t mark)
{
    if (!OnBoard(x, y)) return false;
    mark = std::max(mark, 0);
    // Any letter on any letter clears the point. Every other case replaces the mark; mark 0 clears
    // it and returns false.
    if (IsLetterMark(MarkGrid[y][x]) && IsLetterMark(mark)) {
        MarkGrid[y][x] = MarkNone;
        DrawPoint(x, y);
        return false;
    }
    MarkGrid[y][x] = mark;
    DrawPoint(x, y);
    return mark > 0;
}

void TVeskGoPB::DrawPointText(int32_t x, int32_t y, bool toggle, int32_t mark)
{
    if (!OnBoard(x, y)) return;
    // With toggle set but no mark present, the else branch runs, so a positive mark is placed. A
    // mark of 0 or less without a current mark changes nothing.
    if (toggle && MarkGrid[y][x] > 0) {
        MarkGrid[y][x] = MarkNone;
        DrawPoint(x, y);
    } else if (mark > 0) {
        MarkGrid[y][x] = mark;
        DrawPoint(x, y);
    }
}

void TVeskGoPB::SetMarks(const TMarkGrid& grid)
{
    // The whole 1..MaxLines grid is merged even when the board is smaller, but only on-board
    // points are drawn.
    for (int32_t y = 1; y <= MaxLines; ++y)
        for (int32_t x = 1; x <= MaxLines; ++x) {
            const int32_t now = MarkGrid[y][x];
            const int32_t next = std::max(grid[y][x], 0);
            int32_t result;
            bool draw;
            // Labels take precedence in either direction. A current move number 12 with an
            // incoming label is replaced, and a current label with an incoming 0 is cleared.
            if (next >= MarkLabelFirst || now >= MarkLabelFirst) {
                result = next;
                draw = true;
            } else if (now == MarkLastMove) {
                result = now;
                draw = false;
            } else if (now > 0) {
                result = now;
                draw = true;
            } else {
                // Drawn as a repaint would draw it, so the screen never disagrees with
                // the grid.
                result = next;
                draw = next > 0;
            }
            MarkGrid[y][x] = result;
            if (draw && OnBoard(x, y)) DrawPoint(x, y);
        }
}

void TVeskGoPB::ClearMarks()
{
    // Move numbers, the last-move mark and other marks below the label range stay.
    for (int32_t y = 1; y <= MaxLines; ++y)
        for (int32_t x = 1; x <= MaxLines; ++x)
            if (MarkGrid[y][x] >= MarkLabelFirst) {
                MarkGrid[y][x] = MarkNone;
                if (OnBoard(x, y)) DrawPoint(x, y);
            }
}

void TVeskGoPB::LoadMarks(const TGoBoardState& state)
{
    // Row 0 and column 0 are copied too but forced empty, as are stone values above 2, so the grid
    // keeps its invariants.
    for (int32_t y = 0; y <= MaxLines; ++y)
        for (int32_t x = 0; x <= MaxLines; ++x) {
            const uint8_t s = state.Stones[y][x];
            StoneGrid[y][x] = (x >= 1 && y >= 1 && s <= GoWhite) ? s : GoEmpty;
        }
    // Every mark goes, the last-move mark included, and one repaint replaces the per-point draws.
    MarkGrid = {};
    Repaint();
}

void TVeskGoPB::CopyNumberGrid(const TNumberGrid& grid)
{
    for (int32_t y = 1; y <= MaxLines; ++y)
        for (int32_t x = 1; x <= MaxLines; ++x) {
            // Values of 0 or less are stored as 0; only points of 1 or more are redrawn here.
            MarkGrid[y][x] = std::max(grid[y][x], 0);
            if (MarkGrid[y][x] >= 1 && OnBoard(x, y)) DrawPoint(x, y);
        }
}

void TVeskGoPB::ClearOverlay()
{
    for (int32_t y = 1; y <= MaxLines; ++y)
        for (int32_t x = 1; x <= MaxLines; ++x)
            if (MarkGrid[y][x] != MarkNone) {
                MarkGrid[y][x] = MarkNone;
                if (OnBoard(x, y)) DrawPoint(x, y);
            }
}

std::string TVeskGoPB::LabelsToCode()
{
    std::string labels;
    int32_t count = 0;
    // Only the current board is scanned, rows first. Each label adds its column letter, its row
    // letter and its value code, and the count is encoded in front once the scan ends.
    for (int32_t y = 1; y <= Lines_; ++y)
        for (int32_t x = 1; x <= Lines_; ++x)
            if (MarkGrid[y][x] >= MarkLabelFirst) {
                labels += static_cast<char>(CoordToLetter(x));
                labels += static_cast<char>(CoordToLetter(y));
                labels += EncodeNum2(MarkGrid[y][x]);
                ++count;
                // The labels are consumed: a second call returns a count of zero.
                MarkGrid[y][x] = MarkNone;
                DrawPoint(x, y);
            }
    return EncodeNum2(count) + labels;
}

// ---------------------------------------------------------------- evaluation

TEvalCounts TVeskGoPB::ShowEvaluation(const TEvalMap& map, bool draw)
{
    // The map is kept even when draw is false, so a later repaint with EvalShown set draws the
    // latest map.
    EvalCopy = map;
    if (draw) EvalShown = true;
    // Without drawing, there is no canvas and only the counts are computed.
    TCanvas* c = draw ? Target() : nullptr;
    TEvalCounts counts;
    for (int32_t y = 1; y <= Lines_; ++y)
        for (int32_t x = 1; x <= Lines_; ++x) {
            int32_t v = map[EvalIndex(y, x)];
            if (v < -5 || v > 5) v = 0;
            // A stone standing in the other side's sure area is dead: two points there.
            if (StoneGrid[y][x] == GoBlack && v < -2) v = -5;
            if (StoneGrid[y][x] == GoWhite && v > 2) v = 5;
            if (v == 0) continue;
            const int k = std::abs(v);
            const bool white = v < 0;
            if (c && CellSize_ > 0) DrawEvalSquare(*c, white, k, x, y);
            int32_t& territory = white ? counts.WhiteTerritory : counts.BlackTerritory;
            int32_t& thickness = white ? counts.WhiteThickness : counts.BlackThickness;
            // Kind 1 is drawn but counted nowhere. Kind 2 is thickness, 3 territory, 4 both, and 5
            // (a dead stone) two points of territory.
            switch (k) {
            case 2:
                thickness += 1;
                break;
            case 3:
                territory += 1;
                break;
            case 4:
                territory += 1;
                thickness += 1;
                break;
            case 5:
                territory += 2;
                break;
            default:
                break;
            }
        }
    return counts;
}

void TVeskGoPB::HideEvaluation()
{
    // With EvalShown cleared, the repaint restores the cells without the squares.
    EvalShown = false;
    Repaint();
}

// ---------------------------------------------------------------- mouse

bool TVeskGoPB::PointAt(int px, int py, int32_t& x, int32_t& y) const
{
    // Negative pixels are refused first, because integer division truncates toward zero: -5 would
    // otherwise land in column 1.
    if (CellSize_ <= 0 || px < 0 || py < 0) return false;
    // With cell 21, pixel 45 gives column 3. Pixels in the edge give columns past Lines_, which
    // OnBoard rejects.
    x = px / CellSize_ + 1;
    y = py / CellSize_ + 1;
    return OnBoard(x, y);
}

TPoint TVeskGoPB::PointCentre(int32_t x, int32_t y) const
{
    // With cell 21 and margin 10, point (1, 1) has its centre at (10, 10) and point (3, 1) at (52,
    // 10).
    return {(x - 1) * CellSize_ + Margin_, (y - 1) * CellSize_ + Margin_};
}

void TVeskGoPB::MouseDown(TMouseButton, int px, int py)
{
    int32_t x = 0, y = 0;
    if (PointAt(px, py, x, y)) {
        // The narrowing fits, because OnBoard limits the point to 1..19.
        PressedX = static_cast<uint8_t>(x);
        PressedY = static_cast<uint8_t>(y);
    } else {
        PressedX = PressedY = 0;
    }
}

void TVeskGoPB::MouseUp(TMouseButton button, int px, int py)
{
    int32_t x = 0, y = 0;
    // PressedX of 0 means the press was off the board, so no release can complete it.
    const bool same = PointAt(px, py, x, y) && PressedX != 0 && x == PressedX && y == PressedY;
    // One press gives at most one click.
    PressedX = PressedY = 0;
    if (same && OnClick) OnClick(button, x, y);
}

// ---------------------------------------------------------------- painting

TCanvas* TVeskGoPB::Target() { return surface_ ? surface_->BoardCanvas() : nullptr; }

bool TVeskGoPB::UsesSprites() const
{
    // Without sprites in range, or when any of the six is smaller than the cell, stones are drawn
    // as ellipses.
    if (CellSize_ < kSpriteMinCell || CellSize_ > kSpriteMaxCell) return false;
    for (const TBitmap& s : sprites_)
        if (s.Width() < CellSize_ || s.Height() < CellSize_) return false;
    return true;
}

void TVeskGoPB::HLine(TCanvas& c, int x1, int x2, int y, TColor colour)
{
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(colour);
    // A one-pixel-high fill with the brush; the +1 makes x2 inclusive.
    c.FillRect(Rect(x1, y, x2 + 1, y + 1));
}

void TVeskGoPB::VLine(TCanvas& c, int x, int y1, int y2, TColor colour)
{
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(colour);
    c.FillRect(Rect(x, y1, x + 1, y2 + 1));
}

void TVeskGoPB::Repaint()
{
    // The guard stops a nested whole-board draw while one is running.
    if (RepaintGuard) return;
    TCanvas* c = Target();
    if (!c || CellSize_ <= 0) return;
    RepaintGuard = true;
    // Zero means the bare board was already drawn straight onto a palette target, so no copy is
    // made.
    const int covered = PrepareBareBoard(*c);
    for (int32_t y = 1; y <= Lines_; ++y) {
        // A row of cells at a time, so its stones are drawn while its pixels are in cache.
        if (covered > 0) {
            const int top = (y - 1) * CellSize_;
            // The last row copies down to covered, taking in the bottom strip and corner. With 19
            // lines, cell 21 and edge 14, covered is 413, and the last row spans 378 to 413.
            const int bottom = y == Lines_ ? covered : y * CellSize_;
            c->BitBltBitmap(0, top, covered, bottom - top, bareBoard_, 0, top, SRCCOPY);
        }
        for (int32_t x = 1; x <= Lines_; ++x)
            if (StoneGrid[y][x] != GoEmpty || MarkGrid[y][x] > 0) DrawPoint(*c, x, y, false);
    }
    // The coordinates need more than 10 pixels of edge; the default is 14, and 0 removes them.
    if (EdgeWidth_ > 10) DrawCoordinates(*c);
    if (EvalShown) DrawEvaluation(*c);
    RepaintGuard = false;
}

void TVeskGoPB::DrawTexture(TCanvas& c, const TRect& area)
{
    const int tw = texture_ ? texture_->Width() : 0;
    const int th = texture_ ? texture_->Height() : 0;
    // With no texture, or one of zero size, the area is filled with a flat colour instead.
    if (tw <= 0 || th <= 0) {
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(kPlainWood);
        c.FillRect(area);
        return;
    }
    // Tile-aligned from the board's origin, wrapping at the texture's edges.
    for (int ty = (area.Top / th) * th; ty < area.Bottom; ty += th)
        for (int tx = (area.Left / tw) * tw; tx < area.Right; tx += tw) {
            TRect part;
            if (!IntersectRect(part, area, Bounds(tx, ty, tw, th))) continue;
            c.BitBltBitmap(part.Left, part.Top, part.Width(), part.Height(), *texture_,
                part.Left - tx, part.Top - ty, SRCCOPY);
        }
}

void TVeskGoPB::DrawWatermark(TCanvas& c, const TRect& area)
{
    // Drawing needs the switch and both bitmaps. The picture is the smaller of the two, centred on
    // the board, masked by AND and then painted by OR like the sprites. Only its part inside the
    // area is drawn, so one cell's redraw restores its own piece.
    if (!Watermark || !watermarkPicture_ || !watermarkMask_) return;
    const int w = std::min(watermarkPicture_->Width(), watermarkMask_->Width());
    const int h = std::min(watermarkPicture_->Height(), watermarkMask_->Height());
    if (w <= 0 || h <= 0) return;
    const TRect mark = Bounds((BoardPixels_ - w) / 2, (BoardPixels_ - h) / 2, w, h);
    TRect part;
    if (!IntersectRect(part, area, mark)) return;
    c.BitBltBitmap(part.Left, part.Top, part.Width(), part.Height(), *watermarkMask_,
        part.Left - mark.Left, part.Top - mark.Top, SRCAND);
    c.BitBltBitmap(part.Left, part.Top, part.Width(), part.Height(), *watermarkPicture_,
        part.Left - mark.Left, part.Top - mark.Top, SRCPAINT);
}

bool TVeskGoPB::EdgesDrawable() const
{
    // The minimum size covers every source pixel DrawEdges reads, up to (9, 11).
    return edgeBitmap_ && edgeBitmap_->Width() >= 10 && edgeBitmap_->Height() >= 12;
}

void TVeskGoPB::DrawEdges(TCanvas& c)
{
    if (!EdgesDrawable()) return;
    const TBitmap* e = edgeBitmap_;
    const int bp = BoardPixels_;
    // Right strip: its top from (3, 0), then source row 4 down the rest.
    c.BitBltBitmap(bp, 0, StripWidth, std::min(5, bp), *e, 3, 0, SRCCOPY);
    if (bp > 5) c.StretchBltBitmap(bp, 5, StripWidth, bp - 5, *e, 3, 4, StripWidth, 1, SRCCOPY);
    // Bottom strip: its left end from (0, 5), then source column 2 along the rest.
    c.BitBltBitmap(0, bp, std::min(3, bp), StripWidth, *e, 0, 5, SRCCOPY);
    // The bottom strip takes source rows 5 to 11: a three-column cap, then column 2 stretched
    // along. The corner square comes from (3, 5).
    if (bp > 3) c.StretchBltBitmap(3, bp, bp - 3, StripWidth, *e, 2, 5, 1, StripWidth, SRCCOPY);
    c.BitBltBitmap(bp, bp, StripWidth, StripWidth, *e, 3, 5, SRCCOPY);
    // The rest of the edge, where the coordinates go, in the strip's outer colour:
    // antialiased text drawn again over itself would darken at every repaint.
    if (EdgeWidth_ > StripWidth) {
        c.Brush().SetStyle(bsSolid);
        // The edge picture's far corner pixel gives the fill colour, so the strip and the
        // coordinate area meet without a seam.
        c.Brush().SetColor(static_cast<TColor>(e->GetPixel(9, 11)));
        const int outer = bp + EdgeWidth_;
        c.FillRect(Rect(bp + StripWidth, 0, outer, outer));
        c.FillRect(Rect(0, bp + StripWidth, bp + StripWidth, outer));
    }
}

void TVeskGoPB::DrawBackground(TCanvas& c)
{
    // Recomputed here so the cached bare board matches the current cell even if called before
    // SetBoardPixels has updated it.
    BoardPixels_ = Lines_ * CellSize_;
    const TRect board = Rect(0, 0, BoardPixels_, BoardPixels_);
    DrawTexture(c, board);
    DrawEdges(c);
    // The rim lines go over the texture's first row and column. The watermark comes last, over
    // both.
    HLine(c, 0, BoardPixels_ - 1, 0, EdgeLightColour);
    VLine(c, 0, 0, BoardPixels_ - 1, EdgeLightColour);
    DrawWatermark(c, board);
}

int TVeskGoPB::PrepareBareBoard(TCanvas& c)
{
    BoardPixels_ = Lines_ * CellSize_;
    const TBitmap* target = c.Bitmap();
    // Palette targets blend text and convert colours on their own: drawn directly.
    if (!target || target->BitsPerPixel() < 24) {
        DrawBackground(c);
        DrawGrid(c);
        return 0;
    }
    // The edges fill every pixel of their strips; without them only the board is ours.
    const int side = BoardPixels_ + std::max(StripWidth, EdgeWidth_);
    // The cache is rebuilt when dropped by a setter, when the side changes, or when the target's
    // pixel format differs, so one straight copy is enough.
    if (!bareBoardValid_ || bareBoard_.Width() != side ||
        bareBoard_.PixelFormat() != target->PixelFormat()) {
        bareBoard_.SetPixelFormat(target->PixelFormat());
        bareBoard_.SetSize(side, side);
        DrawBackground(*bareBoard_.Canvas());
        DrawGrid(*bareBoard_.Canvas());
        bareBoardValid_ = true;
    }
    // Without drawable edges only the board square is copied, and the target keeps whatever lies
    // beyond it.
    return EdgesDrawable() ? side : BoardPixels_;
}

void TVeskGoPB::DrawGrid(TCanvas& c)
{
    // Every line runs to the last line's centre inclusive, so the far corner is whole
    // for odd cells too.
    const int last = (Lines_ - 1) * CellSize_ + Margin_;
    for (int i = 0; i < Lines_; ++i) {
        const int p = i * CellSize_ + Margin_;
        HLine(c, Margin_, last, p, GridColour);
        VLine(c, p, Margin_, last, GridColour);
    }
    for (int32_t y = 1; y <= Lines_; ++y)
        for (int32_t x = 1; x <= Lines_; ++x)
            if (IsStarPoint(x, y)) {
                const TPoint p = PointCentre(x, y);
                DrawStar(c, p.X, p.Y);
            }
}

bool TVeskGoPB::IsStarPoint(int32_t x, int32_t y) const
{
    for (const StarTable& t : kStars) {
        if (t.lines != Lines_) continue;
        bool onX = false, onY = false;
        for (int v : t.crossing) {
            if (v == 0) continue;
            onX = onX || v == x;
            onY = onY || v == y;
        }
        if (onX && onY) return true;
        for (const auto& e : t.extra)
            if (e[0] != 0 && e[0] == x && e[1] == y) return true;
        // Only the matching size is consulted; the search stops there.
        return false;
    }
    return false;
}

void TVeskGoPB::DrawStar(TCanvas& c, int cx, int cy)
{
    // A small disc of horizontal runs: wider on cells larger than the line count.
    const int reach = CellSize_ > Lines_ ? 2 : 1;
    for (int i = -reach; i <= reach; ++i) {
        const int half = reach + 1 - std::abs(i);
        HLine(c, cx - half, cx + half, cy + i, GridColour);
    }
}

void TVeskGoPB::DrawCoordinates(TCanvas& c)
{
    const int cell = CellSize_;
    c.Font().SetName(cell >= 20 ? "Times New Roman" : "MS Serif");
    c.Font().SetStyle(0);
    // Cells up to 14 get size 6, up to 24 size 7, up to 29 size 8, and larger ones size 9.
    c.Font().SetSize(cell <= 14 ? 6 : cell <= 24 ? 7 : cell <= 29 ? 8 : 9);
    c.Font().SetColor(CoordColour_);
    c.SetBkMode(TRANSPARENT);
    for (int r = 0; r < Lines_; ++r) {
        std::string text = std::to_string(r + 1);
        // One-digit numbers get a leading space so they line up with two-digit ones.
        if (text.size() < 2) text.insert(text.begin(), ' ');
        // The numbers sit 2 pixels right of the board, each centred on its row.
        c.TextOut(BoardPixels_ + 2, r * cell + (cell - c.TextHeight(text)) / 2 + 1, text);
    }
    // The letters sit that far below the board, raised only as much as keeps their
    // baseline inside the edge, so the larger sizes are not cut off at the bottom.
    const int ascent = c.GetTextMetrics().tmAscent;
    // For example, board 399, edge 14, ascent 12 and the normal look give min(403, 401), so the
    // letters sit at 401.
    const int letterTop =
        std::min(BoardPixels_ + (NormalLook_ ? 4 : 2), BoardPixels_ + EdgeWidth_ - ascent);
    for (int col = 0; col < Lines_; ++col) {
        // The letters run on from 'A' without gaps, one per column.
        const std::string text(1, static_cast<char>('A' + col));
        c.TextOut(col * cell + (cell - c.TextWidth(text)) / 2 + 1, letterTop, text);
    }
}

void TVeskGoPB::DrawPoint(int32_t x, int32_t y)
{
    // The single-point path the setters use: it checks the point, the canvas and the cell size
    // that whole repaints check.
    if (!OnBoard(x, y)) return;
    TCanvas* c = Target();
    if (!c || CellSize_ <= 0) return;
    DrawPoint(*c, x, y, true);
}

void TVeskGoPB::DrawCellBackground(TCanvas& c, int32_t x, int32_t y)
{
    const int cell = CellSize_;
    const TRect r = Bounds((x - 1) * cell, (y - 1) * cell, cell, cell);
    DrawTexture(c, r);
    DrawWatermark(c, r);
    const TPoint p = PointCentre(x, y);
    // Lines through the centre, stopping at it on the board's outer lines.
    HLine(c, x == 1 ? p.X : r.Left, x == Lines_ ? p.X : r.Right - 1, p.Y, GridColour);
    VLine(c, p.X, y == 1 ? p.Y : r.Top, y == Lines_ ? p.Y : r.Bottom - 1, GridColour);
    if (IsStarPoint(x, y)) DrawStar(c, p.X, p.Y);
    // The texture has just covered the rim, so the first row and column draw it again.
    if (y == 1) HLine(c, r.Left, r.Right - 1, 0, EdgeLightColour);
    if (x == 1) VLine(c, 0, r.Top, r.Bottom - 1, EdgeLightColour);
}

void TVeskGoPB::DrawPoint(TCanvas& c, int32_t x, int32_t y, bool rebuildCell)
{
    // The cell is rebuilt even under a stone: the sprite's mask leaves the corners, and
    // an earlier mark's text could show there.
    if (rebuildCell) DrawCellBackground(c, x, y);
    // The mark is drawn after the stone so it shows on top.
    if (StoneGrid[y][x] != GoEmpty) DrawStone(c, x, y, StoneGrid[y][x]);
    if (MarkGrid[y][x] > 0) DrawMark(c, x, y, MarkGrid[y][x]);
}

void TVeskGoPB::DrawStone(TCanvas& c, int32_t x, int32_t y, uint8_t stone)
{
    const int cell = CellSize_;
    const int left = (x - 1) * cell, top = (y - 1) * cell;
    // The fallback fills the cell's bounding circle, with the pen in the stone colour so no
    // outline differs.
    if (!UsesSprites()) {
        const TColor colour = stone == GoBlack ? clBlack : clWhite;
        c.Pen().SetColor(colour);
        c.Pen().SetStyle(psSolid);
        c.Brush().SetColor(colour);
        c.Brush().SetStyle(bsSolid);
        c.Ellipse(left, top, left + cell, top + cell);
        return;
    }
    const bool black = stone == GoBlack;
    // The mask's AND cuts out the stone's shape and the sprite's OR paints it; pixels outside the
    // mask keep the rebuilt cell.
    c.BitBltBitmap(left, top, cell, cell,
        Sprite(black ? TStoneSprite::BlackMask : TStoneSprite::WhiteMask), 0, 0, SRCAND);
    c.BitBltBitmap(left, top, cell, cell,
        Sprite(black ? TStoneSprite::BlackStone : TStoneSprite::WhiteStone), 0, 0, SRCPAINT);
}

void TVeskGoPB::DrawLastMove(TCanvas& c, int32_t x, int32_t y)
{
    // The triangle's height comes from the cell. Cell 21 gives 6: five rows of widths 1, 3, 5, 7
    // and 9, starting 3 pixels above the centre. Cells below 7 get no triangle.
    const int g = (CellSize_ - 1) / 3;
    if (g < 2) return;
    TPoint p = PointCentre(x, y);
    // On even cells the drawing centre moves one pixel up and left.
    if (CellSize_ % 2 == 0) {
        p.X -= 1;
        p.Y -= 1;
    }
    // Navy on a white stone, yellow elsewhere.
    const TColor colour = StoneGrid[y][x] == GoWhite ? kNavy : kYellow;
    for (int k = 0; k < g - 1; ++k) HLine(c, p.X - k, p.X + k, p.Y + k - g / 2, colour);
}

void TVeskGoPB::DrawMark(TCanvas& c, int32_t x, int32_t y, int32_t m)
{
    if (m == MarkLastMove) {
        DrawLastMove(c, x, y);
        return;
    }
    if (IsEvalMark(m)) {
        DrawEvalSquare(c, m == MarkEvalWhite, 3, x, y);
        return;
    }

    std::string text;
    int size = 0;
    bool bold = CellSize_ >= 20 || m >= MarkLetterFirst;
    if (IsMoveNumberMark(m)) {
        text = std::to_string(m);
        // Fewer digits get larger text: 7 takes NumberSize_ + 3, 42 takes + 2 and 123 takes + 1.
        size = NumberSize_ + (m < 10 ? 3 : m < 100 ? 2 : 1);
    } else if (IsLetterMark(m)) {
        text = std::string(1, static_cast<char>(m - 535));
        size = LetterSize_;
    } else if (IsSymbolMark(m)) {
        size = SymbolSize_;
    } else if (IsTextMark(m)) {
        size = NumberSize_ <= 7 ? NumberSize_ + 1 : NumberSize_;
        bold = false;
    } else {
        return;  // values between the kinds and from 750 on show nothing
    }
    if (size <= 0) return;

    const int cell = CellSize_;
    const TRect r = Bounds((x - 1) * cell, (y - 1) * cell, cell, cell);
    // Text takes the opposite colour of the stone under it, and navy on bare points unless set
    // below.
    TColor colour = kNavy;
    switch (StoneGrid[y][x]) {
    case GoBlack:
        colour = clWhite;
        break;
    case GoWhite:
        colour = clBlack;
        break;
    default:
        if (m >= MarkTextFirst) {
            if (UsesSprites()) {
                c.BitBltBitmap(
                    r.Left, r.Top, cell, cell, Sprite(TStoneSprite::TranslucentMask), 0, 0, SRCAND);
                c.BitBltBitmap(r.Left, r.Top, cell, cell, Sprite(TStoneSprite::TranslucentStone), 0,
                    0, SRCPAINT);
            } else {
                c.Pen().SetColor(kTranslucentFallback);
                c.Brush().SetColor(kTranslucentFallback);
                c.Brush().SetStyle(bsSolid);
                c.Ellipse(r);
            }
            // On an empty point, text-range marks sit on a translucent stone, their colour chosen
            // by groups of eight: 0 to 7 and 16 to 23 are green, 8 to 15 and 24 to 31 red, the
            // rest navy. For example, k 10 is red.
            const int k = m - MarkTextFirst;
            colour = (k <= 7 || (k >= 16 && k <= 23))           ? kGreen
                : ((k >= 8 && k <= 15) || (k >= 24 && k <= 31)) ? kRed
                                                                : kNavy;
        } else {
            // The label reads on bare wood: the grid lines under it are left out.
            DrawTexture(c, r);
            DrawWatermark(c, r);
        }
        break;
    }
    if (text.empty()) return;
    c.Font().SetName(kMarkFace);
    c.Font().SetSize(size);
    c.Font().SetStyle(bold ? fsBold : 0);
    c.Font().SetColor(colour);
    c.SetBkMode(TRANSPARENT);
    const TSize extent = c.TextExtent(text);
    // Kept inside the cell, so that redrawing one point leaves nothing on its neighbours.
    const int saved = c.SaveDC();
    c.IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
    c.TextOut(r.Left + (cell - extent.cx) / 2, r.Top + (cell - extent.cy) / 2, text);
    c.RestoreDC(saved);
}

void TVeskGoPB::DrawEvalSquare(TCanvas& c, bool white, int kind, int32_t x, int32_t y)
{
    // The half size comes from the margin. Margin 20 gives 4 for kind 1, 5 for kind 2 and 5 for
    // kinds 3 to 5; the filled square is 2h + 1 pixels wide.
    int h = 0;
    switch (kind) {
    case 1:
        h = Margin_ / 5;
        break;
    case 2:
        h = Margin_ / 4;
        break;
    case 3:
    case 4:
    case 5:
        h = std::max(Margin_ / 3 - 1, 0);
        break;
    default:
        return;
    }
    const TPoint p = PointCentre(x, y);
    auto square = [&](int half) {
        return Rect(p.X - half, p.Y - half, p.X + half + 1, p.Y + half + 1);
    };
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(white ? clWhite : clBlack);
    c.FillRect(square(h));
    // Rings rather than filled rectangles, so the inner one is not painted over.
    c.Brush().SetColor(kind <= 2 ? kEvalOuter : kEvalInner);
    // Kinds 1 and 2 get one ring; kinds 3 to 5 get a second ring outside it.
    c.FrameRect(square(h + 1));
    if (kind >= 3) {
        c.Brush().SetColor(kEvalOuter);
        c.FrameRect(square(h + 2));
    }
}

// The kept map is redrawn through ShowEvaluation, and its counts are discarded.
void TVeskGoPB::DrawEvaluation(TCanvas&) { ShowEvaluation(EvalCopy, true); }

std::string TVeskGoPB::CheckConsistency() const
{
    // The checks run in order and return the first one broken.
    if (Lines_ < 1 || Lines_ > MaxLines) return "lines out of 1..19";
    if (CellSize_ < 0) return "negative cell size";
    if (Margin_ != CellSize_ / 2) return "margin is not half a cell";
    if (BoardPixels_ < 0) return "negative board pixels";
    // Row 0 and column 0 are included so that values left there are caught.
    for (int y = 0; y <= MaxLines; ++y)
        for (int x = 0; x <= MaxLines; ++x) {
            if (StoneGrid[y][x] > GoWhite) return "stone value above 2";
            if (MarkGrid[y][x] < 0) return "negative mark";
            if ((x == 0 || y == 0) && (StoneGrid[y][x] != GoEmpty || MarkGrid[y][x] != 0))
                return "value on the unused row or column 0";
        }
    return {};
}
