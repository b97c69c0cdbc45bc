/*
 * Builds, copies and restores the plain snapshots of a board. InitBoardState fills a record for an
 * empty game. TGoBoard's constructor, NewGame, RestoreState and LoadPosition each set their own
 * fields and then share TakeState for the capture log, moves, stones and numbers, and SaveState
 * writes the same parts back. Sizes, sides and counts read from a snapshot are clamped before they
 * can index a grid or the log. SetNumbering and GetNumbering move the numbering record in and out,
 * and GetNumberGrid rebuilds a numbers grid from the move list.
 */
#include "board/GoBoardState.h"

#include "board/GoBoard.h"

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Sizes beyond the grids would index past them; a snapshot is our own value, but a
// board must stay within its tables whatever it is handed.
uint8_t SaneSize(int32_t size) { return static_cast<uint8_t>(Clamp(size, 1, GoMaxSize)); }

// Anything but GoWhite becomes Black, GoEmpty included, so the opponent derived from it is always
// the other player colour.
uint8_t SaneSide(uint8_t side) { return side == GoWhite ? GoWhite : GoBlack; }

}  // namespace

void InitBoardState(int32_t size, TGoBoardState& state)
{
    state.BoardSize = SaneSize(size);
    state.SideToMove = GoBlack;
    state.BlackPrisoners = 0;
    state.WhitePrisoners = 0;
    state.HandicapCount = 0;
    state.HandicapVariant = 1;
    state.MoveCount = 0;
    state.CaptureLog.Count = 0;
    state.CaptureLog.Entries.fill(TCaptureEntry{});
    // Record 0 is filled too, so a board that takes this state starts with its current point at
    // (-1, 0).
    state.Moves.fill(TMoveRecord{0, -1, 0, 0, 0});
    ClearStoneGrid(state.Stones);
    for (auto& row : state.Numbers) {
        row.fill(0);
    }
}

void InitNumbering(TBoardNumbering& numbering) { numbering = TBoardNumbering{0, 0, 0}; }

void ClearStoneGrid(TStoneGrid& stones)
{
    for (auto& row : stones) {
        row.fill(GoEmpty);
    }
}

uint8_t OtherColor(uint8_t colour) { return colour == GoBlack ? GoWhite : GoBlack; }

// Prisoners are not read from the state and keep their initial 0; the numbering comes from its own
// record and does not depend on the state.
TGoBoard::TGoBoard(uint8_t mode, const TGoBoardState& state, const TBoardNumbering& numbering)
    : FMode(mode)
{
    SetNumbering(numbering);
    FBoardSize = SaneSize(state.BoardSize);
    FSideToMove = SaneSide(state.SideToMove);
    // A count beyond the records, such as 600, becomes 500, so FMoves[FMoveCount] stays in range.
    FMoveCount = Clamp(state.MoveCount, 0, GoMaxMoves);
    FHandicapCount = state.HandicapCount;
    FHandicapVariant = state.HandicapVariant;
    TakeState(state);
    FCurX = FMoves[0].X;
    FCurY = FMoves[0].Y;
    FOpponent = OtherColor(FSideToMove);
    FLineEnd = FMoveCount;
}

void TGoBoard::TakeState(const TGoBoardState& state)
{
    // Only the clamped number of log entries is copied, and the board's entries above Count keep
    // what they held before. Moves, stones and numbers are copied whole and are not checked.
    FCaptureLog.Count = Clamp(state.CaptureLog.Count, 0, GoMaxCaptures);
    for (int32_t i = 0; i < FCaptureLog.Count; ++i) {
        FCaptureLog.Entries[i] = state.CaptureLog.Entries[i];
    }
    FMoves = state.Moves;
    FStones = state.Stones;
    FNumbers = state.Numbers;
}

void TGoBoard::NewGame(int32_t size)
{
    // A fresh state is large; built once per call rather than on the stack of every caller.
    static thread_local TGoBoardState fresh;
    // InitBoardState rewrites every field of the reused record, so nothing from an earlier call on
    // this thread carries into the new game; it also clamps the size, e.g. 25 to 19 and 0 to 1.
    InitBoardState(size, fresh);
    FBlackPrisoners = 0;
    FWhitePrisoners = 0;
    FBoardSize = fresh.BoardSize;
    FSideToMove = fresh.SideToMove;
    FMoveCount = 0;
    FHandicapCount = fresh.HandicapCount;
    FHandicapVariant = fresh.HandicapVariant;
    TakeState(fresh);
    FCurX = FMoves[0].X;
    FCurY = FMoves[0].Y;
    FOpponent = OtherColor(FSideToMove);
    FLineEnd = FMoveCount;
}

void TGoBoard::SaveState(TGoBoardState& state) const
{
    state.BoardSize = FBoardSize;
    state.SideToMove = FSideToMove;
    state.BlackPrisoners = FBlackPrisoners;
    state.WhitePrisoners = FWhitePrisoners;
    state.HandicapCount = FHandicapCount;
    state.HandicapVariant = 0;
    state.MoveCount = FMoveCount;
    // Only the live log entries are written; the state's entries beyond Count keep whatever they
    // held.
    state.CaptureLog.Count = FCaptureLog.Count;
    for (int32_t i = 0; i < FCaptureLog.Count; ++i) {
        state.CaptureLog.Entries[i] = FCaptureLog.Entries[i];
    }
    state.Moves = FMoves;
    state.Stones = FStones;
    state.Numbers = FNumbers;
}

void TGoBoard::RestoreState(const TGoBoardState& state, bool markLast, bool setLineEnd)
{
    FSideToMove = SaneSide(state.SideToMove);
    // Prisoners are taken unclamped, and the handicap variant stays as the board has it.
    FBlackPrisoners = state.BlackPrisoners;
    FWhitePrisoners = state.WhitePrisoners;
    FBoardSize = SaneSize(state.BoardSize);
    FMoveCount = Clamp(state.MoveCount, 0, GoMaxMoves);
    FHandicapCount = state.HandicapCount;
    TakeState(state);
    // Without setLineEnd the board's previous line end is kept.
    if (setLineEnd) {
        FLineEnd = FMoveCount;
    }
    FOpponent = OtherColor(FSideToMove);
    // Only a stone can carry the mark: after a pass there is no point to report.
    if (markLast && FMoveCount > 0 && FMode != GoModeFree && OnNumberedPoint) {
        const TMoveRecord& last = FMoves[FMoveCount];
        // X > 0 leaves out both a pass (0, 0) and an empty record (-1).
        if (last.X > 0 && OnBoard(last.X, last.Y)) {
            OnNumberedPoint(this, last.X, FOpponent, GoLastMoveMark, last.Y);
        }
    }
}

// The board's move count is kept while its moves are replaced, and the line end is reset to that
// kept count.
void TGoBoard::LoadPosition(const TGoBoardState& state)
{
    FSideToMove = SaneSide(state.SideToMove);
    // The opponent follows the loaded side, so the turn stays consistent.
    FOpponent = OtherColor(FSideToMove);
    FHandicapCount = state.HandicapCount;
    TakeState(state);
    FLineEnd = FMoveCount;
}

void TGoBoard::SetNumbering(const TBoardNumbering& numbering)
{
    FNumberOffset = numbering.NumberOffset;
    FFirstNumbered = numbering.FirstNumberedMove;
    FShowNumbers = numbering.ShowNumbers != 0;
}

TBoardNumbering TGoBoard::GetNumbering() const
{
    return TBoardNumbering{FNumberOffset, FFirstNumbered, FShowNumbers ? 1 : 0};
}

// Later moves overwrite earlier ones, so a point captured and played again shows its latest move:
// a stone played at move 5, taken, and replayed at move 12 gives 12. Stones that no move placed,
// such as set-up stones, stay 0.
void TGoBoard::GetNumberGrid(TNumberGrid& grid)
{
    for (auto& row : grid) {
        row.fill(0);
    }
    for (int32_t n = 1; n <= FMoveCount; ++n) {
        const TMoveRecord& m = FMoves[n];
        if (m.X > 0 && OnBoard(m.X, m.Y) && FStones[m.Y][m.X] != GoEmpty) {
            grid[m.Y][m.X] = n;
        }
    }
    // With offset 1 and first numbered move 1, every move n from 2 on shows n - 1 + 1 = n, the
    // same value the grid holds.
    FNumberOffset = 1;
    FFirstNumbered = 1;
    FShowNumbers = true;
}
