#pragma once
// String helpers of the run-time library, on byte strings. Case mapping and comparison
// are ASCII only, so bytes of UTF-8 or CP949 characters are never changed.

#include <cstdint>
#include <string>
#include <string_view>

std::string IntToStr(int64_t value);
// Hexadecimal in upper case, at least digits wide.
std::string IntToHex(uint64_t value, int digits);

// Run-time library rules: leading blanks skipped, an optional sign, decimal digits or
// hexadecimal after '$', "0x" or "0X"; nothing may follow. Decimal values must fit the
// type; hexadecimal values up to the type's unsigned range wrap ("$FFFFFFFF" is -1).
// Invalid text raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t defaultValue);
bool TryStrToInt(std::string_view s, int32_t& value);
int64_t StrToInt64(std::string_view s);
int64_t StrToInt64Def(std::string_view s, int64_t defaultValue);
bool TryStrToInt64(std::string_view s, int64_t& value);

// Trim removes bytes up to ' ' (blanks and control characters) at both ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Negative, zero or positive, comparing ASCII letters case-insensitively.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// Copy(s, index, count) with index from 1; out-of-range parts are clipped, never raised.
std::string Copy(std::string_view s, int64_t index, int64_t count);
// Position from 1 of sub in s, 0 when absent (or sub is empty).
int64_t Pos(std::string_view sub, std::string_view s);

// Replaces every occurrence of from by to.
std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// The text on one line: each line break (CR LF and LF CR count as one) becomes a blank, so
// that a value or a report never spills into the lines after it.
std::string OneLine(std::string_view text);
