// Life cycle, snapshots and numbering of TGoBoard.
#include <gtest/gtest.h>

#include "board/tests/GoBoardTestUtil.h"

using namespace boardtest;

namespace {

// A short game with a capture and a pass: B C3, W D3, B D4, W C4, B E3, W pass, B D2
// takes D3... laid out on 9 lines in board coordinates.
void PlaySample(TGoBoard& b)
{
    // Pairs are x then y; {0, 0} stands for the pass, though the loop tests only x. The seven
    // moves end with Black's stone at (4,2) surrounding White's (4,3), so Black holds one prisoner
    // and White is left to move.
    const int32_t moves[][2] = {{3, 3}, {4, 3}, {4, 4}, {5, 5}, {5, 3}, {0, 0}, {4, 2}};
    for (const auto& m : moves) {
        if (m[0] == 0) {
            b.Pass();
        } else {
            b.PlayMove(m[0], m[1]);
        }
    }
}

}  // namespace

TEST(GoBoardState, InitialStateGivesAnEmptyBoard)
{
    auto s = std::make_unique<TGoBoardState>();
    InitBoardState(13, *s);
    EXPECT_EQ(s->BoardSize, 13);
    EXPECT_EQ(s->SideToMove, GoBlack);
    EXPECT_EQ(s->HandicapVariant, 1);
    // Slot 0 and slot GoMaxMoves of the move table both hold the blank record, so the table is
    // indexed from 0 through GoMaxMoves inclusive.
    EXPECT_EQ(s->Moves[0], (TMoveRecord{0, -1, 0, 0, 0}));
    EXPECT_EQ(s->Moves[GoMaxMoves], (TMoveRecord{0, -1, 0, 0, 0}));
    // The fields start at 5, 6 and 1 so that InitNumbering has something to clear; a zero sum
    // shows all three were reset.
    TBoardNumbering n{5, 6, 1};
    InitNumbering(n);
    EXPECT_EQ(n.NumberOffset + n.FirstNumberedMove + n.ShowNumbers, 0);
    TGoBoard b(GoModeNormal, *s, n);
    TEventLog log;
    log.Attach(b);
    EXPECT_EQ(b.BoardSize(), 13);
    EXPECT_EQ(b.Opponent(), GoWhite);
    EXPECT_EQ(b.CurrentX(), -1);
    // Undo with nothing to take back fails and raises exactly one message event, whose text is a
    // single space.
    EXPECT_FALSE(b.Undo());
    EXPECT_EQ(log.Lines, std::vector<std::string>{"msg[ ]"});
    EXPECT_EQ(b.CheckConsistency(), "");
    EXPECT_EQ(OtherColor(GoBlack), GoWhite);
    EXPECT_EQ(OtherColor(GoWhite), GoBlack);
    // Values that are neither colour also map to Black, as 0 and 7 show, so of the values tried
    // only GoBlack maps to White.
    EXPECT_EQ(OtherColor(0), GoBlack);
    EXPECT_EQ(OtherColor(7), GoBlack);
}

TEST(GoBoardState, SizesBeyondTheGridAreClamped)
{
    auto s = std::make_unique<TGoBoardState>();
    InitBoardState(40, *s);
    EXPECT_EQ(s->BoardSize, GoMaxSize);
    // With the snapshot altered by hand, the constructor clamps the size to GoMaxSize, the move
    // count to GoMaxMoves and a negative capture log count to 0, rather than using the stored
    // values as they are.
    s->BoardSize = 200;
    s->MoveCount = 9999;
    s->CaptureLog.Count = -5;
    TGoBoard b(GoModeNormal, *s, TBoardNumbering{});
    EXPECT_EQ(b.BoardSize(), GoMaxSize);
    EXPECT_EQ(b.MoveCount(), GoMaxMoves);
    EXPECT_EQ(b.CaptureLog().Count, 0);
    EXPECT_FALSE(b.OnBoard(20, 1));
}

TEST(GoBoardState, SaveAndRestoreGiveTheSameBoard)
{
    auto b = EmptyBoard(9);
    b->SetNumbering({0, 0, 1});
    PlaySample(*b);
    ASSERT_EQ(b->MoveCount(), 7);
    ASSERT_EQ(b->BlackPrisoners(), 1);
    auto saved = std::make_unique<TGoBoardState>();
    b->SaveState(*saved);
    EXPECT_EQ(saved->HandicapVariant, 0) << "the variant is not part of a snapshot";
    const auto stones = b->Stones();
    const auto numbers = b->Numbers();

    auto other = EmptyBoard(19);
    TEventLog log;
    log.Attach(*other);
    // markLast reports the last move as one OnNumberedPoint for Black's stone at (4,2), with
    // colour 1 and value 501, and nothing for the other restored stones; setLineEnd sets the line
    // end to the restored count, 7.
    other->RestoreState(*saved, /*markLast*/ true, /*setLineEnd*/ true);
    EXPECT_EQ(log.Lines, std::vector<std::string>{"num(4,2) c=1 n=501"});
    EXPECT_EQ(other->Stones(), stones);
    EXPECT_EQ(other->Numbers(), numbers) << "the mark is reported, not written";
    EXPECT_EQ(other->BoardSize(), 9);
    EXPECT_EQ(other->MoveCount(), 7);
    EXPECT_EQ(other->GetLineEnd(), 7);
    EXPECT_EQ(other->BlackPrisoners(), 1);
    EXPECT_EQ(other->SideToMove(), GoWhite);
    EXPECT_EQ(other->Opponent(), GoBlack);
    EXPECT_EQ(other->CheckConsistency(), "");
    // The restored board takes moves back exactly like the board it was saved from.
    while (other->Undo()) { }
    EXPECT_EQ(Diagram(*other), Diagram(*EmptyBoard(9)));
    EXPECT_EQ(other->BlackPrisoners(), 0);
}

TEST(GoBoardState, RestoreMarksNothingAfterAPassOrWithoutMoves)
{
    auto b = EmptyBoard(9);
    b->PlayMove(3, 3);
    b->Pass();
    auto s = std::make_unique<TGoBoardState>();
    b->SaveState(*s);
    auto c = EmptyBoard(9);
    TEventLog log;
    log.Attach(*c);
    // markLast is set but the last move is a pass, so no event fires; setLineEnd is false, so c
    // keeps its own line end of 0.
    c->RestoreState(*s, true, false);
    EXPECT_EQ(log.Lines, std::vector<std::string>{});
    EXPECT_EQ(c->GetLineEnd(), 0) << "line end kept when not asked to set it";
    // A freshly initialised snapshot holds no moves, so even with both flags set nothing is
    // marked.
    InitBoardState(9, *s);
    c->RestoreState(*s, true, true);
    EXPECT_EQ(log.Lines, std::vector<std::string>{});
}

TEST(GoBoardState, LoadPositionKeepsCountAndPrisoners)
{
    auto b = EmptyBoard(9);
    PlaySample(*b);
    auto s = std::make_unique<TGoBoardState>();
    b->SaveState(*s);
    // Another position of the same line, one move shorter, Black to move.
    b->Undo();
    auto earlier = std::make_unique<TGoBoardState>();
    b->SaveState(*earlier);
    b->Redo();
    ASSERT_EQ(b->SideToMove(), GoWhite);
    TEventLog log;
    log.Attach(*b);
    // LoadPosition takes the stones and side to move from the six-move snapshot but keeps this
    // board's move count, prisoners and line end, and raises no events.
    b->LoadPosition(*earlier);
    EXPECT_EQ(log.Lines, std::vector<std::string>{});
    EXPECT_EQ(b->MoveCount(), 7);
    EXPECT_EQ(b->BlackPrisoners(), 1);
    EXPECT_EQ(b->GetLineEnd(), 7);
    EXPECT_EQ(b->SideToMove(), GoBlack);
    EXPECT_EQ(b->Opponent(), GoWhite) << "the opponent follows the loaded side";
    EXPECT_EQ(b->Stones(), earlier->Stones);
}

TEST(GoBoardState, NewGameKeepsNumberingModeAndEvents)
{
    auto b = EmptyBoard(19);
    TEventLog log;
    log.Attach(*b);
    PlaySample(*b);
    // Numbering and a handicap are set after play so NewGame has non-default values to keep or
    // clear; the log is emptied first so only NewGame's own events would remain.
    b->SetNumbering({2, 3, 1});
    b->SetHandicap(1, 0);
    log.Lines.clear();
    b->NewGame(13);
    EXPECT_EQ(log.Lines, std::vector<std::string>{});
    EXPECT_EQ(b->BoardSize(), 13);
    EXPECT_EQ(b->MoveCount(), 0);
    EXPECT_EQ(b->GetLineEnd(), 0);
    EXPECT_EQ(b->BlackPrisoners() + b->WhitePrisoners(), 0);
    EXPECT_EQ(b->CaptureLog().Count, 0);
    EXPECT_EQ(b->HandicapCount(), 0);
    EXPECT_EQ(b->HandicapVariant(), 1);
    EXPECT_EQ(b->SideToMove(), GoBlack);
    EXPECT_EQ(b->GetNumbering().NumberOffset, 2);
    EXPECT_EQ(b->GetNumbering().FirstNumberedMove, 3);
    EXPECT_TRUE(b->ShowNumbers());
    EXPECT_TRUE(static_cast<bool>(b->OnMove));
    EXPECT_EQ(Diagram(*b), Diagram(*EmptyBoard(13)));
}

TEST(GoBoardState, NumberingFromTheFirstNumberedMove)
{
    // Review numbering: moves after the first numbered move show 1, 2, 3 (offset 0).
    auto b = EmptyBoard(9);
    // Two moves come before SetNumbering, so the first numbered move is 2 and a stone shows its
    // move number minus 2 plus the offset: move 3 shows 1, move 4 shows 2.
    b->PlayMove(1, 1);
    b->PlayMove(2, 2);
    b->SetNumbering({0, 2, 1});
    b->PlayMove(3, 3);
    b->PlayMove(4, 4);
    EXPECT_EQ(b->Number(3, 3), 1);
    EXPECT_EQ(b->Number(4, 4), 2);
    EXPECT_EQ(b->Number(1, 1), 0) << "placed while numbers were hidden";
    EXPECT_EQ(b->Number(2, 2), GoLastMoveMark) << "the owner redraws the mark away";
    // An offset shifts the numbers.
    b->SetNumbering({10, 2, 1});
    // With offset 10, move 5 shows 5 - 2 + 10 = 13, and move 4, read through NumberOfStoneAt, 12.
    b->PlayMove(5, 5);
    EXPECT_EQ(b->Number(5, 5), 13);
    EXPECT_EQ(b->NumberOfStoneAt(4, 4), 12);
    EXPECT_EQ(b->NextNumber(), 12);
    EXPECT_EQ(b->NumberOfStoneAt(1, 1), 0) << "before the first numbered move";
    EXPECT_EQ(b->NumberOfStoneAt(9, 9), 0);
    // Playing after going back before the first numbered move renumbers from there.
    while (b->MoveCount() > 1) {
        b->Undo();
    }
    b->PlayMove(6, 6);
    EXPECT_EQ(b->FirstNumberedMove(), 1);
    EXPECT_EQ(b->Number(6, 6), 11);
    // Redo of moves up to the first numbered move shows no number, never a negative one.
    b->Undo();
    b->Undo();
    b->SetNumbering({0, 5, 1});
    EXPECT_TRUE(b->Redo());
    EXPECT_EQ(b->Number(1, 1), 0);
}

TEST(GoBoardState, NumberGridShowsTheLastMoveAtEachStone)
{
    auto b = EmptyBoard(5);
    // 1 B(2,1) 2 W(1,1) 3 B(1,2) takes (1,1); 4 W(3,3); 5 B(1,1) on the emptied point.
    b->PlayMove(2, 1);
    b->PlayMove(1, 1);
    b->PlayMove(1, 2);
    b->PlayMove(3, 3);
    b->PlayMove(1, 1);
    b->Pass();
    // Every cell starts at -7, so the checks show that GetNumberGrid also writes margin and empty
    // cells, as 0.
    TNumberGrid grid;
    for (auto& row : grid) {
        row.fill(-7);
    }
    b->GetNumberGrid(grid);
    // The grid is indexed [y][x]: move 1 at x 2, y 1 is grid[1][2]. Point (1,1) held White's move
    // 2, captured by move 3, then Black's move 5, so it shows 5; the pass as move 6 marks no cell.
    EXPECT_EQ(grid[1][2], 1);
    EXPECT_EQ(grid[1][1], 5);
    EXPECT_EQ(grid[2][1], 3);
    EXPECT_EQ(grid[3][3], 4);
    EXPECT_EQ(grid[5][5], 0);
    EXPECT_EQ(grid[0][0], 0);
    // A board built from a default TBoardNumbering reports offset 1 and first numbered move 1, so
    // move n shows n - 1 + 1 = n; after the pass as move 6 the next stone is move 7.
    const TBoardNumbering n = b->GetNumbering();
    EXPECT_EQ(n.NumberOffset, 1);
    EXPECT_EQ(n.FirstNumberedMove, 1);
    EXPECT_EQ(n.ShowNumbers, 1);
    b->PlayMove(5, 5);
    EXPECT_EQ(b->Number(5, 5), 7) << "move n shows n";
}

TEST(GoBoardState, UndoRedoOfWholeGamesIsExact)
{
    // Every record: play it, take it all back and replay it; every position on the way
    // back and forward is the one met when playing, and the invariants hold throughout.
    std::vector<std::string> paths;
    for (const char* name :
        {"1846-ear-reddening.sgf", "1861-castle-game.sgf", "1976-meijin-game1.sgf"}) {
        paths.push_back(std::string(KESTRUN_HISTORICAL_GAMES) + "/" + name);
    }
    for (const char* name : {"9-2.sgf", "13-14.sgf", "19-24.sgf", "19-26.sgf"}) {
        paths.push_back(std::string(KESTRUN_SOURCE_DIR) + "/tools/gnugo-games/games/" + name);
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const TRecord r = ReadRecord(path);
        ASSERT_FALSE(r.Moves.empty());
        auto state = std::make_unique<TGoBoardState>();
        InitBoardState(r.Size, *state);
        // Setup stones go straight into the snapshot, indexed [y][x], and the side to move is the
        // colour of the record's first move.
        for (const TRecordMove& s : r.Setup) {
            state->Stones[s.Y][s.X] = s.Colour;
        }
        state->SideToMove = r.Moves.front().Colour;
        TGoBoard b(GoModeNormal, *state, TBoardNumbering{});
        // seen[n] and prisoners[n] hold the position and both prisoner counts after n moves, index
        // 0 being the start, so taking back move n must give index n - 1.
        std::vector<TStoneGrid> seen{b.Stones()};
        std::vector<std::pair<int32_t, int32_t>> prisoners{{0, 0}};
        for (const TRecordMove& m : r.Moves) {
            ASSERT_EQ(b.SideToMove(), m.Colour);
            const int32_t before = b.MoveCount();
            // ReadRecord gives x 0 for a pass, tt on boards of up to 19 lines included.
            if (m.X == 0) {
                b.Pass();
            } else {
                b.PlayMove(m.X, m.Y);
            }
            ASSERT_EQ(b.MoveCount(), before + 1) << "move " << before + 1 << " refused";
            ASSERT_EQ(b.CheckConsistency(), "");
            seen.push_back(b.Stones());
            prisoners.emplace_back(b.BlackPrisoners(), b.WhitePrisoners());
        }
        const int32_t total = b.MoveCount();
        // The move list is written before undoing and again after redoing; equal strings show redo
        // brought back the same moves and colours.
        const std::string sgf = b.MovesToSGF(1, total);
        for (int32_t n = total; n > 0; --n) {
            ASSERT_TRUE(b.Undo());
            ASSERT_EQ(b.Stones(), seen[n - 1]) << "after taking back move " << n;
            ASSERT_EQ(std::make_pair(b.BlackPrisoners(), b.WhitePrisoners()), prisoners[n - 1]);
            ASSERT_EQ(b.CheckConsistency(), "");
        }
        EXPECT_FALSE(b.Undo());
        EXPECT_EQ(b.CaptureLog().Count, 0);
        for (int32_t n = 1; n <= total; ++n) {
            ASSERT_TRUE(b.Redo()) << "redo of move " << n;
            ASSERT_EQ(b.Stones(), seen[n]);
        }
        EXPECT_FALSE(b.Redo());
        EXPECT_EQ(b.MovesToSGF(1, total), sgf);
    }
}
