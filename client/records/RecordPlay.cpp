#include "client/records/RecordPlay.h"

#include "board/GoBoard.h"

int32_t PlayRecordMoves(const TGameRecord& record, TGoBoard& board)
{
    for (const TRecordMove& m : record.Moves) {
        if (m.IsPass())
            board.Pass();
        else if (board.OnBoard(m.X, m.Y))
            board.PlayMove(m.X, m.Y);
    }
    return board.MoveCount();
}
