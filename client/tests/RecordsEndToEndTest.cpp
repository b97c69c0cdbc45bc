// End to end on the headless backend: a record named on the command line opens in View5
// with its final position and no network request; message 3026 through the record
// request endpoint fetches a record from the broadcast simulator's web host and opens it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/GoBoard.h"
#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/app/ShowNotify.h"
#include "client/forms/Dialogs.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/records/RecordPlay.h"
#include "client/records/RecordReader.h"
#include "client/tests/EndToEndTestSupport.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/RecordRequest.h"
#include "platform/net/RecordRequestEndpoint.h"

namespace fs = std::filesystem;

namespace {

std::string SharedGame(const std::string& name)
{
    return std::string(KESTRUN_SHARED_DATA) + "/games/" + name;
}

// A private home for one run: settings, the request socket and the live folder.
class RecordsEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kestrun-records-e2e-XXXXXX";
        Root = ::mkdtemp(tmpl);
        for (const char* d : {"config", "data", "work", "records"})
            fs::create_directories(Root + "/" + d);
        fs::create_directory(Root + "/run");
        ::chmod((Root + "/run").c_str(), 0700);
        ::setenv("XDG_CONFIG_HOME", (Root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (Root + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (Root + "/run").c_str(), 1);
        fs::current_path(Root + "/work");
        // A fresh program in this home, whatever ran before in this process.
        ResetApplicationForTests();
        UseHeadlessBackend().Reset();
        EventLoop::Main().SetClock(nullptr);  // real peers: the steady clock
        ResetSettingsStoresForTests();
        LiveGVar().Clear();
        SetShowNotifyHandler({});
        ShowNotify("", 0);  // no notice left over from an earlier test
    }

    void TearDown() override
    {
        Main = nullptr;
        FreeDialogForms();
        ResetApplicationForTests();
        LiveGVar().Clear();
        ::unsetenv("KESTRUN_WEB_HOST");
        std::error_code ec;
        fs::current_path("/", ec);
        fs::remove_all(Root, ec);
    }

    // The program block as main() runs it, with the record arguments given.
    void StartClient(const std::vector<std::string>& args)
    {
        ASSERT_EQ(MainForm(), nullptr) << "a main window is left over from an earlier test";
        InitializeClientUnits();
        Main = CreateClientForms(args);
        ASSERT_NE(Main, nullptr);
        Main->Show();
    }

    TGameForm* FileSlotWindow() const { return Main->Games.Slots[kFileSlot].GameForm; }

    // Waits until the main timer has shown n new seconds: whatever its ticks start (a
    // pending login) has had its chance by then.
    bool WaitForClockTicks(int n)
    {
        std::string last = Main->TimeP->Caption();
        int seen = 0;
        return Ui.RunUntil(
            [&] {
                const std::string now = Main->TimeP->Caption();
                if (now != last) {
                    last = now;
                    ++seen;
                }
                return seen >= n;
            },
            5000);
    }

    // The position the record plays to, on a board of its own.
    static std::unique_ptr<TGoBoard> FinalPosition(const std::string& path)
    {
        const TRecordReadResult r = ReadGameRecordFile(path);
        EXPECT_TRUE(r.Ok);
        auto state = std::make_unique<TGoBoardState>();
        InitBoardState(19, *state);
        auto board = std::make_unique<TGoBoard>(GoModeNormal, *state, TBoardNumbering{});
        PlayRecordMoves(r.Record, *board);
        return board;
    }

    std::string Root;
    TAutomation Ui;
    TMainForm* Main = nullptr;
};

TEST_F(RecordsEndToEndTest, CommandLineRecordOpensInView5WithoutNetwork)
{
    e2e::TMuteHost host;  // it must never see a connection
    ASSERT_GT(host.Port, 0);
    ::setenv("KESTRUN_WEB_HOST", host.Url().c_str(), 1);
    // An unquoted path with a blank arrives as two arguments.
    const std::string path = Root + "/records/castle game.sgf";
    fs::copy_file(SharedGame("1861-castle-game-cp949.sgf"), path);
    ASSERT_NO_FATAL_FAILURE(StartClient({Root + "/records/castle", "game.sgf"}));
    ASSERT_TRUE(Ui.RunUntil([&] { return Main->ShownTab() == kFileSlot + 1; }, 5000));

    TGameForm* game = FileSlotWindow();
    ASSERT_NE(game, nullptr);
    const auto expected = FinalPosition(path);
    EXPECT_EQ(game->Board().MoveCount(), 142);
    EXPECT_EQ(game->Board().Stones(), expected->Stones());
    EXPECT_EQ(game->BName->Text(), "하야시 유비");
    EXPECT_EQ(game->WName->Text(), "혼인보 슈사쿠");
    EXPECT_TRUE(Main->CtrlBtn[kFileSlot + 1]->Visible());
    EXPECT_FALSE(Main->Games.Slots[kFileSlot].Open);

    // Several ticks of the main timer later there is still no login and no request.
    ASSERT_TRUE(WaitForClockTicks(2));
    EXPECT_FALSE(Main->LoginPending());
    EXPECT_FALSE(Main->IsConnected());
    EXPECT_FALSE(host.WasContacted());

    // The message hook lets other messages pass; the home page goes to the browser.
    TMsg other;
    other.message = WM_USER + 2001;
    bool handled = false;
    Main->Records.AppMessage(other, handled);
    EXPECT_FALSE(handled);
    std::vector<std::string> opened;
    Main->Records.BrowserOpener = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    Main->VeskImgClick(Main->VeskImg);
    EXPECT_EQ(opened, std::vector<std::string>{host.Url() + "/"});
    EXPECT_FALSE(host.WasContacted());

    const std::string shots = std::string(KESTRUN_BINARY_DIR) + "/records-e2e";
    fs::create_directories(shots);
    Ui.SnapshotPng(Main, shots + "/view5-castle-game.png");
    EXPECT_TRUE(Ui.Problems().empty());
}

TEST_F(RecordsEndToEndTest, UnreadableCommandLineRecordShowsTheNoticeAndNoLogin)
{
    e2e::TMuteHost host;
    ::setenv("KESTRUN_WEB_HOST", host.Url().c_str(), 1);
    const std::string path = Root + "/records/broken.sgf";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("(;B pd;W[dp])", f);
        std::fclose(f);
    }
    ASSERT_NO_FATAL_FAILURE(StartClient({path}));
    EXPECT_TRUE(Ui.RunUntil([] { return LastNotice().Text == "해당 기보가 없습니다."; }, 5000))
        << LastNotice().Text;
    ASSERT_TRUE(WaitForClockTicks(2));
    EXPECT_EQ(Main->ShownTab(), 0);
    EXPECT_FALSE(Main->LoginPending());
    EXPECT_FALSE(host.WasContacted());
}

TEST_F(RecordsEndToEndTest, Message3026FetchesARecordFromTheWebHostAndOpensIt)
{
    e2e::TSimulator sim;
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started";
    ::setenv("KESTRUN_WEB_HOST", ("http://127.0.0.1:" + std::to_string(sim.WebPort)).c_str(), 1);
    // A record from the command line first: the fetched one replaces it.
    ASSERT_NO_FATAL_FAILURE(StartClient({SharedGame("1976-meijin-game1.sgf")}));
    ASSERT_TRUE(Ui.RunUntil(
        [&] { return FileSlotWindow() && FileSlotWindow()->Board().MoveCount() == 177; }, 5000));
    ASSERT_NE(Main->RecordEndpoint(), nullptr) << "the record request endpoint is not listening";

    // The simulator numbers the records of the games folder from 1 in name order:
    // record 2 is the castle game in code page 949.
    auto request = [&](int32_t number) {
        RecordRequestResult result = RecordRequestResult::Failed;
        std::atomic<bool> answered{false};
        const std::string socketPath = Main->RecordEndpoint()->Path();
        std::thread asker([&] {
            result = SendRecordRequest(number, socketPath);
            answered = true;
        });
        // The endpoint answers on this thread's loop, so the loop runs while the asker waits.
        Ui.RunUntil([&] { return answered.load(); }, 5000);
        asker.join();
        return result;
    };
    ASSERT_EQ(request(2), RecordRequestResult::Accepted);
    ASSERT_TRUE(Ui.RunUntil([&] { return FileSlotWindow()->Board().MoveCount() == 142; }, 10000));
    EXPECT_EQ(FileSlotWindow()->BName->Text(), "하야시 유비");
    EXPECT_EQ(Main->ShownTab(), kFileSlot + 1);
    EXPECT_EQ(FileSlotWindow()->Board().Stones(),
        FinalPosition(SharedGame("1861-castle-game-cp949.sgf"))->Stones());
    EXPECT_TRUE(fs::exists(fs::path(Main->Games.LiveFolder()) / "livetemp.sgf") ||
        fs::exists("livetemp.sgf"));

    // A number the web host does not know: the notice, and the shown record stays.
    ShowNotify("", 0);
    ASSERT_EQ(request(999), RecordRequestResult::Accepted);
    ASSERT_TRUE(Ui.RunUntil([&] { return LastNotice().Text == "해당 기보가 없습니다."; }, 10000));
    EXPECT_EQ(FileSlotWindow()->Board().MoveCount(), 142);
}

}  // namespace
