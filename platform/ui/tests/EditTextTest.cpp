/*
 * Checks TEditText, which keeps its text as UTF-16 lines. It splits on CR, LF or CR LF and joins
 * with CR LF, and maps flat offsets to line and column positions with each break counting two
 * units. It also steps over whole surrogate pairs, finds words, replaces ranges and names the
 * first broken rule in CheckConsistency. Tests write lines_ and caret_ directly and read the
 * results through the public methods.
 */
#include "platform/ui/EditText.h"

#include <gtest/gtest.h>

namespace {

// "ab" CR LF "가😀c" CR LF "": the emoji is a surrogate pair at columns 1-2 of line 1.
TEditText Sample()
{
    TEditText t;
    // The trailing CR LF leaves an empty third line, so EndPos is {2, 0} and the text is 2 + 2 + 4
    // + 2 = 10 units long.
    t.lines_ = TEditText::SplitLines(u"ab\r\n가\U0001F600c\r\n");
    return t;
}

TEST(EditText, SplitsOnEveryBreakAndJoinsWithCrLf)
{
    auto lines = TEditText::SplitLines(u"a\rb\nc\r\nd\n\re");
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"", u"e"}));
    EXPECT_EQ(TEditText::JoinLines(lines), u"a\r\nb\r\nc\r\nd\r\n\r\ne");
    EXPECT_EQ(TEditText::SplitLines(u""), (std::vector<std::u16string>{u""}));
}

TEST(EditText, OffsetsCountLineBreaksAsTwoAndNeverSplitAPair)
{
    TEditText t = Sample();
    struct Case {
        int offset;
        TTextPos pos;
    };
    // 3 is inside the first line break; 6 is between the halves of the emoji.
    for (Case c : {Case{0, {0, 0}}, Case{2, {0, 2}}, Case{3, {0, 2}}, Case{4, {1, 0}},
             Case{5, {1, 1}}, Case{6, {1, 1}}, Case{7, {1, 3}}, Case{8, {1, 4}}, Case{10, {2, 0}},
             Case{99, {2, 0}}, Case{-5, {0, 0}}}) {
        // Out-of-range offsets clamp, so 99 goes to the end and -5 to the start; an offset inside
        // a break or a pair rounds down to the position before it.
        EXPECT_EQ(t.PosOf(c.offset), c.pos) << c.offset;
    }
    EXPECT_EQ(t.OffsetOf({1, 3}), 7);
    EXPECT_EQ(t.OffsetOf(t.EndPos()), 10);
    // The ends are given in reverse order and still yield the text from offset 1 to offset 8.
    EXPECT_EQ(t.TextRange({1, 4}, {0, 1}), u"b\r\n가\U0001F600c");
}

TEST(EditText, StepsOverWholeCharactersAndAcrossLineEnds)
{
    TEditText t = Sample();
    EXPECT_EQ(t.CharAfter({1, 1}), (TTextPos{1, 3}));
    EXPECT_EQ(t.CharBefore({1, 3}), (TTextPos{1, 1}));
    EXPECT_EQ(t.CharAfter({0, 2}), (TTextPos{1, 0}));
    EXPECT_EQ(t.CharBefore({1, 0}), (TTextPos{0, 2}));
    EXPECT_EQ(t.CharBefore({0, 0}), (TTextPos{0, 0}));
    EXPECT_EQ(t.CharAfter(t.EndPos()), t.EndPos());
    EXPECT_EQ(t.Clamp({7, 9}), t.EndPos());
    EXPECT_EQ(t.Clamp({1, 2}), (TTextPos{1, 1}));
}

TEST(EditText, WordIsTheRunOfNonSpacesAroundThePosition)
{
    TEditText t;
    t.lines_ = {u"one  two three"};
    // Column spans are "one" 0-3, "two" 5-8 and "three" 9-14; a position inside a word or at
    // either end of it gets that word's half-open span.
    EXPECT_EQ(t.WordAt({0, 6}), (std::pair{5, 8}));
    EXPECT_EQ(t.WordAt({0, 0}), (std::pair{0, 3}));
    EXPECT_EQ(t.WordAt({0, 4}), (std::pair{4, 4}));  // between two spaces: empty
    EXPECT_EQ(t.WordAt({0, 14}), (std::pair{9, 14}));
}

TEST(EditText, ReplacesARangeAcrossLines)
{
    TEditText t = Sample();
    EXPECT_EQ(t.TextBefore({0, 1}), u"a");
    EXPECT_EQ(t.TextAfter({1, 3}), u"c\r\n");
    TTextPos end = t.ReplaceRange({0, 1}, {1, 3}, u"X\r\nYZ");
    EXPECT_EQ(t.Joined(), u"aX\r\nYZc\r\n");
    EXPECT_EQ(end, (TTextPos{1, 2}));
    end = t.ReplaceRange({0, 0}, {2, 0}, u"");
    EXPECT_EQ(t.Joined(), u"");
    EXPECT_EQ(end, (TTextPos{0, 0}));
    EXPECT_EQ(t.CheckConsistency(false), "");
}

TEST(EditText, ConsistencyNamesWhatBroke)
{
    TEditText t = Sample();
    EXPECT_EQ(t.CheckConsistency(true), "");
    EXPECT_NE(t.CheckConsistency(false), "");  // three lines in a single-line edit
    t.caret_ = {1, 2};
    EXPECT_EQ(t.CheckConsistency(true), "a position splits a surrogate pair");
    t.caret_ = {3, 0};
    EXPECT_EQ(t.CheckConsistency(true), "a position's line is outside the text");
    t.caret_ = {};
    t.lines_.clear();
    EXPECT_EQ(t.CheckConsistency(true), "no line");
}

}  // namespace
