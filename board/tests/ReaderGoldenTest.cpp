// The reader's answers on every position of the committed games, against a golden table:
// each stone's ladder verdict with the attacker's first move and the ko and limit flags,
// and for the side to move each empty point next to a stone where a stone would be
// captured. Any change to the search's order or to its play engine shows here.
// KESTRUN_UPDATE_GOLDEN=1 rewrites the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/TacticalReader.h"
#include "board/testing/RecordPositions.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(KESTRUN_SOURCE_DIR) / "board/tests/fixtures/reader-golden.txt";

std::vector<fs::path> GameFiles()
{
    return RecordFiles({fs::path(KESTRUN_HISTORICAL_GAMES),
        fs::path(KESTRUN_SOURCE_DIR) / "tools/gnugo-games/games"});
}

std::string Point(int row, int col) { return {char('a' + col - 1), char('a' + row - 1)}; }

bool HasStoneNeighbour(const TRecordPosition& p, int r, int c)
{
    const int dr[4] = {-1, 0, 1, 0}, dc[4] = {0, -1, 0, 1};
    for (int k = 0; k < 4; ++k) {
        const int nr = r + dr[k], nc = c + dc[k];
        if (nr >= 1 && nr <= p.Size && nc >= 1 && nc <= p.Size &&
            p.Board[EvalIndex(nr, nc)] != kEvalEmpty)
            return true;
    }
    return false;
}

// One line per position: "<game> <move>", then "L<stone>=<attack|->[k][l]" for every
// stone the search captures or flags, and "M<point>" for every empty point next to a
// stone where the side to move would be captured (or may not play).
std::string Answers(TTacticalReader& reader, const std::string& game, const TRecordPosition& p)
{
    reader.SetBoardSize(p.Size);
    std::string line = game + " " + std::to_string(p.Move);
    for (int r = 1; r <= p.Size; ++r)
        for (int c = 1; c <= p.Size; ++c) {
            const char here = p.Board[EvalIndex(r, c)];
            if (here == kEvalEmpty) {
                if (HasStoneNeighbour(p, r, c) && reader.IsCapturedAfterMove(r, c, p.Side, p.Board))
                    line += " M" + Point(r, c);
                continue;
            }
            const TLadderAnswer a = reader.LadderAttack(r, c, p.Board);
            if (!a.Captured && !a.KoInvolved && !a.HitLimit) continue;
            line += " L" + Point(r, c) + "=";
            line += !a.Captured ? "0" : a.AttackRow == 0 ? "-" : Point(a.AttackRow, a.AttackCol);
            if (a.KoInvolved) line += "k";
            if (a.HitLimit) line += "l";
        }
    return line;
}

TEST(ReaderGolden, EveryPositionOfTheCommittedGamesKeepsItsAnswers)
{
    const std::vector<fs::path> files = GameFiles();
    if (files.empty()) GTEST_SKIP() << "no game records";
    std::vector<int> moves(600);
    for (int i = 0; i < 600; ++i) moves[i] = i + 1;

    TTacticalReader reader;
    std::vector<std::string> lines;
    for (const fs::path& file : files)
        for (const TRecordPosition& p : ReadRecordPositions(file.string(), moves))
            lines.push_back(Answers(reader, file.filename().string(), p));
    ASSERT_GT(lines.size(), 1000u);

    if (std::getenv("KESTRUN_UPDATE_GOLDEN")) {
        std::ofstream out(kGolden);
        for (const std::string& l : lines) out << l << '\n';
        GTEST_SKIP() << "golden table rewritten";
    }
    std::ifstream in(kGolden);
    ASSERT_TRUE(in) << kGolden;
    std::vector<std::string> expected;
    for (std::string l; std::getline(in, l);) expected.push_back(l);
    ASSERT_EQ(lines.size(), expected.size());
    int mismatches = 0;
    for (size_t i = 0; i < lines.size() && mismatches < 10; ++i)
        if (lines[i] != expected[i]) {
            ++mismatches;
            ADD_FAILURE() << "expected: " << expected[i] << "\nactual:   " << lines[i];
        }
}

}  // namespace
