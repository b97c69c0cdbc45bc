// The position estimator: from a position to a map of sure area, influence and dead
// stones. All working state lives in one TPositionEstimator; the free routines at the end
// are a facade over one process-wide instance, as the client calls them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "board/EvalBoard.h"
#include "board/TacticalReader.h"

// Maps with a frame: rows and columns 0..size + 1, stride 21.
constexpr int kFramedWidth = kEvalMaxSize + 2;
constexpr int kFramedPoints = kFramedWidth * kFramedWidth;
constexpr int FramedIndex(int row, int col) { return row * kFramedWidth + col; }

// Link map of a colour: the frame holds the colour's own letter; stones keep "B"/"W";
// empty points hold "z" or the strongest link letter "a" (strongest) to "g".
using TLinkMap = std::array<char, kFramedPoints>;
// 19-stride maps of characters: dead stones ("D"/"x"), uncontested links, regions.
using TPointMap = std::array<char, kEvalPoints>;

// A group of one colour as the life pass sees it: its stones joined through their own
// enclosed ("I") and open ("O") points. Reset whenever a group is found.
struct TEvalGroup {
    static constexpr int kKeptEyes = 50;
    double EyeTotal = 0.0;  // sum of eye values; 2.0 or more is alive
    int32_t Liberties = 0;  // empty neighbours of its stones, each once
    int32_t EyePoints = 0;  // "I" points counted for it
    int32_t Stones = 0;
    bool Weak = false;      // cannot live on its own
    bool Isolated = false;  // its linked area is small and holds no other group
    int32_t Point = 0;      // 19-stride index of its first stone in board order
    int32_t KeptCount = 0;
    int16_t Kept[kKeptEyes];  // the first counted eye points (19-stride indexes)
};

// Not re-entrant; one estimate at a time. Every map is sized for 19 lines and is cleared
// whole by Reset, so a smaller board never reads points left over from a larger one.
class TPositionEstimator {
public:
    static constexpr int kMaxEyeArea = 100;         // larger enclosed areas are open space
    static constexpr int kMaxGroups = kEvalPoints;  // every group gets a record
    static constexpr int kMaxLifePasses = 3;
    static constexpr int kThreshold1 = 450;
    static constexpr int kThreshold2 = kThreshold1 * 5 / 9;
    static constexpr int kKernelSize = 9;

    TPositionEstimator();

    // Board size for the estimator and its reader; values outside 1..19 are clamped.
    void SetBoardSize(int size);
    int BoardSize() const { return size_; }
    // Thresholds, kernel and every map back to their initial state.
    void Reset();

    TTacticalReader& Reader() { return reader_; }

    // Phases, public so that tests can look at each one.
    // Copies the position into the shared position board and the working board and sets
    // every point of the dead-stone map to "x".
    void LoadPosition(const TEvalBoard& board);
    // Marks "D" the groups a ladder or an atari would capture, then rebuilds the working board.
    void MarkLadderDead();
    // The working board: the position without its "D" stones.
    void RebuildWorkingBoard();
    // The link map of a colour on a board.
    void BuildLinkMap(char colour, const TEvalBoard& board, TLinkMap& map) const;
    // Link maps of both colours on the working board, then the uncontested maps.
    void BuildLinkMaps();
    // The region map of a colour from the link maps of the working board.
    void BuildRegions(char colour);

    // Groups of a colour on its region map, each with its life decision.
    void FindGroups(char colour);
    // Escape, open-space and dead marking for the weak groups of a colour; answers
    // whether any group was marked dead.
    bool MarkDeadGroups(char colour);

    // The whole estimate; `side` is the side to move ("B" or "W"). Every map it uses is
    // cleared first, so two estimates of one position give the same map.
    const TEvalMap& Estimate(const TEvalBoard& board, char side);

    // The steps of the last phase, for tests: influence weighted for a point near the
    // edges, its class, and the smoothing of a class map into the result.
    static int32_t EdgeWeighted(int32_t value, int row, int col, int size);
    static int InfluenceClass(int32_t weighted);
    static void Smooth(const TEvalMap& classes, int size, TEvalMap& out);

    const TEvalMap& Result() const { return result_; }
    const std::array<int32_t, kEvalPoints>& Influence() const { return influence_; }
    int32_t Kernel(int i, int j) const { return kernel_[i][j]; }
    int LifePasses() const { return lifePasses_; }
    int GroupCount(char colour) const { return groupCount_[Slot(colour)]; }
    // Group n (1..GroupCount) of a colour.
    const TEvalGroup& Group(char colour, int n) const { return groups_[Slot(colour)][n - 1]; }
    // Number of the group holding the stone at (row, col), 0 for none.
    int GroupNumberAt(char colour, int row, int col) const
    {
        return OnBoard(row, col) ? groupNumber_[Slot(colour)][EvalIndex(row, col)] : 0;
    }

    // Value of the eye space holding the "I" point (row, col) for `colour` on the current
    // region map, first value plus second value (for tests of the eye rules).
    double EyeSpaceValue(char colour, int row, int col);
    // Value of (row, col) as a single-point eye for `colour` on the current region map;
    // `vital` gets the vital point's 19-stride index, or -1.
    double SinglePointEye(char colour, int row, int col, int* vital);

    // Dead marks only on stones of the position, the working board is the position
    // without them, nothing beyond the board size, every result value in -5..5.
    std::string CheckConsistency() const;

    const TEvalBoard& Position() const { return position_; }
    const TEvalBoard& WorkingBoard() const { return working_; }
    const TPointMap& DeadMap() const { return dead_; }
    const TLinkMap& LinkMap(char colour) const
    {
        return colour == kEvalBlack ? links_[0] : links_[1];
    }
    const TPointMap& UncontestedMap(char colour) const
    {
        return colour == kEvalBlack ? uncontested_[0] : uncontested_[1];
    }
    const TPointMap& RegionMap(char colour) const
    {
        return colour == kEvalBlack ? regions_[0] : regions_[1];
    }

private:
    static int Slot(char colour) { return colour == kEvalBlack ? 0 : 1; }
    bool OnBoard(int row, int col) const
    {
        return row >= 1 && row <= size_ && col >= 1 && col <= size_;
    }

    struct TEyeValue {
        double Value = 0.0;
        int Vital = -1;
    };
    struct TSpace {
        int Count = 0;
        int16_t Points[TEvalGroup::kKeptEyes];
    };

    void ValueEyes(int slot, TEvalGroup& group);
    void ListSpace(int start, TSpace& space);
    int EyeNeighbours(int p) const;
    int PlaceClass(int p) const;
    bool EnemyCannotUse(int p);
    TEyeValue SingleEye(int p);
    TEyeValue DiagonalOnly(int p);
    TEyeValue FirstValue(const TSpace& space);
    TEyeValue SecondValue(const TSpace& space, bool& alive);
    bool IsSplittingPoint(int s, const TSpace& space);
    TEyeValue SplitCount(const TSpace& space, const int16_t* points, int count);
    bool CanEscape(int slot, const TEvalGroup& group);
    bool ReachesOpenSpace(int slot, int number);
    void MarkGroupDead(int slot, const TEvalGroup& group);
    // A group's area is its stones with their "I" and "O" region points: pushes p's
    // unseen neighbours in it onto flood_.
    void PushAreaNeighbours(const TPointMap& region, char colour, int p, bool* seen, int& top);
    void BuildInfluence();
    void BuildResult();

    int size_ = kEvalMaxSize;
    TTacticalReader reader_;
    int32_t kernel_[kKernelSize][kKernelSize];
    std::array<int32_t, kEvalPoints> influence_;
    TEvalMap result_;
    int lifePasses_ = 0;

    TEvalGroup groups_[2][kMaxGroups];
    int groupCount_[2] = {0, 0};
    int16_t groupNumber_[2][kEvalPoints];

    // Eye valuation state: the colour valued, its region map and a test copy of the
    // position on which single points are filled for a moment.
    char own_ = kEvalBlack;
    char enemy_ = kEvalWhite;
    TPointMap evalRegion_;
    TEvalBoard evalBoard_;

    TEvalBoard position_;  // the position being estimated
    TEvalBoard working_;   // the position without its dead stones
    TPointMap dead_;       // "D" dead stone, else "x"
    TLinkMap links_[2];    // per colour, on the working board
    TPointMap uncontested_[2];
    TPointMap regions_[2];

    // Scratch for the region floods; sized for the whole framed board.
    TLinkMap regionWork_;
    TLinkMap groupWork_;
    int16_t flood_[kFramedPoints];
    int16_t area_[kFramedPoints];
    int16_t starts_[kFramedPoints];
    uint8_t mark_[kFramedPoints];
    uint8_t seen_[kFramedPoints];
};

// The process-wide estimator behind the routines below.
TPositionEstimator& DefaultEstimator();

// Facade used by the client: size, then reset, then estimate.
void SetEstimatorBoardSize(int size);
void ResetEstimator();

// Estimates the position with `side` ("B" or "W") to move; the map stays valid until
// the next estimate.
const TEvalMap& EstimatePosition(const TEvalBoard& board, char side);

// Reader questions on the process-wide estimator's board size.
bool IsLadderCaptured(int row, int col, const TEvalBoard& board);
bool IsCapturedAfterMove(int row, int col, char colour, const TEvalBoard& board);
int GroupLibertiesAt(int pointIndex, int limit, char colour, const TEvalBoard& board);
