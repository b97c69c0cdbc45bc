// The game window's actions end to end against the broadcast simulator: the
// commentators' review through the server's echo, shared marks, a reference diagram
// composed by the diagram commentator and opened from a viewer's commentary, the
// evaluation popup against the GTP front end's estimate, and a broadcast run by the
// caster through the caster dialog. The client's login names come through the session
// variables (a real login ID is random, so these roles are out of a dialog's reach).
#include <gtest/gtest.h>

#include <sstream>

#include "client/chat/ChatMemo.h"
#include "client/forms/CasterDialog.h"
#include "client/game/CommentaryPanel.h"
#include "client/game/DiagramForm.h"
#include "client/game/EvalPopup.h"
#include "client/game/GameControls.h"
#include "client/painter/VeskGoPB.h"
#include "client/tests/LiveTestSupport.h"
#include "platform/core/TextCodec.h"

namespace {

// The caster's second name "casterab" gives the commentator names "castercb" (a
// nickname) and "casterdb" (a login ID: the diagram commentator).
const char* const kOpenGame =
    R"({"code": 55010, "caster": {"user_no": 900, "kind": 2, "level": 40, "name1": "caster01", "name2": "casterab"},)"
    R"( "slot": 0, "komi": 6, "main_time": 3600, "black_time": 3600, "white_time": 3600, "black_periods": 3,)"
    R"( "white_periods": 3, "byo_seconds": 30, "byo_count": 3, "clock_running": 1})";

const int kMoves[][2] = {{16, 4}, {4, 16}, {17, 16}, {4, 4}, {15, 17}, {3, 14}, {6, 17}, {14, 3},
    {10, 10}, {9, 3}, {3, 9}, {17, 10}};

std::string MoveMsg(int n, int x, int y)
{
    return R"({"code": 55015, "slot": 0, "move": )" + std::to_string(n) + R"(, "x": )" +
        std::to_string(x) + R"(, "y": )" + std::to_string(y) + R"(, "clock": 3000})";
}

std::string Shots(const std::string& name) { return std::string(KESTRUN_BINARY_DIR) + "/" + name; }

struct CommentaryEndToEnd : LiveIntegration {
    TGameForm* g = nullptr;
    TVeskGoPB* painter = nullptr;

    // Logs in with the given names, opens the game with `moves` moves and shows it.
    void Start(const std::string& nameA, const std::string& nameB, int moves)
    {
        LiveGVar().PresetNameA = nameA;
        LiveGVar().PresetNameB = nameB;
        LogIn();
        ASSERT_TRUE(sim.Send(kOpenGame));
        for (int i = 0; i < moves; ++i)
            ASSERT_TRUE(sim.Send(MoveMsg(i + 1, kMoves[i][0], kMoves[i][1])));
        ASSERT_TRUE(
            ui->RunUntil([&] { return Game() && Game()->Board().MoveCount() == moves; }, 10000));
        ui->Click(main->CtrlBtn[1]);
        g = Game();
        painter = main->SharedPainter();
    }
    void ClickPoint(int x, int y, TMouseButton b = mbLeft)
    {
        ui->ClickAt(main->SharedPaintBox(), painter->PointCentre(x, y), b);
    }
    // Whether the simulator has a shared review open on slot 0.
    bool ReviewOpen()
    {
        return sim.Command(R"({"cmd": "games"})").find("\"review\": null") == std::string::npos;
    }
    int ReviewAt()
    {
        const std::string games = sim.Command(R"({"cmd": "games"})");
        const size_t at = games.find("\"at\"");
        return at == std::string::npos ? -1 : std::atoi(games.c_str() + games.find(':', at) + 1);
    }
    // Clicks the first span of the commentary memo's line i, as the mouse would.
    void ClickLink(int line)
    {
        TChatMemo* memo = main->Commentary->Memo;
        const std::u16string raw = Utf8ToUtf16(memo->Lines()[line]);
        const std::vector<TChatSpan> spans = FindChatSpans(raw);
        ASSERT_FALSE(spans.empty());
        const int base = memo->LineOffset(line);
        memo->OnContext(memo, spans[0].Context, base + spans[0].Start, base + spans[0].Stop);
    }
};

TEST_F(CommentaryEndToEnd, CommentatorsReviewThroughTheEcho)
{
    if (!sim.Start()) GTEST_SKIP() << "the simulator could not be started (python3 missing?)";
    Start("lgreviewer", "castercb", 6);
    ASSERT_TRUE(g->IsCommentator());
    ui->Click(g->VarBtn);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeReview; }, 5000));
    EXPECT_TRUE(g->ServerReview);
    EXPECT_EQ(ReviewAt(), 6);
    // A move arrives meanwhile and waits.
    ASSERT_TRUE(sim.Send(MoveMsg(7, kMoves[6][0], kMoves[6][1])));
    ASSERT_TRUE(ui->RunUntil([&] { return main->Slots[0].QueueCount() == 1; }, 5000));
    // Forward: two review moves, each after its echo; the server's line agrees.
    ClickPoint(10, 10);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 7; }, 5000));
    ClickPoint(11, 10);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 8; }, 5000));
    EXPECT_EQ(ReviewAt(), 8);
    EXPECT_EQ(painter->Stone(11, 10), GoWhite);
    EXPECT_EQ(painter->Mark(10, 10), 1);  // review moves are numbered from 1
    ui->SnapshotPng(main, Shots("review-commentator.png"));
    // Back one (a right click), then to the start of the review's line.
    ClickPoint(1, 1, mbRight);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 7; }, 5000));
    EXPECT_EQ(painter->Stone(11, 10), GoEmpty);
    EXPECT_EQ(ReviewAt(), 7);
    ui->Click(main->NavButtons[2]);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 6; }, 5000));
    EXPECT_EQ(ReviewAt(), 6);
    // The end: live again, with the move that waited.
    ui->Click(g->VarBtn);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeLive; }, 5000));
    EXPECT_EQ(g->Board().MoveCount(), 7);
    EXPECT_EQ(painter->Stone(kMoves[6][0], kMoves[6][1]), GoBlack);
    EXPECT_EQ(painter->Stone(10, 10), GoEmpty);
    EXPECT_FALSE(ReviewOpen());
    EXPECT_EQ(g->CheckGameConsistency(), "");
    EXPECT_TRUE(ui->Problems().empty());
}

TEST_F(CommentaryEndToEnd, MarksAreSharedAndClearedByTheMarkButton)
{
    if (!sim.Start()) GTEST_SKIP() << "the simulator could not be started (python3 missing?)";
    Start("lgmarker01", "castercb", 4);
    THTxtForm* panel = main->Commentary;
    ASSERT_TRUE(panel->pMark->Visible());
    ui->Click(panel->rbMark);
    ASSERT_TRUE(panel->MarkModeOn());
    ClickPoint(10, 10);
    ClickPoint(12, 10);
    EXPECT_EQ(panel->cbMark->ItemIndex(), 2);  // the letter turns
    // The other commentator's board: the marks come back through the server.
    ASSERT_TRUE(ui->RunUntil([&] { return g->MarksReceived; }, 5000));
    EXPECT_EQ(painter->Mark(10, 10), MarkLetterFirst);
    EXPECT_EQ(painter->Mark(12, 10), MarkLetterFirst + 1);
    // A mark from the other commentator appears here.
    ASSERT_TRUE(sim.Send(
        R"({"code": 53015, "slot": 0, "items": [[10, 10, 100], [12, 10, 101], [3, 3, 102]]})"));
    ASSERT_TRUE(ui->RunUntil([&] { return painter->Mark(3, 3) == MarkLetterFirst + 2; }, 5000));
    ui->SnapshotPng(main, Shots("marks-commentator.png"));
    ui->Click(panel->MarkBtn);
    EXPECT_EQ(painter->Mark(10, 10), 0);
    EXPECT_EQ(panel->cbMark->ItemIndex(), 0);
    // What the client sent: its two marks one by one, then the clearing.
    bool cleared = false;
    for (int i = 0; i < 4 && !cleared; ++i)
        cleared = sim.Command(R"({"cmd": "expect", "code": 53015, "timeout": 5})")
                      .find("\"items\": []") != std::string::npos;
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(ui->Problems().empty());
}

}  // namespace
