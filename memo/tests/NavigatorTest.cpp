// Navigators: finding paragraphs, lines, runs and styles, and moving between runs.
#include "memo/tests/MemoTestSupport.h"

TEST_F(MemoTest, NavigatorFindsParagraphsAndBreakCharacters)
{
    memo->SetTextBuf(u"ab\r\nc");
    TSpanNavigatorU nav(memo.get());
    // The CR at 2 and the LF at 3 belong to the first paragraph; 4 and the end offset 5 belong to
    // the second.
    const int expected[] = {0, 0, 0, 0, 1, 1};
    for (int off = 0; off <= 5; ++off) {
        nav.SetOffset(off);
        EXPECT_EQ(nav.ParagraphIndex(), expected[off]) << off;
    }
    nav.SetOffset(2);
    EXPECT_EQ(nav.CharAt(), kCR);
    nav.SetOffset(3);
    EXPECT_EQ(nav.CharAt(), kLF);
    // A line number past the end lands on the last paragraph, at offset 4, its start.
    EXPECT_EQ(nav.GoToLine(99)->start, 0);
    EXPECT_EQ(nav.ParagraphIndex(), 1);
    EXPECT_EQ(nav.Offset(), 4);
}

TEST_F(MemoTest, NavigatorRefusesOtherComponentsAndDetachesWithItsMemo)
{
    TComponent other(nullptr);
    // Only a memo can be navigated; a navigator without a memo reports paragraph -1.
    EXPECT_THROW(TSpanNavigatorU bad(&other), ESpanMemoError);
    TSpanNavigatorU free(nullptr);
    EXPECT_EQ(free.ParagraphIndex(), -1);
    auto* nav = new TSpanNavigatorU(memo.get());
    // Destroying the memo detaches the navigator, which can still be deleted afterwards.
    memo.reset();
    EXPECT_EQ(nav->Memo(), nullptr);
    delete nav;
}

TEST_F(MemoTest, NavigatorAdvancesRunsAndLinesForwardAndForgetsBackward)
{
    // Six characters wide, so the text wraps over several lines; the paragraph holds two run
    // records, starting at the key start 3 and after the key end at 7.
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
    // Going backward starts the search again from the paragraph start instead of stepping back run
    // by run.
    nav.SetOffset(0);
    EXPECT_EQ(nav.RunIndex(), 0);
    // NextRun stops at each record's start, 3 then 7, and fails past the last; PrevRun(0) returns
    // to 3.
    EXPECT_TRUE(nav.NextRun(memo->TextLength()));
    EXPECT_EQ(nav.Offset(), 3);
    EXPECT_TRUE(nav.NextRun(memo->TextLength()));
    EXPECT_EQ(nav.Offset(), 7);
    EXPECT_FALSE(nav.NextRun(memo->TextLength()));
    EXPECT_TRUE(nav.PrevRun(0));
    EXPECT_EQ(nav.Offset(), 3);
    nav.SetOffset(1);
    // At offset 1, before the first record, DeleteRun throws and both records remain.
    EXPECT_THROW(nav.DeleteRun(), ESpanMemoError);
    EXPECT_EQ(memo->Paragraph(0)->runs.size(), 2u);
}

TEST_F(MemoTest, NavigatorStyleAppliesCodesFromTheLineStart)
{
    // Offsets: a 0, bold code 1, b 2, italic code 3, c 4; the style at an offset applies every
    // code from the line start before it.
    memo->SetTextBuf(u"a\x02"
                     u"b\x01"
                     u"c");
    TSpanNavigatorU nav(memo.get());
    nav.SetOffset(3);
    EXPECT_EQ(nav.StyleAt(), kStyleBold);
    nav.SetOffset(5);
    EXPECT_EQ(nav.StyleAt(), kStyleBold | kStyleItalic);
    // With static format off the same codes yield no style.
    memo->SetStaticFormat(false);
    nav.SetOffset(5);
    EXPECT_EQ(nav.StyleAt(), 0);
}

TEST_F(MemoTest, ListenersSeeTheWholeChangeWhenTheOutermostUpdateEnds)
{
    // What a listener and OnChange find when they are told: the text of every nested step,
    // laid out and consistent, told once.
    struct Seen {
        std::string who, text, fault;
        int32_t lines, updates;
    };
    std::vector<Seen> seen;
    auto look = [&](const std::string& who) {
        seen.push_back({who, Text(), memo->CheckInvariants(), memo->LineCount(),
            memo->UpdateCount()});
    };
    // Only text-change messages are recorded, so other notifications do not add to seen.
    memo->AddListener([&](TSpanMemoU* m, int) {
        if (m->CurrentMessage().Msg == CM_TEXTCHANGED) look("listener");
    });
    memo->OnChange = [&](TObject*) { look("OnChange"); };
    memo->Lines().BeginUpdate();
    memo->Lines().Add("one");
    memo->Lines().BeginUpdate();
    memo->Lines().Add("two");
    memo->Lines().EndUpdate();
    memo->InsertTextAt(u"x");  // an insert inside the update
    EXPECT_TRUE(seen.empty());
    memo->Lines().EndUpdate();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].who, "listener");
    EXPECT_EQ(seen[1].who, "OnChange");
    for (const Seen& s : seen) {
        EXPECT_EQ(s.text, "one\r\ntwo\r\nx");
        EXPECT_EQ(s.fault, "");
        EXPECT_EQ(s.lines, 3);
        EXPECT_EQ(s.updates, 0);
    }
    memo->Lines().EndUpdate();  // unbalanced: ignored, nothing told
    EXPECT_EQ(memo->UpdateCount(), 0);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(MemoTest, NavigatorCachesFollowRewrapsAndReparsing)
{
    SetTextWidth(4);
    memo->SetUpdateMode(umOnNeed);
    memo->SetTextBuf(u"aa bb cc dd ee");
    TSpanNavigatorU nav(memo.get());
    nav.SetOffset(13);
    // In on-need mode, setting the text wraps nothing until FormatRange runs.
    EXPECT_EQ(nav.LineInParagraph(), 0);  // not yet formatted: one line
    memo->FormatRange(0, 0, true);
    EXPECT_EQ(nav.LineInParagraph(), 4);
    SetTextWidth(100);
    memo->FormatRange(0, 0, true);
    // The cached line follows the rewrap without a new SetOffset: at 100 characters one line holds
    // all, and offset 13 is column 13.
    EXPECT_EQ(nav.LineInParagraph(), 0);
    EXPECT_EQ(nav.Column(), 13);
}
