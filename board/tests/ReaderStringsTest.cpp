// The strings the reader keeps move by move: after searches on the positions of the
// committed games (each loaded on top of the one before, or built anew after captures)
// they must equal strings counted again from the board.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "board/TacticalReader.h"
#include "board/testing/RecordPositions.h"

namespace {

namespace fs = std::filesystem;

TEST(ReaderStrings, KeptStringsMatchTheBoardAfterEverySearch)
{
    const std::vector<fs::path> files = RecordFiles({fs::path(KESTRUN_HISTORICAL_GAMES),
        fs::path(KESTRUN_SOURCE_DIR) / "tools/gnugo-games/games"});
    if (files.empty()) GTEST_SKIP() << "no game records";
    std::vector<int> moves;
    for (int m = 3; m <= 600; m += 7) moves.push_back(m);

    TTacticalReader reader;
    int positions = 0;
    for (const fs::path& file : files)
        for (const TRecordPosition& p : ReadRecordPositions(file.string(), moves)) {
            if (reader.BoardSize() != p.Size) reader.SetBoardSize(p.Size);
            bool first = true;
            for (int r = 1; r <= p.Size; ++r)
                for (int c = 1; c <= p.Size; ++c) {
                    if (p.Board[EvalIndex(r, c)] == kEvalEmpty) {
                        reader.IsCapturedAfterMove(r, c, p.Side, p.Board);
                        continue;
                    }
                    reader.LadderAttack(r, c, p.Board);
                    if (first) {
                        ASSERT_EQ(reader.CheckConsistency(), "") << file << " " << p.Move;
                    }
                    first = false;
                }
            ASSERT_EQ(reader.CheckConsistency(), "") << file << " " << p.Move;
            ++positions;
        }
    EXPECT_GT(positions, 300);
}

// Each game played move by move on the reader: its board and strings stay those of the
// record, and its answers are those of a reader given each position whole.
TEST(ReaderStrings, PlacedStonesFollowTheGames)
{
    const std::vector<fs::path> files = RecordFiles({fs::path(KESTRUN_HISTORICAL_GAMES),
        fs::path(KESTRUN_SOURCE_DIR) / "tools/gnugo-games/games"});
    if (files.empty()) GTEST_SKIP() << "no game records";
    std::vector<int> moves;
    for (int m = 1; m <= 600; ++m) moves.push_back(m);

    TTacticalReader followed, loaded;
    int compared = 0;
    for (const fs::path& file : files) {
        const std::vector<TRecordPosition> positions = ReadRecordPositions(file.string(), moves);
        if (positions.empty()) continue;
        const int n = positions[0].Size;
        followed.SetBoardSize(n);
        loaded.SetBoardSize(n);
        TEvalBoard before = EmptyEvalBoard();
        for (const TRecordPosition& p : positions) {
            // The record's move is the one point that was empty and holds a stone now.
            for (int r = 1; r <= n; ++r)
                for (int c = 1; c <= n; ++c) {
                    const char stone = p.Board[EvalIndex(r, c)];
                    if (before[EvalIndex(r, c)] == kEvalEmpty && stone != kEvalEmpty) {
                        ASSERT_TRUE(followed.PlaceStone(r, c, stone)) << file << " " << p.Move;
                    }
                }
            before = p.Board;
            ASSERT_EQ(followed.WorkBoard(), p.Board) << file << " " << p.Move;
            ASSERT_EQ(followed.CheckConsistency(), "") << file << " " << p.Move;
            if (p.Move % 5 != 0) continue;
            for (int r = 1; r <= n; ++r)
                for (int c = 1; c <= n; ++c) {
                    if (p.Board[EvalIndex(r, c)] == kEvalEmpty) continue;
                    const TLadderAnswer a = followed.LadderAttack(r, c);
                    const TLadderAnswer b = loaded.LadderAttack(r, c, p.Board);
                    ASSERT_EQ(std::tie(a.Captured, a.AttackRow, a.AttackCol, a.Nodes),
                        std::tie(b.Captured, b.AttackRow, b.AttackCol, b.Nodes))
                        << file << " " << p.Move << " " << r << "," << c;
                    ++compared;
                }
        }
    }
    EXPECT_GT(compared, 10000);
}

TEST(ReaderStrings, PlaceStoneRefusesWhatNoMoveCanDo)
{
    TTacticalReader reader;
    reader.SetBoardSize(9);
    ASSERT_TRUE(reader.PlaceStone(1, 2, kEvalBlack));
    ASSERT_TRUE(reader.PlaceStone(2, 1, kEvalBlack));
    const TEvalBoard board = reader.WorkBoard();
    EXPECT_FALSE(reader.PlaceStone(1, 2, kEvalWhite));  // occupied
    EXPECT_FALSE(reader.PlaceStone(1, 1, kEvalWhite));  // suicide
    EXPECT_FALSE(reader.PlaceStone(0, 5, kEvalWhite));
    EXPECT_FALSE(reader.PlaceStone(5, 10, kEvalWhite));  // beyond 9 lines
    EXPECT_FALSE(reader.PlaceStone(5, 5, kEvalEmpty));
    EXPECT_EQ(reader.WorkBoard(), board);
    EXPECT_EQ(reader.CheckConsistency(), "");
}

// A ko taken back and forth for ever: every capture leaves a fresh string behind, and
// the reader must keep room for them and for the strings of a search.
TEST(ReaderStrings, EndlessKoKeepsItsStringsExact)
{
    TTacticalReader reader;
    for (auto [r, c, colour] :
        {std::tuple{9, 10, kEvalBlack}, {10, 9, kEvalBlack}, {11, 10, kEvalBlack},
            {9, 11, kEvalWhite}, {11, 11, kEvalWhite}, {10, 12, kEvalWhite}, {10, 10, kEvalWhite}})
        ASSERT_TRUE(reader.PlaceStone(r, c, colour));
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(reader.PlaceStone(10, 11, kEvalBlack)) << i;
        ASSERT_TRUE(reader.PlaceStone(10, 10, kEvalWhite)) << i;
        if (i % 97 == 0) {
            // A search from this base, with its own moves and strings.
            reader.LadderAttack(9, 10);
            ASSERT_EQ(reader.CheckConsistency(), "") << i;
        }
    }
    EXPECT_EQ(reader.WorkBoard()[EvalIndex(10, 11)], kEvalEmpty);
    EXPECT_EQ(reader.WorkBoard()[EvalIndex(10, 10)], kEvalWhite);
    EXPECT_EQ(reader.CheckConsistency(), "");
}

}  // namespace
