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
#include "client/chat/ChatSpans.h"
#include "client/chat/DisplayMemo.h"
#include "client/forms/MainForm.h"
#include "client/game/CommentaryPanel.h"
#include "client/game/DiagramForm.h"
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
    // Shown cleaned of control bytes; the information record keeps them.
    TGameInfoTexts forged{"흑\x03\x03\x03", "백", "해\x04\x04\x04설", "", "", "", "", ""};
    form->Games.GameInfoReceived(MakeGameInfoPacket(0, forged));
    EXPECT_EQ(Game(0)->BName->Caption(), "흑   ");
    EXPECT_EQ(Game(0)->CommentatorName, "해   설");
    EXPECT_EQ(FixedToStr(GameInfoTable()[0].Info.Commentator), "해\x04\x04\x04설");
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

namespace {

// A note with a control byte thrice, as a span key is made, and a stop key after it.
std::string ForgedNote(char b) { return std::string("a") + std::string(3, b) + "b\x04\x04\x04"; }

// What the memo shows of it: every control byte a blank but the tab and the line breaks
// (a note keeps its lines, each break one).
std::string ShownNote(char b)
{
    if (b == '\r' || b == '\n') return "a\r\n\r\n\r\nb   ";
    const char shown = b == '\t' ? b : ' ';
    return std::string("a") + std::string(3, shown) + "b   ";
}

// A commentator's line stays one line: its breaks are blanks too.
std::string ShownLine(char b) { return ShownNote(b == '\r' || b == '\n' ? ' ' : b); }

// The memo's paragraphs from `from` on as one text (CR LF between them), and whether a
// span other than a notice's own was made in them.
struct MemoTail {
    std::string Text;
    bool OnlyNoticeSpans = true;
    int Spans = 0;
};

MemoTail TailOf(TSpanMemoU* memo, int from)
{
    MemoTail t;
    for (int i = from; i < MemoParagraphCount(memo); ++i) {
        const std::string p = MemoParagraphUtf8(memo, i);
        for (const TChatSpan& s : FindChatSpans(Utf8ToUtf16(p))) {
            ++t.Spans;
            t.OnlyNoticeSpans = t.OnlyNoticeSpans && s.Context == 0;
        }
        if (i > from) t.Text += "\r\n";
        t.Text += p;
    }
    return t;
}

// The text with the memo's keys and closing style codes left out: what a user reads.
std::string Readable(const std::string& kept)
{
    std::string out;
    for (size_t i = 0; i < kept.size(); ++i) {
        const auto c = static_cast<unsigned char>(kept[i]);
        if (i + 3 <= kept.size() && (c == 3 || c == 4) &&
            (kept[i + 1] == 3 || kept[i + 1] == 4) && (kept[i + 2] == 3 || kept[i + 2] == 4)) {
            i += 2;
            continue;
        }
        if (c < 32 && c != '\t' && c != '\r' && c != '\n') continue;
        out += kept[i];
    }
    return out;
}

struct NoteTexts : MainFormFixture {
    void SetUp() override
    {
        MainFormFixture::SetUp();
        LiveGVar().CreateUserTable(10);
    }
    TSpanMemoU* Memo() { return form->Games.Commentary->Memo; }
};

// Every control byte in a live note, in the same note listed again, and in a commentator
// line shown during a review: the memo shows it cleaned, and no span is forged; the
// stored note keeps its bytes.
TEST_F(NoteTexts, ControlBytesNeverReachTheMemo)
{
    CreateShown();
    form->Games.GameOpened(OpenRecord(0));
    form->Games.MoveReceived(MakeMovePacket(0, 1, 4, 4, 3000));
    form->CtrlBtnClick(form->CtrlBtn[1]);
    TGameForm* g = dynamic_cast<TGameForm*>(form->Games.GameFormOfSlot(0));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(form->ShownTab(), 1);
    for (int b = 1; b < 32; ++b) {
        SCOPED_TRACE(b);
        const int before = MemoParagraphCount(Memo());
        form->Games.CommentaryReceived(
            Commentary(PacketCode::Commentary, 0, 1, ForgedNote(char(b))));
        const MemoTail live = TailOf(Memo(), before);
        EXPECT_EQ(Readable(live.Text), "[1] " + ShownNote(char(b)));
        EXPECT_TRUE(live.OnlyNoticeSpans);
        EXPECT_EQ(form->Games.Slots[0].Note(b - 1).Text, "[1] " + ForgedNote(char(b)));
    }
    // Listed again when the user steps back to move 1's position and returns.
    g->NavButtonClick(NavBack1);
    g->NavButtonClick(NavForward1);
    ASSERT_EQ(g->Mode, ModeLive);
    std::string want;
    for (int b = 1; b < 32; ++b) want += (b > 1 ? "\r\n[1] " : "[1] ") + ShownNote(char(b));
    const MemoTail listed = TailOf(Memo(), 0);
    EXPECT_EQ(Readable(listed.Text), want);
    EXPECT_TRUE(listed.OnlyNoticeSpans);
    // A commentator line shown during a server review: a plain line, no span at all.
    g->ServerReview = true;
    for (int b = 1; b < 32; ++b) {
        SCOPED_TRACE(b);
        const int before = MemoParagraphCount(Memo());
        form->Games.CommentaryReceived(
            Commentary(PacketCode::CommentatorLine, 0, 1, ForgedNote(char(b))));
        const MemoTail line = TailOf(Memo(), before);
        EXPECT_EQ(Readable(line.Text), ShownLine(char(b)));
        EXPECT_EQ(line.Spans, 0);
    }
    g->ServerReview = false;
    // The diagram links stay links.
    form->Games.CommentaryReceived(Commentary(PacketCode::RefDiagram, 0, 1, "ACABKK\\!AA\\!x"));
    const MemoTail link = TailOf(Memo(), MemoParagraphCount(Memo()) - 1);
    EXPECT_EQ(link.Spans, 1);
    EXPECT_FALSE(link.OnlyNoticeSpans);
}

// A record's comments take the same road: read as they are, shown cleaned.
TEST_F(NoteTexts, RecordCommentsAreShownCleaned)
{
    const std::string path = (home->Root / "forged.sgf").string();
    {
        std::ofstream f(path, std::ios::binary);
        f << "(;GM[1]SZ[19]PB[b\x03\x03\x03]PW[w\x01]";
        for (int b = 1; b < 32; ++b)
            f << ";" << (b % 2 ? "B" : "W") << "[" << char('a' + (b - 1) % 19)
              << char('a' + (b - 1) / 19 * 2) << "]C[" << ForgedNote(char(b)) << "]";
        f << ")";
    }
    CreateShown({path});
    TGameForm* g = dynamic_cast<TGameForm*>(form->Games.GameFormOfSlot(kFileSlot));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Board().MoveCount(), 31);
    ASSERT_EQ(form->ShownTab(), kFileSlot + 1);
    for (int b = 31; b >= 1; --b) {
        SCOPED_TRACE(b);
        ASSERT_EQ(g->ShownMoveNumber(), b);
        const MemoTail shown = TailOf(Memo(), 0);
        EXPECT_EQ(Readable(shown.Text), "[" + std::to_string(b) + "] " + ShownNote(char(b)));
        EXPECT_TRUE(shown.OnlyNoticeSpans);
        g->NavButtonClick(NavBack1);
    }
    // Stored as read; the players' names are shown cleaned as a live game's are.
    EXPECT_EQ(form->Games.Slots[kFileSlot].Note(0).Text, "[1] " + ForgedNote('\x01'));
    EXPECT_EQ(g->BName->Caption(), "b   ");
    EXPECT_EQ(g->WName->Caption(), "w ");
}

// A record of 13 lines: its reference diagram, opened from its link, is on 13 lines.
TEST_F(NoteTexts, RecordDiagramOpensOnTheRecordsSize)
{
    const std::string path = (home->Root / "small.sgf").string();
    {
        std::ofstream f(path, std::ios::binary);
        f << "(;GM[1]SZ[13]PB[b]PW[w];B[dd];W[jj](RN[2-1]PT[3];B[dd];W[jj];B[gg]C[look]))";
    }
    CreateShown({path});
    TGameForm* g = dynamic_cast<TGameForm*>(form->Games.GameFormOfSlot(kFileSlot));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Board().BoardSize(), 13);
    ASSERT_EQ(MemoParagraphCount(Memo()), 1);
    // A click on the link, as the memo reports it.
    const std::u16string line = Utf8ToUtf16(MemoParagraphUtf8(Memo(), 0));
    const std::vector<TChatSpan> spans = FindChatSpans(line);
    ASSERT_EQ(spans.size(), 1u);
    Memo()->OnContext(Memo(), spans[0].Context, spans[0].Start, spans[0].Stop);
    TCHelpForm* diagram = form->Games.Diagram;
    ASSERT_NE(diagram, nullptr);
    ASSERT_TRUE(diagram->Showing());
    EXPECT_EQ(diagram->Lines, 13);
    EXPECT_EQ(diagram->Board().BoardSize(), 13);
    EXPECT_EQ(diagram->Painter().Lines(), 13);
    EXPECT_EQ(diagram->Board().Stone(7, 7), GoBlack);
}

}  // namespace
