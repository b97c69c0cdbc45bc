#pragma once
// Routines on UTF-16 text that every part of the memo shares: style codes and the
// style byte, tab expansion, word ends, upper-casing and the column-block clipboard
// format. Offsets count UTF-16 code units.

#include <cstdint>
#include <string>
#include <string_view>

using TStyleByte = uint8_t;

// Bits of a style byte (bits 6 and 7 belong to format runs only).
enum : TStyleByte {
    kStyleBold = 0x01,
    kStyleItalic = 0x02,
    kStyleUnderline = 0x04,
    kStyleStrikeOut = 0x08,
    kStyleHighlight = 0x10,
    kStyleAltFont = 0x20,
    kStyleMask = 0x3F,
};

// Characters with a meaning in the text.
enum : char16_t {
    kCodeItalic = 1,
    kCodeBold = 2,
    kCodeHighlight = 3,
    kCodeAltFont = 4,
    kMaskChar = 5,  // stands for masked text in keyword scans, and joins stored pieces
    kTab = 9,
    kLF = 10,
    kCR = 13,
    kCodeUnderline = 21,
    kSpace = 32,
};

// The longest paragraph (and undo record) the memo keeps, in characters.
constexpr int32_t kMaxParagraphLength = 2147483547;

// True for the style codes 1-4 and 21.
constexpr bool IsStyleCode(char16_t c)
{
    return (c >= kCodeItalic && c <= kCodeAltFont) || c == kCodeUnderline;
}
// The bit a style code toggles, 0 for any other character.
constexpr TStyleByte StyleCodeBit(char16_t c)
{
    switch (c) {
    case kCodeItalic:
        return kStyleItalic;
    case kCodeBold:
        return kStyleBold;
    case kCodeUnderline:
        return kStyleUnderline;
    case kCodeHighlight:
        return kStyleHighlight;
    case kCodeAltFont:
        return kStyleAltFont;
    default:
        return 0;
    }
}
constexpr TStyleByte ToggleStyle(TStyleByte style, TStyleByte bit) { return style ^ bit; }
// Applies one style code; false (style unchanged) for any other character.
constexpr bool ApplyCode(TStyleByte& style, char16_t c)
{
    TStyleByte bit = StyleCodeBit(c);
    if (!bit) return false;
    style ^= bit;
    return true;
}
// The style after every code of `text` is applied to `style`.
TStyleByte ApplyCodes(TStyleByte style, std::u16string_view text);

// A character unchanged below 256, else 255: how tabs, spaces and codes are compared.
constexpr uint8_t ByteClass(char16_t c) { return c < 256 ? static_cast<uint8_t>(c) : 255; }

// Index of the next zero, tab or space at or after `from` (the text's size when none).
size_t WordEnd(std::u16string_view text, size_t from);

enum TsmUpperCase : uint8_t { smuAscii, smuAnsi, smuUserDefined };
using TUserUpperCase = void (*)(char16_t* text, size_t length);
// The process-wide routine of smuUserDefined; nullptr falls back to smuAscii.
void SetUserUpperCase(TUserUpperCase routine);
void UpperCaseAscii(char16_t* text, size_t length);
void UpperCaseWide(char16_t* text, size_t length);
void UpperCase(TsmUpperCase kind, char16_t* text, size_t length);
std::u16string UpperCased(TsmUpperCase kind, std::u16string_view text);

// Tab expansion. The index of the character at `column` (the tab's own index when the
// column falls inside a tab's span); with zeroWidthCodes the style codes take no column.
int32_t ColumnToIndex(
    std::u16string_view text, int32_t column, int32_t tabSize, bool zeroWidthCodes);
// How far `column` lies inside a tab's span (0 unless it falls inside one).
int32_t IndexToColumn(
    std::u16string_view text, int32_t column, int32_t tabSize, bool zeroWidthCodes);
// The column at which the character at `index` starts.
int32_t ColumnOfIndex(
    std::u16string_view text, int32_t index, int32_t tabSize, bool zeroWidthCodes);

// The clipboard format of column blocks, registered once per process.
uint32_t BlockClipboardFormat();
