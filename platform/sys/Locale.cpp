/*
 * Maps POSIX locale names to the platform's packed language identifiers, and supplies local dates
 * and millisecond clocks. A locale name is cut to its language and country, which are looked up in
 * two tables: the language code gives the primary value, and a language-and-country pair gives a
 * sublanguage other than the default. The user's language comes from the environment. The system's
 * language comes from the system locale files and falls back to the user's.
 */
#include "platform/sys/Locale.h"

#include "platform/core/DateTime.h"
#include "platform/core/StrUtils.h"
#include "platform/sys/AtomicFile.h"

#include <chrono>
#include <cstdlib>

namespace {

// Pairs a lowercase two-letter language code with its primary value; several codes may share one
// value.
struct LanguageCode {
    const char* code;
    uint16_t primary;
};

const LanguageCode kLanguages[] = {
    {"ar", LANG_ARABIC},
    {"zh", LANG_CHINESE},
    {"cs", LANG_CZECH},
    {"da", LANG_DANISH},
    {"de", LANG_GERMAN},
    {"el", LANG_GREEK},
    {"en", LANG_ENGLISH},
    {"es", LANG_SPANISH},
    {"fi", LANG_FINNISH},
    {"fr", LANG_FRENCH},
    {"he", LANG_HEBREW},
    {"hu", LANG_HUNGARIAN},
    {"it", LANG_ITALIAN},
    {"ja", LANG_JAPANESE},
    {"ko", LANG_KOREAN},
    {"nl", LANG_DUTCH},
    {"nb", LANG_NORWEGIAN},
    {"nn", LANG_NORWEGIAN},
    {"no", LANG_NORWEGIAN},
    {"pl", LANG_POLISH},
    {"pt", LANG_PORTUGUESE},
    {"ro", LANG_ROMANIAN},
    {"ru", LANG_RUSSIAN},
    {"sv", LANG_SWEDISH},
    {"th", LANG_THAI},
    {"tr", LANG_TURKISH},
    {"uk", LANG_UKRAINIAN},
    {"vi", LANG_VIETNAMESE},
};

// Countries whose sublanguage differs from SUBLANG_DEFAULT.
struct Sublanguage {
    uint16_t primary;
    const char* country;
    uint16_t sub;
};

// Searched only after the language has matched, so a country repeated under different languages,
// such as CH, gives a different sublanguage for each language.
const Sublanguage kSublanguages[] = {
    {LANG_ENGLISH, "GB", 0x02},
    {LANG_ENGLISH, "AU", 0x03},
    {LANG_ENGLISH, "CA", 0x04},
    {LANG_ENGLISH, "NZ", 0x05},
    {LANG_ENGLISH, "IE", 0x06},
    {LANG_GERMAN, "CH", 0x02},
    {LANG_GERMAN, "AT", 0x03},
    {LANG_FRENCH, "BE", 0x02},
    {LANG_FRENCH, "CA", 0x03},
    {LANG_FRENCH, "CH", 0x04},
    {LANG_SPANISH, "MX", 0x02},
    {LANG_SPANISH, "ES", 0x03},
    {LANG_PORTUGUESE, "BR", 0x01},
    {LANG_PORTUGUESE, "PT", 0x02},
    {LANG_CHINESE, "TW", 0x01},
    {LANG_CHINESE, "CN", 0x02},
    {LANG_CHINESE, "HK", 0x03},
    {LANG_CHINESE, "SG", 0x04},
    {LANG_DUTCH, "BE", 0x02},
    {LANG_ITALIAN, "CH", 0x02},
};

// Returns the first variable in the given order that is set and non-empty, so an empty LC_ALL
// falls through to LC_MESSAGES.
const char* FirstSet(std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        const char* v = std::getenv(n);
        if (v && *v) return v;
    }
    return nullptr;
}

// LANG=... from a file such as /etc/default/locale; "" when absent.
std::string LangFromFile(const char* path)
{
    std::string text;
    // An unreadable or missing file gives "", which the caller treats as absent.
    if (!ReadFileToString(path, text, 1u << 20)) return {};
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        // Only the first line that begins with LANG= after trimming counts; other keys and
        // comments are skipped.
        if (line.rfind("LANG=", 0) != 0) continue;
        std::string v = line.substr(5);
        // Strips one pair of matching quotes, so LANG="de_DE.UTF-8" gives de_DE.UTF-8, while a
        // mismatched pair such as "x' is kept as written.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
    return {};
}

std::tm LocalTime(std::time_t t)
{
    // Zero-initialised, so the fields stay zero if localtime_r fails.
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace

LANGID LangIdFromLocaleName(std::string_view locale)
{
    // language[_COUNTRY][.codeset][@modifier]
    const size_t cut = locale.find_first_of(".@");
    // With no '.' or '@', cut is npos and substr keeps the whole name.
    const std::string_view base = locale.substr(0, cut);
    if (base == "C" || base == "POSIX") return MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
    const size_t sep = base.find_first_of("_-");
    // Case is normalised before matching: "PT-br" gives language "pt" and country "BR".
    const std::string language = LowerCase(base.substr(0, sep));
    const std::string country =
        sep == std::string_view::npos ? std::string() : UpperCase(base.substr(sep + 1));
    for (const auto& l : kLanguages) {
        if (language != l.code) continue;
        for (const auto& s : kSublanguages)
            if (s.primary == l.primary && country == s.country) return MAKELANGID(l.primary, s.sub);
        return MAKELANGID(l.primary, SUBLANG_DEFAULT);
    }
    return MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
}

LANGID GetUserDefaultLangID()
{
    // Checked in precedence order, so LC_ALL overrides LC_MESSAGES, and LC_MESSAGES overrides
    // LANG; with none set, the empty name gives the neutral identifier.
    const char* v = FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    return LangIdFromLocaleName(v ? v : "");
}

LANGID GetSystemDefaultLangID()
{
    // The first file with a non-empty LANG wins; the environment is consulted only when neither
    // has one.
    for (const char* file : {"/etc/default/locale", "/etc/locale.conf"}) {
        const std::string lang = LangFromFile(file);
        if (!lang.empty()) return LangIdFromLocaleName(lang);
    }
    return GetUserDefaultLangID();
}

std::string ShortDateString(std::time_t time)
{
    return FormatDateTime(ShortDateFormat, LocalDateTimeParts(time));
}

std::string TodayShortDate() { return ShortDateString(std::time(nullptr)); }

uint32_t TimeOfDayMs()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const std::tm tm = LocalTime(t);
    // The sub-second part comes from the same time point as the broken-down time, so both describe
    // one instant.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    return static_cast<uint32_t>(
        ((tm.tm_hour * 60 + tm.tm_min) * 60 + std::min(tm.tm_sec, 59)) * 1000 + ms);
}

uint64_t GetTickCount64()
{
    // steady_clock is unaffected by wall-clock changes; only differences between readings are
    // meaningful.
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Keeps the low 32 bits, so the value wraps to 0 after 2^32 milliseconds.
uint32_t GetTickCount() { return static_cast<uint32_t>(GetTickCount64()); }
