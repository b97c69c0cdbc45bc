// The memory a copy and a move of a folder of 200 000 empty files take, beside what listing
// that folder takes: a copy keeps no record of what it copied (goal: its peak near the
// listing's), a move keeps one small record an entry, so that it removes only what it
// copied. Each operation runs in a child of its own; "peak_kb" is how far its resident
// memory rose above the process's before it started.
#include "platform/sys/FolderListing.h"
#include "platform/sys/Shell.h"
#include "platform/sys/tests/ChildRun.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 200000;

struct Fixture {
    const TScratchFolder scratch{"fileops-bench"};
    const std::string root = scratch.Path();
    std::string source;
    Fixture()
    {
        source = root + "/source";
        fs::create_directories(source);
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = source + "/game record " + std::to_string(i) + ".sgf";
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Runs `operation` in a child and records its peak above the memory before it.
void MeasurePeak(benchmark::State& state, const std::function<std::string()>& operation,
    const std::function<void()>& after)
{
    for (auto _ : state) {
        const long before = ResidentKb();
        const TChildRun run = RunInChild(operation);
        if (!run.Report.empty()) {
            // A skipped run's timing may not be paused any more.
            state.SkipWithError(run.Report.c_str());
            after();
            break;
        }
        state.counters["peak_kb"] = static_cast<double>(run.PeakKb - before);
        state.PauseTiming();
        after();
        state.ResumeTiming();
    }
}

void BM_ListFolder(benchmark::State& state)
{
    Fixture& f = Shared();
    MeasurePeak(
        state,
        [&f]() -> std::string {
            const TFolderListing listing = ListFolder(f.source);
            if (!listing.Whole() || listing.Entries.size() != kFiles) return "listing short";
            return "";
        },
        [] {});
}
BENCHMARK(BM_ListFolder)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CopyFolder(benchmark::State& state)
{
    Fixture& f = Shared();
    const std::string copy = f.root + "/copy";
    MeasurePeak(
        state,
        [&]() -> std::string {
            const TFileOpResult r = ShellFileOperation(FO_COPY, {f.source}, copy);
            return r.Ok ? "" : r.Error;
        },
        [&] {
            std::error_code ec;
            fs::remove_all(copy, ec);
        });
}
BENCHMARK(BM_CopyFolder)->Iterations(1)->Unit(benchmark::kMillisecond);

// The copy-then-remove of a move to another file system, here run on one, then put back.
void BM_MoveByCopy(benchmark::State& state)
{
    Fixture& f = Shared();
    const std::string moved = f.root + "/moved";
    MeasurePeak(
        state,
        [&]() -> std::string {
            const TShellResult r = MoveAcrossFileSystems(f.source, moved);
            return r.Ok ? "" : r.Message;
        },
        [&] { fs::rename(moved, f.source); });
}
BENCHMARK(BM_MoveByCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
