// End to end against the broadcast simulator on loopback: the real main window logs in,
// the simulator opens a game on slot 0 and sends its information and moves; View1 shows
// the stones, the last-move mark, the move number, the byo-yomi and clocks that run for
// the side to move; a correction replaces the last move; moves that arrive while the
// viewer browses back are played on return; a late joiner sees the same board. Snapshots
// of View1 at 25, 40 and 50 pixels per cell are written into the build folder.
#include <gtest/gtest.h>

#include <string>

#include "client/app/SessionVariables.h"
#include "client/app/ShowNotify.h"
#include "client/forms/Dialogs.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "client/game/CommentaryPanel.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/game/GameSlot.h"
#include "client/session/FixedFields.h"
#include "client/painter/BoardPainter.h"
#include "client/tests/EndToEndTestSupport.h"
#include "client/tests/LiveTestSupport.h"
#include "client/tests/MainFormTestSupport.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/StdCtrls.h"

namespace {

const char* const kOpenGame =
    R"({"code": 55010, "caster": {"user_no": 900, "kind": 2, "level": 40, "name1": "caster01", "name2": "casterab"},)"
    R"( "slot": 0, "komi": 6, "main_time": 10800, "black_time": 10800, "white_time": 10800, "black_periods": 3,)"
    R"( "white_periods": 3, "byo_seconds": 30, "byo_count": 3, "clock_running": 1})";
const char* const kGameInfo =
    R"({"code": 54005, "slot": 0, "kind": 2, "black": "이세돌", "white": "조훈현", "title": "제1국 결승"})";

std::string MoveMsg(int n, int x, int y, int clock)
{
    return R"({"code": 55015, "slot": 0, "move": )" + std::to_string(n) + R"(, "x": )" +
        std::to_string(x) + R"(, "y": )" + std::to_string(y) + R"(, "clock": )" +
        std::to_string(clock) + "}";
}

TEST_F(LiveIntegration, OneMoveFromTheSocketToThePaintedBoard)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started";
    LogIn();
    ASSERT_TRUE(sim.Send(kOpenGame));
    ASSERT_TRUE(sim.Send(kGameInfo));
    ASSERT_TRUE(sim.Send(MoveMsg(1, 16, 4, 10790)));
    ASSERT_TRUE(sim.Send(MoveMsg(2, 4, 16, 10780)));
    ASSERT_TRUE(sim.Send(MoveMsg(3, 17, 16, 10770)));
    ASSERT_TRUE(ui->RunUntil([&] { return Game() && Game()->Board().MoveCount() == 3; }, 10000));
    TepSpeedButton* view1 = main->CtrlBtn[1];
    EXPECT_TRUE(view1->Visible());
    EXPECT_EQ(view1->Caption(), " View1");

    ui->Click(view1);
    TGameForm* g = Game();
    ASSERT_TRUE(g->Showing());
    TVeskGoPB* painter = main->Games.SharedPainter();
    EXPECT_EQ(painter->Stone(16, 4), GoBlack);
    EXPECT_EQ(painter->Stone(4, 16), GoWhite);
    EXPECT_EQ(painter->Stone(17, 16), GoBlack);
    EXPECT_EQ(painter->Mark(17, 16), MarkLastMove);
    EXPECT_EQ(main->Games.Commentary->lbSeq->Caption(), "3수");
    EXPECT_EQ(main->Games.Commentary->Parent(), g->MainP);
    EXPECT_EQ(g->lbBTick->Caption(), "30s : 3");
    EXPECT_EQ(g->lbWTick->Caption(), "30s : 3");
    EXPECT_EQ(g->BName->Caption(), "이세돌");
    EXPECT_EQ(g->Title->Caption(), "제1국 결승");
    // No commentator named: the information table keeps "None" for its readers.
    EXPECT_EQ(FixedToStr(GameInfoTable()[0].Info.Commentator), "None");
    // White is to move: only White's clock counts down.
    EXPECT_EQ(g->lbWTime->Caption(), "2:59:40");
    ASSERT_TRUE(ui->RunUntil([&] { return g->lbWTime->Caption() != "2:59:40"; }, 5000));
    EXPECT_EQ(g->lbBTime->Caption(), "2:59:30");

    // A correction: a move numbered 3 replaces the last one.
    ASSERT_TRUE(sim.Send(MoveMsg(3, 3, 3, 10760)));
    ASSERT_TRUE(ui->RunUntil([&] { return painter->Stone(3, 3) == GoBlack; }, 10000));
    EXPECT_EQ(painter->Stone(17, 16), GoEmpty);
    EXPECT_EQ(g->Board().MoveCount(), 3);
    EXPECT_EQ(painter->Mark(3, 3), MarkLastMove);

    // Browsing back queues the moves that arrive; returning plays them in order.
    ui->Click(main->Games.NavButtons[2]);  // back one
    EXPECT_EQ(g->Mode, ModeBrowse);
    EXPECT_EQ(painter->Stone(3, 3), GoEmpty);
    ASSERT_TRUE(sim.Send(MoveMsg(4, 10, 10, 10700)));
    ASSERT_TRUE(sim.Send(MoveMsg(5, 11, 10, 10600)));
    ASSERT_TRUE(ui->RunUntil([&] { return main->Games.Slots[0].QueueCount() == 2; }, 10000));
    EXPECT_EQ(g->Board().MoveCount(), 2);
    ui->Click(main->Games.NavButtons[3]);  // forward one: the line end, live again
    EXPECT_EQ(g->Mode, ModeLive);
    EXPECT_EQ(g->Board().MoveCount(), 5);
    EXPECT_EQ(painter->Stone(10, 10), GoWhite);
    EXPECT_EQ(painter->Stone(11, 10), GoBlack);
    EXPECT_FALSE(main->Games.Slots[0].QueueInUse);

    // A right click on the live board steps back one move; a left click goes forward.
    TBoardBox* box = main->Games.SharedPaintBox();
    ui->ClickAt(box, painter->PointCentre(9, 9), mbRight);
    EXPECT_EQ(g->Mode, ModeBrowse);
    EXPECT_EQ(g->Board().MoveCount(), 4);
    ui->ClickAt(box, painter->PointCentre(9, 9), mbLeft);
    EXPECT_EQ(g->Mode, ModeLive);
    EXPECT_EQ(g->Board().MoveCount(), 5);

    for (int cell : {25, 40, 50}) {
        SizeBoardTo(cell);
        EXPECT_EQ(painter->CellSize(), cell);
        ui->SnapshotPng(
            main, std::string(KESTRUN_BINARY_DIR) + "/live-view1-" + std::to_string(cell) + ".png");
    }
    EXPECT_TRUE(ui->Problems().empty());
}

TEST_F(LiveIntegration, ALateJoinerSeesTheSameBoard)
{
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started";
    ASSERT_TRUE(sim.Send(kOpenGame));
    ASSERT_TRUE(sim.Send(kGameInfo));
    const int moves[][2] = {
        {16, 4}, {4, 16}, {17, 16}, {4, 4}, {15, 17}, {3, 14}, {6, 17}, {14, 3}};
    int n = 0;
    for (const auto& m : moves) {
        ++n;
        ASSERT_TRUE(sim.Send(MoveMsg(n, m[0], m[1], 10000 - n)));
    }
    LogIn();
    ASSERT_TRUE(ui->RunUntil([&] { return Game() && Game()->Board().MoveCount() == n; }, 10000));
    ui->Click(main->CtrlBtn[1]);
    TVeskGoPB* painter = main->Games.SharedPainter();
    n = 0;
    for (const auto& m : moves)
        EXPECT_EQ(painter->Stone(m[0], m[1]), ++n % 2 ? GoBlack : GoWhite) << n;
    EXPECT_EQ(painter->Mark(14, 3), MarkLastMove);
    EXPECT_EQ(Game()->ClockSide, 0);
    EXPECT_EQ(main->Games.Commentary->lbSeq->Caption(), "8수");
}

}  // namespace
