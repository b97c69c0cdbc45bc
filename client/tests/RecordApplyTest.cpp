// A read record in slot 4's game window and notes, and the game window's record save:
// long records, passes, the slot's note capacity, the files and the failure notice.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "client/app/SessionVariables.h"
#include "client/app/ShowNotify.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/records/RecordApply.h"
#include "client/records/RecordReader.h"
#include "client/session/FixedFields.h"
#include "client/tests/GameTestHost.h"
#include "platform/backend/Headless.h"
#include "platform/sys/Locale.h"
#include "platform/loop/EventLoop.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RecordApplyTest : ::testing::Test {
    std::unique_ptr<TGameTestHost> host;
    TGameForm* form = nullptr;
    std::string dir;
    fs::path oldCwd;

    void SetUp() override
    {
        ResetApplicationForTests();
        UseHeadlessBackend().Reset();
        LiveGVar().Clear();
        host = std::make_unique<TGameTestHost>();
        form = new TGameForm(Application(), host.get());
        char tmpl[] = "/tmp/kestrun-record-apply-XXXXXX";
        dir = ::mkdtemp(tmpl);
        oldCwd = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override
    {
        ResetApplicationForTests();
        host.reset();
        std::error_code ec;
        fs::current_path(oldCwd, ec);
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
};

TEST_F(RecordApplyTest, LongRecordIsPlayedWhole)
{
    // More moves than one move list carries: passes at first, then a few stones.
    std::string text = "(;PB[Black]PW[White]";
    for (int i = 0; i < 440; ++i) text += i % 2 ? ";W[]" : ";B[]";
    text += ";B[pd];W[dp];B[pp]";
    text += ")";
    const TRecordReadResult r = ReadGameRecord(text);
    ASSERT_TRUE(r.Ok);
    ShowRecordInGameForm(r.Record, *form);
    EXPECT_EQ(form->Board().MoveCount(), 443);
    EXPECT_EQ(form->Board().Stone(16, 4), GoBlack);
    EXPECT_EQ(form->Board().Stone(4, 16), GoWhite);
    EXPECT_EQ(form->Board().Stone(16, 16), GoBlack);
    EXPECT_EQ(form->BName->Text(), "Black");
    EXPECT_EQ(form->WName->Text(), "White");
    EXPECT_EQ(form->Slot, kFileSlot);
    EXPECT_EQ(form->Board().CheckConsistency(), "");
}

TEST_F(RecordApplyTest, PassesKeepTheColours)
{
    const TRecordReadResult r = ReadGameRecord("(;B[pd];W[];B[dp];W[``];B[pp];W[tt];B[dd])");
    ASSERT_TRUE(r.Ok);
    ShowRecordInGameForm(r.Record, *form);
    EXPECT_EQ(form->Board().MoveCount(), 7);
    for (auto [x, y] : {std::pair{16, 4}, {4, 16}, {16, 16}, {4, 4}})
        EXPECT_EQ(form->Board().Stone(x, y), GoBlack);
}

TEST_F(RecordApplyTest, EmptyRecordClearsTheWindow)
{
    ShowRecordInGameForm(ReadGameRecord("(;B[pd])").Record, *form);
    ShowRecordInGameForm(ReadGameRecord("(;PB[x])").Record, *form);
    EXPECT_EQ(form->Board().MoveCount(), 0);
    EXPECT_EQ(form->BName->Text(), "x");
}

TEST_F(RecordApplyTest, NotesFillTheSlotUpToItsCapacity)
{
    TGameRecord record;
    for (int i = 0; i < TGameSlot::kNoteCapacity + 5; ++i)
        record.Notes.push_back({"n", i, RecordNoteComment});
    TGameSlot& slot = host->slots[kFileSlot];
    slot.AddNote("old", 1, NoteComment);
    EXPECT_EQ(PutRecordNotes(record, slot), TGameSlot::kNoteCapacity);
    EXPECT_EQ(slot.NoteCount(), TGameSlot::kNoteCapacity);
    EXPECT_EQ(slot.Note(0).Text, "n");
    EXPECT_EQ(slot.CheckConsistency(), "");
    EXPECT_EQ(SlotNotes(slot).size(), size_t(TGameSlot::kNoteCapacity));
}

TEST_F(RecordApplyTest, SaveWritesTheWindowsGame)
{
    TGameOpenPacket open;
    open.Slot = 2;
    open.Komi = 6;
    open.MainTime = 3600;
    open.ByoyomiSeconds = 30;
    open.ByoyomiCount = 3;
    form->StartGame(2, open);
    form->Board().PlayMove(16, 4);
    form->Board().PlayMove(4, 16);
    TGameSlot& slot = host->slots[2];
    slot.AddNote("[1] 첫 수", 1, NoteComment);
    slot.AddNote("ACABCC\\!AA\\!참고", 2, NoteDiagram);
    TGameInfoRecord info;
    StrToFixed80("결승", info.Info.Title);
    StrToFixed20("흑", info.Info.BlackName);
    StrToFixed20("백", info.Info.WhiteName);
    fs::create_directory(dir + "/live");

    const TSaveRecordResult r = SaveGameRecord(*form, slot, info, dir + "/live", 2);
    ASSERT_TRUE(r.Ok) << r.Error;
    const std::string stem = RecordFileStem(TodayShortDate(), 2, 2);
    EXPECT_EQ(r.TxtPath, dir + "/live/" + stem + ".Txt");
    EXPECT_EQ(fs::canonical(r.SgfPath), fs::canonical(dir + "/" + stem + ".SGF"));
    const TRecordGameInfo expected = GameInfoForRecord(*form, info);
    EXPECT_EQ(expected.Title, "결승");
    EXPECT_EQ(expected.Komi, 6);
    EXPECT_EQ(expected.BaseTime, 3600u);
    EXPECT_EQ(ReadBytes(r.SgfPath),
        RecordFileBytes(
            GameRecordToSGF(form->Board(), expected, SlotNotes(slot), TodayShortDate())));
    EXPECT_EQ(ReadBytes(r.TxtPath),
        RecordFileBytes(
            GameRecordToTxt(form->Board(), expected, SlotNotes(slot), TodayShortDate())));

    // What was saved opens again with its moves and notes.
    const TRecordReadResult back = ReadGameRecordFile(r.SgfPath);
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(back.Record.Moves.size(), 2u);
    ASSERT_EQ(back.Record.Notes.size(), 2u);
    EXPECT_EQ(back.Record.Notes[0].Text, "[1] 첫 수");
    EXPECT_EQ(back.Record.Notes[1].Text, "ACABCC\\!AA\\!참고");
    EXPECT_EQ(back.Record.Black, "흑");
}

TEST_F(RecordApplyTest, FailedSaveTellsTheUser)
{
    ShowNotify("", 0);
    const TSaveRecordResult r =
        SaveGameRecord(*form, host->slots[0], TGameInfoRecord{}, dir + "/missing", 2);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(LastNotice().Text, kRecordSaveFailedNotice);
}

}  // namespace

namespace {

TEST_F(RecordApplyTest, ARecordOpensAtItsSizeAndTheSharedPainterFollowsTheShownGame)
{
    // A host with the shared painter on a paint box of its own.
    auto* holder = new TForm(Application());
    TGameTestHost shownHost(holder);
    auto* shown = new TGameForm(Application(), &shownHost);
    shownHost.shownSlot = kFileSlot;
    const TRecordReadResult r = ReadGameRecord("(;GM[1]FF[4]SZ[13];B[la];W[ma];B[mb])");
    ASSERT_TRUE(r.Ok);
    ShowRecordInGameForm(r.Record, *shown);
    EXPECT_EQ(shown->Board().BoardSize(), 13);
    EXPECT_EQ(shown->Board().Stone(13, 1), GoEmpty);  // taken at the edge of 13 lines
    EXPECT_EQ(shown->Board().Stone(13, 2), GoBlack);
    shown->RefreshShown();
    EXPECT_EQ(shownHost.painter->Lines(), 13);
    // A game on 19 lines shown in the same painter afterwards.
    ShowRecordInGameForm(ReadGameRecord("(;B[ss])").Record, *shown);
    shown->RefreshShown();
    EXPECT_EQ(shownHost.painter->Lines(), 19);
    EXPECT_EQ(shown->Board().Stone(19, 19), GoBlack);
    delete shown;
    delete holder;
}

TEST_F(RecordApplyTest, AHandicapRecordFromAnotherProgramKeepsItsColours)
{
    const TRecordReadResult r = ReadGameRecord("(;SZ[19]HA[2]AB[dd][pp];W[pd];B[dp];W[qq])");
    ASSERT_TRUE(r.Ok);
    ShowRecordInGameForm(r.Record, *form);
    EXPECT_EQ(form->Board().MoveCount(), 3);
    EXPECT_EQ(form->Board().Stone(4, 4), GoBlack);
    EXPECT_EQ(form->Board().Stone(16, 16), GoBlack);
    EXPECT_EQ(form->Board().Stone(16, 4), GoWhite);
    EXPECT_EQ(form->Board().Stone(4, 16), GoBlack);
    EXPECT_EQ(form->Board().Stone(17, 17), GoWhite);
    EXPECT_EQ(form->Board().CheckConsistency(), "");
}

}  // namespace
