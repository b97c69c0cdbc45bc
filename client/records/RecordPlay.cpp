/*
 * Replays a read record onto a board. PlaceRecordSetup sets the starting position, as a handicap
 * placement when the Black stones match one, and the side to move. PlayRecordMoves calls it, then
 * plays each move, inserting passes so every move keeps its colour and its number.
 */
#include "client/records/RecordPlay.h"

#include <algorithm>

#include "board/GoBoard.h"
#include "board/Handicap.h"

namespace {

// The handicap variant whose placement is exactly these stones, or -1.
int HandicapVariantOf(const TGameRecord& record, int32_t size)
{
    std::vector<TBoardPoint> stones;
    for (const TRecordStone& s : record.Setup) {
        if (s.Colour != 0) return -1;
        stones.push_back({s.X, s.Y});
    }
    // Both lists are sorted by row then column, so the order in which stones were read or placed
    // does not matter.
    const auto byPoint = [](const TBoardPoint& a, const TBoardPoint& b) {
        return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
    };
    std::sort(stones.begin(), stones.end(), byPoint);
    // Variant 1 is tried first, so a placement that both variants produce reports 1.
    for (int variant : {1, 0}) {
        auto points = HandicapPoints(size, int32_t(stones.size()), uint8_t(variant));
        std::sort(points.begin(), points.end(), byPoint);
        if (!points.empty() && points == stones) return variant;
    }
    return -1;
}

}  // namespace

void PlaceRecordSetup(const TGameRecord& record, TGoBoard& board)
{
    // Set-up stones exist only before play, so a board that has moves is left as it is.
    if (board.MoveCount() != 0) return;
    const int variant = HandicapVariantOf(record, board.BoardSize());
    if (variant >= 0) {
        board.SetHandicap(int32_t(record.Setup.size()), uint8_t(variant));
    } else if (record.Setup.empty() && record.Handicap >= 2) {
        board.SetHandicap(record.Handicap, kRecordHandicapVariant);  // HA alone
    } else {
        for (const TRecordStone& s : record.Setup)
            board.SetupStone(s.X, s.Y, s.Colour == 0 ? GoBlack : GoWhite);
    }
    const uint8_t first = record.FirstColour == 0 ? GoBlack : GoWhite;
    if (board.SideToMove() != first) board.SwapTurn();
}

int32_t PlayRecordMoves(const TGameRecord& record, TGoBoard& board)
{
    PlaceRecordSetup(record, board);
    for (const TRecordMove& m : record.Moves) {
        // Pass is tried only when the colours differ; if the board refuses it, play stops.
        if (board.SideToMove() != (m.Colour == 0 ? GoBlack : GoWhite) && !board.Pass()) break;
        const int32_t before = board.MoveCount();
        if (!m.IsPass() && board.OnBoard(m.X, m.Y)) board.PlayMove(m.X, m.Y);
        // An unchanged count means a pass, an off-board point or a refused move; a pass takes its
        // place, so a refused move 12 leaves the next move numbered 13.
        if (board.MoveCount() == before && !board.Pass()) break;
    }
    return board.MoveCount();
}
