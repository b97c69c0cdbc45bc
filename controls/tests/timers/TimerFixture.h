#pragma once
// Timers with worker threads run on real time; the loop is reset so that no test sees
// another's posts, and every test ends with no worker thread left alive (a worker that
// stopped itself is given a moment to return from its last tick).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "controls/TimerWorker.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

struct ThreadedTimerTest : ::testing::Test {
    void SetUp() override
    {
        ResetApplicationForTests();
        EventLoop::Main().ResetForTests();
    }
    void TearDown() override
    {
        for (int i = 0; i < 2000 && TTimerWorker::LiveThreads() != 0; ++i) SleepMs(1);
        EXPECT_EQ(TTimerWorker::LiveThreads(), 0);
        EventLoop::Main().ResetForTests();
    }
    // Runs the loop until done() or timeoutMs of real time.
    static bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return EventLoop::Main().RunUntil(done, timeoutMs);
    }
    static void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// How long a destructor took, in milliseconds.
template <class F> long long ElapsedMs(F&& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - t0)
        .count();
}
