// The position estimator: kernel, edge weights, classes and smoothing; golden maps of
// small hand-checked positions; the life pass; colour and mirror properties on positions
// from real games.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/Estimator.h"
#include "board/testing/RecordPositions.h"

namespace {

namespace fs = std::filesystem;

using Position = TRecordPosition;

// ---- fixtures -----------------------------------------------------------------------

struct Golden {
    std::string Name;
    Position Pos;
    int Passes = 0;  // expected life passes, 0 when not given
    std::vector<int> Map;
    std::vector<std::string> Lines;  // the file without its map, for rewriting
};

Golden ReadGolden(const fs::path& path)
{
    Golden g;
    g.Name = path.filename().string();
    std::ifstream in(path);
    std::string line, section;
    int row = 0;
    while (std::getline(in, line)) {
        if (line == "map") {
            section = "map";
            continue;
        }
        g.Lines.push_back(line);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (section == "map") {
            std::istringstream values(line);
            int v;
            while (values >> v) g.Map.push_back(v);
        } else if (key == "size") {
            words >> g.Pos.Size;
        } else if (key == "side") {
            std::string s;
            words >> s;
            g.Pos.Side = s == "W" ? kEvalWhite : kEvalBlack;
        } else if (key == "passes") {
            words >> g.Passes;
        } else if (key == "board") {
            section = "board";
        } else if (section == "board") {
            ++row;
            for (int c = 0; c < int(line.size()) && c < kEvalMaxSize; ++c)
                if (line[c] == 'X' || line[c] == 'O')
                    g.Pos.Board[EvalIndex(row, c + 1)] = line[c] == 'X' ? kEvalBlack : kEvalWhite;
        }
    }
    return g;
}

fs::path FixtureDir() { return fs::path(KESTRUN_SOURCE_DIR) / "board/tests/fixtures/estimator"; }

std::vector<int> Estimate(TPositionEstimator& est, const Position& pos)
{
    est.SetBoardSize(pos.Size);
    est.Reset();
    const TEvalMap& map = est.Estimate(pos.Board, pos.Side);
    EXPECT_EQ(est.CheckConsistency(), "");
    std::vector<int> out;
    for (int r = 1; r <= pos.Size; ++r)
        for (int c = 1; c <= pos.Size; ++c) out.push_back(map[EvalIndex(r, c)]);
    return out;
}

std::string MapText(const std::vector<int>& map, int size)
{
    std::string text;
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            if (c) text += ' ';
            text += std::to_string(map[r * size + c]);
        }
        text += '\n';
    }
    return text;
}

// ---- positions from game records ----------------------------------------------------

std::vector<Position> SamplePositions()
{
    std::vector<Position> all;
    for (const fs::path& f : RecordFiles({fs::path(KESTRUN_HISTORICAL_GAMES),
             fs::path(KESTRUN_SOURCE_DIR) / "tools/gnugo-games/games"}))
        for (const Position& p : ReadRecordPositions(f.string(), {30, 50, 90, 150, 250}))
            all.push_back(p);
    // Every test that walks these would pass vacuously without them.
    EXPECT_FALSE(all.empty()) << "no sample positions were read from the records";
    return all;
}

Position Transform(const Position& pos, int kind)
{
    Position out = pos;
    out.Board = EmptyEvalBoard();
    const int n = pos.Size;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            int nr = r, nc = c;
            if (kind == 1) nc = n + 1 - c;     // left-right
            if (kind == 2) nr = n + 1 - r;     // top-bottom
            if (kind == 3) std::swap(nr, nc);  // main diagonal
            out.Board[EvalIndex(nr, nc)] = pos.Board[EvalIndex(r, c)];
        }
    return out;
}

std::vector<int> TransformMap(const std::vector<int>& map, int n, int kind)
{
    std::vector<int> out(map.size());
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            int nr = r, nc = c;
            if (kind == 1) nc = n + 1 - c;
            if (kind == 2) nr = n + 1 - r;
            if (kind == 3) std::swap(nr, nc);
            out[(nr - 1) * n + nc - 1] = map[(r - 1) * n + c - 1];
        }
    return out;
}

Position SwapColours(const Position& pos)
{
    Position out = pos;
    for (char& ch : out.Board)
        ch = ch == kEvalBlack ? kEvalWhite : ch == kEvalWhite ? kEvalBlack : ch;
    out.Side = OtherEvalColour(pos.Side);
    return out;
}

}  // namespace

TEST(EstimatorTest, KernelAndClassThresholds)
{
    TPositionEstimator est;
    EXPECT_EQ(est.Kernel(0, 0), 1024);
    EXPECT_EQ(est.Kernel(0, 1), 1024);
    EXPECT_EQ(est.Kernel(1, 1), 512);
    EXPECT_EQ(est.Kernel(0, 2), 256);
    EXPECT_EQ(est.Kernel(2, 1), 204);
    EXPECT_EQ(est.Kernel(8, 8), 8);
    struct Case {
        int32_t w;
        int cls;
    };
    for (const Case& c : {Case{451, 3}, {450, 2}, {251, 2}, {250, 0}, {0, 0}, {-250, 0}, {-251, -2},
             {-450, -2}, {-451, -3}, {100000, 3}})
        EXPECT_EQ(TPositionEstimator::InfluenceClass(c.w), c.cls) << c.w;
}

TEST(EstimatorTest, EdgeWeightsRoundHalfToEvenAfterEachFactor)
{
    struct Case {
        int32_t value;
        int row, col, size;
        int32_t expected;
    };
    const Case cases[] = {
        {100, 10, 10, 19, 100},  // centre: no factor
        {100, 1, 10, 19, 250},   // first line: 2.5
        {100, 2, 10, 19, 225}, {100, 3, 10, 19, 200}, {100, 4, 10, 19, 150}, {100, 5, 10, 19, 100},
        {100, 19, 10, 19, 250},                        // the far edge likewise
        {100, 16, 10, 19, 150}, {100, 1, 1, 19, 625},  // corner: both factors
        {1, 1, 1, 19, 5},                              // 2.5 rounds to 2, then 5
        {3, 1, 10, 19, 8},                             // 7.5 rounds to 8
        {5, 1, 10, 19, 12},                            // 12.5 rounds to 12
        {-5, 1, 10, 19, -12}, {1, 4, 1, 19, 5},  // row first (1.5 -> 2), then column (2.5 -> 5)
        {1, 4, 19, 19, 3},                       // column first (2.5 -> 2), then row (1.5 -> 3)
        {1, 1, 4, 19, 5},                        // column first when row <= column
        {4, 4, 4, 7, 21},     // 7 lines: line 4 takes both edges' 1.5 in each direction
        {100, 2, 5, 9, 225},  // 9 lines: line 5 is no edge line
        {100, 6, 5, 9, 150},  // line 6 = size - 3
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPositionEstimator::EdgeWeighted(c.value, c.row, c.col, c.size), c.expected)
            << c.value << " at " << c.row << "," << c.col << " on " << c.size;
}

TEST(EstimatorTest, SmoothingReadsClassesOnly)
{
    auto run = [](std::vector<std::string> rows) {
        const int n = int(rows.size());
        TEvalMap classes;
        classes.fill(0);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const char ch = rows[r][c];
                classes[EvalIndex(r + 1, c + 1)] = ch == '.' ? 0
                    : ch >= 'a'                              ? -(ch - 'a' + 1)
                                                             : ch - '0';
            }
        TEvalMap out;
        TPositionEstimator::Smooth(classes, n, out);
        std::vector<std::string> result;
        for (int r = 1; r <= n; ++r) {
            std::string line;
            for (int c = 1; c <= n; ++c) {
                const int v = out[EvalIndex(r, c)];
                line += v == 0 ? '.' : v > 0 ? char('0' + v) : char('a' + (-v) - 1);
            }
            result.push_back(line);
        }
        return result;
    };
    // Digits are Black's classes, letters White's (a = -1, b = -2, c = -3, d = -4).
    EXPECT_EQ(run({".....", ".....", "..3..", ".....", "....."}),
        (std::vector<std::string>{".....", ".....", "..1..", ".....", "....."}));
    EXPECT_EQ(run({"33333", "33333", "33333", "33333", "33333"}),
        (std::vector<std::string>{"33333", "33333", "33333", "33333", "33333"}));
    EXPECT_EQ(run({"22222", "22222", "22222", ".....", "....."}),
        (std::vector<std::string>{"11111", "11111", ".....", ".....", "....."}));
    EXPECT_EQ(run({"3333.", "3333.", "333c.", "333..", "....."}),
        (std::vector<std::string>{"3321.", "332..", "22...", "111..", "....."}));
    EXPECT_EQ(run({"ccccc", "cc4cc", "ccccc", "bbbbb", "....."}),
        (std::vector<std::string>{"cc.cc", "b.4.b", "aa.aa", ".....", "....."}));
}

TEST(EstimatorTest, GoldenMaps)
{
    const bool update = std::getenv("KESTRUN_UPDATE_GOLDEN") != nullptr;
    TPositionEstimator est;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(FixtureDir())) {
        if (entry.path().extension() != ".txt") continue;
        ++count;
        const Golden g = ReadGolden(entry.path());
        const std::vector<int> map = Estimate(est, g.Pos);
        if (update) {
            std::ofstream out(entry.path());
            for (const std::string& line : g.Lines) out << line << '\n';
            out << "map\n" << MapText(map, g.Pos.Size);
            continue;
        }
        EXPECT_EQ(MapText(map, g.Pos.Size), MapText(g.Map, g.Pos.Size)) << g.Name;
        if (g.Passes) {
            EXPECT_EQ(est.LifePasses(), g.Passes) << g.Name;
        }
        // Exchanging the colours of every stone and the side to move negates the map.
        std::vector<int> swapped = Estimate(est, SwapColours(g.Pos));
        for (int& v : swapped) v = -v;
        EXPECT_EQ(swapped, map) << g.Name << " with colours exchanged";
    }
    EXPECT_GE(count, 6);
}

TEST(EstimatorTest, TwoEstimatesInARowGiveTheSameMapOnEverySize)
{
    const std::vector<Position> positions = SamplePositions();
    ASSERT_FALSE(positions.empty());
    TPositionEstimator est;
    std::vector<std::vector<int>> first;
    for (const Position& p : positions) first.push_back(Estimate(est, p));
    // Again, in reverse order, without anything in between: sizes change from call to call.
    for (size_t i = positions.size(); i-- > 0;)
        EXPECT_EQ(Estimate(est, positions[i]), first[i]) << "position " << i;
    // The facade leaves no state behind either, even without a reset.
    SetEstimatorBoardSize(positions[0].Size);
    ResetEstimator();
    EstimatePosition(positions[0].Board, positions[0].Side);
    const TEvalMap again = EstimatePosition(positions[0].Board, positions[0].Side);
    for (int r = 1; r <= positions[0].Size; ++r)
        for (int c = 1; c <= positions[0].Size; ++c)
            EXPECT_EQ(again[EvalIndex(r, c)], first[0][(r - 1) * positions[0].Size + c - 1]);
    SetEstimatorBoardSize(19);
}

TEST(EstimatorTest, ExchangingColoursNegatesTheMapOnGamePositions)
{
    TPositionEstimator est;
    for (const Position& p : SamplePositions()) {
        const std::vector<int> map = Estimate(est, p);
        std::vector<int> swapped = Estimate(est, SwapColours(p));
        for (int& v : swapped) v = -v;
        EXPECT_EQ(swapped, map);
    }
}

TEST(EstimatorTest, MirroredPositionsGiveMirroredMaps)
{
    // Ties broken by board order (eye-space starts, edge-factor order, open-space
    // candidates; see docs/estimator.md) could make a mirror differ; none of the golden
    // positions or the sampled game positions meets one, so their maps mirror exactly.
    TPositionEstimator est;
    std::vector<Position> positions = SamplePositions();
    for (const auto& entry : fs::directory_iterator(FixtureDir()))
        if (entry.path().extension() == ".txt") positions.push_back(ReadGolden(entry.path()).Pos);
    for (const Position& p : positions) {
        const std::vector<int> map = Estimate(est, p);
        for (int kind = 1; kind <= 3; ++kind)
            EXPECT_EQ(Estimate(est, Transform(p, kind)), TransformMap(map, p.Size, kind))
                << "mirror " << kind;
    }
}

TEST(EstimatorTest, SurroundedGroupWithOneEyeDiesAndTheNextPassEnds)
{
    TPositionEstimator est;
    const Golden g = ReadGolden(FixtureDir() / "one-eye-dead-9.txt");
    Estimate(est, g.Pos);
    EXPECT_EQ(est.LifePasses(), 2);
    EXPECT_EQ(est.DeadMap()[EvalIndex(4, 4)], 'D');
    EXPECT_EQ(est.DeadMap()[EvalIndex(6, 6)], 'D');
    EXPECT_EQ(est.DeadMap()[EvalIndex(2, 2)], 'x');
    EXPECT_EQ(est.Result()[EvalIndex(4, 4)], -5);
    EXPECT_EQ(est.Result()[EvalIndex(2, 2)], -4);
    // Without the surrounding wall the same group reaches open space and lives.
    Position open;
    open.Size = 19;
    for (int r = 4; r <= 6; ++r)
        for (int c = 9; c <= 11; ++c)
            if (r != 5 || c != 10) open.Board[EvalIndex(r, c)] = kEvalBlack;
    Estimate(est, open);
    EXPECT_EQ(est.LifePasses(), 1);
    EXPECT_EQ(est.DeadMap()[EvalIndex(4, 9)], 'x');
    EXPECT_EQ(est.Result()[EvalIndex(4, 9)], 4);
}

TEST(EstimatorTest, TwoEyesLiveAndLargeEyeSpaceLives)
{
    TPositionEstimator est;
    const Golden g = ReadGolden(FixtureDir() / "two-eyes-9.txt");
    Estimate(est, g.Pos);
    EXPECT_EQ(est.DeadMap()[EvalIndex(2, 1)], 'x');
    const int n = est.GroupNumberAt(kEvalBlack, 2, 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(est.Group(kEvalBlack, n).EyePoints, 2);
    EXPECT_DOUBLE_EQ(est.Group(kEvalBlack, n).EyeTotal, 2.0);
    EXPECT_FALSE(est.Group(kEvalBlack, n).Weak);

    // A wall around a 64-point corner: more than 50 eye points is alive at once.
    Position big;
    big.Size = 19;
    for (int i = 1; i <= 9; ++i) {
        big.Board[EvalIndex(9, i)] = kEvalBlack;
        big.Board[EvalIndex(i, 9)] = kEvalBlack;
    }
    for (int i = 1; i <= 10; ++i) {
        big.Board[EvalIndex(10, i)] = kEvalWhite;
        big.Board[EvalIndex(i, 10)] = kEvalWhite;
    }
    Estimate(est, big);
    const int b = est.GroupNumberAt(kEvalBlack, 9, 1);
    ASSERT_GT(b, 0);
    EXPECT_GT(est.Group(kEvalBlack, b).EyePoints, 50);
    EXPECT_DOUBLE_EQ(est.Group(kEvalBlack, b).EyeTotal, 2.0);
    EXPECT_EQ(est.DeadMap()[EvalIndex(9, 1)], 'x');
    EXPECT_EQ(est.Result()[EvalIndex(9, 1)], 4);
}

TEST(EstimatorTest, SmallerBoardsIgnoreStonesBeyondTheirSize)
{
    TPositionEstimator est;
    for (const char* name : {"two-eyes-9.txt", "one-eye-dead-9.txt", "ladder-dead-9.txt"}) {
        const Golden g = ReadGolden(FixtureDir() / name);
        Position noisy = g.Pos;
        for (int r = 1; r <= kEvalMaxSize; ++r)
            for (int c = 1; c <= kEvalMaxSize; ++c)
                if (r > g.Pos.Size || c > g.Pos.Size)
                    noisy.Board[EvalIndex(r, c)] = (r + c) % 3 == 0 ? kEvalBlack
                        : (r + c) % 3 == 1                          ? kEvalWhite
                                                                    : '?';
        EXPECT_EQ(Estimate(est, noisy), g.Map) << name;
        for (int r = 1; r <= kEvalMaxSize; ++r)
            for (int c = 1; c <= kEvalMaxSize; ++c)
                if (r > g.Pos.Size || c > g.Pos.Size) {
                    EXPECT_EQ(est.Result()[EvalIndex(r, c)], 0);
                }
    }
}

TEST(EstimatorTest, LifePassesStopWhenNothingChangesAndNeverExceedThree)
{
    TPositionEstimator est;
    Estimate(est, Position{});
    EXPECT_EQ(est.LifePasses(), 1);
    int maxPasses = 0;
    for (const Position& p : SamplePositions()) {
        Estimate(est, p);
        maxPasses = std::max(maxPasses, est.LifePasses());
    }
    EXPECT_LE(maxPasses, TPositionEstimator::kMaxLifePasses);
    EXPECT_GE(maxPasses, 2);
}

TEST(EstimatorTest, BadInputGetsAClearOutcome)
{
    // Characters other than "B" and "W" are empty points; sizes are clamped to 1..19.
    TPositionEstimator est;
    TEvalBoard board;
    board.fill('?');
    board[EvalIndex(10, 10)] = kEvalBlack;
    est.SetBoardSize(0);
    EXPECT_EQ(est.BoardSize(), 1);
    est.SetBoardSize(200);
    EXPECT_EQ(est.BoardSize(), 19);
    est.Reset();
    const TEvalMap& map = est.Estimate(board, 'x');
    EXPECT_EQ(map[EvalIndex(10, 10)], 4);
    EXPECT_EQ(map[EvalIndex(9, 10)], 1);
    EXPECT_EQ(map[EvalIndex(1, 1)], 0);
    for (int size = 1; size <= 19; ++size) {
        est.SetBoardSize(size);
        est.Reset();
        est.Estimate(board, kEvalWhite);
    }
}

TEST(EstimatorTest, SinglePointEyeVitalPointIsTheLastHalfDiagonal)
{
    // The eye at (5, 4): four Black neighbours, three open diagonals White could use (the
    // White stones break the ladders) and one Black diagonal: worth 0.5, and of the three
    // diagonals up-left, up-right, down-left the last one is the vital point.
    const std::vector<std::string> rows = {".........", ".O.....O.", ".........", "...X.....",
        "..X.X....", "...XX....", ".........", ".O.....O.", "........."};
    TEvalBoard board = EmptyEvalBoard();
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (rows[r][c] != '.')
                board[EvalIndex(r + 1, c + 1)] = rows[r][c] == 'X' ? kEvalBlack : kEvalWhite;
    TPositionEstimator est;
    est.SetBoardSize(9);
    est.Reset();
    est.LoadPosition(board);
    est.RebuildWorkingBoard();
    est.BuildLinkMaps();
    est.BuildRegions(kEvalBlack);
    ASSERT_EQ(est.RegionMap(kEvalBlack)[EvalIndex(5, 4)], 'I');
    int vital = -1;
    EXPECT_DOUBLE_EQ(est.SinglePointEye(kEvalBlack, 5, 4, &vital), 0.5);
    EXPECT_EQ(vital, EvalIndex(6, 3));
    // With the down-left diagonal filled by Black the eye is whole.
    board[EvalIndex(6, 3)] = kEvalBlack;
    est.LoadPosition(board);
    est.RebuildWorkingBoard();
    est.BuildLinkMaps();
    est.BuildRegions(kEvalBlack);
    EXPECT_DOUBLE_EQ(est.SinglePointEye(kEvalBlack, 5, 4, &vital), 1.0);
    EXPECT_EQ(vital, -1);
}

TEST(EstimatorTest, WeakGroupEscapesOnlyThroughAWeakEnemyWithFewerLiberties)
{
    // A White barrier inside a Black wall, around a Black group in the corner. Both inner
    // groups are weak; White has 11 liberties to Black's 5, so White escapes through the
    // Black group while the Black group, with no open space, dies.
    auto board = [](const std::vector<std::string>& rows) {
        Position p;
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] != '.')
                    p.Board[EvalIndex(int(r) + 1, int(c) + 1)] =
                        rows[r][c] == 'X' ? kEvalBlack : kEvalWhite;
        return p;
    };
    const Position semeai =
        board({".X.O..X", ".XXO..X", ".X.O..X", "OOOO..X", "......X", "......X", "XXXXXXX"});
    TPositionEstimator est;
    Estimate(est, semeai);
    EXPECT_EQ(est.DeadMap()[EvalIndex(2, 2)], 'D');
    EXPECT_EQ(est.DeadMap()[EvalIndex(1, 4)], 'x');
    EXPECT_EQ(est.DeadMap()[EvalIndex(4, 1)], 'x');

    // The same barrier around a Black group with two eyes: no weak enemy to escape
    // through, so the barrier dies instead.
    const Position alive =
        board({".X.XO.X", "XXXXO.X", "OOOOO.X", "......X", "......X", "......X", "XXXXXXX"});
    Estimate(est, alive);
    EXPECT_EQ(est.DeadMap()[EvalIndex(2, 2)], 'x');
    EXPECT_EQ(est.DeadMap()[EvalIndex(1, 5)], 'D');
    EXPECT_EQ(est.DeadMap()[EvalIndex(3, 1)], 'D');
    EXPECT_EQ(est.Result()[EvalIndex(3, 1)], 5);
}

TEST(EstimatorTest, EveryGroupGetsARecordBeyondAHundred)
{
    // A full checkerboard: 181 Black stones, none joined to another by a stone, a link or
    // an empty point, so each is a group of its own.
    Position p;
    for (int r = 1; r <= 19; ++r)
        for (int c = 1; c <= 19; ++c)
            p.Board[EvalIndex(r, c)] = (r + c) % 2 == 0 ? kEvalBlack : kEvalWhite;
    TPositionEstimator est;
    est.SetBoardSize(19);
    est.Reset();
    est.LoadPosition(p.Board);
    est.RebuildWorkingBoard();
    est.BuildLinkMaps();
    est.BuildRegions(kEvalBlack);
    est.BuildRegions(kEvalWhite);
    est.FindGroups(kEvalBlack);
    EXPECT_EQ(est.GroupCount(kEvalBlack), 181);
    EXPECT_EQ(est.GroupNumberAt(kEvalBlack, 19, 19), 181);
    EXPECT_EQ(est.Group(kEvalBlack, 181).Point, EvalIndex(19, 19));
    Estimate(est, p);  // the whole estimate copes too
}
