#pragma once
// Playing a read record onto a board, as the game window plays a move list.

#include <cstdint>

#include "client/records/GameRecord.h"

class TGoBoard;

// Plays the record's moves in order for the side to move: passes pass, a move the rules
// refuse is left out. Returns the board's move count.
int32_t PlayRecordMoves(const TGameRecord& record, TGoBoard& board);
