// Budgets: a full repaint of a 19-line board at 50 pixels a cell under 5 ms; one
// SetPoint (a move: the stone with its number, the previous stone redrawn without the
// last-move mark) under 0.2 ms. A move never repaints the whole board.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "client/painter/BoardPainter.h"
#include "resources/pictures/Pictures.h"

namespace {

struct Fixture {
    TBitmapBoardSurface surface;
    TVeskGoPB painter{&surface, &SharedResourceBitmap("bedge"), &SharedResourceBitmap("based")};

    explicit Fixture(int cell)
    {
        painter.SetBoardPixels(19 * cell);
        // A middle-game position: about half the points hold stones, some numbered.
        for (int y = 1; y <= 19; ++y)
            for (int x = 1; x <= 19; ++x)
                if ((x * 7 + y * 3) % 5 < 2)
                    painter.SetPoint(
                        (x + y) % 2 ? GoBlack : GoWhite, x, y, (x * y) % 9 == 0 ? x * y : 0);
    }
};

void BM_FullRepaint(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        f.painter.Repaint();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullRepaint)->Arg(25)->Arg(40)->Arg(50)->Unit(benchmark::kMillisecond);

// The yardstick for the full repaint: a plain copy of the board surface's pixels.
void BM_PlainCopyOfBoard(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    const TBitmap& b = f.surface.Bitmap();
    const size_t bytes = size_t(b.Height()) * size_t(b.Stride());
    std::vector<uint8_t> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
    }
    state.counters["pixels"] = double(b.Width()) * b.Height();
}
BENCHMARK(BM_PlainCopyOfBoard)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_SetPointStone(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        const int x = 1 + i % 19, y = 1 + (i / 19) % 19;
        f.painter.SetPoint(i % 2 ? GoBlack : GoWhite, x, y, MarkLastMove);
        ++i;
    }
}
BENCHMARK(BM_SetPointStone)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_SetPointNumbered(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        const int x = 1 + i % 19, y = 1 + (i / 19) % 19;
        f.painter.SetPoint(i % 2 ? GoBlack : GoWhite, x, y, 100 + i % 400);
        ++i;
    }
}
BENCHMARK(BM_SetPointNumbered)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_SetPointEmpty(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        f.painter.SetPoint(GoEmpty, 1 + i % 19, 1 + (i / 19) % 19, 0);
        ++i;
    }
}
BENCHMARK(BM_SetPointEmpty)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
