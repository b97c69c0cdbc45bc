// Navigators: finding paragraphs, lines, runs and styles, and moving between runs.
#include "memo/tests/MemoTestSupport.h"

TEST_F(MemoTest, NavigatorFindsParagraphsAndBreakCharacters)
{
    memo->SetTextBuf(u"ab\r\nc");
    TSpanNavigatorU nav(memo.get());
    const int expected[] = {0, 0, 0, 0, 1, 1};
    for (int off = 0; off <= 5; ++off) {
        nav.SetOffset(off);
        EXPECT_EQ(nav.ParagraphIndex(), expected[off]) << off;
    }
    nav.SetOffset(2);
    EXPECT_EQ(nav.CharAt(), kCR);
    nav.SetOffset(3);
    EXPECT_EQ(nav.CharAt(), kLF);
    EXPECT_EQ(nav.GoToLine(99)->start, 0);
    EXPECT_EQ(nav.ParagraphIndex(), 1);
    EXPECT_EQ(nav.Offset(), 4);
}

TEST_F(MemoTest, NavigatorRefusesOtherComponentsAndDetachesWithItsMemo)
{
    TComponent other(nullptr);
    EXPECT_THROW(TSpanNavigatorU bad(&other), ESpanMemoError);
    TSpanNavigatorU free(nullptr);
    EXPECT_EQ(free.ParagraphIndex(), -1);
    auto* nav = new TSpanNavigatorU(memo.get());
    memo.reset();
    EXPECT_EQ(nav->Memo(), nullptr);
    delete nav;
}

TEST_F(MemoTest, NavigatorAdvancesRunsAndLinesForwardAndForgetsBackward)
{
    SetTextWidth(6);
    memo->StartStopKeys().Add(u"[", u"]", false, 0, -1, 0, 4, kStyleBold, 0);
    memo->SetTextBuf(u"aa [bb] cc dd");
    memo->FormatRange(0, 0, true);
    memo->ApplyKeysUpTo(0);
    TSpanNavigatorU nav(memo.get());
    nav.SetOffset(1);
    EXPECT_EQ(nav.RunIndex(), 0);
    EXPECT_EQ(nav.LineInParagraph(), 0);
    nav.SetOffset(5);
    EXPECT_EQ(nav.RunIndex(), 1);  // the span's start lies before
    EXPECT_TRUE(nav.CurrentRun().InsideSpan());
    nav.SetOffset(12);
    EXPECT_EQ(nav.RunIndex(), 2);
    EXPECT_EQ(nav.LineInParagraph(), 2);
    EXPECT_EQ(nav.Line(), 2);
    nav.SetOffset(0);
    EXPECT_EQ(nav.RunIndex(), 0);
    EXPECT_TRUE(nav.NextRun(memo->TextLength()));
    EXPECT_EQ(nav.Offset(), 3);
    EXPECT_TRUE(nav.NextRun(memo->TextLength()));
    EXPECT_EQ(nav.Offset(), 7);
    EXPECT_FALSE(nav.NextRun(memo->TextLength()));
    EXPECT_TRUE(nav.PrevRun(0));
    EXPECT_EQ(nav.Offset(), 3);
    nav.SetOffset(1);
    EXPECT_THROW(nav.DeleteRun(), ESpanMemoError);
    EXPECT_EQ(memo->Paragraph(0)->runs.size(), 2u);
}

TEST_F(MemoTest, NavigatorStyleAppliesCodesFromTheLineStart)
{
    memo->SetTextBuf(u"a\x02"
                     u"b\x01"
                     u"c");
    TSpanNavigatorU nav(memo.get());
    nav.SetOffset(3);
    EXPECT_EQ(nav.StyleAt(), kStyleBold);
    nav.SetOffset(5);
    EXPECT_EQ(nav.StyleAt(), kStyleBold | kStyleItalic);
    memo->SetStaticFormat(false);
    nav.SetOffset(5);
    EXPECT_EQ(nav.StyleAt(), 0);
}

TEST_F(MemoTest, OneChangeNotificationPerOutermostUpdate)
{
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    memo->Lines().BeginUpdate();
    memo->Lines().Add("one");
    memo->Lines().Add("two");
    EXPECT_EQ(changes, 0);
    memo->Lines().EndUpdate();
    EXPECT_EQ(changes, 1);
    memo->Lines().EndUpdate();  // unbalanced: ignored
    EXPECT_EQ(memo->UpdateCount(), 0);
}

TEST_F(MemoTest, NavigatorCachesFollowRewrapsAndReparsing)
{
    SetTextWidth(4);
    memo->SetUpdateMode(umOnNeed);
    memo->SetTextBuf(u"aa bb cc dd ee");
    TSpanNavigatorU nav(memo.get());
    nav.SetOffset(13);
    EXPECT_EQ(nav.LineInParagraph(), 0);  // not yet formatted: one line
    memo->FormatRange(0, 0, true);
    EXPECT_EQ(nav.LineInParagraph(), 4);
    SetTextWidth(100);
    memo->FormatRange(0, 0, true);
    EXPECT_EQ(nav.LineInParagraph(), 0);
    EXPECT_EQ(nav.Column(), 13);
}
