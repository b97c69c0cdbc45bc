// The life pass of an estimate: groups on the region maps, their eye space and eye
// values, and the weak groups that can neither escape nor reach open space.
#include <algorithm>
#include <cstring>

#include "board/Estimator.h"

namespace {

constexpr int kStride = kEvalStride;
bool IsStone(char ch) { return ch == kEvalBlack || ch == kEvalWhite; }
// Index 0 lies on row 1, column 1, and index kStride on row 2, column 1.
int RowOf(int p) { return p / kStride + 1; }
int ColOf(int p) { return p % kStride + 1; }

}  // namespace

// Numbers the groups of one colour on its region map and fills a TEvalGroup for each. A group is
// every colour point reachable from a start stone through colour, 'I' and 'O' points, so stones
// joined only through such space share a number. Starts are taken in row-major order, so group 1
// holds the earliest such point. Liberties are the distinct non-stone neighbours of its stones;
// once all groups exist, a second pass judges isolation and eyes.
void TPositionEstimator::FindGroups(char colour)
{
    const int slot = Slot(colour);
    const TPointMap& region = regions_[slot];
    const TLinkMap& links = links_[slot];
    const TPointMap& uncontested = uncontested_[slot];
    int16_t* number = groupNumber_[slot];
    // Points outside every group read 0, which the isolation walk below treats as not belonging to
    // the group.
    std::fill(number, number + kEvalPoints, int16_t{0});
    groupCount_[slot] = 0;

    bool visited[kEvalPoints] = {};
    for (int row = 1; row <= size_; ++row)
        for (int col = 1; col <= size_; ++col) {
            const int start = EvalIndex(row, col);
            if (region[start] != colour || visited[start]) continue;
            const int n = ++groupCount_[slot];
            TEvalGroup& g = groups_[slot][n - 1];
            g = TEvalGroup{};
            g.Point = start;
            bool libertyCounted[kEvalPoints] = {};
            // The flood's members do not depend on its order; the kept eye points are
            // sorted below so that nothing else does either.
            int top = 0;
            flood_[top++] = static_cast<int16_t>(start);
            visited[start] = true;
            while (top > 0) {
                const int p = flood_[--top];
                const int r = RowOf(p), c = ColOf(p);
                const char here = region[p];
                if (here == colour) {
                    number[p] = static_cast<int16_t>(n);
                    ++g.Stones;
                    for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                        if (!OnBoard(r + dr, c + dc)) continue;
                        const int q = EvalIndex(r + dr, c + dc);
                        if (!IsStone(region[q]) && !libertyCounted[q]) {
                            libertyCounted[q] = true;
                            ++g.Liberties;
                        }
                    }
                } else if (here == 'I') {
                    // An eye point beside a loose three-point jump or long knight's link
                    // is not counted: the opponent can cut in there.
                    bool loose = false;
                    for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                        if (!OnBoard(r + dr, c + dc)) continue;
                        const int q = EvalIndex(r + dr, c + dc);
                        if (region[q] == colour || region[q] == 'I') continue;
                        const char link = links[FramedIndex(r + dr, c + dc)];
                        // Only neighbours that are neither the colour nor 'I' are looked up; the
                        // link map is framed, so it is read through FramedIndex.
                        loose |= link == 'f' || link == 'g';
                    }
                    if (!loose) {
                        ++g.EyePoints;
                        // EyePoints counts every qualifying point while Kept stops at kKeptEyes.
                        if (g.KeptCount < TEvalGroup::kKeptEyes)
                            g.Kept[g.KeptCount++] = static_cast<int16_t>(p);
                    }
                }
                PushAreaNeighbours(region, colour, p, visited, top);
            }
            // Sorting makes ValueEyes start from the lowest index whatever order the flood took.
            std::sort(g.Kept, g.Kept + g.KeptCount);
        }

    // Isolation needs every group's number, so it follows the finding of all groups.
    for (int n = 1; n <= groupCount_[slot]; ++n) {
        TEvalGroup& g = groups_[slot][n - 1];
        bool seen[kEvalPoints] = {};
        int top = 0, taken = 0;
        bool reached = false;
        flood_[top++] = static_cast<int16_t>(g.Point);
        seen[g.Point] = true;
        while (top > 0 && !reached) {
            const int p = flood_[--top];
            if (++taken >= 50) {
                reached = true;
                break;
            }
            const int r = RowOf(p), c = ColOf(p);
            for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                if (!OnBoard(r + dr, c + dc)) continue;
                const int q = EvalIndex(r + dr, c + dc);
                if (seen[q] || uncontested[q] == 'x') continue;
                if (uncontested[q] == colour && number[q] != n) {
                    reached = true;
                    break;
                }
                seen[q] = true;
                flood_[top++] = static_cast<int16_t>(q);
            }
        }
        g.Isolated = !reached;

        // ValueEyes runs only when every eye point is in Kept; a group with more eye points than
        // Kept holds is taken as having two eyes without valuation.
        if (g.EyePoints < 2) {
            g.EyeTotal = 0.0;
            g.Weak = g.Isolated;
        } else if (g.EyePoints > TEvalGroup::kKeptEyes) {
            g.EyeTotal = 2.0;
            g.Weak = false;
        } else {
            // ValueEyes reuses flood_ through ListSpace, which is free here because the isolation
            // walk has ended.
            ValueEyes(slot, g);
            g.Weak = g.EyeTotal < 2.0 && g.Isolated;
        }
    }
}

// ---- eye valuation ------------------------------------------------------------------

int TPositionEstimator::EyeNeighbours(int p) const
{
    // Reads evalRegion_, so it depends on ValueEyes, EyeSpaceValue or SinglePointEye having set
    // it; an end of a space has exactly 1.
    const int r = RowOf(p), c = ColOf(p);
    int count = 0;
    for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        count += OnBoard(r + dr, c + dc) && evalRegion_[EvalIndex(r + dr, c + dc)] == 'I';
    return count;
}

// A point of class k has k + 1 orthogonal neighbours on the board, so the eye tests' v >= cls + 1
// asks for all of them, while h >= cls asks for the single diagonal of a corner, both diagonals on
// an edge, and three of four inside.
int TPositionEstimator::PlaceClass(int p) const
{
    const int r = RowOf(p), c = ColOf(p);
    const bool rowEdge = r == 1 || r == size_;
    const bool colEdge = c == 1 || c == size_;
    return rowEdge && colEdge ? 1 : rowEdge || colEdge ? 2 : 3;
}

// An empty point where an enemy stone would have at most one liberty or be captured.
bool TPositionEstimator::EnemyCannotUse(int p)
{
    const int r = RowOf(p), c = ColOf(p);
    // The reader is given points numbered row by row from 1, (r - 1) * size_ + c, not EvalIndex:
    // row 2, column 3 on 9 lines is 12. It reads evalBoard_, so stones placed for a test count.
    if (reader_.GroupLibertiesAt((r - 1) * size_ + c, 2, enemy_, evalBoard_) <= 1) return true;
    return reader_.IsCapturedAfterMove(r, c, enemy_, evalBoard_);
}

// The "I" points connected to `start` in the order of a stack walk that pushes the
// neighbours above, below, left and right, so the right-hand one is taken next.
void TPositionEstimator::ListSpace(int start, TSpace& space)
{
    // A point may be pushed more than once and is skipped when popped again; the walk stops after
    // kKeptEyes points, so a larger space is listed only in part. A start that is not 'I' gives an
    // empty space.
    space.Count = 0;
    bool listed[kEvalPoints] = {};
    int top = 0;
    flood_[top++] = static_cast<int16_t>(start);
    while (top > 0 && space.Count < TEvalGroup::kKeptEyes) {
        const int p = flood_[--top];
        if (listed[p] || evalRegion_[p] != 'I') continue;
        listed[p] = true;
        space.Points[space.Count++] = static_cast<int16_t>(p);
        const int r = RowOf(p), c = ColOf(p);
        for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            if (!OnBoard(r + dr, c + dc)) continue;
            const int q = EvalIndex(r + dr, c + dc);
            if (!listed[q] && evalRegion_[q] == 'I' && top < kFramedPoints)
                flood_[top++] = static_cast<int16_t>(q);
        }
    }
}

// Scores the orthogonal neighbours into v and the diagonals into h and compares both with the
// place class. An enemy stone on a diagonal counts only inside the eye region; an open diagonal
// adds 0.5 and becomes the vital point, the last one met if several. Example inside the board:
// diagonals own, own, open, and enemy outside the region give h = 2.5 = 3 - 0.5, so with all four
// neighbours counted the result is half an eye whose vital point is the open diagonal.
TPositionEstimator::TEyeValue TPositionEstimator::SingleEye(int p)
{
    const int r = RowOf(p), c = ColOf(p);
    const int cls = PlaceClass(p);
    double v = 0.0;
    int filled = -1;
    for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        if (!OnBoard(r + dr, c + dc)) continue;
        const int q = EvalIndex(r + dr, c + dc);
        const char ch = evalBoard_[q];
        if (ch == own_) {
            v += 1.0;
        } else if (ch == enemy_) {
        } else if (EnemyCannotUse(q)) {
            v += 1.0;
        } else if (filled < 0) {
            // The first open neighbour is filled for the rest of the test.
            v += 1.0;
            evalBoard_[q] = own_;
            filled = q;
        }
    }
    double h = 0.0;
    int vital = -1;
    for (auto [dr, dc] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}) {
        if (!OnBoard(r + dr, c + dc)) continue;
        const int q = EvalIndex(r + dr, c + dc);
        const char ch = evalBoard_[q];
        if (ch == own_) {
            h += 1.0;
        } else if (ch == enemy_) {
            h += evalRegion_[q] == 'I' ? 1.0 : 0.0;
        } else if (EnemyCannotUse(q)) {
            h += 1.0;
        } else {
            h += 0.5;
            vital = q;
        }
    }
    TEyeValue value;
    if (h >= cls && v >= cls + 1)
        value = {1.0, -1};
    else if (h == cls - 0.5 && v >= cls + 1)
        value = {0.5, vital};
    // A result that needed the filled neighbour drops one step: a whole eye becomes half with the
    // filled point as vital, and half becomes nothing; the filled point is set back to kEvalEmpty.
    if (filled >= 0) {
        value = value.Value == 1.0 ? TEyeValue{0.5, filled} : TEyeValue{};
        evalBoard_[filled] = kEvalEmpty;
    }
    return value;
}

// An end of a three-point space judged by its diagonals alone.
TPositionEstimator::TEyeValue TPositionEstimator::DiagonalOnly(int p)
{
    // Unlike SingleEye, an open diagonal inside the eye region counts whole and no vital point is
    // reported; on an edge (class 2), one own and one usable open diagonal give 1.5, half an eye.
    const int r = RowOf(p), c = ColOf(p);
    double h = 0.0;
    for (auto [dr, dc] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}) {
        if (!OnBoard(r + dr, c + dc)) continue;
        const int q = EvalIndex(r + dr, c + dc);
        const char ch = evalBoard_[q];
        if (ch == own_)
            h += 1.0;
        else if (ch == enemy_)
            h += evalRegion_[q] == 'I' ? 1.0 : 0.0;
        else if (evalRegion_[q] == 'I' || EnemyCannotUse(q))
            h += 1.0;
        else
            h += 0.5;
    }
    const int cls = PlaceClass(p);
    if (h >= cls) return {1.0, -1};
    if (h == cls - 0.5) return {0.5, -1};
    return {};
}

// Two points: both at least half make a whole eye, and a whole one beside a worthless one stays
// whole only when the whole one's point holds an enemy stone, else it is half with the worthless
// point vital. Three and four points are judged by their ends, the points with one 'I' neighbour;
// five or more count whole.
TPositionEstimator::TEyeValue TPositionEstimator::FirstValue(const TSpace& space)
{
    const int n = space.Count;
    if (n == 0) return {};
    if (n == 1) return SingleEye(space.Points[0]);
    if (n == 2) {
        const int p0 = space.Points[0], p1 = space.Points[1];
        const TEyeValue a = SingleEye(p0);
        const TEyeValue b = SingleEye(p1);
        if (a.Value >= 0.5 && b.Value >= 0.5) return {1.0, -1};
        if (a.Value == 1.0 && b.Value == 0.0)
            return evalBoard_[p0] == enemy_ ? TEyeValue{1.0, -1} : TEyeValue{0.5, p1};
        if (b.Value == 1.0 && a.Value == 0.0)
            return evalBoard_[p1] == enemy_ ? TEyeValue{1.0, -1} : TEyeValue{0.5, p0};
        if (a.Value == 0.5) return a;
        if (b.Value == 0.5) return b;
        return {};
    }
    int ends[TEvalGroup::kKeptEyes];
    int endCount = 0, middle = -1;
    for (int i = 0; i < n; ++i) {
        if (EyeNeighbours(space.Points[i]) == 1)
            ends[endCount++] = space.Points[i];
        else
            middle = space.Points[i];
    }
    if (n == 3) {
        if (endCount != 2) return {};
        const TEyeValue a = SingleEye(ends[0]);
        const TEyeValue b = SingleEye(ends[1]);
        if (a.Value == 1.0 || b.Value == 1.0 || (a.Value >= 0.5 && b.Value >= 0.5))
            return {1.0, -1};
        if (a.Value == 0.5) return a;
        if (b.Value == 0.5) return b;
        // When neither end is worth anything, a three-point space counts only with an enemy stone
        // in its middle; its ends are then judged by diagonals alone, and the vital point is the
        // first end with no diagonal value, else the second.
        if (middle < 0 || evalBoard_[middle] != enemy_) return {};
        const TEyeValue da = DiagonalOnly(ends[0]);
        const TEyeValue db = DiagonalOnly(ends[1]);
        if (da.Value > 0 && db.Value > 0) return {1.0, -1};
        return {0.5, da.Value == 0 ? ends[0] : ends[1]};
    }
    if (n == 4) {
        // A four-point space without exactly two ends, such as a square block (no end) or a T
        // (three ends), counts as a whole eye.
        if (endCount != 2) return {1.0, -1};
        const TEyeValue a = SingleEye(ends[0]);
        const TEyeValue b = SingleEye(ends[1]);
        if (a.Value > 0 || b.Value > 0) return {1.0, -1};
        return {0.5, ends[0]};
    }
    return {1.0, -1};
}

// A point of the space whose filling leaves two neighbouring spaces worth an eye each.
bool TPositionEstimator::IsSplittingPoint(int s, const TSpace& space)
{
    // Fills s with an own stone on both maps, so ListSpace from each neighbour stops at s and
    // lists one part of the split space; parts already counted and neighbours outside the space
    // are skipped, and both maps get their old values back before returning.
    if (evalBoard_[s] == enemy_) return false;
    const char savedBoard = evalBoard_[s];
    const char savedRegion = evalRegion_[s];
    evalBoard_[s] = own_;
    evalRegion_[s] = own_;
    int good = 0;
    bool done[kEvalPoints] = {};
    const int r = RowOf(s), c = ColOf(s);
    for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        if (!OnBoard(r + dr, c + dc)) continue;
        const int q = EvalIndex(r + dr, c + dc);
        if (evalRegion_[q] != 'I' || done[q]) continue;
        bool inSpace = false;
        for (int i = 0; i < space.Count; ++i) inSpace |= space.Points[i] == q;
        if (!inSpace) continue;
        TSpace part;
        ListSpace(q, part);
        for (int i = 0; i < part.Count; ++i) done[part.Points[i]] = true;
        if (FirstValue(part).Value == 1.0) ++good;
    }
    evalBoard_[s] = savedBoard;
    evalRegion_[s] = savedRegion;
    return good >= 2;
}

TPositionEstimator::TEyeValue TPositionEstimator::SplitCount(
    const TSpace& space, const int16_t* points, int count)
{
    int splits = 0, first = -1;
    for (int i = 0; i < count; ++i)
        if (IsSplittingPoint(points[i], space)) {
            if (first < 0) first = points[i];
            ++splits;
        }
    if (splits >= 2) return {1.0, -1};
    if (splits == 1) return {0.5, first};
    return {};
}

// Adds a shape value for spaces of three or more points from each point's count of 'I' neighbours.
// Where one point has four neighbours (six or more points) or three or more (five points), it is
// the vital point, and an enemy stone there gives nothing; other shapes go to SplitCount over the
// inner points.
TPositionEstimator::TEyeValue TPositionEstimator::SecondValue(const TSpace& space, bool& alive)
{
    const int n = space.Count;
    int16_t inner[TEvalGroup::kKeptEyes];
    int innerCount = 0, endCount = 0;
    int threes = 0, three = -1, fours = 0, four = -1;
    for (int i = 0; i < n; ++i) {
        const int p = space.Points[i];
        const int k = EyeNeighbours(p);
        if (k == 1)
            ++endCount;
        else
            inner[innerCount++] = static_cast<int16_t>(p);
        if (k >= 3) {
            ++threes;
            three = p;
        }
        if (k == 4) {
            ++fours;
            four = p;
        }
    }
    // Setting alive makes ValueEyes and EyeSpaceValue report 2.0 whatever value is returned here.
    if (n >= 7) {
        alive = true;
        if (fours == 1) return evalBoard_[four] == enemy_ ? TEyeValue{} : TEyeValue{0.5, four};
        return {1.0, -1};
    }
    if (n == 3 || n == 4) {
        // A straight three has one inner point and a straight four two; a square block of four has
        // four and gives nothing.
        if (innerCount > 2) return {};
        return SplitCount(space, inner, innerCount);
    }
    if (n == 5) {
        if (threes == 1) return evalBoard_[three] == enemy_ ? TEyeValue{} : TEyeValue{0.5, three};
        if (innerCount >= 2) return SplitCount(space, inner, innerCount);
        return {};
    }
    if (n == 6) {
        if (fours == 1) return evalBoard_[four] == enemy_ ? TEyeValue{} : TEyeValue{0.5, four};
        if (endCount == 2) return SplitCount(space, inner, innerCount);
        return {1.0, -1};
    }
    return {};
}

// Walks the kept eye points in index order and values each connected space once, stopping once the
// total reaches 2 or a space sets alive. A whole eye adds 1; a half eye adds 0.5 only for a new
// vital point, and each vital point met more than once adds 0.5 after the loop. Example: halves
// with vital points A, A and B give 0.5 + 0.5 during the walk and 0.5 for A afterwards, 1.5 in
// all.
void TPositionEstimator::ValueEyes(int slot, TEvalGroup& group)
{
    own_ = slot == 0 ? kEvalBlack : kEvalWhite;
    enemy_ = OtherEvalColour(own_);
    evalRegion_ = regions_[slot];
    evalBoard_ = position_;

    double total = 0.0;
    // Vital points met so far and how often; a point met twice is worth a whole eye.
    int16_t vitalPoint[2 * TEvalGroup::kKeptEyes];
    int vitalSeen[2 * TEvalGroup::kKeptEyes];
    int vitalCount = 0;
    auto add = [&](const TEyeValue& v) {
        if (v.Value == 1.0) {
            total += 1.0;
        } else if (v.Value == 0.5) {
            int i = 0;
            while (i < vitalCount && vitalPoint[i] != v.Vital) ++i;
            if (i == vitalCount) {
                // Once the table is full, a half eye with a new vital point adds nothing.
                if (vitalCount == 2 * TEvalGroup::kKeptEyes) return;
                vitalPoint[vitalCount] = static_cast<int16_t>(v.Vital);
                vitalSeen[vitalCount++] = 0;
                total += 0.5;
            }
            ++vitalSeen[i];
        }
    };

    bool valued[kEvalPoints] = {};
    bool alive = false;
    for (int k = 0; k < group.KeptCount && total < 2.0 && !alive; ++k) {
        const int start = group.Kept[k];
        if (valued[start]) continue;
        TSpace space;
        ListSpace(start, space);
        add(FirstValue(space));
        if (space.Count >= 3 && total < 2.0) add(SecondValue(space, alive));
        for (int i = 0; i < space.Count; ++i) valued[space.Points[i]] = true;
    }
    for (int i = 0; i < vitalCount; ++i)
        if (vitalSeen[i] > 1) total += 0.5;
    group.EyeTotal = alive ? 2.0 : total;
}

// Values the single space holding (row, col) the same way but without shared vital points; 0 when
// the point is off the board or not 'I' on that colour's region map.
double TPositionEstimator::EyeSpaceValue(char colour, int row, int col)
{
    const int slot = Slot(colour);
    own_ = colour;
    enemy_ = OtherEvalColour(colour);
    evalRegion_ = regions_[slot];
    evalBoard_ = position_;
    if (!OnBoard(row, col) || evalRegion_[EvalIndex(row, col)] != 'I') return 0.0;
    TSpace space;
    ListSpace(EvalIndex(row, col), space);
    bool alive = false;
    double value = FirstValue(space).Value;
    if (space.Count >= 3) value += SecondValue(space, alive).Value;
    return alive ? 2.0 : value;
}

// No check that the point is 'I'; *vital gets the vital index, or -1 when there is none or the
// point is off the board.
double TPositionEstimator::SinglePointEye(char colour, int row, int col, int* vital)
{
    own_ = colour;
    enemy_ = OtherEvalColour(colour);
    evalRegion_ = regions_[Slot(colour)];
    evalBoard_ = position_;
    if (vital) *vital = -1;
    if (!OnBoard(row, col)) return 0.0;
    const TEyeValue v = SingleEye(EvalIndex(row, col));
    if (vital) *vital = v.Vital;
    return v.Value;
}

// ---- dead groups --------------------------------------------------------------------

bool TPositionEstimator::CanEscape(int slot, const TEvalGroup& group)
{
    // Walks the group's area (own, 'I' and 'O' points) without entering enemy points. The group
    // escapes when an enemy point beside the area belongs to a weak enemy group with fewer
    // liberties: 4 liberties against a weak group with 3 escapes, against one with 4 not. It reads
    // the other colour's numbers and Weak flags, so FindGroups must have run for both colours.
    const char colour = slot == 0 ? kEvalBlack : kEvalWhite;
    const char enemy = OtherEvalColour(colour);
    const TPointMap& region = regions_[slot];
    bool seen[kEvalPoints] = {};
    int top = 0;
    flood_[top++] = static_cast<int16_t>(group.Point);
    seen[group.Point] = true;
    while (top > 0) {
        const int p = flood_[--top];
        const int r = RowOf(p), c = ColOf(p);
        bool escaped = false;
        for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            if (!OnBoard(r + dr, c + dc)) continue;
            const int q = EvalIndex(r + dr, c + dc);
            if (seen[q]) continue;
            seen[q] = true;
            const char ch = region[q];
            if (ch == enemy) {
                const int other = groupNumber_[1 - slot][q];
                if (other > 0) {
                    const TEvalGroup& g = groups_[1 - slot][other - 1];
                    escaped |= g.Weak && g.Liberties < group.Liberties;
                }
            } else if (ch == colour || ch == 'I' || ch == 'O') {
                flood_[top++] = static_cast<int16_t>(q);
            }
        }
        if (escaped) return true;
    }
    return false;
}

// Candidates are points two lines from any stone of the group, inside the band, whose 3 by 3 block
// holds no stone on the region map and no earlier candidate. The group reaches open space when a
// point two lines from some candidate, in the band, has a block free of enemy points, of this
// group's stones and of candidates. On 19 lines the band is 3..17; on four lines or fewer it is
// empty and the answer is false.
bool TPositionEstimator::ReachesOpenSpace(int slot, int number)
{
    const char colour = slot == 0 ? kEvalBlack : kEvalWhite;
    const char enemy = OtherEvalColour(colour);
    const TPointMap& region = regions_[slot];
    const int16_t* groupOf = groupNumber_[slot];
    // The central band keeps two lines clear of every edge, whatever the board size.
    const int lo = 3, hi = size_ - 2;
    auto inBand = [&](int r, int c) { return r >= lo && r <= hi && c >= lo && c <= hi; };
    bool candidate[kEvalPoints] = {};
    int16_t list[kEvalPoints];
    int count = 0;
    auto blockClear = [&](int r, int c, auto&& blocked) {
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int q = EvalIndex(r + dr, c + dc);
                // Because a block also rejects earlier candidates, no two candidates touch, even
                // diagonally.
                if (candidate[q] || blocked(q)) return false;
            }
        return true;
    };
    // Stones in board order, so that candidates never depend on a walk's order.
    for (int p = 0; p < kEvalPoints; ++p) {
        if (groupOf[p] != number || region[p] != colour) continue;
        const int r = RowOf(p), c = ColOf(p);
        for (auto [dr, dc] : {std::pair{0, -2}, {0, 2}, {-2, 0}, {2, 0}}) {
            const int nr = r + dr, nc = c + dc;
            if (!inBand(nr, nc) || candidate[EvalIndex(nr, nc)]) continue;
            if (blockClear(nr, nc, [&](int q) { return IsStone(region[q]); })) {
                candidate[EvalIndex(nr, nc)] = true;
                list[count++] = static_cast<int16_t>(EvalIndex(nr, nc));
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        const int r = RowOf(list[i]), c = ColOf(list[i]);
        for (auto [dr, dc] : {std::pair{-2, 0}, {2, 0}, {0, -2}, {0, 2}}) {
            const int nr = r + dr, nc = c + dc;
            if (!inBand(nr, nc) || candidate[EvalIndex(nr, nc)]) continue;
            if (blockClear(nr, nc, [&](int q) {
                    return region[q] == enemy || (region[q] == colour && groupOf[q] == number);
                }))
                return true;
        }
    }
    return false;
}

// A point is marked seen when pushed, so it enters the stack at most once per walk.
void TPositionEstimator::PushAreaNeighbours(
    const TPointMap& region, char colour, int p, bool* seen, int& top)
{
    const int r = RowOf(p), c = ColOf(p);
    for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        if (!OnBoard(r + dr, c + dc)) continue;
        const int q = EvalIndex(r + dr, c + dc);
        const char ch = region[q];
        if (!seen[q] && (ch == colour || ch == 'I' || ch == 'O')) {
            seen[q] = true;
            flood_[top++] = static_cast<int16_t>(q);
        }
    }
}

// Walks from the group's first point by the same rule FindGroups used, so exactly the stones
// numbered with the group get 'D'; 'I' and 'O' points are passed through unmarked.
void TPositionEstimator::MarkGroupDead(int slot, const TEvalGroup& group)
{
    const char colour = slot == 0 ? kEvalBlack : kEvalWhite;
    const TPointMap& region = regions_[slot];
    bool seen[kEvalPoints] = {};
    int top = 0;
    flood_[top++] = static_cast<int16_t>(group.Point);
    seen[group.Point] = true;
    while (top > 0) {
        const int p = flood_[--top];
        if (region[p] == colour) dead_[p] = 'D';
        PushAreaNeighbours(region, colour, p, seen, top);
    }
}

// A weak group that can escape stays weak but unmarked; one that reaches open space loses its Weak
// flag, which later CanEscape calls for the other colour see, so the order in which the two
// colours are handled matters.
bool TPositionEstimator::MarkDeadGroups(char colour)
{
    const int slot = Slot(colour);
    bool marked = false;
    for (int n = 1; n <= groupCount_[slot]; ++n) {
        TEvalGroup& g = groups_[slot][n - 1];
        if (!g.Weak) continue;
        if (CanEscape(slot, g)) continue;
        if (ReachesOpenSpace(slot, n)) {
            g.Weak = false;
            continue;
        }
        MarkGroupDead(slot, g);
        marked = true;
    }
    return marked;
}
