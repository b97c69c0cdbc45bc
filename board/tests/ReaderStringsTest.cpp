// The strings the reader keeps move by move: after searches on the positions of the
// committed games (each loaded on top of the one before, or built anew after captures)
// they must equal strings counted again from the board.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "board/TacticalReader.h"
#include "board/testing/RecordPositions.h"

namespace {

namespace fs = std::filesystem;

TEST(ReaderStrings, KeptStringsMatchTheBoardAfterEverySearch)
{
    const std::vector<fs::path> files = RecordFiles({fs::path(KESTRUN_SHARED_DATA) / "games",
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

}  // namespace
