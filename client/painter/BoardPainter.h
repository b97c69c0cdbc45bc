#pragma once
// TVeskGoPB: the board painter. It draws a Go board of 1..19 lines into the canvas of
// a paint box: the tiled wooden texture, the edge strips with coordinates, the grid and
// star points, stones from sprites (AND with the mask, OR with the sprite) or as
// ellipses outside the sprite sizes, move numbers, letters and other marks, the
// last-move triangle, a centred watermark and the estimator's evaluation squares. It
// turns a mouse release over the pressed point into a board click.
//
// The painter keeps its own copy of the stones and marks; its owner keeps it in step
// through the board's point events. A single point is redrawn alone (its cell rebuilt
// from the texture, the grid, the stone and the mark); the whole board only on size,
// look, watermark and evaluation changes and on a paint request.
//
// Invariants (CheckConsistency): 1 <= Lines <= 19; CellSize >= 0 (0 until the first
// SetBoardPixels); Margin = CellSize div 2; stones are 0, 1 or 2; the mark grid holds
// no negative value and nothing on row or column 0; points outside 1..Lines are never
// drawn. BoardPixels is Lines x CellSize after every size change and repaint.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "board/EvalBoard.h"
#include "board/GoBoardState.h"
#include "client/painter/MarkValues.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Messages.h"

// What the painter needs of the control it draws on: the canvas to draw into (the
// paint box's, valid outside a paint pass too) and a way to size the control.
class IBoardSurface {
public:
    virtual ~IBoardSurface() = default;
    // nullptr while there is nothing to draw on.
    virtual TCanvas* BoardCanvas() = 0;
    virtual void SetBoardExtent(int width, int height) = 0;
};

// A surface over a bitmap of its own: for tests, benchmarks and off-screen snapshots.
class TBitmapBoardSurface : public IBoardSurface {
public:
    // Pixels the board does not cover (beyond the edge strips) are filled with this.
    explicit TBitmapBoardSurface(TColor background = 0x9B9695) : background_(background) { }
    TCanvas* BoardCanvas() override { return bitmap_.Width() > 0 ? bitmap_.Canvas() : nullptr; }
    void SetBoardExtent(int width, int height) override;
    TBitmap& Bitmap() { return bitmap_; }
    void SetBackground(TColor colour) { background_ = colour; }

private:
    TBitmap bitmap_{0, 0};
    TColor background_;
};

// (Button, X, Y): a release over the pressed point; X and Y from 1.
using TBoardClickEvent = std::function<void(TMouseButton Button, int32_t X, int32_t Y)>;

// The four counts of ShowEvaluation.
struct TEvalCounts {
    int32_t BlackTerritory = 0;
    int32_t BlackThickness = 0;
    int32_t WhiteThickness = 0;
    int32_t WhiteTerritory = 0;
    friend bool operator==(const TEvalCounts&, const TEvalCounts&) = default;
};

enum class TStoneSprite {
    BlackStone,
    WhiteStone,
    TranslucentStone,
    BlackMask,
    WhiteMask,
    TranslucentMask
};

// The board painter: draws a Go board, stones, numbers and marks on a surface.
class TVeskGoPB {
public:
    static constexpr int32_t MaxLines = GoMaxSize;
    static constexpr int32_t DefaultEdgeWidth = 14;
    static constexpr int32_t StripWidth = 7;  // each edge strip, right and bottom
    static constexpr TColor NormalCoordColour = 0x808080;
    static constexpr TColor ReviewCoordColour = 0xFFFFFF;
    static constexpr TColor GridColour = 0x010101;
    static constexpr TColor EdgeLightColour = 0xA2DAFB;  // the board's top and left rim

    // Draws on surface (not owned, may be null) with the edge and texture bitmaps of
    // the owner (not owned; they must outlive the painter or be replaced first).
    // Lines 19, EdgeWidth 14, BoardPixels 190, CellSize 0 until SetBoardPixels.
    TVeskGoPB(IBoardSurface* surface, const TBitmap* edgeBitmap, const TBitmap* texture);
    TVeskGoPB(const TVeskGoPB&) = delete;
    TVeskGoPB& operator=(const TVeskGoPB&) = delete;

    TBoardClickEvent OnClick;

    // --- size and look ---------------------------------------------------------------
    // 1..19; other values are refused (false) and change nothing.
    bool SetBoardSize(int32_t lines);
    // The board square becomes `pixels` (the paint box pixels + EdgeWidth); nothing when
    // pixels <= 0 or nothing would change. Loads the sprites of the new cell size from
    // the resources when they are not that size already, then repaints.
    void SetBoardPixels(int32_t pixels);
    // The edge strip picture and the coordinate colour of a look; repaints.
    void SetEdgeBitmap(const TBitmap* edgeBitmap, TColor coordColour, bool normalLook);
    void SetTexture(const TBitmap* texture);
    // Width of the edge around the board (0 in the diagram window: no strips, no
    // coordinates); takes effect at the next SetBoardPixels or Repaint.
    void SetEdgeWidth(int32_t width);
    // The watermark picture and its mask (owner's bitmaps, may be null).
    void SetWatermarkBitmaps(const TBitmap* picture, const TBitmap* mask);
    // Switching the watermark does not repaint; the owner repaints (as it does).
    void SetWatermark(bool on);
    bool WatermarkOn() const { return Watermark; }
    // The six sprites of a cell size from the resources (10..59; false otherwise).
    bool LoadStoneSprites(int32_t cell);
    TBitmap& Sprite(TStoneSprite which) { return sprites_[static_cast<int>(which)]; }
    void SetSurface(IBoardSurface* surface) { surface_ = surface; }

    // --- stones and marks ------------------------------------------------------------
    // Stores stone (0..2) and mark and draws the point. Refused (false) for a point
    // outside 1..Lines or a stone above 2; a negative mark is taken as none.
    bool SetPoint(uint8_t stone, int32_t x, int32_t y, int32_t mark);
    // A letter on a letter removes it (false); otherwise stores mark and redraws the
    // point; true when a mark was placed. False outside the board.
    bool ToggleMark(int32_t x, int32_t y, int32_t mark);
    // toggle with a mark on the point: the mark is removed; else a mark above 0 is set.
    void DrawPointText(int32_t x, int32_t y, bool toggle, int32_t mark);
    TMarkGrid GetMarks() const { return MarkGrid; }
    // Merges a grid: a label (600 and above) new or current wins; else a current
    // last-move mark or move number stays; else the new value is taken.
    void SetMarks(const TMarkGrid& grid);
    // Removes every label (600 and above) and redraws those points.
    void ClearMarks();
    TStoneGrid GetStones() const { return StoneGrid; }
    // The stones of a snapshot, no marks; repaints.
    void LoadMarks(const TGoBoardState& state);
    // Takes a number grid as marks and draws every value of 1 or more.
    void CopyNumberGrid(const TNumberGrid& grid);
    // Drops every mark and redraws the points that showed one.
    void ClearOverlay();
    // The labels as a diagram label code (count, then column, row and value codes per
    // label, rows first); the labels are removed from the board.
    std::string LabelsToCode();
    int32_t Mark(int32_t x, int32_t y) const;
    uint8_t Stone(int32_t x, int32_t y) const;

    // --- evaluation ------------------------------------------------------------------
    // Keeps the map, draws it when asked (and keeps it drawn on repaints) and returns
    // the counts. Values outside -5..5 count as 0.
    TEvalCounts ShowEvaluation(const TEvalMap& map, bool draw);
    void HideEvaluation();
    bool EvaluationShown() const { return EvalShown; }

    // --- painting and mouse ----------------------------------------------------------
    void Repaint();
    // The paint box's handlers.
    void Paint() { Repaint(); }
    void MouseDown(TMouseButton button, int x, int y);
    void MouseUp(TMouseButton button, int x, int y);

    // --- read access -----------------------------------------------------------------
    int32_t Lines() const { return Lines_; }
    int32_t CellSize() const { return CellSize_; }
    int32_t BoardPixels() const { return BoardPixels_; }
    int32_t Margin() const { return Margin_; }
    int32_t EdgeWidth() const { return EdgeWidth_; }
    bool NormalLook() const { return NormalLook_; }
    TColor CoordColour() const { return CoordColour_; }
    int32_t NumberSize() const { return NumberSize_; }
    int32_t LetterSize() const { return LetterSize_; }
    int32_t SymbolSize() const { return SymbolSize_; }
    // The point under a pixel of the paint box; false outside the board.
    bool PointAt(int px, int py, int32_t& x, int32_t& y) const;
    // Pixel of a point's centre (the grid crossing).
    TPoint PointCentre(int32_t x, int32_t y) const;

    // Empty when the invariants hold, else the first one broken.
    std::string CheckConsistency() const;

private:
    bool OnBoard(int32_t x, int32_t y) const
    {
        return x >= 1 && x <= Lines_ && y >= 1 && y <= Lines_;
    }
    bool UsesSprites() const;
    bool IsStarPoint(int32_t x, int32_t y) const;
    void FitFonts();
    void DrawBackground(TCanvas& c);
    // Draws the bare board on palette targets and returns 0; else makes sure the cached
    // one is current and returns the side of the square to copy from it.
    int PrepareBareBoard(TCanvas& c);
    bool EdgesDrawable() const;
    void DrawEdges(TCanvas& c);
    void DrawTexture(TCanvas& c, const TRect& area);
    void DrawWatermark(TCanvas& c, const TRect& area);
    void DrawGrid(TCanvas& c);
    void DrawStar(TCanvas& c, int cx, int cy);
    void DrawCoordinates(TCanvas& c);
    void DrawPoint(int32_t x, int32_t y);
    void DrawPoint(TCanvas& c, int32_t x, int32_t y, bool rebuildCell);
    void DrawCellBackground(TCanvas& c, int32_t x, int32_t y);
    void DrawStone(TCanvas& c, int32_t x, int32_t y, uint8_t stone);
    void DrawMark(TCanvas& c, int32_t x, int32_t y, int32_t m);
    void DrawLastMove(TCanvas& c, int32_t x, int32_t y);
    void DrawEvalSquare(TCanvas& c, bool white, int kind, int32_t x, int32_t y);
    void DrawEvaluation(TCanvas& c);
    void HLine(TCanvas& c, int x1, int x2, int y, TColor colour);  // x1..x2 inclusive
    void VLine(TCanvas& c, int x, int y1, int y2, TColor colour);
    TCanvas* Target();

    // Fields, in the order the painter has always kept them.
    uint8_t PressedX = 0, PressedY = 0;  // point of the last mouse-down, 0 none
    int32_t Lines_ = MaxLines;
    TMarkGrid MarkGrid{};
    IBoardSurface* surface_ = nullptr;
    const TBitmap* texture_ = nullptr;
    const TBitmap* edgeBitmap_ = nullptr;
    std::array<TBitmap, 6> sprites_;
    int32_t NumberSize_ = 0, LetterSize_ = 0, SymbolSize_ = 0;
    int32_t Margin_ = 0;
    TColor CoordColour_ = NormalCoordColour;
    TEvalMap EvalCopy{};
    const TBitmap* watermarkPicture_ = nullptr;
    const TBitmap* watermarkMask_ = nullptr;
    bool Watermark = false;
    bool RepaintGuard = false;  // set while the whole board is drawn
    bool NormalLook_ = true;
    int32_t CellSize_ = 0;
    int32_t BoardPixels_ = 190;
    int32_t EdgeWidth_ = DefaultEdgeWidth;
    bool EvalShown = false;
    TStoneGrid StoneGrid{};
    // The board without stones (texture, edges, grid, watermark) at the current size
    // and look: a repaint copies it instead of drawing it again. Every setter of an
    // input drops it, so an owner that changes one of its bitmaps in place sets it again.
    TBitmap bareBoard_{0, 0};
    bool bareBoardValid_ = false;
};
