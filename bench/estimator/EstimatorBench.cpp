// EstimatePosition on the positions at moves 50, 150 and 250 of the shared records and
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
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& dir : {std::filesystem::path(KESTRUN_SHARED_DATA) / "games",
             std::filesystem::path(KESTRUN_SOURCE_DIR) / "tools/gnugo-games/games"}) {
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".sgf" && e.path().stem().string().rfind("13-", 0) != 0 &&
                e.path().stem().string().rfind("9-", 0) != 0)
                files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
        for (const TRecordPosition& p : ReadRecordPositions(f.string(), {50, 150, 250}))
            benchmark::RegisterBenchmark(
                ("Estimate/" + f.stem().string() + "/move" + std::to_string(p.Move)).c_str(),
                Estimate, p)
                ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
