// Every string of the work board kept move by move, as strong engines keep theirs: a
// move costs the stones it touches, and a liberty count or a short liberty list is a
// lookup, so a chase of n lines costs in proportion to n. The search's moves are played
// and taken back here, in the same unit as the string updates they make.
#include <cstring>
#include <string>

#include "board/TacticalReader.h"

namespace {

constexpr int kWidth = kEvalMaxSize + 2;
constexpr int kNeighbours[4] = {-kWidth, -1, kWidth, 1};
// Captures are looked for in this order when a move is played.
constexpr int kPlayOrder[4] = {-1, 1, -kWidth, kWidth};

bool IsStone(char ch) { return ch == kEvalBlack || ch == kEvalWhite; }

}  // namespace

// Built on the first search after a load, not on the load: callers that only count
// liberties of one board after another never pay for it.
void TTacticalReader::BuildStrings()
{
    std::memset(state_, 0, sizeof(int16_t) * kStringBase);  // also the atari counts
    int count = 0;
    for (int row = 1; row <= size_; ++row)
        for (int col = 1; col <= size_; ++col) {
            const int p = Cell(row, col);
            const char colour = cells_[p];
            if (!IsStone(colour) || StringOf(p) != 0) continue;
            const int s = ++count;
            int16_t* list = LibList(s);
            int top = 0, size = 0, libs = 0, prev = p;
            NewWalk();
            walkStack_[top++] = static_cast<int16_t>(p);
            StringOf(p) = static_cast<int16_t>(s);
            while (top > 0) {
                const int q = walkStack_[--top];
                Next(prev) = static_cast<int16_t>(q);
                prev = q;
                ++size;
                for (int d : kNeighbours) {
                    const int r = q + d;
                    if (cells_[r] == colour) {
                        if (StringOf(r) != 0) continue;
                        StringOf(r) = static_cast<int16_t>(s);
                        walkStack_[top++] = static_cast<int16_t>(r);
                    } else if (cells_[r] == kEvalEmpty && !Marked(r)) {
                        Mark(r);
                        if (libs < kLibCap) list[libs] = static_cast<int16_t>(r);
                        ++libs;
                    }
                }
            }
            Next(prev) = static_cast<int16_t>(p);
            Size(s) = static_cast<int16_t>(size);
            Stone(s) = static_cast<int16_t>(p);
            LibCount(s) = static_cast<int16_t>(libs);
            if (libs == 1) ++Ataris(colour);
        }
    StringCount() = static_cast<int16_t>(count);
    changeCount_ = 0;
    savedCount_ = 0;
    stringsValid_ = true;
}

// Counts the liberties of s by a walk of its stones and lists the first kLibCap.
void TTacticalReader::ListLiberties(int s)
{
    Touch(s);
    NewWalk();
    int count = 0;
    int16_t* list = LibList(s);
    const int first = Stone(s);
    int q = first;
    do {
        for (int d : kNeighbours) {
            const int r = q + d;
            if (cells_[r] != kEvalEmpty || Marked(r)) continue;
            Mark(r);
            if (count < kLibCap) list[count] = static_cast<int16_t>(r);
            ++count;
        }
        q = Next(q);
    } while (q != first);
    if (LibCount(s) != count) SetLibCount(s, count);
}

void TTacticalReader::CountAtari(int s, int by)
{
    Ataris(cells_[Stone(s)]) += static_cast<int16_t>(by);
}

// The stone at p extends the string s, the usual move of a chase: the liberty p is
// replaced in place by p's empty neighbours that are new to s.
bool TTacticalReader::ExtendString(int p, int s)
{
    const int libs = LibCount(s);
    int16_t gained[4];
    int gainedCount = 0;
    for (int d : kNeighbours) {
        const int r = p + d;
        if (cells_[r] != kEvalEmpty) continue;
        bool known = false;
        for (int e : kNeighbours) known = known || StringOf(r + e) == s;
        if (!known) gained[gainedCount++] = static_cast<int16_t>(r);
    }
    const int count = libs - 1 + gainedCount;
    if (libs > kLibCap || count > kLibCap) return false;
    int16_t* list = LibList(s);
    int at = 0;
    while (at < libs && list[at] != p) ++at;
    if (at == libs) return false;  // not a liberty of s: leave it to the general join
    Touch(s);
    if (gainedCount > 0)
        list[at] = gained[0];
    else if (at != libs - 1)
        list[at] = list[libs - 1];
    for (int k = 1; k < gainedCount; ++k) list[libs - 1 + k] = gained[k];
    const int anchor = Stone(s);
    StringOf(p) = static_cast<int16_t>(s);
    Next(p) = Next(anchor);
    Change(Next(anchor), p);
    ++Size(s);
    SetLibCount(s, count);
    return true;
}

// The stone at p joins its own strings `own` into the largest of them.
void TTacticalReader::JoinStrings(int p, const int* own, int ownCount)
{
    if (ownCount == 1 && ExtendString(p, own[0])) return;
    int base = own[0];
    for (int i = 1; i < ownCount; ++i)
        if (Size(own[i]) > Size(base)) base = own[i];
    bool othersExact = true;
    for (int i = 0; i < ownCount; ++i) othersExact &= own[i] == base || LibCount(own[i]) <= kLibCap;

    // The liberties the base gains: the others' and p's empty neighbours that are not
    // already its own, found before the others take its number.
    int16_t gained[3 * kLibCap + 4];
    int gainedCount = 0;
    if (othersExact) {
        NewWalk();
        Mark(p);
        auto consider = [&](int r) {
            if (Marked(r)) return;
            Mark(r);
            for (int d : kNeighbours)
                if (StringOf(r + d) == base) return;
            gained[gainedCount++] = static_cast<int16_t>(r);
        };
        for (int i = 0; i < ownCount; ++i)
            if (own[i] != base)
                for (int k = 0; k < LibCount(own[i]); ++k) consider(LibList(own[i])[k]);
        for (int d : kNeighbours)
            if (cells_[p + d] == kEvalEmpty) consider(p + d);
        // Before the others join: a walk this may need must see the base alone.
        RemoveLiberty(base, p);
    }

    Touch(base);
    const int anchor = Stone(base);
    StringOf(p) = static_cast<int16_t>(base);
    Next(p) = Next(anchor);
    Change(Next(anchor), p);
    int size = Size(base) + 1;
    for (int i = 0; i < ownCount; ++i) {
        const int o = own[i];
        if (o == base) continue;
        if (LibCount(o) == 1) CountAtari(o, -1);
        const int first = Stone(o);
        int q = first;
        do {
            Change(StringOf(q), base);
            q = Next(q);
        } while (q != first);
        const int after = Next(anchor);
        Change(Next(anchor), Next(first));
        Change(Next(first), after);
        size += Size(o);
    }
    Size(base) = static_cast<int16_t>(size);
    if (!othersExact) {
        ListLiberties(base);
        return;
    }
    for (int i = 0; i < gainedCount; ++i) AddLiberty(base, gained[i]);
}

void TTacticalReader::UpdateStrings(int p, char me, bool captures)
{
    int own[4], enemy[4];
    int ownCount = 0, enemyCount = 0;
    for (int d : kNeighbours) {
        const int r = p + d;
        if (!IsStone(cells_[r])) continue;
        if (cells_[r] == me)
            ownCount = AddDistinct(own, ownCount, StringOf(r));
        else
            enemyCount = AddDistinct(enemy, enemyCount, StringOf(r));
    }
    UpdateStrings(p, me, captures, own, ownCount, enemy, enemyCount);
}

void TTacticalReader::UpdateStrings(
    int p, char me, bool captures, const int* own, int ownCount, const int* enemy, int enemyCount)
{
    // Strings with p as their last liberty are the captured ones.
    for (int i = 0; i < enemyCount; ++i)
        if (LibCount(enemy[i]) > 1 || !captures)
            RemoveLiberty(enemy[i], p);
        else
            CountAtari(enemy[i], -1);

    if (ownCount > 0) {
        JoinStrings(p, own, ownCount);
    } else {
        const int s = ++StringCount();
        StringOf(p) = static_cast<int16_t>(s);
        Next(p) = static_cast<int16_t>(p);
        // A fresh slot: what it held belongs to no string, so it needs no saving.
        Size(s) = 1;
        Stone(s) = static_cast<int16_t>(p);
        int count = 0;
        for (int d : kNeighbours)
            if (cells_[p + d] == kEvalEmpty) LibList(s)[count++] = static_cast<int16_t>(p + d);
        LibCount(s) = static_cast<int16_t>(count);
        if (count == 1) CountAtari(s, 1);
    }

    for (int i = 0; i < capturedCount_; ++i) {
        const int c = captured_[i];
        Change(StringOf(c), 0);
        int gained[4];
        int gainedCount = 0;
        for (int d : kNeighbours)
            if (cells_[c + d] == me)
                gainedCount = AddDistinct(gained, gainedCount, StringOf(c + d));
        for (int k = 0; k < gainedCount; ++k) AddLiberty(gained[k], c);
    }
}

TTacticalReader::PlayResult TTacticalReader::Play(int p)
{
    if (cells_[p] != kEvalEmpty) return PlayResult::Illegal;
    if (moveHeight_ >= kMaxMoves) return PlayResult::Overflow;
    EnsureStrings();
    const char me = toMove_;
    const char other = OtherEvalColour(me);
    // Strings whose last liberty is p are captured; without a capture the stone needs an
    // empty neighbour or a string of its own with another liberty. The distinct strings
    // around p are gathered on the way for the string update.
    int own[4], enemy[4], taken[4];
    int ownCount = 0, enemyCount = 0, takenCount = 0;
    bool liberty = false;
    for (int d : kPlayOrder) {
        const int q = p + d;
        const char here = cells_[q];
        if (here == kEvalEmpty) {
            liberty = true;
        } else if (here == me) {
            const int s = StringOf(q);
            liberty = liberty || LibCount(s) > 1;
            ownCount = AddDistinct(own, ownCount, s);
        } else if (here == other) {
            const int s = StringOf(q);
            const int before = enemyCount;
            enemyCount = AddDistinct(enemy, enemyCount, s);
            if (enemyCount != before && LibCount(s) == 1) taken[takenCount++] = s;
        }
    }
    if (takenCount == 0 && !liberty) return PlayResult::Illegal;
    capturedCount_ = 0;
    for (int i = 0; i < takenCount; ++i) {
        const int first = Stone(taken[i]);
        int q = first;
        do {
            captured_[capturedCount_++] = static_cast<int16_t>(q);
            q = Next(q);
        } while (q != first);
    }
    int ko = 0;
    if (capturedCount_ == 1) ko = captured_[0];
    const MoveEntry& last = moves_[moveHeight_];
    if (capturedCount_ == 1 && last.Ko == p && last.Point == captured_[0]) return PlayResult::Ko;
    if (captureCount_ + capturedCount_ > kMaxCaptures ||
        changeCount_ + kMoveChangeReserve > kMaxChanges)
        return PlayResult::Overflow;
    cells_[p] = me;
    changeMark_[moveHeight_ + 1] = changeCount_;
    savedMark_[moveHeight_ + 1] = savedCount_;
    NextStamp();
    const MoveEntry undo = {static_cast<int16_t>(p), static_cast<int16_t>(ko), Next(p),
        StringCount(), {Ataris(kEvalBlack), Ataris(kEvalWhite)}};
    UpdateStrings(p, me, true, own, ownCount, enemy, enemyCount);
    for (int i = 0; i < capturedCount_; ++i) {
        captures_[captureCount_++] = {moveHeight_, captured_[i]};
        cells_[captured_[i]] = kEvalEmpty;
    }
    moves_[++moveHeight_] = undo;
    toMove_ = other;
    return PlayResult::Played;
}

void TTacticalReader::TakeBack()
{
    if (moveHeight_ == 0) return;
    while (changeCount_ > changeMark_[moveHeight_]) {
        const ChangeEntry& e = changes_[--changeCount_];
        state_[e.At] = e.Old;
    }
    while (savedCount_ > savedMark_[moveHeight_]) {
        const SavedRecord& saved = saved_[--savedCount_];
        std::memcpy(Record(saved.String), saved.Fields, sizeof saved.Fields);
    }
    const MoveEntry move = moves_[moveHeight_--];
    cells_[move.Point] = kEvalEmpty;
    StringOf(move.Point) = 0;
    Next(move.Point) = move.OldNext;
    StringCount() = move.StringCount;
    Ataris(kEvalBlack) = move.Ataris[0];
    Ataris(kEvalWhite) = move.Ataris[1];
    // The stones this move took belong to the side now to move again.
    while (captureCount_ > 0 && captures_[captureCount_ - 1].Level == moveHeight_)
        cells_[captures_[--captureCount_].Point] = toMove_;
    toMove_ = OtherEvalColour(toMove_);
}

void TTacticalReader::TakeBackTo(int height)
{
    while (moveHeight_ > height) TakeBack();
}

// The kept strings against the board: rings, sizes, liberty counts and exact lists.
std::string TTacticalReader::CheckStrings() const
{
    if (!stringsValid_) return "";
    auto at = [&](int s, int field) { return state_[kStringBase + s * kRecord + field]; };
    int stonesOf[kMaxStrings] = {};
    for (int p = 0; p < kCells; ++p) {
        const int s = state_[p];
        if (IsStone(cells_[p]) != (s != 0) || s < 0 || s > state_[kCountAt])
            return "a point's string does not match the board";
        if (s) ++stonesOf[s];
    }
    int ataris[2] = {};
    for (int s = 1; s <= state_[kCountAt]; ++s) {
        if (stonesOf[s] == 0) continue;
        ataris[cells_[at(s, 2)] == kEvalWhite] += at(s, 1) == 1;
        const int first = at(s, 2);
        bool isLib[kCells] = {};
        int size = 0, libs = 0;
        int q = first;
        do {
            if (state_[q] != s || cells_[q] != cells_[first] || ++size > stonesOf[s])
                return "a string's ring leaves the string";
            for (int d : kNeighbours)
                if (cells_[q + d] == kEvalEmpty && !isLib[q + d]) {
                    isLib[q + d] = true;
                    ++libs;
                }
            q = state_[kCells + q];
        } while (q != first);
        if (size != stonesOf[s] || size != at(s, 0)) return "a string's size is wrong";
        if (libs != at(s, 1)) return "a string's liberty count is wrong";
        for (int i = 0; i < libs && libs <= kLibCap; ++i)
            if (!isLib[at(s, 3 + i)]) return "a string's liberty list is wrong";
    }
    if (ataris[0] != state_[kCountAt + 1] || ataris[1] != state_[kCountAt + 2])
        return "the count of strings in atari is wrong";
    return "";
}
