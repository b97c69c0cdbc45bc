#pragma once
// A game window on the headless backend with a stand-in host and the loop on a fake
// clock that moves only when a test moves it; the session, when a test gives one, is
// the host's to send on.

#include <gtest/gtest.h>

#include <memory>

#include "client/app/SessionVariables.h"
#include "client/game/GameForm.h"
#include "client/tests/GameTestHost.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"

struct GameWindowFixture : ::testing::Test {
    std::shared_ptr<FakeClock> clock;
    std::unique_ptr<TGameTestHost> host;
    TForm* holder = nullptr;
    TGameForm* form = nullptr;

    // Runs before the window is made (names, a session for the host).
    virtual void BeforeWindow() { }

    void SetUp() override
    {
        ResetApplicationForTests();
        UseHeadlessBackend().Reset();
        clock = std::make_shared<FakeClock>(1000);
        clock->SetAutoAdvance(false);
        EventLoop::Main().SetClock(clock);
        LiveGVar().Clear();
        holder = new TForm(Application());
        holder->SetName("Holder");
        host = std::make_unique<TGameTestHost>(holder);
        BeforeWindow();
        form = new TGameForm(Application(), host.get());
    }
    void TearDown() override
    {
        ResetApplicationForTests();
        host.reset();
        EventLoop::Main().SetClock(nullptr);
    }
};
