#include "client/app/RankText.h"

#include <gtest/gtest.h>

namespace {

TEST(RankTextTest, TextAndOrderOfRankCodes)
{
    struct Case {
        int code;
        const char* text;
        int order;
    };
    const Case cases[] = {
        // kyu: class 0
        {0, "0K", 19},
        {1, "1K", 18},
        {5, "5K", 14},
        {18, "18K", 1},
        {19, "19K", 0},
        {25, "25K", -6},  // weaker than 19 kyu, still below it
        {31, "31K", -12},
        // dan: class 1
        {32, "0D", 18},
        {33, "1D", 19},
        {37, "5D", 23},
        {41, "9D", 27},
        // professional: class 2, always the P suffix
        {64, "0DP", 25},
        {65, "1DP", 26},
        {69, "5DP", 30},
        {73, "9DP", 34},
        {95, "31DP", 56},
        // none: class 3, no letter
        {96, "0", 0},
        {100, "4", 0},
        {127, "31", 0},
        // marker bit 7: "*", except for professionals
        {128, "0K*", 19},
        {133, "5K*", 14},
        {165, "5D*", 23},
        {197, "5DP", 30},
        {229, "5*", 0},
        {255, "31*", 0},
    };
    for (const Case& c : cases) {
        const auto code = static_cast<uint8_t>(c.code);
        EXPECT_EQ(RankToText(code), c.text) << c.code;
        EXPECT_EQ(RankOrder(code), c.order) << c.code;
    }
}

TEST(RankTextTest, OrderRisesFromWeakKyuToStrongProfessional)
{
    // 30K .. 1K, 1D .. 7D (the amateur top), 1P .. 9P: each stronger rank sorts higher.
    std::vector<uint8_t> ladder;
    for (int k = 30; k >= 1; --k) ladder.push_back(static_cast<uint8_t>(k));
    for (int d = 1; d <= 7; ++d) ladder.push_back(static_cast<uint8_t>(32 + d));
    for (int p = 1; p <= 9; ++p) ladder.push_back(static_cast<uint8_t>(64 + p));
    for (size_t i = 1; i < ladder.size(); ++i)
        EXPECT_LT(RankOrder(ladder[i - 1]), RankOrder(ladder[i]))
            << RankToText(ladder[i - 1]) << " vs " << RankToText(ladder[i]);
}

}  // namespace
