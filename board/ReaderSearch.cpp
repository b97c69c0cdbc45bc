// The ladder search: an AND-OR search of the attacker's ataris and the defender's
// answers, its candidate lists, and the questions it asks of the kept strings. One
// translation unit, so that the small questions are inlined into the search.
#include <algorithm>

#include "board/TacticalReader.h"

namespace {

constexpr int kWidth = kEvalMaxSize + 2;
constexpr int kNeighbours[4] = {-kWidth, -1, kWidth, 1};

bool IsStone(char ch) { return ch == kEvalBlack || ch == kEvalWhite; }

}  // namespace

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
    int ea = 0, eb = 0;
    const int a = ExtendedLiberties(libs[0], 5, &ea);
    const int b = ExtendedLiberties(libs[1], 5, &eb);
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
    // Several capture points: their order is the order the walk meets their strings.
    const char attacker = OtherEvalColour(cells_[target]);
    int16_t enemies[kCells];
    const int enemyCount = AdjacentEnemyGroups(target, enemies, kCells);
    for (int i = 0; i < enemyCount; ++i) {
        int last = 0;
        if (LibertiesOfStoneAt(enemies[i], attacker, 2, &last) == 1 && !PushCandidate(level, last))
            return false;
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
        if ((h - base) % 2 == 1 && DefenderEscapesAt(candidate.Point)) {
            // As if played: the extension leaves more liberties than a chase allows.
            TakeBackTo(h - 1);
            DropCandidatesAbove(h - 1);
            continue;
        }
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
        const bool attackerMoved = (h - base) % 2 == 0;
        if (!IsStone(cells_[target])) {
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
        if (attackerMoved) {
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

int TTacticalReader::ExtendedLiberties(int lib, int limit, int* empties)
{
    const int s = StringOf(target_);
    const int libs = LibCount(s);
    const char defender = cells_[target_];
    // Points counted are marked: s's liberties, then lib's empty neighbours and the
    // liberties of the strings lib joins to s.
    NewWalk();
    Mark(lib);
    const int16_t* own = LibList(s);
    for (int i = 0; i < libs && i < kLibCap; ++i) Mark(own[i]);
    int count = libs - 1;
    int others[4];
    int otherCount = 0;
    int emptyCount = 0;
    for (int d : kNeighbours) {
        const int r = lib + d;
        const char here = cells_[r];
        if (here == kEvalEmpty) {
            ++emptyCount;
            if (!Marked(r)) {
                Mark(r);
                ++count;
            }
        } else if (here == defender && StringOf(r) != s) {
            otherCount = AddDistinct(others, otherCount, StringOf(r));
        }
    }
    if (empties) *empties = emptyCount;
    if (libs > limit || count >= limit) return limit;
    for (int k = 0; k < otherCount; ++k) {
        const int o = others[k];
        // Its own liberties other than lib reach the limit.
        if (LibCount(o) > limit) return limit;
        const int16_t* list = LibList(o);
        for (int i = 0; i < LibCount(o); ++i) {
            if (Marked(list[i])) continue;
            Mark(list[i]);
            if (++count >= limit) return limit;
        }
    }
    return count;
}

bool TTacticalReader::DefenderEscapesAt(int p)
{
    const int s = StringOf(target_);
    if (LibCount(s) != 1 || LibList(s)[0] != p || moveHeight_ >= kMaxMoves ||
        changeCount_ + kMoveChangeReserve > kMaxChanges)
        return false;
    for (int d : kNeighbours)
        if (cells_[p + d] == attacker_ && LibCount(StringOf(p + d)) == 1) return false;
    return ExtendedLiberties(p, 3, nullptr) >= 3;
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
