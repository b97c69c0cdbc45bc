#include "board/TacticalReader.h"

#include <algorithm>
#include <cstring>

namespace {

// Walks push their neighbours in this order so that the right-hand one is taken first.
constexpr int kUp = -(kEvalMaxSize + 2);
constexpr int kDown = kEvalMaxSize + 2;
constexpr int kLeft = -1;
constexpr int kRight = 1;
constexpr int kWalkOrder[4] = {kUp, kLeft, kDown, kRight};

bool IsStone(char ch) { return ch == kEvalBlack || ch == kEvalWhite; }

}  // namespace

TTacticalReader::TTacticalReader()
{
    std::memset(stamp_, 0, sizeof stamp_);
    std::memset(levelCount_, 0, sizeof levelCount_);
    std::memset(cells_, kFrame, sizeof cells_);
    std::memset(state_, 0, sizeof state_);
    std::memset(touched_, 0, sizeof touched_);
    Load(EmptyEvalBoard(), kEvalBlack);
}

void TTacticalReader::SetBoardSize(int size)
{
    size_ = std::clamp(size, 1, kEvalMaxSize);
    // The frame moves with the size, so the next load cannot match the old board.
    std::memset(cells_, kFrame, sizeof cells_);
    lastLoadValid_ = false;
    Load(EmptyEvalBoard(), kEvalBlack);
}

void TTacticalReader::SetPlyLimit(int plies) { plyLimit_ = std::clamp(plies, 2, kMaxPly); }

// Whether the work board already holds the board's points; the work board holds only
// stones and empty points, so a match also means the board has nothing else.
bool TTacticalReader::Holds(const TEvalBoard& board) const
{
    for (int row = 1; row <= size_; ++row)
        if (std::memcmp(&cells_[Cell(row, 1)], &board[EvalIndex(row, 1)], size_) != 0) return false;
    return true;
}

void TTacticalReader::Load(const TEvalBoard& board, char toMove)
{
    // Callers ask many questions about one position; loading it again costs a comparison.
    if (!(lastLoadValid_ && board == lastLoad_)) {
        if (!Holds(board) && !AddStones(board)) {
            std::memset(cells_, kFrame, sizeof cells_);
            for (int row = 1; row <= size_; ++row)
                for (int col = 1; col <= size_; ++col) {
                    char ch = board[EvalIndex(row, col)];
                    cells_[Cell(row, col)] = IsStone(ch) ? ch : kEvalEmpty;
                }
            stringsValid_ = false;
        }
        lastLoad_ = board;
        lastLoadValid_ = true;
    }
    toMove_ = toMove == kEvalWhite ? kEvalWhite : kEvalBlack;
    moves_[0] = {};
    moveHeight_ = 0;
    captureCount_ = 0;
    candidateCount_ = 0;
}

// The next position of a game usually adds a few stones and takes none: those are
// placed on the kept strings instead of building them again.
bool TTacticalReader::AddStones(const TEvalBoard& board)
{
    constexpr int kMaxAdded = 32;
    int16_t added[kMaxAdded];
    int count = 0;
    for (int row = 1; row <= size_; ++row) {
        if (std::memcmp(&cells_[Cell(row, 1)], &board[EvalIndex(row, 1)], size_) == 0) continue;
        for (int col = 1; col <= size_; ++col) {
            const char ch = board[EvalIndex(row, col)];
            const int p = Cell(row, col);
            if (cells_[p] == (IsStone(ch) ? ch : kEvalEmpty)) continue;
            if (cells_[p] != kEvalEmpty || count == kMaxAdded) return false;
            added[count++] = static_cast<int16_t>(p);
        }
    }
    for (int i = 0; i < count; ++i) {
        const int p = added[i];
        const char colour = board[EvalIndex(p / kWidth, p % kWidth)];
        cells_[p] = colour;
        if (!stringsValid_) continue;
        capturedCount_ = 0;
        NextStamp();
        UpdateStrings(p, colour, false);
        changeCount_ = 0;  // at the base, nothing is taken back
        savedCount_ = 0;
    }
    return true;
}

bool TTacticalReader::PlaceStone(int row, int col, char colour)
{
    if (!OnBoard(row, col) || !IsStone(colour)) return false;
    toMove_ = colour;
    EnsureStrings();
    if (Play(Cell(row, col)) != PlayResult::Played) return false;
    // The move becomes the base: nothing of it is ever taken back, and like a loaded
    // board the new base knows no ko.
    lastLoadValid_ = false;
    moves_[0] = {};
    moveHeight_ = 0;
    captureCount_ = 0;
    changeCount_ = 0;
    savedCount_ = 0;
    return true;
}

TEvalBoard TTacticalReader::WorkBoard() const
{
    TEvalBoard board = EmptyEvalBoard();
    for (int row = 1; row <= size_; ++row)
        for (int col = 1; col <= size_; ++col) board[EvalIndex(row, col)] = cells_[Cell(row, col)];
    return board;
}

std::string TTacticalReader::CheckConsistency() const
{
    if (moveHeight_ != 0 || captureCount_ != 0 || candidateCount_ != 0 || changeCount_ != 0 ||
        savedCount_ != 0)
        return "moves, captures or candidates left over from a search";
    for (int row = 0; row < kWidth; ++row)
        for (int col = 0; col < kWidth; ++col) {
            char ch = cells_[Cell(row, col)];
            if (OnBoard(row, col) ? !(IsStone(ch) || ch == kEvalEmpty) : ch != kFrame)
                return "a cell holds what its place cannot hold";
        }
    return CheckStrings();
}

// Liberties of the group at p in walk order, at most `cap` of them.
int TTacticalReader::Liberties(int p, int16_t* list, int cap)
{
    const char colour = cells_[p];
    if (!IsStone(colour)) return 0;
    NewWalk();
    int top = 0;
    int count = 0;
    walkStack_[top++] = static_cast<int16_t>(p);
    while (top > 0) {
        const int q = walkStack_[--top];
        if (Marked(q)) continue;
        Mark(q);
        if (cells_[q] == kEvalEmpty) {
            list[count++] = static_cast<int16_t>(q);
            if (count >= cap) return count;
            continue;
        }
        for (int d : kWalkOrder) {
            const int r = q + d;
            if ((cells_[r] == colour || cells_[r] == kEvalEmpty) && !Marked(r))
                walkStack_[top++] = static_cast<int16_t>(r);
        }
    }
    return count;
}

int TTacticalReader::LibertiesOfStoneAt(int p, char colour, int limit, int* last)
{
    const char here = cells_[p];
    if (here == kFrame || (IsStone(here) && here != colour) || limit <= 0) return 0;
    cells_[p] = colour;
    int16_t list[kSearchLibertyCap];
    const int count = Liberties(p, list, std::min(limit, kSearchLibertyCap));
    cells_[p] = here;
    if (last && count > 0) *last = list[count - 1];
    return count;
}

bool TTacticalReader::IsLadderCaptured(int row, int col, const TEvalBoard& board)
{
    return LadderAttack(row, col, board).Captured;
}

TLadderAnswer TTacticalReader::LadderAttack(int row, int col, const TEvalBoard& board)
{
    if (!OnBoard(row, col)) return {};
    const char stone = board[EvalIndex(row, col)];
    Load(board, stone == kEvalBlack ? kEvalWhite : kEvalBlack);
    return Search(Cell(row, col));
}

TLadderAnswer TTacticalReader::LadderAttack(int row, int col)
{
    if (!OnBoard(row, col)) return {};
    const char stone = cells_[Cell(row, col)];
    toMove_ = stone == kEvalBlack ? kEvalWhite : kEvalBlack;
    return Search(Cell(row, col));
}

bool TTacticalReader::IsCapturedAfterMove(int row, int col, char colour, const TEvalBoard& board)
{
    if (!OnBoard(row, col) || !IsStone(colour)) return true;
    Load(board, colour);
    const int p = Cell(row, col);
    EnsureStrings();
    if (Play(p) != PlayResult::Played) return true;
    const bool captured = Search(p).Captured;
    TakeBack();
    return captured;
}

int TTacticalReader::GroupLibertiesAt(
    int pointIndex, int limit, char colour, const TEvalBoard& board)
{
    if (pointIndex < 1 || pointIndex > size_ * size_) return 0;
    Load(board, kEvalBlack);
    return GroupLibertiesAt(
        (pointIndex - 1) / size_ + 1, (pointIndex - 1) % size_ + 1, limit, colour);
}

int TTacticalReader::GroupLibertiesAt(
    int row, int col, int limit, char colour, int* lastRow, int* lastCol)
{
    if (!OnBoard(row, col) || !IsStone(colour)) return 0;
    const int p = Cell(row, col);
    // A stone of a string already kept: its count is known.
    if (stringsValid_ && cells_[p] == colour && !lastRow && !lastCol && limit > 0)
        return std::min({static_cast<int>(LibCount(StringOf(p))), limit, kSearchLibertyCap});
    int last = 0;
    const int count = LibertiesOfStoneAt(p, colour, limit, &last);
    if (count > 0) {
        if (lastRow) *lastRow = last / kWidth;
        if (lastCol) *lastCol = last % kWidth;
    }
    return count;
}
