// One step of the lobby's ticker (600 x 22, right to left): the budget is 50 us a step,
// so that 25 steps a second stay well under the lobby's share of a core.
#include <benchmark/benchmark.h>

#include "controls/VfxScrollText.h"

namespace {

void BM_TickerStep(benchmark::State& state)
{
    TVfxScrollText ticker(nullptr);
    ticker.SetBounds(0, 0, 600, 22);
    ticker.SetScrollMode(smTicker);
    ticker.SetDirection(sdRightToLeft);
    ticker.SetSteps(400);
    ticker.Lines().Clear();
    ticker.Lines().Add("공지: <b>본선 3국</b>이 시작되었습니다. 흑 이창호 9단, 백 조훈현 9단. "
                       "해설은 잠시 후 시작합니다.");
    ticker.Start(0);
    // A step only moves the text; the frame is drawn when painted, here on its own bitmap.
    for (auto _ : state) {
        ticker.Step();
        benchmark::DoNotOptimize(ticker.FrameBitmap());
    }
}
BENCHMARK(BM_TickerStep)->Unit(benchmark::kMicrosecond);

}  // namespace
