// The tactical reader: liberty counts, ladders, legality after a move, and the promise
// that every call leaves the work board as it was loaded.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "board/Estimator.h"
#include "board/TacticalReader.h"

namespace {

struct Stone {
    int Row, Col;
    char Colour;
};

TEvalBoard Place(std::initializer_list<Stone> stones)
{
    TEvalBoard board = EmptyEvalBoard();
    for (const Stone& s : stones) board[EvalIndex(s.Row, s.Col)] = s.Colour;
    return board;
}

// Runs a query and checks the reader's work board and stacks afterwards.
template <typename F> auto Checked(TTacticalReader& reader, const TEvalBoard& board, F query)
{
    auto result = query();
    TEvalBoard work = reader.WorkBoard();
    TEvalBoard expected = EmptyEvalBoard();
    for (int r = 1; r <= reader.BoardSize(); ++r)
        for (int c = 1; c <= reader.BoardSize(); ++c)
            expected[EvalIndex(r, c)] = board[EvalIndex(r, c)];
    EXPECT_EQ(work, expected) << "work board changed";
    EXPECT_EQ(reader.CheckConsistency(), "");
    return result;
}

// A ladder on 19 lines that runs from the upper-right corner to the lower-left one: the
// short way towards the upper edge is blocked by the White stone at (3, 19).
const std::vector<Stone> kLongLadder = {
    {3, 17, 'W'}, {2, 17, 'B'}, {3, 16, 'B'}, {4, 18, 'B'}, {3, 19, 'W'}};

TEvalBoard LongLadder(std::initializer_list<Stone> extra)
{
    TEvalBoard board = EmptyEvalBoard();
    for (const Stone& s : kLongLadder) board[EvalIndex(s.Row, s.Col)] = s.Colour;
    for (const Stone& s : extra) board[EvalIndex(s.Row, s.Col)] = s.Colour;
    return board;
}

// The same shape in the middle of 9 lines; it can run towards either corner.
const char* const kShortLadder[] = {".........", ".........", ".........", ".........", ".....X...",
    "...XO....", "....X....", ".........", "........."};

TEvalBoard ShortLadder(std::initializer_list<Stone> extra)
{
    TEvalBoard board =
        EvalBoardFromRows({kShortLadder[0], kShortLadder[1], kShortLadder[2], kShortLadder[3],
            kShortLadder[4], kShortLadder[5], kShortLadder[6], kShortLadder[7], kShortLadder[8]});
    for (const Stone& s : extra) board[EvalIndex(s.Row, s.Col)] = s.Colour;
    return board;
}

}  // namespace

TEST(ReaderTest, LibertyCountsDecideWithoutSearch)
{
    TTacticalReader reader;
    reader.SetBoardSize(9);
    struct Case {
        const char* name;
        TEvalBoard board;
        int row, col;
        bool captured;
    };
    const Case cases[] = {
        {"one liberty in the open", Place({{5, 5, 'W'}, {4, 5, 'B'}, {5, 4, 'B'}, {6, 5, 'B'}}), 5,
            5, true},
        {"one liberty, attacker stones weak",
            Place({{5, 5, 'W'}, {4, 5, 'B'}, {5, 4, 'B'}, {6, 5, 'B'}, {3, 5, 'W'}, {4, 4, 'W'},
                {4, 6, 'W'}}),
            5, 5, true},
        {"three liberties", Place({{5, 5, 'W'}, {4, 5, 'B'}}), 5, 5, false},
        {"lone stone", Place({{5, 5, 'B'}}), 5, 5, false},
        {"corner stone runs along the edge", Place({{1, 1, 'B'}}), 1, 1, true},
        {"corner stone, edge blocked", Place({{1, 1, 'B'}, {7, 1, 'B'}, {1, 7, 'B'}}), 1, 1, false},
        {"empty point", Place({{5, 5, 'B'}}), 4, 4, false},
        {"off the board", Place({{5, 5, 'B'}}), 10, 10, false},
    };
    for (const Case& c : cases) {
        bool got = Checked(
            reader, c.board, [&] { return reader.IsLadderCaptured(c.row, c.col, c.board); });
        EXPECT_EQ(got, c.captured) << c.name;
    }
}

TEST(ReaderTest, LaddersWithAndWithoutBreakers)
{
    TTacticalReader reader;
    struct Case {
        const char* name;
        int size;
        TEvalBoard board;
        int row, col;
        bool captured;
    };
    const Case cases[] = {
        {"9 lines, both ways open", 9, ShortLadder({}), 6, 5, true},
        {"9 lines, lower way broken", 9, ShortLadder({{8, 7, 'W'}}), 6, 5, true},
        {"9 lines, upper way broken", 9, ShortLadder({{3, 3, 'W'}}), 6, 5, true},
        {"9 lines, both ways broken", 9, ShortLadder({{8, 7, 'W'}, {3, 3, 'W'}}), 6, 5, false},
        {"corner to corner", 19, LongLadder({}), 3, 17, true},
        {"corner to corner, breaker", 19, LongLadder({{16, 4, 'W'}}), 3, 17, false},
        {"corner to corner, attacker stone on the path", 19, LongLadder({{16, 4, 'B'}}), 3, 17,
            true},
    };
    for (const Case& c : cases) {
        reader.SetBoardSize(c.size);
        TLadderAnswer got =
            Checked(reader, c.board, [&] { return reader.LadderAttack(c.row, c.col, c.board); });
        EXPECT_EQ(got.Captured, c.captured) << c.name;
        EXPECT_FALSE(got.HitLimit) << c.name;
        // On the board last loaded, whoever the load put to move: the same full answer.
        reader.Load(c.board, kEvalBlack);
        const TLadderAnswer loaded = reader.LadderAttack(c.row, c.col);
        EXPECT_EQ(std::tuple(loaded.Captured, loaded.AttackRow, loaded.AttackCol, loaded.Nodes),
            std::tuple(got.Captured, got.AttackRow, got.AttackCol, got.Nodes))
            << c.name;
        EXPECT_EQ(reader.CheckConsistency(), "") << c.name;
    }
}

TEST(ReaderTest, SmallerBoardsIgnoreStonesBeyondTheirSize)
{
    // A White stone on (16, 4) breaks the ladder on 19 lines; on 13 lines the same
    // array cell lies outside the board and must not be read.
    TTacticalReader reader;
    TEvalBoard board = EmptyEvalBoard();
    const Stone shape[] = {{3, 11, 'W'}, {2, 11, 'B'}, {3, 10, 'B'}, {4, 12, 'B'}, {3, 13, 'W'}};
    for (const Stone& s : shape) board[EvalIndex(s.Row, s.Col)] = s.Colour;
    reader.SetBoardSize(13);
    EXPECT_TRUE(reader.IsLadderCaptured(3, 11, board));
    board[EvalIndex(12, 2)] = 'W';
    EXPECT_FALSE(reader.IsLadderCaptured(3, 11, board));
    board[EvalIndex(12, 2)] = '-';
    board[EvalIndex(16, 2)] = 'W';
    board[EvalIndex(12, 17)] = 'W';
    EXPECT_TRUE(reader.IsLadderCaptured(3, 11, board));
}

TEST(ReaderTest, PlyLimitGivesUpAsNotCaptured)
{
    TTacticalReader reader;
    reader.SetBoardSize(19);
    const TEvalBoard board = LongLadder({});
    reader.SetPlyLimit(12);
    TLadderAnswer limited =
        Checked(reader, board, [&] { return reader.LadderAttack(3, 17, board); });
    EXPECT_FALSE(limited.Captured);
    EXPECT_TRUE(limited.HitLimit);
    reader.SetPlyLimit(TTacticalReader::kMaxPly);
    TLadderAnswer full = Checked(reader, board, [&] { return reader.LadderAttack(3, 17, board); });
    EXPECT_TRUE(full.Captured);
    EXPECT_EQ(full.AttackRow, 3);
    EXPECT_EQ(full.AttackCol, 18);
}

TEST(ReaderTest, CapturedAfterMove)
{
    TTacticalReader reader;
    reader.SetBoardSize(9);
    const TEvalBoard board = EvalBoardFromRows({".X.......", "X.X......", ".X....O..", ".........",
        ".........", "...XO....", "....X....", ".........", "........."});
    struct Case {
        const char* name;
        int row, col;
        char colour;
        bool expected;
    };
    const Case cases[] = {
        {"occupied point", 1, 2, 'W', true},
        {"suicide", 2, 2, 'W', true},
        {"own eye is legal and safe", 2, 2, 'B', false},
        {"self-atari in a corner", 1, 1, 'W', true},
        {"open point", 5, 5, 'B', false},
        {"extension to four liberties", 5, 5, 'W', false},
        {"off the board", 10, 1, 'B', true},
        {"not a colour", 5, 5, '-', true},
    };
    for (const Case& c : cases) {
        bool got = Checked(reader, board,
            [&] { return reader.IsCapturedAfterMove(c.row, c.col, c.colour, board); });
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(ReaderTest, GroupLibertiesAtCountsToTheLimitAndKeepsTheLast)
{
    TTacticalReader reader;
    reader.SetBoardSize(9);
    const TEvalBoard board = EvalBoardFromRows({"XO.......", ".........", ".........", "...XX....",
        "...XOX...", "....X....", ".........", ".........", "........."});
    struct Case {
        int row, col, limit;
        char colour;
        int expected;
    };
    const Case cases[] = {
        {1, 1, 5, 'B', 1},                      // corner stone with one liberty
        {2, 1, 5, 'B', 2},                      // filling it gives two
        {5, 5, 5, 'W', 0},                      // no liberty: captured already
        {5, 5, 5, 'B', 0},                      // the other colour stands there
        {4, 4, 2, 'B', 2},                      // stops at the limit
        {4, 4, 20, 'B', 6}, {3, 5, 5, 'B', 5},  // a stone would join the group below
    };
    for (const Case& c : cases) {
        const int index = (c.row - 1) * 9 + c.col;
        int got = Checked(reader, board,
            [&] { return reader.GroupLibertiesAt(index, c.limit, c.colour, board); });
        EXPECT_EQ(got, c.expected) << c.row << "," << c.col;
    }
    int lastRow = 0, lastCol = 0;
    reader.Load(board, 'B');
    EXPECT_EQ(reader.GroupLibertiesAt(1, 1, 2, 'B', &lastRow, &lastCol), 1);
    EXPECT_EQ(lastRow, 2);
    EXPECT_EQ(lastCol, 1);
    EXPECT_EQ(reader.GroupLibertiesAt(0, 2, 'B', board), 0);
    EXPECT_EQ(reader.GroupLibertiesAt(82, 2, 'B', board), 0);
}

TEST(ReaderTest, FacadeSharesTheEstimatorBoardSize)
{
    SetEstimatorBoardSize(9);
    const TEvalBoard board = ShortLadder({{8, 7, 'W'}, {3, 3, 'W'}});
    EXPECT_FALSE(IsLadderCaptured(6, 5, board));
    EXPECT_TRUE(IsLadderCaptured(6, 5, ShortLadder({})));
    EXPECT_TRUE(IsCapturedAfterMove(6, 5, 'B', board));  // occupied
    TEvalBoard open = ShortLadder({});
    open[EvalIndex(6, 5)] = '-';
    EXPECT_TRUE(IsCapturedAfterMove(6, 5, 'W', open));  // a stone played into a ladder
    open[EvalIndex(3, 3)] = 'W';
    open[EvalIndex(8, 7)] = 'W';
    EXPECT_FALSE(IsCapturedAfterMove(6, 5, 'W', open));
    EXPECT_EQ(GroupLibertiesAt((6 - 1) * 9 + 5, 5, 'W', board), 2);
    SetEstimatorBoardSize(19);
}

TEST(ReaderTest, EscapeByCapturingAChaser)
{
    // After the atari from below, White takes the Black stone above it, which was in
    // atari, and gets out; without the two White stones beside it the ladder works.
    TTacticalReader reader;
    reader.SetBoardSize(9);
    const TEvalBoard weakChaser = EvalBoardFromRows({".........", ".........", ".........",
        "...OXO...", "...XO....", ".....X...", ".........", ".........", "........."});
    const TEvalBoard strongChaser = EvalBoardFromRows({".........", ".........", ".........",
        "....X....", "...XO....", ".....X...", ".........", ".........", "........."});
    EXPECT_FALSE(Checked(reader, weakChaser, [&] {
        return reader.LadderAttack(5, 5, weakChaser);
    }).Captured);
    EXPECT_TRUE(Checked(reader, strongChaser, [&] {
        return reader.LadderAttack(5, 5, strongChaser);
    }).Captured);
}

// Two liberties that are both eyes: neither atari may be played. Each still counts as a
// node of the search; with an outside liberty instead of one eye the atari from outside
// captures.
TEST(ReaderTest, TwoSuicideAtarisAreTwoNodes)
{
    TTacticalReader reader;
    reader.SetBoardSize(9);
    const TEvalBoard twoEyes = EvalBoardFromRows({".O.OX....", "OOOOX....", "XXXXX....",
        ".........", ".........", ".........", ".........", ".........", "........."});
    const TLadderAnswer alive =
        Checked(reader, twoEyes, [&] { return reader.LadderAttack(2, 2, twoEyes); });
    EXPECT_FALSE(alive.Captured);
    EXPECT_EQ(alive.Nodes, 2);
    EXPECT_FALSE(alive.KoInvolved || alive.HitLimit);

    const TEvalBoard oneEye = EvalBoardFromRows({"OO.OX....", "OOOOX....", ".XXXX....", "X........",
        ".........", ".........", ".........", ".........", "........."});
    const TLadderAnswer dead =
        Checked(reader, oneEye, [&] { return reader.LadderAttack(2, 2, oneEye); });
    EXPECT_TRUE(dead.Captured);
    EXPECT_EQ(dead.AttackRow, 3);
    EXPECT_EQ(dead.AttackCol, 1);
}

TEST(ReaderTest, KoInTheChaseCannotBeRetakenAtOnce)
{
    // White's escape captures the chaser at (4, 5); taking back at once would be a ko
    // recapture, so the attacker cannot answer there and White gets out.
    TTacticalReader reader;
    reader.SetBoardSize(9);
    const TEvalBoard board = EvalBoardFromRows({".........", "....X....", "...X.X...", "...OXO...",
        "...XO....", ".....X...", ".........", ".........", "........."});
    const TLadderAnswer answer =
        Checked(reader, board, [&] { return reader.LadderAttack(5, 5, board); });
    EXPECT_FALSE(answer.Captured);
    EXPECT_TRUE(answer.KoInvolved);
    EXPECT_FALSE(answer.HitLimit);
}
