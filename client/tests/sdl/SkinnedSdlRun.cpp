// The client in a real SDL window on a private X display: a record opened from the
// command line shows in View5; xdotool clicks the skinned Lobby tab, the View5 tab, a
// navigation button and the "stop watching" tool button, and each click must have done
// what it does. Every wait is bounded.
// Usage: client_sdl_run WORK_FOLDER

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/app/SessionVariables.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "client/game/GameForm.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/ui/EventLoop.h"

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    return 1;
}

// Runs one xdotool command on a helper thread while the loop keeps running, then waits
// (bounded) for the program to have taken it.
bool Step(const std::string& command, const std::function<bool()>& taken)
{
    std::atomic<bool> done{false};
    std::atomic<int> status{0};
    std::thread worker([&] {
        status = std::system(command.c_str());
        done = true;
        EventLoop::Main().PostFromAnyThread([] {});
    });
    EventLoop::Main().RunUntil([&] { return done.load() && taken(); }, 20000);
    worker.join();
    return status.load() == 0 && taken();
}

std::string ClickAt(TControl* c)
{
    const TPoint p = c->ClientToScreen(TPoint{c->Width() / 2, c->Height() / 2});
    return "timeout 5 xdotool mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y) +
        " click 1";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Fail("usage: client_sdl_run WORK_FOLDER");
    const std::filesystem::path work = argv[1];
    std::filesystem::remove_all(work);  // fresh settings every run
    std::filesystem::create_directories(work / "config");
    std::filesystem::create_directories(work / "data");
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    setenv("KESTRUN_WEB_HOST", "http://127.0.0.1:9", 1);
    const std::string record = (work / "game.sgf").string();
    std::ofstream(record) << "(;GM[1]SZ[19]PB[Black]PW[White];B[pd];W[dp];B[pq];W[dd])";

    InitializeClientUnits();
    std::string error;
    if (!UseSdlBackend(&error)) return Fail("SDL video: " + error);
    TMainForm* main = CreateClientForms({record});
    if (!main) return Fail("no main window");
    Application()->ShowMainForm();
    EventLoop& loop = EventLoop::Main();
    loop.RunUntil([&] { return main->Showing() && main->ShownTab() == 5; }, 5000);
    if (main->ShownTab() != 5) return Fail("the record is not shown in View5");
    auto* game = dynamic_cast<TGameForm*>(main->Games.GameFormOfSlot(kFileSlot));
    if (!game) return Fail("no game window for the record");
    std::system("timeout 5 xdotool search --sync --limit 1 --name MorvaneLive windowfocus --sync "
                ">/dev/null 2>&1");

    if (!Step(ClickAt(main->CtrlBtn[0]), [&] { return main->ShownTab() == 0; }))
        return Fail("a click on the Lobby tab did not show the lobby");
    if (!main->CtrlBtn[0]->Down() || main->CtrlBtn[5]->Down())
        return Fail("the Lobby tab is not the one down");
    if (!Step(ClickAt(main->CtrlBtn[5]), [&] { return main->ShownTab() == 5; }))
        return Fail("a click on the View5 tab did not show the record");
    const int moves = game->Board().MoveCount();
    if (!Step(ClickAt(main->Games.NavButtons[0]), [&] { return game->Board().MoveCount() == 0; }))
        return Fail("the to-the-start button left " + std::to_string(game->Board().MoveCount()) +
            " of " + std::to_string(moves) + " moves");
    TepSpeedButton* stop = main->Games.ToolButtons[3];
    if (!stop->Showing()) return Fail("the stop-watching tool button is not shown");
    // The main timer takes the request back to the lobby at its next second.
    if (!Step(
            ClickAt(stop), [&] { return LiveGVar().PendingLobbyReturn || main->ShownTab() == 0; }))
        return Fail("the stop-watching tool button did not ask for the lobby");
    std::printf("ok: tabs, a navigation button and a tool button clicked on the display\n");
    return 0;
}
