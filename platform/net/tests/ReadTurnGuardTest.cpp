#include "platform/net/ReadTurnGuard.h"

#include <gtest/gtest.h>

TEST(ReadTurnGuardTest, ANoticeDuringATurnIsRefusedAndOwedOnce)
{
    TReadTurnGuard guard;
    ASSERT_TRUE(guard.Enter());
    EXPECT_TRUE(guard.Running());
    EXPECT_FALSE(guard.Enter());  // a nested loop's notice
    EXPECT_FALSE(guard.Enter());
    EXPECT_TRUE(guard.Leave());  // one more turn owed, however many were refused
    EXPECT_FALSE(guard.Running());
    ASSERT_TRUE(guard.Enter());
    EXPECT_FALSE(guard.Leave());  // a quiet turn owes nothing
}

TEST(ReadTurnGuardTest, ResetForgetsATurnThatEndedWithItsConnection)
{
    TReadTurnGuard guard;
    ASSERT_TRUE(guard.Enter());
    EXPECT_FALSE(guard.Enter());
    guard.Reset();
    EXPECT_FALSE(guard.Running());
    ASSERT_TRUE(guard.Enter());
    EXPECT_FALSE(guard.Leave());
}
