#include "platform/loop/StopRequest.h"

#include <poll.h>

#include <csignal>

#include <gtest/gtest.h>

#include "platform/loop/EventLoop.h"

namespace {

// A stop signal reaches the program's handler on the loop, also while a nested loop (a
// modal dialog) runs; without a handler the request quits the loop.
TEST(StopRequest, SignalsReachTheHandlerOnTheLoop)
{
    EventLoop& loop = EventLoop::Main();
    loop.ResetForTests();
    int asked = 0;
    SetStopRequestHandler([&] { ++asked; });
    WatchStopSignals();
    bool nestedDone = false;
    loop.Post([&] {
        std::raise(SIGTERM);
        loop.RunUntil([&] { return asked > 0; }, 2000);
        nestedDone = true;
    });
    ASSERT_TRUE(loop.RunUntil([&] { return nestedDone; }, 3000));
    EXPECT_EQ(asked, 1);
    std::raise(SIGINT);
    EXPECT_TRUE(loop.RunUntil([&] { return asked == 2; }, 2000));

    SetStopRequestHandler({});
    RequestStop();
    EXPECT_TRUE(loop.Terminated());
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    loop.ResetForTests();
}

// A signal stays pending, and its descriptor readable, until the loop hands it to the
// handler: a wait that blocks the loop meanwhile can see it and give up.
TEST(StopRequest, ASignalIsPendingUntilTheLoopHandlesIt)
{
    EventLoop& loop = EventLoop::Main();
    loop.ResetForTests();
    int asked = 0;
    SetStopRequestHandler([&] { ++asked; });
    WatchStopSignals();
    int fds[kStopWatchFds];
    ASSERT_GE(StopWatchFds(fds), 1);  // the stop pipe comes first
    EXPECT_FALSE(StopPending());
    std::raise(SIGTERM);
    EXPECT_TRUE(StopPending());
    pollfd p{fds[0], POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    EXPECT_TRUE(StopPending()) << "looking does not take the request";
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(loop.RunUntil([&] { return asked == 1; }, 2000));
    EXPECT_FALSE(StopPending());

    SetStopRequestHandler({});
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    loop.ResetForTests();
}

}  // namespace
