// The chat lines: the table of line types with their span keys, labels and name cuts,
// cleaning of network text, the ban notice, spans and their display form, and the
// speaker lookup behind a click on a name.
#include "client/app/SessionVariables.h"
#include "client/chat/ChatForm.h"
#include "client/chat/ChatLine.h"
#include "client/chat/DisplayMemo.h"
#include "platform/core/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Span keys, as the spans test below shows: K1 opens a span of context 1, K2 one of context 2, K3
// one of context 3 and KN one of context 0. KE closes any of them.
const std::string K1 = "\x03\x03\x03", K2 = "\x03\x03\x04", K3 = "\x03\x04\x03",
                  KN = "\x03\x04\x04", KE = "\x04\x04\x04";

// Builds a sender or target tag. name2 defaults to empty, so most tags carry only Name1.
TUserTag Tag(int16_t userNo, uint8_t level, const std::string& name1, const std::string& name2 = "")
{
    TUserTag t{};
    t.UserNo = userNo;
    t.Kind = kClientKind;
    t.Level = level;
    StrToFixed10(name1, t.Name1);
    StrToFixed10(name2, t.Name2);
    return t;
}

// FormatChatLine takes this tag as no target, so lines with it name only the speaker.
const TUserTag kNone = NoTargetTag();

struct LineCase {
    const char* what;
    int type;
    TUserTag sender;
    std::string text;
    TUserTag target;
    std::string expected;
};

}  // namespace

TEST(ChatLineTest, LinesByTypeAndTarget)
{
    const TUserTag kim = Tag(7, 37, "kim");  // 5D
    const TUserTag me = Tag(3, 5, "me");     // 5K
    const TUserTag lee = Tag(9, 69, "lee");  // 5DP
    const std::string L = "kim [5D]";
    // In these cases, the speaker is keyed unless the line is one's own (types 1 and 11). Lines of
    // another get an empty KN span after the keyed name. Marked types (4, 14, 22) wrap the text in
    // K1. Memo types 21 and 22 use the "[메모]" prefix with K2 and show no target. Otherwise a
    // target gives "sender => target", with K3 on the sender when the target is oneself. Types
    // outside the table give an empty line.
    const LineCase cases[] = {
        {"own lobby line", 1, kim, "hi", kNone, L + " : hi"},
        {"lobby line of another", 2, kim, "hi", kNone, K1 + L + KE + KN + KE + " : hi"},
        {"marked lobby line", 4, kim, "hi", kNone, K1 + L + KE + " : " + K1 + "hi" + KE},
        {"own room line", 11, kim, "hi", kNone, L + " : hi"},
        {"room line of another", 12, kim, "hi", kNone, K1 + L + KE + KN + KE + " : hi"},
        {"marked room line", 14, kim, "hi", kNone, K1 + L + KE + " : " + K1 + "hi" + KE},
        {"memo shown as such", 21, kim, "hi", kNone, "[메모]" + K2 + L + KE + " : hi"},
        {"marked memo shown as such", 22, kim, "hi", me,
            "[메모]" + K2 + L + KE + " : " + K1 + "hi" + KE},
        {"memo to oneself", 2, kim, "hi", me, K3 + L + KE + " => me [5K] : hi"},
        {"memo from oneself", 1, me, "hi", kim, "me [5K] => " + K1 + L + KE + " : hi"},
        {"memo between others", 12, kim, "hi", lee,
            K1 + L + KE + " => " + K1 + "lee [5DP]" + KE + " : hi"},
        {"marked memo between others", 4, kim, "hi", lee,
            K1 + L + KE + " => " + K1 + "lee [5DP]" + KE + " : " + K1 + "hi" + KE},
        {"marked memo to oneself", 14, kim, "hi", me,
            K3 + L + KE + " => me [5K] : " + K1 + "hi" + KE},
        {"target without Name1 shows Name2", 2, kim, "hi", Tag(4, 5, "", "park"),
            K1 + L + KE + " => " + K1 + "park [5K]" + KE + " : hi"},
        {"unknown type", 3, kim, "hi", kNone, ""},
        {"type 0", 0, kim, "hi", kNone, ""},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(FormatChatLine(c.type, c.sender, c.text, c.target, "me"), c.expected) << c.what;
}

TEST(ChatLineTest, SpeakerNamesAreCutAtEightBytesOfWholeCharacters)
{
    // A cut never splits a CP949 character. In "가a나다라마" the bytes run 2 + 1 + 2 + 2 = 7, and 라
    // would bring the total to 9, so the name stops at 7 bytes.
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"abcdefghij", "abcdefgh"},
        {"abcdefgh", "abcdefgh"},
        {"가나다라마", "가나다라"},
        {"가a나다라마", "가a나다"},  // 라 would straddle the eighth byte
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortName(Tag(1, 37, c.name)), c.shown) << c.name;
        // The label adds the level mark; level 37 shows as [5D] throughout these tests.
        EXPECT_EQ(SpeakerLabel(Tag(1, 37, c.name)), c.shown + " [5D]") << c.name;
    }
}

TEST(ChatLineTest, NetworkTextCannotForgeSpansStylesOrLines)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain 안녕", "plain 안녕"},
        {"\x04\x04\x04"
         "evil"
         "\x03\x03\x03",
            "   evil   "},
        {"\x01\x02\x03\x04\x05\x15", "      "},
        {"a\r\nb", "a  b"},
        {"tab\tkept\x06\x14\x16\x1b\x1f", "tab\tkept     "},
        {"", ""},
    };
    // Key and control characters each become one space, so the text keeps its length and cannot
    // open or close a span. CR and LF also become spaces when breaks are not kept.
    for (const auto& c : cases) EXPECT_EQ(NetworkText(c.in), c.out);
    // With breaks kept, the CR LF survives while the key character still becomes a space.
    EXPECT_EQ(NetworkText("a\r\nb\x03", true), "a\r\nb ");
    // Kept breaks of any form come out as CR LF, one each (the memo shows a lone LF).
    EXPECT_EQ(NetworkText("a\nb\rc\n\rd\r\n\r\ne", true), "a\r\nb\r\nc\r\n\r\nd\r\n\r\ne");
    // Every code below 32 but the tab goes, on one line or on several (where only the
    // line breaks stay); 32 and above stay.
    for (int c = 0; c < 128; ++c) {
        const std::string in = std::string("<") + char(c) + ">";
        const bool kept = c >= 32 || c == '\t';
        EXPECT_EQ(NetworkText(in), kept ? in : "< >") << c;
        EXPECT_EQ(NetworkText(in, true),
            kept                         ? in
                : c == '\r' || c == '\n' ? "<\r\n>"
                                         : "< >")
            << c;
    }

    // Through the whole line: the text and the names lose their key characters.
    TUserTag forger = Tag(5, 37, "x\x04\x04\x04y");
    // The forged name and text lose their keys to spaces before the line's own keys are added, so
    // only the name span and the empty KN span are found.
    std::string line = FormatChatLine(2, forger,
        "\x03\x03\x03"
        "fake"
        "\x04\x04\x04",
        kNone, "me");
    EXPECT_EQ(line, K1 + "x   y [5D]" + KE + KN + KE + " :    fake   ");
    EXPECT_EQ(FindChatSpans(Utf8ToUtf16(line)).size(), 2u);
    // CP949 bytes as received: converted, then cleaned.
    EXPECT_EQ(NetworkTextCp949(Utf8ToCp949("한글\x03")), "한글 ");
}

TEST(ChatLineTest, BanNoticeTimePart)
{
    // The seconds split into minutes and seconds: 200 gives 3 and 20, and 65535 gives 1092 and 15.
    EXPECT_EQ(ChatBanNotice(200), "### 귀하는 3분 20초동안 대화금지 상태입니다.");
    EXPECT_EQ(ChatBanNotice(0), "### 귀하는 0분 0초동안 대화금지 상태입니다.");
    EXPECT_EQ(ChatBanNotice(60), "### 귀하는 1분 0초동안 대화금지 상태입니다.");
    EXPECT_EQ(ChatBanNotice(65535), "### 귀하는 1092분 15초동안 대화금지 상태입니다.");
}

TEST(ChatLineTest, NoticeLineIsANoticeSpan)
{
    EXPECT_EQ(NoticeLine("hello"), KN + "hello" + KE);
    auto spans = FindChatSpans(Utf8ToUtf16(NoticeLine("hello")));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].Context, 0);
}

TEST(ChatLineTest, SpansAndTheirDisplayForm)
{
    const struct {
        std::string line;
        std::string shown;
        std::vector<int> contexts;
    } cases[] = {
        {K1 + "ab" + KE + " : c", "ab : c", {1}},
        {"[메모]" + K2 + "kim" + KE + " : x", "[메모]kim : x", {2}},
        {K3 + "a" + KE + " => " + K1 + "b" + KE, "a => b", {3, 1}},
        {K1 + "a" + KE + KN + KE + " : t", "a : t", {1, 0}},
        {"\x04\x03\x03"
         "five" +
                KE,
            "five", {5}},
        {K1 + "open to the end", "open to the end", {1}},
        {"no spans", "no spans", {}},
        {"", "", {}},
    };
    // An opening key with no closing key still yields a span that runs to the end of the line. The
    // key sequence in the "five" case opens a span with context 5.
    for (const auto& c : cases) {
        std::u16string raw = Utf8ToUtf16(c.line);
        std::vector<int> offsets;
        // The display form drops every key, and each displayed unit's offset points back to the
        // same character in the raw line.
        EXPECT_EQ(Utf16ToUtf8(ChatDisplayText(raw, &offsets)), c.shown);
        ASSERT_EQ(offsets.size(), Utf8ToUtf16(c.shown).size());
        for (size_t i = 0; i < offsets.size(); ++i)
            EXPECT_EQ(Utf8ToUtf16(c.shown)[i], raw[size_t(offsets[i])]);
        std::vector<int> contexts;
        for (const TChatSpan& s : FindChatSpans(raw)) {
            contexts.push_back(s.Context);
            // Every span keeps Start ≤ TextStart ≤ TextStop ≤ Stop ≤ line length, unclosed spans
            // included.
            EXPECT_LE(s.Start, s.TextStart);
            EXPECT_LE(s.TextStart, s.TextStop);
            EXPECT_LE(s.TextStop, s.Stop);
            EXPECT_LE(s.Stop, int(raw.size()));
        }
        EXPECT_EQ(contexts, c.contexts) << c.line;
    }
    // A span's run covers its keys: start at the opening key, stop after the stop key.
    auto spans = FindChatSpans(Utf8ToUtf16("x" + K1 + "ab" + KE + "y"));
    ASSERT_EQ(spans.size(), 1u);
    // Start 1 is the opening key after "x". Then TextStart is 1 + 3 = 4, TextStop is 4 + 2 = 6,
    // and Stop is 6 + 3 = 9, past the closing key.
    EXPECT_EQ(spans[0].Start, 1);
    EXPECT_EQ(spans[0].TextStart, 4);
    EXPECT_EQ(spans[0].TextStop, 6);
    EXPECT_EQ(spans[0].Stop, 9);
}

TEST(ChatLineTest, LineSpeakerNameTakesTheFirstKeyNearTheStart)
{
    const struct {
        std::string line, name;
    } cases[] = {
        {K1 + "kim [5D]" + KE + KN + KE + " : hi", "kim [5D]"},
        {"[메모]" + K2 + "kim [5D]" + KE + " : hi", "kim [5D]"},
        {K3 + "kim [5D]" + KE + " => me [5K] : hi", "kim [5D]"},
        {"kim [5D] : hi", ""},
        {"123456789" + K1 + "late" + KE, ""},  // the key starts beyond the ninth byte
        {"12345678" + K1 + "near" + KE, "near"},
        {K1 + "unclosed", ""},
    };
    // A speaker key counts only if it starts within the first nine bytes: at byte 8, after
    // "12345678", it is found, and at byte 9 it is not. An unclosed span or a line with no key
    // gives an empty name.
    for (const auto& c : cases) EXPECT_EQ(LineSpeakerName(c.line), c.name) << c.line;
}

TEST(ChatLineTest, FindSpeakerSearchesTheRingForTheFirstNameThatBeginsTheSpan)
{
    TLiveGVar& g = LiveGVar();
    // The speaker ring lives in the shared session variables, so it is cleared at the start and at
    // the end to keep other tests unaffected.
    g.Speakers.Clear();
    TUserTag found;
    EXPECT_FALSE(FindSpeaker("kim [5D]", found));
    g.Speakers.Remember(Tag(1, 37, ""));  // no name: matches nothing
    g.Speakers.Remember(Tag(2, 37, "kimchi12"));
    g.Speakers.Remember(Tag(3, 37, "kim"));
    g.Speakers.Remember(Tag(4, 5, "kim"));
    // Two entries are named kim, and the one with UserNo 3 is returned. The entry named kimchi12
    // does not match "kim [5D]".
    ASSERT_TRUE(FindSpeaker("kim [5D]", found));
    EXPECT_EQ(found.UserNo, 3);
    ASSERT_TRUE(FindSpeaker("kimchi12 [5D]", found));
    // Here kimchi12 is returned, although the shorter kim also begins the span text.
    EXPECT_EQ(found.UserNo, 2);
    EXPECT_FALSE(FindSpeaker("park [5D]", found));
    EXPECT_FALSE(FindSpeaker("", found));
    // Names are compared as shown: cut to eight bytes.
    g.Speakers.Remember(Tag(5, 37, "abcdefghij"));
    // The name abcdefghij is cut to its first eight bytes before comparison, so the span with
    // abcdefgh finds it.
    ASSERT_TRUE(FindSpeaker("abcdefgh [5D]", found));
    EXPECT_EQ(found.UserNo, 5);
    // The ring keeps the last 50 speakers: the 51st overwrites the first.
    g.Speakers.Clear();
    for (int i = 0; i < 51; ++i)
        g.Speakers.Remember(Tag(int16_t(100 + i), 37, "u" + std::to_string(i)));
    // Fifty-one writes go into fifty slots. The last, UserNo 150, lands in slot 0 and the write
    // index moves to 1, so u0 is gone.
    EXPECT_EQ(g.Speakers.WriteIndex, 1);
    EXPECT_EQ(g.Speakers.Entries[0].Tag.UserNo, 150);
    EXPECT_FALSE(FindSpeaker("u0 [5D]", found));
    EXPECT_TRUE(FindSpeaker("u50 [5D]", found));
    g.Speakers.Clear();
}

TEST(ChatLineTest, AnyReceivedBytesKeepTheComposedSpansIntact)
{
    // Deterministic pseudo-random names and texts, heavy in control and key characters.
    uint32_t state = 12345;
    // A linear congruential generator with a fixed seed, so every run sees the same 2000 rounds;
    // only the top 24 bits of the state are used.
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const struct {
        int type;
        size_t spans;
    } kinds[] = {{1, 0}, {2, 2}, {4, 2}, {21, 1}, {22, 2}};
    for (int round = 0; round < 2000; ++round) {
        std::string name, text;
        for (int i = 0; i < 10; ++i)
            name += char(next() % 4 == 0 ? 1 + next() % 5 : 0x20 + next() % 0xE0);
        for (int i = 0, n = int(next() % 40); i < n; ++i)
            text += char(next() % 3 == 0 ? next() % 32 : next() % 256);
        TUserTag sender{};
        sender.UserNo = 1;
        sender.Level = uint8_t(next());
        // Ten raw bytes are copied straight into Name1, skipping StrToFixed10, so unclean names
        // reach FormatChatLine.
        std::copy(name.begin(), name.end(), sender.Name1.begin());
        std::string utf8 = Cp949ToUtf8(text);
        for (const auto& k : kinds) {
            std::u16string line = Utf8ToUtf16(FormatChatLine(k.type, sender, utf8, kNone, "me"));
            EXPECT_EQ(FindChatSpans(line).size(), k.spans)
                << "type " << k.type << " round " << round;
            std::u16string shown = ChatDisplayText(line);
            // Whatever the input, the displayed line contains none of the key, control or break
            // characters listed.
            EXPECT_EQ(shown.find_first_of(u"\x01\x02\x03\x04\x05\x15\r\n"), std::u16string::npos)
                << "type " << k.type << " round " << round;
        }
    }
}
