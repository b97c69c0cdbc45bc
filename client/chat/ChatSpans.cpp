/*
 * Finds the keyed spans of a UTF-16 chat line and builds its display text with the keys left out.
 * For each shown character it also records the raw offset it came from. A span runs from an
 * opening key to the first stop key after it, or to the line's end.
 */
#include "client/chat/ChatSpans.h"

#include "client/chat/ChatLine.h"

namespace {

// The stop key in UTF-16, searched for after each opening key.
const std::u16string kStop = u"\x04\x04\x04";

// The opening key at i, or nullptr.
const ChatKeys::TSpanKey* StartKeyAt(const std::u16string& s, size_t i)
{
    // Fewer than kKeyLength units remain, so no key can start here.
    if (i + ChatKeys::kKeyLength > s.size()) return nullptr;
    for (const auto& key : ChatKeys::kStartKeys) {
        bool same = true;
        for (size_t k = 0; k < ChatKeys::kKeyLength; ++k)
            same = same && s[i + k] == static_cast<char16_t>(key.Start[k]);
        if (same) return &key;
    }
    return nullptr;
}

}  // namespace

// Scans left to right and resumes after each span, so keys inside a span's text open nothing. A
// stop key without an opening key stays in the text.
std::vector<TChatSpan> FindChatSpans(const std::u16string& line)
{
    std::vector<TChatSpan> spans;
    size_t i = 0;
    while (i < line.size()) {
        const ChatKeys::TSpanKey* key = StartKeyAt(line, i);
        if (!key) {
            ++i;
            continue;
        }
        TChatSpan span;
        span.Start = static_cast<int>(i);
        span.TextStart = static_cast<int>(i + ChatKeys::kKeyLength);
        span.Context = key->Context;
        // "\x03\x03\x03ab\x04\x04\x04" gives Start 0, TextStart 3, TextStop 5, Stop 8 and Context
        // 1.
        size_t stop = line.find(kStop, i + ChatKeys::kKeyLength);
        if (stop == std::u16string::npos) {
            span.TextStop = span.Stop = static_cast<int>(line.size());
        } else {
            span.TextStop = static_cast<int>(stop);
            span.Stop = static_cast<int>(stop + kStop.size());
        }
        spans.push_back(span);
        i = static_cast<size_t>(span.Stop);
    }
    return spans;
}

std::u16string ChatDisplayText(const std::u16string& line, std::vector<int>* rawOffsets)
{
    std::u16string shown;
    if (rawOffsets) rawOffsets->clear();
    int at = 0;
    // Appends raw [from, to) and its indices; an empty or reversed range adds nothing.
    auto keep = [&](int from, int to) {
        if (to <= from) return;
        shown.append(line, static_cast<size_t>(from), static_cast<size_t>(to - from));
        if (rawOffsets)
            for (int k = from; k < to; ++k) rawOffsets->push_back(k);
    };
    for (const TChatSpan& span : FindChatSpans(line)) {
        keep(at, span.Start);
        keep(span.TextStart, span.TextStop);
        at = span.Stop;
    }
    // The text after the last span, or the whole line when there are none; for the line above,
    // shown is "ab" with offsets 3, 4.
    keep(at, static_cast<int>(line.size()));
    return shown;
}
