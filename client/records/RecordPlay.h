#pragma once
// Playing a read record onto a board, as the game window plays a move list.

#include <cstdint>

#include "client/records/GameRecord.h"

class TGoBoard;

// Sets the record's root position on a board without moves: its Black stones through
// the board's handicap placement when they are exactly a handicap, else each stone as
// given; then the side to move is the record's first colour.
void PlaceRecordSetup(const TGameRecord& record, TGoBoard& board);

// Places the setup, then plays the record's moves in order for the side to move: passes
// pass, a move the rules refuse is left out. Returns the board's move count.
int32_t PlayRecordMoves(const TGameRecord& record, TGoBoard& board);
