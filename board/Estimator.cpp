#include "board/Estimator.h"

#include <algorithm>

TPositionEstimator::TPositionEstimator()
{
    Reset();
}

void TPositionEstimator::SetBoardSize(int size)
{
    size_ = std::clamp(size, 1, kEvalMaxSize);
    reader_.SetBoardSize(size_);
}

void TPositionEstimator::Reset()
{
    position_ = EmptyEvalBoard();
    working_ = EmptyEvalBoard();
    dead_.fill('x');
    for (int s = 0; s < 2; ++s) {
        links_[s].fill('z');
        uncontested_[s].fill('x');
        regions_[s].fill('z');
    }
}

void TPositionEstimator::LoadPosition(const TEvalBoard& board)
{
    // Only the points of the board size are taken; the rest stays empty so that no stone
    // left beyond a smaller board is ever read.
    position_ = EmptyEvalBoard();
    for (int row = 1; row <= size_; ++row)
        for (int col = 1; col <= size_; ++col) {
            const char ch = board[EvalIndex(row, col)];
            if (ch == kEvalBlack || ch == kEvalWhite)
                position_[EvalIndex(row, col)] = ch;
        }
    working_ = position_;
    dead_.fill('x');
}

void TPositionEstimator::RebuildWorkingBoard()
{
    working_ = position_;
    for (int i = 0; i < kEvalPoints; ++i)
        if (dead_[i] == 'D')
            working_[i] = kEvalEmpty;
}

TPositionEstimator& DefaultEstimator()
{
    static TPositionEstimator estimator;
    return estimator;
}

void SetEstimatorBoardSize(int size)
{
    DefaultEstimator().SetBoardSize(size);
}

void ResetEstimator()
{
    DefaultEstimator().Reset();
}

bool IsLadderCaptured(int row, int col, const TEvalBoard& board)
{
    return DefaultEstimator().Reader().IsLadderCaptured(row, col, board);
}

bool IsCapturedAfterMove(int row, int col, char colour, const TEvalBoard& board)
{
    return DefaultEstimator().Reader().IsCapturedAfterMove(row, col, colour, board);
}

int GroupLibertiesAt(int pointIndex, int limit, char colour, const TEvalBoard& board)
{
    return DefaultEstimator().Reader().GroupLibertiesAt(pointIndex, limit, colour, board);
}
