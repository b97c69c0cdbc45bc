/*
 * Shared text routines. Style codes are applied by toggling bits, and word ends and tab columns
 * are found by linear scans. Upper-casing dispatches on its kind to an ASCII routine, a
 * locale-based wide routine or a process-wide user routine.
 */
#include "memo/WideText.h"

#include <cwctype>

#include "platform/ui/Forms.h"

namespace {
TUserUpperCase gUserUpperCase = nullptr;
}

// Codes toggle, so two bold codes leave bold as it was.
TStyleByte ApplyCodes(TStyleByte style, std::u16string_view text)
{
    for (char16_t c : text) ApplyCode(style, c);
    return style;
}

size_t WordEnd(std::u16string_view text, size_t from)
{
    // A `from` at or past the end is returned unchanged.
    size_t i = from;
    while (i < text.size() && text[i] != 0 && text[i] != kTab && text[i] != kSpace) ++i;
    return i;
}

void SetUserUpperCase(TUserUpperCase routine) { gUserUpperCase = routine; }

void UpperCaseAscii(char16_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (text[i] >= u'a' && text[i] <= u'z') text[i] = static_cast<char16_t>(text[i] - 32);
}

void UpperCaseWide(char16_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // halves of a pair keep their value
        auto u = std::towupper(static_cast<wint_t>(c));
        // Results beyond one code unit leave the character as it was.
        if (u <= 0xFFFF) text[i] = static_cast<char16_t>(u);
    }
}

void UpperCase(TsmUpperCase kind, char16_t* text, size_t length)
{
    switch (kind) {
    case smuAnsi:
        UpperCaseWide(text, length);
        break;
    case smuUserDefined:
        if (gUserUpperCase) {
            gUserUpperCase(text, length);
            break;
        }
        // A user-defined kind with no routine set falls back to ASCII, as do smuAscii and any
        // unlisted kind.
        [[fallthrough]];
    default:
        UpperCaseAscii(text, length);
        break;
    }
}

std::u16string UpperCased(TsmUpperCase kind, std::u16string_view text)
{
    std::u16string s(text);
    UpperCase(kind, s.data(), s.size());
    return s;
}

namespace {
// Walks to the wanted column; returns the index and the column reached there.
std::pair<int32_t, int32_t> WalkToColumn(
    std::u16string_view text, int32_t column, int32_t tabSize, bool zeroWidthCodes)
{
    // A tab size below 1 counts as 1, so the tab-stop division is defined.
    if (tabSize < 1) tabSize = 1;
    int32_t n = static_cast<int32_t>(text.size());
    int32_t i = 0, col = 0;
    while (i < n && col < column) {
        char16_t c = text[i];
        int32_t next = col;
        // A tab jumps to the next multiple of tabSize (column 5 with size 4 goes to 8); skipped
        // style codes keep the column.
        if (c == kTab)
            next = (col / tabSize + 1) * tabSize;
        else if (!(zeroWidthCodes && IsStyleCode(c)))
            next = col + 1;
        if (next > column) break;  // the column falls inside this tab
        col = next;
        ++i;
    }
    return {i, col};
}
}  // namespace

int32_t ColumnToIndex(
    std::u16string_view text, int32_t column, int32_t tabSize, bool zeroWidthCodes)
{
    return WalkToColumn(text, column, tabSize, zeroWidthCodes).first;
}

int32_t IndexToColumn(
    std::u16string_view text, int32_t column, int32_t tabSize, bool zeroWidthCodes)
{
    // For "a", tab, "b" with tab size 4 and column 2, the tab would go from 1 to 4, so the walk
    // stops at index 1, column 1, and the result is 1.
    auto [i, col] = WalkToColumn(text, column, tabSize, zeroWidthCodes);
    (void)i;
    return column > col ? column - col : 0;
}

int32_t ColumnOfIndex(std::u16string_view text, int32_t index, int32_t tabSize, bool zeroWidthCodes)
{
    if (tabSize < 1) tabSize = 1;
    int32_t col = 0;
    // An index past the text counts to its end; a negative one gives column 0.
    int32_t n = std::min<int32_t>(index, static_cast<int32_t>(text.size()));
    for (int32_t i = 0; i < n; ++i) {
        char16_t c = text[i];
        if (c == kTab)
            col = (col / tabSize + 1) * tabSize;
        else if (!(zeroWidthCodes && IsStyleCode(c)))
            ++col;
    }
    return col;
}

uint32_t BlockClipboardFormat()
{
    // Registered on the first call only; the static's initialization is thread-safe.
    static const uint32_t format = RegisterClipboardFormat("Quillon IDE Block Type");
    return format;
}
