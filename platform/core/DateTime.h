#pragma once
// Date and time texts with the run-time library's format patterns (FormatDateTime).
//
// Tokens (letters in either case): y/yy two-digit year, yyy/yyyy four-digit year; m, mm
// month (minutes right after an hour token), mmm, mmmm month name; d, dd day, ddd, dddd
// weekday name; h, hh hour; n, nn minute; s, ss second; z, zzz millisecond; "am/pm",
// "a/p" and "ampm" mark a 12-hour clock and print their marker; '/' prints the date
// separator and ':' the time separator; text in single or double quotes is literal;
// anything else is copied. Names are English.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// A local date and time broken into its fields.
struct TDateTimeParts {
    int Year = 1970;
    int Month = 1;  // 1..12
    int Day = 1;    // 1..31
    int Hour = 0;   // 0..23
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    int DayOfWeek = 4;  // 0 = Sunday
};

// The separators and names date and time formatting uses.
struct TFormatSettings {
    char DateSeparator = '-';
    char TimeSeparator = ':';
};

// The program's defaults: short date "yyyy-MM-dd", times "hh:nn:ss" and "hh:nn".
inline constexpr const char* ShortDateFormat = "yyyy-MM-dd";
inline constexpr const char* LongTimeFormat = "hh:nn:ss";
inline constexpr const char* ShortTimeFormat = "hh:nn";

std::string FormatDateTime(
    std::string_view format, const TDateTimeParts& t, const TFormatSettings& settings = {});

// The parts of a moment in local time.
TDateTimeParts LocalDateTimeParts(std::time_t time, int millisecond = 0);
