/*
 * Flattens a text onto one line by turning each line break into one blank.
 */
#include "client/records/SimpleText.h"

std::string OneLine(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool lineEnd = c == '\r' || c == '\n';
        // Only a mixed pair merges: CR CR gives two blanks.
        if (lineEnd && i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') &&
            text[i + 1] != c)
            ++i;
        out += lineEnd ? ' ' : c;
    }
    return out;
}
