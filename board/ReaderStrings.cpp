// Every string of the work board kept move by move, as strong engines keep theirs: a
// move costs the stones it touches, and a liberty count or a short liberty list is a
// lookup, so a chase of n lines costs in proportion to n.
#include <cstring>
#include <string>

#include "board/TacticalReader.h"

namespace {

constexpr int kWidth = kEvalMaxSize + 2;
constexpr int kNeighbours[4] = {-kWidth, -1, kWidth, 1};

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
    if (LibCount(s) != count) SetLibCount(s, count, cells_[first]);
}

void TTacticalReader::CountAtari(int s, int by)
{
    Ataris(cells_[Stone(s)]) += static_cast<int16_t>(by);
}

// The stone at p extends the string s, the usual move of a chase: the liberty p is
// replaced in place by p's empty neighbours that are new to s.
inline bool TTacticalReader::ExtendString(int p, int s)
{
    const int libs = LibCount(s);
    if (libs > kLibCap) return false;
    int16_t* list = LibList(s);
    const unsigned listed = FirstBits(libs);
    const unsigned atP = Matches(list, p) & listed;
    if (!atP) return false;  // not a liberty of s: leave it to the general join
    // An empty neighbour is new to s unless the exact list holds it.
    int16_t gained[4] = {};
    int gainedCount = 0;
    for (int d : kNeighbours) {
        const int r = p + d;
        gained[gainedCount] = static_cast<int16_t>(r);
        gainedCount += (cells_[r] == kEvalEmpty) & ((Matches(list, r) & listed) == 0);
    }
    const int count = libs - 1 + gainedCount;
    if (count > kLibCap) return false;
    Save(s);
    // The list may hold anything past its count, so the gained points are stored whole.
    list[std::countr_zero(atP)] = gainedCount > 0 ? gained[0] : list[libs - 1];
    list[libs] = gained[1];
    list[libs + 1] = gained[2];
    list[libs + 2] = gained[3];
    const int anchor = Stone(s);
    StringOf(p) = static_cast<int16_t>(s);
    Next(p) = Next(anchor);
    Change(Next(anchor), p);
    ++Size(s);
    SetLibCount(s, count, cells_[p]);
    return true;
}

// The stone at p joins its own strings `own` into the largest of them.
void TTacticalReader::JoinStrings(int p, const int* own, int ownCount)
{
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
        RemoveLiberty(base, p, cells_[p]);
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
    for (int i = 0; i < gainedCount; ++i) AddLiberty(base, gained[i], cells_[p]);
}

void TTacticalReader::UpdateStrings(int p, char me, bool captures)
{
    int own[4] = {}, enemy[4] = {};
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
            RemoveLiberty(enemy[i], p, OtherEvalColour(me));
        else
            CountAtari(enemy[i], -1);

    if (ownCount > 0) {
        // The usual move of a chase extends one string; anything else is a join.
        if (ownCount > 1 || !ExtendString(p, own[0])) JoinStrings(p, own, ownCount);
    } else {
        const int s = ++StringCount();
        StringOf(p) = static_cast<int16_t>(s);
        Next(p) = static_cast<int16_t>(p);
        // A fresh slot: what it held belongs to no string, so it needs no saving.
        Size(s) = 1;
        Stone(s) = static_cast<int16_t>(p);
        int count = 0;
        for (int d : kNeighbours) {
            LibList(s)[count] = static_cast<int16_t>(p + d);
            count += cells_[p + d] == kEvalEmpty;
        }
        LibCount(s) = static_cast<int16_t>(count);
        if (count == 1) CountAtari(s, 1);
    }

    for (int i = 0; i < capturedCount_; ++i) {
        const int c = captured_[i];
        Change(StringOf(c), 0);
        int gained[4] = {};
        int gainedCount = 0;
        for (int d : kNeighbours)
            if (cells_[c + d] == me)
                gainedCount = AddDistinct(gained, gainedCount, StringOf(c + d));
        for (int k = 0; k < gainedCount; ++k) AddLiberty(gained[k], c, me);
    }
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
