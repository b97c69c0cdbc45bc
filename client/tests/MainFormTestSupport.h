#pragma once
// The main window under test: a fresh application on the headless backend, fresh
// settings, data and runtime folders in a temporary home, a web host that refuses
// every connection, and the program's start-up run as the program runs it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/app/ShowNotify.h"
#include "client/forms/Dialogs.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/tests/LoopbackPeer.h"
#include "platform/sys/tests/ScratchFolder.h"
#include "platform/ui/Forms.h"
#include "platform/ui/tests/UiTestSupport.h"

// A temporary home with the XDG folders the client uses, made current.
struct TTempHome {
    TScratchFolder Folder;  // goes last, also when the home is not finished
    std::filesystem::path Root;
    std::filesystem::path OldCwd;
    TTempHome() : Folder("kestrun-mainform"), Root(Folder.Path())
    {
        std::filesystem::create_directories(Root / "config");
        std::filesystem::create_directories(Root / "data");
        std::filesystem::create_directories(Root / "run");
        std::filesystem::permissions(Root / "run", std::filesystem::perms::owner_all,
            std::filesystem::perm_options::replace);
        setenv("HOME", Root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Root / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (Root / "run").c_str(), 1);
        OldCwd = std::filesystem::current_path();
        std::filesystem::current_path(Root);
        // The settings of an earlier home in this process are not this one's.
        ResetSettingsStoresForTests();
    }
    ~TTempHome()
    {
        std::error_code ec;
        if (!OldCwd.empty()) std::filesystem::current_path(OldCwd, ec);
    }
    // Writes bytes to a file under the home; returns its path.
    std::string WriteFile(const std::string& relative, const std::string& bytes) const
    {
        auto p = Root / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

// Every fetch fails at once, with no connection.
using netpeer::kDeadWebHost;

struct MainFormFixture : UiTest {
    std::unique_ptr<TTempHome> home;
    TMainForm* form = nullptr;

    void SetUp() override
    {
        home = std::make_unique<TTempHome>();
        setenv("KESTRUN_WEB_HOST", kDeadWebHost, 1);
        UiTest::SetUp();
        InitializeClientUnits();
        LiveGVar().Clear();
        SetShowNotifyHandler({});
        ShowNotify("", 0);  // no notice left over from an earlier test
    }
    void TearDown() override
    {
        FreeDialogForms();
        UiTest::TearDown();
        LiveGVar().Clear();
        home.reset();
    }
    // Creates the forms as the program does, with these record arguments, not shown.
    TMainForm* Create(const std::vector<std::string>& args = {})
    {
        form = CreateClientForms(args);
        return form;
    }
    // Creates and shows the main window (FormShow runs).
    TMainForm* CreateShown(const std::vector<std::string>& args = {})
    {
        Create(args);
        Application()->ShowMainForm();
        return form;
    }
    // A fixed time of day for the main timer.
    void SetTimeOfDay(int h, int m, int s, int ms = 0)
    {
        int64_t t = ((int64_t{h} * 60 + m) * 60 + s) * 1000 + ms;
        form->TimeOfDayMs = [t] { return t; };
    }
};
