// The file list over a folder of 10 000 files: reading it with sizes and dates up to the
// first paint (goal: under 100 ms), and sorting by each column (goal: under 20 ms).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend/Headless.h"
#include "platform/sys/tests/ScratchFolder.h"
#include "platform/ui/Forms.h"
#include "setup/QfDirTree21.h"
#include "setup/QfFilelistView28.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
    fs::path dir;
    TForm* form = nullptr;
    TQfFilelistView28* list = nullptr;

    Fixture()
    {
        dir = MakeScratchFolder("setup-bench");
        for (int i = 0; i < 10000; ++i) {
            const fs::path file = dir / ("record" + std::to_string(i * 7919 % 10000) + ".sgf");
            std::ofstream(file) << std::string(static_cast<size_t>(i % 5000), 'x');
        }
        fs::create_directories(dir / "sub");
        UseHeadlessBackend();
        form = new TForm(Application());
        form->SetBounds(0, 0, 640, 480);
        list = new TQfFilelistView28(form);
        list->SetParent(form);
        list->SetAlign(alClient);
        form->Show();
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_ListTenThousandToFirstPaint(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        f.list->SetDirectory(kDrivesPath);
        f.list->SetDirectory(f.dir.string());
        f.form->Update();
    }
    state.counters["items"] = f.list->Items().Count();
}
BENCHMARK(BM_ListTenThousandToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_SortTenThousandByColumn(benchmark::State& state)
{
    Fixture& f = Shared();
    f.list->SetDirectory(f.dir.string());
    // A press on the column's header, as a click sorts (each press the other way).
    int x = 5;
    for (int c = 0; c < state.range(0); ++c) x += f.list->Columns()[static_cast<size_t>(c)].Width;
    for (auto _ : state) f.list->Perform(WM_LBUTTONDOWN, 0, PointToLParam(TPoint{x, 3}));
}
BENCHMARK(BM_SortTenThousandByColumn)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
