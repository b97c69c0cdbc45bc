// Any bytes as a position: size, side to move and points. The estimate must finish with
// every value in -5..5, nothing outside the board size, and the reader must leave its
// work board as loaded after every question.
#include <cstdint>
#include <cstdlib>

#include "board/Estimator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static TPositionEstimator est;
    const int boardSize = data[0] % kEvalMaxSize + 1;
    const char side = data[1] & 1 ? kEvalWhite : kEvalBlack;
    TEvalBoard board = EmptyEvalBoard();
    for (size_t i = 2; i < size && i - 2 < size_t(kEvalPoints); ++i) {
        const uint8_t b = data[i];
        board[i - 2] = b % 3 == 0 ? kEvalBlack : b % 3 == 1 ? kEvalWhite : static_cast<char>(b);
    }
    est.SetBoardSize(boardSize);
    est.Reset();
    const TEvalMap& map = est.Estimate(board, side);
    if (!est.CheckConsistency().empty()) std::abort();
    for (int r = 1; r <= kEvalMaxSize; ++r)
        for (int c = 1; c <= kEvalMaxSize; ++c) {
            const int v = map[EvalIndex(r, c)];
            if (v < -5 || v > 5 || ((r > boardSize || c > boardSize) && v != 0)) std::abort();
        }
    TTacticalReader& reader = est.Reader();
    for (int r = 1; r <= boardSize; ++r)
        for (int c = 1; c <= boardSize; ++c) {
            reader.IsLadderCaptured(r, c, board);
            reader.IsCapturedAfterMove(r, c, side, board);
            if (!reader.CheckConsistency().empty()) std::abort();
        }
    return 0;
}
