// EstimatePosition on the positions at moves 50, 150 and 250 of the historical records and
// of the 19-line GNU Go self-play records;
// budget: median under 5 ms and maximum under 50 ms on 19 lines, no allocation.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/estimator/AllocationCounter.h"
#include "board/Estimator.h"
#include "board/testing/RecordPositions.h"

namespace {

void Estimate(benchmark::State& state, TRecordPosition pos)
{
    static TPositionEstimator est;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        est.SetBoardSize(pos.Size);
        est.Reset();
        benchmark::DoNotOptimize(est.Estimate(pos.Board, pos.Side));
    }
    state.counters["allocations"] = double(AllocationCount() - before);
    state.counters["passes"] = est.LifePasses();
}

const bool registered = [] {
    for (const auto& f : RecordFiles({std::filesystem::path(KESTRUN_HISTORICAL_GAMES),
             std::filesystem::path(KESTRUN_SOURCE_DIR) / "tools/gnugo-games/games"})) {
        const std::string stem = f.stem().string();
        if (stem.rfind("13-", 0) == 0 || stem.rfind("9-", 0) == 0) continue;
        for (const TRecordPosition& p : ReadRecordPositions(f.string(), {50, 150, 250}))
            benchmark::RegisterBenchmark(
                ("Estimate/" + f.stem().string() + "/move" + std::to_string(p.Move)).c_str(),
                Estimate, p)
                ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
