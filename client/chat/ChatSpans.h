#pragma once
// The spans of one chat line as its keys mark them, and the line as shown without its keys.

#include <string>
#include <vector>

// A span found in one line: offsets within the line's UTF-16 text.
struct TChatSpan {
    int Start = 0;      // first character of the opening key
    int TextStart = 0;  // first character after it
    int TextStop = 0;   // the stop key (or the line's end)
    int Stop = 0;       // after the stop key (or the line's end)
    int Context = 0;
};
// The spans of one line, in order.
std::vector<TChatSpan> FindChatSpans(const std::u16string& line);
// The line without its key sequences, and for each shown character its raw offset.
std::u16string ChatDisplayText(const std::u16string& line, std::vector<int>* rawOffsets = nullptr);
