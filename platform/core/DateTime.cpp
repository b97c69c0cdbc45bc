/*
 * Renders a TDateTimeParts value as text by walking a format pattern once. Each step takes a run
 * of one character, matched case-insensitively, and prints a token for it. Quoted text and the
 * am/pm markers are handled before the run is interpreted. A prescan by HasTwelveHourMarker
 * decides in advance whether hours use a 12-hour clock. A flag carried from step to step lets m or
 * mm mean minutes right after an hour token. LocalDateTimeParts fills the parts from a time_t
 * using the C library's local time.
 */
#include "platform/core/DateTime.h"

#include <cstdio>

namespace {

const char* const kMonthShort[] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December"};
const char* const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDayLong[] = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// ASCII only, so pattern letters match in either case and all other bytes pass through unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Callers pass what in lower case, since only the s side is lowered; a tail of s shorter than what
// fails at once.
bool StartsWithNoCase(std::string_view s, size_t pos, std::string_view what)
{
    if (s.size() - pos < what.size()) return false;
    for (size_t i = 0; i < what.size(); ++i)
        if (Lower(s[pos + i]) != what[i]) return false;
    return true;
}

// Zero-pads to width and never cuts a wider value: Number(7, 2) is "07", Number(123, 2) is "123",
// and width 1 means no padding.
std::string Number(int value, int width)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

const char* Pick(const char* const* names, int count, int index)
{
    // An index out of range yields an empty name, so a bad month or weekday prints nothing instead
    // of reading past the table.
    return index >= 0 && index < count ? names[index] : "";
}

// True when the format has an am/pm marker anywhere (outside quotes).
bool HasTwelveHourMarker(std::string_view f)
{
    // Holds the open quote character, or 0 outside quotes, so a marker inside quoted literal text
    // does not switch the clock.
    char quote = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (quote) {
            if (f[i] == quote) quote = 0;
        } else if (f[i] == '\'' || f[i] == '"') {
            quote = f[i];
        } else if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") ||
            StartsWithNoCase(f, i, "ampm")) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string FormatDateTime(
    std::string_view f, const TDateTimeParts& t, const TFormatSettings& settings)
{
    std::string out;
    const bool twelve = HasTwelveHourMarker(f);
    bool lastWasHour = false;
    size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        const char lc = Lower(c);
        size_t run = 1;
        while (i + run < f.size() && Lower(f[i + run]) == lc) ++run;
        bool hourToken = false;
        if (c == '\'' || c == '"') {
            const size_t close = f.find(c, i + 1);
            // An unclosed quote makes the rest of the format literal text.
            const size_t end = close == std::string_view::npos ? f.size() : close;
            out.append(f.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? f.size() : close + 1;
            continue;
        }
        if (StartsWithNoCase(f, i, "am/pm")) {
            // Prints the marker's own letters from the format: the first two before noon, the last
            // two from noon on. "AM/PM" gives "PM" at 13:00, and "am/pm" gives "pm".
            out += t.Hour < 12 ? std::string(f.substr(i, 2)) : std::string(f.substr(i + 3, 2));
            i += 5;
            continue;
        }
        if (StartsWithNoCase(f, i, "a/p")) {
            out += t.Hour < 12 ? f[i] : f[i + 2];
            i += 3;
            continue;
        }
        if (StartsWithNoCase(f, i, "ampm")) {
            out += t.Hour < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        switch (lc) {
        case 'y':
            out += run <= 2 ? Number(t.Year % 100, 2) : Number(t.Year, 4);
            break;
        case 'm':
            // After an hour token, a run of one or two is minutes; in "hh:mm" the colon keeps
            // lastWasHour set. Runs of three or more always print month names.
            if (lastWasHour && run <= 2) {
                out += Number(t.Minute, static_cast<int>(run));
            } else if (run <= 2) {
                out += Number(t.Month, static_cast<int>(run));
            } else {
                // Month is 1-based and the tables are 0-based.
                out += Pick(run == 3 ? kMonthShort : kMonthLong, 12, t.Month - 1);
            }
            break;
        case 'd':
            if (run <= 2) {
                out += Number(t.Day, static_cast<int>(run));
            } else {
                out += Pick(run == 3 ? kDayShort : kDayLong, 7, t.DayOfWeek);
            }
            break;
        case 'h': {
            int h = t.Hour;
            // On a 12-hour clock, hour 0 prints as 12 and 13 prints as 1.
            if (twelve) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += Number(h, run >= 2 ? 2 : 1);
            hourToken = true;
            break;
        }
        case 'n':
            out += Number(t.Minute, run >= 2 ? 2 : 1);
            break;
        case 's':
            out += Number(t.Second, run >= 2 ? 2 : 1);
            break;
        case 'z':
            // Only runs of three or more pad to three digits; z and zz print the value without
            // padding.
            out += Number(t.Millisecond, run >= 3 ? 3 : 1);
            break;
        case '/':
            out.append(run, settings.DateSeparator);
            break;
        case ':':
            out.append(run, settings.TimeSeparator);
            break;
        default:
            out.append(f.substr(i, run));
            break;
        }
        // Minutes follow an hour token, with separators and blanks between them allowed.
        if (hourToken) {
            lastWasHour = true;
        } else if (lc != ':' && lc != ' ' && lc != '.') {
            // Any other token ends the hour context. Quoted literals and am/pm markers leave
            // through continue, so they never reset it.
            lastWasHour = false;
        }
        i += run;
    }
    return out;
}

TDateTimeParts LocalDateTimeParts(std::time_t time, int millisecond)
{
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets below.
    std::tm tm{};
    localtime_r(&time, &tm);
    TDateTimeParts p;
    p.Year = tm.tm_year + 1900;
    p.Month = tm.tm_mon + 1;
    p.Day = tm.tm_mday;
    p.Hour = tm.tm_hour;
    p.Minute = tm.tm_min;
    // A leap second (tm_sec 60) is clamped so that Second stays within 0..59.
    p.Second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    p.Millisecond = millisecond;
    p.DayOfWeek = tm.tm_wday;
    return p;
}
