// The client in a real SDL window on a private X display: a record opened from the
// command line shows in View5; xdotool clicks the skinned Lobby tab, types Korean into the
// lobby chat's line and sends it into the chat memo, clicks the View5 tab, a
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
#include "client/chat/ChatController.h"
#include "client/chat/ChatForm.h"
#include "client/chat/ChatLine.h"
#include "client/chat/DisplayMemo.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "client/game/GameForm.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sdl/tests/KeysForTyping.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/tests/LoopbackPeer.h"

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
    setenv("KESTRUN_WEB_HOST", netpeer::kDeadWebHost, 1);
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
    // Korean typed into the lobby chat's line; Enter sends it, and the sent line comes back
    // into the lobby memo as the server would echo it (no server here).
    TChatForm* lobby = main->Chat.LobbyChat();
    const std::string typed = "대국 ok";
    const std::string shown = "me [5D] : " + typed;
    main->Chat.LobbyCtrl()->OnSend = [&](const std::string& text) {
        AddMemoLine(lobby->Memo,
            std::string(ChatKeys::Name) + "me [5D]" + std::string(ChatKeys::Stop) + " : " + text);
    };
    if (!Step(ClickAt(lobby->Edit), [&] { return lobby->Edit->Focused(); }))
        return Fail("the lobby chat line did not take the focus");
    if (const std::string problem = GiveKeysForTyping(typed); !problem.empty())
        return Fail("keys for the Korean characters: " + problem);
    if (!Step("timeout 20 xdotool type --delay 40 '" + typed + "'",
            [&] { return lobby->Edit->Text() == typed; }))
        return Fail("after typing the chat line holds '" + lobby->Edit->Text() + "'");
    auto memoShows = [&] {
        for (const std::string& line : lobby->Memo->AutomationItems())
            if (line == shown) return true;
        return false;
    };
    if (!Step("timeout 5 xdotool key Return", memoShows))
        return Fail("the chat memo does not show '" + shown + "'");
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
    std::printf("ok: tabs, a Korean chat line, a navigation button and a tool button\n");
    return 0;
}
