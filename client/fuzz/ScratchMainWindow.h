#pragma once
// The program's main window as after start-up, made once per process for the tools that
// drive the client's own handlers (fuzz targets, benchmarks): settings, photos and
// records go to a temporary home made current, the web host refuses at once, and modal
// dialogs answer Cancel.

#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "platform/backend/Headless.h"
#include "platform/ui/Forms.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

inline TMainForm* ScratchMainWindow()
{
    static TMainForm* form = [] {
        char home[] = "/tmp/kestrun-scratch-XXXXXX";
        if (!::mkdtemp(home)) std::abort();
        const std::string root = home;
        for (const char* sub : {"/config", "/data", "/run"}) ::mkdir((root + sub).c_str(), 0700);
        ::setenv("HOME", home, 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
        ::setenv("KESTRUN_WEB_HOST", "http://127.0.0.1:9", 1);
        if (::chdir(home) != 0) std::abort();
        UseHeadlessBackend();
        InitializeClientUnits();
        SetModalStartHook([](TCustomForm* modal) { modal->SetModalResult(mrCancel); });
        TMainForm* main = CreateClientForms({});
        Application()->ShowMainForm();
        return main;
    }();
    return form;
}
