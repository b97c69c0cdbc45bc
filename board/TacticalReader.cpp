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
// Captures are looked for in this order when a move is played.
constexpr int kPlayOrder[4] = {kLeft, kRight, kUp, kDown};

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

void TTacticalReader::NewWalk()
{
    if (++walk_ == 0) {
        std::memset(stamp_, 0, sizeof stamp_);
        walk_ = 1;
    }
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

// One stone of each enemy group touching the group at p, in the order the walk meets them.
int TTacticalReader::AdjacentEnemyGroups(int p, int16_t* stones, int cap)
{
    const char colour = cells_[p];
    const char enemy = OtherEvalColour(colour);
    int16_t group[kCells];
    int groupCount = 0;
    NewWalk();
    int top = 0;
    walkStack_[top++] = static_cast<int16_t>(p);
    Mark(p);
    while (top > 0) {
        const int q = walkStack_[--top];
        group[groupCount++] = static_cast<int16_t>(q);
        for (int d : kWalkOrder) {
            const int r = q + d;
            if (cells_[r] == colour && !Marked(r)) {
                Mark(r);
                walkStack_[top++] = static_cast<int16_t>(r);
            }
        }
    }
    // Same walk mark: enemy stones are marked group by group so each is recorded once.
    int found = 0;
    for (int i = 0; i < groupCount; ++i)
        for (int d : kWalkOrder) {
            const int r = group[i] + d;
            if (cells_[r] != enemy || Marked(r)) continue;
            if (found < cap) stones[found++] = static_cast<int16_t>(r);
            Mark(r);
            walkStack_[top++] = static_cast<int16_t>(r);
            while (top > 0) {
                const int q = walkStack_[--top];
                for (int e : kWalkOrder) {
                    const int s = q + e;
                    if (cells_[s] == enemy && !Marked(s)) {
                        Mark(s);
                        walkStack_[top++] = static_cast<int16_t>(s);
                    }
                }
            }
        }
    return found;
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
