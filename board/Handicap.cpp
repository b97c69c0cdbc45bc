/*
 * Lists the handicap points for 19, 13 and 9 lines and puts them on a board. SetHandicap records
 * the count and variant. Then, only when HandicapPoints returns points, it zeroes the next number,
 * swaps the turn once and sets each point Black. SetupStone sets one unnumbered stone, and only
 * before any move is made.
 */
#include "board/Handicap.h"

#include "board/GoBoard.h"

namespace {

// Coordinates of one board size: the two near lines, the far line and the centre.
struct THandicapLines {
    int32_t Near;  // 4 on 19 and 13 lines, 3 on 9
    int32_t Far;   // 16, 10, 7
    int32_t Mid;   // 10, 7, 5
};

}  // namespace

std::vector<TBoardPoint> HandicapPoints(int32_t size, int32_t count, uint8_t variant)
{
    std::vector<TBoardPoint> pts;
    if (count < 2 || count >= 20) {
        return pts;
    }
    THandicapLines l{};
    switch (size) {
    case 19:
        l = {4, 16, 10};
        break;
    case 13:
        l = {4, 10, 7};
        break;
    case 9:
        l = {3, 7, 5};
        break;
    default:
        return pts;
    }
    pts.push_back({l.Far, l.Near});
    pts.push_back({l.Near, l.Far});
    if (count > 2) {
        pts.push_back(variant != 0 ? TBoardPoint{l.Far, l.Far} : TBoardPoint{l.Near, l.Near});
    }
    if (count > 3) {
        pts.push_back(variant != 0 ? TBoardPoint{l.Near, l.Near} : TBoardPoint{l.Far, l.Far});
    }
    // Only the odd counts 5, 7 and 9 take the centre; e.g. a count of 6 on 19 lines gives the four
    // corners plus (4,10) and (16,10).
    if (count == 5 || count == 7 || count == 9) {
        pts.push_back({l.Mid, l.Mid});
    }
    if (count > 5) {
        pts.push_back({l.Near, l.Mid});
        pts.push_back({l.Far, l.Mid});
    }
    if (size == 19) {
        if (count > 7) {
            pts.push_back({10, 4});
            pts.push_back({10, 16});
        }
        if (count >= 10) {
            pts.push_back({7, 7});
            pts.push_back({7, 13});
            pts.push_back({13, 7});
            pts.push_back({13, 13});
        }
    } else if (count >= 8) {
        // The two remaining side points: (7,4), (7,10) on 13 lines; (5,3), (5,7) on 9.
        pts.push_back({l.Mid, l.Near});
        pts.push_back({l.Mid, l.Far});
    }
    return pts;
}

void TGoBoard::SetHandicap(int32_t count, uint8_t variant)
{
    FHandicapCount = count;
    FHandicapVariant = variant;
    const std::vector<TBoardPoint> pts = HandicapPoints(FBoardSize, count, variant);
    // Count and variant stay stored even when nothing is placed, e.g. on 15 lines.
    if (pts.empty()) {
        return;
    }
    FNextNumber = 0;
    SwapTurn();
    for (const TBoardPoint& p : pts) {
        SetStone(p.X, p.Y, GoBlack);
    }
}

bool TGoBoard::SetupStone(int32_t x, int32_t y, uint8_t colour)
{
    if (FMoveCount != 0 || !OnBoard(x, y) || (colour != GoBlack && colour != GoWhite)) return false;
    const int32_t number = FNextNumber;
    FNextNumber = 0;  // a setup stone carries no number
    SetStone(x, y, colour);
    // The saved number is put back so that later numbered moves continue from it.
    FNextNumber = number;
    return true;
}
