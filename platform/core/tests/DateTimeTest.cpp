/*
 * Checks date-time formatting against one fixed moment, and the conversion of an epoch count to
 * local parts. Each case formats 2026-03-07 14:05:09.042 with the default settings. Under those
 * settings the '/' date separator prints as '-', and a supplied TFormatSettings changes it.
 */
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, FormatPatterns)
{
    TDateTimeParts t;
    t.Year = 2026;
    t.Month = 3;
    t.Day = 7;
    t.Hour = 14;
    t.Minute = 5;
    t.Second = 9;
    t.Millisecond = 42;
    t.DayOfWeek = 6;
    // Tokens ignore case. hh gives 24-hour time unless an AM/PM marker is present. mm means
    // minutes right after an hour token. Quoted text, and text after an unterminated quote, is
    // copied literally.
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"yyyy-MM-dd", "2026-03-07"},
        {"MM/dd/yyyy", "03-07-2026"},  // '/' is the date separator
        {"dd.MM.yy", "07.03.26"},
        {"yy-MM-dd", "26-03-07"},
        {"d/m/yyyy", "7-3-2026"},
        {"hh:nn:ss", "14:05:09"},
        {"hh:mm", "14:05"},  // mm after an hour token is minutes
        {"h:mm:ss AM/PM", "2:05:09 PM"},
        {"hh:nn am/pm", "02:05 pm"},
        {"h a/p", "2 p"},
        {"hh:nn:ss.zzz", "14:05:09.042"},
        {"ddd dddd mmm mmmm", "Sat Saturday Mar March"},
        {"'yyyy' \"mm\" yyyy", "yyyy mm 2026"},
        {"yyyy-MM-dd hh:nn:ss", "2026-03-07 14:05:09"},
        {"", ""},
        {"'unterminated", "unterminated"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, t), c.text) << c.format;

    // In 12-hour form, hour 0 prints as 12 AM and hour 12 as 12 PM.
    t.Hour = 0;
    EXPECT_EQ(FormatDateTime("h AM/PM", t), "12 AM");
    t.Hour = 12;
    EXPECT_EQ(FormatDateTime("h ampm", t), "12 PM");
    TFormatSettings slash;
    slash.DateSeparator = '/';
    EXPECT_EQ(FormatDateTime("MM/dd/yyyy", t, slash), "03/07/2026");
    t.Month = 13;  // out of range: no name, no crash
    t.DayOfWeek = -1;
    EXPECT_EQ(FormatDateTime("mmm ddd", t), " ");
}

TEST(DateTime, LocalParts)
{
    // One year of seconds after the epoch lands in 1970 or later in any time zone. The millisecond
    // argument passes through unchanged.
    const TDateTimeParts p = LocalDateTimeParts(86400 * 365, 7);
    EXPECT_GE(p.Year, 1970);
    EXPECT_EQ(p.Millisecond, 7);
    EXPECT_EQ(FormatDateTime(ShortDateFormat, p).size(), 10u);
}

}  // namespace
