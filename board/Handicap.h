#pragma once
// Handicap placement for 19, 13 and 9 lines.

#include <cstdint>
#include <vector>

// A point of the board (column X, row Y, from 1).
struct TBoardPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TBoardPoint&) const = default;
};

// The Black stones of a handicap of `count` on `size` lines, in placing order. Empty when
// count < 2, count >= 20 or the size is not 19, 13 or 9. The variant decides which
// diagonal the third stone takes: nonzero the lower right (e.g. (16,16)), zero (4,4).
// On 19 lines 10 to 19 stones place the same 12 points; on 13 and 9 lines 8 to 19 place 8.
std::vector<TBoardPoint> HandicapPoints(int32_t size, int32_t count, uint8_t variant);
