#pragma once
// Value types of the board engine: colours, capacities, move and capture records, the
// snapshot record a window keeps of a board, and the numbering record.
//
// Points are (column x, row y) from 1; grids are indexed [y][x] with index 0 unused, so
// that code written against 1-based coordinates reads the same as the rules describe it.

#include <array>
#include <cstdint>

// Colours of a point and of a player.
constexpr uint8_t GoEmpty = 0;
constexpr uint8_t GoBlack = 1;
constexpr uint8_t GoWhite = 2;

// Capacities, all in one place.
constexpr int32_t GoMaxSize = 19;              // largest board; every grid has room for it
constexpr int32_t GoGridSize = GoMaxSize + 1;  // grid dimension (index 0 unused)
constexpr int32_t GoMaxMoves = 500;            // move records 1..500; record 0 is a sentinel
// A stone can only be captured after it was put on the board: by the snapshot a board
// starts from (at most a full board) or by one of its moves. So this bound is never met
// in a game, and a move that would pass it is refused rather than written past the log.
constexpr int32_t GoMaxCaptures = GoMaxMoves + GoMaxSize * GoMaxSize;
constexpr int32_t GoStackSize = 500;     // entries of a TStack
constexpr int32_t GoLastMoveMark = 501;  // value in the numbers grid marking the last move

using TStoneGrid = std::array<std::array<uint8_t, GoGridSize>, GoGridSize>;   // [y][x]
using TNumberGrid = std::array<std::array<int32_t, GoGridSize>, GoGridSize>;  // [y][x]

// One recorded move. x = -1: no move stored; x = y = 0: a pass. koX/koY: the single stone
// this move captured, else 0, 0.
struct TMoveRecord {
    uint8_t Colour = 0;
    int32_t X = -1;
    int32_t Y = 0;
    int32_t KoX = 0;
    int32_t KoY = 0;
    bool operator==(const TMoveRecord&) const = default;
};

// A captured stone and the move count before the capturing move was recorded.
struct TCaptureEntry {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Moves = 0;
    bool operator==(const TCaptureEntry&) const = default;
};

// Every stone captured in a game, in the order taken; the entries of one move are
// contiguous at the top while that move is the last one. 0 <= Count <= GoMaxCaptures.
struct TCaptureLog {
    int32_t Count = 0;
    std::array<TCaptureEntry, GoMaxCaptures> Entries{};
};

using TMoveRecords = std::array<TMoveRecord, GoMaxMoves + 1>;  // [0] is the sentinel

// The record handed to OnMove.
struct TMoveInfo {
    int32_t X = 0;  // current point (0, 0 after a pass)
    int32_t Y = 0;
    int32_t MoveCount = 0;
    int32_t WhitePrisoners = 0;
    int32_t BlackPrisoners = 0;
    uint8_t SideToMove = GoBlack;  // after the move
};

// A plain copy of a board, copied whole. Made by InitBoardState or TGoBoard::SaveState.
struct TGoBoardState {
    uint8_t BoardSize = GoMaxSize;
    uint8_t SideToMove = GoBlack;
    int32_t BlackPrisoners = 0;
    int32_t WhitePrisoners = 0;
    int32_t HandicapCount = 0;
    uint8_t HandicapVariant = 1;
    int32_t MoveCount = 0;
    TCaptureLog CaptureLog;
    TMoveRecords Moves{};
    TStoneGrid Stones{};
    TNumberGrid Numbers{};
};

// Which moves show numbers: move n > FirstNumberedMove shows n - FirstNumberedMove +
// NumberOffset; moves up to FirstNumberedMove show none.
struct TBoardNumbering {
    int32_t NumberOffset = 0;
    int32_t FirstNumberedMove = 0;
    int32_t ShowNumbers = 0;  // 0 or 1
};

// size (clamped to 1..19); Black to move; no prisoners; handicap 0 with variant 1; no
// moves (every record {0, -1, 0, 0, 0}); empty capture log; empty stone and number grids.
void InitBoardState(int32_t size, TGoBoardState& state);
// All three fields 0.
void InitNumbering(TBoardNumbering& numbering);
// Every point empty.
void ClearStoneGrid(TStoneGrid& stones);
// 1 -> 2, anything else -> 1.
uint8_t OtherColor(uint8_t colour);
