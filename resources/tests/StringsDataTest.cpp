// Checks the shipped string tables: they read without a bad line, hold the texts the
// windows quote by number, fit the client's cache, and cover the same ids.
#include "platform/core/TextCodec.h"
#include "platform/sys/StringTable.h"
#include "resources/strings/BuiltInStrings.h"

#include <gtest/gtest.h>

namespace {

// Ids the client's cache holds (GetResString) and the most bytes it keeps of a text.
constexpr int kCachedIds = 851;
constexpr size_t kCachedBytes = 100;

TStringTable ParseChecked(std::string_view text, const char* name)
{
    std::vector<TStringTable::TParseIssue> issues;
    TStringTable t = TStringTable::Parse(text, &issues);
    for (const auto& issue : issues)
        ADD_FAILURE() << name << " line " << issue.Line << ": " << issue.What;
    return t;
}

TEST(StringsDataTest, TablesReadCleanlyAndFitTheCache)
{
    for (auto [text, name] : {std::pair{KoreanStringTableText(), "ko.tsv"},
             std::pair{NeutralStringTableText(), "neutral.tsv"}}) {
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_TRUE(IsValidUtf8(text)) << name;
        TStringTable t = ParseChecked(text, name);
        EXPECT_LE(t.Count(), kCachedIds) << name;
        for (int id = 0; id < t.Count(); ++id)
            EXPECT_LE(Cp949Length(t.Text(id)), kCachedBytes) << name << " id " << id;
    }
}

TEST(StringsDataTest, BothTablesHoldTheSameIds)
{
    TStringTable ko = ParseChecked(KoreanStringTableText(), "ko.tsv");
    TStringTable neutral = ParseChecked(NeutralStringTableText(), "neutral.tsv");
    for (int id = 0; id < kCachedIds; ++id) EXPECT_EQ(ko.Has(id), neutral.Has(id)) << "id " << id;
}

TEST(StringsDataTest, KoreanTableHoldsTheQuotedTexts)
{
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {7, "확인"},
        {16, "착수하기"},
        {17, "기호표시"},
        {19, "참고전송"},
        {20, "기호지움"},
        {21, "바뀜"},
        {23, "검토"},
        {24, "마침"},
        {28, "형세분석"},
        {29, "수순표시"},
        {30, "수순지움"},
        {31, "인쇄하기"},
        {38, "[메모]"},
        {52, "분"},
        {53, "시간"},
        {54, "무제한"},
        {55, "초"},
        {56, "회 "},
        {57, "관전마침"},
        {99, "수"},
        {100, "참고도"},
        {101, "형세분석 결과"},
        {102, "확정가"},
        {103, "두터움"},
        {104, "결과가 다소 부정확할 수 있습니다"},
        {105, "손뺌"},
        {106, "표시"},
        {107, "검토"},
        {108, "마침"},
        {109, "아직 준비되지 않은 기능입니다."},
        {416, "확인해 주세요"},
        {417, "알림 창"},
        {476, "글꼴 확대"},
        {477, "글꼴 축소"},
    };
    TStringTable ko = ParseChecked(KoreanStringTableText(), "ko.tsv");
    for (const Case& c : cases) EXPECT_EQ(ko.Text(c.id), c.text) << "id " << c.id;
}

TEST(StringsDataTest, UnusedIdsStayEmpty)
{
    TStringTable ko = ParseChecked(KoreanStringTableText(), "ko.tsv");
    // Text marks 700..749 read ids 709..758, whose texts the board draws as empty.
    for (int id : {0, 1, 6, 8, 850, 709, 730, 758}) EXPECT_EQ(ko.Text(id), "") << "id " << id;
}

TEST(StringsDataTest, RegisteredTablesAnswerByLanguage)
{
    RegisterBuiltInStrings();
    RegisterBuiltInStrings();  // a second call changes nothing
    ASSERT_TRUE(IsStringTableRegistered(TStringLanguage::Korean));
    ASSERT_TRUE(IsStringTableRegistered(TStringLanguage::Neutral));
    SelectStringLanguage(TStringLanguage::Korean);
    EXPECT_EQ(LoadResString(57), "관전마침");
    SelectStringLanguage(TStringLanguage::Neutral);
    EXPECT_EQ(LoadResString(57), "Leave Game");
    EXPECT_EQ(LoadResString(38), "[메모]");  // the chat's memo marker in both languages
    SelectStringLanguage(TStringLanguage::Korean);
}

}  // namespace
