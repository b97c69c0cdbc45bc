/*
 * TStack is checked as a last-in first-out store of coordinate pairs: an empty stack peeks -1 and
 * leaves Pop's outputs alone, Push fails once GoStackSize pairs are held, and Clear empties it.
 */
#include <gtest/gtest.h>

#include "board/PointStack.h"

TEST(PointStack, LastInFirstOutWithAFixedCapacity)
{
    TStack s;
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.PeekX(), -1);
    EXPECT_EQ(s.PeekY(), -1);
    int32_t x = 42, y = 43;
    s.Pop(x, y);
    EXPECT_EQ(x, 42) << "an empty stack leaves the outputs untouched";
    EXPECT_EQ(y, 43);
    for (int32_t i = 0; i < GoStackSize; ++i) {
        ASSERT_TRUE(s.Push(i, -i));
    }
    EXPECT_FALSE(s.Push(9999, 9999));
    EXPECT_EQ(s.Count(), GoStackSize);
    EXPECT_EQ(s.PeekX(), GoStackSize - 1);
    s.Pop(x, y);
    EXPECT_EQ(x, GoStackSize - 1);
    EXPECT_EQ(y, -(GoStackSize - 1));
    EXPECT_EQ(s.Count(), GoStackSize - 1);
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
}
