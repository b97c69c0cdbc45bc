// The position estimator: from a position to a map of sure area, influence and dead
// stones. All working state lives in one TPositionEstimator; the free routines at the end
// are a facade over one process-wide instance, as the client calls them.
#pragma once

#include <array>
#include <cstdint>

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

// Not re-entrant; one estimate at a time. Every map is sized for 19 lines and is cleared
// whole by Reset, so a smaller board never reads points left over from a larger one.
class TPositionEstimator {
public:
    static constexpr int kMaxEyeArea = 100;   // larger enclosed areas are open space
    static constexpr int kMaxGroups = kEvalPoints;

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

    const TEvalBoard& Position() const { return position_; }
    const TEvalBoard& WorkingBoard() const { return working_; }
    const TPointMap& DeadMap() const { return dead_; }
    const TLinkMap& LinkMap(char colour) const { return colour == kEvalBlack ? links_[0] : links_[1]; }
    const TPointMap& UncontestedMap(char colour) const { return colour == kEvalBlack ? uncontested_[0] : uncontested_[1]; }
    const TPointMap& RegionMap(char colour) const { return colour == kEvalBlack ? regions_[0] : regions_[1]; }

private:
    static int Slot(char colour) { return colour == kEvalBlack ? 0 : 1; }
    bool OnBoard(int row, int col) const { return row >= 1 && row <= size_ && col >= 1 && col <= size_; }

    int size_ = kEvalMaxSize;
    TTacticalReader reader_;

    TEvalBoard position_;                  // the position being estimated
    TEvalBoard working_;                   // the position without its dead stones
    TPointMap dead_;                       // "D" dead stone, else "x"
    TLinkMap links_[2];                    // per colour, on the working board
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

// Reader questions on the process-wide estimator's board size.
bool IsLadderCaptured(int row, int col, const TEvalBoard& board);
bool IsCapturedAfterMove(int row, int col, char colour, const TEvalBoard& board);
int GroupLibertiesAt(int pointIndex, int limit, char colour, const TEvalBoard& board);
