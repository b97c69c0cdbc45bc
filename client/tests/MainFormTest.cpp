// The main window: layout, start-up with and without a record on the command line, the
// clock, the tab buttons, the pending lobby return, the title-bar buttons, the photos
// moved at start and the record-request endpoint.
#include "client/tests/MainFormTestSupport.h"

#include <atomic>
#include <thread>

#include "client/app/Diagnostics.h"
#include "client/app/Settings.h"
#include "client/chat/ChatForm.h"
#include "platform/net/RecordRequest.h"
#include "platform/net/RecordRequestEndpoint.h"
#include "platform/sys/testing/InjectedFaults.h"

namespace {

using MainForm = MainFormFixture;

struct ClockCase {
    int h, m, s;
    const char* text;
};

TEST(MainFormClock, TextOfTheTimeOfDay)
{
    // Hours 0 to 12 are AM and 13 to 23 PM less twelve, so noon reads "AM 12:00:00"; the hour is
    // not padded, minutes and seconds take two digits.
    const ClockCase cases[] = {
        {0, 0, 0, "AM 0:00:00"},
        {0, 5, 9, "AM 0:05:09"},
        {9, 59, 59, "AM 9:59:59"},
        {12, 0, 0, "AM 12:00:00"},
        {12, 30, 0, "AM 12:30:00"},
        {12, 59, 59, "AM 12:59:59"},
        {13, 0, 0, "PM 1:00:00"},
        {15, 7, 5, "PM 3:07:05"},
        {23, 59, 59, "PM 11:59:59"},
    };
    for (const auto& c : cases) {
        // The added 999 ms check that milliseconds are dropped, not rounded up.
        int64_t ms = ((int64_t{c.h} * 60 + c.m) * 60 + c.s) * 1000 + 999;
        EXPECT_EQ(TMainForm::ClockText(ms), c.text) << c.h << ":" << c.m << ":" << c.s;
    }
    // Times outside one day are taken within it.
    EXPECT_EQ(TMainForm::ClockText(24 * 3600000LL + 5000), "AM 0:00:05");
    // -1000 ms is one second before midnight of the day before.
    EXPECT_EQ(TMainForm::ClockText(-1000), "PM 11:59:59");
}

TEST_F(MainForm, LayoutHasItsNamedComponents)
{
    Create();
    TAutomation ui;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "MainForm");
    EXPECT_EQ(form->Width(), 875);
    EXPECT_EQ(form->Height(), 688);
    EXPECT_EQ(form->BorderStyle(), bsNone);
    EXPECT_EQ(form->ClientHeight(), 688);
    EXPECT_EQ(form->Font().Name(), "굴림체");
    EXPECT_EQ(form->TopP->Height(), 22);
    EXPECT_EQ(form->BotP->Height(), 25);
    EXPECT_EQ(form->LeftP->Width(), 38);
    EXPECT_EQ(form->BaseP->Align(), alClient);
    EXPECT_TRUE(form->BaseP->DockSite());
    EXPECT_EQ(form->TimeP->Caption(), "AM 0:00:00");
    EXPECT_EQ(form->CastBtn->Caption(), "진행");
    EXPECT_EQ(form->ServBtn->Caption(), "로그");
    EXPECT_EQ(form->cbNote->Caption(), "알림");
    EXPECT_FALSE(form->CastBtn->Visible());
    EXPECT_FALSE(form->ServBtn->Visible());
    EXPECT_FALSE(form->cbNote->Visible());
    EXPECT_FALSE(form->RTitleImg->Visible());
    // The title pictures are GIFs of our own, shown still.
    ASSERT_FALSE(form->TitleImg->Empty());
    EXPECT_EQ(form->TitleImg->PictureHeight(), 22);
    EXPECT_FALSE(form->TitleImg->Animate());
    ASSERT_FALSE(form->RTitleImg->Empty());
    EXPECT_EQ(form->RTitleImg->PictureWidth(), form->RTitleImg->Width());
    EXPECT_FALSE(form->VeskImg->Visible());
    for (auto* b : form->LCBtn) EXPECT_FALSE(b->Visible());
    EXPECT_EQ(form->SBtn1->Tag(), 1);
    EXPECT_EQ(form->SBtn2->Tag(), 2);
    EXPECT_EQ(form->SBtn3->Tag(), 3);
    // The timer ticks every 200 ms; the clock text changes only when the second does.
    EXPECT_EQ(form->Timer->Interval(), 200u);
    EXPECT_FALSE(form->Timer->Enabled());  // until the window is shown
    EXPECT_TRUE(form->FormReady());
    EXPECT_EQ(form->ShownTab(), 0);

    const char* captions[] = {" Lobby", " View1", " View2", " View3", " View4", " View5"};
    for (int i = 0; i < TMainForm::kTabCount; ++i) {
        TepSpeedButton* b = form->CtrlBtn[static_cast<size_t>(i)];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Caption(), captions[i]);
        EXPECT_EQ(b->Parent(), form->BotP);
        EXPECT_EQ(b->Tag(), i);
        // Tabs start at 38, LeftP's width, and are 99 apart, 94 wide with a gap of 5: the fourth
        // tab sits at 38 + 3 * 99 = 335.
        EXPECT_EQ(b->Left(), 38 + i * 99);
        EXPECT_EQ(b->Top(), 3);
        EXPECT_EQ(b->Width(), 94);
        EXPECT_EQ(b->Height(), 20);
        EXPECT_EQ(b->Color(), TColor(0xD7D7D7));
        EXPECT_EQ(b->Font().Name(), "Arial");
        // At first only the lobby tab is visible, down and opaque.
        EXPECT_EQ(b->Visible(), i == 0);
        EXPECT_EQ(b->Down(), i == 0);
        EXPECT_EQ(b->Transparent(), i != 0);
    }
    // Found by name, as the automation finds them.
    EXPECT_EQ(ui.Find("MainForm.TimeP"), form->TimeP);
    EXPECT_EQ(ui.Find("MainForm.CtrlBtnLobby"), form->CtrlBtn[0]);
}

TEST_F(MainForm, ResizePlacesTheTitleAndBarButtons)
{
    Create();
    // The bar buttons keep fixed distances from the right edge, here 1000.
    form->SetBounds(form->Left(), form->Top(), 1000, 700);
    EXPECT_EQ(form->SBtn3->Left(), 1000 - 26);
    EXPECT_EQ(form->SBtn2->Left(), 1000 - 43);
    EXPECT_EQ(form->SBtn1->Left(), 1000 - 60);
    EXPECT_EQ(form->ServBtn->Left(), 1000 - 216);
    EXPECT_EQ(form->cbNote->Left(), 1000 - 177);
    EXPECT_EQ(form->CastBtn->Left(), 1000 - 131);
    // The right title picture ends 15 px left of SBtn1.
    EXPECT_EQ(form->RTitleImg->Left() + form->RTitleImg->Width(), form->SBtn1->Left() - 15);
}

TEST_F(MainForm, WithoutArgumentsTheFirstTickStartsTheLogin)
{
    // With no arguments the login waits for the first tick.
    CreateShown();
    EXPECT_TRUE(form->LoginPending());
    EXPECT_TRUE(form->Timer->Enabled());
    ASSERT_NE(NotifyForm(), nullptr);  // the shared dialogs exist once the window is shown
    TAutomation ui;
    std::vector<std::string> causes;
    // The sink receives the lines that would go to stderr.
    SetCauseSinkForTests([&](const std::string& line) { causes.push_back(line); });
    // The dead web host gives no list: the notice, and the client stays offline.
    ui.WhenModal([](TCustomForm*) {});
    // Wait up to 1000 ms for the login to end and its notice to be shown.
    ui.RunUntil([&] { return !form->LoginPending() && !LastNotice().Text.empty(); }, 1000);
    SetCauseSinkForTests({});
    EXPECT_FALSE(form->LoginPending());
    EXPECT_EQ(LastNotice().Text, "The livecast is not in service now.");
    EXPECT_EQ(LastNotice().Milliseconds, 3000);
    // Stderr says why, in one line.
    ASSERT_EQ(causes.size(), 1u);
    const std::string prefix =
        std::string("server list from ") + kDeadWebHost + "/live/progress.txt: ";
    EXPECT_TRUE(causes[0].starts_with(prefix)) << causes[0];
    EXPECT_GT(causes[0].size(), prefix.size()) << causes[0];
    // It failed before any connection: nothing that listens here was reached.
    EXPECT_NE(causes[0].find("Could not resolve host"), std::string::npos) << causes[0];
    EXPECT_FALSE(form->Socket.Active());
    EXPECT_TRUE(ui.Problems().empty());
}

struct CommandLineCase {
    const char* what;
    std::vector<std::string> files;  // relative name of an unreadable 3-byte file ("2b:": 2 bytes)
    std::vector<std::string> args;   // "$" is replaced by the home folder
    bool loginPending;
    const char* cause;  // the start of what stderr says ("$" the home folder)
    const char* folder = "";  // the current folder afterwards, below the home folder
};

TEST_F(MainForm, CommandLineDecidesBetweenRecordAndLogin)
{
    // Files of three bytes count as records and two-byte files do not; arguments are joined with
    // blanks into one path, relative paths are taken from the start folder, ".." is resolved, and
    // the record's folder becomes the current folder.
    const CommandLineCase cases[] = {
        {"no such file", {}, {"$/missing.sgf"}, true, "no record at $/missing.sgf; logging in"},
        {"a file of two bytes", {"2b:short.sgf"}, {"$/short.sgf"}, true,
            "no record at $/short.sgf; logging in"},
        {"a record", {"game.sgf"}, {"$/game.sgf"}, false, "record $/game.sgf: "},
        {"a path with a blank in two arguments", {"my game.sgf"}, {"$/my", "game.sgf"}, false,
            "record $/my game.sgf: "},
        {"a path with two blanks in three arguments", {"a b c.sgf"}, {"$/a", "b", "c.sgf"}, false,
            "record $/a b c.sgf: "},
        // Relative paths are taken from the folder the program started in.
        {"a bare name", {"bare.sgf"}, {"bare.sgf"}, false, "record $/bare.sgf: "},
        {"a relative path with folders", {"games/sub/x.sgf"}, {"games/sub/x.sgf"}, false,
            "record $/games/sub/x.sgf: ", "/games/sub"},
        {"a relative path with blanks in several arguments", {"my games/a b.sgf"},
            {"my", "games/a", "b.sgf"}, false, "record $/my games/a b.sgf: ", "/my games"},
        {"a path through ..", {"games/up.sgf", "games/sub/other.sgf"}, {"games/sub/../up.sgf"}, false,
            "record $/games/up.sgf: ", "/games"},
        {"a missing relative record", {}, {"games/none.sgf"}, true,
            "no record at games/none.sgf; logging in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the home folder, so relative arguments resolve there.
        std::filesystem::current_path(home->Root);
        for (std::string f : c.files) {
            std::string bytes = "xyz";
            // The "2b:" mark is removed and the file gets only two bytes.
            if (f.rfind("2b:", 0) == 0) {
                f = f.substr(3);
                bytes = "xy";
            }
            home->WriteFile(f, bytes);
        }
        std::vector<std::string> args;
        for (std::string a : c.args) {
            // Only a leading "$" is replaced.
            if (a[0] == '$') a = home->Root.string() + a.substr(1);
            args.push_back(a);
        }
        SetShowNotifyHandler({});
        TAutomation ui;
        // An unreadable record shows its notice modally; let it run out.
        ui.WhenModal([](TCustomForm*) {});
        std::vector<std::string> causes;
        SetCauseSinkForTests([&](const std::string& line) { causes.push_back(line); });
        CreateShown(args);
        SetCauseSinkForTests({});
        EXPECT_EQ(form->LoginPending(), c.loginPending);
        std::string cause = c.cause;
        if (size_t at = cause.find('$'); at != std::string::npos)
            cause.replace(at, 1, home->Root.string());
        // Each start writes exactly one cause line.
        ASSERT_EQ(causes.size(), 1u);
        EXPECT_TRUE(causes[0].starts_with(cause)) << causes[0];
        if (!c.loginPending) {
            // The file is opened as a record and cannot be read.
            EXPECT_EQ(LastNotice().Text, "해당 기보가 없습니다.");
            EXPECT_EQ(LastNotice().Milliseconds, 1500);
            // The record's folder became the current folder.
            EXPECT_EQ(std::filesystem::current_path(), home->Root.string() + c.folder);
        }
        // The dialogs, the application and the headless backend are reset so the next case can
        // create the window again in the same test.
        FreeDialogForms();
        ResetApplicationForTests();
        UseHeadlessBackend().Reset();
        std::filesystem::current_path(home->Root);
    }
}

TEST_F(MainForm, RecordOnTheCommandLineMeansNoLogin)
{
    std::string path = home->WriteFile("game.sgf", "not a record");
    TAutomation ui;
    ui.WhenModal([](TCustomForm*) {});
    CreateShown({path});
    SetShowNotifyHandler({});  // later notices only recorded
    SetTimeOfDay(10, 0, 0);
    // If a login had started, its "not in service" notice would replace the record's.
    for (int i = 0; i < 5; ++i) form->TimerTimer(form->Timer);
    EXPECT_EQ(LastNotice().Text, "해당 기보가 없습니다.");  // no "not in service" from a login
    EXPECT_FALSE(form->Socket.Active());
}

TEST_F(MainForm, TimerShowsTheClockOncePerSecond)
{
    CreateShown({home->WriteFile("g.sgf", "xyz")});
    SetShowNotifyHandler({});
    SetTimeOfDay(15, 7, 5, 100);
    form->TimerTimer(form->Timer);
    EXPECT_EQ(form->TimeP->Caption(), "PM 3:07:05");
    // The sentinel shows whether the next tick writes the caption again.
    form->TimeP->SetCaption("x");
    SetTimeOfDay(15, 7, 5, 900);  // same second: nothing to do
    form->TimerTimer(form->Timer);
    EXPECT_EQ(form->TimeP->Caption(), "x");
    SetTimeOfDay(15, 7, 6, 0);
    form->TimerTimer(form->Timer);
    EXPECT_EQ(form->TimeP->Caption(), "PM 3:07:06");
}

TEST_F(MainForm, TabButtonsSwitchViewsAndTheShownOneDoesNothing)
{
    Create();
    auto& tabs = form->CtrlBtn;
    TLiveGVar& g = LiveGVar();

    g.PendingLobbyReturn = true;
    form->CtrlBtnClick(tabs[0]);  // the tab already shown
    EXPECT_EQ(form->ShownTab(), 0);
    EXPECT_TRUE(tabs[0]->Down());
    EXPECT_FALSE(g.PendingLobbyReturn);  // cleared before the check, as the click always does

    // The chosen tab goes down and opaque, the one before up and transparent.
    form->CtrlBtnClick(tabs[3]);
    EXPECT_EQ(form->ShownTab(), 3);
    EXPECT_TRUE(tabs[3]->Down());
    EXPECT_FALSE(tabs[3]->Transparent());
    EXPECT_FALSE(tabs[0]->Down());
    EXPECT_TRUE(tabs[0]->Transparent());

    form->CtrlBtnClick(tabs[5]);
    EXPECT_EQ(form->ShownTab(), 5);
    EXPECT_FALSE(tabs[3]->Down());
    form->CtrlBtnClick(tabs[0]);
    EXPECT_EQ(form->ShownTab(), 0);
    // Back in the lobby, no other tab is left down.
    for (int i = 1; i < TMainForm::kTabCount; ++i)
        EXPECT_FALSE(tabs[static_cast<size_t>(i)]->Down());
}

TEST_F(MainForm, PendingLobbyReturnWaitsForTheNextSecond)
{
    CreateShown({home->WriteFile("g.sgf", "xyz")});
    SetShowNotifyHandler({});
    form->CtrlBtnClick(form->CtrlBtn[2]);
    ASSERT_EQ(form->ShownTab(), 2);
    TLiveGVar& g = LiveGVar();
    g.PendingLobbyReturn = true;
    g.PendingLobbySecond = 17;
    // While the clock still reads second 17 nothing happens; the tick at second 18 returns to the
    // lobby and clears the flag.
    SetTimeOfDay(10, 41, 17, 300);
    form->TimerTimer(form->Timer);
    EXPECT_EQ(form->ShownTab(), 2);
    EXPECT_TRUE(g.PendingLobbyReturn);
    SetTimeOfDay(10, 41, 18, 0);
    form->TimerTimer(form->Timer);
    EXPECT_EQ(form->ShownTab(), 0);
    EXPECT_FALSE(g.PendingLobbyReturn);
    EXPECT_TRUE(form->CtrlBtn[0]->Down());
}

TEST_F(MainForm, OnlyChatWindowsMayDockIntoTheCentralArea)
{
    Create();
    auto* chat = new TChatForm(Application(), ckRoom);
    auto* other = new TForm(Application());
    struct Case {
        TObject* source;
        bool accepted;
    };
    for (const Case c :
        {Case{chat, true}, Case{other, false}, Case{form->TimeP, false}, Case{nullptr, false}}) {
        // accept starts as the opposite answer, so the check proves BasePDockOver set it.
        bool accept = !c.accepted;
        form->BasePDockOver(form->BaseP, c.source, 10, 10, 0, accept);
        EXPECT_EQ(accept, c.accepted);
    }
}

TEST_F(MainForm, CloseButtonEndsTheProgram)
{
    CreateShown({home->WriteFile("g.sgf", "xyz")});
    TAutomation ui;
    // SBtn3 ends the application.
    ui.Click(form->SBtn3);
    EXPECT_TRUE(Application()->Terminated());
}

TEST_F(MainForm, MaximiseButtonTogglesTheWindowState)
{
    CreateShown({home->WriteFile("g.sgf", "xyz")});
    TAutomation ui;
    ui.Click(form->SBtn2);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    // The second click calls the handler directly and restores the normal state.
    form->SBtnClick(form->SBtn2);
    EXPECT_EQ(form->WindowState(), wsNormal);
}

// The players' photos left in the live folder go into its photo folder at start, replacing
// what was there; one written again once copied stays where it is, for the next start.
TEST_F(MainForm, PhotosInTheLiveFolderMoveIntoPImage)
{
    namespace fs = std::filesystem;
    // Reads the whole file as bytes.
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    home->WriteFile("black.jpg", "B-photo");
    home->WriteFile("PImage/black.jpg", "old");
    home->WriteFile("white.jpg", "W-photo");
    LiniInfo().Login.LiveDir = home->Root.string();
    faults::TScope scope;
    // After white.jpg has been looked at once, it is written again with new contents during the
    // move; Dealt shows this happened exactly once.
    faults::AfterLook((home->Root / "white.jpg").string(),
        [this] { home->WriteFile("white.jpg", "a newer W-photo"); }, 1);
    Create();
    EXPECT_EQ(faults::Dealt(), 1);
    faults::Clear();
    EXPECT_FALSE(fs::exists(home->Root / "black.jpg"));
    // The photo already in PImage was replaced.
    EXPECT_EQ(read(home->Root / "PImage/black.jpg"), "B-photo");  // overwritten
    EXPECT_EQ(read(home->Root / "PImage/white.jpg"), "W-photo");
    // The copy made from the first contents is in PImage; the file written again must still be in
    // the live folder.
    EXPECT_EQ(read(home->Root / "white.jpg"), "a newer W-photo") << "the newer photo is lost";
}

TEST_F(MainForm, RecordRequestsArriveAsMessage3026)
{
    Create();
    ASSERT_NE(form->RecordEndpoint(), nullptr);
    std::vector<std::pair<uint32_t, WPARAM>> seen;
    auto hook = Application()->OnMessage;
    // The message hook already set is chained, so the application still handles the message as
    // before.
    Application()->OnMessage = [&](TMsg& m, bool& handled) {
        if (m.message == WM_RECORD_REQUEST) seen.emplace_back(m.message, m.wParam);
        if (hook) hook(m, handled);
    };
    std::string path = form->RecordEndpoint()->Path();
    std::atomic<bool> done{false};
    RecordRequestResult result{};
    std::thread sender([&] {
        // SendRecordRequest blocks on this thread for up to 3000 ms.
        result = SendRecordRequest(4321, path, 3000);
        done = true;
    });
    // The endpoint answers on the loop, so the loop runs while the sender waits.
    EventLoop::Main().SetClock(nullptr);
    EventLoop::Main().RunUntil([&] { return done.load() && !seen.empty(); }, 5000);
    // Join before reading result; only done is shared while the thread runs.
    sender.join();
    EXPECT_EQ(result, RecordRequestResult::Accepted);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 3026u);
    // The message carries the number that was sent, 4321, in wParam.
    EXPECT_EQ(seen[0].second, 4321u);
}

}  // namespace

