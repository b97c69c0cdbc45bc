// End to end on the headless backend: a record named on the command line opens in View5
// with its final position and no network request; message 3026 through the record
// request endpoint fetches a record from the broadcast simulator's web host and opens it.
// Records as other programs write them open with GNU Go's position, their texts in
// their encodings and each comment at its move; a file that is no record, or that sets
// stones up after its first move, opens nothing; a record saved from View5 reads back to
// the position, side to move, names and comments shown.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/GoBoard.h"
#include "client/app/Diagnostics.h"
#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/app/ShowNotify.h"
#include "client/chat/DisplayMemo.h"
#include "client/forms/Dialogs.h"
#include "client/game/CommentaryPanel.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/records/RecordApply.h"
#include "client/records/RecordPlay.h"
#include "client/records/RecordReader.h"
#include "client/tests/EndToEndTestSupport.h"
#include "client/tests/RecordGoldenSupport.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/core/TextCodec.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/RecordRequest.h"
#include "platform/net/RecordRequestEndpoint.h"
#include "platform/sys/Locale.h"
#include "platform/sys/Process.h"
#include "platform/sys/tests/ScratchFolder.h"
#include "platform/ui/StdCtrls.h"

namespace fs = std::filesystem;

namespace {

std::string SharedGame(const std::string& name)
{
    return e2e::HistoricalGame(name);
}

// A private home for one run: settings, the request socket and the live folder.
class RecordsEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root = MakeScratchFolder("kestrun-records-e2e");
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
        RemoveScratchFolder(Root);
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

    // Asks the record request endpoint for record `number`, running the loop meanwhile.
    RecordRequestResult Request(int32_t number)
    {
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
    }

    // The commentary panel's lines, one per paragraph.
    std::string Commentary() const
    {
        const TSpanMemoU* memo = Main->Games.Commentary->Memo;
        std::string text;
        for (int i = 0; i < MemoParagraphCount(memo); ++i)
            text += MemoParagraphUtf8(memo, i) + "\n";
        return text;
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The files a save wrote: the SGF in the current folder, the Txt in the live folder.
    struct TSaved {
        std::string Sgf, Txt;
    };

    // Saves the shown game as a caster does, with the tool bar's save button; the
    // caster's button stands for a caster's login.
    TSaved SaveWithTheToolButton()
    {
        Main->CastBtn->Show();
        const std::string live = Main->Games.LiveFolder();
        if (!live.empty()) fs::create_directories(live);
        ShowNotify("", 0);
        Ui.Click(Main->Games.ToolButtons[2]);
        EXPECT_NE(LastNotice().Text, kRecordSaveFailedNotice);
        TSaved saved;
        for (const std::string& folder : {std::string("."), live.empty() ? "." : live}) {
            for (const auto& e : fs::directory_iterator(folder)) {
                if (e.path().extension() == ".SGF") saved.Sgf = fs::absolute(e.path()).string();
                if (e.path().extension() == ".Txt") saved.Txt = fs::absolute(e.path()).string();
            }
        }
        EXPECT_FALSE(saved.Sgf.empty()) << "no SGF record saved in " << fs::current_path();
        EXPECT_FALSE(saved.Txt.empty()) << "no Txt record saved in " << live;
        return saved;
    }

    // Logs in through the login dialog to the simulator as its web host names it.
    void LogIn(int webPort)
    {
        ::setenv("KESTRUN_WEB_HOST", ("http://127.0.0.1:" + std::to_string(webPort)).c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(StartClient({}));
        // The program's start took the dialog hook: a user of its own answers the login.
        TAutomation user;
        user.WhenModal([&](TCustomForm* dialog) {
            auto* name = dynamic_cast<TEdit*>(user.Find(dialog, "edName"));
            ASSERT_NE(name, nullptr);
            name->SetText("김관전");
            user.Click(user.Find(dialog, "OkButton"));
        });
        ASSERT_TRUE(user.RunUntil([] { return LiveGVar().LoggedIn; }, 15000))
            << "the client did not log in";
    }

    std::string Root;
    TAutomation Ui;
    TMainForm* Main = nullptr;
};

std::string OwnGolden(const std::string& name)
{
    return ReadBytes(RecordGoldenPath("own/" + name));
}

// A position as GTP names it: the vertices of each colour.
struct TGtpPosition {
    std::set<std::string> Black, White;
    bool operator==(const TGtpPosition&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TGtpPosition& p)
{
    os << "black";
    for (const std::string& v : p.Black) os << ' ' << v;
    os << ", white";
    for (const std::string& v : p.White) os << ' ' << v;
    return os;
}

TGtpPosition PositionOf(const TGoBoard& board)
{
    static constexpr char kColumns[] = "ABCDEFGHJKLMNOPQRST";
    TGtpPosition p;
    for (int y = 1; y <= board.BoardSize(); ++y)
        for (int x = 1; x <= board.BoardSize(); ++x) {
            const std::string v = kColumns[x - 1] + std::to_string(board.BoardSize() - y + 1);
            if (board.Stone(x, y) == GoBlack) p.Black.insert(v);
            if (board.Stone(x, y) == GoWhite) p.White.insert(v);
        }
    return p;
}

std::string GnuGoProgram()
{
    if (::access("/usr/games/gnugo", X_OK) == 0) return "/usr/games/gnugo";
    return FindProgram("gnugo");
}

// GNU Go's position after a GTP script (one command a line); false when GNU Go did
// not answer it.
bool AskGnuGo(const std::string& folder, const std::string& script, TGtpPosition& position)
{
    const std::string commands = folder + "/gnugo.gtp";
    std::ofstream(commands) << script << "list_stones black\nlist_stones white\nquit\n";
    const std::string line = GnuGoProgram() + " --mode gtp --quiet < '" + commands + "'";
    std::FILE* out = ::popen(line.c_str(), "r");
    if (!out) return false;
    std::string answer;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) answer.append(buffer, n);
    if (::pclose(out) != 0) return false;
    // Answers are "= ..." or "? ..." blocks ended by a blank line; the last three are the
    // two lists and quit's.
    std::vector<std::string> blocks;
    for (size_t at = 0, end; at < answer.size(); at = end + 2) {
        end = answer.find("\n\n", at);
        if (end == std::string::npos) end = answer.size();
        blocks.push_back(answer.substr(at, end - at));
    }
    if (blocks.size() < 3) return false;
    auto vertices = [](const std::string& block, std::set<std::string>& into) {
        std::istringstream words(block.substr(1));
        for (std::string v; words >> v;) into.insert(v);
        return block.starts_with("=");
    };
    return vertices(blocks[blocks.size() - 3], position.Black) &&
        vertices(blocks[blocks.size() - 2], position.White);
}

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
    ASSERT_EQ(Request(2), RecordRequestResult::Accepted);
    ASSERT_TRUE(Ui.RunUntil([&] { return FileSlotWindow()->Board().MoveCount() == 142; }, 10000));
    EXPECT_EQ(FileSlotWindow()->BName->Text(), "하야시 유비");
    EXPECT_EQ(Main->ShownTab(), kFileSlot + 1);
    EXPECT_EQ(FileSlotWindow()->Board().Stones(),
        FinalPosition(SharedGame("1861-castle-game-cp949.sgf"))->Stones());
    EXPECT_TRUE(fs::exists(fs::path(Main->Games.LiveFolder()) / "livetemp.sgf") ||
        fs::exists("livetemp.sgf"));

    // A number the web host does not know: the notice, and the shown record stays.
    ShowNotify("", 0);
    ASSERT_EQ(Request(999), RecordRequestResult::Accepted);
    ASSERT_TRUE(Ui.RunUntil([&] { return LastNotice().Text == "해당 기보가 없습니다."; }, 10000));
    EXPECT_EQ(FileSlotWindow()->Board().MoveCount(), 142);
}

}  // namespace

namespace {

// A record as another program (or this client) wrote it, and how GNU Go is given it:
// by its own reader (loadsgf), or by GTP commands where GNU Go's reader stops short.
struct TGnuGoCase {
    const char* Name;
    std::string Record;
    std::string Gtp;  // empty: loadsgf
    int32_t Moves;    // the board's moves in View5
};

void PrintTo(const TGnuGoCase& c, std::ostream* os) { *os << c.Name; }

class ForeignRecordsEndToEnd : public RecordsEndToEndTest,
                               public ::testing::WithParamInterface<TGnuGoCase> { };

// `kestrun record.sgf`: the board View5 holds is GNU Go's position of the record.
TEST_P(ForeignRecordsEndToEnd, View5ShowsGnuGosPosition)
{
    ASSERT_FALSE(GnuGoProgram().empty()) << "GNU Go is not installed (scripts/setup installs it)";
    const TGnuGoCase& c = GetParam();
    const std::string path = Root + "/records/record.sgf";
    WriteFile(path, c.Record);
    TGtpPosition gnugo;
    ASSERT_TRUE(AskGnuGo(Root, c.Gtp.empty() ? "loadsgf " + path + "\n" : c.Gtp, gnugo));

    ASSERT_NO_FATAL_FAILURE(StartClient({path}));
    ASSERT_TRUE(Ui.RunUntil([&] { return Main->ShownTab() == kFileSlot + 1; }, 5000));
    const TGoBoard& board = FileSlotWindow()->Board();
    EXPECT_EQ(PositionOf(board), gnugo);
    EXPECT_EQ(board.MoveCount(), c.Moves);
    EXPECT_EQ(board.CheckConsistency(), "");
    EXPECT_FALSE(Main->LoginPending());
}

INSTANTIATE_TEST_SUITE_P(Records, ForeignRecordsEndToEnd,
    ::testing::Values(
        TGnuGoCase{"SetupWithWhiteFirst",
            "(;GM[1]FF[4]SZ[19]AB[dd][pp][jj]AW[dp][pd];W[qn];B[nq];W[qq];B[pq];W[qp])", "", 5},
        TGnuGoCase{
            "WhiteFirstWithoutSetup", "(;GM[1]FF[4]SZ[19];W[pd];B[dp];W[pp];B[dd];W[fc])", "", 5},
        // A pass left out: the board puts one in between.
        TGnuGoCase{"OneColourMovesTwice", "(;GM[1]FF[4]SZ[19];B[pd];W[dp];B[nc];B[jj];W[jd];B[pp])",
            "", 7},
        // GNU Go's reader stops at the refused move; played move by move it refuses that
        // one and plays on.
        TGnuGoCase{"AMoveOntoAnOccupiedPoint", "(;GM[1]FF[4]SZ[19];B[dd];W[dd];B[pp];W[dp])",
            "play black D16\nplay white D16\nplay black Q4\nplay white D4\n", 4},
        TGnuGoCase{"HandicapByHaAlone", "(;GM[1]FF[4]SZ[19]HA[4];W[qj];B[oc];W[dj])", "", 3},
        TGnuGoCase{"NineLinesWithACapture",
            "(;GM[1]FF[4]SZ[9]AB[cc][dc]AW[cd][dd];W[bc];B[ee];W[cb];B[ge];W[db];B[gg];W[ec])", "",
            7},
        // This client's own handicap record, which GNU Go's reader cannot read.
        TGnuGoCase{"OwnHandicapRecord", OwnGolden("handicap2.SGF"),
            "fixed_handicap 2\nplay white Q17\nplay black O17\nplay white R15\n"
            "play black C16\nplay white K10\n",
            5},
        // The root's size wherever it stands in the root.
        TGnuGoCase{
            "SizeAfterSetupInTheRoot", "(;GM[1]FF[4]AB[cc][gg]SZ[9];W[ee];B[ge];W[ec])", "", 3},
        TGnuGoCase{"ARectangleBeforeTheSize", "(;GM[1]FF[4]AB[aa:cc]SZ[5];W[ee])", "", 1},
        // Set-up before the first move, in nodes of its own or in the first move's.
        TGnuGoCase{"SetupInTheSecondNode", "(;GM[1]FF[4]SZ[9];AB[gg][cc];AW[dd];W[ee])", "", 1},
        TGnuGoCase{"SetupInTheNodeOfTheFirstMove", "(;GM[1]FF[4]SZ[9]B[ee]AB[gg];W[cc])", "", 2},
        // GNU Go's reader leaves AE out; the position is given to it stone by stone.
        TGnuGoCase{"EmptiedInTheRoot", "(;GM[1]FF[4]SZ[9]AB[aa:cc]AE[bb];W[ee])",
            "boardsize 9\nclear_board\nplay black A9\nplay black B9\nplay black C9\n"
            "play black A8\nplay black C8\nplay black A7\nplay black B7\nplay black C7\n"
            "play white E5\n",
            1}),
    [](const ::testing::TestParamInfo<TGnuGoCase>& info) { return info.param.Name; });

// A record's names in the encoding it was written in, opened from the command line.
struct TEncodingCase {
    const char* Name;
    std::string Record;
    const char* Black;
    const char* White;
};

void PrintTo(const TEncodingCase& c, std::ostream* os) { *os << c.Name; }

class EncodedRecordsEndToEnd : public RecordsEndToEndTest,
                               public ::testing::WithParamInterface<TEncodingCase> { };

TEST_P(EncodedRecordsEndToEnd, View5ShowsTheNamesAsWritten)
{
    const TEncodingCase& c = GetParam();
    const std::string path = Root + "/records/record.sgf";
    WriteFile(path, c.Record);
    ASSERT_NO_FATAL_FAILURE(StartClient({path}));
    ASSERT_TRUE(Ui.RunUntil([&] { return Main->ShownTab() == kFileSlot + 1; }, 5000));
    EXPECT_EQ(FileSlotWindow()->BName->Text(), c.Black);
    EXPECT_EQ(FileSlotWindow()->WName->Text(), c.White);
}

INSTANTIATE_TEST_SUITE_P(Records, EncodedRecordsEndToEnd,
    ::testing::Values(
        // This client's own record: code page 949 without CA.
        TEncodingCase{"OwnCp949", OwnGolden("even.SGF"), "이세돌", "조훈현"},
        TEncodingCase{"EucKrDeclared",
            "(;CA[EUC-KR]PB[" + Utf8ToCp949("혼인보 슈사쿠") + "]PW[" + Utf8ToCp949("하야시 유비") +
                "];B[pd])",
            "혼인보 슈사쿠", "하야시 유비"},
        TEncodingCase{"Utf8Declared", "(;CA[UTF-8]PB[혼인보 슈사쿠]PW[하야시 유비];B[pd])",
            "혼인보 슈사쿠", "하야시 유비"},
        TEncodingCase{"Utf8Undeclared", "(;GM[1]FF[4]PB[혼인보 슈사쿠]PW[하야시 유비];B[pd])",
            "혼인보 슈사쿠", "하야시 유비"},
        TEncodingCase{"Latin1Declared",
            "(;CA[ISO-8859-1]PB[M\xfcller]PW[Jos\xe9 \xc5ngstr\xf6m];B[pd])", "Müller",
            "José Ångström"},
        // Without CA: UTF-8 Latin, and this client's Hangul whose bytes are UTF-8 too.
        TEncodingCase{"Utf8LatinUndeclared", "(;GM[1]FF[4]PB[Müller]PW[José Ångström];B[pd])",
            "Müller", "José Ångström"},
        TEncodingCase{"OwnCp949ThatIsUtf8Too",
            "(\r\nTE[]\r\nPB[" + Utf8ToCp949("홍창호") + "]\r\nPW[" + Utf8ToCp949("창호") +
                "]\r\n;B[pd])",
            "홍창호", "창호"}),
    [](const ::testing::TestParamInfo<TEncodingCase>& info) { return info.param.Name; });

// A comment in the node of a move, before the move, is shown at that move.
TEST_F(RecordsEndToEndTest, ACommentIsShownAtItsNodesMove)
{
    const std::string path = Root + "/records/record.sgf";
    WriteFile(path, "(;GM[1]FF[4]CA[UTF-8];B[pd]C[Black's corner];C[about this move]W[dd])");
    ASSERT_NO_FATAL_FAILURE(StartClient({path}));
    ASSERT_TRUE(Ui.RunUntil([&] { return Main->ShownTab() == kFileSlot + 1; }, 5000));
    ASSERT_EQ(FileSlotWindow()->Board().MoveCount(), 2);
    EXPECT_NE(Commentary().find("about this move"), std::string::npos) << Commentary();
    EXPECT_EQ(Commentary().find("Black's corner"), std::string::npos) << Commentary();

    Ui.Click(Main->Games.NavButtons[2]);  // one move back
    ASSERT_EQ(FileSlotWindow()->Board().MoveCount(), 1);
    EXPECT_NE(Commentary().find("Black's corner"), std::string::npos) << Commentary();
    EXPECT_EQ(Commentary().find("about this move"), std::string::npos) << Commentary();
    EXPECT_TRUE(Ui.Problems().empty());
}

// A record cut short beyond the board's moves: the lines on stderr name the moves View5
// shows, and the notes it cannot show.
TEST_F(RecordsEndToEndTest, ARecordBeyondTheBoardsMovesSaysWhatView5Shows)
{
    std::string text = "(;GM[1]FF[4]";
    for (int i = 1; i <= 503; ++i) {
        text += i % 2 ? ";B[]" : ";W[]";
        if (i == 500) text += "C[the last move shown]";
        if (i == 502) text += "C[beyond the board]";
    }
    const std::string path = Root + "/records/long.sgf";
    WriteFile(path, text);
    std::vector<std::string> causes;
    SetCauseSinkForTests([&](const std::string& line) { causes.push_back(line); });
    ASSERT_NO_FATAL_FAILURE(StartClient({path}));
    const bool shown = Ui.RunUntil([&] { return Main->ShownTab() == kFileSlot + 1; }, 5000);
    SetCauseSinkForTests({});
    ASSERT_TRUE(shown);
    EXPECT_EQ(FileSlotWindow()->Board().MoveCount(), 500);
    EXPECT_NE(Commentary().find("the last move shown"), std::string::npos) << Commentary();
    const std::vector<std::string> expected = {
        "record " + path +
            ": the file ends inside the game: it opens with the first 500 of the 503 moves "
            "before the cut",
        "record " + path +
            ": only the first 500 moves are shown; 3 more are not, nor the 1 comment or diagram "
            "on them"};
    EXPECT_EQ(causes, expected);
}

// A file's bytes, named for the table.
struct TNamedFile {
    const char* Name;
    std::string Bytes;
};

void PrintTo(const TNamedFile& c, std::ostream* os) { *os << c.Name; }

std::string NameOf(const ::testing::TestParamInfo<TNamedFile>& info) { return info.param.Name; }

// A file that is no record opens nothing: the notice, the lobby, and no login.
class NoRecordEndToEnd : public RecordsEndToEndTest,
                         public ::testing::WithParamInterface<TNamedFile> { };

TEST_P(NoRecordEndToEnd, NothingOpensAndNoLoginFollows)
{
    e2e::TMuteHost host;
    ::setenv("KESTRUN_WEB_HOST", host.Url().c_str(), 1);
    const std::string path = Root + "/records/notes.txt";
    WriteFile(path, GetParam().Bytes);
    ASSERT_NO_FATAL_FAILURE(StartClient({path}));
    EXPECT_TRUE(Ui.RunUntil([] { return LastNotice().Text == "해당 기보가 없습니다."; }, 5000))
        << LastNotice().Text;
    ASSERT_TRUE(WaitForClockTicks(2));
    EXPECT_EQ(Main->ShownTab(), 0);
    EXPECT_FALSE(Main->CtrlBtn[kFileSlot + 1]->Visible());
    EXPECT_FALSE(Main->LoginPending());
    EXPECT_FALSE(host.WasContacted());
}

INSTANTIATE_TEST_SUITE_P(Files, NoRecordEndToEnd,
    ::testing::Values(TNamedFile{"NotesWithABracket",
                          "Meeting notes (draft)\r\n- review the opening B[pd] later\r\n"},
        TNamedFile{"AWebPage", "<!DOCTYPE html>\r\n<html><body><p>(;B[pd])</p></body></html>\r\n"},
        TNamedFile{"AnEmptyGameTree", "\xEF\xBB\xBF\r\n()\r\n"}),
    NameOf);

// Message 3026 meets the same reader: a page that is no record opens nothing, and a
// record from another program opens with its position, names and comments.
TEST_F(RecordsEndToEndTest, Message3026OpensForeignRecordsAndRefusesPages)
{
    ASSERT_FALSE(GnuGoProgram().empty()) << "GNU Go is not installed (scripts/setup installs it)";
    const std::string served = Root + "/served";
    fs::create_directories(served);
    WriteFile(served + "/1-page.sgf",
        "<html><head><title>Not found (404)</title></head><body>No such record</body></html>");
    const std::string foreign =
        "(;GM[1]FF[4]SZ[19]PB[혼인보 슈사쿠]PW[하야시 유비]AB[dd][pp][jj]AW[dp][pd]"
        ";C[백의 첫 수]W[qn];B[nq];B[qq];W[pq])";
    WriteFile(served + "/2-foreign.sgf", foreign);
    TGtpPosition gnugo;
    ASSERT_TRUE(AskGnuGo(Root, "loadsgf " + served + "/2-foreign.sgf\n", gnugo));

    e2e::TSimulator sim;
    ASSERT_TRUE(sim.Start({"--script", "--games", served})) << "the simulator could not be started";
    ::setenv("KESTRUN_WEB_HOST", ("http://127.0.0.1:" + std::to_string(sim.WebPort)).c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(StartClient({SharedGame("1976-meijin-game1.sgf")}));
    ASSERT_TRUE(Ui.RunUntil(
        [&] { return FileSlotWindow() && FileSlotWindow()->Board().MoveCount() == 177; }, 5000));
    ASSERT_NE(Main->RecordEndpoint(), nullptr) << "the record request endpoint is not listening";

    ShowNotify("", 0);
    ASSERT_EQ(Request(1), RecordRequestResult::Accepted);
    ASSERT_TRUE(Ui.RunUntil([&] { return LastNotice().Text == "해당 기보가 없습니다."; }, 10000));
    EXPECT_EQ(FileSlotWindow()->Board().MoveCount(), 177);
    EXPECT_EQ(FileSlotWindow()->BName->Text(), "Otake Hideo");

    ASSERT_EQ(Request(2), RecordRequestResult::Accepted);
    ASSERT_TRUE(Ui.RunUntil([&] { return FileSlotWindow()->Board().MoveCount() == 5; }, 10000));
    EXPECT_EQ(PositionOf(FileSlotWindow()->Board()), gnugo);
    EXPECT_EQ(FileSlotWindow()->BName->Text(), "혼인보 슈사쿠");
    EXPECT_EQ(FileSlotWindow()->WName->Text(), "하야시 유비");
    Ui.Click(Main->Games.NavButtons[1]);  // five moves back: the first move
    ASSERT_EQ(FileSlotWindow()->Board().MoveCount(), 0);
    Ui.Click(Main->Games.NavButtons[3]);  // one move on
    ASSERT_EQ(FileSlotWindow()->Board().MoveCount(), 1);
    EXPECT_NE(Commentary().find("백의 첫 수"), std::string::npos) << Commentary();
}

// A caster saves the record View5 shows; opened again, it is the same board.
class SavedRecordsEndToEnd : public RecordsEndToEndTest,
                             public ::testing::WithParamInterface<TNamedFile> { };

TEST_P(SavedRecordsEndToEnd, ARecordSavedFromView5OpensAgainAsShown)
{
    const std::string path = Root + "/records/record.sgf";
    WriteFile(path, GetParam().Bytes);
    ASSERT_NO_FATAL_FAILURE(StartClient({path}));
    ASSERT_TRUE(Ui.RunUntil([&] { return Main->ShownTab() == kFileSlot + 1; }, 5000));
    auto shown = std::make_unique<TGoBoardState>();
    FileSlotWindow()->Board().SaveState(*shown);
    const TGameRecord read = Main->Records.OpenedRecord();
    const std::vector<TRecordNote> notes = SlotNotes(Main->Games.Slots[kFileSlot]);
    const std::string black = FileSlotWindow()->BName->Text();
    const std::string white = FileSlotWindow()->WName->Text();

    const TGameForm* game = FileSlotWindow();
    const std::vector<std::string> labels = {game->lbBTick->Text(), game->lbWTick->Text(),
        game->lbBTime->Text(), game->lbWTime->Text()};
    const std::vector<uint32_t> settings = {
        game->Komi, game->BaseTime, game->ByoyomiSeconds, game->ByoyomiCount};

    const std::string saved = SaveWithTheToolButton().Sgf;
    ASSERT_FALSE(saved.empty());
    ASSERT_TRUE(Main->Records.LoadGameRecord(saved)) << Main->Records.RecordError();
    const TGoBoard& again = FileSlotWindow()->Board();
    EXPECT_EQ(again.Stones(), shown->Stones);
    EXPECT_EQ(again.BoardSize(), shown->BoardSize);
    EXPECT_EQ(again.HandicapCount(), shown->HandicapCount);
    EXPECT_EQ(again.SideToMove(), shown->SideToMove);
    ASSERT_EQ(again.MoveCount(), shown->MoveCount);
    for (int32_t n = 1; n <= shown->MoveCount; ++n)
        EXPECT_EQ(again.MoveRecord(n), shown->Moves[size_t(n)]) << "move " << n;
    // The game information as read, and every comment and diagram at its move.
    const TGameRecord& back = Main->Records.OpenedRecord();
    EXPECT_EQ(back.Title, read.Title);
    EXPECT_EQ(back.Black, read.Black);
    EXPECT_EQ(back.White, read.White);
    EXPECT_EQ(back.Date, read.Date);
    EXPECT_EQ(FileSlotWindow()->BName->Text(), black);
    EXPECT_EQ(FileSlotWindow()->WName->Text(), white);
    EXPECT_EQ(SlotNotes(Main->Games.Slots[kFileSlot]), notes);
    // The komi and times shown and saved come back as they were.
    game = FileSlotWindow();
    EXPECT_EQ((std::vector<std::string>{game->lbBTick->Text(), game->lbWTick->Text(),
                  game->lbBTime->Text(), game->lbWTime->Text()}),
        labels);
    EXPECT_EQ((std::vector<uint32_t>{
                  game->Komi, game->BaseTime, game->ByoyomiSeconds, game->ByoyomiCount}),
        settings);
    for (const std::string& p : Ui.Problems()) ADD_FAILURE() << p;
}

INSTANTIATE_TEST_SUITE_P(Records, SavedRecordsEndToEnd,
    ::testing::Values(TNamedFile{"HandicapByHaAlone", "(;GM[1]FF[4]SZ[19]HA[3];W[qd];B[oc];W[pp])"},
        TNamedFile{
            "SetupWithWhiteFirst", "(;GM[1]FF[4]SZ[19]AB[dd][pp][jj]AW[dp][pd];W[qn];B[nq];W[qq])"},
        TNamedFile{"OneColourMovesTwice", "(;GM[1]FF[4]SZ[13];W[dd];B[jj];B[jd])"},
        // Names, title, date and comments as read.
        TNamedFile{"OwnRecord", OwnGolden("even.SGF")},
        TNamedFile{"Cp949FromAnotherProgram",
            "(;GM[1]FF[4]TE[" + Utf8ToCp949("제1회 결승") + "]PB[" + Utf8ToCp949("홍창호") +
                "]PW[" + Utf8ToCp949("이세돌") + "]DT[2026-12-12];B[pd]C[" +
                Utf8ToCp949("좋은 수") + "];W[dp])"},
        // Texts that code page 949 cannot hold.
        TNamedFile{"Utf8LatinAndAnEmoji",
            "(;CA[UTF-8]TE[Coupe d'Europe]PB[Müller]PW[José Ångström]RD[1999-01-02];B[pd]C[très "
            "bien 😀];W[dp])"},
        TNamedFile{"UndeclaredUtf8Latin", "(;PB[Müller]PW[Zoë];B[pd]C[à bientôt])"},
        // The side to move without moves.
        TNamedFile{"WhiteToPlayOnAnEmptyBoard", "(;GM[1]FF[4]SZ[19]PL[W]C[White to play])"},
        TNamedFile{"BlackToPlayAfterAHandicap", "(;SZ[19]HA[2]AB[pd][dp]PL[B])"},
        // The root's size after its stones; set-up before the first move.
        TNamedFile{"SizeAfterSetupInTheRoot", "(;GM[1]FF[4]AB[cc][gg]SZ[9];W[ee];B[ge];W[ec])"},
        TNamedFile{"SetupInTheSecondNode", "(;GM[1]FF[4]SZ[9];AB[gg][cc];AW[dd];W[ee])"},
        TNamedFile{"EmptiedInTheRoot", "(;GM[1]FF[4]SZ[9]AB[aa:cc]AE[bb];W[ee])"},
        // Komi and times of the record's own.
        TNamedFile{"OwnHandicapRecord", OwnGolden("handicap2.SGF")},
        TNamedFile{"StandardKomiAndOvertime",
            "(;GM[1]FF[4]KM[7.5]TM[1800]OT[5x30 byo-yomi];B[pd]C[first\r\nsecond line])"}),
    NameOf);

// A record's komi, times, title and names are saved from View5 as near as the dialect
// writes them, and shown there; each Txt "GI" field is one line. The defaults stand
// only where the record says nothing.
struct TSavedInfoCase {
    const char* Name;
    std::string Record;
    const char* Komi;  // the SGF's KO value
    const char* MainTime;
    const char* ByoyomiSeconds;
    const char* ByoyomiCount;
    const char* Tick;   // View5's byo-yomi labels
    const char* Clock;  // View5's clock labels
    const char* Title;
    const char* Black;
    const char* White;
};

void PrintTo(const TSavedInfoCase& c, std::ostream* os) { *os << c.Name; }

class SavedInfoEndToEnd : public RecordsEndToEndTest,
                          public ::testing::WithParamInterface<TSavedInfoCase> { };

// The text of a saved file: UTF-8 after its byte-order mark or declared, else code page 949.
std::string SavedText(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
    return bytes.find("CA[UTF-8]") != std::string::npos ? bytes : Cp949ToUtf8(bytes);
}

std::vector<std::string> CrLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST_P(SavedInfoEndToEnd, View5ShowsAndSavesTheRecordsOwn)
{
    const TSavedInfoCase& c = GetParam();
    const std::string path = Root + "/records/record.sgf";
    WriteFile(path, c.Record);
    ASSERT_NO_FATAL_FAILURE(StartClient({path}));
    ASSERT_TRUE(Ui.RunUntil([&] { return Main->ShownTab() == kFileSlot + 1; }, 5000));
    const std::vector<std::string> labels = {c.Tick, c.Tick, c.Clock, c.Clock};
    auto shown = [this] {
        const TGameForm* g = FileSlotWindow();
        return std::vector<std::string>{
            g->lbBTick->Text(), g->lbWTick->Text(), g->lbBTime->Text(), g->lbWTime->Text()};
    };
    EXPECT_EQ(shown(), labels);
    EXPECT_EQ(FileSlotWindow()->BName->Text(), c.Black);
    EXPECT_EQ(FileSlotWindow()->WName->Text(), c.White);
    const int32_t moves = FileSlotWindow()->Board().MoveCount();
    const size_t notes = SlotNotes(Main->Games.Slots[kFileSlot]).size();

    const TSaved saved = SaveWithTheToolButton();
    ASSERT_FALSE(saved.Sgf.empty());
    ASSERT_FALSE(saved.Txt.empty());
    const std::string sgf = SavedText(saved.Sgf);
    for (const std::string& property :
        {"KO[" + std::string(c.Komi) + "]", "TM[" + std::string(c.MainTime) + "]",
            "LT[" + std::string(c.ByoyomiSeconds) + "]", "LC[" + std::string(c.ByoyomiCount) + "]",
            "TE[" + std::string(c.Title) + "]", "PB[" + std::string(c.Black) + "]",
            "PW[" + std::string(c.White) + "]"})
        EXPECT_NE(sgf.find("\r\n" + property + "\r\n"), std::string::npos)
            << property << " in\n" << sgf;
    // Every field of the Txt record on its line: the komi's whole points tenth, the
    // moves eleventh, the note count after the moves.
    const std::vector<std::string> txt = CrLfLines(SavedText(saved.Txt));
    ASSERT_GE(txt.size(), size_t(12 + moves));
    EXPECT_EQ(txt[0], "GI" + std::string(c.Title));
    EXPECT_EQ(txt[1], "GI" + std::string(c.Black));
    EXPECT_EQ(txt[2], "GI" + std::string(c.White));
    EXPECT_EQ(txt[9], "GI" + std::string(c.Komi).substr(0, std::string(c.Komi).find('.')));
    EXPECT_EQ(txt[10], "GI" + std::to_string(moves));
    EXPECT_EQ(txt[size_t(11 + moves)], "GI" + std::to_string(notes));

    // Opened again, the record says and shows the same.
    ASSERT_TRUE(Main->Records.LoadGameRecord(saved.Sgf)) << Main->Records.RecordError();
    const TGameRecord& back = Main->Records.OpenedRecord();
    EXPECT_EQ(back.Title, c.Title);
    EXPECT_EQ(back.Black, c.Black);
    EXPECT_EQ(back.White, c.White);
    EXPECT_EQ(shown(), labels);
    for (const std::string& p : Ui.Problems()) ADD_FAILURE() << p;
}

INSTANTIATE_TEST_SUITE_P(Records, SavedInfoEndToEnd,
    ::testing::Values(
        // This client's own handicap record: no komi but the half point.
        TSavedInfoCase{"OwnHandicapRecord", OwnGolden("handicap2.SGF"), "0.5", "3600", "30", "3",
            "30s : 3", "1:00:00", "제1회 케스트런배 결승", "이세돌", "조훈현"},
        TSavedInfoCase{"StandardKomiAndOvertime",
            "(;GM[1]FF[4]CA[UTF-8]GN[Final]KM[6.5]TM[1800]OT[5x30 byo-yomi]PB[Kim]PW[Lee];B[pd])",
            "6.5", "1800", "30", "5", "30s : 5", "0:30:00", "Final", "Kim", "Lee"},
        // A komi of whole points is written half a point higher; times in whole seconds.
        TSavedInfoCase{"WholePointKomi", "(;KM[7]TM[3600.4]LT[40]LC[1];B[pd];W[dp])", "7.5",
            "3600", "40", "1", "40s : 1", "1:00:00", "", "", ""},
        // Bounded to what the window keeps, never wrapped: a clock shows at most 65535 s.
        TSavedInfoCase{"BeyondTheFields", "(;KM[-0.5]TM[100000]LT[300]LC[999];B[pd])", "0.5",
            "100000", "255", "255", "255s : 255", "18:12:15", "", "", ""},
        // Nothing that reads as a komi or a time: the defaults.
        TSavedInfoCase{"NothingSaid", "(;KM[six]TM[1h];B[pd])", "6.5", "0", "60", "3", "60s : 3",
            "0:00:00", "", "", ""},
        // Simple texts with line breaks, in UTF-8 and in this client's code page 949.
        TSavedInfoCase{"LineBreaksInNames",
            "(;CA[UTF-8]GN[Line one\nline two]PB[Kim\r\nMinsu]PW[Lee\rSedol];B[pd])", "6.5",
            "0", "60", "3", "60s : 3", "0:00:00", "Line one line two", "Kim Minsu", "Lee Sedol"},
        TSavedInfoCase{"LineBreaksInCp949Names",
            "(\r\nTE[" + Utf8ToCp949("제1국\r\n결승") + "]\r\nPB[" + Utf8ToCp949("김\r\n민수") +
                "]\r\nPW[" + Utf8ToCp949("이\n세돌") + "]\r\nKO[6.5]\r\n;B[pd])",
            "6.5", "0", "60", "3", "60s : 3", "0:00:00", "제1국 결승", "김 민수", "이 세돌"}),
    [](const ::testing::TestParamInfo<TSavedInfoCase>& info) { return info.param.Name; });

// A live game opening in the file slot's window takes the window from the record shown
// there: its save writes the live game's information, not the record's.
TEST_F(RecordsEndToEndTest, ALiveGameInView5SavesItsOwnInformation)
{
    e2e::TSimulator sim;
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started";
    ASSERT_NO_FATAL_FAILURE(LogIn(sim.WebPort));
    ASSERT_NE(Main->RecordEndpoint(), nullptr) << "the record request endpoint is not listening";
    // Record 2 of the simulator's folder, the castle game with its Korean names.
    ASSERT_EQ(Request(2), RecordRequestResult::Accepted);
    ASSERT_TRUE(Ui.RunUntil(
        [&] { return FileSlotWindow() && FileSlotWindow()->Board().MoveCount() == 142; }, 10000));
    ASSERT_EQ(FileSlotWindow()->BName->Text(), "하야시 유비");

    // The server opens a game in slot 4 for this client.
    const std::string open =
        R"({"cmd": "send", "to": )" + std::to_string(LiveGVar().OwnTag.UserNo) +
        R"(, "msg": {"code": 55010, "caster": {"user_no": 900, "kind": 2, "level": 40,)"
        R"( "name1": "caster01", "name2": "casterab"}, "slot": 4, "komi": 0, "main_time": 5400,)"
        R"( "black_time": 5400, "white_time": 5400, "black_periods": 5, "white_periods": 5,)"
        R"( "byo_seconds": 40, "byo_count": 5, "clock_running": 0}})";
    ASSERT_NE(sim.Command(open).find("\"ok\": true"), std::string::npos);
    ASSERT_TRUE(Ui.RunUntil([&] { return Main->Games.Slots[kFileSlot].Open; }, 10000));
    EXPECT_EQ(FileSlotWindow()->Board().MoveCount(), 0);
    EXPECT_EQ(FileSlotWindow()->lbBTick->Text(), "40s : 5");

    Main->ClickTab(kFileSlot + 1);
    const TSaved saved = SaveWithTheToolButton();
    ASSERT_FALSE(saved.Sgf.empty());
    const TRecordReadResult back = ReadGameRecordFile(saved.Sgf);
    ASSERT_TRUE(back.Ok) << back.Error;
    EXPECT_EQ(back.Record.Title, "");
    EXPECT_EQ(back.Record.Black, "");
    EXPECT_EQ(back.Record.White, "");
    EXPECT_EQ(back.Record.Date, TodayShortDate());
    EXPECT_EQ(back.Record.Moves.size(), 0u);
    EXPECT_EQ(back.Record.Settings, (TRecordSettings{0, 5400, 40, 5}));
    const std::vector<std::string> txt = CrLfLines(SavedText(saved.Txt));
    ASSERT_GE(txt.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(txt.begin(), txt.begin() + 3),
        (std::vector<std::string>{"GI", "GI", "GI"}));
    EXPECT_EQ(txt[5], "GI" + TodayShortDate());
}

// The game information of a live game comes from the server as it is: line breaks in
// it are saved as blanks, so that each Txt "GI" field stays on its own line.
TEST_F(RecordsEndToEndTest, ALiveGamesInformationIsSavedOneLineEach)
{
    e2e::TSimulator sim;
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started";
    ASSERT_NO_FATAL_FAILURE(LogIn(sim.WebPort));
    auto send = [&sim](const std::string& msg) {
        return sim.Command(R"({"cmd": "send", "msg": )" + msg + "}").find("\"ok\": true") !=
            std::string::npos;
    };
    ASSERT_TRUE(send(
        R"({"code": 55010, "caster": {"user_no": 900, "kind": 2, "level": 40, "name1": "caster01",)"
        R"( "name2": "casterab"}, "slot": 0, "komi": 6, "main_time": 3600, "black_time": 3600,)"
        R"( "white_time": 3600, "byo_seconds": 30, "byo_count": 3, "clock_running": 0})"));
    ASSERT_TRUE(send(R"({"code": 54005, "slot": 0, "kind": 2, "black": "Kim\r\nMinsu",)"
                     R"( "white": "Lee\nSedol", "title": "Final\r\ngame 1",)"
                     R"( "commentator": "Cho\rHun"})"));
    ASSERT_TRUE(send(R"({"code": 55015, "slot": 0, "move": 1, "x": 16, "y": 4, "clock": 3590})"));
    ASSERT_TRUE(Ui.RunUntil(
        [&] {
            const TGameForm* g = Main->Games.Slots[0].GameForm;
            return g && g->Board().MoveCount() == 1 && !g->BName->Text().empty();
        },
        10000));
    Ui.Click(Main->CtrlBtn[1]);
    ASSERT_EQ(Main->ShownTab(), 1);

    const TSaved saved = SaveWithTheToolButton();
    ASSERT_FALSE(saved.Txt.empty());
    const std::vector<std::string> txt = CrLfLines(SavedText(saved.Txt));
    ASSERT_EQ(txt.size(), 13u);
    EXPECT_EQ(std::vector<std::string>(txt.begin(), txt.begin() + 4),
        (std::vector<std::string>{"GIFinal game 1", "GIKim Minsu", "GILee Sedol", "GICho Hun"}));
    EXPECT_EQ(txt[10], "GI1");
    EXPECT_EQ(txt[12], "GI0");
    const TRecordReadResult back = ReadGameRecordFile(saved.Sgf);
    ASSERT_TRUE(back.Ok) << back.Error;
    EXPECT_EQ(back.Record.Title, "Final game 1");
    EXPECT_EQ(back.Record.Black, "Kim Minsu");
    EXPECT_EQ(back.Record.Settings, (TRecordSettings{6, 3600, 30, 3}));
}

// A record that sets stones up after its first move, as teaching files and problem
// collections do: GNU Go's position is not the position of its moves, and the board
// keeps set-up stones only before play, so View5 refuses it as a file that is no record.
struct TLaterSetupCase {
    const char* Name;
    std::string Record;
    std::string MovesAlone;  // GTP: the record without its later set-up
};

void PrintTo(const TLaterSetupCase& c, std::ostream* os) { *os << c.Name; }

class LaterSetupEndToEnd : public RecordsEndToEndTest,
                           public ::testing::WithParamInterface<TLaterSetupCase> { };

TEST_P(LaterSetupEndToEnd, IsRefusedRatherThanShownAsAnotherPosition)
{
    ASSERT_FALSE(GnuGoProgram().empty()) << "GNU Go is not installed (scripts/setup installs it)";
    const TLaterSetupCase& c = GetParam();
    const std::string path = Root + "/records/record.sgf";
    WriteFile(path, c.Record);
    TGtpPosition gnugo, movesAlone;
    ASSERT_TRUE(AskGnuGo(Root, "loadsgf " + path + "\n", gnugo));
    ASSERT_TRUE(AskGnuGo(Root, c.MovesAlone, movesAlone));
    EXPECT_NE(gnugo, movesAlone);

    ASSERT_NO_FATAL_FAILURE(StartClient({path}));
    EXPECT_TRUE(Ui.RunUntil([] { return LastNotice().Text == "해당 기보가 없습니다."; }, 5000))
        << LastNotice().Text;
    EXPECT_EQ(Main->Records.RecordError(), "stones are set up after the first move");
    EXPECT_EQ(Main->ShownTab(), 0);
    EXPECT_FALSE(Main->CtrlBtn[kFileSlot + 1]->Visible());
    EXPECT_FALSE(Main->LoginPending());
}

INSTANTIATE_TEST_SUITE_P(Records, LaterSetupEndToEnd,
    ::testing::Values(
        TLaterSetupCase{"StonesAddedPartWay", "(;GM[1]FF[4]SZ[9];B[ee];W[cc];AB[gg];W[dd])",
            "boardsize 9\nclear_board\nplay black E5\nplay white C7\nplay white D6\n"},
        TLaterSetupCase{"AnAnswerSetUpAfterTheMoves",
            "(;GM[1]FF[4]SZ[19]AB[dd][pp];W[pd];B[dp];AW[qq][qp];B[pq])",
            "boardsize 19\nclear_board\nplay black D16\nplay black Q4\nplay white Q16\n"
            "play black D4\nplay black Q3\n"}),
    [](const ::testing::TestParamInfo<TLaterSetupCase>& info) { return info.param.Name; });

}  // namespace
