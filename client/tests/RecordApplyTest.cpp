// A read record in slot 4's game window and notes, and the game window's record save:
// long records, passes, the slot's note capacity, the files and the failure notice.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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
#include "client/tests/RecordGoldenSupport.h"
#include "platform/backend/Headless.h"
#include "platform/sys/Locale.h"
#include "platform/loop/EventLoop.h"
#include "platform/sys/tests/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh application on the headless backend, an empty set of session variables, a
// game window on its own test host, and a scratch folder as the working directory.
struct RecordApplyTest : ::testing::Test {
    std::unique_ptr<TGameTestHost> host;
    TGameForm* form = nullptr;
    std::string dir;
    fs::path oldCwd;

    void SetUp() override
    {
        // The window is created on the application, so the application is reset first to leave
        // nothing from an earlier test.
        ResetApplicationForTests();
        UseHeadlessBackend().Reset();
        LiveGVar().Clear();
        host = std::make_unique<TGameTestHost>();
        form = new TGameForm(Application(), host.get());
        dir = MakeScratchFolder("kestrun-record-apply");
        oldCwd = fs::current_path();
        // The working directory is switched to the scratch folder because the save writes its SGF
        // file there, beside the given folder rather than in it (see the save test).
        fs::current_path(dir);
    }
    void TearDown() override
    {
        // The application is reset before host.reset(), so what it still holds is cleared while
        // the host given to the window still exists.
        ResetApplicationForTests();
        host.reset();
        std::error_code ec;
        // The error_code overload keeps a failed restore from throwing during teardown. The empty
        // check covers a SetUp that stopped before it saved the old directory. The directory is
        // left before the folder is removed.
        if (!oldCwd.empty()) fs::current_path(oldCwd, ec);
        RemoveScratchFolder(dir);
    }
};

TEST_F(RecordApplyTest, LongRecordIsPlayedWhole)
{
    // More moves than one move list carries: passes at first, then a few stones.
    std::string text = "(;PB[Black]PW[White]";
    // Entry i = 0 is Black, so the 440 passes alternate B, W, … W. The three stones after them
    // then fall to Black, White, Black: 440 + 3 = 443 moves in all.
    for (int i = 0; i < 440; ++i) text += i % 2 ? ";W[]" : ";B[]";
    text += ";B[pd];W[dp];B[pp]";
    text += ")";
    const TRecordReadResult r = ReadGameRecord(text);
    ASSERT_TRUE(r.Ok);
    ShowRecordInGameForm(r.Record, *form);
    EXPECT_EQ(form->Board().MoveCount(), 443);
    // SGF letters count from a = 1, so "pd" is (16, 4), "dp" is (4, 16) and "pp" is (16, 16).
    EXPECT_EQ(form->Board().Stone(16, 4), GoBlack);
    EXPECT_EQ(form->Board().Stone(4, 16), GoWhite);
    EXPECT_EQ(form->Board().Stone(16, 16), GoBlack);
    EXPECT_EQ(form->BName->Text(), "Black");
    EXPECT_EQ(form->WName->Text(), "White");
    // A game shown from a record goes to the file slot, whatever slot the window had.
    EXPECT_EQ(form->Slot, kFileSlot);
    EXPECT_EQ(form->Board().CheckConsistency(), "");
}

TEST_F(RecordApplyTest, PassesKeepTheColours)
{
    // Each of the three White entries counts as one of the 7 moves without covering a Black point,
    // so the four Black stones keep their colour.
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
    // The second record has a name but no moves, so it must empty the board that the first one
    // left while still taking the name.
    ShowRecordInGameForm(ReadGameRecord("(;PB[x])").Record, *form);
    EXPECT_EQ(form->Board().MoveCount(), 0);
    EXPECT_EQ(form->BName->Text(), "x");
}

TEST_F(RecordApplyTest, NotesFillTheSlotUpToItsCapacity)
{
    TGameRecord record;
    // Five more notes than the slot holds. The slot also has an old note of its own, so the result
    // shows both the cut at capacity and the replacement of what was there.
    for (int i = 0; i < TGameSlot::kNoteCapacity + 5; ++i)
        record.Notes.push_back({"n", i, RecordNoteComment});
    TGameSlot& slot = host->slots[kFileSlot];
    slot.AddNote("old", 1, NoteComment);
    EXPECT_EQ(PutRecordNotes(record, slot), TGameSlot::kNoteCapacity);
    EXPECT_EQ(slot.NoteCount(), TGameSlot::kNoteCapacity);
    // The first note being "n" shows that the old note did not survive the put.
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
    // The game opens in slot 2 with its komi and times. These values must come back through
    // GameInfoForRecord into the saved files.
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

    // The Txt file lands in the given folder and the SGF in the working directory. canonical() is
    // used because the SGF path may be spelt differently from dir + "/" + stem.
    const TSaveRecordResult r = SaveGameRecord(*form, slot, info, dir + "/live", 2);
    ASSERT_TRUE(r.Ok) << r.Error;
    const std::string stem = RecordFileStem(TodayShortDate(), 2, 2);
    EXPECT_EQ(r.TxtPath, dir + "/live/" + stem + ".Txt");
    EXPECT_EQ(fs::canonical(r.SgfPath), fs::canonical(dir + "/" + stem + ".SGF"));
    const TRecordGameInfo expected = GameInfoForRecord(*form, info);
    EXPECT_EQ(expected.Title, "결승");
    EXPECT_EQ(expected.Komi, 6);
    EXPECT_EQ(expected.BaseTime, 3600u);
    // The files must match byte for byte what the writers produce from the same board, info and
    // notes with the same date.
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
    // Clearing the notice first means the one checked afterwards can only come from this save.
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
    // The second host reports the file slot as shown. RefreshShown then makes its painter follow
    // the game of that slot.
    shownHost.shownSlot = kFileSlot;
    const TRecordReadResult r = ReadGameRecord("(;GM[1]FF[4]SZ[13];B[la];W[ma];B[mb])");
    ASSERT_TRUE(r.Ok);
    ShowRecordInGameForm(r.Record, *shown);
    EXPECT_EQ(shown->Board().BoardSize(), 13);
    // "la" puts Black at (12, 1) and "mb" at (13, 2). These are the only two neighbours of White's
    // corner stone at (13, 1), so that stone is taken.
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
    // The two AB stones are setup, not moves, so only W, B, W count. White moves first here, yet
    // each stone keeps the colour the record gives it.
    EXPECT_EQ(form->Board().MoveCount(), 3);
    EXPECT_EQ(form->Board().Stone(4, 4), GoBlack);
    EXPECT_EQ(form->Board().Stone(16, 16), GoBlack);
    EXPECT_EQ(form->Board().Stone(16, 4), GoWhite);
    EXPECT_EQ(form->Board().Stone(4, 16), GoBlack);
    EXPECT_EQ(form->Board().Stone(17, 17), GoWhite);
    EXPECT_EQ(form->Board().CheckConsistency(), "");
}

}  // namespace

namespace {

// What the reader and the game window make of a record, as text: header, setup, moves
// and notes as read, then the window's moves with their colours and its final stones.
std::string DescribeOpened(const TGameRecord& r, const TGoBoard& shown)
{
    std::ostringstream s;
    s << "title " << r.Title << "\ndate " << r.Date << "\nplace " << r.Place << "\nblack "
      << r.Black << "\nwhite " << r.White << "\nresult " << r.Result << "\nsize " << r.Size
      << " handicap " << r.Handicap << " first " << int(r.FirstColour) << "\nsetup";
    // "BW" is indexed by the record's colour value, and ".XO" below by the board's stone value.
    // Both strings must stay in step with those numberings.
    for (const TRecordStone& st : r.Setup) s << ' ' << "BW"[st.Colour] << st.X << ',' << st.Y;
    s << "\nmoves";
    for (const TRecordMove& m : r.Moves) s << ' ' << "BW"[m.Colour] << m.X << ',' << m.Y;
    s << "\ndropped " << r.DroppedMoves << ' ' << r.DroppedNotes << '\n';
    for (const TRecordNote& n : r.Notes)
        s << "note " << n.MoveNumber << ' ' << n.Type << ' ' << n.Text << '\n';
    s << "window " << shown.MoveCount() << " moves, handicap " << shown.HandicapCount() << '\n';
    // Move records are numbered from 1, so the loop runs up to and including MoveCount().
    for (int32_t i = 1; i <= shown.MoveCount(); ++i) {
        const TMoveRecord& m = shown.MoveRecord(i);
        s << (m.Colour == GoBlack ? 'B' : 'W') << m.X << ',' << m.Y << ' ';
    }
    s << '\n';
    for (int y = 1; y <= shown.BoardSize(); ++y) {
        for (int x = 1; x <= shown.BoardSize(); ++x) s << ".XO"[shown.Stone(x, y)];
        s << '\n';
    }
    return s.str();
}

// Live games as a caster saves them: the game window's board after the game's opening
// and its moves, the slot's notes; the files, and how they open again, are what they
// always were.
TEST_F(RecordApplyTest, OwnRecordsAreWrittenAndOpenAsTheyAlwaysWere)
{
    struct Game {
        const char* Name;
        uint8_t Handicap;
        std::vector<std::pair<int, int>> Moves;  // 0, 0 a pass
    };
    const Game games[] = {
        {"even", 0,
            {{16, 4}, {4, 16}, {0, 0}, {16, 16}, {4, 4}, {17, 6}, {6, 17}, {3, 14}, {2, 2}, {3, 2},
                {2, 3}, {1, 2}, {3, 3}}},
        {"handicap2", 2, {{16, 3}, {14, 3}, {17, 5}, {3, 4}, {10, 10}}},
        {"handicap3", 3, {{17, 16}, {16, 17}, {3, 16}, {0, 0}, {4, 3}, {5, 3}}},
        {"handicap9", 9, {{3, 3}, {3, 4}, {4, 3}}},
    };
    for (const Game& g : games) {
        SCOPED_TRACE(g.Name);
        TGameOpenPacket open;
        open.Slot = 1;
        open.Handicap = g.Handicap;
        // Handicap games open with no komi and even games with 6. The read-back check at the end
        // expects exactly these values.
        open.Komi = g.Handicap ? 0 : 6;
        open.MainTime = 3600;
        open.ByoyomiSeconds = 30;
        open.ByoyomiCount = 3;
        // The same window plays all four games, so each one starts from a reset view.
        form->ResetView();
        form->StartGame(1, open);
        for (const auto& [x, y] : g.Moves) {
            const int32_t before = form->Board().MoveCount();
            if (x == 0)
                form->Board().Pass();
            else
                form->Board().PlayMove(x, y);
            // A rejected move would shift every later move and spoil the goldens. The loop stops
            // at the first one and names it.
            ASSERT_EQ(form->Board().MoveCount(), before + 1) << x << "," << y;
        }
        TGameSlot& slot = host->slots[1];
        // The slot is shared by the loop, so each game's notes start from empty. They include ]
        // and \, which the SGF text must escape.
        slot.ClearNotes();
        slot.AddNote("[0] 대국 전 [해설]", 0, NoteComment);
        slot.AddNote("[1] 첫 수 ] \\ 괄호", 1, NoteComment);
        slot.AddNote("ADABKK\\!ABDDXC\\!참고도", 3, NoteDiagram);
        slot.AddNote("[3] after the diagram", 3, NoteComment);
        TGameInfoRecord info;
        StrToFixed80("제1회 케스트런배 결승", info.Info.Title);
        StrToFixed20("이세돌", info.Info.BlackName);
        StrToFixed20("조훈현", info.Info.WhiteName);
        const TRecordGameInfo gameInfo = GameInfoForRecord(*form, info);
        const std::string sgf = RecordFileBytes(
            GameRecordToSGF(form->Board(), gameInfo, SlotNotes(slot), "2026-12-12"));
        ExpectRecordGolden("own/" + std::string(g.Name) + ".SGF", sgf);
        ExpectRecordGolden("own/" + std::string(g.Name) + ".Txt",
            RecordFileBytes(
                GameRecordToTxt(form->Board(), gameInfo, SlotNotes(slot), "2026-12-12")));

        // Opened from the golden file, as a user opens a saved record.
        const TRecordReadResult r =
            ReadGameRecordFile(RecordGoldenPath("own/" + std::string(g.Name) + ".SGF"));
        ASSERT_TRUE(r.Ok) << r.Error;
        // Komi and the three time values must survive the SGF round trip into the read settings.
        EXPECT_EQ(r.Record.Settings, (TRecordSettings{open.Komi, 3600, 30, 3}));
        ShowRecordInGameForm(r.Record, *form);
        ExpectRecordGolden(
            "own/" + std::string(g.Name) + ".opened", DescribeOpened(r.Record, form->Board()));
        // The window holds what the game was saved with.
        EXPECT_EQ((std::vector<uint32_t>{
                      form->Komi, form->BaseTime, form->ByoyomiSeconds, form->ByoyomiCount}),
            (std::vector<uint32_t>{open.Komi, 3600, 30, 3}));
    }
}

// The records the client has always opened (the historical games, GNU Go's self-play games
// and the writer's golden) open exactly as before.
TEST_F(RecordApplyTest, FixtureRecordsOpenAsTheyAlwaysDid)
{
    std::vector<fs::path> paths = {RecordGoldenPath("scripted.SGF")};
    for (const char* folder :
        {KESTRUN_HISTORICAL_GAMES, KESTRUN_SOURCE_DIR "/tools/gnugo-games/games"}) {
        // Only files whose extension is exactly ".sgf" in lowercase are picked up. The writer's
        // golden is added by name above.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".sgf") paths.push_back(e.path());
    }
    // Directory order is not fixed, so sorting by file name keeps the lines of the golden in a
    // stable order.
    std::sort(paths.begin(), paths.end(),
        [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    std::string all;
    for (const fs::path& p : paths) {
        const TRecordReadResult r = ReadGameRecordFile(p.string());
        // The first record that fails to read stops the test and names its file.
        ASSERT_TRUE(r.Ok) << p << ": " << r.Error;
        ShowRecordInGameForm(r.Record, *form);
        // A digest keeps the golden small; a difference names its file.
        uint64_t digest = 14695981039346656037ull;
        // Each byte of the description is XORed in and then multiplied, wrapping in 64 bits. Any
        // change to the description changes that file's number.
        for (const char c : DescribeOpened(r.Record, form->Board()))
            digest = (digest ^ uint8_t(c)) * 1099511628211ull;
        all += p.filename().string() + ": " + std::to_string(r.Record.Moves.size()) + " moves, " +
            std::to_string(r.Record.Notes.size()) + " notes, " + r.Record.Black + " - " +
            r.Record.White + ", " + std::to_string(digest) + "\n";
    }
    ExpectRecordGolden("own/fixtures.opened", all);
}

}  // namespace

namespace {

// A record shown in View5 and saved from there reads back to the position shown.
TEST_F(RecordApplyTest, ARecordSavedFromView5ReadsBackToItsPosition)
{
    // The cases include handicap without setup stones, setup by AB/AW, White moving first, two
    // Black moves in a row, a second move on an occupied point, a setup-only record with PL, and
    // HA together with AB.
    const char* records[] = {
        "(;HA[3];W[qd];B[oc];W[pp])",
        "(;GM[1]SZ[19]AB[dd][pp][jj]AW[dp][pd];W[qn];B[nq];W[qq])",
        "(;W[pd];B[dp];W[dd];B[pp])",
        "(;B[pd];W[dp];B[nc];B[jj];W[jd])",
        "(;B[dd];W[dd];B[pp];W[dp])",
        "(;SZ[13]AB[dd]AW[jj]PL[W])",
        "(;HA[3]AB[pd][dp][dd];W[qq];B[dq])",
    };
    fs::create_directory(dir + "/live");
    for (const char* text : records) {
        SCOPED_TRACE(text);
        const TRecordReadResult r = ReadGameRecord(text);
        ASSERT_TRUE(r.Ok) << r.Error;
        TGameSlot& slot = host->slots[kFileSlot];
        // The notes go into the file slot first so the save below writes them as well.
        PutRecordNotes(r.Record, slot);
        ShowRecordInGameForm(r.Record, *form);
        TGoBoardState shown;
        // The position is saved before anything else happens, because showing the read-back record
        // replaces the window's board.
        form->Board().SaveState(shown);

        const TSaveRecordResult saved =
            SaveGameRecord(*form, slot, TGameInfoRecord{}, dir + "/live", 2);
        ASSERT_TRUE(saved.Ok) << saved.Error;
        const TRecordReadResult back = ReadGameRecordFile(saved.SgfPath);
        ASSERT_TRUE(back.Ok) << back.Error;
        ShowRecordInGameForm(back.Record, *form);
        const TGoBoard& again = form->Board();
        EXPECT_EQ(again.Stones(), shown.Stones);
        EXPECT_EQ(again.MoveCount(), shown.MoveCount);
        EXPECT_EQ(again.HandicapCount(), shown.HandicapCount);
        EXPECT_EQ(again.SideToMove(), shown.SideToMove);
        // The saved state's Moves are indexed by move number, so element 0 is skipped.
        for (int32_t n = 1; n <= shown.MoveCount; ++n)
            EXPECT_EQ(again.MoveRecord(n), shown.Moves[size_t(n)]) << "move " << n;
    }
}

}  // namespace
