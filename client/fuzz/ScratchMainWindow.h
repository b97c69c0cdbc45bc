#pragma once
// The program's main window as after start-up, made once per process for the tools that
// drive the client's own handlers (fuzz targets, benchmarks): settings, photos and
// records go to a temporary home, the web host fails at once without a connection (so
// nothing that listens anywhere is reached), and modal dialogs answer Cancel. The home is
// the current folder only inside TInScratchHome (records are written to the current
// folder): the caller's own stays current, so a fuzzer's relative corpus paths keep
// working.

#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "platform/backend/Headless.h"
#include "platform/net/tests/LoopbackPeer.h"
#include "platform/sys/tests/ScratchFolder.h"
#include "platform/ui/Forms.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

// A new home for the client under TMPDIR, `prefix`-XXXXXX, gone when the object goes:
// settings, data and the runtime folder point into it, and the web host fails at once.
// Throws the reason when it cannot.
inline TScratchFolder MakeScratchHome(const std::string& prefix)
{
    TScratchFolder home(prefix);
    const std::string& r = home.Path();
    for (const char* sub : {"/config", "/data", "/run"}) ::mkdir((r + sub).c_str(), 0700);
    ::setenv("HOME", r.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (r + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (r + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (r + "/run").c_str(), 1);
    ::setenv("KESTRUN_WEB_HOST", netpeer::kDeadWebHost, 1);
    return home;
}

inline const std::string& ScratchHome()
{
    static const TScratchFolder home = MakeScratchHome("kestrun-scratch");  // goes at exit
    return home.Path();
}

// The scratch home is the current folder for the scope's life; the previous one after.
class TInScratchHome : TCurrentFolder {
public:
    TInScratchHome() : TCurrentFolder(ScratchHome()) { }
};

inline TMainForm* ScratchMainWindow()
{
    static TMainForm* form = [] {
        TInScratchHome inHome;
        UseHeadlessBackend();
        InitializeClientUnits();
        SetModalStartHook([](TCustomForm* modal) { modal->SetModalResult(mrCancel); });
        TMainForm* main = CreateClientForms({});
        Application()->ShowMainForm();
        return main;
    }();
    return form;
}
