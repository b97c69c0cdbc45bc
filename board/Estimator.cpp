/*
 * Estimates sure area, influence and dead stones for a position, all held in one
 * TPositionEstimator. Estimate loads the board, marks ladder captures, then runs up to
 * kMaxLifePasses life passes of link maps, regions, groups and dead marking until a pass marks
 * nothing new. The working board without dead stones then feeds an influence sum over a 17 by 17
 * window, edge weighting, classing into -3..3 with stones at ±4, and a smoothing pass; dead stones
 * lying in strong enemy area end at ±4 or ±5. The free routines forward to one static estimator
 * and its reader.
 */
#include "board/Estimator.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Edge factors in quarters: 2.5, 2.25, 2 and 1.5 for the first four lines from an edge.
constexpr int kEdgeQuarters[4] = {10, 9, 8, 6};

// value * quarters / 4, rounded to the nearest integer with halves to even.
int32_t ScaleQuarters(int64_t value, int quarters)
{
    const int64_t y = value * quarters;
    // Division truncates toward zero, so a negative product rounds down by adding 3 first: y = -10
    // gives -(13 / 4) = -3.
    int64_t q = y >= 0 ? y / 4 : -((-y + 3) / 4);  // floor
    const int64_t rem = y - q * 4;                 // 0..3
    // Above half rounds up; exactly half rounds up only from an odd floor: 10 / 4 = 2.5 stays 2,
    // 30 / 4 = 7.5 becomes 8, -10 / 4 = -2.5 becomes -2.
    if (rem > 2 || (rem == 2 && (q & 1) != 0)) ++q;
    return static_cast<int32_t>(q);
}

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

TPositionEstimator::TPositionEstimator() { Reset(); }

void TPositionEstimator::SetBoardSize(int size)
{
    size_ = std::clamp(size, 1, kEvalMaxSize);
    // The reader is sized together with the estimator, so the facade's reader questions follow the
    // same board size.
    reader_.SetBoardSize(size_);
}

void TPositionEstimator::Reset()
{
    for (int i = 0; i < kKernelSize; ++i)
        for (int j = 0; j < kKernelSize; ++j)
            kernel_[i][j] = i == 0 && j == 0 ? 1024 : 1024 / (i * i + j * j);
    influence_.fill(0);
    result_.fill(0);
    // Board size is kept; only the kernel, maps and counts are set back.
    lifePasses_ = 0;
    groupCount_[0] = groupCount_[1] = 0;
    std::fill(&groupNumber_[0][0], &groupNumber_[0][0] + 2 * kEvalPoints, int16_t{0});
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
            // Any character other than the two stone colours is left empty.
            if (ch == kEvalBlack || ch == kEvalWhite) position_[EvalIndex(row, col)] = ch;
        }
    working_ = position_;
    dead_.fill('x');
}

void TPositionEstimator::RebuildWorkingBoard()
{
    working_ = position_;
    for (int i = 0; i < kEvalPoints; ++i)
        if (dead_[i] == 'D') working_[i] = kEvalEmpty;
}

const TEvalMap& TPositionEstimator::Estimate(const TEvalBoard& board, char side)
{
    // Any side other than White is treated as Black.
    const char first = side == kEvalWhite ? kEvalWhite : kEvalBlack;
    const char second = OtherEvalColour(first);
    LoadPosition(board);
    MarkLadderDead();
    lifePasses_ = 0;
    for (int pass = 0; pass < kMaxLifePasses; ++pass) {
        ++lifePasses_;
        BuildLinkMaps();
        BuildRegions(first);
        BuildRegions(second);
        FindGroups(first);
        FindGroups(second);
        // One flag for the whole pass: a group marked dead on either side asks for
        // another pass.
        bool changed = MarkDeadGroups(first);
        changed |= MarkDeadGroups(second);
        RebuildWorkingBoard();
        // Stops once a pass marks no new dead group; otherwise the loop ends after kMaxLifePasses
        // passes even while marks still change.
        if (!changed) break;
    }
    BuildInfluence();
    BuildResult();
    return result_;
}

void TPositionEstimator::BuildInfluence()
{
    influence_.fill(0);
    for (int row = 1; row <= size_; ++row)
        for (int col = 1; col <= size_; ++col) {
            const char ch = working_[EvalIndex(row, col)];
            if (ch != kEvalBlack && ch != kEvalWhite) continue;
            // Each stone on the working board adds its kernel value, positive for Black and
            // negative for White, to every point within 8 lines each way, clipped to the board;
            // dead stones were removed and radiate nothing.
            const int s = ch == kEvalBlack ? 1 : -1;
            const int r0 = std::max(1, row - 8), r1 = std::min(size_, row + 8);
            const int c0 = std::max(1, col - 8), c1 = std::min(size_, col + 8);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    influence_[EvalIndex(r, c)] +=
                        s * kernel_[std::abs(r - row)][std::abs(c - col)];
        }
}

int32_t TPositionEstimator::EdgeWeighted(int32_t value, int row, int col, int size)
{
    // Factors of one line number, near edge first; on 7 lines or less both can apply.
    auto applyLine = [size](int32_t v, int line) {
        if (line <= 4) v = ScaleQuarters(v, kEdgeQuarters[line - 1]);
        if (line >= size - 3) v = ScaleQuarters(v, kEdgeQuarters[size - line]);
        return v;
    };
    // The larger coordinate is scaled first, with rounding after each factor: 100 at (1,1) on 19
    // lines becomes 250, then 625.
    if (row <= col) return applyLine(applyLine(value, col), row);
    return applyLine(applyLine(value, row), col);
}

int TPositionEstimator::InfluenceClass(int32_t w)
{
    // Beyond 450 either way is class ±3, beyond 250 (450 * 5 / 9) class ±2, anything else 0;
    // exactly 450 is class 2 and exactly 250 is 0.
    if (w > kThreshold1) return 3;
    if (w < -kThreshold1) return -3;
    if (w > kThreshold2) return 2;
    if (w < -kThreshold2) return -2;
    return 0;
}

void TPositionEstimator::Smooth(const TEvalMap& classes, int size, TEvalMap& out)
{
    out.fill(0);
    auto on = [size](int r, int c) { return r >= 1 && r <= size && c >= 1 && c <= size; };
    auto cls = [&](int r, int c) { return classes[EvalIndex(r, c)]; };
    for (int r = 1; r <= size; ++r)
        for (int c = 1; c <= size; ++c) {
            const int k = cls(r, c);
            const int a = std::abs(k);
            // Empty classes and stones (±4) pass through; only ±2 and ±3 are smoothed.
            if (a != 2 && a != 3) {
                out[EvalIndex(r, c)] = k;
                continue;
            }
            const int s = Sign(k);
            int m1 = 5, m2 = 5;
            for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                if (on(r + dr, c + dc)) m1 = std::min(m1, s * cls(r + dr, c + dc));
                // m1 is the weakest neighbour class in this point's sign; for a class 3, m2 is the
                // weakest point two steps out, looked at only past a neighbour that is not a
                // friendly stone. Points off the board leave the start of 5.
                if (a == 3 && on(r + 2 * dr, c + 2 * dc) && s * cls(r + dr, c + dc) < 4)
                    m2 = std::min(m2, s * cls(r + 2 * dr, c + 2 * dc));
            }
            int v;
            if (a == 3) {
                // A 3 stays 3 with only friendly stones beside it, or with neighbours and the ring
                // beyond all at 3 or more; it falls to 2, then 1, and to 0 when any neighbour
                // leans the other way.
                if (m1 > 3 || (m1 > 2 && m2 > 2))
                    v = 3 * s;
                else if (m1 > 2 || (m1 > 1 && m2 > 1))
                    v = 2 * s;
                else if (m1 < 0)
                    v = 0;
                else
                    v = s;
            } else {
                // A 2 never stays 2: it becomes ±1 when every neighbour leans its way, else 0.
                v = m1 <= 0 ? 0 : s;
            }
            out[EvalIndex(r, c)] = v;
        }
}

void TPositionEstimator::BuildResult()
{
    TEvalMap classes;
    classes.fill(0);
    for (int r = 1; r <= size_; ++r)
        for (int c = 1; c <= size_; ++c) {
            const int p = EvalIndex(r, c);
            const char ch = working_[p];
            if (ch == kEvalBlack || ch == kEvalWhite)
                classes[p] = ch == kEvalBlack ? 4 : -4;
            else
                classes[p] = InfluenceClass(EdgeWeighted(influence_[p], r, c, size_));
        }
    Smooth(classes, size_, result_);

    // A dead stone's point was emptied on the working board, so its value is the enemy's area
    // there: a dead Black stone at -3 becomes -5 and at -2 becomes -4, and White's the same
    // mirrored; other values stay.
    for (int p = 0; p < kEvalPoints; ++p) {
        if (dead_[p] != 'D') continue;
        int32_t& v = result_[p];
        if (position_[p] == kEvalBlack)
            v = v == -3 ? -5 : v == -2 ? -4 : v;
        else if (position_[p] == kEvalWhite)
            v = v == 3 ? 5 : v == 2 ? 4 : v;
    }
}

std::string TPositionEstimator::CheckConsistency() const
{
    // Scans the full 19 lines, not just the board size, so leftovers beyond a smaller board are
    // caught; answers the first broken rule, or an empty string when all hold.
    for (int r = 1; r <= kEvalMaxSize; ++r)
        for (int c = 1; c <= kEvalMaxSize; ++c) {
            const int p = EvalIndex(r, c);
            const char stone = position_[p];
            const bool inside = OnBoard(r, c);
            if (dead_[p] != 'x' && dead_[p] != 'D') return "a dead mark is neither x nor D";
            if (dead_[p] == 'D' && (stone == kEvalEmpty || !inside))
                return "a point without a stone is marked dead";
            if (stone != kEvalEmpty && stone != kEvalBlack && stone != kEvalWhite)
                return "a point holds an unknown colour";
            if (!inside && (stone != kEvalEmpty || working_[p] != kEvalEmpty || result_[p] != 0))
                return "a point off the board is not empty";
            if (working_[p] != (dead_[p] == 'D' ? kEvalEmpty : stone))
                return "the working board is not the position without its dead stones";
            if (result_[p] < -5 || result_[p] > 5) return "a result is outside -5..5";
        }
    return "";
}

TPositionEstimator& DefaultEstimator()
{
    // Function-local static: created on the first call, then shared by every facade routine below.
    static TPositionEstimator estimator;
    return estimator;
}

void SetEstimatorBoardSize(int size) { DefaultEstimator().SetBoardSize(size); }

void ResetEstimator() { DefaultEstimator().Reset(); }

const TEvalMap& EstimatePosition(const TEvalBoard& board, char side)
{
    return DefaultEstimator().Estimate(board, side);
}

bool IsLadderCaptured(int row, int col, const TEvalBoard& board)
{
    // The reader questions use the shared estimator's reader, so their board size is the one last
    // given to SetEstimatorBoardSize.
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
