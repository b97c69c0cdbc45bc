// The lobby's ticker in the real main window, headless: one step (its frame drawn, its
// strip invalidated) and the loop's turn that paints and presents it. Budget: 50 us a
// step, and a step presents nothing but the ticker's strip. An idle client takes 25 of
// these a second, so they are most of what it costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/app/SessionVariables.h"
#include "client/fuzz/ScratchMainWindow.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "client/info/InfoForm.h"
#include "controls/VfxScrollText.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

namespace {

// The main window as the program opens it, shown and painted; null if it has no lobby.
// Kept out of line, so that a profile tells its loop turns from the measured ones.
[[gnu::noinline]] TMainForm* OpenMainWindow()
{
    ResetApplicationForTests();
    UseHeadlessBackend().Reset();
    InitializeClientUnits();
    TMainForm* form = CreateClientForms({});
    Application()->ShowMainForm();
    for (int i = 0; i < 20; ++i) EventLoop::Main().RunOnce(0);
    return form;
}

void BM_LobbyTickerStep(benchmark::State& state)
{
    // Settings and data of the run go to a folder of their own, gone afterwards.
    const TScratchFolder home = MakeScratchHome("kestrun-lobby-bench");  // throws the reason
    const TCurrentFolder inHome(home.Path());  // the live folder is the current folder at start-up
    TMainForm* form = OpenMainWindow();
    EventLoop& loop = EventLoop::Main();
    auto* info = dynamic_cast<TInfoForm*>(form->Chat.LobbyPanel());
    auto* window = dynamic_cast<HeadlessWindow*>(form->Window());
    if (!info || !window || !info->ScrlText->Scroll()) {
        state.SkipWithError("the lobby's ticker is not running");
        return;
    }
    TVfxScrollText* ticker = info->ScrlText;
    int64_t presented = 0, steps = 0;
    for (auto _ : state) {
        ticker->Step();
        const int before = window->PresentCount();
        loop.RunOnce(0);
        if (window->PresentCount() != before)
            for (const TRect& r : window->LastDirty()) presented += int64_t(r.Width()) * r.Height();
        ++steps;
    }
    const TRect inner = ticker->InnerRect();
    state.counters["strip_px"] = double(inner.Width()) * inner.Height();
    state.counters["presented_px_per_step"] = steps ? double(presented) / double(steps) : 0.0;
    ResetApplicationForTests();
}
BENCHMARK(BM_LobbyTickerStep)->Unit(benchmark::kMicrosecond);

}  // namespace
