// The codec on chat-sized and record-sized Korean text, and string-list text splitting.
#include "platform/core/StringList.h"
#include "platform/core/TextCodec.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Lines of Korean commentary, each ending in CRLF and numbered, so the text size grows with the
// line count.
std::string KoreanText(size_t lines)
{
    std::string text;
    for (size_t i = 0; i < lines; ++i)
        text += "[해설] 흑 " + std::to_string(i) +
            "수: 좌상귀 화점에 걸침, 백은 날일자로 받았습니다.\r\n";
    return text;
}

void BM_Utf8ToCp949(benchmark::State& state)
{
    const std::string text = KoreanText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Utf8ToCp949(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// Arg(1) shows per-call overhead on a chat-sized line, Arg(1000) throughput on a record-sized
// text.
BENCHMARK(BM_Utf8ToCp949)->Arg(1)->Arg(1000);

void BM_Cp949ToUtf8(benchmark::State& state)
{
    // Converted once outside the loop; bytes processed count the CP949 size, not the UTF-8 size.
    const std::string text = Utf8ToCp949(KoreanText(static_cast<size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(Cp949ToUtf8(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Cp949ToUtf8)->Arg(1)->Arg(1000);

void BM_Utf8CutToCp949Bytes(benchmark::State& state)
{
    const std::string text = KoreanText(1);
    // With 23 Hangul syllables at two CP949 bytes each, the line exceeds 40 bytes, so the limit
    // falls inside it.
    for (auto _ : state) benchmark::DoNotOptimize(Utf8CutToCp949Bytes(text, 40));
}
BENCHMARK(BM_Utf8CutToCp949Bytes);

void BM_StringListText(benchmark::State& state)
{
    const std::string text = KoreanText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // A new list per pass, so SetText splits into an empty list; reading Text joins the lines
        // again.
        TStringList list;
        list.SetText(text);
        benchmark::DoNotOptimize(list.Text());
    }
}
BENCHMARK(BM_StringListText)->Arg(1000);

}  // namespace
