// Handicap placement on 19, 13 and 9 lines.
#include <gtest/gtest.h>

#include "board/Handicap.h"
#include "board/tests/GoBoardTestUtil.h"

using namespace boardtest;

namespace {

using P = TBoardPoint;

// One expected placement: board size, stones asked for, variant, and the points in the order they
// are placed; an empty list means nothing is placed.
struct THandicapCase {
    int32_t Size, Count;
    uint8_t Variant;
    std::vector<P> Points;
};

// Variant picks the third stone for three on 19 lines: (16,16) with 1, (4,4) with 0. Counts beyond
// a board's largest layout place that layout, 12 points on 19 lines and 8 on 13 or 9, while counts
// below 2, a count of 20 and an 11-line board place none.
const THandicapCase kCases[] = {
    {19, 2, 1, {{16, 4}, {4, 16}}},
    {19, 3, 1, {{16, 4}, {4, 16}, {16, 16}}},
    {19, 3, 0, {{16, 4}, {4, 16}, {4, 4}}},
    {19, 4, 0, {{16, 4}, {4, 16}, {4, 4}, {16, 16}}},
    {19, 5, 1, {{16, 4}, {4, 16}, {16, 16}, {4, 4}, {10, 10}}},
    {19, 6, 1, {{16, 4}, {4, 16}, {16, 16}, {4, 4}, {4, 10}, {16, 10}}},
    {19, 7, 1, {{16, 4}, {4, 16}, {16, 16}, {4, 4}, {10, 10}, {4, 10}, {16, 10}}},
    {19, 8, 1, {{16, 4}, {4, 16}, {16, 16}, {4, 4}, {4, 10}, {16, 10}, {10, 4}, {10, 16}}},
    {19, 9, 1,
        {{16, 4}, {4, 16}, {16, 16}, {4, 4}, {10, 10}, {4, 10}, {16, 10}, {10, 4}, {10, 16}}},
    {19, 10, 1,
        {{16, 4}, {4, 16}, {16, 16}, {4, 4}, {4, 10}, {16, 10}, {10, 4}, {10, 16}, {7, 7}, {7, 13},
            {13, 7}, {13, 13}}},
    {19, 19, 1,
        {{16, 4}, {4, 16}, {16, 16}, {4, 4}, {4, 10}, {16, 10}, {10, 4}, {10, 16}, {7, 7}, {7, 13},
            {13, 7}, {13, 13}}},
    {13, 2, 1, {{10, 4}, {4, 10}}},
    {13, 3, 1, {{10, 4}, {4, 10}, {10, 10}}},
    {13, 5, 0, {{10, 4}, {4, 10}, {4, 4}, {10, 10}, {7, 7}}},
    {13, 8, 1, {{10, 4}, {4, 10}, {10, 10}, {4, 4}, {4, 7}, {10, 7}, {7, 4}, {7, 10}}},
    {13, 9, 1, {{10, 4}, {4, 10}, {10, 10}, {4, 4}, {7, 7}, {4, 7}, {10, 7}, {7, 4}, {7, 10}}},
    {13, 15, 1, {{10, 4}, {4, 10}, {10, 10}, {4, 4}, {4, 7}, {10, 7}, {7, 4}, {7, 10}}},
    {9, 2, 1, {{7, 3}, {3, 7}}},
    {9, 4, 1, {{7, 3}, {3, 7}, {7, 7}, {3, 3}}},
    {9, 6, 0, {{7, 3}, {3, 7}, {3, 3}, {7, 7}, {3, 5}, {7, 5}}},
    {9, 9, 0, {{7, 3}, {3, 7}, {3, 3}, {7, 7}, {5, 5}, {3, 5}, {7, 5}, {5, 3}, {5, 7}}},
    {9, 12, 0, {{7, 3}, {3, 7}, {3, 3}, {7, 7}, {3, 5}, {7, 5}, {5, 3}, {5, 7}}},
    {19, 1, 1, {}},
    {19, 0, 1, {}},
    {19, -3, 1, {}},
    {19, 20, 1, {}},
    {11, 4, 1, {}},
};

}  // namespace

TEST(Handicap, TableOfPlacements)
{
    for (const THandicapCase& c : kCases) {
        SCOPED_TRACE(testing::Message()
            << c.Size << " lines, " << c.Count << " stones, variant " << int(c.Variant));
        EXPECT_EQ(HandicapPoints(c.Size, c.Count, c.Variant), c.Points);
        auto b = EmptyBoard(c.Size);
        b->SetHandicap(c.Count, c.Variant);
        EXPECT_EQ(b->HandicapCount(), c.Count);
        EXPECT_EQ(b->HandicapVariant(), c.Variant);
        // White moves next only when stones were placed, every placed point holds a Black stone,
        // and the move count stays 0.
        EXPECT_EQ(b->SideToMove(), c.Points.empty() ? GoBlack : GoWhite);
        int32_t stones = 0;
        for (int32_t y = 1; y <= c.Size; ++y) {
            for (int32_t x = 1; x <= c.Size; ++x) {
                stones += b->Stone(x, y) == GoBlack;
            }
        }
        EXPECT_EQ(stones, static_cast<int32_t>(c.Points.size()));
        EXPECT_EQ(b->MoveCount(), 0);
        EXPECT_EQ(b->CheckConsistency(), "");
    }
}

TEST(Handicap, StonesAreReportedOneByOneWithoutNumbers)
{
    auto b = EmptyBoard(19);
    TEventLog log;
    log.Attach(*b);
    b->SetHandicap(4, 0);
    // Each stone is reported through OnPoint with colour 1 and number 0, in the table's order, and
    // no move or numbered event is raised.
    EXPECT_EQ(log.Lines,
        (std::vector<std::string>{
            "pt(16,4) c=1 n=0", "pt(4,16) c=1 n=0", "pt(4,4) c=1 n=0", "pt(16,16) c=1 n=0"}));
    EXPECT_EQ(b->Number(4, 4), 0);
    // The text forms then name White first.
    b->PlayMove(17, 3);
    EXPECT_EQ(b->MovesToSGF(1, 1), ";W[qc]");
}

TEST(Handicap, DefaultVariantIsTheBoardsOwn)
{
    auto b = EmptyBoard(19);
    // Without a variant the board's own is used; a fresh board's is 1, as InitBoardState sets it,
    // giving (16,16) as the third stone rather than (4,4).
    b->SetHandicap(3);
    EXPECT_EQ(b->Stone(16, 16), GoBlack);
    EXPECT_EQ(b->Stone(4, 4), GoEmpty);
}
