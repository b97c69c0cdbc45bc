#pragma once
// TGoBoard: the rules engine behind every board the client shows. It holds the stones of
// one game on up to 19 lines, the linear list of moves (with a line end up to which Redo
// may replay), a log of every captured stone so that moves are taken back exactly, the
// prisoners, the numbering settings, and four events through which its owner redraws
// points and follows moves. Rules: occupancy, captures, simple ko, no suicide. It has no
// drawing and no timer; it is driven only by its owner's calls.
//
// Invariants (CheckConsistency): opponent = 3 - side to move; 0 <= move count <= 500;
// move count <= line end <= 500 after PlayMove; records 1..move count hold moves
// (x >= 0); the capture log's entries are ordered by their move count, each below the
// board's move count; stones and numbers lie on the board.
//
// Events are called only when set. Point events are given only while OnNumberedPoint is
// set (OnPoint then serves points that show no number); OnPoint alone reports removed
// stones. Mode 3 (free placement) gives no point events, no OnMessage, and places moves
// that are illegal as they are.

#include <cstdint>
#include <functional>
#include <string>

#include "board/GoBoardState.h"
#include "board/PointStack.h"

class TGoBoard;

// (Sender, Text): a refused move or nothing to take back, Text = " ".
using TGoMessageEvent = std::function<void(TGoBoard* Sender, const std::string& Text)>;
// (Sender, X, Colour, Number, Y): a point changed; Number 0 none, 1..500, or 501.
using TGoPointEvent =
    std::function<void(TGoBoard* Sender, int32_t X, uint8_t Colour, int32_t Number, int32_t Y)>;
// (Sender, Info, Flag, Forward): Flag 1 for moves and passes made in mode 3, else 0;
// Forward 1 for a move played or replayed, 0 for one taken back.
using TGoMoveEvent =
    std::function<void(TGoBoard* Sender, TMoveInfo& Info, uint8_t Flag, uint8_t Forward)>;

constexpr uint8_t GoModeNormal = 0;
constexpr uint8_t GoModeFree = 3;

// The Go board: rules, play, pass, undo and redo over one move list, and its events.
class TGoBoard {
public:
    // mode 0 normal, 3 free placement. Takes the numbering and the state's size, side to
    // move, move count, handicap, capture log, moves, stones and numbers; prisoners start
    // at 0; line end := move count; current point := record 0's point.
    TGoBoard(uint8_t mode, const TGoBoardState& state, const TBoardNumbering& numbering);
    TGoBoard(const TGoBoard&) = delete;
    TGoBoard& operator=(const TGoBoard&) = delete;

    TGoMessageEvent OnMessage;
    TGoPointEvent OnNumberedPoint;
    TGoPointEvent OnPoint;
    TGoMoveEvent OnMove;

    // --- rules -------------------------------------------------------------------------
    bool OnBoard(int32_t x, int32_t y) const;
    bool IsEmptyPoint(int32_t x, int32_t y) const;
    bool IsToMove(uint8_t colour) const { return colour == FSideToMove; }
    // Legality for the side to move at (x, y). Sets the current point and the ko point
    // (the single stone the move would capture); changes nothing else.
    bool IsLegal(int32_t x, int32_t y);
    // Plays (x, y) for the side to move or refuses it with OnMessage(" "). A refused move
    // changes nothing but the current and ko point; either way line end := move count.
    // Refused too: a move beyond the 500th, or one whose captures would overflow the log.
    // playArg is carried for callers and has no effect.
    void PlayMove(uint8_t playArg, int32_t x, int32_t y);
    void PlayMove(int32_t x, int32_t y) { PlayMove(0, x, y); }
    // Records a pass for the side to move; line end := move count. Refused (OnMessage)
    // beyond the 500th move. Returns whether it was recorded.
    bool Pass();
    // Takes the last move back; OnMessage(" ") and false when there is none.
    bool Undo();
    // Replays the stored move after the move count; true only when the count advanced.
    // A stored move that is illegal now is skipped without a message (false).
    bool Redo();

    int32_t MoveCount() const { return FMoveCount; }
    int32_t GetLineEnd() const { return FLineEnd; }
    // Clamped to 0..500.
    void SetLineEnd(int32_t lineEnd);
    // Point of the record at the move count (-1, 0 when none; 0, 0 for a pass) into x, y
    // and colour; returns the opponent, which is the colour that made the last move.
    uint8_t GetLastMove(int32_t& x, int32_t& y, uint8_t& colour) const;
    // Fills info from the current state; returns the side to move.
    uint8_t GetMoveInfo(TMoveInfo& info) const;
    void UpdateOpponent() { FOpponent = OtherColor(FSideToMove); }
    void SwapTurn();

    // --- life cycle and snapshots --------------------------------------------------------
    // Empty board of `size` lines; numbering, mode and events kept; no event called.
    void NewGame(int32_t size);
    // The variant is written as 0.
    void SaveState(TGoBoardState& state) const;
    // Takes size, side, prisoners, moves, handicap count, capture log, stones and numbers.
    // setLineEnd: line end := move count. markLast: OnNumberedPoint once for the last
    // move's point with the opponent colour and 501 (the grid is not changed); nothing for
    // a pass or an empty game. No other event.
    void RestoreState(const TGoBoardState& state, bool markLast, bool setLineEnd);
    // Takes side to move (and its opponent), handicap count, capture log, moves, stones and
    // numbers; keeps the board's move count, prisoners and size; line end := move count.
    void LoadPosition(const TGoBoardState& state);

    // --- numbering -----------------------------------------------------------------------
    void SetNumbering(const TBoardNumbering& numbering);
    void SetShowNumbers(uint8_t show) { FShowNumbers = show != 0; }
    TBoardNumbering GetNumbering() const;
    // grid[y][x] := the last move n (1..move count) at each point that still holds a stone;
    // then numbering := offset 1, first numbered move 1, shown.
    void GetNumberGrid(TNumberGrid& grid);
    // Next number := the displayed number of the latest move at (x, y) after the first
    // numbered move (0 when none); returns it.
    int32_t NumberOfStoneAt(int32_t x, int32_t y);
    // Stores count and variant; on 19, 13 or 9 lines with 2 <= count < 20 swaps the turn
    // and sets the Black stones of HandicapPoints with point events (no move recorded).
    void SetHandicap(int32_t count, uint8_t variant);
    // The same with the board's current variant (1 on a fresh board: third stone lower right).
    void SetHandicap(int32_t count) { SetHandicap(count, FHandicapVariant); }
    // A stone of a set-up position (a record's root), placed with a point event and no
    // move recorded; false, and nothing placed, once a move was made, off the board or
    // for a colour that is no stone. Captures nothing: the position is taken as given.
    bool SetupStone(int32_t x, int32_t y, uint8_t colour);

    // --- text codes ----------------------------------------------------------------------
    // ";B[pd]" for each move from..to (clamped to the stored moves); empty when to < from.
    // Here and in MovesToText a move has the colour it was played in.
    std::string MovesToSGF(int32_t from, int32_t to) const;
    // "PM" + number code + colour + x y y x letters + CR LF for each move 1..move count.
    std::string MovesToText() const;
    // Number codes of (first numbered + 1) and (count - first numbered), then the moves
    // after the first numbered move as x y letter pairs.
    std::string VariationToCode() const;

    // --- read access ---------------------------------------------------------------------
    uint8_t Mode() const { return FMode; }
    uint8_t BoardSize() const { return FBoardSize; }
    uint8_t SideToMove() const { return FSideToMove; }
    uint8_t Opponent() const { return FOpponent; }
    int32_t BlackPrisoners() const { return FBlackPrisoners; }
    int32_t WhitePrisoners() const { return FWhitePrisoners; }
    int32_t HandicapCount() const { return FHandicapCount; }
    uint8_t HandicapVariant() const { return FHandicapVariant; }
    int32_t CurrentX() const { return FCurX; }
    int32_t CurrentY() const { return FCurY; }
    int32_t KoX() const { return FKoX; }
    int32_t KoY() const { return FKoY; }
    int32_t NextNumber() const { return FNextNumber; }
    bool ShowNumbers() const { return FShowNumbers; }
    int32_t NumberOffset() const { return FNumberOffset; }
    int32_t FirstNumberedMove() const { return FFirstNumbered; }
    // Colour at (x, y); GoEmpty off the board.
    uint8_t Stone(int32_t x, int32_t y) const;
    // Numbers grid value at (x, y); 0 off the board.
    int32_t Number(int32_t x, int32_t y) const;
    const TStoneGrid& Stones() const { return FStones; }
    const TNumberGrid& Numbers() const { return FNumbers; }
    // Record n (0..500); the sentinel for n out of range.
    const TMoveRecord& MoveRecord(int32_t n) const;
    const TCaptureLog& CaptureLog() const { return FCaptureLog; }

    // Empty when the invariants hold, else a description of the first one broken.
    std::string CheckConsistency() const;

private:
    bool TestLegal();
    bool RecordPass(bool endLine);
    void PrepareNextNumber();
    void SetNumber(int32_t x, int32_t y, int32_t n);
    void SetStone(int32_t x, int32_t y, uint8_t colour);
    void PutStone(int32_t x, int32_t y, uint8_t colour);
    void RemoveStone(int32_t x, int32_t y);
    void RemoveCaptures();
    void RecordMove();
    void NotifyMove(uint8_t flag, uint8_t forward);
    bool HasLiberty(int32_t x, int32_t y, uint8_t colour);
    int32_t DisplayedNumber(int32_t n) const;
    void TakeState(const TGoBoardState& state);

    uint8_t FMode = GoModeNormal;
    uint8_t FOpponent = GoWhite;
    int32_t FCurX = 0, FCurY = 0;  // point examined or last played; 0, 0 after a pass
    int32_t FKoX = 0, FKoY = 0;    // single stone captured by the move examined, else 0, 0
    int32_t FNextNumber = 0;       // number written for the next stone placed
    uint8_t FSideToMove = GoBlack;
    int32_t FBlackPrisoners = 0;
    int32_t FWhitePrisoners = 0;
    uint8_t FHandicapVariant = 1;
    int32_t FHandicapCount = 0;
    int32_t FNumberOffset = 0;
    int32_t FLineEnd = 0;  // highest move number Redo may replay
    TCaptureLog FCaptureLog;
    TNumberGrid FNumbers{};
    TStack FCaptureStack;  // stones the move under test captures; empty between calls
    uint8_t FBoardSize = GoMaxSize;
    bool FShowNumbers = false;
    int32_t FFirstNumbered = 0;
    int32_t FMoveCount = 0;
    TMoveRecords FMoves{};
    TStoneGrid FStones{};

    // Flood-fill scratch: a point is visited in the current fill when its mark equals
    // FMarkGen, so no grid needs clearing per move.
    std::array<std::array<uint32_t, GoGridSize>, GoGridSize> FMark{};
    uint32_t FMarkGen = 0;
    TStack FFlood;
    void NewMarkGeneration();
};
