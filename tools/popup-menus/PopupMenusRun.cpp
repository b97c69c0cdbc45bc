// Every context menu of both programs, opened as a user opens it on a real display (SDL
// under Xvfb, input from xdotool): a right click, and Shift+F10 or the menu key on the
// focused control. Each open menu is photographed (the whole screen, NAME.png in the
// output folder) and closed with Escape.
//   setup:  the folder dialog's menu (from the setup window's folder button), and the
//           folder tree's and the file list's own menus;
//   client: the chat memos' menu in the lobby and in a game window, and the user menu
//           that a click on a speaker's name opens.
// The scenario runs on a helper thread; it reads the program's state by posting to the
// loop, which runs inside every modal loop too. Every wait is bounded.
// Usage: popup_menus_run setup|client OUTPUT_DIR

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "client/app/SessionVariables.h"
#include "client/chat/ChatForm.h"
#include "client/chat/ChatLine.h"
#include "client/chat/ChatMenu.h"
#include "client/chat/DisplayMemo.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "client/game/GameForm.h"
#include "memo/SpanMemo.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/tests/LoopbackPeer.h"
#include "platform/ui/Menus.h"
#include "setup/DirForm.h"
#include "setup/QfDirTree21.h"
#include "setup/QfFilelistView28.h"
#include "setup/SetUpForm.h"

namespace {

namespace fs = std::filesystem;

struct Failure {
    std::string why;
};

[[noreturn]] void Fail(const std::string& why) { throw Failure{why}; }

// Runs `f` on the loop's thread and returns its result.
template <class F> auto OnUi(F f) -> decltype(f())
{
    using R = decltype(f());
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> result = promise->get_future();
    EventLoop::Main().PostFromAnyThread([promise, f] {
        try {
            if constexpr (std::is_void_v<R>) {
                f();
                promise->set_value();
            } else {
                promise->set_value(f());
            }
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        Fail("the program did not answer");
    return result.get();
}

void WaitUi(const std::function<bool()>& ready, const std::string& what)
{
    for (int i = 0; i < 100; ++i) {
        if (OnUi(ready)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Fail("waited in vain: " + what);
}

void Run(const std::string& command)
{
    if (std::system(("timeout 10 " + command + " >/dev/null 2>&1").c_str()) != 0)
        Fail("failed: " + command);
}

std::string At(TPoint p) { return std::to_string(p.X) + " " + std::to_string(p.Y); }

// The screen point at `client` in the control.
TPoint ScreenAt(TControl* c, TPoint client)
{
    return OnUi([=] { return c->ClientToScreen(client); });
}

// The middle of the caption of the tree's node `text` on the screen, after opening
// `path`; (-1, -1) when no such node shows.
TPoint NodeOnScreen(TQfDirTree21* tree, const std::string& path, const std::string& text)
{
    return OnUi([=] {
        tree->OpenPath(path);
        for (int i = 0; i < tree->Items().Count(); ++i) {
            TTreeNode* n = tree->Items().Item(i);
            if (n->Text() != text) continue;
            const TRect r = tree->NodeRect(n, true);
            if (r.IsEmpty()) break;
            return tree->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        }
        return TPoint{-1, -1};
    });
}

struct Scenario {
    fs::path out;
    int shown = 0;

    // Opens a menu by `act` (xdotool), checks that it is `menu` and it is open, takes a
    // picture, and closes it with Escape.
    void Expect(const std::string& name, TPopupMenu* menu, const std::string& act)
    {
        Run("xdotool " + act);
        WaitUi([=] { return menu->IsOpen(); }, name + " did not open");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // drawn
        Run("import -window root '" + (out / (name + ".png")).string() + "'");
        Run("xdotool key Escape");
        WaitUi([=] { return !menu->IsOpen(); }, name + " did not close");
        ++shown;
        std::printf("menu: %s\n", name.c_str());
    }
    void RightClick(const std::string& name, TPopupMenu* menu, TPoint screen)
    {
        Expect(name, menu, "mousemove " + At(screen) + " click 3");
    }
};

// -- the installer --

void SetupScenario(Scenario& s, const fs::path& home)
{
    // The folder dialog, as the setup window's folder button opens it.
    WaitUi([] { return SetUpForm->Showing(); }, "the setup window");
    TButton* folderButton = OnUi([] { return SetUpForm->Button1; });
    Run("xdotool mousemove " + At(ScreenAt(folderButton, {20, 10})) + " click 1");
    WaitUi([] { return DirForm->Showing(); }, "the folder dialog");
    TQfDirTree21* tree = OnUi([] { return DirForm->Directory; });
    TPopupMenu* folderpop = OnUi([] { return DirForm->folderpop; });
    // Home opened, a right click on one of its folders.
    TPoint node = NodeOnScreen(tree, home.string(), "Documents");
    if (node.X < 0) Fail("the folder dialog does not show Documents under Home");
    // From the keyboard first, on the folder the user clicked: with no window manager
    // here, nothing gives the dialog the keyboard back once a menu's window had it.
    Run("xdotool mousemove " + At(node) + " click 1");
    WaitUi([=] { return tree->Focused(); }, "the tree to take the focus");
    s.Expect("setup-folder-dialog-shift-f10", folderpop, "key shift+F10");
    s.RightClick("setup-folder-dialog", folderpop, node);
    const std::string picked = OnUi([=] { return tree->SelectedPath(); });
    if (picked.find("Documents") == std::string::npos)
        Fail("the right click did not select the folder: " + picked);
    if (!OnUi([=] { return DirForm->newFolder->Enabled(); }))
        Fail("the new folder item is disabled on a selected folder");
    Run("xdotool mousemove " + At(ScreenAt(OnUi([] { return DirForm->Button2; }), {20, 10})) +
        " click 1");
    WaitUi([] { return !DirForm->Showing(); }, "the folder dialog to close");

    // The explorer components with their own menus, in a window of their own.
    struct Parts {
        TForm* form;
        TQfDirTree21* tree;
        TQfFilelistView28* list;
    };
    Parts p = OnUi([&] {
        auto* form = new TForm(Application());
        form->SetCaption("Explorer");
        form->SetBounds(80, 80, 560, 360);
        auto* tree = new TQfDirTree21(form);
        tree->SetParent(form);
        tree->SetBounds(0, 0, 220, 360);
        tree->ReLoad();  // what loading it from a form does
        auto* list = new TQfFilelistView28(form);
        list->SetParent(form);
        list->SetBounds(224, 0, 336, 360);
        list->SetDirTree(tree);
        form->Show();
        list->SetDirectory(home.string());
        return Parts{form, tree, list};
    });
    WaitUi([=] { return p.form->Showing(); }, "the explorer window");
    auto* treeMenu = OnUi([=] { return dynamic_cast<TPopupMenu*>(p.tree->PopupMenu()); });
    auto* listMenu = OnUi([=] { return dynamic_cast<TPopupMenu*>(p.list->PopupMenu()); });
    if (!treeMenu || !listMenu) Fail("the tree or the list has no menu of its own");
    node = NodeOnScreen(p.tree, home.string(), "Documents");
    if (node.X < 0) Fail("the explorer's tree does not show Documents under Home");
    TPoint file = OnUi([=] {
        TListItem* item = nullptr;
        for (int i = 0; i < p.list->Items().Count(); ++i)
            if (p.list->Items().Item(i)->Caption() == "notes.txt") item = p.list->Items().Item(i);
        if (!item) return TPoint{-1, -1};
        const TRect r = p.list->ItemRect(item);
        return p.list->ClientToScreen(TPoint{r.Left + 20, (r.Top + r.Bottom) / 2});
    });
    if (file.X < 0) Fail("the file list does not show notes.txt");
    Run("xdotool mousemove " + At(file) + " click 1");
    WaitUi([=] { return p.list->Focused(); }, "the file list to take the focus");
    s.Expect("explorer-file-list-menu-key", listMenu, "key Menu");
    s.RightClick("explorer-file-list", listMenu, file);
    s.RightClick("explorer-tree", treeMenu, node);
}

// -- the client --

void ClientScenario(Scenario& s)
{
    TMainForm* main = OnUi([] { return dynamic_cast<TMainForm*>(Application()->MainForm()); });
    WaitUi([=] { return main->Showing(); }, "the main window");
    TChatForm* lobby = OnUi([=] { return main->Chat.LobbyChat(); });
    // The lobby: a line from a speaker the session knows.
    OnUi([=] {
        main->CtrlBtn[0]->Click();
        TUserTag kim{};
        kim.UserNo = 7;
        kim.Kind = kClientKind;
        kim.Level = 37;
        StrToFixed10("kimbaduk", kim.Name1);
        LiveGVar().Speakers.Remember(kim);
        AddMemoLine(lobby->Memo, std::string(ChatKeys::Name) + SpeakerLabel(kim) +
                std::string(ChatKeys::Stop) + " : 안녕하세요");
    });
    WaitUi([=] { return lobby->Memo->Showing(); }, "the lobby chat");
    // The memo's own menu (made on first use).
    TPopupMenu* lobbyMenu = OnUi([=] { return lobby->Memo->DefaultPopupMenu(); });
    s.RightClick("client-lobby-memo", lobbyMenu, ScreenAt(lobby->Memo, {200, 40}));
    // A click on the speaker's name opens the user menu.
    TChatPopupMenu* userMenu = lobby->UserMenu;
    bool popped = false;
    for (int y = 3; y < 120 && !popped; y += 4) {
        Run("xdotool mousemove " + At(ScreenAt(lobby->Memo, {8, y})) + " click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        popped = OnUi([=] { return userMenu->IsPopped(); });
    }
    if (!popped) Fail("no click on the speaker's name opened the user menu");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Run("import -window root '" + (s.out / "client-lobby-user-menu.png").string() + "'");
    Run("xdotool key Escape");
    WaitUi([=] { return !userMenu->IsPopped(); }, "the user menu to close");
    ++s.shown;
    std::printf("menu: client-lobby-user-menu\n");

    // A game window's chat: the room chat docked in the record's window.
    TChatForm* room = OnUi([=] {
        main->CtrlBtn[5]->Click();
        TCustomForm* game = main->Games.GameFormOfSlot(kFileSlot);
        main->Chat.ShowRoomChatIn(game, false);
        AddMemoLine(main->Chat.RoomChat()->Memo, "대국실 chat");
        return main->Chat.RoomChat();
    });
    WaitUi([=] { return room->Memo->Showing(); }, "the game window's chat");
    TPoint inRoom = ScreenAt(room->Memo, {40, 10});
    TPopupMenu* roomMenu = OnUi([=] { return room->Memo->DefaultPopupMenu(); });
    s.RightClick("client-game-memo", roomMenu, inRoom);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: popup_menus_run setup|client OUTPUT_DIR\n");
        return 2;
    }
    const std::string which = argv[1];
    const fs::path out = argv[2];
    fs::remove_all(out);
    fs::create_directories(out / "home");
    const fs::path home = fs::absolute(out / "home");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (out / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (out / "data").c_str(), 1);
    fs::create_directories(home / "Documents");
    std::ofstream(home / "notes.txt") << "notes";

    std::string error;
    if (which == "client") {
        setenv("KESTRUN_WEB_HOST", netpeer::kDeadWebHost, 1);
        const std::string record = (out / "game.sgf").string();
        std::ofstream(record) << "(;GM[1]SZ[19]PB[Black]PW[White];B[pd];W[dp])";
        InitializeClientUnits();
        if (!UseSdlBackend(&error)) return std::fprintf(stderr, "SDL: %s\n", error.c_str()), 1;
        if (!CreateClientForms({record})) return std::fprintf(stderr, "no main window\n"), 1;
    } else {
        if (!UseSdlBackend(&error)) return std::fprintf(stderr, "SDL: %s\n", error.c_str()), 1;
        Application()->Initialize();
        Application()->CreateForm(SetUpForm);
        Application()->CreateForm(DirForm);
    }
    Application()->ShowMainForm();

    Scenario s{out};
    std::atomic<bool> finished{false};
    std::string failure;
    std::thread worker([&] {
        try {
            if (which == "client")
                ClientScenario(s);
            else
                SetupScenario(s, home);
        } catch (const Failure& f) {
            failure = f.why;
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (!failure.empty()) {
            // A modal loop may hold the main thread: end here.
            std::fprintf(stderr, "FAIL: %s\n", failure.c_str());
            std::fflush(nullptr);
            std::_Exit(1);
        }
        finished = true;
        EventLoop::Main().PostFromAnyThread([] {});
    });
    EventLoop::Main().RunUntil([&] { return finished.load(); }, 90000);
    if (!finished) {
        std::fprintf(stderr, "FAIL: the scenario did not end\n");
        std::_Exit(1);
    }
    worker.join();
    if (!failure.empty()) {
        std::fprintf(stderr, "FAIL: %s\n", failure.c_str());
        return 1;
    }
    std::printf("ok: %d menus opened (pictures in %s)\n", s.shown, out.c_str());
    return 0;
}
