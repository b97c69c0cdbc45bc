// What a user does in a game window: the board's click rules, navigation at the line
// ends, the commentators' review through the server's echo, marks, reference diagrams
// sent and read back, the evaluation popup and the tool buttons.
#include <gtest/gtest.h>

#include <memory>

#include "SessionTestSupport.h"
#include "client/app/SessionVariables.h"
#include "client/app/ShowNotify.h"
#include "client/game/ClickRules.h"
#include "client/game/CommentaryPanel.h"
#include "client/game/DiagramForm.h"
#include "client/game/DiagramText.h"
#include "client/game/EvalPopup.h"
#include "client/game/GameForm.h"
#include "controls/Splitter.h"
#include "controls/SpeedButton.h"
#include "client/tests/GameTestHost.h"
#include "client/tests/GameWindowFixture.h"
#include "client/session/FixedFields.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/core/TextCodec.h"
#include "platform/loop/EventLoop.h"

namespace {

// Short names for the three modes keep each row of the click tables below on one line.
constexpr uint8_t L = ModeLive, B = ModeBrowse, R = ModeReview;

// ---- the click rules --------------------------------------------------------------------

TEST(ClickRules, FirstRuleThatAppliesIsTaken)
{
    using A = TClickAction;
    // One row: the click context that BoardClickAction reads, plus the action it must return for
    // it.
    struct Case {
        uint8_t mode;
        bool caster, commentator, markMode, localReview, legal;
        int moves;
        TMouseButton button;
        A action;
    };
    // The rows show the priority: a viewer acts only with a local review, by browsing or by
    // playing and undoing; a commentator's mark mode wins in every mode and for either button; in
    // review a commentator steps the shared review, and a step back with no moves is None. A
    // caster moves only on a legal point and steps back with the right button. For a caster who is
    // also a commentator, marks come first and the review step wins over the caster move. The
    // middle button is None in every row that uses it.
    const Case cases[] = {
        // viewers
        {L, false, false, false, false, false, 10, mbLeft, A::None},
        {L, false, false, false, false, false, 10, mbRight, A::EnterBrowse},
        {B, false, false, false, true, false, 10, mbLeft, A::BrowseForward},
        {B, false, false, false, true, false, 10, mbRight, A::BrowseBack},
        {R, false, false, false, true, false, 10, mbLeft, A::LocalPlay},
        {R, false, false, false, true, false, 10, mbRight, A::LocalUndo},
        {R, false, false, false, false, false, 10, mbLeft, A::None},
        {L, false, false, false, false, false, 10, mbMiddle, A::None},
        // commentators
        {L, false, true, false, false, false, 10, mbLeft, A::None},
        {L, false, true, false, false, false, 10, mbRight, A::EnterBrowse},
        {L, false, true, true, false, false, 10, mbLeft, A::ToggleMark},
        {B, false, true, true, false, false, 10, mbRight, A::ToggleMark},
        {R, false, true, true, false, false, 10, mbLeft, A::ToggleMark},
        {R, false, true, false, false, false, 10, mbLeft, A::ReviewStepAdd},
        {R, false, true, false, false, false, 10, mbRight, A::ReviewStepBack},
        {R, false, true, false, false, false, 0, mbRight, A::None},
        // the caster, in any mode
        {L, true, false, false, false, true, 10, mbLeft, A::CasterMove},
        {L, true, false, false, false, false, 10, mbLeft, A::None},
        {B, true, false, false, false, true, 10, mbLeft, A::CasterMove},
        {L, true, false, false, false, false, 10, mbRight, A::CasterBack},
        {B, true, false, false, false, false, 10, mbMiddle, A::None},
        // the caster who is also a commentator: marks first, and steps in the shared review
        {L, true, true, false, false, true, 10, mbLeft, A::CasterMove},
        {L, true, true, true, false, true, 10, mbLeft, A::ToggleMark},
        {R, true, true, false, false, true, 10, mbLeft, A::ReviewStepAdd},
        {R, true, true, false, false, false, 10, mbRight, A::ReviewStepBack},
        {R, true, true, true, false, true, 10, mbLeft, A::ToggleMark},
    };
    // A fresh context for each row, so no field carries over from the row before.
    for (const Case& c : cases) {
        TClickContext ctx;
        ctx.Mode = c.mode;
        ctx.Caster = c.caster;
        ctx.Commentator = c.commentator;
        ctx.MarkMode = c.markMode;
        ctx.LocalReview = c.localReview;
        ctx.Legal = c.legal;
        ctx.MoveCount = c.moves;
        ctx.Button = c.button;
        // The mode and the button are cast to int so a uint8_t mode prints as a number, not as a
        // raw character.
        EXPECT_EQ(BoardClickAction(ctx), c.action)
            << "mode " << int(c.mode) << " caster " << c.caster << " commentator " << c.commentator
            << " mark " << c.markMode << " button " << int(c.button);
    }
}

// ---- diagram texts and links --------------------------------------------------------------

TEST(DiagramText, LinkNumbers)
{
    // The link number is the part after the dash: "reference 12-3" gives 3 and "reference 37-2"
    // gives 2.
    EXPECT_EQ(DiagramLinkNumber("reference 12-3"), 3);
    EXPECT_EQ(DiagramLinkNumber("reference 37-2"), 2);
    // Each form is rejected: a missing or empty part, a leading dash, a second dash, a non-digit
    // on either side, a capital R, no numbers at all, and a number with more digits than a 32-bit
    // int can hold.
    for (const char* bad : {"reference 12", "reference 12-", "reference -3", "reference 12-3-4",
             "reference 1a-3", "reference 12-x", "reference", "reference ", "Reference 12-3",
             "reference 12-99999999999"})
        EXPECT_FALSE(DiagramLinkNumber(bad).has_value()) << bad;
}

TEST(DiagramText, OnlyTheCommentIsCutAndNeverMidCharacter)
{
    // The composed text is the variation, the labels and the comment, joined by a backslash and an
    // exclamation mark.
    const std::string variation = "AMABDD", labels = "ABDDXA";
    EXPECT_EQ(ComposeDiagramText(variation, labels, "좋은 수"), "AMABDD\\!ABDDXA\\!좋은 수");
    // 1500 Hangul syllables take two CP949 bytes each, so the comment alone is far longer than one
    // message.
    std::string longComment;
    for (int i = 0; i < 1500; ++i) longComment += "한";
    const std::optional<std::string> cut = ComposeDiagramText(variation, labels, longComment);
    ASSERT_TRUE(cut.has_value());
    // The limit applies to the CP949 form that goes on the wire, so the length is checked after
    // conversion.
    const std::string cp949 = Utf8ToCp949(*cut);
    EXPECT_LE(cp949.size(), kMaxDiagramText);
    // At most one byte short: a two-byte character that would cross the limit is dropped whole,
    // never split.
    EXPECT_GE(cp949.size(), kMaxDiagramText - 1);
    // The two codes and both separators come through untouched; the 16 characters are 6 + 2 + 6 +
    // 2.
    EXPECT_EQ(cut->substr(0, 16), "AMABDD\\!ABDDXA\\!");
    // Valid UTF-8 shows that no character was cut in half on the way back from CP949.
    EXPECT_TRUE(IsValidUtf8(*cut));
    // Codes alone longer than a message: nothing to send.
    EXPECT_FALSE(ComposeDiagramText(std::string(2050, 'A'), "AA", "x").has_value());
}

TEST(DiagramText, ParseChecksEveryCountAndPoint)
{
    // One row: the code, whether it parses, and how many moves and labels it keeps.
    struct Case {
        const char* code;
        bool valid;
        size_t moves, labels;
    };
    // A wrong move count or a bad point makes the whole code invalid, with no moves kept. A bad
    // label, such as one whose mark is not a letter, one on column 0 or one that is announced but
    // missing, only drops the labels, and the diagram stays valid.
    const Case cases[] = {
        {"AMABDD\\!ABDDXC\\!note", true, 1, 1},  // s 12, one move, label A at (3, 3)
        {"AMACDDEE\\!AA\\!", true, 2, 0},
        {"AMAB", false, 0, 0},               // one move announced, none given
        {"AMACDD\\!AA\\!", false, 0, 0},     // two announced, one given
        {"AAABDD\\!AA\\!", false, 0, 0},     // s = 0
        {"AMABZZ\\!AA\\!", false, 0, 0},     // a point beyond 19
        {"AMABAA\\!AA\\!", true, 1, 0},      // a pass
        {"AMABDD\\!ABDDZA\\!", true, 1, 0},  // mark 650: not a letter
        {"AMABDD\\!ABADXC\\!", true, 1, 0},  // label on column 0
        {"AMABDD\\!ACDDXC\\!", true, 1, 0},  // two labels announced, one given
        {"AM", false, 0, 0},
        {"", false, 0, 0},
    };
    // Every row checks all three results, so a parse that reports valid but keeps the wrong counts
    // still fails.
    for (const Case& c : cases) {
        const TDiagramCode d = ParseDiagramCode(c.code);
        EXPECT_EQ(d.Valid, c.valid) << c.code;
        EXPECT_EQ(d.Moves.size(), c.moves) << c.code;
        EXPECT_EQ(d.Labels.size(), c.labels) << c.code;
    }
    // A separate parse checks what the counts don't show: the first number, the comment after the
    // second separator and the label's mark value.
    const TDiagramCode d = ParseDiagramCode("AMABDD\\!ABDDXZ\\!note");
    EXPECT_EQ(d.First, 12);
    EXPECT_EQ(d.Comment, "note");
    ASSERT_EQ(d.Labels.size(), 1u);
    EXPECT_EQ(d.Labels[0].Mark, 623);
}

// ---- the game window -------------------------------------------------------------------

TGameOpenPacket OpenRecord(int slot, uint8_t handicap = 0)
{
    // A game-open record for the given slot. Login names that match its two caster names, or
    // variants of them, decide the role in the tests below.
    TGameOpenPacket p;
    StrToFixed10("caster01", p.Caster.Name1);
    StrToFixed10("casterXYZ", p.Caster.Name2);
    p.Caster.Kind = kClientKind;
    p.Slot = uint8_t(slot);
    p.Handicap = handicap;
    // One hour of main time for each side, 30-second byoyomi with three periods, and the clock
    // running.
    p.MainTime = p.BlackTime = p.WhiteTime = 3600;
    p.ByoyomiSeconds = 30;
    p.ByoyomiCount = 3;
    p.ClockRunning = 1;
    return p;
}

// Every message the session sent, one vector per message.
std::vector<std::vector<uint8_t>> Messages(const FakeSessionSocket& socket)
{
    // The fake socket keeps one flat byte stream, and this splits it using each header's size.
    std::vector<std::vector<uint8_t>> out;
    size_t at = 0;
    while (at + 4 <= socket.Sent.size()) {
        // The size is little-endian in bytes 2 and 3 and includes the header: bytes 12 and 0 give
        // 12, so the next message starts 12 bytes on.
        const size_t size = socket.Sent[at + 2] | socket.Sent[at + 3] << 8;
        // A size under 4 would never advance, and one past the end would read beyond what was
        // sent, so either one stops the split.
        if (size < 4 || at + size > socket.Sent.size()) break;
        out.emplace_back(socket.Sent.begin() + long(at), socket.Sent.begin() + long(at + size));
        at += size;
    }
    return out;
}

// The newest sent message, decoded as TRecord. The test fails if nothing was sent or if the last
// message doesn't decode, and a value-initialised record comes back in that case. Call it right
// after the action being checked.
template <class TRecord> TRecord Last(const FakeSessionSocket& socket)
{
    TRecord r{};
    const auto all = Messages(socket);
    EXPECT_FALSE(all.empty());
    if (!all.empty()) {
        EXPECT_TRUE(Decode(all.back(), r));
    }
    return r;
}

// A game window whose session writes to a fake socket, so every message it sends can be read back
// and decoded.
struct GameActions : GameWindowFixture {
    FakeSessionSocket socket;
    std::unique_ptr<TSession> session;

    void BeforeWindow() override
    {
        // The session is connected and handed to the host with slot 0 shown, so the window's
        // actions actually send.
        session = std::make_unique<TSession>(&socket);
        session->SetConnected(true);
        host->session = session.get();
        host->shownSlot = 0;
    }
    void TearDown() override
    {
        // The base teardown runs first, so the session is still alive while the window is torn
        // down.
        GameWindowFixture::TearDown();
        session.reset();
    }
    // As the viewer ("viewer"), a commentator (the caster's second name with "c"), the
    // diagram commentator ("d") or the caster.
    void Login(const std::string& nameA, const std::string& nameB)
    {
        // Roles come from these names compared against the open record's caster names; nothing
        // else is set.
        LiveGVar().NameA = nameA;
        LiveGVar().NameB = nameB;
    }
    // Host slot 0 and the form are started from the same record, then the first `moves` points are
    // played as server moves numbered from 1.
    void Open(int moves = 0, uint8_t handicap = 0)
    {
        host->slots[0].Open = true;
        host->slots[0].StartGame(OpenRecord(0, handicap));
        form->ResetView();
        form->StartGame(0, OpenRecord(0, handicap));
        form->RefreshShown();
        // Twelve points, so `moves` must not exceed 12.
        static const int pts[][2] = {{16, 4}, {4, 16}, {17, 16}, {4, 4}, {16, 17}, {3, 10}, {10, 3},
            {10, 17}, {17, 10}, {10, 10}, {6, 6}, {14, 14}};
        for (int i = 0; i < moves; ++i)
            form->ApplyServerMove(
                MakeMovePacket(0, uint16_t(i + 1), uint8_t(pts[i][0]), uint8_t(pts[i][1]), 3600));
    }
    // A review step from this user's own tag. In the tests below, kind 0 starts the review, 1 adds
    // a move, 3 jumps and 5 ends it.
    TReviewStepPacket Step(int first, int move, int x, int y, int kind)
    {
        return MakeReviewStepPacket(0, LiveGVar().OwnTag, uint16_t(first), uint16_t(move),
            uint8_t(x), uint8_t(y), uint8_t(kind));
    }
    // An empty string means the window found nothing inconsistent.
    void Check() { EXPECT_EQ(form->CheckGameConsistency(), ""); }
};

TEST_F(GameActions, BrowsingStopsAtTheLineEndsAndReturnsToLive)
{
    Login("viewer01", "viewer01");
    Open(6);
    // Back five from six moves leaves one.
    form->NavButtonClick(NavBack5);
    EXPECT_EQ(form->Mode, ModeBrowse);
    EXPECT_EQ(form->Board().MoveCount(), 1);
    // A second back five would go to -4 and is clamped to the start.
    form->NavButtonClick(NavBack5);  // never below 0
    EXPECT_EQ(form->Board().MoveCount(), 0);
    form->NavButtonClick(NavBack1);
    EXPECT_EQ(form->Board().MoveCount(), 0);
    // A move arrives while browsing: queued, then played at the end.
    host->slots[0].QueueMove(MakeMovePacket(0, 7, 6, 6, 3500));
    // Forward five from 0 reaches 5, still short of the line end of 6, so the window keeps
    // browsing.
    form->NavButtonClick(NavForward5);
    EXPECT_EQ(form->Board().MoveCount(), 5);
    EXPECT_EQ(form->Mode, ModeBrowse);
    // Forward five from 5 passes the end of 6, so the window goes live and the queued move 7 is
    // played, which empties the queue.
    form->NavButtonClick(NavForward5);  // clamped to the line end: live again
    EXPECT_EQ(form->Mode, ModeLive);
    EXPECT_EQ(form->Board().MoveCount(), 7);
    EXPECT_FALSE(host->slots[0].QueueInUse);
    form->NavButtonClick(NavForward1);  // live: forward does nothing for a viewer
    EXPECT_EQ(form->Board().MoveCount(), 7);
    Check();
}

TEST_F(GameActions, CommentatorReviewMovesOnlyThroughTheEcho)
{
    Login("comment1", "castercYZ");
    Open(4);
    ASSERT_TRUE(form->IsCommentator());
    // Starting the review only sends kind 0 at move 4. The mode changes when the server echoes it
    // back.
    form->VarBtnClick();
    EXPECT_EQ(form->Mode, ModeLive);  // nothing until the echo
    TReviewStepPacket sent = Last<TReviewStepPacket>(socket);
    EXPECT_EQ(sent.Kind, 0);
    EXPECT_EQ(sent.MoveNumber, 4);
    EXPECT_EQ(sent.FirstNumbered, 4);
    form->ApplyReviewStep(sent);
    EXPECT_EQ(form->Mode, ModeReview);
    EXPECT_TRUE(form->ServerReview);
    // A click asks for the move; the board waits for its echo.
    form->OnBoardClick(mbLeft, 10, 10);
    sent = Last<TReviewStepPacket>(socket);
    EXPECT_EQ(sent.Kind, 1);
    EXPECT_EQ(sent.MoveNumber, 5);
    EXPECT_EQ(form->Board().MoveCount(), 4);
    form->ApplyReviewStep(sent);
    EXPECT_EQ(form->Board().MoveCount(), 5);
    // Move 5 is Black's, since the odd moves are Black's in a game without handicap.
    EXPECT_EQ(form->Board().Stone(10, 10), GoBlack);
    // Live moves queue meanwhile.
    EXPECT_FALSE(form->IsLiveIdle());
    host->slots[0].QueueMove(MakeMovePacket(0, 5, 16, 17, 3500));
    // Navigation sends a jump and leaves the board where it is.
    form->NavButtonClick(NavStart);
    sent = Last<TReviewStepPacket>(socket);
    EXPECT_EQ(sent.Kind, 3);
    EXPECT_EQ(sent.MoveNumber, 0);
    EXPECT_EQ(form->Board().MoveCount(), 5);
    form->ApplyReviewStep(sent);
    EXPECT_EQ(form->Board().MoveCount(), 0);
    // A jump beyond the line is clamped.
    form->ApplyReviewStep(Step(4, 300, 0, 0, 3));
    EXPECT_EQ(form->Board().MoveCount(), 5);
    // The end: back to live with the queued move played.
    form->VarBtnClick();
    sent = Last<TReviewStepPacket>(socket);
    EXPECT_EQ(sent.Kind, 5);
    form->ApplyReviewStep(sent);
    EXPECT_EQ(form->Mode, ModeLive);
    EXPECT_FALSE(form->ServerReview);
    EXPECT_EQ(form->Board().MoveCount(), 5);
    EXPECT_EQ(form->Board().Stone(16, 17), GoBlack);
    EXPECT_EQ(form->VarBtn->Tag(), 1);
    Check();
}

TEST_F(GameActions, RepeatedReviewSnapshotsNeverGrowTheStack)
{
    Login("comment1", "castercYZ");
    Open(6);
    // A snapshot showing move 3 plus one variation move: 4 moves on the board, and move 4 is
    // White's.
    TReviewSnapshotPacket snap;
    snap.Slot = 0;
    snap.MoveToShow = 3;
    snap.Count = 1;
    snap.Moves[0] = TWireMove{10, 10, 0};
    // Each new snapshot replaces the review that is already on the stack, so 15 in a row still
    // leave depth 1.
    for (int i = 0; i < 15; ++i) {
        form->EnterReview(snap);
        EXPECT_EQ(form->StackDepth(), 1);
        EXPECT_EQ(form->Board().MoveCount(), 4);
        EXPECT_EQ(form->Board().Stone(10, 10), GoWhite);
    }
    // 900 is past the 6 live moves, so the snapshot shows all 6, then its own move, for 7.
    snap.MoveToShow = 900;  // beyond the line: clamped
    form->EnterReview(snap);
    EXPECT_EQ(form->Board().MoveCount(), 7);
    // Ending the review returns to the live line of 6.
    form->ApplyReviewStep(Step(6, 6, 0, 0, 5));
    EXPECT_EQ(form->Mode, ModeLive);
    EXPECT_EQ(form->Board().MoveCount(), 6);
    Check();
}

TEST_F(GameActions, MarksAreSentAndClearedByACommentator)
{
    Login("comment1", "castercYZ");
    Open(2);
    // In mark mode a commentator's clicks place letters in order: A, then B.
    host->markMode = true;
    form->OnBoardClick(mbLeft, 3, 3);
    form->OnBoardClick(mbLeft, 5, 3);
    TMarksPacket sent = Last<TMarksPacket>(socket);
    ASSERT_EQ(sent.Count, 2);
    EXPECT_EQ(sent.Marks[0].X, 3);
    EXPECT_EQ(sent.Marks[0].Extra, 100);  // "A"
    EXPECT_EQ(sent.Marks[1].Extra, 101);  // "B"
    // The size is 10 bytes with no marks and 3 more for each mark: 16 for two, 10 for none.
    EXPECT_EQ(sent.Header.Size, 16);
    // Placing the same letter again removes it; the changed set is still sent.
    host->markLetter = 0;
    form->OnBoardClick(mbLeft, 3, 3);
    EXPECT_EQ(Last<TMarksPacket>(socket).Count, 1);
    // The echo, then the mark button: an empty 53015 and no labels.
    form->ApplyMarks(sent);
    EXPECT_TRUE(form->MarksReceived);
    form->ClearMarks(true);
    EXPECT_EQ(Last<TMarksPacket>(socket).Count, 0);
    EXPECT_EQ(Last<TMarksPacket>(socket).Header.Size, 10);
    EXPECT_EQ(host->painter->Mark(5, 3), 0);
    EXPECT_FALSE(form->MarksReceived);
}

TEST_F(GameActions, CasterMovesFromABrowsedPositionAndKeepsTheQueueFlowing)
{
    Login("caster01", "casterXYZ");
    Open(6);
    ASSERT_TRUE(form->IsCaster());
    // A caster's right click steps one back without entering browse mode.
    form->OnBoardClick(mbRight, 1, 1);  // one back, no browsing
    EXPECT_EQ(form->Board().MoveCount(), 5);
    form->NavButtonClick(NavBack1);
    form->NavButtonClick(NavBack1);
    EXPECT_EQ(form->Mode, ModeBrowse);
    EXPECT_EQ(form->Board().MoveCount(), 3);
    host->slots[0].QueueMove(MakeMovePacket(0, 7, 6, 6, 3500));
    // The caster moves from the browsed position, so the move is numbered 4, one past the 3 shown,
    // and the window is live again.
    form->OnBoardClick(mbLeft, 15, 15);
    const TMovePacket sent = Last<TMovePacket>(socket);
    EXPECT_EQ(sent.MoveNumber, 4);
    EXPECT_EQ(sent.X, 15);
    EXPECT_EQ(form->Mode, ModeLive);
    // The waiting moves are superseded, not played onto the browsed board: it stays as
    // browsed until the echo, and the echo is not queued behind them.
    EXPECT_FALSE(host->slots[0].QueueInUse);
    EXPECT_TRUE(form->IsLiveIdle());
    EXPECT_EQ(form->Board().MoveCount(), 3);
    EXPECT_EQ(form->Board().Stone(6, 6), GoEmpty);
    EXPECT_EQ(host->painter->Stone(6, 6), GoEmpty);
    // The echo plays move 4 and makes it the line end. Move 4 is White's.
    form->ApplyServerMove(sent);
    EXPECT_EQ(form->Board().MoveCount(), 4);
    EXPECT_EQ(form->Board().GetLineEnd(), 4);
    EXPECT_EQ(form->Board().Stone(15, 15), GoWhite);
    EXPECT_EQ(host->painter->Stone(15, 15), GoWhite);
    Check();
}

// PushMode by role: who enters a local review, whose shared-review flags stay, who asks
// the server instead. A flag set beforehand shows whether the push touched it.
TEST_F(GameActions, PushModeByRole)
{
    // One row: the role's names, the mode pushed, the flags afterwards, whether a review step is
    // sent, and the mode after the push.
    struct Case {
        const char* role;
        const char* nameA;
        const char* nameB;
        uint8_t mode;
        bool local, server, marks, stepSent;
        uint8_t modeAfter;
    };
    // A viewer gets a local review and loses both shared flags. Commentators keep both flags.
    // Pushing review makes them send kind 0 and stay live until the echo. A caster who is not a
    // commentator loses both flags, gets no local review and sends nothing.
    const Case cases[] = {
        {"viewer", "viewer01", "viewer01", B, true, false, false, false, B},
        {"commentator", "comment1", "castercYZ", B, false, true, true, false, B},
        {"d commentator", "casterdYZ", "dcomment", B, false, true, true, false, B},
        {"caster", "caster01", "casterXYZ", B, false, false, false, false, B},
        {"caster and commentator", "caster01", "castercYZ", B, false, true, true, false, B},
        {"viewer", "viewer01", "viewer01", R, true, false, false, false, R},
        {"commentator", "comment1", "castercYZ", R, false, true, true, true, L},
        {"d commentator", "casterdYZ", "dcomment", R, false, true, true, true, L},
        {"caster", "caster01", "casterXYZ", R, false, false, false, false, R},
        {"caster and commentator", "caster01", "castercYZ", R, false, true, true, true, L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " pushes " + std::to_string(c.mode));
        Login(c.nameA, c.nameB);
        Open(4);
        // Both flags are set first so each row shows whether the push cleared them.
        form->ServerReview = form->MarksReceived = true;
        const size_t before = Messages(socket).size();
        TGoBoardState snapshot;
        form->Board().SaveState(snapshot);
        EXPECT_TRUE(form->PushMode(c.mode, snapshot));
        EXPECT_EQ(form->LocalReview, c.local);
        EXPECT_EQ(form->ServerReview, c.server);
        EXPECT_EQ(form->MarksReceived, c.marks);
        EXPECT_EQ(form->Mode, c.modeAfter);
        EXPECT_EQ(Messages(socket).size(), before + (c.stepSent ? 1 : 0));
        if (c.stepSent) {
            const TReviewStepPacket step = Last<TReviewStepPacket>(socket);
            EXPECT_EQ(step.Kind, 0);
            EXPECT_EQ(step.MoveNumber, 4);
            EXPECT_EQ(step.FirstNumbered, 4);
        }
        while (form->StackDepth() > 0) form->LeaveMode();
        form->ServerReview = form->MarksReceived = false;
    }
}

// The caster's time-record button asks for the record; the three schedule buttons ask
// first and send only on Yes, and only for the shown slot.
TEST_F(GameActions, CasterTimeRecordAndScheduleButtons)
{
    Login("caster01", "casterXYZ");
    Open(5);
    std::vector<std::string> asked;
    // The handler records each question and returns the current answer, so a test can switch from
    // No to Yes between clicks.
    int answer = IDNO;
    Application()->SetMessageBoxHandler([&](const std::string& text, const std::string&, uint32_t) {
        asked.push_back(text);
        return answer;
    });
    EXPECT_TRUE(form->StartBtn->Visible());
    // The time-record request needs no confirmation and goes out at once with size 8.
    form->UTimeBtn->Click();
    const TTimeRecordRequest record = Last<TTimeRecordRequest>(socket);
    EXPECT_EQ(record.Header.Code, PacketCode::TimeRecord);
    EXPECT_EQ(record.Header.Size, 8);
    EXPECT_EQ(record.UserNo, 7);
    EXPECT_EQ(record.Slot, 0);
    const char* const questions[] = {"대국시작을 설정합니다. 하시겠습니까?",
        "점심시간 시작을 설정합니다. 하시겠습니까?", "점심시간 끝을 설정합니다. 하시겠습니까?"};
    // The buttons' order matches the questions and the tag byte sent: 0, 1, 2.
    TepSpeedButton* buttons[] = {form->StartBtn, form->SLunchBtn, form->ALunchBtn};
    for (int tag = 0; tag < 3; ++tag) {
        SCOPED_TRACE(tag);
        size_t before = Messages(socket).size();
        // On No, the question is asked and nothing is sent.
        answer = IDNO;
        buttons[tag]->Click();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), questions[tag]);
        EXPECT_EQ(Messages(socket).size(), before);
        answer = IDYES;
        buttons[tag]->Click();
        ASSERT_EQ(Messages(socket).size(), before + 1);
        const std::vector<uint8_t> bytes = Messages(socket).back();
        // Code 55060, size 12, user 7, slot 0, the tag, the move count; little-endian.
        const std::vector<uint8_t> want = {uint8_t(PacketCode::Schedule & 0xFF),
            uint8_t(PacketCode::Schedule >> 8), 12, 0, 7, 0, 0, 0, uint8_t(tag), 0, 5, 0};
        EXPECT_EQ(bytes, want);
        // Hidden, the window sends nothing even on Yes.
        host->shownSlot = 1;
        before = Messages(socket).size();
        buttons[tag]->Click();
        EXPECT_EQ(Messages(socket).size(), before);
        host->shownSlot = 0;
    }
    Application()->SetMessageBoxHandler({});
}

// A record of 13 lines opens its reference diagrams on 13 lines.
TEST_F(GameActions, ReferenceDiagramTakesTheRecordsSize)
{
    Login("viewer01", "viewer01");
    TMoveListPacket moves{};
    moves.Count = 2;
    moves.Moves[0] = TWireMove{4, 4, 0};
    moves.Moves[1] = TWireMove{4, 10, 0};
    // The record view's slot, cleared with a 13-line record of two moves.
    host->shownSlot = kFileSlot;
    form->ClearGame(moves, "흑", "백", 13);
    auto* diagram = new TCHelpForm(Application());
    host->diagram = diagram;
    // The diagram window takes its size from the record, so its board and its painter both have 13
    // lines.
    form->ShowRefDiagram("ADABKK\\!AA\\!보기");
    EXPECT_EQ(diagram->Lines, 13);
    EXPECT_EQ(diagram->Board().BoardSize(), 13);
    EXPECT_EQ(diagram->Painter().Lines(), 13);
    EXPECT_EQ(diagram->Board().Stone(10, 10), GoBlack);
}

// The chat panel's splitter: dragged, the chat keeps 24 pixels at least and leaves 32
// above it; the height is kept as a ratio when the window resizes.
TEST_F(GameActions, ChatSplitterKeepsItsBoundsAndRatio)
{
    Login("viewer01", "viewer01");
    Open(0);
    // The window is given a fixed size and shown, and Settle lays it out before anything is
    // measured.
    form->SetBounds(0, 0, 760, 620);
    form->Show();
    TAutomation ui;
    ui.Settle();
    TepSplitter* sp = form->LSplitter;
    ASSERT_NE(sp, nullptr);
    ASSERT_TRUE(sp->Visible());
    const int mainH = form->MainP->ClientHeight();
    // The splitter is 4 pixels high and sits right on top of the chat panel; the drag grabs its
    // middle.
    EXPECT_EQ(sp->Height(), 4);
    EXPECT_EQ(sp->Top() + sp->Height(), form->ChatP->Top());
    const int at = sp->Height() / 2;
    // Up by 40 pixels: the chat grows by 40.
    const int before = form->ChatP->Height();
    ui.Drag(sp, TPoint{20, at}, TPoint{20, at - 40});
    EXPECT_EQ(form->ChatP->Height(), before + 40);
    EXPECT_FALSE(form->ChatAtMinimum || form->ChatAtMaximum);
    // The ratio is the chat height over the main height less the 24-pixel minimum. If mainH were
    // 500 and the chat 140, it would be 140 / 476.
    EXPECT_NEAR(form->ChatRatio, double(before + 40) / (mainH - 24), 1e-9);
    // Far down: 24 pixels and the minimum flag.
    ui.Drag(sp, TPoint{20, at}, TPoint{20, at + mainH});
    EXPECT_EQ(form->ChatP->Height(), 24);
    EXPECT_TRUE(form->ChatAtMinimum);
    // Far up: 32 pixels stay above it.
    ui.Drag(form->LSplitter, TPoint{20, at}, TPoint{20, at - 2 * mainH});
    EXPECT_EQ(form->ChatP->Height(), mainH - 32);
    EXPECT_TRUE(form->ChatAtMaximum);
    // The window grows: the chat keeps leaving 32 pixels.
    form->SetBounds(0, 0, 760, 720);
    ui.Settle();
    EXPECT_EQ(form->ChatP->Height(), form->MainP->ClientHeight() - 32);
}

TEST_F(GameActions, HandicapClockFollowsTheSideToMove)
{
    Login("viewer01", "viewer01");
    // Two handicap stones, so White plays move 1.
    Open(0, 2);
    form->ApplyServerMove(MakeMovePacket(0, 1, 10, 3, 3600));  // White's first move
    EXPECT_EQ(form->Board().Stone(10, 3), GoWhite);
    // After White's move the clock turns to Black, which is side 0; Black's reply turns it to side
    // 1.
    EXPECT_EQ(form->ClockSide, 0);  // Black to move now
    form->ApplyServerMove(MakeMovePacket(0, 2, 3, 10, 3600));
    EXPECT_EQ(form->ClockSide, 1);
}

TEST_F(GameActions, DiagramIsSentFromTheReviewAndListedUnderItsMove)
{
    Login("comment1", "castercYZ");
    Open(4);
    // The review is started through its echo, then move 5 is played at (10, 10).
    form->VarBtnClick();
    form->ApplyReviewStep(Last<TReviewStepPacket>(socket));
    form->ApplyReviewStep(Step(4, 5, 10, 10, 1));
    host->painter->ToggleMark(3, 3, MarkLetterFirst);
    // No comment line yet: nothing is sent, and the label stays.
    const size_t before = Messages(socket).size();
    form->SendReferenceDiagram();
    EXPECT_EQ(Messages(socket).size(), before);
    EXPECT_EQ(host->painter->Mark(3, 3), MarkLetterFirst);
    host->slots[0].AddCommentatorLine("흑이 좋다");
    form->SendReferenceDiagram();
    // The diagram is sent under move 4 with the variation, the labels and the line. Sending uses
    // up the line and clears the label.
    const TCommentaryPacket sent = Last<TCommentaryPacket>(socket);
    EXPECT_EQ(sent.Header.Code, PacketCode::RefDiagram);
    EXPECT_EQ(sent.MoveNumber, 4);
    EXPECT_EQ(Cp949ToUtf8(sent.TextView()), "AFABKK\\!ABDDXC\\!흑이 좋다");
    EXPECT_EQ(host->slots[0].CommentatorLineCount(), 0);
    EXPECT_EQ(host->painter->Mark(3, 3), 0);
    // Again without new lines: nothing.
    form->SendReferenceDiagram();
    EXPECT_EQ(Messages(socket).size(), before + 1);
    // The note lists under move 4 and opens in the diagram window.
    auto* diagram = new TCHelpForm(Application());
    host->diagram = diagram;
    form->ApplyReviewStep(Step(4, 5, 0, 0, 5));
    host->slots[0].AddNote("[4] 해설", 4, NoteComment);
    host->slots[0].AddNote(Cp949ToUtf8(sent.TextView()), 4, NoteDiagram);
    // A diagram note is listed as a link, "reference 4-1", in the form DiagramLinkNumber reads,
    // wrapped in control-byte runs.
    form->ListMoveNotes();
    ASSERT_EQ(host->commentary.size(), 2u);
    EXPECT_EQ(host->commentary[0], "[4] 해설");
    EXPECT_EQ(host->commentary[1], "\x03\x03\x03reference 4-1\x04\x04\x04");
    // Link 1 opens the diagram: five moves, the stone, the label and the comment in its memo.
    form->OpenRefDiagram(1);
    EXPECT_EQ(diagram->Board().MoveCount(), 5);
    EXPECT_EQ(diagram->Board().Stone(10, 10), GoBlack);
    EXPECT_EQ(diagram->Painter().Mark(3, 3), MarkLetterFirst);
    EXPECT_EQ(diagram->Memo->Lines()[0], "흑이 좋다");
    // Its navigation never goes below the move before the variation.
    for (int i = 0; i < 3; ++i) diagram->NavButtonClick(0);
    EXPECT_EQ(diagram->Board().MoveCount(), 4);
    diagram->OnBoardClick(mbRight, 1, 1);
    EXPECT_EQ(diagram->Board().MoveCount(), 4);
    diagram->NavButtonClick(2);
    EXPECT_EQ(diagram->Board().MoveCount(), 5);
    EXPECT_EQ(diagram->CheckDiagramConsistency(), "");
}

TEST_F(GameActions, BrokenDiagramsAreNotShown)
{
    Login("viewer01", "viewer01");
    Open(6);
    TCHelpForm diagram(Application());
    TGoBoardState snapshot;
    form->Board().SaveState(snapshot);
    // Each code is rejected: a zero first number, a move count the code doesn't supply, a missing
    // move, a point off the board, and a code cut short.
    for (const char* code :
        {"AAABDD\\!AA\\!", "AIABDD\\!AA\\!", "AEACDD\\!AA\\!", "AEABZZ\\!AA\\!", "AE"}) {
        // The window is reopened on the same six-move snapshot for each code, so the check shows
        // that a rejected load leaves that position.
        diagram.Open(0, 19, false, snapshot);
        EXPECT_FALSE(diagram.LoadDiagram(code)) << code;
        EXPECT_EQ(diagram.Board().MoveCount(), 6) << code;
    }
    diagram.Open(0, 19, false, snapshot);
    // The label with mark 650 is dropped and the one with 623 is kept as MarkLetterFirst + 23, and
    // the load still succeeds.
    EXPECT_TRUE(diagram.LoadDiagram("AEABLL\\!ACDDZADEXZ\\!"));  // labels 650 and 623
    EXPECT_EQ(diagram.Painter().Mark(4, 4), 0);
    EXPECT_EQ(diagram.Painter().Mark(3, 4), MarkLetterFirst + 23);
    // A trial move is undone by leaving the trial.
    diagram.ToggleEdit();
    diagram.OnBoardClick(mbLeft, 12, 12);
    EXPECT_EQ(diagram.Board().MoveCount(), 5);
    diagram.ToggleEdit();
    EXPECT_EQ(diagram.Board().MoveCount(), 4);
    EXPECT_EQ(diagram.Board().Stone(12, 12), GoEmpty);
    EXPECT_EQ(diagram.Board().Stone(11, 11), GoWhite);
    EXPECT_TRUE(Messages(socket).empty());  // a viewer sends nothing
    // With the caster's button a trial is sent, but never for the record view.
    std::vector<int> sentFor;
    // With the caster's button shown, leaving a trial sends it through OnSendDiagram, but only for
    // slot 0 and not for the record view.
    diagram.CasterVisible = [] { return true; };
    diagram.OnSendDiagram = [&](int slot, int32_t, const std::string&) { sentFor.push_back(slot); };
    for (int slot : {0, kFileSlot}) {
        diagram.Open(slot, 19, false, snapshot);
        diagram.ToggleEdit();
        diagram.OnBoardClick(mbLeft, 12, 12);
        diagram.ToggleEdit();
    }
    EXPECT_EQ(sentFor, std::vector<int>{0});
}

TEST_F(GameActions, EvaluationPopupShowsCountsAndClosesWithTheOverlay)
{
    Login("viewer01", "viewer01");
    Open(10);
    auto* popup = new TSEvalForm(Application());
    host->popup = popup;
    // Tool 0 shows the popup and the evaluation overlay together.
    form->ToolButtonClick(0);
    EXPECT_TRUE(popup->Visible());
    EXPECT_TRUE(host->painter->EvaluationShown());
    // The four captions are parsed with stoi, so a caption that is not a number throws and fails
    // the test.
    const TEvalCounts first{std::stoi(popup->lbBI->Caption()), std::stoi(popup->lbBP->Caption()),
        std::stoi(popup->lbWP->Caption()), std::stoi(popup->lbWI->Caption())};
    EXPECT_EQ(first, form->EvaluatePosition());
    // A second press computes again and leaves the popup where it is.
    popup->SetBounds(40, 50, popup->Width(), popup->Height());
    form->ToolButtonClick(0);
    EXPECT_EQ(popup->Left(), 40);
    EXPECT_TRUE(host->painter->EvaluationShown());
    // Closing the popup also turns off the overlay.
    popup->Image2Click(nullptr);
    EXPECT_FALSE(popup->Visible());
    EXPECT_FALSE(host->painter->EvaluationShown());
}

TEST_F(GameActions, ToolButtonsNumbersSaveAndStop)
{
    Login("viewer01", "viewer01");
    Open(3);
    // With numbers on, the third move at (17, 16) shows 3; tool 11 turns them off and shows the
    // last-move mark instead.
    form->ToolButtonClick(1);
    EXPECT_TRUE(form->NumbersOn);
    EXPECT_EQ(host->painter->Mark(17, 16), 3);
    form->ToolButtonClick(11);
    EXPECT_FALSE(form->NumbersOn);
    EXPECT_EQ(host->painter->Mark(17, 16), MarkLastMove);
    // Without a caster button, tool 2 shows a two-second notice.
    form->ToolButtonClick(2);  // no caster button: not ready
    EXPECT_EQ(LastNotice().Text, "아직 준비되지 않은 기능입니다.");
    EXPECT_EQ(LastNotice().Milliseconds, 2000);
    // Tool 3 asks the host to return to the lobby once.
    form->ToolButtonClick(3);
    EXPECT_EQ(host->lobbyReturns, 1);
}

}  // namespace

namespace {

// Whatever the server sends a commentator, in whatever order, the window stays
// consistent: the mode stack within its room, the board within its rules.
TEST_F(GameActions, AnyOrderOfSharedBoardMessagesKeepsTheWindowConsistent)
{
    Login("comment1", "castercYZ");
    Open(6);
    // A fixed seed gives the same 3000 events on every run, so a failure at event i can be
    // replayed.
    uint32_t seed = 12345;
    // A linear congruential step; the bits from 16 up, modulo n, pick each value.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < 3000; ++i) {
        // Six kinds of event. Review steps take two of them, so they come twice as often as the
        // others.
        switch (next(6)) {
        case 0:
        case 1:
            form->ApplyReviewStep(
                Step(int(next(30)), int(next(600)), int(next(22)), int(next(22)), int(next(8))));
            break;
        case 2: {
            TReviewSnapshotPacket snap;
            // Moves to show up to 699 go well past the line, and up to 4 snapshot moves go on top.
            snap.MoveToShow = uint16_t(next(700));
            snap.Count = uint16_t(next(5));
            for (int k = 0; k < snap.Count; ++k)
                snap.Moves[size_t(k)] = TWireMove{uint8_t(next(21)), uint8_t(next(21)), 0};
            form->EnterReview(snap);
            break;
        }
        case 3: {
            TGameSlot& s = host->slots[0];
            const TMovePacket m = MakeMovePacket(
                0, uint16_t(1 + next(40)), uint8_t(1 + next(19)), uint8_t(1 + next(19)), 3000);
            // This follows the rule the tests above use: queue while a queue is in use or the
            // window is not live-idle, otherwise play at once.
            if (s.QueueInUse || !form->IsLiveIdle())
                s.QueueMove(m);
            else
                form->ApplyServerMove(m);
            break;
        }
        case 4:
            // NavStart plus 0 to 5 covers six navigation buttons.
            form->NavButtonClick(NavStart + int(next(6)));
            break;
        default:
            form->OnBoardClick(next(2) ? mbLeft : mbRight, int(1 + next(19)), int(1 + next(19)));
            break;
        }
        // ASSERT stops at the first inconsistent state and names the event that caused it.
        ASSERT_EQ(form->CheckGameConsistency(), "") << "after event " << i;
        ASSERT_LE(form->StackDepth(), TGameForm::kModeStackSize);
    }
}

}  // namespace
