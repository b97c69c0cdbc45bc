/*
 * Keeps a Go position and its move list, judges legality (captures, suicide, immediate ko
 * retakes), and plays, passes, undoes and redoes moves, reporting changes through the On*
 * callbacks. A move runs TestLegal, which fills FCaptureStack with the stones it would take, then
 * PrepareNextNumber, PutStone, RemoveCaptures, RecordMove and SwapTurn, in that order. Captured
 * stones are logged with the move count before their capture, which is how Undo finds and restores
 * them, and Redo replays the FMoves records Undo leaves, up to FLineEnd. In GoModeFree no point
 * events are sent and an illegal on-board move is still placed.
 */
#include "board/GoBoard.h"

#include <string>

namespace {

// Neighbours in the order captures are examined: left, right, up, down.
constexpr int32_t NeighbourDX[4] = {-1, 1, 0, 0};
constexpr int32_t NeighbourDY[4] = {0, 0, -1, 1};

}  // namespace

bool TGoBoard::OnBoard(int32_t x, int32_t y) const
{
    return x >= 1 && x <= FBoardSize && y >= 1 && y <= FBoardSize;
}

bool TGoBoard::IsEmptyPoint(int32_t x, int32_t y) const
{
    return OnBoard(x, y) && FStones[y][x] == GoEmpty;
}

uint8_t TGoBoard::Stone(int32_t x, int32_t y) const
{
    return OnBoard(x, y) ? FStones[y][x] : GoEmpty;
}

int32_t TGoBoard::Number(int32_t x, int32_t y) const { return OnBoard(x, y) ? FNumbers[y][x] : 0; }

// An index outside 0..GoMaxMoves yields record 0 rather than reading past the table.
const TMoveRecord& TGoBoard::MoveRecord(int32_t n) const
{
    if (n < 0 || n > GoMaxMoves) {
        return FMoves[0];
    }
    return FMoves[n];
}

void TGoBoard::SwapTurn()
{
    const uint8_t side = FSideToMove;
    FSideToMove = FOpponent;
    FOpponent = side;
}

void TGoBoard::SetLineEnd(int32_t lineEnd)
{
    FLineEnd = lineEnd < 0 ? 0 : (lineEnd > GoMaxMoves ? GoMaxMoves : lineEnd);
}

// After a move the turn has been swapped, so the side that made the last move is FOpponent.
uint8_t TGoBoard::GetLastMove(int32_t& x, int32_t& y, uint8_t& colour) const
{
    const TMoveRecord& m = FMoves[FMoveCount];
    x = m.X;
    y = m.Y;
    colour = FOpponent;
    return FOpponent;
}

uint8_t TGoBoard::GetMoveInfo(TMoveInfo& info) const
{
    info.X = FCurX;
    info.Y = FCurY;
    info.MoveCount = FMoveCount;
    info.WhitePrisoners = FWhitePrisoners;
    info.BlackPrisoners = FBlackPrisoners;
    info.SideToMove = FSideToMove;
    return FSideToMove;
}

// --- point changes --------------------------------------------------------------------

void TGoBoard::SetNumber(int32_t x, int32_t y, int32_t n)
{
    // Events go out only outside free mode and only when OnNumberedPoint is set, even for a
    // cleared number, which reaches OnPoint instead; the callbacks take x, colour, number, y in
    // that order.
    FNumbers[y][x] = n;
    if (FMode == GoModeFree || !OnNumberedPoint) {
        return;
    }
    if (n != 0) {
        OnNumberedPoint(this, x, FStones[y][x], n, y);
    } else if (OnPoint) {
        OnPoint(this, x, FStones[y][x], 0, y);
    }
}

void TGoBoard::SetStone(int32_t x, int32_t y, uint8_t colour)
{
    FStones[y][x] = colour;
    if (FMode == GoModeFree || !OnNumberedPoint) {
        return;
    }
    if (FNextNumber != 0) {
        OnNumberedPoint(this, x, colour, FNextNumber, y);
    } else if (OnPoint) {
        OnPoint(this, x, colour, 0, y);
    }
}

// The stone is set first so the number event reports the new colour; the number is FNextNumber,
// prepared beforehand by PrepareNextNumber or NumberOfStoneAt.
void TGoBoard::PutStone(int32_t x, int32_t y, uint8_t colour)
{
    FStones[y][x] = colour;
    SetNumber(x, y, FNextNumber);
}

void TGoBoard::RemoveStone(int32_t x, int32_t y)
{
    // Unlike SetNumber, the cleared-point event here needs only OnPoint.
    FNumbers[y][x] = 0;
    FStones[y][x] = GoEmpty;
    if (FMode != GoModeFree && OnPoint) {
        OnPoint(this, x, GoEmpty, 0, y);
    }
}

// --- numbering ------------------------------------------------------------------------

int32_t TGoBoard::DisplayedNumber(int32_t n) const
{
    // Moves up to the first numbered move show no number.
    return n > FFirstNumbered ? n - FFirstNumbered + FNumberOffset : 0;
}

void TGoBoard::PrepareNextNumber()
{
    if (FMode == GoModeFree) {
        return;
    }
    if (FShowNumbers) {
        // With FFirstNumbered 10 and FNumberOffset 0, the coming move 11 shows 1.
        FNextNumber = DisplayedNumber(FMoveCount + 1);
        return;
    }
    // Numbers hidden: the mark leaves the previous last move for the coming stone.
    const TMoveRecord& last = FMoves[FMoveCount];
    if (last.X > 0 && OnBoard(last.X, last.Y) && FNumbers[last.Y][last.X] > 0) {
        FNumbers[last.Y][last.X] = 0;
        if (OnNumberedPoint && OnPoint) {
            OnPoint(this, last.X, last.Colour, 0, last.Y);
        }
    }
    FNextNumber = GoLastMoveMark;
}

// Finds the latest move, searching back to just after FFirstNumbered, played at (x, y), and leaves
// its displayed number, or 0 if none, in FNextNumber; Undo relies on this side effect before
// putting a captured stone back.
int32_t TGoBoard::NumberOfStoneAt(int32_t x, int32_t y)
{
    FNextNumber = 0;
    for (int32_t n = FMoveCount; n > FFirstNumbered && n >= 1; --n) {
        if (FMoves[n].X == x && FMoves[n].Y == y) {
            FNextNumber = DisplayedNumber(n);
            break;
        }
    }
    return FNextNumber;
}

// --- rules ----------------------------------------------------------------------------

void TGoBoard::NewMarkGeneration()
{
    // FMark holds the generation that last touched each point, so a new flood needs no clearing;
    // when the counter wraps to 0 the grid is cleared once and counting restarts at 1, so no stale
    // mark can match.
    if (++FMarkGen == 0) {
        for (auto& row : FMark) {
            row.fill(0);
        }
        FMarkGen = 1;
    }
}

// Floods the chain through (x, y) in the given colour and stops at the first empty neighbour; (x,
// y) itself is not checked, so TestLegal places the stone before asking.
bool TGoBoard::HasLiberty(int32_t x, int32_t y, uint8_t colour)
{
    // Points are marked when pushed, so the flood stack never holds a point twice and
    // never more than the board.
    NewMarkGeneration();
    FFlood.Clear();
    FMark[y][x] = FMarkGen;
    FFlood.Push(x, y);
    while (FFlood.Count() > 0) {
        int32_t px = 0, py = 0;
        FFlood.Pop(px, py);
        for (int i = 0; i < 4; ++i) {
            const int32_t nx = px + NeighbourDX[i];
            const int32_t ny = py + NeighbourDY[i];
            if (!OnBoard(nx, ny)) {
                continue;
            }
            const uint8_t c = FStones[ny][nx];
            if (c == GoEmpty) {
                return true;
            }
            if (c == colour && FMark[ny][nx] != FMarkGen) {
                FMark[ny][nx] = FMarkGen;
                FFlood.Push(nx, ny);
            }
        }
    }
    return false;
}

// Judges the move at FCurX, FCurY for FSideToMove and puts the board back as it was. It leaves the
// stones the move would capture on FCaptureStack and, when there is exactly one, its point in
// FKoX, FKoY, for RemoveCaptures and RecordMove.
bool TGoBoard::TestLegal()
{
    FCaptureStack.Clear();
    const int32_t x = FCurX;
    const int32_t y = FCurY;
    if (!IsEmptyPoint(x, y)) {
        return false;
    }
    const uint8_t me = FSideToMove;
    const uint8_t them = OtherColor(me);
    FStones[y][x] = me;

    // Each neighbouring enemy group is filled once (its stones marked as they are pushed);
    // its stones go onto the capture stack as they are visited and are taken off again
    // when the group turns out to have a liberty.
    NewMarkGeneration();
    for (int i = 0; i < 4; ++i) {
        const int32_t sx = x + NeighbourDX[i];
        const int32_t sy = y + NeighbourDY[i];
        if (!OnBoard(sx, sy) || FStones[sy][sx] != them || FMark[sy][sx] == FMarkGen) {
            continue;
        }
        const int32_t base = FCaptureStack.Count();
        bool liberty = false;
        FFlood.Clear();
        FMark[sy][sx] = FMarkGen;
        FFlood.Push(sx, sy);
        // The flood does not stop at the first liberty: the whole group must be marked so another
        // neighbour in it is skipped.
        while (FFlood.Count() > 0) {
            int32_t px = 0, py = 0;
            FFlood.Pop(px, py);
            FCaptureStack.Push(px, py);
            for (int k = 0; k < 4; ++k) {
                const int32_t nx = px + NeighbourDX[k];
                const int32_t ny = py + NeighbourDY[k];
                if (!OnBoard(nx, ny)) {
                    continue;
                }
                const uint8_t c = FStones[ny][nx];
                if (c == GoEmpty) {
                    liberty = true;
                } else if (c == them && FMark[ny][nx] != FMarkGen) {
                    FMark[ny][nx] = FMarkGen;
                    FFlood.Push(nx, ny);
                }
            }
        }
        if (liberty) {
            int32_t dx = 0, dy = 0;
            while (FCaptureStack.Count() > base) {
                FCaptureStack.Pop(dx, dy);
            }
        }
    }

    bool legal = true;
    const int32_t captured = FCaptureStack.Count();
    // A single capture is a ko retake when the last move stood on the captured point and had
    // itself taken one stone at the point played now; captures of two or more stones are legal
    // without further test.
    if (captured == 1) {
        FKoX = FCaptureStack.PeekX();
        FKoY = FCaptureStack.PeekY();
        const TMoveRecord& last = FMoves[FMoveCount];
        if (last.X == FKoX && last.Y == FKoY && last.KoX == x && last.KoY == y) {
            legal = false;  // retaking the ko at once
        }
    } else if (captured == 0) {
        legal = HasLiberty(x, y, me);
    }
    FStones[y][x] = GoEmpty;
    return legal;
}

bool TGoBoard::IsLegal(int32_t x, int32_t y)
{
    // Sets FCurX, FCurY and clears the ko point as side effects, and empties the capture stack so
    // it is clear for the next operation.
    FCurX = x;
    FCurY = y;
    FKoX = 0;
    FKoY = 0;
    const bool legal = TestLegal();
    FCaptureStack.Clear();
    return legal;
}

void TGoBoard::RemoveCaptures()
{
    // Runs before RecordMove and SwapTurn: the mover is still FSideToMove and gets the prisoners,
    // and each entry carries the count before this move, the value Undo compares after
    // decrementing.
    const int32_t n = FCaptureStack.Count();
    if (n == 0) {
        return;
    }
    if (FSideToMove == GoBlack) {
        FBlackPrisoners += n;
    } else {
        FWhitePrisoners += n;
    }
    while (FCaptureStack.Count() > 0) {
        int32_t x = 0, y = 0;
        FCaptureStack.Pop(x, y);
        FCaptureLog.Entries[FCaptureLog.Count++] = TCaptureEntry{x, y, FMoveCount};
        RemoveStone(x, y);
    }
}

void TGoBoard::RecordMove()
{
    ++FMoveCount;
    FMoves[FMoveCount] = TMoveRecord{FSideToMove, FCurX, FCurY, FKoX, FKoY};
}

void TGoBoard::NotifyMove(uint8_t flag, uint8_t forward)
{
    if (!OnMove) {
        return;
    }
    TMoveInfo info;
    GetMoveInfo(info);
    OnMove(this, info, flag, forward);
}

void TGoBoard::PlayMove(uint8_t /*playArg*/, int32_t x, int32_t y)
{
    // Every change is made before the closing event, so that a handler may call the board
    // again and find it complete.
    FKoX = 0;
    FKoY = 0;
    FCurX = x;
    FCurY = y;
    const bool legal = TestLegal();
    // The tables end at 500 moves; the capture log is sized beyond any game, but a move
    // that would still overflow it is refused rather than written past its end.
    const bool roomForMove = FMoveCount < GoMaxMoves;
    const bool roomForCaptures = FCaptureLog.Count + FCaptureStack.Count() <= GoMaxCaptures;
    if (legal && roomForMove && roomForCaptures) {
        // With FMoveCount 3 and FFirstNumbered 7, FFirstNumbered becomes 3 and the new move 4
        // shows FNumberOffset + 1.
        if (FMoveCount < FFirstNumbered) {
            FFirstNumbered = FMoveCount;
        }
        PrepareNextNumber();
        PutStone(x, y, FSideToMove);
        RemoveCaptures();
        RecordMove();
        SwapTurn();
        FLineEnd = FMoveCount;
        NotifyMove(FMode == GoModeFree ? 1 : 0, 1);
        return;
    }
    FCaptureStack.Clear();
    // No capture is removed and no number is set; SetStone sends no event in free mode.
    if (!legal && FMode == GoModeFree && OnBoard(x, y) && roomForMove) {
        RecordMove();
        SetStone(x, y, FSideToMove);
        SwapTurn();
        FLineEnd = FMoveCount;
        NotifyMove(1, 1);
        return;
    }
    // A refused move still ends the redo line at the current count, so Redo no longer replays the
    // moves that followed.
    FLineEnd = FMoveCount;
    if (FMode != GoModeFree && OnMessage) {
        OnMessage(this, " ");
    }
}

bool TGoBoard::Pass()
{
    // A pass the owner makes is a new move like PlayMove: it ends the line there, so that
    // Redo neither stops short of it nor replays moves of an abandoned line after it.
    return RecordPass(true);
}

// A pass is a record at (0, 0) with no ko point; endLine is false only from Redo, which keeps the
// line end.
bool TGoBoard::RecordPass(bool endLine)
{
    if (FMoveCount >= GoMaxMoves) {
        if (FMode != GoModeFree && OnMessage) {
            OnMessage(this, " ");
        }
        return false;
    }
    FCurX = FCurY = 0;
    FKoX = FKoY = 0;
    PrepareNextNumber();
    RecordMove();
    SwapTurn();
    if (endLine) {
        FLineEnd = FMoveCount;
    }
    NotifyMove(FMode == GoModeFree ? 1 : 0, 1);
    return true;
}

bool TGoBoard::Undo()
{
    if (FMoveCount <= 0 || FMoves[FMoveCount].X < 0) {
        if (FMode != GoModeFree && OnMessage) {
            OnMessage(this, " ");
        }
        return false;
    }
    const TMoveRecord taken = FMoves[FMoveCount];
    FCurX = taken.X;
    FCurY = taken.Y;
    // The record stays in FMoves; Redo reads it back.
    --FMoveCount;
    if (taken.X != 0) {
        if (OnBoard(taken.X, taken.Y)) {
            RemoveStone(taken.X, taken.Y);
        }
        // The stones this move took belong to the side now to move (the turn is not yet
        // swapped back).
        int32_t restored = 0;
        // Entries tagged with the new count were logged by the move being undone, since
        // RemoveCaptures tags them before RecordMove raises the count.
        while (FCaptureLog.Count > 0 &&
            FCaptureLog.Entries[FCaptureLog.Count - 1].Moves == FMoveCount) {
            const TCaptureEntry e = FCaptureLog.Entries[--FCaptureLog.Count];
            // Restored stones get back their original number when numbers are shown, otherwise
            // none.
            if (FShowNumbers && FMode != GoModeFree) {
                NumberOfStoneAt(e.X, e.Y);
            } else {
                FNextNumber = 0;
            }
            if (OnBoard(e.X, e.Y)) {
                PutStone(e.X, e.Y, FSideToMove);
            }
            ++restored;
        }
        // If Black is to move the restored stones are Black's, taken by White, so White's count
        // drops.
        if (FSideToMove == GoBlack) {
            FWhitePrisoners -= restored;
        } else {
            FBlackPrisoners -= restored;
        }
    }
    SwapTurn();
    FCurX = FMoves[FMoveCount].X;
    FCurY = FMoves[FMoveCount].Y;
    if (FMode == GoModeFree) {
        return true;
    }
    // With numbers hidden the last-move mark returns to the move now last.
    if (!FShowNumbers && FCurX > 0 && OnBoard(FCurX, FCurY)) {
        SetNumber(FCurX, FCurY, GoLastMoveMark);
    }
    NotifyMove(0, 0);
    return true;
}

bool TGoBoard::Redo()
{
    // FLineEnd is set by PlayMove and Pass and left alone by Undo.
    if (FMoveCount >= FLineEnd || FMoveCount >= GoMaxMoves) {
        return false;
    }
    const TMoveRecord next = FMoves[FMoveCount + 1];
    if (next.X == 0) {
        return RecordPass(false);  // the line end stays, so Redo continues past the pass
    }
    FKoX = 0;
    FKoY = 0;
    FCurX = next.X;
    FCurY = next.Y;
    // The record is judged afresh and placed for FSideToMove; an illegal or log-overflowing replay
    // is refused.
    if (!TestLegal() || FCaptureLog.Count + FCaptureStack.Count() > GoMaxCaptures) {
        FCaptureStack.Clear();
        return false;
    }
    PrepareNextNumber();
    PutStone(FCurX, FCurY, FSideToMove);
    RemoveCaptures();
    RecordMove();
    SwapTurn();
    NotifyMove(0, 1);
    return true;
}

// --- invariants -----------------------------------------------------------------------

std::string TGoBoard::CheckConsistency() const
{
    // Returns the first broken rule as text, or an empty string when all hold.
    auto fail = [](const std::string& what) { return what; };
    if (FSideToMove != GoBlack && FSideToMove != GoWhite) {
        return fail("side to move is not a colour");
    }
    if (FOpponent != 3 - FSideToMove) {
        return fail("opponent is not the other colour");
    }
    if (FBoardSize < 1 || FBoardSize > GoMaxSize) {
        return fail("board size out of range");
    }
    if (FMoveCount < 0 || FMoveCount > GoMaxMoves) {
        return fail("move count out of range");
    }
    if (FLineEnd < 0 || FLineEnd > GoMaxMoves) {
        return fail("line end out of range");
    }
    if (FCaptureStack.Count() != 0) {
        return fail("capture stack not empty between operations");
    }
    for (int32_t n = 1; n <= FMoveCount; ++n) {
        const TMoveRecord& m = FMoves[n];
        const bool pass = m.X == 0 && m.Y == 0;
        if (!pass && !OnBoard(m.X, m.Y)) {
            return fail("move " + std::to_string(n) + " is neither a pass nor on the board");
        }
    }
    if (FCaptureLog.Count < 0 || FCaptureLog.Count > GoMaxCaptures) {
        return fail("capture log count out of range");
    }
    int32_t prev = -1;
    for (int32_t i = 0; i < FCaptureLog.Count; ++i) {
        const TCaptureEntry& e = FCaptureLog.Entries[i];
        // Move counts must not decrease and stay below FMoveCount, since each entry is tagged with
        // the count before its capturing move.
        if (e.Moves < prev || e.Moves >= FMoveCount) {
            return fail("capture log entry " + std::to_string(i) + " out of order");
        }
        if (!OnBoard(e.X, e.Y)) {
            return fail("capture log entry " + std::to_string(i) + " off the board");
        }
        prev = e.Moves;
    }
    // The whole grid is checked, row and column 0 and points beyond FBoardSize included, which
    // must stay empty and unnumbered; a number may only sit on a stone.
    for (int32_t y = 0; y < GoGridSize; ++y) {
        for (int32_t x = 0; x < GoGridSize; ++x) {
            const uint8_t s = FStones[y][x];
            const int32_t num = FNumbers[y][x];
            if (s > GoWhite) {
                return fail("stone grid holds a value that is not a colour");
            }
            if (!OnBoard(x, y) && (s != GoEmpty || num != 0)) {
                return fail("stone or number off the board");
            }
            if (num != 0 && s == GoEmpty) {
                return fail("number on an empty point");
            }
        }
    }
    return {};
}
