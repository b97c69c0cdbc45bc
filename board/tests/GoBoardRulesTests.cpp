// Rules of TGoBoard: legality, captures, ko, suicide, and the events a move gives.
#include <gtest/gtest.h>

#include "board/tests/GoBoardTestUtil.h"

using namespace boardtest;

namespace {

struct TRuleCase {
    const char* Name;
    std::vector<std::string> Before;
    uint8_t ToMove;
    int32_t X, Y;
    bool Legal;
    std::vector<std::string> After;  // the position after the move when legal
    int32_t Captured;
};

const TRuleCase kRuleCases[] = {
    {"single capture in the corner", {"OX...", ".....", ".....", ".....", "....."}, GoBlack, 1, 2,
        true, {".X...", "X....", ".....", ".....", "....."}, 1},
    {"capture of a two-stone group on the edge", {"XOO..", "XXX..", ".....", ".....", "....."},
        GoBlack, 4, 1, true, {"X..X.", "XXX..", ".....", ".....", "....."}, 2},
    {"occupied point", {"X....", ".....", ".....", ".....", "....."}, GoWhite, 1, 1, false, {}, 0},
    {"off the board", {".....", ".....", ".....", ".....", "....."}, GoBlack, 6, 1, false, {}, 0},
    {"zero is off the board", {".....", ".....", ".....", ".....", "....."}, GoBlack, 0, 3, false,
        {}, 0},
    {"single-stone suicide", {".X...", "X....", ".....", ".....", "....."}, GoWhite, 1, 1, false,
        {}, 0},
    {"multi-stone suicide", {"OO.X.", "XXXX.", ".....", ".....", "....."}, GoWhite, 3, 1, false, {},
        0},
    {"capture makes a move without liberties legal", {".XO..", "XO...", "O....", ".....", "....."},
        GoWhite, 1, 1, true, {"O.O..", ".O...", "O....", ".....", "....."}, 2},
    {"filling an own liberty that leaves one is legal",
        {".X...", "X....", ".....", ".....", "....."}, GoBlack, 1, 1, true,
        {"XX...", "X....", ".....", ".....", "....."}, 0},
    {"captures on both sides at once", {"XO.OX", "XXOXX", "XX.XX", ".....", "....."}, GoBlack, 3, 1,
        true, {"X.X.X", "XXOXX", "XX.XX", ".....", "....."}, 2},
    {"two groups captured by one move", {"XOXOX", "XO.OX", "XXXXX", ".....", "....."}, GoBlack, 3,
        2, true, {"X.X.X", "X.X.X", "XXXXX", ".....", "....."}, 4},
};

}  // namespace

TEST(GoBoardRules, CasesFromDiagrams)
{
    for (const TRuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.Name);
        auto b = BoardFrom(c.Before, c.ToMove);
        TEventLog log;
        log.Attach(*b);
        EXPECT_EQ(b->IsLegal(c.X, c.Y), c.Legal);
        EXPECT_EQ(Diagram(*b), c.Before) << "IsLegal must not change the board";
        b->PlayMove(c.X, c.Y);
        EXPECT_EQ(b->CheckConsistency(), "");
        if (c.Legal) {
            EXPECT_EQ(Diagram(*b), c.After);
            EXPECT_EQ(b->MoveCount(), 1);
            EXPECT_EQ(c.ToMove == GoBlack ? b->BlackPrisoners() : b->WhitePrisoners(), c.Captured);
            EXPECT_EQ(b->SideToMove(), OtherColor(c.ToMove));
            EXPECT_EQ(log.Count("msg"), 0u);
        } else {
            EXPECT_EQ(Diagram(*b), c.Before);
            EXPECT_EQ(b->MoveCount(), 0);
            EXPECT_EQ(b->SideToMove(), c.ToMove);
            EXPECT_EQ(log.Lines, std::vector<std::string>{"msg[ ]"});
        }
    }
}

TEST(GoBoardRules, AGroupTouchedOnThreeSidesIsTakenOnce)
{
    // The stone at (3,1) touches one white group on its left, right and below; the group
    // is taken once, not three times.
    auto b = BoardFrom({"XO.OX", "XOOOX", "XXXXX", ".....", "....."}, GoBlack);
    b->PlayMove(3, 1);
    EXPECT_EQ(Diagram(*b), (std::vector<std::string>{"X.X.X", "X...X", "XXXXX", ".....", "....."}));
    EXPECT_EQ(b->BlackPrisoners(), 5);
    EXPECT_EQ(b->CaptureLog().Count, 5);
    EXPECT_EQ(b->CheckConsistency(), "");
}

TEST(GoBoardRules, KoRetakeWaitsOneMove)
{
    // Black takes the ko at (3,2); White may not retake at (2,2) at once, but may after an
    // exchange elsewhere.
    auto b = BoardFrom({".XO..", "XO.O.", ".XO..", ".....", "....."}, GoBlack);
    TEventLog log;
    log.Attach(*b);
    b->PlayMove(3, 2);
    ASSERT_EQ(b->MoveCount(), 1);
    EXPECT_EQ(b->MoveRecord(1).KoX, 2);
    EXPECT_EQ(b->MoveRecord(1).KoY, 2);
    EXPECT_FALSE(b->IsLegal(2, 2));
    EXPECT_EQ(b->KoX(), 3);
    EXPECT_EQ(b->KoY(), 2);
    log.Lines.clear();
    b->PlayMove(2, 2);
    EXPECT_EQ(log.Lines, std::vector<std::string>{"msg[ ]"});
    EXPECT_EQ(b->MoveCount(), 1);
    b->PlayMove(5, 5);  // White elsewhere
    b->PlayMove(5, 4);  // Black elsewhere
    EXPECT_TRUE(b->IsLegal(2, 2));
    b->PlayMove(2, 2);
    EXPECT_EQ(b->MoveCount(), 4);
    EXPECT_EQ(b->Stone(3, 2), GoEmpty);
    // Now Black may not retake at once either, but may after two passes.
    EXPECT_FALSE(b->IsLegal(3, 2));
    b->Pass();
    b->Pass();
    EXPECT_TRUE(b->IsLegal(3, 2));
    EXPECT_EQ(b->CheckConsistency(), "");
}

TEST(GoBoardRules, RetakingTwoStonesInTheKoShapeIsNoKo)
{
    // Black at (3,2) takes the single stone (2,2) but joins (4,2); White retaking at (2,2)
    // takes two stones, which is no ko and is allowed at once.
    auto b = BoardFrom({".XOO.", "XO.XO", ".XOO.", ".....", "....."}, GoBlack);
    b->PlayMove(3, 2);
    ASSERT_EQ(b->MoveCount(), 1);
    EXPECT_EQ(b->MoveRecord(1).KoX, 2);
    EXPECT_TRUE(b->IsLegal(2, 2));
    b->PlayMove(2, 2);
    ASSERT_EQ(b->MoveCount(), 2);
    EXPECT_EQ(b->WhitePrisoners(), 2);
    EXPECT_EQ(b->MoveRecord(2).KoX, 0) << "more than one stone taken: no ko point";
    EXPECT_EQ(b->CheckConsistency(), "");
}

TEST(GoBoardRules, EventsOfACapturingMoveWithNumbersShown)
{
    auto b = BoardFrom({"OX...", ".....", ".....", ".....", "....."}, GoBlack);
    b->SetNumbering({0, 0, 1});
    TEventLog log;
    log.Attach(*b);
    b->PlayMove(1, 2);
    EXPECT_EQ(log.Lines,
        (std::vector<std::string>{
            "num(1,2) c=1 n=1",
            "pt(1,1) c=0 n=0",
            "move(1,2) n=1 bp=1 wp=0 side=2 flag=0 fwd=1",
        }));
    EXPECT_EQ(b->Number(1, 2), 1);
    EXPECT_EQ(b->GetLineEnd(), 1);
}

TEST(GoBoardRules, EventsAreCalledOnlyWhenSet)
{
    // Without the numbered-point event no point is reported, except removed stones, which
    // OnPoint alone reports.
    auto b = BoardFrom({"OX...", ".....", ".....", ".....", "....."}, GoBlack);
    TEventLog log;
    log.Attach(*b, /*message*/ false, /*numbered*/ false, /*point*/ true, /*move*/ false);
    b->PlayMove(1, 2);
    EXPECT_EQ(log.Lines, std::vector<std::string>{"pt(1,1) c=0 n=0"});
    log.Lines.clear();
    b->PlayMove(1, 2);  // refused, no OnMessage set: nothing happens and nothing fails
    EXPECT_TRUE(b->Undo());
    EXPECT_FALSE(b->Undo());  // nothing to take back, no OnMessage set
    EXPECT_EQ(log.Lines, std::vector<std::string>{"pt(1,2) c=0 n=0"});
    // No events at all.
    auto quiet = EmptyBoard(9);
    quiet->PlayMove(3, 3);
    quiet->Pass();
    EXPECT_TRUE(quiet->Undo());
    EXPECT_TRUE(quiet->Redo());
    EXPECT_EQ(quiet->MoveCount(), 2);
}

TEST(GoBoardRules, HiddenNumbersKeepOneLastMoveMark)
{
    auto b = EmptyBoard(9);
    TEventLog log;
    log.Attach(*b);
    const int32_t pts[][2] = {{3, 3}, {7, 7}, {3, 7}, {7, 3}, {5, 5}};
    for (const auto& p : pts) {
        b->PlayMove(p[0], p[1]);
        int marks = 0;
        for (int32_t y = 1; y <= 9; ++y) {
            for (int32_t x = 1; x <= 9; ++x) {
                marks += b->Number(x, y) == GoLastMoveMark;
                EXPECT_TRUE(b->Number(x, y) == 0 || b->Number(x, y) == GoLastMoveMark);
            }
        }
        EXPECT_EQ(marks, 1);
        EXPECT_EQ(b->Number(p[0], p[1]), GoLastMoveMark);
    }
    // The mark's move is reported: the old point without a number, the new with 501.
    log.Lines.clear();
    b->PlayMove(1, 1);
    EXPECT_EQ(log.Lines[0], "pt(5,5) c=1 n=0");
    EXPECT_EQ(log.Lines[1], "num(1,1) c=2 n=501");
    // A pass takes the mark away; undoing it gives the mark back.
    b->Pass();
    EXPECT_EQ(b->Number(1, 1), 0);
    b->Undo();
    EXPECT_EQ(b->Number(1, 1), GoLastMoveMark);
}

TEST(GoBoardRules, UndoOfAThreeStoneCapture)
{
    // White's three stones on the top edge fall to Black at (5,1); undo puts them back in
    // White (the side to move once the capture is taken back) and moves the mark back.
    auto b = BoardFrom({"XOOO.", ".XXXX", ".....", ".....", "....."}, GoWhite);
    b->PlayMove(1, 5);  // White elsewhere: move 1, carries the mark
    b->PlayMove(5, 1);  // Black captures three
    ASSERT_EQ(b->BlackPrisoners(), 3);
    ASSERT_EQ(b->Number(1, 5), 0);
    TEventLog log;
    log.Attach(*b);
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(Diagram(*b), (std::vector<std::string>{"XOOO.", ".XXXX", ".....", ".....", "O...."}));
    EXPECT_EQ(b->BlackPrisoners(), 0);
    EXPECT_EQ(b->SideToMove(), GoBlack);
    EXPECT_EQ(b->Number(1, 5), GoLastMoveMark);
    EXPECT_EQ(b->Number(5, 1), 0);
    EXPECT_EQ(b->CaptureLog().Count, 0);
    EXPECT_EQ(log.Lines.front(), "pt(5,1) c=0 n=0");
    EXPECT_EQ(log.Count("pt("), 4u);  // the capturing stone removed, three restored without number
    EXPECT_EQ(log.Lines.back(), "move(1,5) n=1 bp=0 wp=0 side=1 flag=0 fwd=0");
    EXPECT_EQ(b->CheckConsistency(), "");
}

TEST(GoBoardRules, UndoRestoresNumbersOfCapturedStones)
{
    auto b = EmptyBoard(5);
    b->SetNumbering({0, 0, 1});
    // 1 B(2,1) 2 W(1,1) 3 B(1,2) takes (1,1); undo gives (1,1) back with its number 2.
    b->PlayMove(2, 1);
    b->PlayMove(1, 1);
    b->PlayMove(1, 2);
    ASSERT_EQ(b->Stone(1, 1), GoEmpty);
    b->Undo();
    EXPECT_EQ(b->Stone(1, 1), GoWhite);
    EXPECT_EQ(b->Number(1, 1), 2);
    EXPECT_EQ(b->Number(1, 2), 0);
}

TEST(GoBoardRules, UndoOfAPassAndAtTheStart)
{
    auto b = EmptyBoard(9);
    TEventLog log;
    log.Attach(*b);
    EXPECT_FALSE(b->Undo());
    EXPECT_EQ(log.Lines, std::vector<std::string>{"msg[ ]"});
    b->PlayMove(3, 3);
    EXPECT_TRUE(b->Pass());
    EXPECT_EQ(b->SideToMove(), GoBlack);
    EXPECT_EQ(b->MoveRecord(2).X, 0);
    EXPECT_EQ(b->GetLineEnd(), 2) << "a new pass ends the line after it, so Redo can replay it";
    log.Lines.clear();
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->SideToMove(), GoWhite);
    EXPECT_EQ(b->Stone(3, 3), GoBlack);
    EXPECT_EQ(log.Lines.back(), "move(3,3) n=1 bp=0 wp=0 side=2 flag=0 fwd=0");
    EXPECT_EQ(b->CheckConsistency(), "");
}

TEST(GoBoardRules, RedoReplaysAndStopsAtTheLineEnd)
{
    auto b = EmptyBoard(9);
    b->PlayMove(3, 3);
    b->PlayMove(7, 7);
    b->PlayMove(5, 5);
    while (b->MoveCount() > 0) {
        ASSERT_TRUE(b->Undo());
    }
    EXPECT_EQ(b->GetLineEnd(), 3);
    EXPECT_TRUE(b->Redo());
    EXPECT_EQ(b->Stone(3, 3), GoBlack);
    EXPECT_TRUE(b->Redo());
    EXPECT_TRUE(b->Redo());
    EXPECT_EQ(b->Stone(5, 5), GoBlack);
    EXPECT_FALSE(b->Redo());
    EXPECT_EQ(b->MoveCount(), 3);
    // A new move after Undo cuts the line.
    b->Undo();
    b->Undo();
    b->PlayMove(1, 1);
    EXPECT_EQ(b->GetLineEnd(), 2);
    EXPECT_FALSE(b->Redo());
    // Even a refused move cuts the line.
    b->Undo();
    b->PlayMove(3, 3);
    EXPECT_EQ(b->MoveCount(), 1);
    EXPECT_EQ(b->GetLineEnd(), 1);
}

TEST(GoBoardRules, RedoOverAPassContinuesPastIt)
{
    auto b = EmptyBoard(9);
    b->PlayMove(3, 3);
    b->Pass();
    b->PlayMove(5, 5);  // Black again after White's pass
    b->Undo();
    b->Undo();
    b->Undo();
    ASSERT_EQ(b->MoveCount(), 0);
    EXPECT_TRUE(b->Redo());
    EXPECT_TRUE(b->Redo());
    EXPECT_TRUE(b->Redo());
    EXPECT_EQ(b->Stone(5, 5), GoBlack);
    EXPECT_EQ(b->MoveRecord(2).X, 0);
}

TEST(GoBoardRules, RedoOfAMoveIllegalNowReportsNoProgress)
{
    // The stored move is illegal after the position changed under it (here, an owner that
    // set a line end beyond the stored moves): Redo must answer false so that loops on it end.
    auto b = EmptyBoard(9);
    b->PlayMove(3, 3);
    b->SetLineEnd(5);
    int guard = 0;
    while (b->Redo() && ++guard < 10) { }
    EXPECT_EQ(guard, 0);
    EXPECT_EQ(b->MoveCount(), 1);
    b->SetLineEnd(1000);
    EXPECT_EQ(b->GetLineEnd(), GoMaxMoves);
    EXPECT_FALSE(b->Redo());

    // A stored move whose point is taken now.
    auto c = EmptyBoard(9);
    c->PlayMove(3, 3);
    c->PlayMove(4, 4);
    c->Undo();
    c->Undo();
    auto s = std::make_unique<TGoBoardState>();
    c->SaveState(*s);
    s->Stones[3][3] = GoWhite;
    c->RestoreState(*s, false, false);
    ASSERT_EQ(c->GetLineEnd(), 2);
    EXPECT_FALSE(c->Redo());
    EXPECT_EQ(c->MoveCount(), 0);
}

TEST(GoBoardRules, UndoLoopsEnd)
{
    auto b = EmptyBoard(9);
    for (int i = 0; i < 5; ++i) {
        b->Pass();
    }
    int n = 0;
    while (b->MoveCount() >= 0 && b->Undo()) {
        ++n;
    }
    EXPECT_EQ(n, 5);
}

TEST(GoBoardRules, TheTablesEndAtFiveHundredMoves)
{
    auto b = EmptyBoard(19);
    TEventLog log;
    for (int i = 0; i < GoMaxMoves; ++i) {
        ASSERT_TRUE(b->Pass());
    }
    log.Attach(*b);
    b->PlayMove(10, 10);
    EXPECT_FALSE(b->Pass());
    EXPECT_EQ(b->MoveCount(), GoMaxMoves);
    EXPECT_EQ(b->Stone(10, 10), GoEmpty);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"msg[ ]", "msg[ ]"}));
    EXPECT_FALSE(b->Redo());
    EXPECT_EQ(b->MovesToSGF(1, 1000).size(), static_cast<size_t>(GoMaxMoves) * 6);
    EXPECT_EQ(b->CheckConsistency(), "");
    EXPECT_TRUE(b->Undo());
    b->PlayMove(10, 10);
    EXPECT_EQ(b->MoveCount(), GoMaxMoves);
}

TEST(GoBoardRules, AMoveThatWouldOverflowTheCaptureLogIsRefused)
{
    // A snapshot whose log is almost full (no game gets there): a move taking two stones
    // does not fit and is refused like any illegal move.
    auto state = std::make_unique<TGoBoardState>();
    InitBoardState(5, *state);
    const char* rows[] = {".OX..", "OX...", "X....", ".....", "....."};
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            state->Stones[y + 1][x + 1] = rows[y][x] == 'X' ? GoBlack
                : rows[y][x] == 'O'                         ? GoWhite
                                                            : 0;
        }
    }
    state->CaptureLog.Count = GoMaxCaptures - 1;
    for (int32_t i = 0; i < state->CaptureLog.Count; ++i) {
        state->CaptureLog.Entries[i] = {1, 1, 0};
    }
    TGoBoard b(GoModeNormal, *state, TBoardNumbering{});
    TEventLog log;
    log.Attach(b);
    b.PlayMove(1, 1);  // Black would take (2,1) and (1,2)
    EXPECT_EQ(log.Lines, std::vector<std::string>{"msg[ ]"});
    EXPECT_EQ(b.MoveCount(), 0);
    EXPECT_EQ(b.CaptureLog().Count, GoMaxCaptures - 1);
    EXPECT_EQ(Diagram(b)[0], ".OX..");
}

TEST(GoBoardRules, AWholeBoardGroupIsCapturedAndRestored)
{
    // 360 black stones and one empty point: the flood must visit every stone, none dropped.
    std::vector<std::string> rows(19, std::string(19, 'X'));
    rows[0][0] = '.';
    auto b = BoardFrom(rows, GoWhite);
    EXPECT_TRUE(b->IsLegal(1, 1));
    b->PlayMove(1, 1);
    ASSERT_EQ(b->MoveCount(), 1);
    EXPECT_EQ(b->WhitePrisoners(), 360);
    EXPECT_EQ(b->CaptureLog().Count, 360);
    for (int32_t y = 1; y <= 19; ++y) {
        for (int32_t x = 1; x <= 19; ++x) {
            EXPECT_EQ(b->Stone(x, y), (x == 1 && y == 1) ? GoWhite : GoEmpty);
        }
    }
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(Diagram(*b), rows);
    EXPECT_EQ(b->WhitePrisoners(), 0);
    // And the same group cannot commit suicide by filling its last liberty.
    auto c = BoardFrom(rows, GoBlack);
    EXPECT_FALSE(c->IsLegal(1, 1));
}

TEST(GoBoardRules, FreePlacementPlacesIllegalMovesSilently)
{
    auto b = BoardFrom({"X....", ".....", ".....", ".....", "....."}, GoWhite, GoModeFree);
    TEventLog log;
    log.Attach(*b);
    b->PlayMove(1, 1);  // occupied: placed as it is
    EXPECT_EQ(b->Stone(1, 1), GoWhite);
    EXPECT_EQ(b->MoveCount(), 1);
    b->PlayMove(3, 3);  // legal
    b->PlayMove(9, 9);  // off the board: refused without a message
    EXPECT_EQ(b->MoveCount(), 2);
    b->Pass();
    EXPECT_EQ(log.Lines,
        (std::vector<std::string>{
            "move(1,1) n=1 bp=0 wp=0 side=1 flag=1 fwd=1",
            "move(3,3) n=2 bp=0 wp=0 side=2 flag=1 fwd=1",
            "move(0,0) n=3 bp=0 wp=0 side=1 flag=1 fwd=1",
        }));
    log.Lines.clear();
    EXPECT_TRUE(b->Undo());
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(log.Lines, std::vector<std::string>{});
    EXPECT_EQ(b->Stone(3, 3), GoEmpty);
}

TEST(GoBoardRules, LastMoveAndMoveInfo)
{
    auto b = EmptyBoard(9);
    int32_t x = 7, y = 7;
    uint8_t c = 0;
    EXPECT_EQ(b->GetLastMove(x, y, c), GoWhite);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 0);
    b->PlayMove(4, 5);
    EXPECT_EQ(b->GetLastMove(x, y, c), GoBlack);
    EXPECT_EQ(c, GoBlack);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);
    b->Pass();
    b->GetLastMove(x, y, c);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(c, GoWhite);
    TMoveInfo info;
    EXPECT_EQ(b->GetMoveInfo(info), GoBlack);
    EXPECT_EQ(info.MoveCount, 2);
    EXPECT_TRUE(b->IsToMove(GoBlack));
    b->SwapTurn();
    EXPECT_TRUE(b->IsToMove(GoWhite));
    EXPECT_EQ(b->Opponent(), GoBlack);
    EXPECT_EQ(b->CheckConsistency(), "");
}

TEST(GoBoardRules, AMoveHandlerMayCallTheBoardAgain)
{
    // The board is complete when OnMove is called: a handler that takes the move back at
    // once leaves a consistent board whose line still holds the move for Redo.
    auto b = BoardFrom({"OX...", ".....", ".....", ".....", "....."}, GoBlack);
    b->OnMove = [](TGoBoard* s, TMoveInfo& info, uint8_t, uint8_t forward) {
        if (forward == 1 && info.X == 1 && info.Y == 2) {
            s->Undo();
        }
    };
    b->PlayMove(1, 2);
    EXPECT_EQ(b->MoveCount(), 0);
    EXPECT_EQ(b->GetLineEnd(), 1);
    EXPECT_EQ(b->Stone(1, 1), GoWhite);
    EXPECT_EQ(b->BlackPrisoners(), 0);
    EXPECT_EQ(b->CheckConsistency(), "");
    b->OnMove = nullptr;
    EXPECT_TRUE(b->Redo());
    EXPECT_EQ(b->Stone(1, 1), GoEmpty);
    EXPECT_EQ(b->CheckConsistency(), "");
}
