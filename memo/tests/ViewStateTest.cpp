// What the memo keeps between events while its text changes under it: the pointer's
// positions across edits, the view and the bars across background formatting, font and
// line-height changes, the caret across its properties, and painting that draws what the
// layout measured.
#include <gtest/gtest.h>

#include <algorithm>

#include "memo/SpanMemo.h"
#include "memo/tests/MemoTestSupport.h"
#include "platform/backend/Automation.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Color.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollBars.h"

namespace {

struct ViewState : MemoFormTest {
    void AddLines(int from, int to, const std::string& body = "")
    {
        memo->Lines().BeginUpdate();
        for (int i = from; i < to; ++i) memo->Lines().Add("line " + std::to_string(i) + body);
        memo->Lines().EndUpdate();
    }
    // Deletes the first n paragraphs as the chat trims: select and replace by nothing.
    void Trim(int n)
    {
        memo->Lines().BeginUpdate();
        memo->SetSelLine(memo->ParagraphFirstLine(n));
        memo->SetSelLength(-INT32_MAX);
        memo->SetSelText(u"");
        memo->Lines().EndUpdate();
    }
    std::string LineAt(int y)
    {
        return Utf16ToUtf8(memo->GetLineText(memo->TopLine() + memo->YToLine(y)));
    }
    SCROLLINFO Bar()
    {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(memo->Handle(), SB_VERT, si);
        return si;
    }
};

}  // namespace

TEST_F(ViewState, PointerPositionsFollowEditsAndAPressReadsWhatIsUnderIt)
{
    // The pointer rests on a line of text, in the margin and on the text; then the lines
    // above it go, the top line with them, and other text comes under the pointer.
    for (const int x : {2, 40}) {
        memo->Clear();
        AddLines(0, 60);
        memo->ScrollToLine(10);
        ui->Settle();
        const TPoint at{x, memo->DisplayLineHeight() * 3 + 4};
        ui->MoveTo(memo, at);
        const std::string before = LineAt(at.Y);
        Trim(12);
        ui->Settle();
        const std::string under = LineAt(at.Y);
        ASSERT_NE(under, before);
        ui->PressInPlace(memo, at);
        if (x == 2)
            EXPECT_EQ(Utf16ToUtf8(memo->SelText()).substr(0, under.size()), under);
        else
            EXPECT_EQ(LineAt(memo->OffsetToPoint(memo->CaretOffset()).Y), under);
        ui->Release(memo, at);
        EXPECT_EQ(memo->CheckInvariants(), "");
    }

    // Held in the margin while the text shrinks, then dragged: the anchor moved with its
    // text, or to the edit's place when its text went.
    struct Case {
        int trim;
        bool anchorKept;
    };
    for (const Case c : {Case{3, true}, Case{20, false}}) {
        memo->Clear();
        AddLines(0, 60);
        memo->ScrollToLine(10);
        ui->Settle();
        const TPoint at{2, 5};
        ui->MoveTo(memo, at);
        ui->PressInPlace(memo, at);
        const std::string anchor = LineAt(at.Y);
        Trim(c.trim);
        ui->MoveTo(memo, TPoint{2, 60});
        ui->Release(memo, TPoint{2, 60});
        EXPECT_EQ(memo->CheckInvariants(), "");
        const std::string first = Utf16ToUtf8(memo->SelText()).substr(0, anchor.size());
        if (c.anchorKept)
            EXPECT_EQ(first, anchor);
        else
            EXPECT_EQ(memo->SelStart(), 0);
    }
}

TEST_F(ViewState, BackgroundFormattingUpdatesTheBarAndKeepsTheTopLine)
{
    AddLines(0, 3000, " alpha beta gamma delta epsilon zeta eta theta iota kappa lambda");
    const int32_t before = memo->LineCount();
    memo->SetUpdateMode(umBackground);
    memo->SetSliceBudgetMs(1);
    // A larger font wraps every line anew in the background, from the top, into more lines.
    memo->Font().SetHeight(-18);
    EXPECT_EQ(memo->TopLine(), 0);
    EXPECT_EQ(memo->VerticalPosition(), 0);
    EventLoop::Main().RunOnce(0);  // one slice
    ASSERT_GE(memo->BackgroundLast(), 0);
    // Part way, the view moved down and text in it was edited: the slices after that
    // format above and below the view, which keeps its paragraph on top.
    memo->ScrollToLine(memo->LineCount() / 2);
    const int32_t top = memo->ParagraphOfLine(memo->TopLine());
    memo->SetSelStart(memo->ParagraphOffset(top + 2));
    memo->SetSelText(u"words that wrap their paragraph anew ");
    ASSERT_GE(memo->BackgroundLast(), 0);
    ASSERT_TRUE(ui->RunUntil([&] { return memo->BackgroundLast() < 0 && !memo->SlicePending(); }));
    ASSERT_GT(memo->LineCount(), before + 1000);
    EXPECT_EQ(memo->ParagraphOfLine(memo->TopLine()), top);
    // The bar's range is the whole text's, so its far end shows the last line.
    const SCROLLINFO si = Bar();
    const int32_t lh = memo->DisplayLineHeight(), unit = memo->VerticalUnit();
    EXPECT_EQ(si.nMax, std::max<int64_t>(int64_t{memo->LineCount()} * lh / unit,
                           memo->ClientHeight() - lh - 1));
    memo->Perform(WM_VSCROLL, static_cast<WPARAM>(SB_THUMBTRACK | ((si.nMax - int(si.nPage) + 1) << 16)), 0);
    const int32_t last = memo->LineCount() - 1;
    EXPECT_LE(memo->LineToY(last - memo->TopLine()) + lh, memo->ClientHeight());
    EXPECT_EQ(memo->CheckInvariants(), "");
}

TEST_F(ViewState, FontAndLineHeightChangesResetTheViewAndLineHeightReadsTheHeightInForce)
{
    AddLines(0, 80);
    int vscrolls = 0;
    memo->OnVScroll = [&](TObject*) { ++vscrolls; };
    for (int step = 0; step < 2; ++step) {
        memo->ScrollToLine(30);
        memo->ScrollToX(20);
        ASSERT_EQ(memo->TopLine(), 30);
        vscrolls = 0;
        if (step == 0)
            memo->Font().SetHeight(-14);
        else
            memo->SetLineHeight(25);
        EXPECT_EQ(memo->TopLine(), 0);
        EXPECT_EQ(memo->VerticalPosition(), 0);
        EXPECT_EQ(memo->HorizontalPosition(), 0);
        EXPECT_EQ(GetScrollPos(memo->Handle(), SB_VERT), 0);
        EXPECT_GE(vscrolls, 1);
    }
    EXPECT_EQ(memo->LineHeight(), 25);
    memo->SetLineHeight(0);  // from the font again: reads what is in force, not 0
    EXPECT_GT(memo->LineHeight(), 0);
    EXPECT_EQ(memo->LineHeight(), memo->DisplayLineHeight());
    // The chunk limit comes from the font's widest character.
    EXPECT_LT(memo->ChunkSize(), 4096);
    EXPECT_GT(memo->ChunkSize(), 16384 / 60);
}

TEST_F(ViewState, TheCaretIsRemadeWhenItsPropertiesChange)
{
    memo->Lines().Add("WWW iii");
    memo->SetFocus();
    ui->Settle();
    ASSERT_TRUE(memo->Focused());
    memo->SetSelStart(0);
    memo->SetCaretWidth(3);
    EXPECT_EQ(memo->ViewState().caretWidth, 3);
    memo->SetCaretWidth(0);  // automatic: line height div 14 + 1
    EXPECT_EQ(memo->ViewState().caretWidth, memo->DisplayLineHeight() / 14 + 1);
    memo->SetOverwrite(true);  // the wide overwrite caret over "W"
    EXPECT_EQ(memo->ViewState().caretWidth, memo->OffsetToX(1) - memo->OffsetToX(0));
    memo->SetOverwrite(false);
    EXPECT_EQ(memo->ViewState().caretWidth, memo->DisplayLineHeight() / 14 + 1);
    memo->SetDisplayOnly(true);
    EXPECT_FALSE(memo->ViewState().caretShown);
    memo->SetDisplayOnly(false);
    EXPECT_TRUE(memo->ViewState().caretShown);
}

TEST_F(ViewState, SelectionOptionsRepaintTheSelection)
{
    memo->Lines().Add("some selected text");
    memo->SetFocus();
    memo->SetHideSelection(false);
    memo->SetSelStart(5);
    memo->SetSelLength(8);
    ui->Settle();
    const TColor highlight = static_cast<TColor>(ColorToRgbValue(clHighlight) & 0xFFFFFF);
    auto highlighted = [&] {
        TBitmap shot = ui->Snapshot(memo);
        int n = 0;
        for (int y = 0; y < memo->DisplayLineHeight(); ++y)
            for (int x = memo->OffsetToPoint(5).X; x < memo->OffsetToPoint(13).X; ++x)
                n += static_cast<TColor>(shot.GetPixel(x, y) & 0xFFFFFF) == highlight;
        return n;
    };
    EXPECT_EQ(highlighted(), 0);  // inverted
    memo->SetOptions(memo->Options() | OptionBit(pmoWindowsSelColors));
    ui->Settle();
    EXPECT_GT(highlighted(), 0);
}

TEST_F(ViewState, ACodeStyleAfterASpanPaintsAsLaidOut)
{
    const std::u16string start = u"\x03\x03\x03", stop = u"\x04\x04\x04";
    memo->StartStopKeys().Add(start, stop, true, clBlue, -1, 0, 1, 0, 0);
    memo->SetColor(clWhite);
    memo->Lines().AddWide(start + u"ab" + stop + u"\x02WWWWWWWWWWWW\x02");
    ui->Settle();
    const int32_t end = memo->Paragraph(0)->Length() - 1;
    const int32_t measured = memo->OffsetToPoint(end).X;
    // Bold W is wider than plain W in this font: drawn plain, the ink would stop short.
    TBitmap shot = ui->Snapshot(memo);
    int ink = 0;
    for (int y = 0; y < memo->DisplayLineHeight(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            if ((shot.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ink = std::max(ink, x);
    EXPECT_NEAR(ink, measured, 3);
}
