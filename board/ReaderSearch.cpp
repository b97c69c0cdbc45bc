// The ladder search: an AND-OR search of the attacker's ataris and the defender's
// answers, its moves and candidate lists, and the questions it asks of the kept
// strings. One unit, so that taking moves back and the small questions are inlined.
#include <algorithm>

#include "board/TacticalReader.h"

namespace {

constexpr int kWidth = kEvalMaxSize + 2;
constexpr int kNeighbours[4] = {-kWidth, -1, kWidth, 1};
// Captures are looked for in this order when a move is played.
constexpr int kPlayOrder[4] = {-1, 1, -kWidth, kWidth};

bool IsStone(char ch) { return ch == kEvalBlack || ch == kEvalWhite; }

}  // namespace

TTacticalReader::PlayResult TTacticalReader::Play(int p)
{
    if (cells_[p] != kEvalEmpty) return PlayResult::Illegal;
    if (moveHeight_ >= kMaxMoves) return PlayResult::Overflow;
    const char me = toMove_;
    const char other = OtherEvalColour(me);
    // Strings whose last liberty is p are captured; without a capture the stone needs an
    // empty neighbour or a string of its own with another liberty. The distinct strings
    // around p are gathered on the way for the string update.
    int own[4] = {}, enemy[4] = {}, taken[4];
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

bool TTacticalReader::PushCandidate(int level, int p)
{
    for (int i = candidateCount_ - levelCount_[level]; i < candidateCount_; ++i)
        if (candidates_[i].Point == p) return true;
    if (candidateCount_ >= kMaxCandidates) return false;
    candidates_[candidateCount_++] = {level, static_cast<int16_t>(p)};
    ++levelCount_[level];
    return true;
}

void TTacticalReader::DropCandidatesAbove(int level)
{
    // Levels are pushed in rising order, so the ones above `level` lie on top.
    while (candidateCount_ > 0 && candidates_[candidateCount_ - 1].Level > level)
        --levelCount_[candidates_[--candidateCount_].Level];
}

// The attacker's moves against a target with one or two liberties; the preferred move is
// pushed last so that it is taken first.
bool TTacticalReader::GenerateAttacker(int level, int target, const int16_t* libs, int count)
{
    levelCount_[level] = 0;
    if (count == 1) return PushCandidate(level, libs[0]);
    if (count != 2) return true;
    // Both ataris suicide (a string living on two points of its own, mostly): the search
    // would count each as a node and find it illegal, in either order. An empty neighbour
    // of either liberty rules it out; the counts, made without a branch, also order the
    // two ataris when the extended liberties tie.
    int ea = 0, eb = 0;
    for (int d : kNeighbours) {
        ea += cells_[libs[0] + d] == kEvalEmpty;
        eb += cells_[libs[1] + d] == kEvalEmpty;
    }
    if (ea + eb == 0 && AttackerSuicideAt(libs[0]) && AttackerSuicideAt(libs[1]) &&
        nodes_ + 2 <= kMaxNodes) {
        nodes_ += 2;
        return true;
    }
    const int a = ExtendedLiberties(libs[0], 5);
    const int b = ExtendedLiberties(libs[1], 5);
    if (a != b || ea != eb) {
        const bool firstIsL1 = a != b ? a > b : ea > eb;
        const int first = firstIsL1 ? libs[0] : libs[1];
        const int second = firstIsL1 ? libs[1] : libs[0];
        return PushCandidate(level, second) && PushCandidate(level, first);
    }
    // A tie goes to the liberty the walk from the target finds second.
    int16_t walk[2];
    Liberties(target, walk, 2);
    return PushCandidate(level, walk[0]) && PushCandidate(level, walk[1]);
}

// The defender's answers to an atari: extend at the liberty, or capture a neighbouring
// group in atari; captures are taken first, the last found first.
bool TTacticalReader::GenerateDefender(int level, int target, const int16_t* libs, int count)
{
    levelCount_[level] = 0;
    if (count != 1) return true;
    if (!PushCandidate(level, libs[0])) return false;
    const int point = AtariCapturePoint();
    if (point >= 0) return point == 0 || PushCandidate(level, point);
    // Several capture points: their order is the order a walk of the target meets their
    // strings; a string met again pushes its point again, which the level already holds.
    const char defender = cells_[target];
    NewWalk();
    Mark(target);
    int top = 0;
    walkStack_[top++] = static_cast<int16_t>(target);
    while (top > 0) {
        const int q = walkStack_[--top];
        for (int d : kNeighbours) {
            const int r = q + d;
            if (cells_[r] == defender && !Marked(r)) {
                Mark(r);
                walkStack_[top++] = static_cast<int16_t>(r);
            }
        }
        for (int d : kNeighbours) {
            const int r = q + d;
            if (cells_[r] != attacker_) continue;
            const int e = StringOf(r);
            if (LibCount(e) == 1 && !PushCandidate(level, LibList(e)[0])) return false;
        }
    }
    return true;
}

TLadderAnswer TTacticalReader::Search(int target)
{
    TLadderAnswer answer;
    koRefused_ = false;
    nodes_ = 0;
    if (!IsStone(cells_[target])) return answer;
    EnsureStrings();
    const int base = moveHeight_;
    target_ = target;
    attacker_ = OtherEvalColour(cells_[target]);
    int16_t libs[kSearchLibertyCap];
    const int libCount = TargetLiberties(libs);
    if (libCount >= 3) return answer;
    if (libCount <= 1) {
        answer.Captured = true;
        return answer;
    }

    candidateCount_ = 0;
    bool captured = false;
    int firstMove = 0;
    if (!GenerateAttacker(base, target, libs, libCount)) answer.HitLimit = true;
    while (!answer.HitLimit) {
        const int h = moveHeight_;
        if (levelCount_[h] == 0) {
            if (h >= base + 2) {
                TakeBackTo(h - 2);
                DropCandidatesAbove(h - 2);
                continue;
            }
            if (h == base + 1) {
                captured = true;
                firstMove = moves_[base + 1].Point;
            }
            break;
        }
        const Candidate candidate = candidates_[--candidateCount_];
        --levelCount_[h];
        if (++nodes_ > kMaxNodes) {
            answer.HitLimit = true;
            break;
        }
        const bool attackerMoves = ((h - base) & 1) == 0;  // h never falls below base
        if (!attackerMoves && DefenderEscapesAt(candidate.Point)) {
            // As if played: the extension leaves more liberties than a chase allows.
            TakeBackTo(h - 1);
            DropCandidatesAbove(h - 1);
            continue;
        }
        // A capture of a target of several stones is taken as if played: the chase ends
        // there, so its updates would all be taken back at once.
        bool targetTaken = attackerMoves && AttackerCapturesAt(candidate.Point);
        if (!targetTaken) {
            const PlayResult result = Play(candidate.Point);
            if (result == PlayResult::Ko) {
                koRefused_ = true;
                continue;
            }
            if (result == PlayResult::Illegal) continue;
            if (result == PlayResult::Overflow) {
                answer.HitLimit = true;
                break;
            }
            targetTaken = !IsStone(cells_[target]);
        }
        if (targetTaken) {
            if (h == base) {
                captured = true;
                firstMove = candidate.Point;
                break;
            }
            // The defender's last answer failed; try its next one.
            TakeBackTo(h - 1);
            DropCandidatesAbove(h - 1);
            continue;
        }
        const int libs2 = TargetLiberties(libs);
        if (attackerMoves) {
            if (libs2 > 1) {
                TakeBack();
                continue;
            }
            if (h + 1 - base >= plyLimit_) {
                answer.HitLimit = true;
                break;
            }
            if (!GenerateDefender(h + 1, target, libs, libs2)) answer.HitLimit = true;
        } else {
            if (libs2 > 2) {
                TakeBackTo(h - 1);
                DropCandidatesAbove(h - 1);
                continue;
            }
            if (h + 1 - base >= plyLimit_) {
                answer.HitLimit = true;
                break;
            }
            if (!GenerateAttacker(h + 1, target, libs, libs2)) answer.HitLimit = true;
        }
    }
    TakeBackTo(base);
    DropCandidatesAbove(-1);
    answer.KoInvolved = koRefused_;
    answer.Nodes = nodes_;
    if (answer.HitLimit) return answer;
    answer.Captured = captured;
    if (captured && firstMove != 0) {
        answer.AttackRow = firstMove / kWidth;
        answer.AttackCol = firstMove % kWidth;
    }
    return answer;
}

int TTacticalReader::TargetLiberties(int16_t* list)
{
    const int s = StringOf(target_);
    const int count = LibCount(s);
    if (count > 2) return 3;
    const int16_t* libs = LibList(s);
    for (int i = 0; i < count; ++i) list[i] = libs[i];
    if (count == 2 && list[0] > list[1]) std::swap(list[0], list[1]);
    return count;
}

int TTacticalReader::ExtendedLiberties(int lib, int limit)
{
    const int s = StringOf(target_);
    const int libs = LibCount(s);
    const char defender = cells_[target_];
    // Points counted are marked: s's liberties, then lib's empty neighbours and the
    // liberties of the strings lib joins to s.
    NewWalk();
    Mark(lib);
    const int16_t* own = LibList(s);
    Mark(own[0]);
    Mark(own[libs - 1]);  // the target has one liberty or two
    int count = libs - 1;
    // Without a branch on what lib's neighbours hold: a stone marked on the way is never
    // counted, as only empty points are, and a string met twice adds nothing the second
    // time, as its liberties are marked.
    int others[4];
    int otherCount = 0;
    for (int d : kNeighbours) {
        const int r = lib + d;
        const char here = cells_[r];
        const bool empty = here == kEvalEmpty;
        count += empty & !Marked(r);
        Mark(r);
        const int o = StringOf(r);
        others[otherCount] = o;
        otherCount += (here == defender) & (o != s);
    }
    if (libs > limit || count >= limit) return limit;
    for (int k = 0; k < otherCount; ++k) {
        const int o = others[k];
        // Its own liberties other than lib reach the limit.
        if (LibCount(o) > limit) return limit;
        const int16_t* list = LibList(o);
        for (int i = 0; i < LibCount(o); ++i) {
            count += !Marked(list[i]);
            Mark(list[i]);
        }
        if (count >= limit) return limit;
    }
    return count;
}

bool TTacticalReader::AttackerSuicideAt(int p)
{
    for (int d : kNeighbours) {
        const int r = p + d;
        const char here = cells_[r];
        if (here == kEvalEmpty) return false;
        if (here == attacker_ ? LibCount(StringOf(r)) > 1
                              : here != kFrame && LibCount(StringOf(r)) == 1)
            return false;
    }
    return true;
}

bool TTacticalReader::AttackerCapturesAt(int p)
{
    const int s = StringOf(target_);
    return LibCount(s) == 1 && LibList(s)[0] == p && Size(s) > 1 && moveHeight_ < kMaxMoves &&
        captureCount_ + kCells <= kMaxCaptures && changeCount_ + kMoveChangeReserve <= kMaxChanges;
}

bool TTacticalReader::DefenderEscapesAt(int p)
{
    const int s = StringOf(target_);
    if (LibCount(s) != 1 || LibList(s)[0] != p || moveHeight_ >= kMaxMoves ||
        changeCount_ + kMoveChangeReserve > kMaxChanges)
        return false;
    for (int d : kNeighbours)
        if (cells_[p + d] == attacker_ && LibCount(StringOf(p + d)) == 1) return false;
    return ExtendedLiberties(p, 3) >= 3;
}

int TTacticalReader::AtariCapturePoint()
{
    if (Ataris(attacker_) == 0) return 0;
    const int first = Stone(StringOf(target_));
    int point = 0;
    int q = first;
    do {
        for (int d : kNeighbours) {
            const int r = q + d;
            if (cells_[r] != attacker_) continue;
            const int e = StringOf(r);
            if (LibCount(e) != 1) continue;
            const int lib = LibList(e)[0];
            if (point != 0 && point != lib) return -1;
            point = lib;
        }
        q = Next(q);
    } while (q != first);
    return point;
}
