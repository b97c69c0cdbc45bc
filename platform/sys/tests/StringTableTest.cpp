/*
 * Tests TStringTable, which parses text whose lines hold a decimal id, a tab and an escaped text,
 * then looks texts up by id. It also tests how bad lines are reported, arbitrary input, duplicate
 * ids, and the choice of language from the locale variables. The last test uses the global
 * registry: RegisterStringTable stores a table per language, SelectStringLanguage picks one, and
 * LoadResString reads from the selected table. When the selected language has no table yet,
 * LoadResString falls back to Korean.
 */
#include "platform/sys/StringTable.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTableTest, ParsesIdsTextsEscapesAndComments)
{
    std::vector<TStringTable::TParseIssue> issues;
    TStringTable t = TStringTable::Parse("# comment\n"
                                         "\n"
                                         "0\tzero\n"
                                         "7\t확인\r\n"
                                         "9\ta\\tb\\nc\\rd\\\\e\\qf\n"
                                         "12\t\n"
                                         "3\tlast\n",
        &issues);
    EXPECT_TRUE(issues.empty());
    EXPECT_EQ(t.Text(0), "zero");
    EXPECT_EQ(t.Text(7), "확인");  // CR of a CR LF line end is not part of the text
    EXPECT_EQ(t.Text(9), "a\tb\nc\rd\\e\\qf");
    EXPECT_EQ(t.Text(12), "");
    EXPECT_EQ(t.Text(3), "last");
    // Count is the highest id plus one (12 + 1 = 13), gaps included. Has is false both for an
    // absent id such as 5 and for an id whose text is empty, such as 12.
    EXPECT_EQ(t.Count(), 13);
    EXPECT_TRUE(t.Has(7));
    EXPECT_FALSE(t.Has(12));
    EXPECT_FALSE(t.Has(5));
}

TEST(StringTableTest, TextOutsideTheTableIsEmpty)
{
    TStringTable t = TStringTable::Parse("2\ttwo");  // no final line end
    EXPECT_EQ(t.Text(2), "two");
    // Negative ids, ids past the table and very large ids all give an empty text rather than
    // failing, as does any id in a default-constructed table.
    for (int id : {-1, -65536, 3, 850, 65535, 1 << 30}) EXPECT_EQ(t.Text(id), "") << id;
    EXPECT_EQ(TStringTable().Text(0), "");
    EXPECT_EQ(TStringTable().Count(), 0);
}

TEST(StringTableTest, BadLinesAreReportedAndSkipped)
{
    struct Case {
        const char* line;
        const char* issue;
    };
    // A 20-digit id overflows and is reported as not a decimal number, while 65536 is a valid
    // number but out of range, so the largest id allowed is 65535.
    const Case cases[] = {
        {"nonumber", "no tab after the id"},
        {"12 text", "no tab after the id"},
        {"x1\ttext", "id is not a decimal number"},
        {"1x\ttext", "id is not a decimal number"},
        {"\ttext", "id is not a decimal number"},
        {"-1\ttext", "id out of range"},
        {"65536\ttext", "id out of range"},
        {"99999999999999999999\ttext", "id is not a decimal number"},
    };
    for (const Case& c : cases) {
        std::vector<TStringTable::TParseIssue> issues;
        TStringTable t =
            TStringTable::Parse(std::string("1\tone\n") + c.line + "\n4\tfour\n", &issues);
        // Each bad line is reported once with its line number (2), and the lines around it still
        // parse. Count is 5 because id 4 is the highest.
        ASSERT_EQ(issues.size(), 1u) << c.line;
        EXPECT_EQ(issues[0].Line, 2) << c.line;
        EXPECT_EQ(issues[0].What, c.issue) << c.line;
        EXPECT_EQ(t.Text(1), "one") << c.line;
        EXPECT_EQ(t.Text(4), "four") << c.line;
        EXPECT_EQ(t.Count(), 5) << c.line;
    }
}

TEST(StringTableTest, ArbitraryBytesParseWithoutHarm)
{
    // A fixed seed makes this linear congruential generator yield the same 20000 bytes on every
    // run. The shift by 16 uses its higher bits, which vary more.
    uint32_t state = 99;
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        // Mostly digits, tabs, backslashes and line ends, so that lines do get read.
        const char alphabet[] = "0123456789\t\n\r\\#\xff\x80"
                                "a";
        text += alphabet[(state >> 16) % (sizeof(alphabet) - 1)];
    }
    std::vector<TStringTable::TParseIssue> issues;
    TStringTable t = TStringTable::Parse(text, &issues);
    // However the input is shaped, Count stays within kMaxStringId + 1, and looking up every id
    // from -1 to Count must not fail.
    EXPECT_LE(t.Count(), kMaxStringId + 1);
    for (int id = -1; id <= t.Count(); ++id) (void)t.Text(id);
}

TEST(StringTableTest, LaterDuplicateWins)
{
    TStringTable t = TStringTable::Parse("5\tfirst\n5\tsecond\n");
    EXPECT_EQ(t.Text(5), "second");
}

TEST(StringTableTest, LanguageFromLocale)
{
    using L = TStringLanguage;
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        L expected;
    };
    // LC_ALL is checked before LC_MESSAGES, and LC_MESSAGES before LANG; an empty value counts as
    // unset. Unset values, C and POSIX give the Korean default. Any ko locale, whatever its
    // codeset, gives Korean, and other languages give Neutral.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, L::Korean},  // nothing known: the default
        {"", "", "", L::Korean}, {nullptr, nullptr, "C", L::Korean},
        {nullptr, nullptr, "POSIX", L::Korean}, {nullptr, nullptr, "C.UTF-8", L::Korean},
        {nullptr, nullptr, "ko_KR.UTF-8", L::Korean}, {nullptr, nullptr, "ko", L::Korean},
        {nullptr, nullptr, "en_US.UTF-8", L::Neutral},
        {nullptr, nullptr, "ja_JP.eucJP", L::Neutral},
        {nullptr, "ko_KR.UTF-8", "en_US.UTF-8", L::Korean},  // LC_MESSAGES before LANG
        {nullptr, "de_DE", "ko_KR", L::Neutral},
        {"en_GB", "ko_KR", "ko_KR", L::Neutral},  // LC_ALL before both
        {"ko_KR.EUC-KR", "en_US", "en_US", L::Korean},
        {"", "en_US", "ko_KR", L::Neutral},  // empty counts as unset
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringLanguageFromLocale(c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST(StringTableTest, LoadsFromTheSelectedLanguageWithKoreanAsFallback)
{
    // The registry is process-wide state, so this test sets up every table it reads.
    RegisterStringTable(TStringLanguage::Korean, "1\t하나\n2\t둘\n");
    EXPECT_TRUE(IsStringTableRegistered(TStringLanguage::Korean));

    SelectStringLanguage(TStringLanguage::Korean);
    EXPECT_EQ(SelectedStringLanguage(), TStringLanguage::Korean);
    EXPECT_EQ(LoadResString(1), "하나");
    EXPECT_EQ(LoadResString(3), "");
    EXPECT_EQ(LoadResString(-1), "");

    // Selecting a language whose table is not there yet keeps the Korean texts.
    ASSERT_FALSE(IsStringTableRegistered(TStringLanguage::Neutral));
    SelectStringLanguage(TStringLanguage::Neutral);
    EXPECT_EQ(LoadResString(2), "둘");

    // Once the Neutral table exists it is used on its own: an id missing from it gives an empty
    // text, with no fallback to Korean for that id.
    RegisterStringTable(TStringLanguage::Neutral, "1\tone\n");
    EXPECT_EQ(LoadResString(1), "one");
    EXPECT_EQ(LoadResString(2), "");  // no mixing: the neutral table does not hold 2

    // A table registered again replaces the old one.
    RegisterStringTable(TStringLanguage::Neutral, "1\tuno\n");
    EXPECT_EQ(LoadResString(1), "uno");

    SelectStringLanguage(TStringLanguage::Korean);
    EXPECT_EQ(LoadResString(2), "둘");
}

}  // namespace
