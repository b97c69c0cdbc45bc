// kestrun: the broadcast client.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/forms/Dialogs.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "platform/backend/Headless.h"
#include "platform/ui/EventLoop.h"

#if defined(KESTRUN_HAVE_SDL)
#include "platform/backend/sdl/SdlBackend.h"
#endif

namespace {

// A stop signal writes to this pipe, which the loop watches: an idle client is woken by
// the signal itself, not by a timer asking after it.
int stopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char byte = 1;
    if (stopPipe[1] >= 0) (void)!write(stopPipe[1], &byte, 1);
}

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
        std::fprintf(
            stderr, "kestrun: the display cannot be used (%s); running headless\n", error.c_str());
    }
#else
    if (!headless && HasDisplay())
        std::fputs("kestrun: built without SDL; running headless\n", stderr);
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
        std::fprintf(stderr, "kestrun: %s\n%s", options.Error.c_str(), ClientUsage().c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(ClientUsage().c_str(), stdout);
        return 0;
    }
    if (!options.SnapshotDir.empty()) options.Headless = true;

    InitializeClientUnits();
    bool onDisplay = ChooseBackend(options.Headless);
    if (!onDisplay && options.SnapshotDir.empty())
        std::fputs("kestrun: no window is shown (use --snapshot-dir to see the windows)\n", stderr);
    if (!onDisplay) SetAutoLogin(options.AutoLogin);

    if (pipe2(stopPipe, O_NONBLOCK | O_CLOEXEC) == 0)
        // Watches run inside modal loops too, so a stop is honoured there as well.
        EventLoop::Main().WatchFd(stopPipe[0], kFdRead, [](unsigned) {
            char drain[16];
            while (read(stopPipe[0], drain, sizeof drain) > 0) { }
            Application()->Terminate();
        });
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    TMainForm* mainForm = CreateClientForms(options.RecordArgs);
    if (!options.SnapshotDir.empty()) StartViewTour(mainForm, options.SnapshotDir);

    // Headless with a snapshot folder: pictures of the shown windows once a second.
    if (!options.SnapshotDir.empty())
        EventLoop::Main().AddTimer(1000, [&options] { WriteFormSnapshots(options.SnapshotDir); });
    Application()->Run();
    if (!options.SnapshotDir.empty()) {
        std::string error;
        int n = WriteFormSnapshots(options.SnapshotDir, &error);
        std::fprintf(stderr, "kestrun: %d snapshot(s) in %s%s%s\n", n, options.SnapshotDir.c_str(),
            error.empty() ? "" : ": ", error.c_str());
    }
    FreeDialogForms();
    return 0;
}
