#include <benchmark/benchmark.h>

#include "controls/SpeedButton.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/ui/Forms.h"

namespace {

// Counts its paints, so a hover can show how many buttons it repainted.
class TCountedButton : public TepSpeedButton {
public:
    using TepSpeedButton::TepSpeedButton;
    int paints = 0;
    void PaintNow(TCanvas* target) { Perform(WM_PAINT, reinterpret_cast<WPARAM>(target), 0); }

protected:
    void PaintContent() override
    {
        ++paints;
        TepSpeedButton::PaintContent();
    }
};

TBitmap GlyphStrip()
{
    TBitmap s(64, 16);
    s.Canvas()->Brush().SetColor(clFuchsia);
    s.Canvas()->FillRect(TRect{0, 0, 64, 16});
    s.Canvas()->Brush().SetColor(clNavy);
    for (int g = 0; g < 4; ++g) s.Canvas()->FillRect(TRect{16 * g + 3, 3, 16 * g + 13, 13});
    return s;
}

TForm* NewForm()
{
    ResetApplicationForTests();
    UseHeadlessBackend().Reset();
    TForm* form = nullptr;
    Application()->CreateForm(form);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 640, 60);
    return form;
}

// One 100 x 20 button with a gradient, a four-glyph strip and a caption, painted whole.
void BM_PaintGradientGlyphButton(benchmark::State& state)
{
    TForm* form = NewForm();
    auto* b = new TCountedButton(form);
    b->SetBounds(10, 10, 100, 20);
    b->SetParent(form);
    b->SetGradEffect(true);
    b->SetGradKind(gdVCenter);
    b->SetGradColor(TColor(0xC08040));
    b->SetFrameWidth(1);
    b->SetGlyph(GlyphStrip());
    b->SetNumGlyphs(4);
    b->SetCaption(" Lobby");
    form->Show();
    TBitmap target(101, 21);
    for (auto _ : state) {
        b->PaintNow(target.Canvas());
        benchmark::DoNotOptimize(target.Bits());
    }
    ResetApplicationForTests();
}
BENCHMARK(BM_PaintGradientGlyphButton)->Unit(benchmark::kMicrosecond);

// The mouse moves from one tab to the next: only the tab it left and the one it entered
// should be painted again (reported as repaints per step).
void BM_HoverAcrossTabs(benchmark::State& state)
{
    TForm* form = NewForm();
    TCountedButton* tabs[6];
    for (int i = 0; i < 6; ++i) {
        tabs[i] = new TCountedButton(form);
        tabs[i]->SetBounds(10 + i * 99, 20, 94, 20);
        tabs[i]->SetParent(form);
        tabs[i]->SetGroupIndex(1);
        tabs[i]->SetFrameWidth(1);
        tabs[i]->SetGlyph(GlyphStrip());
        tabs[i]->SetNumGlyphs(4);
        tabs[i]->SetCaption(" View");
    }
    form->Show();
    TAutomation ui;
    ui.Settle();
    int step = 0;
    int64_t paints = 0, steps = 0;
    for (auto _ : state) {
        for (auto* t : tabs) t->paints = 0;
        ui.MoveTo(tabs[step % 6], TPoint{40, 10});
        for (auto* t : tabs) paints += t->paints;
        ++steps;
        ++step;
    }
    state.counters["repaints_per_step"] = double(paints) / double(steps ? steps : 1);
    ResetApplicationForTests();
}
BENCHMARK(BM_HoverAcrossTabs)->Unit(benchmark::kMicrosecond);

}  // namespace
