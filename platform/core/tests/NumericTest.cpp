/*
 * Checks rounding, truncation, scaled multiply-divide and integer division against fixed cases.
 * Round, Trunc, Div and Mod raise EInvalidOp when no int64 result exists. MulDiv signals failure
 * with -1 instead.
 */
#include "platform/core/Numeric.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Numeric, RoundHalfToEven)
{
    // Halves go to the even neighbour: 2.5 to 2 and -2.5 to -2. 2^52 + 1 has no fraction, and
    // 0.49999999999999994 is the largest double below 0.5. Adding 0.5 and flooring would give 2^52
    // + 2 and 1 for these two.
    struct Case {
        double x;
        int64_t r;
    } cases[] = {
        {0.0, 0},
        {0.4, 0},
        {0.5, 0},
        {0.5000001, 1},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {-2.6, -3},
        {-2.4, -2},
        {1e15 + 0.5, 1000000000000000},
        {4503599627370497.0, 4503599627370497},
        {0.49999999999999994, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Round(c.x), c.r) << c.x;
}

TEST(Numeric, TruncTowardZero)
{
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Trunc(-0.1), 0);
}

TEST(Numeric, OutOfRangeRaisesInvalidOp)
{
    // 1e19 lies beyond the int64 range of about 9.22e18. -2^63 is exactly representable and
    // truncates to the minimum.
    for (double x : {std::nan(""), std::numeric_limits<double>::infinity(), 1e19, -1e19}) {
        EXPECT_THROW(Round(x), EInvalidOp);
        EXPECT_THROW(Trunc(x), EInvalidOp);
    }
    EXPECT_EQ(Trunc(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
}

TEST(Numeric, MulDivRoundsHalvesAwayFromZero)
{
    // The exact quotient a*b/c rounds half away from zero: 100/6 = 16.67 gives 17, 5/-2 = -2.5
    // gives -3, and 9600/72 = 133.33 gives 133. A zero divisor, or a result outside int32 such as
    // 65536*65536 or -2^31 * -1, yields -1.
    struct Case {
        int32_t a, b, c, r;
    } cases[] = {
        {10, 10, 3, 33},
        {10, 10, 6, 17},
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {1, -1, 2, -1},
        {-1, -1, 2, 1},
        {5, 1, -2, -3},
        {3, 1, 4, 1},
        {1, 1, 3, 0},
        {-1, 1, 3, 0},
        {7, 0, 3, 0},
        {7, 3, 0, -1},
        {2147483647, 2, 2, 2147483647},
        {65536, 65536, 1, -1},  // overflow
        {-2147483647 - 1, 1, 1, -2147483647 - 1},
        {-2147483647 - 1, -1, 1, -1},  // 2^31 overflows
        {100, 96, 72, 133},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Numeric, DivAndModTruncate)
{
    struct Case {
        int64_t a, b, q, r;
    } cases[] = {{7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {0, 5, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Div(c.a, c.b), c.q);
        EXPECT_EQ(Mod(c.a, c.b), c.r);
        EXPECT_EQ(c.a / c.b, c.q);  // C++ agrees
        EXPECT_EQ(c.a % c.b, c.r);
    }
    EXPECT_THROW(Div(1, 0), EInvalidOp);
    EXPECT_THROW(Mod(1, 0), EInvalidOp);
    EXPECT_THROW(Div(std::numeric_limits<int64_t>::min(), -1), EInvalidOp);
    EXPECT_EQ(Mod(std::numeric_limits<int64_t>::min(), -1), 0);
}

}  // namespace
