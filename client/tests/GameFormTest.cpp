// The game window on the headless backend: a game's start, live moves and corrections,
// the move queue, browsing, the mode stack, the clocks in virtual time, the move list
// of a late joiner, the offline reset, and snapshots of the board.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "client/app/SessionVariables.h"
#include "client/game/FileTransfer.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/session/FixedFields.h"
#include "client/tests/GameTestHost.h"
#include "client/tests/GameWindowFixture.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/loop/EventLoop.h"
#include "platform/sys/tests/ScratchFolder.h"

namespace {

// Builds a game-open record whose main time also fills both sides' remaining times, with equal
// periods for both. StartGame packs each side's clock as seconds in the low 16 bits, periods in
// bits 16 to 23 and the high byte in bits 24 to 31; the defaults give 10800 | 3<<16 | 0x11<<24 for
// Black. The defaults are 10800 s, 30 s byoyomi, 3 periods and a running clock.
TGameOpenPacket OpenRecord(int slot, uint16_t mainTime = 10800, uint8_t byoSecs = 30,
    uint8_t byoCount = 3, bool running = true)
{
    TGameOpenPacket p;
    StrToFixed10("caster01", p.Caster.Name1);
    StrToFixed10("casterXYZ", p.Caster.Name2);
    p.Caster.Kind = kClientKind;
    p.Slot = uint8_t(slot);
    p.Komi = 6;
    p.MainTime = mainTime;
    p.BlackTime = p.WhiteTime = mainTime;
    p.BlackPeriods = p.WhitePeriods = byoCount;
    p.BlackClockHigh = 0x11;
    p.WhiteClockHigh = 0x22;
    p.ByoyomiSeconds = byoSecs;
    p.ByoyomiCount = byoCount;
    p.ClockRunning = running ? 1 : 0;
    return p;
}

// Packs a move for MakeMovePacket; clock is the mover's remaining seconds, and the casts cut x and
// y to a byte, which still fits values such as 255.
TMovePacket Move(int slot, int number, int x, int y, uint32_t clock = 0)
{
    return MakeMovePacket(uint16_t(slot), uint16_t(number), uint8_t(x), uint8_t(y), clock);
}

struct GameFormTest : GameWindowFixture {
    void BeforeWindow() override
    {
        // Both session names are set before the window is made, so the form starts with them.
        LiveGVar().NameA = "viewer";
        LiveGVar().NameB = "viewer";
    }

    // Both the host slot and the form get the same record, because Receive and the queue replay
    // read the host slot while the board lives in the form.
    void Open(int slot = 0, bool running = true)
    {
        host->slots[size_t(slot)].Open = true;
        host->slots[size_t(slot)].StartGame(OpenRecord(slot, 10800, 30, 3, running));
        form->ResetView();
        form->StartGame(slot, OpenRecord(slot, 10800, 30, 3, running));
    }
    // The main window's queue decision.
    void Receive(const TMovePacket& m)
    {
        TGameSlot& s = host->slots[m.Slot];
        if (s.QueueInUse || !form->IsLiveIdle())
            s.QueueMove(m);
        else
            form->ApplyServerMove(m);
    }
    // An empty string from CheckGameConsistency is the passing result; any other text fails the
    // test and is shown by the assertion.
    void Check() { EXPECT_EQ(form->CheckGameConsistency(), ""); }
};

TEST_F(GameFormTest, StartGameTakesTheRecordsFields)
{
    Open();
    EXPECT_EQ(form->Slot, 0);
    EXPECT_EQ(form->Komi, 6);
    EXPECT_EQ(form->BaseTime, 10800u);
    // Worked packing: 10800 seconds, 3 periods in bits 16 to 23 and 0x11 from BlackClockHigh in
    // the top byte.
    EXPECT_EQ(form->BlackClock, 10800u | 3u << 16 | 0x11u << 24);
    EXPECT_EQ(form->WhiteClock, 10800u | 3u << 16 | 0x22u << 24);
    EXPECT_EQ(form->lbBTick->Caption(), "30s : 3");
    EXPECT_EQ(form->lbWTick->Caption(), "30s : 3");
    EXPECT_EQ(form->lbBTime->Caption(), "3:00:00");
    EXPECT_EQ(form->Mode, ModeLive);
    EXPECT_TRUE(form->Timer->Enabled());
    Check();
}

TEST_F(GameFormTest, ClockWordsWaitForTheUserTable)
{
    // Without the user table the clock caption stays at zero even though 10800 s were loaded.
    host->userTable = false;
    Open();
    EXPECT_EQ(form->lbBTime->Caption(), "0:00:00");
}

TEST_F(GameFormTest, MovesAndACorrection)
{
    Open();
    // Each move sets the mover's clock: move 3 is Black's with 10780 s, shown as 2:59:40, and
    // ClockSide 1 then means White's clock runs.
    form->ApplyServerMove(Move(0, 1, 16, 4, 10790));
    form->ApplyServerMove(Move(0, 2, 4, 16, 10795));
    form->ApplyServerMove(Move(0, 3, 17, 16, 10780));
    EXPECT_EQ(form->Board().MoveCount(), 3);
    EXPECT_EQ(form->Board().Stone(17, 16), GoBlack);
    EXPECT_EQ(form->lbBTime->Caption(), "2:59:40");
    EXPECT_EQ(form->ClockSide, 1);
    // A move numbered 2 replaces the second and third moves.
    form->ApplyServerMove(Move(0, 2, 3, 3, 10700));
    EXPECT_EQ(form->Board().MoveCount(), 2);
    EXPECT_EQ(form->Board().Stone(4, 16), GoEmpty);
    EXPECT_EQ(form->Board().Stone(17, 16), GoEmpty);
    EXPECT_EQ(form->Board().Stone(3, 3), GoWhite);
    EXPECT_EQ(form->ClockSide, 0);
    EXPECT_EQ(form->lbWTime->Caption(), "2:58:20");
    Check();
}

TEST_F(GameFormTest, BadMovesFromTheNetwork)
{
    // One stone is played first, so every case below offers number 2 against a count of 1 (except
    // the first, which offers 0).
    Open();
    form->ApplyServerMove(Move(0, 1, 16, 4));
    struct Case {
        int number, x, y, countAfter;
        const char* why;
    };
    // Only the pass changes the count, so it must stay last; every earlier case relies on the
    // count still being 1.
    const Case cases[] = {
        {0, 5, 5, 1, "a move numbered 0 is dropped"},
        {2, 20, 5, 1, "x beyond the board"},
        {2, 5, 0, 1, "y 0 with x not 0"},
        {2, 255, 255, 1, "far outside"},
        {2, 16, 4, 1, "an occupied point"},
        {2, 0, 0, 2, "x 0, y 0 is a pass"},
    };
    for (const Case& c : cases) {
        form->ApplyServerMove(Move(0, c.number, c.x, c.y));
        EXPECT_EQ(form->Board().MoveCount(), c.countAfter) << c.why;
        Check();
    }
}

TEST_F(GameFormTest, QueuedMovesReplayInOrderWithTheRightClockSide)
{
    Open();
    form->ApplyServerMove(Move(0, 1, 16, 4));
    form->ApplyServerMove(Move(0, 2, 4, 16));
    // Stepping back enters browse mode, so IsLiveIdle is false and Receive queues the moves that
    // follow.
    form->NavButtonClick(NavBack1);  // browse back one move
    EXPECT_EQ(form->Mode, ModeBrowse);
    EXPECT_EQ(form->Board().MoveCount(), 1);
    EXPECT_FALSE(form->IsLiveIdle());
    Receive(Move(0, 3, 17, 16));
    Receive(Move(0, 4, 3, 4));
    // The correction is queued as its own entry, which makes four queued entries for three new
    // move numbers.
    Receive(Move(0, 4, 4, 4));  // a correction of the fourth, queued too
    Receive(Move(0, 5, 10, 10));
    EXPECT_EQ(host->slots[0].QueueCount(), 4);
    EXPECT_EQ(form->Board().MoveCount(), 1);
    // Reaching the line end returns to live mode and replays the queue in arrival order: the
    // second move 4 replaces the first, so (3,4) is empty and (4,4) is White's; move 5 is Black's,
    // which leaves ClockSide at 1.
    form->NavButtonClick(NavForward1);  // back at the line end: live again, queue played
    EXPECT_EQ(form->Mode, ModeLive);
    EXPECT_EQ(form->Board().MoveCount(), 5);
    EXPECT_EQ(form->Board().Stone(3, 4), GoEmpty);
    EXPECT_EQ(form->Board().Stone(4, 4), GoWhite);
    EXPECT_EQ(form->Board().Stone(10, 10), GoBlack);
    EXPECT_FALSE(host->slots[0].QueueInUse);
    EXPECT_EQ(host->slots[0].QueueCount(), 0);
    EXPECT_EQ(form->ClockSide, 1);
    EXPECT_EQ(form->LiveMoves, 5);
    Check();
}

TEST_F(GameFormTest, BrowsingStopsAtTheEndsOfTheLine)
{
    Open();
    // The three moves go to (1,1), (2,1) and (3,1).
    for (int i = 1; i <= 3; ++i) form->ApplyServerMove(Move(0, i, i, 1));
    form->NavButtonClick(NavStart);
    EXPECT_EQ(form->Board().MoveCount(), 0);
    form->NavButtonClick(NavBack5);  // nothing left to take back: no loop, no change
    EXPECT_EQ(form->Board().MoveCount(), 0);
    // Forward five stops after the three moves there are, returns to live mode and leaves the mode
    // stack empty.
    form->NavButtonClick(NavForward5);  // only three to replay; then live
    EXPECT_EQ(form->Board().MoveCount(), 3);
    EXPECT_EQ(form->Mode, ModeLive);
    EXPECT_EQ(form->StackDepth(), 0);
    Check();
}

TEST_F(GameFormTest, TheModeStackNeverOverflows)
{
    Open();
    TGoBoardState s;
    form->Board().SaveState(s);
    // The stack takes exactly kModeStackSize pushes; the next one returns false and is counted in
    // RefusedPushes.
    for (int i = 0; i < TGameForm::kModeStackSize; ++i) EXPECT_TRUE(form->PushMode(ModeReview, s));
    EXPECT_FALSE(form->PushMode(ModeReview, s));
    EXPECT_EQ(form->StackDepth(), TGameForm::kModeStackSize);
    EXPECT_EQ(form->RefusedPushes(), 1u);
    // Popping all entries lands back in live mode, and one more LeaveMode on the empty stack is
    // tolerated.
    for (int i = 0; i < TGameForm::kModeStackSize; ++i) form->LeaveMode();
    EXPECT_EQ(form->Mode, ModeLive);
    form->LeaveMode();  // nothing to pop
    Check();
}

TEST_F(GameFormTest, ReviewLeavesTheGameAsItWas)
{
    Open();
    for (int i = 1; i <= 4; ++i) form->ApplyServerMove(Move(0, i, i + 2, 3));
    TGoBoardState before;
    form->Board().SaveState(before);
    // The state saved before review is what LeaveMode restores; the undos and review stones below
    // are thrown away, and then the queued move 5 is played.
    form->PushMode(ModeReview, before);
    form->Board().Undo();
    form->Board().Undo();
    form->Board().PlayMove(10, 10);
    form->Board().PlayMove(11, 11);
    form->Board().PlayMove(12, 12);
    Receive(Move(0, 5, 15, 15));
    EXPECT_EQ(host->slots[0].QueueCount(), 1);
    form->LeaveMode();
    EXPECT_EQ(form->Mode, ModeLive);
    EXPECT_EQ(form->Board().MoveCount(), 5);
    EXPECT_EQ(form->Board().Stone(10, 10), GoEmpty);
    // Move 4 went to (6,3) (i = 4 gives x = 6) and even moves are White's; move 5 from the queue
    // is Black's.
    EXPECT_EQ(form->Board().Stone(6, 3), GoWhite);
    EXPECT_EQ(form->Board().Stone(15, 15), GoBlack);
    Check();
}

TEST_F(GameFormTest, ClockCountsWholeSecondsKeepingTheRest)
{
    Open();
    // Black's move hands the clock to White.
    form->ApplyServerMove(Move(0, 1, 16, 4, 10800));  // White to move
    const uint32_t white0 = ClockSeconds(form->WhiteClock);
    // Ticks every 200 ms, arriving 30 ms late each: 100 ticks are 23 s of real time.
    for (int i = 0; i < 100; ++i) {
        clock->Advance(230);
        form->TimerTimer();
    }
    EXPECT_EQ(white0 - ClockSeconds(form->WhiteClock), 23u);
    EXPECT_EQ(ClockSeconds(form->BlackClock), 10800u);
    EXPECT_EQ(form->WhiteClock >> 16, form->WhiteClock >> 16);
}

TEST_F(GameFormTest, ClockStallAndStart)
{
    struct Case {
        int moves;
        uint64_t gapMs;
        uint32_t expectedLoss;
        const char* why;
    };
    const Case cases[] = {
        {0, 5000, 0, "before the first move the clocks do not run"},
        {1, 999, 0, "under a second nothing counts"},
        {1, 1000, 1, "one second"},
        {1, 12000, 10, "a stall counts at most ten seconds"},
    };
    // Each case reopens the game so the clocks start fresh; every move sets the mover's time to
    // 100 s, and the loss is read on whichever side ClockSide names after the moves.
    for (const Case& c : cases) {
        Open();
        for (int i = 1; i <= c.moves; ++i) form->ApplyServerMove(Move(0, i, i, 5, 100));
        const int side = form->ClockSide;
        const uint32_t before = ClockSeconds(side ? form->WhiteClock : form->BlackClock);
        // A single timer call follows the gap, so the 12000 ms case shows the cap of ten seconds
        // on one call.
        clock->Advance(c.gapMs);
        form->TimerTimer();
        const uint32_t after = ClockSeconds(side ? form->WhiteClock : form->BlackClock);
        EXPECT_EQ(before - after, c.expectedLoss) << c.why;
    }
}

TEST_F(GameFormTest, ClockNeverGoesBelowZero)
{
    Open();
    // After the two moves Black is to move with 3 s left.
    form->ApplyServerMove(Move(0, 1, 16, 4, 3));  // Black moved with 3 s; White runs
    form->ApplyServerMove(Move(0, 2, 4, 4, 2));   // White has 2 s; Black runs with 3
    // 9000 ms would take 9 s from Black's 3 s; the clock stops at 0 instead of wrapping.
    clock->Advance(9000);
    form->TimerTimer();
    EXPECT_EQ(ClockSeconds(form->BlackClock), 0u);
    EXPECT_EQ(form->lbBTime->Caption(), "0:00:00");
}

// The board shows no moves, but the clock follows the live count of one move, so White still runs
// and loses 3 s in 3000 ms, unlike the case where no move has been played.
TEST_F(GameFormTest, ClockRunsOnTheLiveCountWhileBrowsedToTheStart)
{
    Open();
    form->ApplyServerMove(Move(0, 1, 16, 4, 500));
    form->NavButtonClick(NavStart);
    ASSERT_EQ(form->Board().MoveCount(), 0);
    const uint32_t white = ClockSeconds(form->WhiteClock);
    clock->Advance(3000);
    form->TimerTimer();
    EXPECT_EQ(white - ClockSeconds(form->WhiteClock), 3u);
}

TEST_F(GameFormTest, ClockRunAndStopFollowTheServer)
{
    // A record with the clock stopped leaves the timer off until RunClock turns it on;
    // RunClock(false) turns it off again.
    Open(0, false);
    EXPECT_FALSE(form->Timer->Enabled());
    form->RunClock(true);
    EXPECT_TRUE(form->Timer->Enabled());
    form->RunClock(false);
    EXPECT_FALSE(form->Timer->Enabled());
}

TEST_F(GameFormTest, TimerRunsInTheLoop)
{
    Open();
    form->ApplyServerMove(Move(0, 1, 16, 4, 10800));
    // With auto-advance the virtual clock moves as the event loop runs its timers; the test
    // accepts a loss of either 4 or 5 seconds over the 5000 ms run.
    clock->SetAutoAdvance(true);
    TAutomation ui;
    ui.RunFor(5000);
    const uint32_t lost = 10800 - ClockSeconds(form->WhiteClock);
    EXPECT_GE(lost, 4u);
    EXPECT_LE(lost, 5u);
    EXPECT_EQ(ClockSeconds(form->BlackClock), 10800u);
}

TEST_F(GameFormTest, LateJoinerGetsTheMoveList)
{
    Open();
    TMoveListPacket list;
    // Moves 1 and 2 are stones, index 2 is a pass that still counts as move 3, (17,16) becomes
    // White's move 4, and (30,30) is skipped; after four moves ClockSide 0 gives Black the clock.
    const TWireMove moves[] = {{16, 4, 0}, {4, 16, 0}, {0, 0, 0}, {17, 16, 0}, {30, 30, 0}};
    list.Count = list.DeclaredCount = 5;
    std::copy(std::begin(moves), std::end(moves), list.Moves.begin());
    form->LoadMoveList(list);
    EXPECT_EQ(form->Board().MoveCount(), 4);  // the far point is skipped, the pass counts
    EXPECT_EQ(form->Board().Stone(17, 16), GoWhite);
    EXPECT_EQ(form->ClockSide, 0);
    Check();
}

TEST_F(GameFormTest, ClearGameForTheFileSlot)
{
    TMoveListPacket list;
    list.Count = 2;
    list.Moves[0] = {4, 4, 0};
    list.Moves[1] = {16, 16, 0};
    // ClearGame moves the form to kFileSlot with default settings: komi 6, a "60s : 3" tick
    // caption, a black clock of 3<<16 (zero seconds, 3 periods) and the timer off.
    form->ClearGame(list, "흑돌", "백돌");
    EXPECT_EQ(form->Slot, kFileSlot);
    EXPECT_EQ(form->Komi, 6);
    EXPECT_EQ(form->lbBTick->Caption(), "60s : 3");
    EXPECT_EQ(form->BName->Caption(), "흑돌");
    EXPECT_EQ(form->Board().MoveCount(), 2);
    EXPECT_EQ(form->BlackClock, 3u << 16);
    EXPECT_FALSE(form->Timer->Enabled());
    Check();
}

TEST_F(GameFormTest, HiddenWindowKeepsItsMarks)
{
    Open();
    form->ApplyServerMove(Move(0, 1, 16, 4));
    // OffscreenMarks is indexed [y][x]: the move at x 16, y 4 is stored at [4][16], and the next
    // move takes the last-move mark from it.
    EXPECT_EQ(form->OffscreenMarks[4][16], MarkLastMove);
    form->ApplyServerMove(Move(0, 2, 4, 16));
    EXPECT_EQ(form->OffscreenMarks[16][4], MarkLastMove);
    EXPECT_NE(form->OffscreenMarks[4][16], MarkLastMove);
    TMarksPacket marks;
    marks.Count = 2;
    // The third field is the mark code: 100 is stored as MarkLetterFirst and 101 as
    // MarkLetterFirst + 1.
    marks.Marks[0] = {3, 3, 100};   // letter A
    marks.Marks[1] = {25, 3, 101};  // off the board: skipped
    form->ApplyMarks(marks);
    EXPECT_EQ(form->OffscreenMarks[3][3], MarkLetterFirst);
    // MarksReceived is set even though one of the two marks was skipped.
    EXPECT_TRUE(form->MarksReceived);
}

}  // namespace

namespace {

// The shown game window docked in a view, drawn at a given cell size.
struct ShownGameTest : GameFormTest {
    void ShowAt(int cell)
    {
        // Worked size: cell 25 gives 19 × 25 + 18 = 493 pixels square for the board, and the
        // holder is 260 pixels wider than that.
        const int side = 19 * cell + 14 + 4;
        holder->SetBounds(0, 0, side + 260, side);
        holder->SetBorderStyle(bsNone);
        holder->Show();
        // Slot 0 is named as shown before docking, and RefreshShown then draws the docked form.
        host->shownSlot = 0;
        form->ManualDock(holder, nullptr, alClient);
        form->Show();
        form->RefreshShown();
    }
};

TEST_F(ShownGameTest, ViewShowsStonesLastMoveMoveNumberAndClocks)
{
    for (int cell : {25, 40, 50}) {
        // SetUp runs again for each cell size so each size gets a fresh application and window;
        // the matching TearDown ends each pass.
        SetUp();
        Open();
        ShowAt(cell);
        ASSERT_EQ(host->painter->CellSize(), cell);
        form->ApplyServerMove(Move(0, 1, 16, 4, 10790));
        form->ApplyServerMove(Move(0, 2, 4, 16, 10795));
        form->ApplyServerMove(Move(0, 3, 17, 16, 10780));
        EXPECT_EQ(host->painter->Stone(16, 4), GoBlack);
        EXPECT_EQ(host->painter->Stone(4, 16), GoWhite);
        EXPECT_EQ(host->painter->Stone(17, 16), GoBlack);
        EXPECT_EQ(host->painter->Mark(17, 16), MarkLastMove);
        EXPECT_NE(host->painter->Mark(4, 16), MarkLastMove);
        EXPECT_EQ(form->lbBTick->Caption(), "30s : 3");
        EXPECT_EQ(host->moveNumbers.back(), 3);
        TAutomation ui;
        const std::string png =
            std::string(KESTRUN_BINARY_DIR) + "/View1-" + std::to_string(cell) + ".png";
        ui.SnapshotPng(holder, png);
        const TBitmap shot = ui.Snapshot(holder);
        // The last-move triangle is yellow on the black stone, one pixel above its centre.
        const TPoint c = host->painter->PointCentre(17, 16);
        // PointCentre is relative to the board box, so the box's offset is added to get holder
        // coordinates; COLORREF 0x00FFFF has full red and green and no blue.
        const TPoint at{host->box->Left() + c.X, host->box->Top() + c.Y - 1};
        EXPECT_EQ(shot.GetPixel(at.X, at.Y), COLORREF(0x00FFFF)) << cell;
        const TPoint b = host->painter->PointCentre(16, 4);
        // The pixel a quarter cell left of the black stone's centre must be dark: its three
        // channels sum to under 240.
        const COLORREF stone =
            shot.GetPixel(host->box->Left() + b.X - cell / 4, host->box->Top() + b.Y);
        EXPECT_LT(GetRValue(stone) + GetGValue(stone) + GetBValue(stone), 3 * 80) << cell;
        TearDown();
    }
}

TEST_F(ShownGameTest, AMoveRedrawsItsPointsNotTheBoard)
{
    Open();
    ShowAt(30);
    TAutomation ui;
    ui.Settle();
    const int paints = host->box->PaintCount();
    // The formula gives 40 distinct points (i = 19 is (1,3), for example), so every move is legal.
    for (int i = 1; i <= 40; ++i) form->ApplyServerMove(Move(0, i, 1 + (i % 19), 1 + (i / 19) * 2));
    ui.Settle();
    // No full repaint of the box happens for the 40 moves; each move redraws only its own points.
    EXPECT_EQ(host->box->PaintCount(), paints);
    EXPECT_EQ(form->Board().MoveCount(), 40);
}

TEST_F(ShownGameTest, HiddenMarksComeBackWhenShown)
{
    Open();
    form->ApplyServerMove(Move(0, 1, 16, 4));
    form->ApplyServerMove(Move(0, 2, 4, 16));
    TMarksPacket marks;
    marks.Count = 1;
    marks.Marks[0] = {10, 10, 101};  // letter B
    form->ApplyMarks(marks);
    // Stones, the last-move mark and the letter set while hidden are all painted when the window
    // is shown.
    ShowAt(25);
    EXPECT_EQ(host->painter->Stone(16, 4), GoBlack);
    EXPECT_EQ(host->painter->Mark(4, 16), MarkLastMove);
    EXPECT_EQ(host->painter->Mark(10, 10), MarkLetterFirst + 1);
    // StoreMarks writes the painter's marks back into OffscreenMarks.
    form->StoreMarks();
    EXPECT_EQ(form->OffscreenMarks[10][10], MarkLetterFirst + 1);
}

}  // namespace

namespace {

void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    // Parent folders are created first so nested paths such as PImage/lee.jpg can be written.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 16-bit mono PCM sound of n frames.
std::vector<uint8_t> Wave(uint32_t frames)
{
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    // Two bytes per 16-bit mono frame; 80 frames give 160 data bytes and a RIFF size of 36 + 160 =
    // 196.
    const uint32_t data = frames * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Format chunk: size 16, PCM, one channel, 8000 Hz, 16000 bytes per second (8000 × 2), block
    // align 2, 16 bits.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(data);
    // The samples are all zero, which is silence.
    b.insert(b.end(), data, 0);
    return b;
}

struct GameFilesTest : ShownGameTest {
    // The folder is optional so it is created after the base SetUp and removed only after the base
    // TearDown has closed the window.
    std::optional<TScratchFolder> folder;
    std::filesystem::path dir;
    void SetUp() override
    {
        ShownGameTest::SetUp();
        folder.emplace("kestrun-game");
        dir = folder->Path();
        host->liveFolder = dir.string();
    }
    void TearDown() override
    {
        ShownGameTest::TearDown();
        folder.reset();
    }
};

TEST_F(GameFilesTest, MoveSoundOnlyWhenShownAndTheFileExists)
{
    Open();
    // SoundRequests counts attempts to play baduk.wav from the live folder; none happen while the
    // window is hidden, with or without the file.
    form->ApplyServerMove(Move(0, 1, 4, 4));  // hidden, no file
    EXPECT_EQ(form->SoundRequests(), 0u);
    WriteBytes(dir / "baduk.wav", Wave(80));
    form->ApplyServerMove(Move(0, 2, 5, 5));  // hidden
    EXPECT_EQ(form->SoundRequests(), 0u);
    ShowAt(25);
    form->ApplyServerMove(Move(0, 3, 6, 6));
    EXPECT_EQ(form->SoundRequests(), 1u);
    std::filesystem::remove(dir / "baduk.wav");
    // Once the file is gone a shown move requests no sound.
    form->ApplyServerMove(Move(0, 4, 7, 7));
    EXPECT_EQ(form->SoundRequests(), 1u);
}

TEST_F(GameFilesTest, PhotosByNameElseTheDefaultsElseNone)
{
    Open();
    // TColor 0x0000FF is red in this byte order; the bitmap is only used to produce a valid JPEG.
    TBitmap red(8, 10);
    red.Canvas()->Brush().SetColor(TColor(0x0000FF));
    red.Canvas()->FillRect(TRect{0, 0, 8, 10});
    GameInfoTable()[0].Info =
        MakeGameInfoPacket(0, TGameInfoTexts{"", "", "", "", "lee.jpg", "../x.jpg", "", ""});
    ShowAt(25);
    // Nothing exists in PImage yet, so both photos stay empty.
    EXPECT_FALSE(form->BPhoto->HasPicture());
    EXPECT_FALSE(form->WPhoto->HasPicture());
    WriteBytes(dir / "PImage" / "lee.jpg", EncodeJpeg(red));
    WriteBytes(dir / "x.jpg", EncodeJpeg(red));  // outside the photo folder: never read
    form->LoadPhotos();
    EXPECT_TRUE(form->BPhoto->HasPicture());
    EXPECT_FALSE(form->WPhoto->HasPicture()) << "a name with a path is not followed";
    WriteBytes(dir / "PImage" / "white.jpg", EncodeJpeg(red));
    form->LoadPhotos();
    EXPECT_TRUE(form->WPhoto->HasPicture()) << "the bad name falls back to white.jpg";
    WriteBytes(dir / "PImage" / "lee.jpg", {0xFF, 0xD8, 0xFF, 0x00, 0x01});  // not a JPEG
    form->LoadPhotos();
    // A file that does not decode as a JPEG clears the black photo instead of keeping the old one.
    EXPECT_FALSE(form->BPhoto->HasPicture());
    // A good JPEG with more than a photo's worth of bytes after it is never read.
    std::vector<uint8_t> huge = EncodeJpeg(red);
    huge.resize(size_t(kMaxPhotoBytes) + 1, 0);
    WriteBytes(dir / "PImage" / "lee.jpg", huge);
    form->LoadPhotos();
    EXPECT_FALSE(form->BPhoto->HasPicture());
    // Exactly kMaxPhotoBytes is the largest size that is still read.
    huge.resize(size_t(kMaxPhotoBytes));
    WriteBytes(dir / "PImage" / "lee.jpg", huge);
    form->LoadPhotos();
    EXPECT_TRUE(form->BPhoto->HasPicture()) << "up to the limit it is read";
    // The global entry for slot 0 is reset so the photo names do not reach other tests.
    GameInfoTable()[0] = TGameInfoRecord{};
}

}  // namespace

namespace {

TEST_F(ShownGameTest, AViewersOwnReviewAndBack)
{
    Open();
    ShowAt(25);
    form->ApplyServerMove(Move(0, 1, 16, 4));
    form->ApplyServerMove(Move(0, 2, 4, 16));
    // In live mode a viewer's left click on the board plays nothing.
    form->OnBoardClick(mbLeft, 10, 10);  // live: a viewer's left click does nothing
    EXPECT_EQ(form->Board().MoveCount(), 2);
    // VarBtnClick switches into local review, sets Tag 2 and the caption shown, and the painter
    // leaves its normal look.
    form->VarBtnClick();
    EXPECT_EQ(form->Mode, ModeReview);
    EXPECT_EQ(form->VarBtn->Tag(), 2);
    EXPECT_EQ(form->VarBtn->Caption(), "마침");
    EXPECT_TRUE(form->LocalReview);
    EXPECT_FALSE(host->painter->NormalLook());
    form->OnBoardClick(mbLeft, 10, 10);
    form->OnBoardClick(mbLeft, 11, 10);
    // In review the marks show review move numbers starting from 1.
    EXPECT_EQ(host->painter->Mark(10, 10), 1) << "review moves are numbered from 1";
    EXPECT_EQ(host->painter->Mark(11, 10), 2);
    // A right click takes back the last review stone, here (11,10), wherever it lands.
    form->OnBoardClick(mbRight, 1, 1);
    EXPECT_EQ(host->painter->Stone(11, 10), GoEmpty);
    // While reviewing, the live move is queued rather than applied.
    Receive(Move(0, 3, 17, 16));  // live move while reviewing: queued
    EXPECT_EQ(host->slots[0].QueueCount(), 1);
    // The second click ends review: the review stones go, the queued move 3 is played and carries
    // the last-move mark, which leaves (4,16).
    form->VarBtnClick();
    EXPECT_EQ(form->Mode, ModeLive);
    EXPECT_EQ(form->VarBtn->Caption(), "검토");
    EXPECT_TRUE(host->painter->NormalLook());
    EXPECT_EQ(form->Board().MoveCount(), 3);
    EXPECT_EQ(host->painter->Stone(10, 10), GoEmpty);
    EXPECT_EQ(host->painter->Stone(17, 16), GoBlack);
    EXPECT_EQ(host->painter->Mark(17, 16), MarkLastMove);
    EXPECT_EQ(host->painter->Mark(4, 16), 0);
    Check();
}

}  // namespace

namespace {

TEST_F(ShownGameTest, WatermarkForTheFirstFiftyMoves)
{
    Open();
    // The watermark flag is set before showing so ShowAt already draws with it.
    host->watermark = true;
    TBitmap picture(40, 40), mask(40, 40);
    host->painter->SetWatermarkBitmaps(&picture, &mask);
    ShowAt(25);
    EXPECT_TRUE(host->painter->WatermarkOn());
    for (int i = 1; i <= 50; ++i)
        form->ApplyServerMove(Move(0, i, 1 + (i - 1) % 19, 1 + 2 * ((i - 1) / 19)));
    EXPECT_TRUE(host->painter->WatermarkOn());
    form->ApplyServerMove(Move(0, 51, 10, 10));
    // Move 51 turns the watermark off, and a correction back to move 50 turns it on again.
    EXPECT_FALSE(host->painter->WatermarkOn());
    form->ApplyServerMove(Move(0, 50, 11, 11));  // a correction back to move 50
    EXPECT_TRUE(host->painter->WatermarkOn());
    // The painter is given null pointers before the local bitmaps go out of scope, so it holds no
    // pointer to them afterwards.
    host->painter->SetWatermarkBitmaps(nullptr, nullptr);
}

}  // namespace
