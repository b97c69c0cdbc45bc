// A small tactical reader: its own play engine on a character board and a ladder search
// that answers whether a group can be captured by a chase of ataris.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/EvalBoard.h"

// What a ladder search found, for tools that want more than captured / not captured.
struct TLadderAnswer {
    bool Captured = false;
    int AttackRow = 0;        // the attacker's first move when captured by a chase (0 when
    int AttackCol = 0;        // the group had at most one liberty and needs no chase)
    bool KoInvolved = false;  // some move of the search was refused as a ko recapture
    bool HitLimit = false;    // the search ran into its ply, move or capacity limits
    int Nodes = 0;            // moves the search played
};

// The reader keeps one work board with its move and capture stacks. Invariant between
// calls: both stacks are empty and the work board equals the last board loaded. Every
// capacity is fixed and checked, so a search never allocates and never writes past an
// array; a search that reaches a limit gives up and answers "not captured".
class TTacticalReader {
public:
    // Deepest chase followed, counted in moves of both sides from the search's start.
    static constexpr int kMaxPly = 256;
    static constexpr int kMaxMoves = kMaxPly + 8;
    static constexpr int kMaxCaptures = 1024;
    static constexpr int kMaxCandidates = 2048;
    static constexpr int kSearchLibertyCap = 20;
    // Moves one search may play before it gives up; bounds the time of any search.
    static constexpr int kMaxNodes = 4096;

    TTacticalReader();

    // Board size used for every point test; values outside 1..19 are clamped.
    void SetBoardSize(int size);
    int BoardSize() const { return size_; }

    // Lowers the deepest chase followed (2..kMaxPly); for tests and tools.
    void SetPlyLimit(int plies);

    // Whether the group at (row, column) is captured with its opponent to move; false for
    // an empty point or a point off the board.
    bool IsLadderCaptured(int row, int col, const TEvalBoard& board);

    // Plays `colour` at (row, column): true when the move is illegal, else whether the new
    // stone's group is then captured with the opponent to move.
    bool IsCapturedAfterMove(int row, int col, char colour, const TEvalBoard& board);

    // Liberties, counted up to `limit`, of the group a stone of `colour` at the point
    // (index (row - 1) * size + column) would belong to; 0 when the point is off the board
    // or holds the other colour. Captures the stone would make are not taken into account.
    int GroupLibertiesAt(int pointIndex, int limit, char colour, const TEvalBoard& board);
    // Same, on the board last loaded; `lastLiberty` gets the last liberty found (row, col).
    int GroupLibertiesAt(
        int row, int col, int limit, char colour, int* lastRow = nullptr, int* lastCol = nullptr);

    // The full answer of the ladder search for the group at (row, column).
    TLadderAnswer LadderAttack(int row, int col, const TEvalBoard& board);
    // Same, on the board last loaded.
    TLadderAnswer LadderAttack(int row, int col);

    // Loads a board as work board (used by the calls above; public for the estimator).
    void Load(const TEvalBoard& board, char toMove);
    // Plays `colour` at (row, column) on the loaded board with its captures, as the game
    // goes on, so that a caller following a game need not load each position; false,
    // with nothing changed, for an occupied point, a suicide or a point off the board.
    bool PlaceStone(int row, int col, char colour);

    // The work board in the 19-stride form.
    TEvalBoard WorkBoard() const;

    // Stacks empty and work board made only of stones, empty points and the frame.
    std::string CheckConsistency() const;

private:
    static constexpr int kWidth = kEvalMaxSize + 2;
    static constexpr int kCells = kWidth * kWidth;
    static constexpr int kWalkCapacity = 4 * kCells + 8;
    static constexpr char kFrame = '#';

    enum class PlayResult { Played, Illegal, Ko, Overflow };
    // A move with what taking it back restores besides the logs.
    struct MoveEntry {
        int16_t Point;
        int16_t Ko;
        int16_t OldNext;      // Next(Point) before the move
        int16_t StringCount;  // strings and ataris before the move
        int16_t Ataris[2];
    };
    struct CaptureEntry {
        int32_t Level;
        int16_t Point;
    };
    struct Candidate {
        int32_t Level;
        int16_t Point;
    };

    bool OnBoard(int row, int col) const
    {
        return row >= 1 && row <= size_ && col >= 1 && col <= size_;
    }
    static int Cell(int row, int col) { return row * kWidth + col; }
    // Adds s to the distinct strings around a point; answers the new count. The list
    // starts zeroed (no string's number), so three comparisons settle it.
    static int AddDistinct(int (&list)[4], int count, int s)
    {
        // Without a branch: a string already listed is stored past the count, where the
        // next comparisons find it listed anyway.
        const bool seen = (list[0] == s) | (list[1] == s) | (list[2] == s);
        list[count] = s;
        return count + !seen;
    }

    bool Holds(const TEvalBoard& board) const;
    bool AddStones(const TEvalBoard& board);
    void NewWalk()
    {
        if (++walk_ == 0) {
            std::memset(stamp_, 0, sizeof stamp_);
            walk_ = 1;
        }
    }
    bool Marked(int p) const { return stamp_[p] == walk_; }
    void Mark(int p) { stamp_[p] = walk_; }

    int Liberties(int p, int16_t* list, int cap);
    int LibertiesOfStoneAt(int p, char colour, int limit, int* last);

    // The strings must be up to date (EnsureStrings): a search ensures them once.
    PlayResult Play(int p);
    void TakeBack();
    void TakeBackTo(int height);

    bool PushCandidate(int level, int p);
    void DropCandidatesAbove(int level);
    // Both take the target's liberties as the last liberty walk found them.
    bool GenerateAttacker(int level, int target, const int16_t* libs, int count);
    bool GenerateDefender(int level, int target, const int16_t* libs, int count);
    TLadderAnswer Search(int target);

    // Every string of the work board kept move by move (ReaderStrings.cpp): the string of
    // each stone, its stones as a ring through `Next`, its exact liberty count and, while
    // that count is at most kLibCap, the list of its liberties. A move saves each string
    // record it changes whole, once, before the first change (Touch), and logs changes of
    // other strings' stones and rings field by field (Change); the played point, the
    // string count and the atari counts are kept in its move entry. Taking it back pops
    // both logs and restores those.
    static constexpr int kLibCap = 8;
    static constexpr int kMaxStrings = kCells + kMaxMoves + 2;  // a slot per load or move
    // size, liberty count, a stone, list; 16 entries so that a record is found by a shift
    static constexpr int kRecord = 16;
    static_assert(kRecord >= 3 + kLibCap);
    static constexpr int kCountAt = 2 * kCells;  // strings, then Black's and White's ataris
    static constexpr int kStringBase = kCountAt + 3;
    static constexpr int kStateSize = kStringBase + kMaxStrings * kRecord;
    static constexpr int kMaxChanges = 1 << 15;
    // More changes than one move can log: every stone captured and merged, with margin.
    static constexpr int kMoveChangeReserve = 12 * kCells + 128;
    struct ChangeEntry {
        uint16_t At;
        int16_t Old;
    };
    // A move saves at most its 8 neighbouring strings and 4 per stone it captures, so
    // the deepest search with the most captures fits: no search ever runs out.
    static constexpr int kSavedFields = 3 + kLibCap;
    static constexpr int kMaxSaved = 8 * kMaxMoves + 4 * kMaxCaptures + 16;
    struct SavedRecord {
        int16_t Fields[kSavedFields];
        int16_t String;
    };

    int16_t& StringOf(int p) { return state_[p]; }
    int16_t& Next(int p) { return state_[kCells + p]; }
    int16_t& StringCount() { return state_[kCountAt]; }
    // Strings of a colour with one liberty: most positions have none, and a chase need not
    // look for them.
    int16_t& Ataris(char colour) { return state_[kCountAt + 1 + (colour & 1)]; }
    static_assert((kEvalBlack & 1) == 0 && (kEvalWhite & 1) == 1);
    int16_t* Record(int s) { return &state_[kStringBase + s * kRecord]; }
    int16_t& Size(int s) { return Record(s)[0]; }
    int16_t& LibCount(int s) { return Record(s)[1]; }
    int16_t& Stone(int s) { return Record(s)[2]; }
    int16_t* LibList(int s) { return Record(s) + 3; }
    void Change(int16_t& at, int value)
    {
        changes_[changeCount_++] = {static_cast<uint16_t>(&at - state_), at};
        at = static_cast<int16_t>(value);
    }
    // Saves the record of s before its first change in this move.
    void Touch(int s)
    {
        if (touched_[s] != moveStamp_) Save(s);
    }
    // Same, where the move has surely not changed s yet: the strings around the played
    // point are distinct and each is changed first there.
    void Save(int s)
    {
        touched_[s] = moveStamp_;
        SavedRecord& saved = saved_[savedCount_++];
        std::memcpy(saved.Fields, Record(s), sizeof saved.Fields);
        saved.String = static_cast<int16_t>(s);
    }
    // A new move (or a change of the base) begins: every record may be saved once again.
    void NextStamp()
    {
        if (++moveStamp_ == 0) {
            std::memset(touched_, 0, sizeof touched_);
            moveStamp_ = 1;
        }
    }

    void EnsureStrings()
    {
        // Slots of strings merged or captured are not reused: a base that has used more
        // than a board's worth is built afresh, so a search has room for a slot per move.
        if (!stringsValid_ || (moveHeight_ == 0 && StringCount() > kCells)) BuildStrings();
    }
    void BuildStrings();
    std::string CheckStrings() const;
    void ListLiberties(int s);
    // s, of `colour`, was touched. Counted without a branch: whether a string enters or
    // leaves atari follows no pattern a predictor could learn.
    void SetLibCount(int s, int count, char colour)
    {
        Ataris(colour) += static_cast<int16_t>((count == 1) - (LibCount(s) == 1));
        LibCount(s) = static_cast<int16_t>(count);
    }
    void CountAtari(int s, int by);
    // Bit i set when entry i of a liberty list is p; the caller masks the list's length.
    static unsigned Matches(const int16_t* list, int p)
    {
#if defined(__SSE2__)
        static_assert(kLibCap == 8);
        const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list));
        const __m128i equal = _mm_cmpeq_epi16(lanes, _mm_set1_epi16(static_cast<int16_t>(p)));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(equal, equal))) & 0xFF;
#else
        unsigned found = 0;
        for (int i = 0; i < kLibCap; ++i) found |= static_cast<unsigned>(list[i] == p) << i;
        return found;
#endif
    }
    static unsigned FirstBits(int n) { return (1u << n) - 1; }
    // p, a liberty of s, was filled; s was not changed yet in this move.
    void RemoveLiberty(int s, int p, char colour)
    {
        Save(s);
        const int libs = LibCount(s);
        if (libs == kLibCap + 1) {  // the list becomes exact again
            ListLiberties(s);
            return;
        }
        if (libs <= kLibCap) {
            int16_t* list = LibList(s);
            const unsigned found = Matches(list, p) & FirstBits(libs);
            if (found) list[std::countr_zero(found)] = list[libs - 1];
        }
        SetLibCount(s, libs - 1, colour);
    }
    // p, next to s, was emptied by a capture.
    void AddLiberty(int s, int p, char colour)
    {
        Touch(s);
        const int libs = LibCount(s);
        if (libs < kLibCap) LibList(s)[libs] = static_cast<int16_t>(p);
        SetLibCount(s, libs + 1, colour);
    }
    bool ExtendString(int p, int s);
    void JoinStrings(int p, const int* own, int ownCount);
    // Brings the strings up to date with `me` having played at p, the stones it captures
    // (captured_) still on the board. Without `captures`, a string losing its last liberty
    // stays with none (a stone added to a loaded board).
    void UpdateStrings(int p, char me, bool captures);
    // Same, given p's distinct strings of each colour.
    void UpdateStrings(int p, char me, bool captures, const int* own, int ownCount,
        const int* enemy, int enemyCount);
    // The target's liberty count up to 3, and its liberties in cell order when at most two.
    int TargetLiberties(int16_t* list);
    // Liberties, up to `limit` (at most kLibCap), of the target with one liberty or two
    // extended at its liberty `lib`.
    int ExtendedLiberties(int lib, int limit);
    // Whether the defender's extension at p, the target's last liberty, is legal, captures
    // nothing and leaves the target three liberties or more: known without playing it.
    bool DefenderEscapesAt(int p);
    // Whether the attacker's move at p takes the target and Play would accept it: p is the
    // target's last liberty, and taking more than one stone is never a ko recapture.
    bool AttackerCapturesAt(int p);
    // Whether the attacker's stone at p, a liberty of the target, would be a suicide:
    // no empty neighbour, no string of its own with another liberty, nothing captured.
    bool AttackerSuicideAt(int p);
    // The capture point of the attacker strings in atari next to the target: 0 when none,
    // -1 when there are several and their order must come from a walk.
    int AtariCapturePoint();

    int size_ = kEvalMaxSize;
    int plyLimit_ = kMaxPly;
    char cells_[kCells];
    TEvalBoard lastLoad_{};  // the board last given to Load, as given
    bool lastLoadValid_ = false;
    char toMove_ = kEvalBlack;

    MoveEntry moves_[kMaxMoves + 1];
    int moveHeight_ = 0;  // entries above the base entry moves_[0]
    CaptureEntry captures_[kMaxCaptures];
    int captureCount_ = 0;

    Candidate candidates_[kMaxCandidates];
    int candidateCount_ = 0;
    int levelCount_[kMaxMoves + 2];

    int16_t state_[kStateSize];
    bool stringsValid_ = false;
    ChangeEntry changes_[kMaxChanges];
    int changeCount_ = 0;
    int changeMark_[kMaxMoves + 1];  // the log's height before move h
    SavedRecord saved_[kMaxSaved];
    int savedCount_ = 0;
    int savedMark_[kMaxMoves + 1];
    uint32_t touched_[kMaxStrings];
    uint32_t moveStamp_ = 1;
    int target_ = 0;
    char attacker_ = kEvalBlack;

    bool koRefused_ = false;
    int nodes_ = 0;

    uint32_t stamp_[kCells];
    uint32_t walk_ = 0;
    int16_t walkStack_[kWalkCapacity];
    int16_t captured_[kCells];
    int capturedCount_ = 0;
};
