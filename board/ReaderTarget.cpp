// The searched string kept incrementally: after each move only the cells around it are
// looked at, so a chase of n lines costs in proportion to n, not n squared. Each move
// height has its own copy of the state, so taking a move back costs nothing.
#include <algorithm>

#include "board/TacticalReader.h"

namespace {

constexpr int kWidth = kEvalMaxSize + 2;
constexpr int kNeighbours[4] = {-kWidth, -1, kWidth, 1};

}  // namespace

// Walks the string at p into `stones` and its liberties into `libs`; stops when
// `libLimit` liberties are found, leaving `stones` partial. Answers the liberties found.
int TTacticalReader::FloodString(int p, TPointSet& stones, TPointSet* libs, int libLimit)
{
    const char colour = cells_[p];
    NewWalk();
    int top = 0;
    int count = 0;
    walkStack_[top++] = static_cast<int16_t>(p);
    Mark(p);
    while (top > 0) {
        const int q = walkStack_[--top];
        stones.Set(q);
        for (int d : kNeighbours) {
            const int r = q + d;
            if (Marked(r)) continue;
            if (cells_[r] == colour) {
                Mark(r);
                walkStack_[top++] = static_cast<int16_t>(r);
            } else if (cells_[r] == kEvalEmpty) {
                Mark(r);
                if (libs) libs->Set(r);
                if (++count >= libLimit) return count;
            }
        }
    }
    return count;
}

void TTacticalReader::SuspectIfInAtari(int stone, TTargetTrack& t)
{
    if (EmptyNeighbours(stone) >= 2) return;  // most chasing stones: no walk needed
    TPointSet stones;
    if (FloodString(stone, stones, nullptr, 2) == 1) t.Suspects |= stones;
}

// Needs the target's stones and liberties in the current height's entry.
void TTacticalReader::StartTracking(int target)
{
    TTargetTrack& t = track_[moveHeight_];
    target_ = target;
    attacker_ = OtherEvalColour(cells_[target]);
    TPointSet seen;
    t.Stones.ForEach([&](int q) {
        for (int d : kNeighbours) {
            const int r = q + d;
            if (cells_[r] != attacker_ || seen.Has(r)) continue;
            seen.Set(r);
            SuspectIfInAtari(r, t);
        }
    });
    tracking_ = true;
    libsInWalkOrder_ = false;
}

// Called after `mover` played at p and the height rose: derives the new height's state.
// A move that leaves the target more liberties than the chase allows is taken back at
// once, so its state needs neither exact liberties nor suspects.
void TTacticalReader::TrackMove(int p, char mover)
{
    TTargetTrack& t = track_[moveHeight_];
    t = track_[moveHeight_ - 1];
    if (cells_[target_] == kEvalEmpty) return;  // captured: the search backs up at once
    t.Libs.Clear(p);
    TPointSet joined;  // other defender strings the move connected to the target
    const bool extends = mover != attacker_ &&
        (t.Stones.Has(p - 1) || t.Stones.Has(p + 1) || t.Stones.Has(p - kWidth) ||
            t.Stones.Has(p + kWidth));
    if (extends) {
        t.Stones.Set(p);
        for (int d : kNeighbours) {
            const int r = p + d;
            if (cells_[r] == kEvalEmpty)
                t.Libs.Set(r);
            else if (cells_[r] == mover && !t.Stones.Has(r) && !joined.Has(r) &&
                FloodString(r, joined, &t.Libs, 3) >= 3)
                return;  // escaped
        }
        t.Libs.Clear(p);
        t.Stones |= joined;
    }
    // Stones this move took free cells, some of them next to the target.
    for (int i = 0; i < capturedCount_; ++i) {
        const int c = captured_[i];
        for (int d : kNeighbours)
            if (t.Stones.Has(c + d)) {
                t.Libs.Set(c);
                break;
            }
    }
    const int libs = t.Libs.CountUpTo(3);
    if (mover == attacker_) {
        if (libs == 1) SuspectIfInAtari(p, t);
        return;
    }
    if (libs > 2) return;
    // Attacker strings next to the move lost a liberty; those next to joined stones now
    // touch the target.
    for (int d : kNeighbours)
        if (cells_[p + d] == attacker_) SuspectIfInAtari(p + d, t);
    joined.ForEach([&](int q) {
        for (int d : kNeighbours)
            if (cells_[q + d] == attacker_) SuspectIfInAtari(q + d, t);
    });
}

int TTacticalReader::TrackedLiberties(int16_t* list) const
{
    const TPointSet& libs = track_[moveHeight_].Libs;
    const int count = libs.CountUpTo(3);
    if (count > 2) return 3;
    int n = 0;
    libs.ForEach([&](int q) { list[n++] = static_cast<int16_t>(q); });
    return count;
}

int TTacticalReader::ExtendedLiberties(int lib, int limit)
{
    const TTargetTrack& t = track_[moveHeight_];
    const char defender = cells_[target_];
    TPointSet libs = t.Libs;
    TPointSet others;
    for (int d : kNeighbours) {
        const int r = lib + d;
        if (cells_[r] == kEvalEmpty)
            libs.Set(r);
        else if (cells_[r] == defender && !t.Stones.Has(r) && !others.Has(r) &&
            FloodString(r, others, &libs, limit + 1) > limit)
            return limit;  // its own liberties other than `lib` reach the limit
    }
    libs.Clear(lib);
    return libs.CountUpTo(limit);
}

int TTacticalReader::AtariCapturePoint()
{
    TTargetTrack& t = track_[moveHeight_];
    if (t.Suspects.Empty()) return 0;
    TPointSet near = t.Stones.Grown(kWidth);
    near &= t.Suspects;
    int point = 0;
    for (int q = near.First(); q >= 0; q = near.First()) {
        if (cells_[q] != attacker_) {
            near.Clear(q);
            t.Suspects.Clear(q);
            continue;
        }
        TPointSet stones, libs;
        const int count = FloodString(q, stones, &libs, 2);
        near.Remove(stones);
        if (count != 1) {
            t.Suspects.Remove(stones);
            continue;
        }
        const int lib = libs.First();
        if (point != 0 && point != lib) return -1;
        point = lib;
    }
    return point;
}
