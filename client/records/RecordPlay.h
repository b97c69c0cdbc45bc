#pragma once
// Playing a read record onto a board, as the game window plays a move list.

#include <cstdint>

#include "client/records/GameRecord.h"

class TGoBoard;

// The handicap variant a record's HA alone stands for: the third stone lower right.
constexpr uint8_t kRecordHandicapVariant = 1;

// Sets the record's root position on a board without moves: its Black stones through
// the board's handicap placement when they are exactly a handicap, else each stone as
// given; then the side to move is the record's first colour.
void PlaceRecordSetup(const TGameRecord& record, TGoBoard& board);

// Places the setup, then plays the record's moves in order, each in its own colour: when
// the side to move is not the move's, that side passes first; a move the rules refuse
// stands as a pass of its colour, so that the moves after it keep theirs and the notes
// their numbers. Returns the board's move count.
int32_t PlayRecordMoves(const TGameRecord& record, TGoBoard& board);
