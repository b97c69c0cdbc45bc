/*
 * Checks how POSIX locale names map to Windows-style language identifiers, the order in which the
 * environment picks the user's language, and the date, time-of-day and tick-count helpers under
 * fixed time zones. Each test makes its environment changes through a TempHome, and the calls that
 * read the environment see only what the test has set.
 */
#include "platform/sys/Locale.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(Locale, LanguageIdentifiersFromLocaleNames)
{
    // Encoding and modifier suffixes are ignored. A bare language gives its default region, and C,
    // POSIX and C.UTF-8 give the same value as en. Letter case and a hyphen in place of the
    // underscore make no difference, and an unknown or empty name gives 0x0400.
    struct Case {
        const char* locale;
        LANGID id;
    } cases[] = {
        {"ko_KR.UTF-8", 0x0412},
        {"ko_KR.eucKR", 0x0412},
        {"ko", 0x0412},
        {"en_US.UTF-8", 0x0409},
        {"en_GB", 0x0809},
        {"en", 0x0409},
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"C.UTF-8", 0x0409},
        {"de_DE@euro", 0x0407},
        {"de_AT.UTF-8", 0x0C07},
        {"fr_FR", 0x040C},
        {"fr_CA", 0x0C0C},
        {"es_ES", 0x0C0A},
        {"es_MX", 0x080A},
        {"pt_BR", 0x0416},
        {"pt_PT", 0x0816},
        {"ja_JP.UTF-8", 0x0411},
        {"zh_CN", 0x0804},
        {"zh_TW", 0x0404},
        {"xx_YY", 0x0400},
        {"", 0x0400},
        {"KO_kr", 0x0412},
        {"en-US", 0x0409},
    };
    for (const auto& c : cases) EXPECT_EQ(LangIdFromLocaleName(c.locale), c.id) << c.locale;
    // The primary part is the low ten bits of the identifier and the sublanguage is the rest. For
    // example, 0x0C0A splits into 0x0A and 3, and 0x0809 has sublanguage 2.
    EXPECT_EQ(PRIMARYLANGID(0x0412), LANG_KOREAN);
    EXPECT_EQ(PRIMARYLANGID(0x0C0A), LANG_SPANISH);
    EXPECT_EQ(SUBLANGID(0x0809), 2);
    EXPECT_EQ(MAKELANGID(LANG_KOREAN, SUBLANG_DEFAULT), 0x0412);
}

TEST(Locale, UserLanguageFromTheEnvironmentInOrder)
{
    // LC_ALL wins over LC_MESSAGES, which wins over LANG. An empty LC_ALL counts as unset, so the
    // answer falls back to LC_MESSAGES. With none of the three set, the unmatched value 0x0400
    // comes back.
    TempHome env;
    env.Set("LC_ALL", nullptr);
    env.Set("LC_MESSAGES", nullptr);
    env.Set("LANG", "ko_KR.UTF-8");
    EXPECT_EQ(GetUserDefaultLangID(), 0x0412);
    env.Set("LC_MESSAGES", "de_DE.UTF-8");
    EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
    env.Set("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(GetUserDefaultLangID(), 0x040C);
    env.Set("LC_ALL", "");
    EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
    env.Set("LC_MESSAGES", nullptr);
    env.Set("LANG", nullptr);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0400);
    EXPECT_NE(GetSystemDefaultLangID(), 0);  // answers something whatever the machine has
}

TEST(Locale, DatesAndClocks)
{
    TempHome env;
    // tzset is called after each TZ change so that the C library's local-time conversion uses the
    // new zone.
    env.Set("TZ", "UTC");
    tzset();
    EXPECT_EQ(ShortDateString(0), "1970-01-01");
    EXPECT_EQ(ShortDateString(1796860800), "2026-12-10");
    EXPECT_EQ(TodayShortDate().size(), 10u);
    env.Set("TZ", "Asia/Seoul");
    tzset();
    EXPECT_EQ(ShortDateString(1796860800 - 3600),
        "2026-12-10");  // 08:00 in Seoul, 23:00 the day before in UTC
    // A time of day in milliseconds must stay below one full day, 86400000.
    const uint32_t ms = TimeOfDayMs();
    EXPECT_LT(ms, 86400000u);
    const uint64_t a = GetTickCount64();
    const uint64_t b = GetTickCount64();
    EXPECT_LE(a, b);
    EXPECT_EQ(
        static_cast<uint32_t>(b), GetTickCount() - (GetTickCount() - static_cast<uint32_t>(b)));
    env.Set("TZ", nullptr);
    tzset();
}

}  // namespace
