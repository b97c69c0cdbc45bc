// kestrun: the broadcast client.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "client/forms/Dialogs.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "platform/ui/EventLoop.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnStopSignal(int) { stopRequested = true; }

}  // namespace

int main(int argc, char** argv) {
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
        std::fputs("kestrun: no display; running headless (use --snapshot-dir to see the windows)\n", stderr);

    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    CreateClientForms(options.RecordArgs);

    // Once a second: honour a stop signal (also inside modal loops) and, headless, leave
    // pictures of the shown windows.
    EventLoop::Main().AddTimer(1000, [&options] {
        if (!options.SnapshotDir.empty()) WriteFormSnapshots(options.SnapshotDir);
        if (stopRequested) Application()->Terminate();
    });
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
