#pragma once
// The main line of a standard SGF game record: size, handicap, setup stones and moves.
// Only the first game of a collection and the first variation at each branch are read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TSgfMove {
    uint8_t Colour = 0;  // 1 Black, 2 White
    int32_t X = 0;       // column from 1, left to right; 0, 0 is a pass
    int32_t Y = 0;       // row from 1, top to bottom
};

struct TSgfGame {
    int32_t Size = 19;
    int32_t Handicap = 0;
    uint8_t FirstPlayer = 0;      // PL of the root, 0 when absent
    std::vector<TSgfMove> Setup;  // AB and AW stones, in record order
    std::vector<TSgfMove> Moves;
};

// False with a reason in `error` when the text is not a readable record.
bool ReadSgfMainLine(std::string_view text, TSgfGame& game, std::string& error);
