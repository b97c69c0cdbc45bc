// The whole client against the broadcast simulator on loopback, in process on the
// headless backend: first-run settings, the server list from the web host, the login
// dialog, the login message the server receives, the welcome in the lobby, a snapshot
// of the main window, and the notice when the server goes away.
#include "client/tests/EndToEndTestSupport.h"
#include "client/tests/MainFormTestSupport.h"

#include "client/app/Settings.h"
#include "client/forms/LoginForm.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every caption and list line shown by the forms and their components.
void CollectTexts(TComponent* c, std::vector<std::string>& out)
{
    if (auto* control = dynamic_cast<TControl*>(c)) {
        if (!control->Caption().empty()) out.push_back(control->Caption());
        for (auto& line : control->AutomationItems()) out.push_back(line);
    }
    for (int i = 0; i < c->ComponentCount(); ++i) CollectTexts(c->Components(i), out);
}

bool AnyTextContains(const std::string& needle)
{
    std::vector<std::string> texts;
    for (int i = 0; i < Screen()->FormCount(); ++i) CollectTexts(Screen()->Forms(i), texts);
    if (TMainForm* m = MainForm())
        for (auto& n : m->UnshownLobbyNotices()) texts.push_back(n);
    for (auto& t : texts)
        if (t.find(needle) != std::string::npos) return true;
    return false;
}

TEST(EndToEndLogin, LoginWelcomeAndDisconnect)
{
    TTempHome home;
    e2e::TSimulator sim;
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started";
    std::string webHost = "http://127.0.0.1:" + std::to_string(sim.WebPort);
    setenv("KESTRUN_WEB_HOST", webHost.c_str(), 1);

    ResetApplicationForTests();
    UseHeadlessBackend().Reset();
    EventLoop::Main().SetClock(nullptr);  // real peers: the steady clock

    // First run: the stores write their defaults and version marks, the live folder
    // gets its photo folder, and the .sgf association is exported for the program that
    // runs (as main names it; a stand-in here).
    const fs::path program = home.Root / "bin/kestrun";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
    SetClientProgramPath(program.string());
    InitializeClientUnits();
    SetClientProgramPath({});
    fs::path registry = home.Root / "config/kestrun/registry/HKEY_CURRENT_USER";
    std::string live = ReadAll(registry / "software%5cdravelintessaly.reg");
    std::string older = ReadAll(registry / "software%5ctessaly.reg");
    EXPECT_NE(live.find("808A"), std::string::npos) << live;
    EXPECT_NE(older.find("1000A"), std::string::npos) << older;
    EXPECT_NE(live.find("fntsize"), std::string::npos);
    EXPECT_NE(live.find("Print Option Info"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(home.Root / "PImage"));
    std::string desktop = ReadAll(home.Root / "data/applications/kestrun-sgffile.desktop");
    EXPECT_NE(desktop.find("application/x-go-sgf"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find(program.string()), std::string::npos) << desktop;
    EXPECT_NE(ReadAll(home.Root / "config/mimeapps.list").find("kestrun-sgffile.desktop"),
        std::string::npos);

    TAutomation ui;
    bool dialogSeen = false;
    ui.WhenModal([&](TCustomForm* f) {
        dialogSeen = f->Name() == "LoginForm";
        auto* login = dynamic_cast<TLoginForm*>(f);
        ASSERT_NE(login, nullptr);
        EXPECT_TRUE(login->edName->Text().empty());
        ui.TypeText("Tester");
        EXPECT_EQ(login->edName->Text(), "tester");
        ui.Click(login->OkButton);
    });
    TMainForm* form = CreateClientForms({});
    Application()->ShowMainForm();
    ASSERT_TRUE(ui.RunUntil([&] { return form->IsConnected(); }, 10000)) << "no connection";
    EXPECT_TRUE(dialogSeen);

    // The server got the login message with the fields the login fills.
    std::string login = sim.Command(R"({"cmd": "expect", "code": 20000, "timeout": 5})");
    EXPECT_EQ(e2e::JsonInt(login, "size"), 36) << login;
    std::string nameA = e2e::JsonText(login, "name_a");
    ASSERT_EQ(nameA.size(), 10u) << login;
    EXPECT_EQ(nameA.substr(0, 2), "lg");
    for (char c : nameA.substr(2)) EXPECT_TRUE(c >= 'a' && c <= 'z') << nameA;
    EXPECT_EQ(e2e::JsonText(login, "name_b"), "tester  lg");
    EXPECT_EQ(e2e::JsonInt(login, "b24"), 1);
    EXPECT_EQ(e2e::JsonInt(login, "level"), 1);
    EXPECT_EQ(e2e::JsonInt(login, "kind"), 2);
    EXPECT_EQ(e2e::JsonInt(login, "b28"), 1);
    EXPECT_EQ(e2e::JsonInt(login, "account"), 0);
    EXPECT_EQ(LiveGVar().NameA, nameA);

    // The acceptance and the user list: logged in, welcomed in the lobby.
    ASSERT_TRUE(ui.RunUntil([&] { return LiveGVar().LoggedIn; }, 10000));
    ASSERT_NE(LiveGVar().UserTable, nullptr);
    EXPECT_EQ(LiveGVar().OwnTag.Kind, 2);
    EXPECT_TRUE(ui.RunUntil(
        [] { return AnyTextContains("Welcome to the show!! Live Broadcasting!!"); }, 5000));
    // The saved nickname is kept for the next start.
    EXPECT_EQ(LiniInfo().Login.MyName, "");  // the save box was not ticked
    ui.RunFor(300);
    ui.SnapshotPng(form, std::string(KESTRUN_BINARY_DIR) + "/client/EndToEndLogin-main.png");

    // The server goes away: the session ends with its notice.
    std::string notice;
    ui.WhenModal([&](TCustomForm* f) {
        if (auto* n = dynamic_cast<TNotifyForm*>(f)) notice = n->Title->Caption();
    });
    sim.Stop();
    EXPECT_TRUE(ui.RunUntil([&] { return !notice.empty(); }, 10000));
    EXPECT_EQ(notice, "DisConnected!");
    EXPECT_FALSE(LiveGVar().LoggedIn);
    EXPECT_EQ(LiveGVar().UserTable, nullptr);
    EXPECT_TRUE(ui.RunUntil([] { return !NotifyForm()->Visible(); }, 5000));  // it runs out
    for (auto& p : ui.Problems()) ADD_FAILURE() << p;

    FreeDialogForms();
    ResetApplicationForTests();
    LiveGVar().Clear();
}

}  // namespace
