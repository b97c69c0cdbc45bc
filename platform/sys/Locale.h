#pragma once
// The user's language as the platform's language identifiers, dates in the short form
// the program shows, and clocks.
//
// A language identifier holds the primary language in its low 10 bits and the
// sublanguage above them, with the platform's values (Korean 0x12, English 0x09, ...).

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

using LANGID = uint16_t;

inline constexpr uint16_t LANG_NEUTRAL = 0x00;
inline constexpr uint16_t LANG_ARABIC = 0x01;
inline constexpr uint16_t LANG_CHINESE = 0x04;
inline constexpr uint16_t LANG_CZECH = 0x05;
inline constexpr uint16_t LANG_DANISH = 0x06;
inline constexpr uint16_t LANG_GERMAN = 0x07;
inline constexpr uint16_t LANG_GREEK = 0x08;
inline constexpr uint16_t LANG_ENGLISH = 0x09;
inline constexpr uint16_t LANG_SPANISH = 0x0A;
inline constexpr uint16_t LANG_FINNISH = 0x0B;
inline constexpr uint16_t LANG_FRENCH = 0x0C;
inline constexpr uint16_t LANG_HEBREW = 0x0D;
inline constexpr uint16_t LANG_HUNGARIAN = 0x0E;
inline constexpr uint16_t LANG_ITALIAN = 0x10;
inline constexpr uint16_t LANG_JAPANESE = 0x11;
inline constexpr uint16_t LANG_KOREAN = 0x12;
inline constexpr uint16_t LANG_DUTCH = 0x13;
inline constexpr uint16_t LANG_NORWEGIAN = 0x14;
inline constexpr uint16_t LANG_POLISH = 0x15;
inline constexpr uint16_t LANG_PORTUGUESE = 0x16;
inline constexpr uint16_t LANG_ROMANIAN = 0x18;
inline constexpr uint16_t LANG_RUSSIAN = 0x19;
inline constexpr uint16_t LANG_SWEDISH = 0x1D;
inline constexpr uint16_t LANG_THAI = 0x1E;
inline constexpr uint16_t LANG_TURKISH = 0x1F;
inline constexpr uint16_t LANG_UKRAINIAN = 0x22;
inline constexpr uint16_t LANG_VIETNAMESE = 0x2A;

inline constexpr uint16_t SUBLANG_NEUTRAL = 0x00;
inline constexpr uint16_t SUBLANG_DEFAULT = 0x01;

constexpr LANGID MAKELANGID(uint16_t primary, uint16_t sub)
{
    return static_cast<LANGID>((sub << 10) | primary);
}
constexpr uint16_t PRIMARYLANGID(LANGID id) { return id & 0x3FF; }
constexpr uint16_t SUBLANGID(LANGID id) { return id >> 10; }

// The identifier for a POSIX locale name such as "ko_KR.UTF-8", "en_GB", "de" or
// "pt_BR@euro": the language from its code, the sublanguage from its country where the
// platform distinguishes it (else SUBLANG_DEFAULT). "C" and "POSIX" are US English; an
// empty name or an unknown language is MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT).
LANGID LangIdFromLocaleName(std::string_view locale);

// The user's language: the first set of LC_ALL, LC_MESSAGES and LANG.
LANGID GetUserDefaultLangID();
// The system's language: LANG of /etc/default/locale or /etc/locale.conf, else the
// user's.
LANGID GetSystemDefaultLangID();

// A local date as "yyyy-MM-dd".
std::string ShortDateString(std::time_t time);
// Today's local date as "yyyy-MM-dd".
std::string TodayShortDate();
// Milliseconds since local midnight (0 to 86399999).
uint32_t TimeOfDayMs();
// A monotonic clock in milliseconds; the 32-bit one wraps after 49.7 days as the
// platform's tick count does.
uint64_t GetTickCount64();
uint32_t GetTickCount();
