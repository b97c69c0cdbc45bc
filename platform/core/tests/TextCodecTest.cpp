/*
 * Tests the conversions between UTF-8, UTF-16 and the CP949 double-byte code page, and the helpers
 * that cut or pad CP949 text to a byte budget. A table of known CP949 byte forms drives a round
 * trip through every pair of encodings. Other tests fix the outcome for bad input: replacement
 * characters for malformed input, and '?' for characters CP949 lacks. They also check that cuts
 * never split a lead byte from its trail and that fixed-size fields are filled correctly. The last
 * test sweeps every lead and trail byte pair to check that decoding and re-encoding agree.
 */
#include "platform/core/TextCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Each value is narrowed to char, so 0x80..0xFF become raw high bytes rather than UTF-8 sequences.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Byte forms checked against `iconv -f UTF-8 -t CP949`.
struct Cp949Case {
    const char* utf8;
    std::string cp949;
};

// The cases mix ASCII, double-byte pairs, a pair whose trail byte falls in the ASCII range, and
// mixed single- and double-byte text. A conversion that treats every byte below 0x80 as a
// character on its own fails here.
const Cp949Case kCp949Cases[] = {
    {"", ""},
    {"abc 123", "abc 123"},
    {"안녕하세요", Bytes({0xBE, 0xC8, 0xB3, 0xE7, 0xC7, 0xCF, 0xBC, 0xBC, 0xBF, 0xE4})},
    {"가A", Bytes({0xB0, 0xA1, 0x41})},
    {"똠", Bytes({0x8C, 0x63})},  // extended Hangul, trail byte in the ASCII range
    {"€", Bytes({0xA2, 0xE6})},
    {"一", Bytes({0xEC, 0xE9})},
    {"㈜", Bytes({0xA2, 0xDF})},
    {"　", Bytes({0xA1, 0xA1})},
    {"흑 白", Bytes({0xC8, 0xE6, 0x20, 0xDB, 0xDC})},
};

TEST(TextCodec, Cp949RoundTripsThroughAllForms)
{
    // Each case is checked in both directions for every pair of encodings, and Cp949Length of the
    // UTF-8 text must equal the byte count of the CP949 form.
    for (const auto& c : kCp949Cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToCp949(c.utf8), c.cp949);
        EXPECT_EQ(Cp949ToUtf8(c.cp949), c.utf8);
        const std::u16string u16 = Utf8ToUtf16(c.utf8);
        EXPECT_EQ(Utf16ToCp949(u16), c.cp949);
        EXPECT_EQ(Cp949ToUtf16(c.cp949), u16);
        EXPECT_EQ(Utf16ToUtf8(u16), c.utf8);
        EXPECT_EQ(Cp949Length(c.utf8), c.cp949.size());
    }
}

TEST(TextCodec, Utf8AndUtf16IncludingSurrogatePairs)
{
    // A character outside the BMP becomes the surrogate pair 0xD83D 0xDE00. The std::string built
    // with explicit length 3 keeps its embedded NUL, which must pass through as a code unit rather
    // than end the input.
    EXPECT_EQ(Utf8ToUtf16("a안😀"), (std::u16string{u'a', u'안', 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', u'안', 0xD83D, 0xDE00}), "a안😀");
    EXPECT_EQ(Utf8ToUtf16(std::string("a\0b", 3)), (std::u16string{u'a', 0, u'b'}));
}

TEST(TextCodec, MalformedUtf8BecomesReplacement)
{
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {Bytes({0xFF}), u"\uFFFD"},
        {Bytes({0x80, 0x41}), u"\uFFFDA"},
        {Bytes({0xC0, 0xAF}), u"\uFFFD\uFFFD"},              // overlong '/'
        {Bytes({0xE0, 0x80, 0xAF}), u"\uFFFD\uFFFD\uFFFD"},  // overlong, bad second byte
        {Bytes({0xED, 0xA0, 0x80}), u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {Bytes({0xEC, 0x95}), u"\uFFFD"},                    // truncated 안
        {Bytes({0xEC, 0x95, 0x41}), u"\uFFFDA"},
        {Bytes({0xF4, 0x90, 0x80, 0x80}), u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xEF\xBF\xBD", u"\uFFFD"},
    };
    // IsValidUtf8 must be true only for the last case, the valid encoding of U+FFFD itself. The
    // expected outputs fix how many replacements each bad sequence yields: a truncated three-byte
    // sequence gives one, while an overlong or encoded-surrogate form gives one per byte.
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
        EXPECT_EQ(IsValidUtf8(c.in), c.in == "\xEF\xBF\xBD");
    }
    EXPECT_TRUE(IsValidUtf8("안녕 abc"));
}

TEST(TextCodec, UnpairedSurrogatesBecomeReplacement)
{
    // A lone high or low surrogate becomes the three-byte UTF-8 form of U+FFFD. The unit after an
    // unpaired high surrogate is still decoded on its own.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800}), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00, u'a'}),
        "\xEF\xBF\xBD"
        "a");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'a'}),
        "\xEF\xBF\xBD"
        "a");
}

TEST(TextCodec, InvalidCp949DecodesToReplacement)
{
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {Bytes({0x80}), u"\uFFFD"},
        {Bytes({0xFF}), u"\uFFFD"},
        {Bytes({0xBE}), u"\uFFFD"},                // lead byte at the end
        {Bytes({0xBE, 0x20, 0x41}), u"\uFFFD A"},  // lead byte without trail keeps what follows
        {Bytes({0xC9, 0xA1}), u"\uFFFD"},          // user-defined area, undefined
        {Bytes({0x41, 0xBE, 0xC8}), u"A안"},
    };
    // A lead byte without a valid trail yields one replacement, and the next byte is decoded
    // afresh. So a space after 0xBE survives instead of being swallowed as a trail.
    for (const auto& c : cases) EXPECT_EQ(Cp949ToUtf16(c.in), c.out);
}

TEST(TextCodec, UnmappableCharactersEncodeAsQuestionMark)
{
    // Anything CP949 cannot hold becomes a single '?': a surrogate pair, a Latin letter outside
    // the table, the replacement character made from invalid UTF-8, and a lone surrogate.
    EXPECT_EQ(Utf8ToCp949("a😀b"), "a?b");
    EXPECT_EQ(Utf8ToCp949("ñ"), "?");
    EXPECT_EQ(Utf8ToCp949(Bytes({0xFF})), "?");  // replacement char is not in CP949
    EXPECT_EQ(Utf16ToCp949(std::u16string{0xD800}), "?");
}

TEST(TextCodec, CutNeverSplitsADoubleByteCharacter)
{
    const std::string hello = Utf8ToCp949("a안녕b");  // 61 BEC8 B3E7 62
    struct Case {
        size_t max;
        size_t len;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 6}, {100, 6}};
    // The bytes are 61 BE C8 B3 E7 62. A limit of 2 would end between BE and C8, so the cut backs
    // off to 1. A limit of 3 takes the whole pair, and limits past the end give all 6 bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        EXPECT_EQ(Cp949CutLength(hello, c.max), c.len);
        EXPECT_EQ(Cp949Cut(hello, c.max), hello.substr(0, c.len));
    }
    // A trail byte in the ASCII range must still be counted with its lead.
    const std::string ttom = Bytes({0x8C, 0x63, 0x8C, 0x63});
    // A limit of 3 ends right after the second 0x8C lead, so the cut is 2. A lone lead byte at the
    // end of the text still counts as one byte.
    EXPECT_EQ(Cp949CutLength(ttom, 3), 2u);
    EXPECT_EQ(Cp949CutLength(Bytes({0xBE}), 5), 1u);
}

TEST(TextCodec, Utf8CutCountsCp949Bytes)
{
    // Budgets count CP949 bytes, but the result stays UTF-8. 안 costs 2, so a budget of 2 leaves
    // only "a"; 😀 costs 1 because it encodes as '?'.
    EXPECT_EQ(Utf8CutToCp949Bytes("a안녕b", 2), "a");
    EXPECT_EQ(Utf8CutToCp949Bytes("a안녕b", 3), "a안");
    EXPECT_EQ(Utf8CutToCp949Bytes("a안녕b", 6), "a안녕b");
    EXPECT_EQ(Utf8CutToCp949Bytes("😀x", 1), "😀");  // '?' is one byte
    EXPECT_EQ(Utf8CutToCp949Bytes("안", 0), "");
}

TEST(TextCodec, FixedFieldsAreCutAndZeroFilled)
{
    std::array<char, 5> field;
    field.fill('X');
    // The field is 5 bytes: a, b and 안 take 4, and 녕 would need 2 more. So 녕 is dropped and the
    // last byte becomes 0.
    WriteFixedField(field, "ab안녕");  // 녕 would need bytes 5 and 6
    EXPECT_EQ(std::string(field.data(), 5), Bytes({0x61, 0x62, 0xBE, 0xC8, 0}));
    EXPECT_EQ(ReadFixedField(std::span<const char>(field)), "ab안");

    field.fill('X');
    // Shorter text zero-fills every remaining byte of the field.
    WriteFixedField(field, "ab");
    EXPECT_EQ(std::string(field.data(), 5), std::string("ab\0\0\0", 5));

    // Full field: no terminator, and reading stops at the field's end.
    char full[4];
    // Four bytes fit exactly two double-byte characters, so no terminator is written and the
    // reader stops at the field's end.
    WriteFixedField(full, "안녕하");
    EXPECT_EQ(std::string(full, 4), Bytes({0xBE, 0xC8, 0xB3, 0xE7}));
    EXPECT_EQ(ReadFixedField(std::span<const char>(full, 4)), "안녕");

    uint8_t raw[3] = {0x41, 0, 0x42};
    // Reading stops at the first zero byte even when data follows it, and an empty span reads as
    // an empty string.
    EXPECT_EQ(ReadFixedField(std::span<const uint8_t>(raw, 3)), "A");
    EXPECT_EQ(ReadFixedFieldCp949(std::span<const char>()), "");

    // Bytes past the field are never touched.
    char guarded[6] = {'-', '-', '-', '-', '-', '-'};
    // The span covers only bytes 1 to 3, so the text is cut to "abc" with no terminator and the
    // guard bytes on both sides stay '-'.
    WriteFixedField(std::span<char>(guarded + 1, 3), "abcdef");
    EXPECT_EQ(std::string(guarded, 6), "-abc--");
}

TEST(TextCodec, EveryDoubleByteCodeDecodesAndReencodesConsistently)
{
    int mapped = 0;
    // Leads run 0x81..0xFE and trails 0x41..0xFE filtered by IsCp949TrailByte. Every such pair
    // must decode to exactly one UTF-16 unit, and each pair that maps to a character must encode
    // back to the same two bytes.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x41; trail <= 0xFE; ++trail) {
            if (!IsCp949TrailByte(static_cast<uint8_t>(trail))) continue;
            const std::string pair = Bytes({lead, trail});
            const std::u16string u = Cp949ToUtf16(pair);
            ASSERT_EQ(u.size(), 1u);
            if (u[0] == kReplacementChar) continue;
            ++mapped;
            EXPECT_EQ(Utf16ToCp949(u), pair) << std::hex << lead << trail;
        }
    }
    // KS X 1001 plus the 8822 extended Hangul of Unified Hangul Code.
    EXPECT_GT(mapped, 17000);
}

}  // namespace
