/*
 * Checks parsing and formatting of integers, and the string helpers for trimming, case,
 * comparison, copying and searching. Parsing comes in three forms that must agree on every input:
 * TryStrToInt reports failure, StrToInt raises EConvertError, and StrToIntDef returns the default.
 */
#include "platform/core/StrUtils.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(StrUtils, StrToIntFollowsRunTimeRules)
{
    // Leading blanks are skipped, but a tab or a trailing blank is not. Hexadecimal takes a $ or
    // 0x prefix after an optional sign and holds up to 32 bits, so $FFFFFFFF reads as -1 while
    // $100000000 fails. Decimal values must fit int32.
    struct Case {
        const char* s;
        bool ok;
        int32_t v;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-42", true, -42},
        {"+7", true, 7},
        {"  12", true, 12},
        {"12 ", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"1a", false, 0},
        {"$1F", true, 31},
        {"0x1f", true, 31},
        {"0X10", true, 16},
        {"$FFFFFFFF", true, -1},
        {"$100000000", false, 0},
        {"-$10", true, -16},
        {"$", false, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"\t5", false, 0},
        {"0x", false, 0},
        {"00012", true, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        // v starts non-zero so that a successful parse must overwrite it; its value is checked
        // only when parsing succeeds.
        int32_t v = 12345;
        EXPECT_EQ(TryStrToInt(c.s, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.v);
            EXPECT_EQ(StrToInt(c.s), c.v);
        } else {
            EXPECT_THROW(StrToInt(c.s), EConvertError);
        }
        EXPECT_EQ(StrToIntDef(c.s, -99), c.ok ? c.v : -99);
    }
    try {
        StrToInt("abc");
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'abc' is not a valid integer value");
    }
}

TEST(StrUtils, StrToInt64)
{
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    // As with 32 bits, a full 64-bit hex pattern wraps to -1.
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64Def("x", 5), 5);
}

TEST(StrUtils, IntToStrAndHex)
{
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The width is a minimum; longer values are not cut.
    EXPECT_EQ(IntToHex(0x12345, 2), "12345");
}

TEST(StrUtils, TrimAndCase)
{
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
    // Case mapping changes only ASCII letters, and the Hangul bytes pass through. CompareText
    // ignores case, orders a prefix first and returns -1, 0 or 1 in these cases.
    EXPECT_EQ(UpperCase("abc안z"), "ABC안Z");
    EXPECT_EQ(LowerCase("ABC안Z"), "abc안z");
    EXPECT_EQ(CompareText("abc", "ABD"), -1);
    EXPECT_EQ(CompareText("b", "A"), 1);
    EXPECT_EQ(CompareText("ab", "AB"), 0);
    EXPECT_EQ(CompareText("ab", "abc"), -1);
    EXPECT_TRUE(SameText("Kestrun", "KESTRUN"));
    EXPECT_FALSE(SameText("a", "ab"));
}

TEST(StrUtils, CopyAndPosClip)
{
    // Copy counts from 1, treats a start of 0 as 1 and clips at the end. A start past the end, or
    // a negative count, gives empty text. Pos is also 1-based and returns 0 when the needle is
    // absent or empty.
    EXPECT_EQ(Copy("hello", 2, 3), "ell");
    EXPECT_EQ(Copy("hello", 0, 2), "he");
    EXPECT_EQ(Copy("hello", 4, 100), "lo");
    EXPECT_EQ(Copy("hello", 6, 1), "");
    EXPECT_EQ(Copy("hello", 2, -1), "");
    EXPECT_EQ(Pos("ll", "hello"), 3);
    EXPECT_EQ(Pos("x", "hello"), 0);
    EXPECT_EQ(Pos("", "hello"), 0);
    EXPECT_EQ(StringReplaceAll("a\\b\\c", "\\", "/"), "a/b/c");
}

}  // namespace
