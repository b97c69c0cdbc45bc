// Ladder-dead stones, link letters and region maps on small fixtures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Estimator.h"

namespace {

// Row r of the strings is board row r + 1; 'X' stores 'B', 'O' stores 'W', and any other character
// leaves the point empty.
TEvalBoard Rows(const std::vector<std::string>& rows)
{
    TEvalBoard board = EmptyEvalBoard();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const char ch = rows[r][c];
            if (ch == 'X' || ch == 'O')
                board[EvalIndex(int(r) + 1, int(c) + 1)] = ch == 'X' ? 'B' : 'W';
        }
    return board;
}

// Runs the phases up to the regions on a position.
void Prepare(TPositionEstimator& est, int size, const TEvalBoard& board, bool ladders = false)
{
    // Reset comes before loading, so a reused estimator keeps nothing from the previous case; with
    // `ladders`, MarkLadderDead runs in place of RebuildWorkingBoard before the link maps.
    est.SetBoardSize(size);
    est.Reset();
    est.LoadPosition(board);
    if (ladders)
        est.MarkLadderDead();
    else
        est.RebuildWorkingBoard();
    est.BuildLinkMaps();
    est.BuildRegions(kEvalBlack);
    est.BuildRegions(kEvalWhite);
}

// The inside of a link map as rows of text.
std::vector<std::string> LinkRows(const TPositionEstimator& est, char colour)
{
    // The link map is read through FramedIndex for rows and columns 1..size only, so its frame is
    // left out of the rows.
    std::vector<std::string> rows;
    for (int r = 1; r <= est.BoardSize(); ++r) {
        std::string line;
        for (int c = 1; c <= est.BoardSize(); ++c) line += est.LinkMap(colour)[FramedIndex(r, c)];
        rows.push_back(line);
    }
    return rows;
}

// Counts over the whole map, points beyond the board included, so a stray mark anywhere is
// counted.
int Count(const TPointMap& map, char ch)
{
    int n = 0;
    for (char m : map) n += m == ch;
    return n;
}

}  // namespace

TEST(EstimatorRegionsTest, LinkLettersOnSmallFixtures)
{
    TPositionEstimator est;
    struct Case {
        const char* name;
        std::vector<std::string> board;
        std::vector<std::string> links;
    };
    // Each case gives a 7-line Black position and the whole Black link map expected, compared row
    // by row as text.
    const Case cases[] = {
        {"diagonal: both cutting points",
            {".......", ".......", "..X....", "...X...", ".......", ".......", "......."},
            {"zzdfzzz", "zzdfzzz", "ddBazzz", "ffaBfff", "zzzfzzz", "zzzfzzz", "zzzfzzz"}},
        {"diagonal with one cutting point filled",
            {".......", ".......", "..XX...", "...X...", ".......", ".......", "......."},
            {"zzddzzz", "zzddzzz", "ddBBfff", "fffBfff", "zzzfzzz", "zzzfzzz", "zzzfzzz"}},
        {"knight's move",
            {".......", ".......", "..X....", "....X..", ".......", ".......", "......."},
            {"zzdzfzz", "zzdzfzz", "ddBcfzz", "zzzcBdd", "zzzzfzz", "zzzzfzz", "zzzzfzz"}},
        {"knight's move broken by a stone",
            {".......", ".......", "..X....", "...OX..", ".......", ".......", "......."},
            {"zzdzfzz", "zzdzfzz", "ddBzfzz", "zzzWBdd", "zzzzfzz", "zzzzfzz", "zzzzfzz"}},
        {"one-point jump and jumps to the edge",
            {".......", "..X....", ".......", "..X....", ".......", ".......", "......."},
            {"zzbzzzz", "ddBzzzz", "zzbzzzz", "ddBzzzz", "zzfzzzz", "zzfzzzz", "zzfzzzz"}},
        {"two-point jump, band clear",
            {".......", ".X..X..", ".......", ".......", ".......", ".......", "......."},
            {"zbzzbzz", "bBddBdd", "zzzzzzz", "zzzzzzz", "zzzzzzz", "zzzzzzz", "zzzzzzz"}},
        {"two-point jump, enemy in the band",
            {".......", ".X..X..", "..O....", ".......", ".......", ".......", "......."},
            {"zbzzbzz", "bBzzBdd", "zzWzzzz", "zzzzzzz", "zzzzzzz", "zzzzzzz", "zzzzzzz"}},
    };
    // One estimator serves every case; Prepare resets it each time.
    for (const Case& c : cases) {
        Prepare(est, 7, Rows(c.board));
        EXPECT_EQ(LinkRows(est, kEvalBlack), c.links) << c.name;
    }
}

TEST(EstimatorRegionsTest, UncontestedMapKeepsOnlyUncontestedLinks)
{
    TPositionEstimator est;
    // Black stones at (3,2) and (3,4), White stones at (5,3) and (5,5).
    Prepare(est, 7,
        Rows({".......", ".......", ".X.X...", ".......", "..O.O..", ".......", "......."}));
    const TPointMap& black = est.UncontestedMap(kEvalBlack);
    EXPECT_EQ(black[EvalIndex(3, 2)], 'B');
    EXPECT_EQ(black[EvalIndex(5, 3)], 'x');  // a White stone
    EXPECT_EQ(black[EvalIndex(5, 4)], 'x');  // White's jump point
    EXPECT_EQ(black[EvalIndex(3, 3)], 'b');  // Black's own jump point
    EXPECT_EQ(black[EvalIndex(7, 7)], 'z');
    EXPECT_EQ(black[EvalIndex(8, 8)], 'x');  // beyond the board
}

TEST(EstimatorRegionsTest, RingAroundSixPointsIsAnEyeSpace)
{
    // On 19 lines the outside is larger than any eye space, so only the ring's inside
    // is enclosed; its link points become "I" with it.
    std::vector<std::string> rows(19, std::string(19, '.'));
    // The ring goes into rows 8..12, columns 6..14; its empty inside is (9,9), (9,10), (9,11),
    // (10,9), (10,11) and (11,10), the six points checked below.
    const std::vector<std::string> ring = {
        "...XXX...", "..X...X..", "..X.X.X..", "...X.X...", "....X...."};
    for (size_t r = 0; r < ring.size(); ++r) rows[r + 7].replace(5, 9, ring[r]);
    TPositionEstimator est;
    Prepare(est, 19, Rows(rows));
    const TPointMap& region = est.RegionMap(kEvalBlack);
    EXPECT_EQ(Count(region, 'I'), 6);
    for (auto [r, c] : {std::pair{9, 9}, {9, 10}, {9, 11}, {10, 9}, {10, 11}, {11, 10}})
        EXPECT_EQ(region[EvalIndex(r, c)], 'I') << r << "," << c;
    EXPECT_EQ(Count(est.RegionMap(kEvalWhite), 'I'), 0);
}

namespace {

// The corner area rows 1..8 x columns 1..12 plus `extra` points of row 9, walled in by
// Black; no link letter falls inside, so the whole area is one empty flood.
std::vector<std::string> WalledCorner(int extra)
{
    // Black at column 13 of rows 1..9, at columns extra+1..13 of row 9 and at columns 1..extra+1
    // of row 10; the empty area is 8 × 12 = 96 points plus row 9's first `extra` points.
    std::vector<std::string> rows(19, std::string(19, '.'));
    for (int r = 0; r < 9; ++r) rows[r][12] = 'X';
    for (int c = extra; c <= 12; ++c) rows[8][c] = 'X';
    for (int c = 0; c <= extra; ++c) rows[9][c] = 'X';
    return rows;
}

}  // namespace

TEST(EstimatorRegionsTest, EnclosedAreaOfHundredPointsIsAnEyeSpaceButNotOfHundredAndOne)
{
    TPositionEstimator est;
    Prepare(est, 19, Rows(WalledCorner(4)));
    // With extra = 4 the area has 100 points, and every one of them, (9,4) included, is marked
    // 'I'.
    EXPECT_EQ(Count(est.RegionMap(kEvalBlack), 'I'), 100);
    EXPECT_EQ(est.RegionMap(kEvalBlack)[EvalIndex(9, 4)], 'I');
    EXPECT_EQ(est.RegionMap(kEvalBlack)[EvalIndex(1, 1)], 'I');

    // With extra = 5 the area grows to 101 points: none is 'I', and the corner is 'z'.
    Prepare(est, 19, Rows(WalledCorner(5)));
    EXPECT_EQ(Count(est.RegionMap(kEvalBlack), 'I'), 0);
    EXPECT_EQ(est.RegionMap(kEvalBlack)[EvalIndex(1, 1)], 'z');
}

TEST(EstimatorRegionsTest, AreaHoldingAnotherGroupOfTheSameColourIsOpenForBoth)
{
    // A lone Black stone far inside the walled corner is a linked group of its own: the
    // area meets it from the wall's side and meets the wall from its side.
    std::vector<std::string> rows = WalledCorner(4);
    // The stone lands at (4,6), inside the corner, leaving 99 empty points there.
    rows[3][5] = 'X';
    TPositionEstimator est;
    Prepare(est, 19, Rows(rows));
    EXPECT_EQ(Count(est.RegionMap(kEvalBlack), 'I'), 0);
    EXPECT_EQ(est.RegionMap(kEvalBlack)[EvalIndex(4, 6)], 'B');
}

TEST(EstimatorRegionsTest, LadderDeadStones)
{
    TPositionEstimator est;
    struct Case {
        const char* name;
        std::vector<std::string> board;
        int row, col;
        bool dead;
    };
    // The cases use a 9-line board: White (6,5) has two liberties, (5,5) and (6,6), and the broken
    // case adds White stones at (3,3) and (8,7); White (4,4) in the last case has three, (4,3),
    // (4,5) and (5,4).
    const Case cases[] = {
        {"group in atari", {".........", "..X......", ".XOO.....", "..XXX....", "........."}, 3, 3,
            true},
        {"two liberties caught by a ladder",
            {".........", ".........", ".........", ".........", ".....X...", "...XO....",
                "....X....", ".........", "........."},
            6, 5, true},
        {"two liberties, ladder broken both ways",
            {".........", ".........", "..O......", ".........", ".....X...", "...XO....",
                "....X....", "......O..", "........."},
            6, 5, false},
        {"three liberties",
            {".........", ".........", "...X.....", "...O.....", ".........", ".........",
                ".........", ".........", "........."},
            4, 4, false},
    };
    for (const Case& c : cases) {
        // Each checked stone must be 'D' in the dead map exactly when it is '-' on the working
        // board.
        Prepare(est, 9, Rows(c.board), true);
        EXPECT_EQ(est.DeadMap()[EvalIndex(c.row, c.col)] == 'D', c.dead) << c.name;
        EXPECT_EQ(est.WorkingBoard()[EvalIndex(c.row, c.col)] == '-', c.dead) << c.name;
    }
    // The whole group is marked, and nothing else.
    Prepare(est, 9, Rows(cases[0].board), true);
    EXPECT_EQ(est.DeadMap()[EvalIndex(3, 4)], 'D');
    EXPECT_EQ(Count(est.DeadMap(), 'D'), 2);
}
