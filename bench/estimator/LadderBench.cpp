// The ladder search on its longest chases, on a series of chases of growing length, and on
// real positions; budget 50 microseconds per call and no allocation.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/estimator/AllocationCounter.h"
#include "board/TacticalReader.h"
#include "board/testing/RecordPositions.h"

namespace {

// A ladder from the upper-right corner to the lower-left one; the White stone at (3, 19)
// closes the short way.
TEvalBoard CornerToCorner(bool breaker)
{
    TEvalBoard b = EmptyEvalBoard();
    b[EvalIndex(3, 17)] = 'W';
    b[EvalIndex(2, 17)] = 'B';
    b[EvalIndex(3, 16)] = 'B';
    b[EvalIndex(4, 18)] = 'B';
    b[EvalIndex(3, 19)] = 'W';
    if (breaker) b[EvalIndex(16, 4)] = 'W';
    return b;
}

// The same chase with Black stones in atari beside its path: the defender's answers
// include captures, and taking the first chaser it meets breaks the ladder.
TEvalBoard ManyCaptures()
{
    TEvalBoard b = CornerToCorner(false);
    for (int k = 0; k < 6; ++k) {
        const int r = 6 + 2 * k, c = 15 - 2 * k;
        b[EvalIndex(r, c - 3)] = 'B';
        b[EvalIndex(r - 1, c - 3)] = 'W';
        b[EvalIndex(r + 1, c - 3)] = 'W';
        b[EvalIndex(r, c - 4)] = 'W';
    }
    return b;
}

// A stress case beyond the budget: a captured chase whose side stones, found by a search
// for the costliest captured ladder, give both sides many answers to try, so the search
// plays about 570 moves (real games need fewer than 100).
TEvalBoard WideSearch()
{
    return EvalBoardFromRows({
        "..................O",
        "................X.O",
        "...............XO.O",
        ".................X.",
        "..................O",
        "...................",
        "...............X...",
        "...................",
        "...................",
        "...................",
        "............X......",
        "...................",
        "...................",
        "...................",
        "...................",
        "X..................",
        "O.....O............",
        "....XO.............",
        ".O.O...............",
    });
}

void Run(benchmark::State& state, const TEvalBoard& board, int row, int col)
{
    static TTacticalReader reader;
    reader.SetBoardSize(19);
    bool captured = false;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        captured = reader.IsLadderCaptured(row, col, board);
        benchmark::DoNotOptimize(captured);
    }
    state.counters["allocations"] = double(AllocationCount() - before);
    state.counters["captured"] = captured;
}

// A chase of `lines` lines from the upper edge towards the left edge, where it is
// captured, or broken by a White stone on its last line.
TEvalBoard LadderOfLines(int lines, bool broken)
{
    TEvalBoard b = EmptyEvalBoard();
    const int k = lines + 1;
    b[EvalIndex(3, k)] = 'W';
    b[EvalIndex(2, k)] = 'B';
    b[EvalIndex(1, k + 1)] = 'B';
    b[EvalIndex(3, k - 1)] = 'B';
    b[EvalIndex(4, k + 1)] = 'B';
    b[EvalIndex(3, k + 2)] = 'W';
    if (broken) b[EvalIndex(lines, 2)] = 'W';
    return b;
}

// The cost of a chase should grow with its length, not with its square: compare
// per_line across the series.
void BM_LadderSeries(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const bool broken = state.range(1) != 0;
    const TEvalBoard board = LadderOfLines(lines, broken);
    static TTacticalReader reader;
    reader.SetBoardSize(19);
    TLadderAnswer answer;
    for (auto _ : state) {
        answer = reader.LadderAttack(3, lines + 1, board);
        benchmark::DoNotOptimize(answer);
    }
    if (answer.Captured == broken) state.SkipWithError("the ladder does not read as built");
    state.counters["nodes"] = answer.Nodes;
    state.counters["per_line"] = benchmark::Counter(double(lines) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LadderCornerToCornerCaptured(benchmark::State& state)
{
    Run(state, CornerToCorner(false), 3, 17);
}
void BM_LadderCornerToCornerBroken(benchmark::State& state)
{
    Run(state, CornerToCorner(true), 3, 17);
}
void BM_LadderDefenderCapturesChasers(benchmark::State& state)
{
    Run(state, ManyCaptures(), 3, 17);
}
void BM_LadderWideSearch(benchmark::State& state) { Run(state, WideSearch(), 3, 17); }

// Every stone of the positions at moves 50, 150 and 250 of the historical records.
void BM_LadderGameStones(benchmark::State& state)
{
    static std::vector<TRecordPosition> positions;
    if (positions.empty()) {
        for (const auto& f : RecordFiles({std::filesystem::path(KESTRUN_HISTORICAL_GAMES)}))
            for (auto& p : ReadRecordPositions(f.string(), {50, 150, 250})) positions.push_back(p);
    }
    if (positions.empty()) {
        state.SkipWithError("no game records");
        return;
    }
    static TTacticalReader reader;
    reader.SetBoardSize(19);
    int64_t calls = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        for (const TRecordPosition& p : positions)
            for (int r = 1; r <= 19; ++r)
                for (int c = 1; c <= 19; ++c)
                    if (p.Board[EvalIndex(r, c)] != kEvalEmpty) {
                        benchmark::DoNotOptimize(reader.IsLadderCaptured(r, c, p.Board));
                        ++calls;
                    }
    }
    state.counters["allocations"] = double(AllocationCount() - before);
    state.counters["per_call"] = benchmark::Counter(
        double(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_LadderCornerToCornerCaptured);
BENCHMARK(BM_LadderCornerToCornerBroken);
BENCHMARK(BM_LadderDefenderCapturesChasers);
BENCHMARK(BM_LadderWideSearch);
BENCHMARK(BM_LadderGameStones);
BENCHMARK(BM_LadderSeries)->ArgsProduct({{4, 8, 12, 16}, {0, 1}})->ArgNames({"lines", "broken"});
