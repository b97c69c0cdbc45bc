#pragma once
// The client in-process on the headless backend against the broadcast simulator: the
// simulator with a sender of scripted messages, and a fixture that logs the client in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "client/app/SessionVariables.h"
#include "client/app/ShowNotify.h"
#include "client/forms/Dialogs.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "client/game/GameForm.h"
#include "client/tests/EndToEndTestSupport.h"
#include "client/tests/MainFormTestSupport.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/StdCtrls.h"

// The shared simulator, with a sender of scripted messages to every client.
struct Simulator : e2e::TSimulator {
    bool Send(const std::string& msg)
    {
        return Command(R"({"cmd": "send", "msg": )" + msg + "}").find("\"ok\": true") !=
            std::string::npos;
    }
};

struct LiveIntegration : ::testing::Test {
    std::unique_ptr<TTempHome> home;
    Simulator sim;
    TMainForm* main = nullptr;
    std::unique_ptr<TAutomation> ui;

    void SetUp() override
    {
        home = std::make_unique<TTempHome>();
        ResetApplicationForTests();
        UseHeadlessBackend().Reset();
        EventLoop::Main().SetClock(nullptr);  // real peers answer in real time
        InitializeClientUnits();
        LiveGVar().Clear();
        SetShowNotifyHandler({});
    }
    void TearDown() override
    {
        ui.reset();
        FreeDialogForms();
        ResetApplicationForTests();
        LiveGVar().Clear();
        unsetenv("KESTRUN_WEB_HOST");
        home.reset();
    }
    // Starts the client and logs in through its dialog.
    void LogIn(const std::string& nickname = "김관전")
    {
        setenv("KESTRUN_WEB_HOST", ("http://127.0.0.1:" + std::to_string(sim.WebPort)).c_str(), 1);
        main = CreateClientForms({});
        ui = std::make_unique<TAutomation>();
        ui->WhenModal([&](TCustomForm* dialog) {
            auto* name = dynamic_cast<TEdit*>(ui->Find(dialog, "edName"));
            ASSERT_NE(name, nullptr);
            name->SetText(nickname);
            ui->Click(ui->Find(dialog, "OkButton"));
        });
        Application()->ShowMainForm();
        ASSERT_TRUE(ui->RunUntil([] { return LiveGVar().LoggedIn; }, 15000))
            << "the client did not log in";
    }
    TGameForm* Game() { return dynamic_cast<TGameForm*>(main->Games.GameFormOfSlot(0)); }
    // Grows or shrinks the main window so that the board gets `cell` pixels per line.
    void SizeBoardTo(int cell)
    {
        TGameForm* g = Game();
        const int want = 19 * cell + 14 + 4;
        main->SetBounds(main->Left(), main->Top(),
            main->Width() + want - g->LBaseP->ClientWidth() + 2,
            main->Height() + want - g->LBaseP->ClientHeight() + 2);
        ui->Settle();
    }
};
