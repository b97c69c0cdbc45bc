// kestrun: the broadcast client.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "client/app/Diagnostics.h"
#include "client/app/Settings.h"
#include "client/forms/Dialogs.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"

#if defined(KESTRUN_HAVE_SDL)
#include "platform/backend/sdl/SdlBackend.h"
#endif

namespace {

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The one place that picks the backend: real windows when a display can be used and
// headless is not asked for, else the headless one. True for real windows.
bool ChooseBackend(bool headless)
{
#if defined(KESTRUN_HAVE_SDL)
    if (!headless && HasDisplay()) {
        std::string error;
        if (UseSdlBackend(&error)) return true;
        ReportCause("the display cannot be used (" + error + "); running headless");
    }
#else
    if (!headless && HasDisplay()) ReportCause("built without SDL; running headless");
#endif
    UseHeadlessBackend();
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    TClientOptions options = ParseClientOptions(args);
    if (!options.Error.empty()) {
        ReportCause(options.Error);
        std::fputs(ClientUsage().c_str(), stderr);
        return 2;
    }
    if (options.Help) {
        std::fputs(ClientUsage().c_str(), stdout);
        return 0;
    }
    if (!options.SnapshotDir.empty()) options.Headless = true;

    // The association names this very program, wherever it runs from.
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) SetClientProgramPath(self.string());

    InitializeClientUnits();
    bool onDisplay = ChooseBackend(options.Headless);
    if (!onDisplay && options.SnapshotDir.empty())
        ReportCause("no window is shown (use --snapshot-dir to see the windows)");
    if (!onDisplay) SetAutoLogin(options.AutoLogin);

    // Headless with a snapshot folder: pictures of the shown windows once a second, and
    // the last ones before a request to end closes them.
    bool lastTaken = false;
    std::string shotError;
    auto lastSnapshots = [&options, &lastTaken, &shotError] {
        if (options.SnapshotDir.empty() || std::exchange(lastTaken, true)) return;
        WriteFormSnapshots(options.SnapshotDir, &shotError);
    };
    Application()->EndOnStopRequests(lastSnapshots);
    TMainForm* mainForm = CreateClientForms(options.RecordArgs);
    if (!options.SnapshotDir.empty()) StartViewTour(mainForm, options.SnapshotDir);
    if (!options.SnapshotDir.empty())
        EventLoop::Main().AddTimer(1000, [&options] { WriteFormSnapshots(options.SnapshotDir); });
    Application()->Run();
    lastSnapshots();
    if (!options.SnapshotDir.empty()) {
        // What the folder holds: the view tour's pictures as well as the last ones.
        int pictures = 0;
        for (const auto& e : std::filesystem::directory_iterator(options.SnapshotDir, ec))
            pictures += e.path().extension() == ".png";
        ReportCause(std::to_string(pictures) + " snapshot(s) in " + options.SnapshotDir +
            (shotError.empty() ? "" : ": ") + shotError);
    }
    // The windows go before the program does, the main window last: it owns the record
    // endpoint, whose socket file would otherwise stay in the runtime folder.
    FreeDialogForms();
    Application()->DestroyComponents();
    return 0;
}
