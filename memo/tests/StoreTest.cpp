// Text primitives, the partitioned store and the paragraph store.
#include <gtest/gtest.h>

#include <random>

#include "memo/ParagraphStore.h"
#include "memo/Partitioning.h"
#include "memo/WideText.h"

TEST(WideText, CodesToggleTheirBitsAndCancelInPairs)
{
    // The two bold codes cancel, leaving italic.
    EXPECT_EQ(ApplyCodes(0, u"\x02\x01\x02"), kStyleItalic);
    EXPECT_EQ(ApplyCodes(0, u"\x15\x03\x04"), kStyleUnderline | kStyleHighlight | kStyleAltFont);
    TStyleByte s = 0;
    // A character that is not a code returns false and leaves the style unchanged.
    EXPECT_FALSE(ApplyCode(s, u'x'));
    EXPECT_EQ(s, 0);
}

TEST(WideText, TabExpansionWithZeroWidthCodes)
{
    std::u16string t = u"\t\x02x";
    // With tab width 8 the tab reaches column 8, and the zero-width code adds nothing, so x stands
    // there too.
    EXPECT_EQ(ColumnOfIndex(t, 2, 8, true), 8);  // x stands at column 8
    EXPECT_EQ(ColumnOfIndex(t, 1, 8, true), 8);
    EXPECT_EQ(ColumnToIndex(t, 8, 8, true), 1);  // the code is the first character at column 8
    EXPECT_EQ(ColumnToIndex(t, 3, 8, true), 0);  // inside the tab: the tab's own index
    EXPECT_EQ(IndexToColumn(t, 3, 8, true), 3);
    // Counted as a column, the code pushes x to 9.
    EXPECT_EQ(ColumnOfIndex(t, 2, 8, false), 9);  // codes are columns when not zero-width
}

TEST(WideText, WordEndAndUpperCase)
{
    // From 0 the word ends at the space, 2; from 3 in "ab\tcd" it ends at the text end, 5.
    EXPECT_EQ(WordEnd(u"ab cd", 0), 2u);
    EXPECT_EQ(WordEnd(u"ab\tcd", 3), 5u);
    EXPECT_EQ(UpperCased(smuAscii, u"abcé"), u"ABCé");
    EXPECT_EQ(UpperCased(smuUserDefined, u"ab"), u"AB");  // no routine: ASCII
}

TEST(Partitioning, StepKeepsStartsRightUnderMixedEdits)
{
    std::mt19937 rng(7);
    TPartitioning p;
    // The model holds partition sizes; Start(i) must equal the sum of the sizes before i.
    std::vector<int32_t> model{0};
    p.Assign({0});
    for (int step = 0; step < 4000; ++step) {
        int n = static_cast<int>(model.size());
        int op = rng() % 4;
        int at = rng() % n;
        if (op == 0) {
            int d = static_cast<int>(rng() % 9);
            p.AddToSize(at, d);
            model[at] += d;
        } else if (op == 1) {
            int s = static_cast<int>(rng() % 5);
            p.Insert(at, s);
            model.insert(model.begin() + at, s);
        } else if (op == 2 && n > 1) {
            // Between 1 and 20 partitions are removed, never past the end and never all of them,
            // so at least one always stays.
            int c = 1 + static_cast<int>(rng() % std::min(n - 1, 20));
            if (at + c > n) c = n - at;
            if (c >= n) continue;
            p.RemoveRange(at, c);
            model.erase(model.begin() + at, model.begin() + at + c);
        } else {
            // One to three new partitions of size 2 each.
            std::vector<int32_t> sizes(1 + rng() % 3, 2);
            p.InsertRange(at, sizes);
            model.insert(model.begin() + at, sizes.begin(), sizes.end());
        }
        ASSERT_EQ(p.Partitions(), static_cast<int32_t>(model.size()));
        int32_t start = 0;
        for (int i = 0; i < static_cast<int>(model.size()); ++i) {
            ASSERT_EQ(p.Start(i), start) << "step " << step << " partition " << i;
            start += model[i];
        }
        ASSERT_EQ(p.Total(), start);
        // Sizes may be zero, so the check demands a partition whose range truly holds the probe;
        // only the last partition is accepted without an upper bound.
        int32_t probe = start ? static_cast<int32_t>(rng() % start) : 0;
        int32_t part = p.PartitionOf(probe);
        ASSERT_TRUE(
            p.Start(part) <= probe && (probe < p.Start(part + 1) || part == p.Partitions() - 1));
    }
}

TEST(ParagraphStore, BlocksOf341AndNilOutside)
{
    TParagraphsList list;
    EXPECT_EQ(list.Capacity(), 341);
    // One record past a block of 341 adds a whole second block, giving 682.
    list.SetCount(342);
    EXPECT_EQ(list.Capacity(), 682);
    TParagraph* second = list.Get(341);
    ASSERT_NE(second, nullptr);
    // Indexes outside 0 to count - 1 give null rather than throwing.
    EXPECT_EQ(list.Get(342), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
    list.SetCount(341);
    EXPECT_EQ(list.Capacity(), 682);  // the count never lowers the capacity
    list.SetCapacity(341);
    EXPECT_EQ(list.Capacity(), 341);
    // A negative count is clamped to 0.
    list.SetCount(-5);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ParagraphStore, AppendingKeepsRecordAddresses)
{
    TParagraphsList list;
    list.Add(TParagraph{});
    TParagraph* first = list.Get(0);
    // A thousand appends move no stored record, so earlier pointers stay valid.
    for (int i = 0; i < 1000; ++i) list.Add(TParagraph{});
    EXPECT_EQ(list.Get(0), first);
}

TEST(ParagraphStore, LinesViewRaisesOutsideItsLines)
{
    TParagraph p;
    TLinesList view;
    view.SetParagraph(&p);
    // A paragraph with no laid-out lines still counts as one line.
    EXPECT_EQ(view.Count(), 1);
    EXPECT_THROW(view.Get(1), ERangeError);
    EXPECT_THROW(view.Get(-1), ERangeError);
    try {
        view.Get(1);
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message, "List index out of bounds");
    }
}

TEST(ParagraphStore, RunArraysGrowByAtLeastOneRecord)
{
    // Growth adds at least one record from every size tried, including 0.
    for (int n : {0, 1, 63, 64, 128}) EXPECT_GT(GrownRunCapacity(n), n);
    TParagraph p;
    for (int i = 0; i < 10; ++i) {
        TFormatRun r;
        r.position = i;
        p.InsertRun(i, r);
    }
    EXPECT_EQ(p.runs.size(), 10u);
}
