// The first phases of an estimate: ladder-dead stones, link maps and region maps.
#include <algorithm>
#include <cstring>

#include "board/Estimator.h"

namespace {

constexpr int kDirs[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};  // up, left, down, right

// The link letters "a" to "g"; "m", "x" and "z" are marks, not links.
bool IsLinkLetter(char ch) { return ch >= 'a' && ch <= 'g'; }
bool IsStone(char ch) { return ch == kEvalBlack || ch == kEvalWhite; }

}  // namespace

// Asks the ladder reader once per chain, at the chain's first stone in row-major order, then
// floods that chain through same-coloured neighbours so every stone shares the verdict: each gets
// 'D' in dead_ when the chain is captured and is left as it was otherwise. RebuildWorkingBoard
// runs once, after every chain has been judged.
void TPositionEstimator::MarkLadderDead()
{
    bool visited[kEvalPoints] = {};
    for (int row = 1; row <= size_; ++row)
        for (int col = 1; col <= size_; ++col) {
            const int start = EvalIndex(row, col);
            const char colour = position_[start];
            // visited spans all chains, so a chain reached again from a later stone is skipped and
            // the reader is not asked twice.
            if (!IsStone(colour) || visited[start]) continue;
            const bool captured = reader_.IsLadderCaptured(row, col, position_);
            int top = 0;
            flood_[top++] = static_cast<int16_t>(start);
            visited[start] = true;
            while (top > 0) {
                const int p = flood_[--top];
                if (captured) dead_[p] = 'D';
                // Inverts EvalIndex: p = 20 gives r = 2, c = 2, as 20 = (2 - 1) * 19 + (2 - 1).
                const int r = p / kEvalStride + 1;
                const int c = p % kEvalStride + 1;
                for (const auto& d : kDirs) {
                    const int nr = r + d[0], nc = c + d[1];
                    if (!OnBoard(nr, nc)) continue;
                    const int q = EvalIndex(nr, nc);
                    if (position_[q] == colour && !visited[q]) {
                        visited[q] = true;
                        flood_[top++] = static_cast<int16_t>(q);
                    }
                }
            }
        }
    RebuildWorkingBoard();
}

// Letters rank how an empty point joins two ends of the colour, strongest first: 'a' the cutting
// points of a diagonal pair, 'b' a one-point jump, 'c', 'e' and 'g' knight's moves across empty 2
// x 1, 2 x 2 and 2 x 3 blocks, 'd' and 'f' two- and three-point jumps. Stones keep their letter,
// other points start as 'z', and the ring around the board keeps the colour from the fill.
void TPositionEstimator::BuildLinkMap(char colour, const TEvalBoard& board, TLinkMap& map) const
{
    const char other = OtherEvalColour(colour);
    const int n = size_;
    map.fill(colour);
    for (int row = 1; row <= n; ++row)
        for (int col = 1; col <= n; ++col) {
            const char ch = board[EvalIndex(row, col)];
            map[FramedIndex(row, col)] = IsStone(ch) ? ch : 'z';
        }
    auto inside = [n](int r, int c) { return r >= 1 && r <= n && c >= 1 && c <= n; };
    auto inFrame = [n](int r, int c) { return r >= 0 && r <= n + 1 && c >= 0 && c <= n + 1; };
    // A stone of the colour, or the frame, which counts as the colour.
    auto own = [&](int r, int c) {
        if (!inFrame(r, c)) return false;
        return !inside(r, c) || board[EvalIndex(r, c)] == colour;
    };
    auto ownStone = [&](int r, int c) { return inside(r, c) && board[EvalIndex(r, c)] == colour; };
    auto anyStone = [&](int r, int c) { return inside(r, c) && IsStone(board[EvalIndex(r, c)]); };
    auto otherStone = [&](int r, int c) { return inside(r, c) && board[EvalIndex(r, c)] == other; };
    // A point keeps the strongest letter it is given; stones are never overwritten.
    auto give = [&](int r, int c, char letter) {
        if (!inside(r, c)) return;
        char& cell = map[FramedIndex(r, c)];
        // Stones ('B', 'W') lie outside 'a'..'z' and are left alone; a point holding 'b' ignores a
        // later 'c'.
        if (cell >= 'a' && cell <= 'z' && letter < cell) cell = letter;
    };

    // The frame is walked too, so it can be the near end of a jump; every shape looks only to
    // later rows or rightward along the row, so each pair of ends is met once per shape, from its
    // upper or left end.
    for (int i = 0; i <= n + 1; ++i)
        for (int j = 0; j <= n + 1; ++j) {
            if (!own(i, j)) continue;
            const bool here = inside(i, j);
            if (here) {
                // Diagonal pairs: both cutting points.
                if (ownStone(i + 1, j - 1) && !ownStone(i, j - 1) && !ownStone(i + 1, j)) {
                    give(i, j - 1, 'a');
                    give(i + 1, j, 'a');
                }
                if (ownStone(i + 1, j + 1) && !ownStone(i, j + 1) && !ownStone(i + 1, j)) {
                    give(i, j + 1, 'a');
                    give(i + 1, j, 'a');
                }
            }
            // One-point jumps, also towards the frame.
            if (own(i + 2, j) && (here || inside(i + 2, j))) give(i + 1, j, 'b');
            if (own(i, j + 2) && (here || inside(i, j + 2))) give(i, j + 1, 'b');
            // Knight's move and longer: the 2 x k rectangle between must be empty.
            if (here)
                for (int k = 1; k <= 3; ++k) {
                    const char letter = static_cast<char>('a' + 2 * k);
                    struct Rect {
                        int pr, pc, r0, r1, c0, c1;
                    };
                    // For k = 1 the first entry pairs (i, j) with (i + 1, j - 2) across the block
                    // (i..i+1, j - 1); the other three reach down-left, down-right and right. No
                    // block contains either end.
                    const Rect rects[4] = {
                        {i + 1, j - k - 1, i, i + 1, j - k, j - 1},
                        {i + k + 1, j - 1, i + 1, i + k, j - 1, j},
                        {i + k + 1, j + 1, i + 1, i + k, j, j + 1},
                        {i + 1, j + k + 1, i, i + 1, j + 1, j + k},
                    };
                    for (const Rect& rc : rects) {
                        if (!ownStone(rc.pr, rc.pc)) continue;
                        bool empty = true;
                        for (int r = rc.r0; r <= rc.r1 && empty; ++r)
                            for (int c = rc.c0; c <= rc.c1; ++c)
                                if (anyStone(r, c)) {
                                    empty = false;
                                    break;
                                }
                        if (!empty) continue;
                        for (int r = rc.r0; r <= rc.r1; ++r)
                            for (int c = rc.c0; c <= rc.c1; ++c) give(r, c, letter);
                    }
                }
            // Two- and three-point jumps: no stone of the other colour in the band.
            for (int k = 1; k <= 2; ++k) {
                // k = 1 gives 'd' to the two points between ends three lines apart, k = 2 gives
                // 'f' to three. The band is three lines wide, so an other-coloured stone beside
                // the line also cancels; stones of the colour do not. From frame row 0, a stone on
                // row 3 gives 'd' to rows 1 and 2 of its column when the band is clear.
                const char letter = static_cast<char>('b' + 2 * k);
                if (own(i + k + 2, j) && (here || inside(i + k + 2, j))) {
                    bool clear = true;
                    for (int r = i + 1; r <= i + k + 1 && clear; ++r)
                        for (int c = j - 1; c <= j + 1; ++c)
                            if (otherStone(r, c)) {
                                clear = false;
                                break;
                            }
                    if (clear)
                        for (int r = i + 1; r <= i + k + 1; ++r) give(r, j, letter);
                }
                if (own(i, j + k + 2) && (here || inside(i, j + k + 2))) {
                    bool clear = true;
                    for (int c = j + 1; c <= j + k + 1 && clear; ++c)
                        for (int r = i - 1; r <= i + 1; ++r)
                            if (otherStone(r, c)) {
                                clear = false;
                                break;
                            }
                    if (clear)
                        for (int c = j + 1; c <= j + k + 1; ++c) give(i, c, letter);
                }
            }
        }
}

// Per side, uncontested_ copies the side's own value (stone, link letter or 'z') where the other
// side has neither a stone nor a link letter, and 'x' elsewhere, so a point both sides link to is
// 'x' for both; slot 0 is Black, 1 White.
void TPositionEstimator::BuildLinkMaps()
{
    BuildLinkMap(kEvalBlack, working_, links_[0]);
    BuildLinkMap(kEvalWhite, working_, links_[1]);
    for (int s = 0; s < 2; ++s) {
        const char theirs = s == 0 ? kEvalWhite : kEvalBlack;
        const TLinkMap& mine = links_[s];
        const TLinkMap& other = links_[1 - s];
        TPointMap& out = uncontested_[s];
        out.fill('x');
        for (int row = 1; row <= size_; ++row)
            for (int col = 1; col <= size_; ++col) {
                const char t = other[FramedIndex(row, col)];
                const bool contested = t == theirs || IsLinkLetter(t);
                out[EvalIndex(row, col)] = contested ? 'x' : mine[FramedIndex(row, col)];
            }
    }
}

// Enclosed eye spaces ("I") and link points that touch open space ("O") around each
// linked group of the colour. Floods walk only the points of the board: the frame is
// neither walked nor met, so the edge bounds an area like a wall of the area's owner.
void TPositionEstimator::BuildRegions(char colour)
{
    const int slot = Slot(colour);
    const char theirs = OtherEvalColour(colour);
    const TLinkMap& mine = links_[slot];
    const TLinkMap& other = links_[1 - slot];
    TLinkMap& work = regionWork_;  // the colour's links, the other colour's points "x"
    TLinkMap& copy = groupWork_;   // the work map afresh for each linked group
    TLinkMap sharedMap;            // stones, "I" and "O": the region map with a frame
    sharedMap.fill('z');
    // Own stones survive the 'x' marking below, since the other map holds them as this colour,
    // neither theirs nor a link letter.
    work = mine;
    for (int row = 1; row <= size_; ++row)
        for (int col = 1; col <= size_; ++col) {
            const int p = FramedIndex(row, col);
            const char t = other[p];
            if (t == theirs || IsLinkLetter(t)) work[p] = 'x';
            const char stone = working_[EvalIndex(row, col)];
            // sharedMap takes only stones from working_, so the region map ends up holding stones,
            // 'z', 'I' and 'O'.
            sharedMap[p] = IsStone(stone) ? stone : 'z';
        }

    bool stoneDone[kFramedPoints] = {};
    for (int row = 1; row <= size_; ++row)
        for (int col = 1; col <= size_; ++col) {
            const int origin = FramedIndex(row, col);
            if (work[origin] != colour || stoneDone[origin]) continue;
            // copy restarts from work for each linked group, so marks made for one group do not
            // reach the next; only sharedMap accumulates, and a later group's write to a point
            // replaces an earlier one.
            copy = work;
            std::memset(mark_, 0, sizeof mark_);  // 1 = collected as a start
            std::memset(seen_, 0, sizeof seen_);  // 1 = done for this linked group
            int startCount = 0;
            int top = 0;
            // The flood crosses own stones ('M') and link points ('m'), so stones joined by link
            // letters form one group; each is marked as pushed, so flood_ holds it once, and
            // stoneDone keeps the group from being started again.
            copy[origin] = 'M';
            stoneDone[origin] = true;
            flood_[top++] = static_cast<int16_t>(origin);
            while (top > 0) {
                const int p = flood_[--top];
                const int r = p / kFramedWidth, c = p % kFramedWidth;
                for (const auto& d : kDirs) {
                    const int nr = r + d[0], nc = c + d[1];
                    if (!OnBoard(nr, nc)) continue;
                    const int q = FramedIndex(nr, nc);
                    const char ch = copy[q];
                    // Each neighbour not yet in the group is collected once, read before its
                    // letter changes, so the group's own link points are starts too; stones and
                    // 'x' points are collected as well and skipped below.
                    if (!mark_[q] && ch != 'M') {
                        mark_[q] = 1;
                        starts_[startCount++] = static_cast<int16_t>(q);
                    }
                    if (ch == colour) {
                        copy[q] = 'M';
                        stoneDone[q] = true;
                        flood_[top++] = static_cast<int16_t>(q);
                    } else if (IsLinkLetter(ch)) {
                        copy[q] = 'm';
                        flood_[top++] = static_cast<int16_t>(q);
                    }
                }
            }
            // Empty starts first, then link points, each in board order, so the outcome
            // does not depend on the order in which the flood met them.
            std::sort(starts_, starts_ + startCount, [&](int16_t a, int16_t b) {
                const bool la = copy[a] == 'm', lb = copy[b] == 'm';
                // A non-link start sorts before a link start, and starts of one kind sort by
                // index: a 'z' at 50 comes before an 'm' at 12.
                return la != lb ? lb : a < b;
            });
            for (int s = 0; s < startCount; ++s) {
                const int start = starts_[s];
                const char startCh = copy[start];
                if (seen_[start] || (startCh != 'z' && startCh != 'm')) continue;
                seen_[start] = 1;
                // The whole area is gathered before deciding, so the decision and the
                // marks do not depend on the walk's order.
                int areaCount = 0;
                area_[areaCount++] = static_cast<int16_t>(start);
                uint8_t inArea[kFramedPoints] = {};
                inArea[start] = 1;
                // The area grows over 'z' only; touching anything but the group ('M', 'm') or a
                // settled 'I' or 'O' opens it: an 'x', a stone of the other colour, or a link
                // letter this group's flood never reached.
                bool open = false;
                for (int a = 0; a < areaCount; ++a) {
                    const int p = area_[a];
                    const int r = p / kFramedWidth, c = p % kFramedWidth;
                    for (const auto& d : kDirs) {
                        const int nr = r + d[0], nc = c + d[1];
                        if (!OnBoard(nr, nc)) continue;
                        const int q = FramedIndex(nr, nc);
                        if (inArea[q]) continue;
                        const char ch = copy[q];
                        if (ch == 'z') {
                            inArea[q] = 1;
                            area_[areaCount++] = static_cast<int16_t>(q);
                        } else if (ch != 'I' && ch != 'M' && ch != 'O' && ch != 'm') {
                            open = true;
                        }
                    }
                }
                if (areaCount > kMaxEyeArea) open = true;
                if (open) {
                    // An open area from a link start marks just that point 'O'; its empty points
                    // stay unseen and may still be tried if they were collected as starts.
                    if (startCh == 'm') {
                        copy[start] = 'O';
                        sharedMap[start] = 'O';
                    } else {
                        // An open empty area is settled whole: its points are marked seen, and
                        // those sharing neither row nor column with the start turn 'x', so a later
                        // area reaching them is open; points in line with the start stay 'z' and
                        // can join a later link start's area.
                        const int sr = start / kFramedWidth, sc = start % kFramedWidth;
                        for (int a = 1; a < areaCount; ++a) {
                            const int p = area_[a];
                            seen_[p] = 1;
                            if (p / kFramedWidth != sr && p % kFramedWidth != sc) copy[p] = 'x';
                        }
                    }
                } else {
                    // A closed area becomes 'I' throughout, the link start included when there is
                    // one.
                    for (int a = 0; a < areaCount; ++a) {
                        copy[area_[a]] = 'I';
                        sharedMap[area_[a]] = 'I';
                        seen_[area_[a]] = 1;
                    }
                }
            }
        }

    TPointMap& region = regions_[slot];
    region.fill('z');
    for (int row = 1; row <= size_; ++row)
        for (int col = 1; col <= size_; ++col)
            region[EvalIndex(row, col)] = sharedMap[FramedIndex(row, col)];
}
