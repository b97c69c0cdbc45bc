// The memo under the client's workloads: chat lines appended and trimmed, a large text
// loaded in background mode, typing at the top of a long text, undo of a large paste,
// and painting after a resize and after a chat line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "memo/SpanMemo.h"
#include "platform/backend/Headless.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Forms.h"

namespace {

const std::u16string kStart = u"\x03\x03\x03";
const std::u16string kStop = u"\x04\x04\x04";

struct Host {
    std::unique_ptr<TForm> form;
    TSpanMemoU* memo = nullptr;
    Host()
    {
        UseHeadlessBackend();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        memo = new TSpanMemoU(form.get());
        memo->SetBounds(0, 0, 380, 280);
        memo->SetParent(form.get());
        memo->HandleNeeded();
        const char16_t* starts[] = {
            u"\x03\x03\x03", u"\x03\x03\x04", u"\x03\x04\x03", u"\x03\x04\x04", u"\x04\x03\x03"};
        for (int i = 0; i < 5; ++i)
            memo->StartStopKeys().Add(
                starts[i], kStop, false, 0, -1, 0, static_cast<int16_t>(i + 1), kStyleBold, 0);
    }
};

// Types one character at `at` and deletes it again: two edits.
void TypeAndDelete(TSpanMemoU& m, int32_t at)
{
    m.SetSelStart(at);
    m.InsertTextAt(u"x");
    m.SetSelStart(at);
    m.SetSelLength(1);
    m.InsertTextAt(u"");
}

double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// 10 000 chat lines of 60 characters with a name span, each in its own update, trimmed
// back to 100 lines once 126 are held, as the client's chat controller does.
void BM_ChatLines(benchmark::State& state)
{
    Host h;
    TSpanMemoU& m = *h.memo;
    std::string line =
        Utf16ToCp949(kStart + u"플레이어" + kStop + u" (5D): ") + std::string(60 - 18, 'a');
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            m.Lines().BeginUpdate();
            m.Lines().Add(line);
            if (m.Lines().Count() > 125) {
                m.SetSelLine(m.Lines().Count() - 100);
                m.SetSelLength(-m.CaretOffset());
                m.SetSelText(u"");
            }
            m.Lines().EndUpdate();
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["paragraphs"] = m.ParagraphCount();
    state.counters["undo_chars"] = static_cast<double>(m.UndoSpace());
}
BENCHMARK(BM_ChatLines)->Unit(benchmark::kMillisecond);

// 10 MB of text in lines of at most 200 characters, loaded in background mode; the
// counters give the time of the call and the longest slice after it.
void BM_Load10MB(benchmark::State& state)
{
    std::u16string text;
    for (int i = 0; text.size() * 2 < 10u << 20; ++i) {
        text += std::u16string(static_cast<size_t>(40 + i % 160), u'a' + i % 26);
        text += u"\r\n";
    }
    double callMs = 0, maxSlice = 0;
    for (auto _ : state) {
        Host h;
        double t0 = NowMs();
        h.memo->SetTextBuf(text);
        callMs = NowMs() - t0;
        state.PauseTiming();
        while (h.memo->BackgroundLast() >= 0) {
            double s0 = NowMs();
            h.memo->Perform(WM_SPANMEMO_SLICE, 0, 0);
            maxSlice = std::max(maxSlice, NowMs() - s0);
        }
        state.ResumeTiming();
    }
    state.counters["call_ms"] = callMs;
    state.counters["max_slice_ms"] = maxSlice;
}
BENCHMARK(BM_Load10MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// One character typed and deleted at the top of 100 000 formatted paragraphs.
void BM_InsertAtTop(benchmark::State& state)
{
    Host h;
    TSpanMemoU& m = *h.memo;
    m.SetWordWrap(false);
    std::u16string text;
    for (int i = 0; i < 100000; ++i)
        text += u"paragraph of some text " + std::u16string(1, u'a' + i % 26) + u"\r\n";
    m.SetTextBuf(text);
    m.FormatRange(0, m.ParagraphCount() - 1, false);
    int32_t lines = m.LineCount();
    for (auto _ : state) TypeAndDelete(m, 0);
    state.SetItemsProcessed(state.iterations() * 2);
    if (m.LineCount() != lines) state.SkipWithError("line count changed");
}
BENCHMARK(BM_InsertAtTop)->Unit(benchmark::kMicrosecond);

// One character typed and deleted in the middle of one 100 000-character paragraph with
// the client's keys: keys are matched again near the change only, and rewrapping stops
// once a new line ends where an old one did.
void BM_TypeInLongParagraph(benchmark::State& state)
{
    Host h;
    TSpanMemoU& m = *h.memo;
    std::u16string text;
    while (text.size() < 100000) text += u"a commentary word \x03\x03\x03name\x04\x04\x04 ";
    m.SetTextBuf(text);
    m.FormatRange(0, 0, false);
    for (auto _ : state) TypeAndDelete(m, 50000);
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["lines"] = m.LineCount();
}
BENCHMARK(BM_TypeInLongParagraph)->Unit(benchmark::kMicrosecond);

// Undo of a 1 MB paste (5 000 lines of 100 characters).
void BM_UndoPaste1MB(benchmark::State& state)
{
    std::u16string paste;
    while (paste.size() * 2 < 1u << 20) paste += std::u16string(100, u'p') + u"\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        Host h;
        h.memo->SetUndoMaxSpace(4 << 20);
        h.memo->SetTextBuf(u"before\r\nafter");
        h.memo->SetSelStart(6);
        h.memo->InsertTextAt(paste);
        state.ResumeTiming();
        h.memo->Undo();
        state.PauseTiming();
        if (h.memo->TextLength() != 13) state.SkipWithError("undo did not restore the text");
        h.form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoPaste1MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- painting

std::u16string Paragraph(int i)
{
    std::u16string s = u"수 " + Utf8ToUtf16(std::to_string(i)) + u" ";
    while (s.size() < 200) s += u"word 바둑 ";
    return s.substr(0, 20 + i % 180);
}

// A resize of 100 000 paragraphs repaints the visible page (goal: under 16 ms).
void BM_ResizeRepaintsThePage(benchmark::State& state)
{
    Host s;
    TBitmap surface(400, 300);
    TCanvas canvas(&surface);
    s.memo->SetUpdateMode(umBackground);
    std::u16string text;
    for (int i = 0; i < 100000; ++i) text += Paragraph(i) + u"\r\n";
    s.memo->SetTextBuf(text);
    s.memo->ScrollToLine(5000);
    int width = 380;
    for (auto _ : state) {
        width = width == 380 ? 360 : 380;
        s.memo->SetBounds(0, 0, width, 280);
        s.memo->PaintTo(&canvas, 0, 0);
    }
}
BENCHMARK(BM_ResizeRepaintsThePage)->Unit(benchmark::kMillisecond);

// One chat line appended to a memo of 100 lines and the page painted (goal: under 0.5 ms).
void BM_ChatLineAppendedAndPainted(benchmark::State& state)
{
    Host s;
    TBitmap surface(400, 300);
    TCanvas canvas(&surface);
    s.memo->SetReadOnly(true);
    int n = 0;
    auto add = [&] {
        TStrings& lines = s.memo->Lines();
        lines.BeginUpdate();
        lines.Add(Utf16ToCp949(kStart + u"이세돌" + kStop + u" 수 " +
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
        s.memo->PaintTo(&canvas, 0, 0);
    }
}
BENCHMARK(BM_ChatLineAppendedAndPainted)->Unit(benchmark::kMicrosecond);

}  // namespace
