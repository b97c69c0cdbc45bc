// The game window's actions end to end against the broadcast simulator: the
// commentators' review through the server's echo, shared marks, a reference diagram
// composed by the diagram commentator and opened from a viewer's commentary, the
// evaluation popup against the GTP front end's estimate, and a broadcast run by the
// caster through the caster dialog. The client's login names come through the session
// variables (a real login ID is random, so these roles are out of a dialog's reach).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/chat/ChatForm.h"
#include "client/chat/ChatSpans.h"
#include "client/chat/DisplayMemo.h"
#include "client/forms/CasterDialog.h"
#include "client/game/CommentaryPanel.h"
#include "client/game/DiagramForm.h"
#include "client/game/EvalPopup.h"
#include "client/game/GameControls.h"
#include "client/game/GameSlot.h"
#include "client/painter/BoardPainter.h"
#include "client/tests/LiveTestSupport.h"
#include "client/tests/PainterTestSupport.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/ImageCodecs.h"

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
        painter = main->Games.SharedPainter();
    }
    void ClickPoint(int x, int y, TMouseButton b = mbLeft)
    {
        ui->ClickAt(main->Games.SharedPaintBox(), painter->PointCentre(x, y), b);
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
        TSpanMemoU* memo = main->Games.Commentary->Memo;
        const std::u16string raw = Utf8ToUtf16(MemoParagraphUtf8(memo, line));
        const std::vector<TChatSpan> spans = FindChatSpans(raw);
        ASSERT_FALSE(spans.empty());
        const int base = memo->ParagraphOffset(line);
        memo->OnContext(memo, spans[0].Context, base + spans[0].Start, base + spans[0].Stop);
    }
};

TEST_F(CommentaryEndToEnd, CommentatorsReviewThroughTheEcho)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("lgreviewer", "castercb", 6);
    ASSERT_TRUE(g->IsCommentator());
    ui->Click(g->VarBtn);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeReview; }, 5000));
    EXPECT_TRUE(g->ServerReview);
    EXPECT_EQ(ReviewAt(), 6);
    // A move arrives meanwhile and waits.
    ASSERT_TRUE(sim.Send(MoveMsg(7, kMoves[6][0], kMoves[6][1])));
    ASSERT_TRUE(ui->RunUntil([&] { return main->Games.Slots[0].QueueCount() == 1; }, 5000));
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
    ui->Click(main->Games.NavButtons[2]);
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

// ---- two commentators: the client and a second client on its own connection ----------

struct TwoCommentators : CommentaryEndToEnd {
    int peer = 0;

    // The second commentator: its second login name is the slot's "c" name.
    void ConnectPeer()
    {
        const std::string answer = sim.Command(
            R"({"cmd": "connect", "name_a": "lgsecond1", "name_b": "castercb"})");
        peer = e2e::JsonInt(answer, "user_no");
        ASSERT_GT(peer, 0) << answer;
    }
    bool PeerSends(const std::string& msg)
    {
        return sim.Command(R"({"cmd": "peer_send", "user_no": )" + std::to_string(peer) +
                   R"(, "msg": )" + msg + "}")
                   .find("\"ok\": true") != std::string::npos;
    }
    bool PeerStep(int first, int move, int x, int y, int kind)
    {
        return PeerSends(R"({"code": 53035, "slot": 0, "first": )" + std::to_string(first) +
            R"(, "move": )" + std::to_string(move) + R"(, "x": )" + std::to_string(x) +
            R"(, "y": )" + std::to_string(y) + R"(, "kind": )" + std::to_string(kind) +
            R"(, "b37": 0})");
    }
    // The moves the second commentator's board shows, as "x,y x,y ...".
    std::string PeerBoard()
    {
        const std::string answer = sim.Command(
            R"({"cmd": "peer_board", "slot": 0, "user_no": )" + std::to_string(peer) + "}");
        const size_t at = answer.find("\"moves\": [");
        if (at == std::string::npos) return "?";
        const size_t end = answer.find("]]", at);
        std::string out;
        std::vector<int> numbers;
        const std::string list = answer.substr(at, end == std::string::npos ? 12 : end - at);
        for (size_t i = 0; i < list.size(); ++i)
            if (std::isdigit(static_cast<unsigned char>(list[i]))) {
                numbers.push_back(std::atoi(list.c_str() + i));
                while (i + 1 < list.size() && std::isdigit(static_cast<unsigned char>(list[i + 1]))) ++i;
            }
        for (size_t i = 0; i + 1 < numbers.size(); i += 2)
            out += (out.empty() ? "" : " ") + std::to_string(numbers[i]) + "," +
                std::to_string(numbers[i + 1]);
        return out;
    }
    // The moves this client's board shows, in the same form.
    std::string ClientBoard()
    {
        std::string out;
        for (int i = 1; i <= g->Board().MoveCount(); ++i) {
            const TMoveRecord& m = g->Board().MoveRecord(i);
            out += (out.empty() ? "" : " ") + std::to_string(m.X) + "," + std::to_string(m.Y);
        }
        return out;
    }
    // Both boards agree once the client has caught up with the count.
    void Agree(int count)
    {
        ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == count; }, 5000))
            << "client at " << g->Board().MoveCount();
        ASSERT_TRUE(ui->RunUntil([&] { return PeerBoard() == ClientBoard(); }, 5000))
            << "client: " << ClientBoard() << "\npeer:   " << PeerBoard();
        // What the painter shows is the board.
        for (int y = 1; y <= 19; ++y)
            for (int x = 1; x <= 19; ++x)
                ASSERT_EQ(painter->Stone(x, y), g->Board().Stone(x, y)) << x << "," << y;
    }
    // Steps of the second commentator, each followed by both boards at `count` moves.
    struct TPeerStep {
        int first, move, x, y, kind, count;
    };
    void StepsAgree(std::initializer_list<TPeerStep> steps)
    {
        for (const TPeerStep& s : steps) {
            SCOPED_TRACE("step to " + std::to_string(s.move) + " kind " + std::to_string(s.kind));
            ASSERT_TRUE(PeerStep(s.first, s.move, s.x, s.y, s.kind));
            Agree(s.count);
            if (HasFatalFailure()) return;
        }
    }
    // Two moves back with the navigation button: browsing.
    void BrowseBackTwo()
    {
        ui->Click(main->Games.NavButtons[2]);
        ui->Click(main->Games.NavButtons[2]);
        ASSERT_EQ(g->Mode, ModeBrowse);
    }
    void Live(int n) { ASSERT_TRUE(sim.Send(MoveMsg(n, kMoves[n - 1][0], kMoves[n - 1][1]))); }
    TGameSlot& Slot() { return main->Games.Slots[0]; }
};

TEST_F(TwoCommentators, ABrowsingCommentatorFollowsTheSharedReview)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("lgreviewer", "castercb", 6);
    ASSERT_TRUE(g->IsCommentator());
    ConnectPeer();
    Agree(6);
    // Back two moves while live moves arrive, then forward to the end.
    BrowseBackTwo();
    EXPECT_FALSE(g->LocalReview);
    // The other commentator's marks still reach this board.
    ASSERT_TRUE(PeerSends(R"({"code": 53015, "slot": 0, "items": [[3, 3, 100]]})"));
    ASSERT_TRUE(ui->RunUntil(
        [&] { return g->MarksReceived && painter->Mark(3, 3) == MarkLetterFirst; }, 5000));
    ASSERT_TRUE(PeerSends(R"({"code": 53015, "slot": 0, "items": []})"));
    ASSERT_TRUE(ui->RunUntil([&] { return painter->Mark(3, 3) == 0; }, 5000));
    Live(7);
    ASSERT_TRUE(ui->RunUntil([&] { return Slot().QueueCount() == 1; }, 5000));
    EXPECT_EQ(g->Board().MoveCount(), 4);
    ui->Click(main->Games.NavButtons[5]);
    ASSERT_EQ(g->Mode, ModeLive);
    Agree(7);
    // The second commentator opens the shared review, steps, jumps and ends it.
    ASSERT_TRUE(PeerStep(7, 7, 0, 0, 0));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeReview && g->ServerReview; }, 5000));
    EXPECT_EQ(g->VarBtn->Tag(), 2);
    StepsAgree({{7, 8, 10, 10, 1, 8}});
    Live(8);
    ASSERT_TRUE(ui->RunUntil([&] { return Slot().QueueCount() == 1; }, 5000));
    StepsAgree({{7, 9, 11, 10, 1, 9}, {7, 7, 0, 0, 3, 7}, {7, 9, 0, 0, 3, 9}, {7, 8, 0, 0, 2, 8}});
    ASSERT_TRUE(PeerStep(7, 8, 0, 0, 5));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeLive; }, 5000));
    // Live, with every move that arrived.
    Agree(8);
    EXPECT_EQ(g->Board().Stone(kMoves[7][0], kMoves[7][1]), GoWhite);
    EXPECT_EQ(g->Board().Stone(10, 10), GoEmpty);
    EXPECT_FALSE(Slot().QueueInUse);
    EXPECT_EQ(g->VarBtn->Tag(), 1);
    // The client's own review button opens a review again, and ends it.
    ui->Click(g->VarBtn);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeReview; }, 5000));
    ClickPoint(10, 10);
    Agree(9);
    ui->Click(g->VarBtn);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeLive; }, 5000));
    Agree(8);
    EXPECT_EQ(g->CheckGameConsistency(), "");
    EXPECT_TRUE(ui->Problems().empty());
}

// The other commentator opens the review at the live count while this one browses with
// a live move queued: the review reaches it through the queue, and neither board parts
// from the other; the move is played once, on the return to live.
TEST_F(TwoCommentators, AReviewBeyondTheBrowsedLineTakesTheQueuedMoves)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("lgreviewer", "castercb", 6);
    ConnectPeer();
    Agree(6);
    BrowseBackTwo();
    ASSERT_EQ(g->Board().MoveCount(), 4);
    Live(7);
    ASSERT_TRUE(ui->RunUntil([&] { return Slot().QueueCount() == 1; }, 5000));
    ASSERT_TRUE(PeerStep(7, 7, 0, 0, 0));
    ASSERT_TRUE(ui->RunUntil([&] { return g->ServerReview; }, 5000));
    Agree(7);
    EXPECT_EQ(Slot().QueueCount(), 1);  // still waiting for the return to live
    StepsAgree({{7, 8, 10, 10, 1, 8}, {7, 5, 0, 0, 3, 5}, {7, 8, 0, 0, 3, 8}});
    ASSERT_TRUE(PeerStep(7, 8, 0, 0, 5));
    // Back to browsing where this client was, then live with the move played once.
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeBrowse; }, 5000));
    EXPECT_EQ(g->Board().MoveCount(), 4);
    ui->Click(main->Games.NavButtons[5]);
    ASSERT_EQ(g->Mode, ModeLive);
    Agree(7);
    EXPECT_FALSE(Slot().QueueInUse);
    EXPECT_EQ(g->CheckGameConsistency(), "");
    // A review snapshot naming a move beyond the browsed line: the same road.
    BrowseBackTwo();
    Live(8);
    ASSERT_TRUE(ui->RunUntil([&] { return Slot().QueueCount() == 1; }, 5000));
    ASSERT_TRUE(sim.Send(R"({"code": 52030, "slot": 0, "show": 8, "items": [[10, 10, 0]]})"));
    ASSERT_TRUE(ui->RunUntil([&] { return g->ServerReview; }, 5000));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 9; }, 5000));
    EXPECT_EQ(g->Board().Stone(kMoves[7][0], kMoves[7][1]), GoWhite);
    EXPECT_EQ(g->Board().Stone(10, 10), GoBlack);
    EXPECT_TRUE(ui->Problems().empty());
}

// The caster who is also a commentator, in the review the other commentator opened: a
// click is a review step for both boards, never a move of the live game.
TEST_F(TwoCommentators, ACasterCommentatorStepsTheSharedReview)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("caster01", "castercb", 6);
    ASSERT_TRUE(g->IsCaster() && g->IsCommentator());
    ConnectPeer();
    Agree(6);
    ASSERT_TRUE(PeerStep(6, 6, 0, 0, 0));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeReview && g->ServerReview; }, 5000));
    ClickPoint(10, 10);
    Agree(7);
    EXPECT_EQ(painter->Stone(10, 10), GoBlack);
    ClickPoint(1, 1, mbRight);
    Agree(6);
    EXPECT_NE(sim.Command(R"({"cmd": "games"})").find("\"moves\": 6"), std::string::npos);
    ASSERT_TRUE(PeerStep(6, 6, 0, 0, 5));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeLive; }, 5000));
    Agree(6);
    EXPECT_EQ(g->CheckGameConsistency(), "");
    EXPECT_TRUE(ui->Problems().empty());
}

// The caster clicks and steps back (right clicks) before the server's echo: the echo
// lands as the move it is numbered, on top of the moves stepped back, so the board is the
// server's game and the next click follows its count. The second client shows what the
// server relayed.
TEST_F(TwoCommentators, ACasterWhoStepsBackBeforeTheEchoKeepsTheGame)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("caster01", "casterab", 6);
    ASSERT_TRUE(g->IsCaster() && !g->IsCommentator());
    ConnectPeer();
    Agree(6);
    ASSERT_NE(sim.Command(R"({"cmd": "echo_delay", "seconds": 1.0})").find("true"), std::string::npos);
    const struct {
        int backs, x, y;
    } cases[] = {{1, 10, 10}, {2, 11, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stepped back " + std::to_string(c.backs));
        const int count = g->Board().MoveCount();
        ClickPoint(c.x, c.y);
        for (int i = 0; i < c.backs; ++i) ClickPoint(1, 1, mbRight);
        ASSERT_EQ(g->Mode, ModeLive);
        ASSERT_EQ(g->Board().MoveCount(), count - c.backs);
        const std::string sent = sim.Command(R"({"cmd": "expect", "code": 55015, "timeout": 5})");
        EXPECT_EQ(e2e::JsonInt(sent, "move"), count + 1) << sent;
        Agree(count + 1);
        if (HasFatalFailure()) return;
        EXPECT_EQ(painter->Stone(c.x, c.y), count % 2 ? GoWhite : GoBlack);
        EXPECT_NE(sim.Command(R"({"cmd": "games"})").find("\"moves\": " + std::to_string(count + 1)),
            std::string::npos);
    }
    sim.Command(R"({"cmd": "echo_delay", "seconds": 0})");
    ClickPoint(12, 12);
    ui->RunFor(100);
    EXPECT_EQ(e2e::JsonInt(sim.Command(R"({"cmd": "expect", "code": 55015, "timeout": 5})"), "move"), 9);
    Agree(9);
    EXPECT_EQ(g->CheckGameConsistency(), "");
    EXPECT_TRUE(ui->Problems().empty());
}

// A caster who is also a commentator steps back, and a shared review opens and ends
// meanwhile with a live move queued: the board returns to where it stood, with its line,
// and the queued move lands as the move it is numbered.
TEST_F(TwoCommentators, AQueuedMoveLandsOnTheCastersSteppedBackLine)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("caster01", "castercb", 6);
    ASSERT_TRUE(g->IsCaster() && g->IsCommentator());
    ConnectPeer();
    Agree(6);
    ClickPoint(1, 1, mbRight);
    ClickPoint(1, 1, mbRight);
    ASSERT_EQ(g->Mode, ModeLive);
    ASSERT_EQ(g->Board().MoveCount(), 4);
    ASSERT_TRUE(PeerStep(6, 6, 0, 0, 0));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeReview && g->ServerReview; }, 5000));
    Live(7);
    ASSERT_TRUE(ui->RunUntil([&] { return Slot().QueueCount() == 1; }, 5000));
    StepsAgree({{6, 7, 10, 10, 1, 7}});
    ASSERT_TRUE(PeerStep(6, 7, 0, 0, 5));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeLive; }, 5000));
    Agree(7);
    EXPECT_EQ(g->Board().Stone(kMoves[6][0], kMoves[6][1]), GoBlack);
    EXPECT_EQ(g->Board().Stone(10, 10), GoEmpty);
    EXPECT_EQ(g->CheckGameConsistency(), "");
    EXPECT_TRUE(ui->Problems().empty());
}

// The caster steps back and plays: the move carries the browsed count + 1, the moves
// that waited are not drawn on the browsed board, and the echo replaces the later moves.
TEST_F(CommentaryEndToEnd, CasterPlaysFromABrowsedPosition)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("caster01", "casterab", 6);
    ASSERT_TRUE(g->IsCaster());
    ui->Click(main->Games.NavButtons[2]);
    ui->Click(main->Games.NavButtons[2]);
    ASSERT_EQ(g->Mode, ModeBrowse);
    ASSERT_EQ(g->Board().MoveCount(), 4);
    ASSERT_TRUE(sim.Send(MoveMsg(7, kMoves[6][0], kMoves[6][1])));
    ASSERT_TRUE(ui->RunUntil([&] { return main->Games.Slots[0].QueueCount() == 1; }, 5000));
    // The server echoes a moment later: meanwhile the browsed board stays as it was.
    ASSERT_NE(sim.Command(R"({"cmd": "echo_delay", "seconds": 1.0})").find("true"), std::string::npos);
    ClickPoint(10, 10);
    EXPECT_EQ(g->Mode, ModeLive);
    ui->RunFor(200);
    EXPECT_EQ(g->Board().MoveCount(), 4);
    EXPECT_EQ(painter->Stone(kMoves[4][0], kMoves[4][1]), GoEmpty);
    EXPECT_EQ(painter->Stone(kMoves[6][0], kMoves[6][1]), GoEmpty);
    const std::string sent = sim.Command(R"({"cmd": "expect", "code": 55015, "timeout": 5})");
    EXPECT_EQ(e2e::JsonInt(sent, "move"), 5) << sent;
    ASSERT_TRUE(ui->RunUntil(
        [&] { return g->Board().MoveCount() == 5 && painter->Stone(10, 10) == GoBlack; }, 5000));
    for (int i = 4; i < 7; ++i) {
        EXPECT_EQ(g->Board().Stone(kMoves[i][0], kMoves[i][1]), GoEmpty) << i;
        EXPECT_EQ(painter->Stone(kMoves[i][0], kMoves[i][1]), GoEmpty) << i;
    }
    EXPECT_NE(sim.Command(R"({"cmd": "games"})").find("\"moves\": 5"), std::string::npos);
    sim.Command(R"({"cmd": "echo_delay", "seconds": 0})");
    // The next live move plays on top of it.
    ASSERT_TRUE(sim.Send(MoveMsg(6, 3, 3)));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 6; }, 5000));
    EXPECT_EQ(painter->Stone(3, 3), GoWhite);
    EXPECT_EQ(painter->Stone(10, 10), GoBlack);
    EXPECT_FALSE(main->Games.Slots[0].QueueInUse);
    EXPECT_EQ(g->CheckGameConsistency(), "");
    // The caster's time-record and schedule buttons reach the server.
    ui->AnswerMessageBoxes({IDOK, IDYES, IDOK});
    ui->Click(g->UTimeBtn);
    EXPECT_EQ(e2e::JsonInt(sim.Command(R"({"cmd": "expect", "code": 55050, "timeout": 5})"),
                  "slot"),
        0);
    ASSERT_TRUE(ui->RunUntil([&] { return !main->Games.LastReplyText.empty(); }, 5000));
    ui->Click(g->SLunchBtn);
    const std::string schedule = sim.Command(R"({"cmd": "expect", "code": 55060, "timeout": 5})");
    EXPECT_EQ(e2e::JsonInt(schedule, "event"), 1) << schedule;
    EXPECT_EQ(e2e::JsonInt(schedule, "move_count"), 6) << schedule;
    EXPECT_TRUE(ui->Problems().empty());
}

// A live note from the socket with forged span keys and a line break: the memo shows
// its two lines with the keys as blanks, when it arrives and when it is listed again.
TEST_F(CommentaryEndToEnd, ALiveNoteKeepsItsLinesAndForgesNoSpan)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("viewer01", "viewer01", 3);
    ASSERT_TRUE(sim.Send(R"({"code": 55005, "slot": 0, "sender": {"user_no": 900, "kind": 2,)"
                         R"( "name1": "caster01"}, "move": 3,)"
                         R"( "text": "one\u0003\u0003\u0003x\u0004\u0004\u0004\ntwo"})"));
    TSpanMemoU* memo = main->Games.Commentary->Memo;
    auto shown = [&] {
        std::string text;
        int forged = 0;
        for (int i = 0; i < MemoParagraphCount(memo); ++i) {
            const std::string p = MemoParagraphUtf8(memo, i);
            for (const TChatSpan& span : FindChatSpans(Utf8ToUtf16(p)))
                if (span.Context != 0) ++forged;
            for (char c : p)
                if (static_cast<unsigned char>(c) >= 32) text += c;
            text += '|';
        }
        return forged ? "forged" : text;
    };
    const std::string want = "[3] one   x   |two|";
    ASSERT_TRUE(ui->RunUntil([&] { return shown() == want; }, 5000)) << shown();
    ui->Click(main->Games.NavButtons[2]);
    EXPECT_EQ(shown(), "");
    ui->Click(main->Games.NavButtons[3]);
    ASSERT_EQ(g->Mode, ModeLive);
    EXPECT_EQ(shown(), want);
    EXPECT_TRUE(ui->Problems().empty());
}

// A diagram arriving while the viewer browses: its link joins the memo only when it is
// for the browsed move, the one whose notes are listed and whose diagrams a link opens.
TEST_F(CommentaryEndToEnd, ADiagramLinkJoinsTheBrowsedMovesNotes)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("viewer01", "viewer01", 6);
    ui->Click(main->Games.NavButtons[2]);
    ui->Click(main->Games.NavButtons[2]);
    ASSERT_EQ(g->Mode, ModeBrowse);
    ASSERT_EQ(g->ShownMoveNumber(), 4);
    auto diagramFor = [&](int move, const char* code) {
        return sim.Send(std::string(R"({"code": 55000, "slot": 0, "sender": {"user_no": 900,)") +
            R"( "kind": 2, "name1": "casterdb"}, "move": )" + std::to_string(move) +
            R"(, "text": ")" + code + R"("})");
    };
    TSpanMemoU* memo = main->Games.Commentary->Memo;
    ASSERT_TRUE(diagramFor(6, R"(AHABKK\\!AA\\!live)"));
    ASSERT_TRUE(ui->RunUntil([&] { return main->Games.Slots[0].DiagramCount(6) == 1; }, 5000));
    EXPECT_EQ(MemoParagraphCount(memo), 0);
    ASSERT_TRUE(diagramFor(4, R"(AFABKK\\!AA\\!browsed)"));
    ASSERT_TRUE(ui->RunUntil([&] { return MemoParagraphCount(memo) == 1; }, 5000));
    EXPECT_EQ(MemoParagraphUtf8(memo, 0), KeptMemoLine("\x03\x03\x03reference 4-1\x04\x04\x04"));
    ClickLink(0);
    TCHelpForm* diagram = main->Games.Diagram;
    ASSERT_TRUE(diagram && diagram->Showing());
    EXPECT_EQ(diagram->Board().MoveCount(), 5);
    EXPECT_EQ(diagram->Board().Stone(10, 10), GoBlack);
    EXPECT_EQ(diagram->Memo->Lines()[0], "browsed");
    EXPECT_TRUE(ui->Problems().empty());
}

// Steps of a shared review this commentator is not in (opened before it logged in)
// leave its live board alone: the next live move lands on the whole game.
TEST_F(CommentaryEndToEnd, AStrayReviewStepLeavesTheLiveBoard)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("lgreviewer", "castercb", 6);
    ASSERT_TRUE(g->IsCommentator());
    for (const char* step : {R"("first": 3, "move": 4, "x": 0, "y": 0, "kind": 2)",
             R"("first": 3, "move": 2, "x": 0, "y": 0, "kind": 3)",
             R"("first": 3, "move": 5, "x": 0, "y": 0, "kind": 5)"})
        ASSERT_TRUE(
            sim.Send(std::string(R"({"code": 53035, "slot": 0, "sender": {"user_no": 901,)") +
                R"( "kind": 2, "name1": "other01", "name2": "castercb"}, )" + step + "}"));
    ASSERT_TRUE(sim.Send(MoveMsg(7, kMoves[6][0], kMoves[6][1])));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 7; }, 5000))
        << g->Board().MoveCount();
    EXPECT_EQ(g->Mode, ModeLive);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(g->Board().Stone(kMoves[i][0], kMoves[i][1]), i % 2 ? GoWhite : GoBlack) << i;
        EXPECT_EQ(painter->Stone(kMoves[i][0], kMoves[i][1]), i % 2 ? GoWhite : GoBlack) << i;
    }
    EXPECT_EQ(g->CheckGameConsistency(), "");
    EXPECT_TRUE(ui->Problems().empty());
}

TEST_F(CommentaryEndToEnd, MarksAreSharedAndClearedByTheMarkButton)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("lgmarker01", "castercb", 4);
    THTxtForm* panel = main->Games.Commentary;
    ASSERT_TRUE(panel->pMark->Visible());
    ui->Click(panel->rbMark);
    ASSERT_TRUE(panel->MarkModeOn());
    ClickPoint(10, 10);
    ClickPoint(12, 10);
    EXPECT_EQ(panel->cbMark->ItemIndex(), 2);  // the letter turns
    // The other commentator's board: the marks come back through the server, one echo
    // per click, each carrying every mark so far; the second is the whole set.
    ASSERT_TRUE(ui->RunUntil(
        [&] { return g->MarksReceived && painter->Mark(12, 10) == MarkLetterFirst + 1; }, 5000));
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

TEST_F(CommentaryEndToEnd, DiagramCommentatorComposesAndAViewerOpensIt)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("casterdb", "dcomment", 8);
    ASSERT_TRUE(g->IsDiagramCommentator());
    TCHelpForm* diagram = main->Games.Diagram;
    ASSERT_NE(diagram, nullptr);
    ui->Click(g->VarBtn);
    ASSERT_TRUE(diagram->Showing());
    EXPECT_TRUE(diagram->Editing);
    EXPECT_EQ(diagram->Board().MoveCount(), 8);
    TVeskGoPB& board = diagram->Painter();
    auto clickDiagram = [&](int x, int y) {
        ui->ClickAt(diagram->HelpPB, board.PointCentre(x, y));
    };
    // A variation of three moves, two labels and a comment.
    clickDiagram(10, 10);
    clickDiagram(11, 10);
    clickDiagram(10, 11);
    EXPECT_EQ(diagram->Board().MoveCount(), 11);
    ui->Click(diagram->cbMark);
    clickDiagram(12, 12);
    clickDiagram(9, 9);
    EXPECT_EQ(board.Mark(12, 12), MarkLetterFirst);
    EXPECT_EQ(board.Mark(9, 9), MarkLetterFirst + 1);
    diagram->Memo->Lines().Add("백의 반격");
    ui->SnapshotPng(diagram, Shots("diagram-compose.png"));
    ui->Click(diagram->Buttons[4]);  // leaves editing: the diagram is sent
    EXPECT_FALSE(diagram->Editing);
    EXPECT_EQ(diagram->Board().MoveCount(), 8);
    // Every viewer of the move lists it; this client sees its own diagram come back.
    THTxtForm* panel = main->Games.Commentary;
    ASSERT_TRUE(ui->RunUntil([&] { return MemoParagraphCount(panel->Memo) > 0; }, 5000));
    const int last = MemoParagraphCount(panel->Memo) - 1;
    EXPECT_EQ(MemoParagraphUtf8(panel->Memo, last),
        KeptMemoLine("\x03\x03\x03reference 8-1\x04\x04\x04"));
    ASSERT_EQ(main->Games.Slots[0].DiagramCount(8), 1);
    diagram->Hide();
    ClickLink(last);
    ASSERT_TRUE(diagram->Showing());
    EXPECT_FALSE(diagram->Editing);
    EXPECT_EQ(diagram->Board().MoveCount(), 11);
    EXPECT_EQ(diagram->Board().Stone(10, 11), GoBlack);
    EXPECT_EQ(board.Mark(12, 12), MarkLetterFirst);
    EXPECT_EQ(board.Mark(9, 9), MarkLetterFirst + 1);
    EXPECT_EQ(diagram->Memo->Lines()[0], "백의 반격");
    EXPECT_EQ(diagram->Caption(), "8수 참고도");
    ui->SnapshotPng(diagram, Shots("diagram-view.png"));
    for (int i = 0; i < 3; ++i) ui->Click(diagram->Buttons[0]);
    EXPECT_EQ(diagram->Board().MoveCount(), 8);  // never below the move before the variation
    ui->Click(diagram->Buttons[3]);
    EXPECT_EQ(diagram->Board().MoveCount(), 11);
    EXPECT_EQ(diagram->CheckDiagramConsistency(), "");
    EXPECT_TRUE(ui->Problems().empty());
}

// The GTP front end's estimate of a position, as the evaluation popup counts it.
TEvalCounts GtpCounts(const std::vector<std::array<int, 2>>& moves)
{
    const std::string gtp = std::string(KESTRUN_BINARY_DIR) + "/tools/goboard-gtp/goboard-gtp";
    std::string script = "boardsize 19\nclear_board\n";
    const char* letters = "ABCDEFGHJKLMNOPQRST";
    for (size_t i = 0; i < moves.size(); ++i) {
        const int x = moves[i][0], y = moves[i][1];
        script += std::string("play ") + (i % 2 ? "W " : "B ") + letters[x - 1] +
            std::to_string(20 - y) + "\n";
    }
    script += std::string("estimate ") + (moves.size() % 2 ? "white" : "black") + "\nquit\n";
    const std::string in = std::string(KESTRUN_BINARY_DIR) + "/estimate-in.gtp";
    const std::string out = std::string(KESTRUN_BINARY_DIR) + "/estimate-out.gtp";
    {
        std::ofstream f(in);
        f << script;
    }
    if (std::system(("'" + gtp + "' < '" + in + "' > '" + out + "'").c_str()) != 0) return {};
    std::ifstream f(out);
    std::stringstream all;
    all << f.rdbuf();
    // The estimate's reply is the block before quit's: "=", then 19 rows.
    std::string text = all.str();
    const size_t end = text.rfind("\n\n=");
    const size_t start = text.rfind("=", end);
    std::istringstream rows(text.substr(start + 1, end - start - 1));
    TEvalMap map{};
    for (int r = 1; r <= 19; ++r)
        for (int c = 1; c <= 19; ++c) rows >> map[size_t(EvalIndex(r, c))];
    TGoBoardState state;
    InitBoardState(19, state);
    TBoardNumbering numbering;
    InitNumbering(numbering);
    TGoBoard goban(GoModeNormal, state, numbering);
    for (const auto& m : moves) goban.PlayMove(m[0], m[1]);
    for (int y = 1; y <= 19; ++y)
        for (int x = 1; x <= 19; ++x) {
            int32_t& v = map[size_t(EvalIndex(y, x))];
            if ((goban.Stone(x, y) == GoBlack && v > 0) || (goban.Stone(x, y) == GoWhite && v < 0))
                v = 0;
        }
    TBitmapBoardSurface surface;
    TVeskGoPB counter(&surface, nullptr, nullptr);
    return counter.ShowEvaluation(map, false);
}

TEST_F(CommentaryEndToEnd, EvaluationAgreesWithTheGtpEstimate)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    ASSERT_TRUE(
        std::filesystem::exists(std::string(KESTRUN_BINARY_DIR) + "/tools/goboard-gtp/goboard-gtp"))
        << "goboard-gtp is not built";
    Start("lgviewer01", "viewer", 12);
    TSEvalForm* popup = main->Games.Evaluation;
    ui->Click(main->Games.ToolButtons[0]);
    ASSERT_TRUE(popup->Showing());
    EXPECT_TRUE(painter->EvaluationShown());
    // At the chat panel's point (6, 3).
    const TPoint at = g->ChatP->ClientToScreen(TPoint{6, 3});
    EXPECT_EQ(popup->Left(), at.X);
    EXPECT_EQ(popup->Top(), at.Y);
    std::vector<std::array<int, 2>> moves;
    for (int i = 0; i < 12; ++i) moves.push_back({kMoves[i][0], kMoves[i][1]});
    const TEvalCounts want = GtpCounts(moves);
    auto shown = [&] {
        return TEvalCounts{std::stoi(popup->lbBI->Caption()), std::stoi(popup->lbBP->Caption()),
            std::stoi(popup->lbWP->Caption()), std::stoi(popup->lbWI->Caption())};
    };
    EXPECT_EQ(shown(), want);
    ui->SnapshotPng(main, Shots("evaluation-view.png"));
    ui->SnapshotPng(popup, Shots("evaluation-popup.png"));
    // A move arrives; a second press counts again where the popup stands.
    ASSERT_TRUE(sim.Send(MoveMsg(13, 14, 14)));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 13; }, 5000));
    moves.push_back({14, 14});
    ui->Click(main->Games.ToolButtons[0]);
    EXPECT_EQ(shown(), GtpCounts(moves));
    EXPECT_EQ(popup->Left(), at.X);
    ui->Click(popup->Panel1);
    EXPECT_FALSE(popup->Showing());
    EXPECT_FALSE(painter->EvaluationShown());
    EXPECT_TRUE(ui->Problems().empty());
}

TEST_F(CommentaryEndToEnd, CasterRunsABroadcastThroughTheDialog)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    LiveGVar().PresetNameA = "zavizozo";
    LiveGVar().PresetNameB = "castinga";
    LogIn();
    ASSERT_TRUE(main->CastBtn->Visible());
    // Game page: 1 hour, 30 seconds, 5 periods, komi 6.
    ui->WhenModal([&](TCustomForm* form) {
        auto* d = dynamic_cast<TGCastForm*>(form);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->cbBaseT->ItemIndex(), 9);
        EXPECT_EQ(d->sEdit->Value(), 6);
        d->cbGameN->SetItemIndex(0);
        d->cbBaseT->SetItemIndex(6);
        d->cbTickT->SetItemIndex(2);
        d->cbTickC->SetItemIndex(2);
        ui->Click(d->OkBtn);
    });
    ui->Click(main->CastBtn);
    ASSERT_TRUE(ui->RunUntil([&] { return main->Games.IsSlotOpen(0); }, 5000));
    // Information page.
    ui->WhenModal([&](TCustomForm* form) {
        auto* d = dynamic_cast<TGCastForm*>(form);
        d->cbGameN->SetItemIndex(0);
        d->PageCtrl->SetActivePageIndex(1);
        d->PageCtrlChange(d->PageCtrl);
        d->Title->SetText("제5국 결승");
        d->BPName->SetText("이창호");
        d->WPName->SetText("조훈현");
        d->Memo->Lines().Add("결승 5번기");
        ui->Click(d->OkBtn);
    });
    ui->Click(main->CastBtn);
    ASSERT_TRUE(ui->RunUntil([&] { return Game() && Game()->BName->Caption() == "이창호"; }, 5000));
    // Clock page: Black's remaining time to 30 minutes.
    ui->WhenModal([&](TCustomForm* form) {
        auto* d = dynamic_cast<TGCastForm*>(form);
        d->cbGameN->SetItemIndex(0);
        d->PageCtrl->SetActivePageIndex(2);
        d->PageCtrlChange(d->PageCtrl);
        EXPECT_TRUE(d->rbCancel->Checked());
        EXPECT_TRUE(d->rbLiveStop->Enabled());
        ui->Click(d->rbBTime);
        d->seBTime->SetValue(30);
        ui->Click(d->OkBtn);
    });
    ui->Click(main->CastBtn);
    ui->Click(main->CtrlBtn[1]);
    g = Game();
    painter = main->Games.SharedPainter();
    ASSERT_TRUE(ui->RunUntil([&] { return g->lbBTime->Caption() == "0:30:00"; }, 5000));
    EXPECT_TRUE(g->UTimeBtn->Visible());
    // Moves by clicking: each is played when the server echoes it.
    ClickPoint(16, 4);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 1; }, 5000));
    ClickPoint(4, 16);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 2; }, 5000));
    ClickPoint(4, 16);  // occupied: nothing is sent
    ClickPoint(17, 16);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 3; }, 5000));
    EXPECT_EQ(painter->Stone(4, 16), GoWhite);
    // What a viewer gets: the game, its names and its clock settings.
    const std::string games = sim.Command(R"({"cmd": "games"})");
    EXPECT_NE(games.find("\"moves\": 3"), std::string::npos) << games;
    EXPECT_NE(games.find("\"main_time\": 3600"), std::string::npos) << games;
    EXPECT_NE(games.find("\"byo_seconds\": 30"), std::string::npos) << games;
    EXPECT_NE(games.find("\"byo_count\": 5"), std::string::npos) << games;
    EXPECT_NE(games.find("이창호"), std::string::npos) << games;
    EXPECT_NE(games.find("\"clock\": [1800"), std::string::npos) << games;
    ui->SnapshotPng(main, Shots("caster-view.png"));
    // The close.
    ui->WhenModal([&](TCustomForm* form) {
        auto* d = dynamic_cast<TGCastForm*>(form);
        d->cbGameN->SetItemIndex(0);
        d->PageCtrl->SetActivePageIndex(2);
        d->PageCtrlChange(d->PageCtrl);
        ui->Click(d->rbLiveStop);
        ui->Click(d->OkBtn);
    });
    ui->Click(main->CastBtn);
    ASSERT_TRUE(ui->RunUntil([&] { return !main->Games.IsSlotOpen(0); }, 5000));
    EXPECT_EQ(main->ShownTab(), 0);
    EXPECT_NE(sim.Command(R"({"cmd": "games"})").find("\"games\": [null"), std::string::npos);
    EXPECT_TRUE(ui->Problems().empty());
}

// ---- the headless view tour ------------------------------------------------------------

// The view tour's pictures, each checked as it is taken: a game's shows its comment in
// the commentary panel, the review's its moves on the board, the lobby's the lines of two
// other people. A picture without these comes only once the view has waited the tour's
// bound for them, and a picture that shows them replaces it.
struct ViewTour : TwoCommentators {
    static constexpr uint32_t kWaitMs = 4000;
    std::string dir;
    uint64_t started = 0;
    uint64_t opened2 = 0;  // when the second game opened
    std::map<std::string, std::vector<bool>> taken;  // each picture: whether complete
    std::map<int, std::string> comments;             // slot -> the comment it should show
    std::vector<std::string> faults;
    int reviewMoves = 0;  // shown in the last review picture

    // A second user on its own connection (answer: its user number).
    int Connect(const std::string& nameA, const std::string& nameB)
    {
        return e2e::JsonInt(sim.Command(R"({"cmd": "connect", "name_a": ")" + nameA +
                                R"(", "name_b": ")" + nameB + R"("})"),
            "user_no");
    }
    bool SendAs(int user, const std::string& msg)
    {
        return sim.Command(R"({"cmd": "peer_send", "user_no": )" + std::to_string(user) +
                   R"(, "msg": )" + msg + "}")
                   .find("\"ok\": true") != std::string::npos;
    }
    bool Comment(int slot, int move, const std::string& text)
    {
        comments[slot] = "[" + std::to_string(move) + "] " + text;
        return sim.Send(R"({"code": 55005, "slot": )" + std::to_string(slot) +
            R"(, "sender": {"user_no": 900, "kind": 2, "name1": "caster01"}, "move": )" +
            std::to_string(move) + R"(, "text": ")" + text + R"("})");
    }
    bool Complete(const std::string& file) const
    {
        auto it = taken.find(file);
        return it != taken.end() && !it->second.empty() && it->second.back();
    }
    // The point of a control's client area in a picture of the main window.
    TPoint InShot(const TControl* c, TPoint p) const
    {
        const TPoint o = c->ClientToScreen(p), f = main->ClientToScreen(TPoint{0, 0});
        return TPoint{o.X - f.X, o.Y - f.Y};
    }
    // Pixels of a colour (within a small distance) inside a control, in a picture.
    int Ink(const TBitmap& shot, const TControl* c, TColor colour) const
    {
        int n = 0;
        for (int y = 0; y < c->ClientHeight(); ++y)
            for (int x = 0; x < c->ClientWidth(); ++x) {
                const TPoint at = InShot(c, TPoint{x, y});
                n += painter_test::MaxChannelDiff(shot.GetPixel(at.X, at.Y), COLORREF(colour)) < 48;
            }
        return n;
    }
    // The weakest channel of a board point in a picture, off its centre (which carries a
    // review move's number) and off the grid lines: low on a black stone, high on a white
    // one, in between on the board's wood, which has little blue.
    int StoneLight(const TBitmap& shot, int x, int y) const
    {
        const TPoint c = painter->PointCentre(x, y);
        const int off = painter->CellSize() * 3 / 10;
        const TPoint at = InShot(main->Games.SharedPaintBox(), TPoint{c.X - off, c.Y - off});
        const COLORREF p = shot.GetPixel(at.X, at.Y);
        return std::min({GetRValue(p), GetGValue(p), GetBValue(p)});
    }

    void Check(const std::string& file, bool complete)
    {
        taken[file].push_back(complete);
        const auto fault = [&](const std::string& what) { faults.push_back(file + ": " + what); };
        const TBitmap shot = LoadPngFile(dir + "/" + file);
        if (shot.Width() != main->ClientWidth()) fault("not a picture of the main window");
        if (!complete) {
            const uint64_t since = file == "view-game2.png" ? opened2 : started;
            if (EventLoop::Main().NowMs() - since < kWaitMs) fault("taken before its wait");
            return;
        }
        TSpanMemoU* commentary = main->Games.Commentary->Memo;
        if (file == "view-game1.png" || file == "view-game2.png") {
            const int slot = file[9] - '1';
            auto* game = dynamic_cast<TGameForm*>(main->Games.GameFormOfSlot(slot));
            if (!game || !game->IsShown()) return fault("its game is not shown");
            if (MemoTextUtf8(commentary).find(comments[slot]) == std::string::npos)
                fault("the commentary shows '" + MemoTextUtf8(commentary) + "', not '" +
                    comments[slot] + "'");
            if (Ink(shot, commentary, ChatSpanColor(0)) < 20) fault("no comment in the picture");
        } else if (file == "view-review.png") {
            const int moves = g->Board().MoveCount() - g->Board().FirstNumberedMove();
            if (g->Mode != ModeReview || moves < 1) return fault("no review move on the board");
            if (StoneLight(shot, 10, 10) > 80) fault("the first review move is not in the picture");
            if (moves >= 2 && StoneLight(shot, 11, 10) < 190)
                fault("the second review move is not in the picture");
            reviewMoves = moves;
        } else if (file == "view-evaluation.png") {
            if (!Complete("view-lobby.png")) fault("taken before the lobby's picture");
            for (int slot = 0; slot < kLiveSlotCount; ++slot)
                if (main->Games.IsSlotOpen(slot) &&
                    !Complete("view-game" + std::to_string(slot + 1) + ".png"))
                    fault("taken before game " + std::to_string(slot + 1) + "'s picture");
            if (g->Mode != ModeLive) fault("not the live game's evaluation");
        } else if (file == "view-lobby.png") {
            const std::string chat = MemoTextUtf8(main->Chat.LobbyChat()->Memo);
            for (const char* line : {"안녕하세요", "반가워요"})
                if (chat.find(line) == std::string::npos) fault(std::string("no line ") + line);
        }
    }
    void StartTour()
    {
        dir = (home->Root / "tour").string();
        started = EventLoop::Main().NowMs();
        StartViewTour(main, dir,
            {.StepMs = 150, .WaitMs = kWaitMs,
                .OnPicture = [this](const std::string& file, bool complete) {
                    Check(file, complete);
                }});
    }
    void RunFor(int ms) { ui->RunUntil([] { return false; }, ms); }
};

TEST_F(ViewTour, EachPictureWaitsForWhatItsViewShows)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started (python3 missing?)";
    Start("lgreviewer", "castercb", 3);
    ConnectPeer();
    StartTour();
    RunFor(300);

    // Two other people talk in the lobby.
    const int kim = Connect("lgkimkimkk", "kim     lg"), lee = Connect("lgleeleell", "lee     lg");
    ASSERT_GT(kim, 0);
    ASSERT_GT(lee, 0);
    ASSERT_TRUE(SendAs(kim, R"({"code": 23050, "target": 100, "text": "안녕하세요"})"));
    RunFor(300);
    ASSERT_TRUE(SendAs(lee, R"({"code": 23050, "target": 100, "text": "반가워요"})"));
    ASSERT_TRUE(ui->RunUntil([&] { return Complete("view-lobby.png"); }, 5000));

    // Game 1's comment of its move 3; the next move takes it away again.
    ASSERT_TRUE(Comment(0, 3, "흑이 실리를 챙기는 수입니다."));
    ASSERT_TRUE(ui->RunUntil([&] { return Complete("view-game1.png"); }, 5000));
    Live(4);
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 4; }, 5000));
    // The first game's evaluation, once the other views have their pictures.
    ASSERT_TRUE(ui->RunUntil([&] { return taken.count("view-evaluation.png") > 0; }, 5000));
    EXPECT_EQ(taken["view-evaluation.png"], std::vector<bool>{true});
    RunFor(300);

    // The other commentator opens a review: its picture waits for the review's moves and
    // follows them.
    ASSERT_TRUE(PeerStep(4, 4, 0, 0, 0));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeReview; }, 5000));
    RunFor(300);
    ASSERT_TRUE(PeerStep(4, 5, 10, 10, 1));
    ASSERT_TRUE(ui->RunUntil([&] { return reviewMoves == 1; }, 5000));
    ASSERT_TRUE(PeerStep(4, 6, 11, 10, 1));
    ASSERT_TRUE(ui->RunUntil([&] { return reviewMoves == 2; }, 5000));
    ASSERT_TRUE(PeerStep(4, 6, 0, 0, 5));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Mode == ModeLive; }, 5000));

    // A second game, without a comment for longer than the tour waits: a picture as it
    // stood, replaced once its comment shows.
    opened2 = EventLoop::Main().NowMs();
    ASSERT_TRUE(sim.Send(
        R"({"code": 55010, "caster": {"user_no": 901, "kind": 2, "level": 40, "name1": "caster02",)"
        R"( "name2": "castergh"}, "slot": 1, "komi": 6, "main_time": 3600, "black_time": 3600,)"
        R"( "white_time": 3600, "black_periods": 3, "white_periods": 3, "byo_seconds": 30,)"
        R"( "byo_count": 3, "clock_running": 1})"));
    ASSERT_TRUE(sim.Send(R"({"code": 55015, "slot": 1, "move": 1, "x": 4, "y": 4, "clock": 3000})"));
    ASSERT_TRUE(ui->RunUntil([&] { return taken.count("view-game2.png") > 0; }, kWaitMs + 5000));
    EXPECT_FALSE(taken["view-game2.png"].front());
    ASSERT_TRUE(Comment(1, 1, "백은 두터움을 택했네요."));
    ASSERT_TRUE(ui->RunUntil([&] { return Complete("view-game2.png"); }, 5000));
    EXPECT_EQ(taken["view-evaluation.png"].size(), 1u) << "the evaluation is taken once";
    // The pictures, for review.
    std::error_code ec;
    std::filesystem::copy(dir, Shots("view-tour"),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
        ec);
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
    EXPECT_TRUE(ui->Problems().empty());
}

}  // namespace
