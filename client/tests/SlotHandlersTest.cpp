// The main window's handlers of the game messages: game opening, information, moves
// with the queue decision, clocks, commentary notes and status lines, closing, file
// chunks, the move-time reply and the schedule reply. Messages for closed or unknown
// slots, and from another kind of client, change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/forms/MainForm.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/session/FixedFields.h"
#include "client/tests/MainFormTestSupport.h"
#include "platform/core/TextCodec.h"
#include "platform/sys/Locale.h"

namespace fs = std::filesystem;

namespace {

TGameOpenPacket OpenRecord(int slot)
{
    TGameOpenPacket p;
    StrToFixed10("caster01", p.Caster.Name1);
    StrToFixed10("casterab", p.Caster.Name2);
    p.Caster.Kind = kClientKind;
    p.Slot = uint8_t(slot);
    p.MainTime = p.BlackTime = p.WhiteTime = 3600;
    p.ByoyomiSeconds = 30;
    p.ByoyomiCount = 3;
    std::copy_n("opened", 6, p.Status.begin());
    return p;
}

TCommentaryPacket Commentary(
    uint16_t code, int slot, int move, const std::string& text, uint8_t kind = kClientKind)
{
    TUserTag tag;
    tag.Kind = kind;
    TCommentaryPacket p = MakeCommentaryPacket(code, uint16_t(slot), tag, uint16_t(move), text);
    p.Sender.Kind = kind;
    return p;
}

struct SlotHandlers : MainFormFixture {
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Create();
        LiveGVar().CreateUserTable(10);
        Application()->SetMessageBoxHandler(
            [this](const std::string& text, const std::string&, uint32_t) {
                boxes.push_back(text);
                return IDOK;
            });
    }
    std::vector<std::string> boxes;
    TGameForm* Game(int slot) { return dynamic_cast<TGameForm*>(form->Games.GameFormOfSlot(slot)); }
};

TEST_F(SlotHandlers, OpeningCreatesTheWindowAndShowsTheTab)
{
    EXPECT_EQ(form->Games.GameFormOfSlot(0), nullptr);
    form->Games.GameOpened(OpenRecord(0));
    ASSERT_NE(Game(0), nullptr);
    EXPECT_TRUE(form->Games.IsSlotOpen(0));
    EXPECT_TRUE(form->CtrlBtn[1]->Visible());
    EXPECT_TRUE(GameInfoTable()[0].InUse);
    EXPECT_EQ(form->Games.Slots[0].StatusTextUtf8(), "opened");
    EXPECT_EQ(Game(0)->lbBTick->Caption(), "30s : 3");
    form->Games.MoveReceived(MakeMovePacket(0, 1, 4, 4, 3000));
    // A second 55010 for the open slot changes nothing but the information's use.
    GameInfoTable()[0].InUse = false;
    TGameForm* before = Game(0);
    form->Games.GameOpened(OpenRecord(0));
    EXPECT_TRUE(GameInfoTable()[0].InUse);
    EXPECT_EQ(Game(0), before);
    EXPECT_EQ(Game(0)->Board().MoveCount(), 1);
    // After a close, opening again reuses (resets) the window.
    form->Games.GameClosed(MakeGameControlPacket(PacketCode::GameClose, 0, 0));
    EXPECT_FALSE(form->Games.IsSlotOpen(0));
    EXPECT_FALSE(form->CtrlBtn[1]->Visible());
    EXPECT_FALSE(GameInfoTable()[0].InUse);
    form->Games.GameOpened(OpenRecord(0));
    EXPECT_EQ(Game(0), before);
    EXPECT_EQ(Game(0)->Board().MoveCount(), 0);
}

TEST_F(SlotHandlers, MessagesForClosedOrUnknownSlotsAreDropped)
{
    TGameOpenPacket bad = OpenRecord(0);
    bad.Slot = 9;
    form->Games.GameOpened(bad);
    for (int s = 0; s < kSlotCount; ++s) EXPECT_FALSE(form->Games.IsSlotOpen(s));
    form->Games.MoveReceived(MakeMovePacket(1, 1, 4, 4, 0));  // closed slot
    form->Games.MoveReceived(MakeMovePacket(7, 1, 4, 4, 0));  // no such slot
    form->Games.ClockRunReceived(MakeGameControlPacket(PacketCode::ClockRun, 200, 1));
    form->Games.ClockSetReceived(MakeClockSetPacket(300, 0, 10));
    form->Games.GameClosed(MakeGameControlPacket(PacketCode::GameClose, 65535, 0));
    form->Games.CommentaryReceived(Commentary(PacketCode::Commentary, 1, 1, "hello"));
    EXPECT_EQ(form->Games.Slots[1].NoteCount(), 0);
    EXPECT_FALSE(form->Games.Slots[1].QueueInUse);
    form->Games.GameOpened(OpenRecord(1));
    form->Games.MoveReceived(MakeMovePacket(1, 0, 4, 4, 0));  // numbered 0
    EXPECT_EQ(Game(1)->Board().MoveCount(), 0);
    form->Games.MoveReceived(MakeMovePacket(1, 1, 4, 4, 0));
    EXPECT_EQ(Game(1)->Board().MoveCount(), 1);
}

TEST_F(SlotHandlers, MovesQueueWhileTheWindowIsBusy)
{
    form->Games.GameOpened(OpenRecord(0));
    form->Games.MoveReceived(MakeMovePacket(0, 1, 4, 4, 0));
    form->Games.MoveReceived(MakeMovePacket(0, 2, 16, 16, 0));
    Game(0)->NavButtonClick(NavBack1);
    form->Games.MoveReceived(MakeMovePacket(0, 3, 16, 4, 0));
    EXPECT_TRUE(form->Games.Slots[0].QueueInUse);
    Game(0)->NavButtonClick(NavForward1);
    EXPECT_EQ(form->Games.Slots[0].QueueCount(), 0);
    // The queue still counts as busy until it is played: a move then goes behind it.
    form->Games.Slots[0].QueueMove(MakeMovePacket(0, 4, 4, 16, 0));
    form->Games.MoveReceived(MakeMovePacket(0, 5, 10, 10, 0));
    EXPECT_EQ(form->Games.Slots[0].QueueCount(), 2);
    EXPECT_EQ(Game(0)->Board().MoveCount(), 3);
    Game(0)->ApplyQueuedMoves();
    EXPECT_EQ(Game(0)->Board().MoveCount(), 5);
}

TEST_F(SlotHandlers, InformationOnlyFromOurKindAndLiveSlots)
{
    form->Games.GameOpened(OpenRecord(0));
    TGameInfoTexts texts{"이세돌", "조훈현", "해설", "진행", "b.jpg", "w.jpg", "결승", "memo"};
    TGameInfoPacket info = MakeGameInfoPacket(0, texts);
    info.Kind = 3;
    form->Games.GameInfoReceived(info);
    EXPECT_EQ(Game(0)->BName->Caption(), "");
    info.Kind = kClientKind;
    info.Slot = 4;
    form->Games.GameInfoReceived(info);
    EXPECT_EQ(FixedToStr(GameInfoTable()[4].Info.BlackName), "");
    info.Slot = 0;
    form->Games.GameInfoReceived(info);
    EXPECT_EQ(Game(0)->BName->Caption(), "이세돌");
    EXPECT_EQ(Game(0)->WName->Caption(), "조훈현");
    EXPECT_EQ(Game(0)->Title->Caption(), "결승");
    EXPECT_EQ(Game(0)->CommentatorName, "해설");
    // No commentator: the information table keeps "None" for the record and the dialog.
    form->Games.GameInfoReceived(
        MakeGameInfoPacket(0, TGameInfoTexts{"흑", "백", "", "진행", "", "", "제목", ""}));
    EXPECT_EQ(FixedToStr(GameInfoTable()[0].Info.Commentator), "None");
    EXPECT_EQ(FixedToStr(GameInfoTable()[0].Info.Caster), "진행");
}

TEST_F(SlotHandlers, ClocksFollowTheServer)
{
    TGameOpenPacket open = OpenRecord(0);
    open.ClockRunning = 0;
    form->Games.GameOpened(open);
    EXPECT_FALSE(Game(0)->Timer->Enabled());
    form->Games.ClockRunReceived(MakeGameControlPacket(PacketCode::ClockRun, 0, 1));
    EXPECT_TRUE(Game(0)->Timer->Enabled());
    form->Games.ClockRunReceived(MakeGameControlPacket(PacketCode::ClockRun, 0, 0));
    EXPECT_FALSE(Game(0)->Timer->Enabled());
    form->Games.ClockSetReceived(MakeClockSetPacket(0, 1, 3725));
    EXPECT_EQ(Game(0)->lbWTime->Caption(), "1:02:05");
    EXPECT_EQ(ClockSeconds(Game(0)->WhiteClock), 3725);
    TClockSetPacket bad = MakeClockSetPacket(0, 1, 5);
    bad.Side = 2;
    form->Games.ClockSetReceived(bad);
    EXPECT_EQ(Game(0)->lbWTime->Caption(), "1:02:05");
}

TEST_F(SlotHandlers, CommentaryNotesStatusAndDiagrams)
{
    form->Games.GameOpened(OpenRecord(0));
    form->Games.CommentaryReceived(Commentary(PacketCode::Commentary, 0, 0, "/e 점심시간"));
    EXPECT_EQ(form->Games.Slots[0].StatusTextUtf8(), "점심시간");
    EXPECT_EQ(form->Games.Slots[0].NoteCount(), 0);
    form->Games.CommentaryReceived(Commentary(PacketCode::Commentary, 0, 12, "좋은 수"));
    ASSERT_EQ(form->Games.Slots[0].NoteCount(), 1);
    EXPECT_EQ(form->Games.Slots[0].Note(0).Text, "[12] 좋은 수");
    EXPECT_EQ(form->Games.Slots[0].Note(0).MoveNumber, 12);
    form->Games.CommentaryReceived(Commentary(PacketCode::RefDiagram, 0, 37, "ABCD\\!AA\\!one"));
    form->Games.CommentaryReceived(Commentary(PacketCode::RefDiagram, 0, 37, "ABCE\\!AA\\!two"));
    EXPECT_EQ(form->Games.Slots[0].DiagramCount(37), 2);
    form->Games.CommentaryReceived(Commentary(PacketCode::CommentatorLine, 0, 1, "해설자끼리"));
    EXPECT_EQ(form->Games.Slots[0].CommentatorLineCount(), 1);
    form->Games.CommentaryReceived(
        Commentary(PacketCode::Commentary, 0, 12, "from another kind", 3));
    EXPECT_EQ(form->Games.Slots[0].NoteCount(), 3);
}

TEST_F(SlotHandlers, FilesLandInThePhotoFolder)
{
    TFileChunkPacket c;
    StrToFixed16("p1.jpg", c.FileName);
    c.ChunkCount = 1;
    c.ChunkNumber = 1;
    c.DataLength = 3;
    c.Data[0] = 'a', c.Data[1] = 'b', c.Data[2] = 'c';
    form->Games.FileChunkReceived(c);
    const fs::path file = fs::path(LiniInfo().Login.LiveDir) / "PImage" / "p1.jpg";
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(fs::file_size(file), 3u);
    StrToFixed16("../up.jpg", c.FileName);
    form->Games.FileChunkReceived(c);
    EXPECT_FALSE(fs::exists(fs::path(LiniInfo().Login.LiveDir) / "up.jpg"));
}

TEST_F(SlotHandlers, MoveTimeReplyWritesTheFileAndSaysSo)
{
    form->Games.GameOpened(OpenRecord(1));
    form->Games.GameInfoReceived(
        MakeGameInfoPacket(1, TGameInfoTexts{"흑", "백", "", "", "", "", "제목", ""}));
    TTimeRecordPacket r;
    r.Slot = 1;
    r.Count = 1;
    r.StartStamp = 100;
    r.Stamps[0] = 160;
    fs::create_directories(LiniInfo().Login.LiveDir);
    form->Games.TimeRecordReceived(r);
    std::string date = TodayShortDate();
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    const fs::path file = fs::path(LiniInfo().Login.LiveDir) / (date + "_2(착수시간).txt");
    ASSERT_TRUE(fs::exists(file)) << file;
    std::ifstream in(file, std::ios::binary);
    const std::string text = Cp949ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(text, "제목\r\n흑 : 흑    백 : 백\r\n1,1 : 0\r\n봉수 : 0\r\n총사용시간 : 1 : 0\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "저장되었습니다.");
    form->Games.ScheduleSetReceived(MakeSchedulePacket(1, 1, 0, 0));
    EXPECT_EQ(boxes.back(), "세팅되었습니다.");
}

}  // namespace
