// The server's answer to a caster's schedule button is shown in a real modal message box,
// whose loop runs inside the session's read handler. Whatever the server sends while the
// box is up (a room line, a clock, a move of another game) is shown once it closes, the
// session goes on, and a server that goes away meanwhile ends it in "DisConnected!".
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "client/chat/ChatForm.h"
#include "client/chat/DisplayMemo.h"
#include "client/game/GameControls.h"
#include "client/painter/BoardPainter.h"
#include "client/tests/LiveTestSupport.h"
#include "platform/loop/StopRequest.h"
#include "platform/ui/MessageDialog.h"

namespace {

std::string OpenGame(int slot, const char* caster)
{
    return R"({"code": 55010, "caster": {"user_no": 900, "kind": 2, "level": 40, "name1": ")" +
        std::string(caster) + R"(", "name2": "casterab"}, "slot": )" + std::to_string(slot) +
        R"(, "komi": 6, "main_time": 3600, "black_time": 3600, "white_time": 3600,)"
        R"( "black_periods": 3, "white_periods": 3, "byo_seconds": 30, "byo_count": 3,)"
        R"( "clock_running": 1})";
}

std::string Move(int slot, int n, int x, int y)
{
    return R"({"code": 55015, "slot": )" + std::to_string(slot) + R"(, "move": )" +
        std::to_string(n) + R"(, "x": )" + std::to_string(x) + R"(, "y": )" +
        std::to_string(y) + R"(, "clock": 3000})";
}

std::string RoomLine(const std::string& text)
{
    return R"({"code": 23020, "target": 0, "speaker": {"user_no": 77, "kind": 2, "level": 5,)"
           R"( "name1": "viewer", "name2": "lgviewer"}, "text": ")" +
        text + R"("})";
}

struct ReplyBoxEndToEnd : LiveIntegration {
    TGameForm* g = nullptr;
    std::vector<std::string> boxes;

    // Logs in as the caster of slot 0, with another caster's game on slot 1, and shows
    // slot 0. Message boxes are the real modal ones from then on.
    void Start()
    {
        ASSERT_TRUE(sim.Start()) << "the simulator could not be started";
        LiveGVar().PresetNameA = "caster01";
        LiveGVar().PresetNameB = "castinga";
        LogIn();
        ASSERT_TRUE(sim.Send(OpenGame(0, "caster01")));
        ASSERT_TRUE(sim.Send(OpenGame(1, "caster02")));
        ASSERT_TRUE(ui->RunUntil(
            [&] { return main->Games.IsSlotOpen(0) && main->Games.IsSlotOpen(1); }, 10000));
        ui->Click(main->CtrlBtn[1]);
        g = Game();
        ASSERT_TRUE(g->IsCaster());
        ASSERT_TRUE(g->StartBtn->Visible());
        Application()->SetMessageBoxHandler(nullptr);
    }
    // The next modal form is a message box: `during` runs inside its loop, then the
    // button of `answer` is pressed.
    void WhenBox(int answer, std::function<void()> during = {})
    {
        ui->WhenModal([this, answer, during](TCustomForm* form) {
            auto* box = dynamic_cast<TMessageForm*>(form);
            ASSERT_NE(box, nullptr);
            boxes.push_back(box->MessageText());
            if (during) during();
            for (TMessageButton* b : box->Buttons())
                if (b->Result() == answer) return ui->Click(b);
            ADD_FAILURE() << "no button " << answer;
        });
    }
    // The caster sets the start of the game: the question, then the server's answer,
    // inside whose box `whileUp` runs.
    void SetStartWithTheAnswerUp(const std::function<void()>& whileUp)
    {
        WhenBox(IDYES);
        WhenBox(IDOK, [&, whileUp] {
            whileUp();
            ui->RunFor(300);  // what the server sends now reaches the socket
        });
        ui->Click(g->StartBtn);
        ASSERT_TRUE(ui->RunUntil([&] { return boxes.size() == 2; }, 10000));
        EXPECT_EQ(boxes[1], "세팅되었습니다.");
    }
    std::string RoomText() const { return MemoTextUtf8(main->Chat.RoomChat()->Memo); }
    TGameForm* Other() const
    {
        return dynamic_cast<TGameForm*>(main->Games.GameFormOfSlot(1));
    }
};

TEST_F(ReplyBoxEndToEnd, WhatArrivesWhileTheAnswerIsUpIsShownOnceItCloses)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(SetStartWithTheAnswerUp([&] {
        ASSERT_TRUE(sim.Send(RoomLine("while the box is up")));
        ASSERT_TRUE(sim.Send(R"({"code": 55040, "slot": 0, "side": 1, "seconds": 1500})"));
        ASSERT_TRUE(sim.Send(Move(1, 1, 16, 4)));
    }));
    ASSERT_TRUE(ui->RunUntil(
        [&] {
            return RoomText().find("while the box is up") != std::string::npos &&
                g->lbWTime->Caption() == "0:25:00" && Other()->Board().MoveCount() == 1;
        },
        5000))
        << RoomText() << " / " << g->lbWTime->Caption();
    // The session goes on.
    ASSERT_TRUE(sim.Send(RoomLine("after the box")));
    ASSERT_TRUE(sim.Send(Move(1, 2, 4, 16)));
    ASSERT_TRUE(ui->RunUntil(
        [&] {
            return RoomText().find("after the box") != std::string::npos &&
                Other()->Board().MoveCount() == 2;
        },
        5000));
    // The caster's next move comes back from the server.
    TVeskGoPB* painter = main->Games.SharedPainter();
    ui->ClickAt(main->Games.SharedPaintBox(), painter->PointCentre(16, 4));
    ASSERT_TRUE(ui->RunUntil([&] { return g->Board().MoveCount() == 1; }, 5000));
    EXPECT_EQ(painter->Stone(16, 4), GoBlack);
    EXPECT_TRUE(ui->Problems().empty());
}

TEST_F(ReplyBoxEndToEnd, AServerThatLeavesWhileTheAnswerIsUpEndsInDisConnected)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    std::string notice;
    ASSERT_NO_FATAL_FAILURE(SetStartWithTheAnswerUp([&] {
        ASSERT_TRUE(sim.Send(RoomLine("last words")));
        ASSERT_NE(sim.Command(R"({"cmd": "drop"})").find("\"dropped\": 1"), std::string::npos);
        // The notice that follows the box.
        ui->WhenModal([&](TCustomForm* form) {
            auto* n = dynamic_cast<TNotifyForm*>(form);
            ASSERT_NE(n, nullptr);
            notice = n->Title->Caption();
            n->SetModalResult(mrOk);
        });
    }));
    ASSERT_TRUE(ui->RunUntil([&] { return !notice.empty(); }, 5000));
    EXPECT_EQ(notice, "DisConnected!");
    EXPECT_NE(RoomText().find("last words"), std::string::npos);
    EXPECT_FALSE(main->Socket.Active());
    EXPECT_TRUE(ui->Problems().empty());
}

// SIGTERM while the answer is up, inside the read handler: the main window closes as its
// close button does; the read turn under the box then ends without harm.
TEST_F(ReplyBoxEndToEnd, ARequestToEndWhileTheAnswerIsUpClosesTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Application()->EndOnStopRequests();
    bool closed = false;
    main->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
    ASSERT_NO_FATAL_FAILURE(SetStartWithTheAnswerUp([&] {
        ASSERT_TRUE(sim.Send(RoomLine("before the request")));
        std::raise(SIGTERM);
    }));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_TRUE(ui->Problems().empty());
    SetStopRequestHandler({});
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace
