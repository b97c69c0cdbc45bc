// The memo on screen: repainting the visible page after a resize of a long text, and a
// chat line appended and painted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "memo/SpanMemo.h"
#include "platform/backend/Headless.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Forms.h"

namespace {

struct Screen {
    std::unique_ptr<TForm> form;
    TSpanMemoU* memo = nullptr;
    TBitmap surface{400, 300};
    TCanvas canvas{&surface};
    Screen()
    {
        UseHeadlessBackend();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        memo = new TSpanMemoU(form.get());
        memo->SetBounds(0, 0, 380, 280);
        memo->SetParent(form.get());
        memo->HandleNeeded();
        memo->StartStopKeys().Add(
            u"\x03\x03\x03", u"\x04\x04\x04", false, 0x00B00000, -1, 0, 1, kStyleBold, 0);
    }
    void Paint() { memo->PaintTo(&canvas, 0, 0); }
};

std::u16string Paragraph(int i)
{
    std::u16string s = u"수 " + Utf8ToUtf16(std::to_string(i)) + u" ";
    while (s.size() < 200) s += u"word 바둑 ";
    return s.substr(0, 20 + i % 180);
}

// A resize of 100 000 paragraphs repaints the visible page (goal: under 16 ms).
void BM_ResizeRepaintsThePage(benchmark::State& state)
{
    Screen s;
    s.memo->SetUpdateMode(umBackground);
    std::u16string text;
    for (int i = 0; i < 100000; ++i) text += Paragraph(i) + u"\r\n";
    s.memo->SetTextBuf(text);
    s.memo->ScrollToLine(5000);
    int width = 380;
    for (auto _ : state) {
        width = width == 380 ? 360 : 380;
        s.memo->SetBounds(0, 0, width, 280);
        s.Paint();
    }
}
BENCHMARK(BM_ResizeRepaintsThePage)->Unit(benchmark::kMillisecond);

// One chat line appended to a memo of 100 lines and the page painted (goal: under 0.5 ms).
void BM_ChatLineAppendedAndPainted(benchmark::State& state)
{
    Screen s;
    s.memo->SetReadOnly(true);
    int n = 0;
    auto add = [&] {
        TStrings& lines = s.memo->Lines();
        lines.BeginUpdate();
        lines.Add(Utf16ToCp949(u"\x03\x03\x03이세돌\x04\x04\x04 수 " +
            Utf8ToUtf16(std::to_string(++n)) + u" 좋은 수입니다"));
        if (lines.Count() > 125) {
            s.memo->SetSelLine(lines.Count() - 100);
            s.memo->SetSelLength(-INT32_MAX);
            s.memo->ClearSelection();
        }
        lines.EndUpdate();
    };
    for (int i = 0; i < 100; ++i) add();
    for (auto _ : state) {
        add();
        s.Paint();
    }
}
BENCHMARK(BM_ChatLineAppendedAndPainted)->Unit(benchmark::kMicrosecond);

}  // namespace
