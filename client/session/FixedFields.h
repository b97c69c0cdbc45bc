#pragma once
// Fixed-size character fields of session records: code page 949 bytes, filled with zero
// bytes and cut at the field size (never inside a double-byte character); a text that
// fills the field exactly carries no terminating zero.

#include <array>
#include <span>
#include <string>
#include <string_view>

using TFixed10 = std::array<char, 10>;
using TFixed16 = std::array<char, 16>;
using TFixed20 = std::array<char, 20>;
using TFixed80 = std::array<char, 80>;

// Each converts the UTF-8 text to CP949 and fills the field as described above.
void StrToFixed10(std::string_view text, TFixed10& field);
void StrToFixed16(std::string_view text, TFixed16& field);
void StrToFixed20(std::string_view text, TFixed20& field);
void StrToFixed80(std::string_view text, TFixed80& field);
// The login names' copy; the same rule for a 10-byte field.
void StrToField10(std::string_view text, TFixed10& field);

// The UTF-8 text of a fixed field: its bytes up to the first zero byte or its end.
std::string FixedToStr(std::span<const char> field);
// The CP949 bytes of a fixed field up to the first zero byte or its end (no conversion).
std::string_view FixedView(std::span<const char> field);
