// The horizontal bar of a memo without word wrap: its range follows the widest line
// through edits, loads and formatting, its thumb follows the view, and a load that fails
// leaves caret and bars as an empty memo has them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "memo/SpanMemo.h"
#include "memo/tests/MemoTestSupport.h"
#include "platform/core/Streams.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollBars.h"

namespace {

struct HorizontalBar : MemoFormTest {
    void SetUp() override
    {
        MemoFormTest::SetUp();
        memo->SetWordWrap(false);
        memo->SetScrollBars(ssBoth);
        memo->SetFocus();
        ui->Settle();
    }
    // The caret to the end of paragraph p, by End from its start.
    void ToEndOf(int32_t p)
    {
        memo->SetSelStart(memo->ParagraphOffset(p));
        ui->PressKey(VK_END);
        ui->Settle();
    }
    void Select(int32_t start, int32_t length)
    {
        memo->SetSelStart(start);
        memo->SetSelLength(length);
    }
    int32_t ParagraphOfLength(int32_t n)
    {
        for (int32_t p = 0; p < memo->ParagraphCount(); ++p)
            if (memo->Paragraph(p)->Length() == n) return p;
        return -1;
    }
    SCROLLINFO Bar(int which = SB_HORZ)
    {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(memo->Handle(), which, si);
        return si;
    }
    // What the bar shows: its range from the widest line, its thumb from the view.
    void ExpectBarFollowsTheText()
    {
        ASSERT_LT(memo->BackgroundLast(), 0);  // every line measured
        int32_t widest = 0;
        for (int32_t line = 0; line < memo->LineCount(); ++line)
            widest = std::max(widest, memo->LineRecord(line)->width);
        EXPECT_EQ(memo->WidestWidth(), widest);
        const SCROLLINFO si = Bar();
        const int32_t unit = memo->HorizontalUnit();
        const int32_t page =
            (memo->ClientWidth() - memo->LeftMargin() - memo->RightMargin()) / unit;
        const int32_t beyond = memo->LeftMargin() + widest + memo->RightMargin() -
            memo->ClientWidth();
        // Wrapped lines never pass the page.
        EXPECT_EQ(si.nMax, (memo->WordWrap() ? 0 : std::max(beyond / unit, 0)) + page - 1);
        EXPECT_EQ(static_cast<int32_t>(si.nPage), page);
        // The view may scroll past the bar's far end (the caret moves it in steps).
        EXPECT_EQ(si.nPos, std::min(memo->HorizontalPosition() / unit,
                               si.nMax - static_cast<int32_t>(si.nPage) + 1));
    }
    // A fresh empty memo of the same size and properties, on the same form.
    struct Empty {
        TPoint caret;
        SCROLLINFO h, v;
    };
    Empty FreshEmpty()
    {
        auto* fresh = new TSpanMemoU(form);
        fresh->SetParent(form);
        fresh->SetBounds(memo->Left(), memo->Top(), memo->Width(), memo->Height());
        fresh->Font().SetName(fontName_);
        fresh->Font().SetHeight(-12);
        fresh->SetUpdateMode(umImmediate);
        fresh->SetWordWrap(false);
        fresh->SetScrollBars(ssBoth);
        fresh->SetFocus();
        ui->Settle();
        Empty e;
        e.caret = fresh->CaretPoint();
        e.h.fMask = e.v.fMask = SIF_ALL;
        GetScrollInfo(fresh->Handle(), SB_HORZ, e.h);
        GetScrollInfo(fresh->Handle(), SB_VERT, e.v);
        delete fresh;
        memo->SetFocus();
        ui->Settle();
        return e;
    }
};

const std::string kLong(300, 'w');

struct Case {
    const char* name;
    std::function<void()> run;
};

}  // namespace

// Typing, pasting and adding a line longer than the widest give the bar the new range, and
// End moves the thumb with the view; deleting most of the widest line narrows it again.
TEST_F(HorizontalBar, TheRangeFollowsTheWidestLineThroughEditsAndTheThumbTheView)
{
    const std::vector<Case> cases = {
        {"typed", [&] { ui->TypeText(kLong); }},
        {"pasted",
            [&] {
                Clipboard()->SetAsText(kLong);
                ui->PressKey('V', ssCtrl);
            }},
        {"Lines.Add", [&] { memo->Lines().Add(kLong); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo->Clear();
        memo->Lines().Add("a short line");
        ui->Settle();
        ExpectBarFollowsTheText();
        memo->SetSelStart(memo->TextLength());
        c.run();
        ui->Settle();
        ExpectBarFollowsTheText();
        ToEndOf(ParagraphOfLength(300));
        ASSERT_GT(memo->HorizontalPosition(), 0);
        ASSERT_LT(memo->CaretPoint().X, memo->ClientWidth());
        ExpectBarFollowsTheText();
    }
    // A longer line added, then most of the widest line deleted from its start.
    memo->Lines().Add(kLong + kLong);
    ui->Settle();
    ExpectBarFollowsTheText();
    ToEndOf(ParagraphOfLength(600));
    ExpectBarFollowsTheText();
    const int32_t wide = memo->WidestWidth();
    Select(memo->ParagraphOffset(ParagraphOfLength(600)), 550);
    ui->PressKey(VK_DELETE);
    ui->Settle();
    EXPECT_LT(memo->WidestWidth(), wide);
    ExpectBarFollowsTheText();
    // A key span that set the widest line in the larger alternative font loses its start:
    // the line narrows without being edited itself.
    memo->AltFont().SetHeight(-20);
    memo->StartStopKeys().Add(u"<", u">", false, 0, -1, 0, 1, kStyleAltFont, 0);
    memo->Lines().SetText("<\r\n" + kLong + "\r\n>");
    ui->Settle();
    ExpectBarFollowsTheText();
    const int32_t large = memo->WidestWidth();
    Select(0, 1);
    ui->PressKey(VK_DELETE);
    ui->Settle();
    EXPECT_LT(memo->WidestWidth(), large);
    ExpectBarFollowsTheText();
    EXPECT_EQ(memo->CheckInvariants(), "");
}

// A load that throws leaves what an empty memo shows: the caret at the first line's start
// and both bars as a fresh memo has them, whatever the text before showed.
TEST_F(HorizontalBar, AFailedLoadLeavesTheCaretAndTheBarsOfAnEmptyMemo)
{
    const Empty empty = FreshEmpty();
    const std::vector<Case> cases = {
        {"LoadSnapshot",
            [&] {
                TCustomMemoryStream junk("notasnap", 8);
                memo->LoadSnapshot(junk, true);
            }},
        {"LoadFromStream",
            [&] {
                // A text of 3 characters of which the stream reads only 2 before it fails.
                struct Failing : TCustomMemoryStream {
                    using TCustomMemoryStream::TCustomMemoryStream;
                    int64_t Read(void* buf, int64_t n) override
                    {
                        return TCustomMemoryStream::Read(buf, std::min<int64_t>(n, 4));
                    }
                };
                Failing broken(u"abc", 6);
                memo->LoadFromStream(broken);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo->Clear();
        for (int i = 0; i < 30; ++i) memo->Lines().Add("line " + std::to_string(i));
        memo->Lines().Add(kLong);
        ui->Settle();
        ToEndOf(ParagraphOfLength(300));
        ExpectBarFollowsTheText();
        ASSERT_GT(memo->HorizontalPosition(), 0);
        ASSERT_GT(memo->TopLine(), 0);
        EXPECT_THROW(c.run(), Exception);
        ui->Settle();
        EXPECT_EQ(memo->TextLength(), 0);
        EXPECT_EQ(memo->CaretPoint().X, empty.caret.X);
        EXPECT_EQ(memo->CaretPoint().Y, empty.caret.Y);
        TPoint shown;
        ASSERT_TRUE(GetCaretPos(shown));
        EXPECT_EQ(shown.X, empty.caret.X);
        EXPECT_EQ(shown.Y, empty.caret.Y);
        const SCROLLINFO h = Bar(SB_HORZ), v = Bar(SB_VERT);
        EXPECT_EQ(h.nMax, empty.h.nMax);
        EXPECT_EQ(h.nPage, empty.h.nPage);
        EXPECT_EQ(h.nPos, empty.h.nPos);
        EXPECT_EQ(v.nMax, empty.v.nMax);
        EXPECT_EQ(v.nPage, empty.v.nPage);
        EXPECT_EQ(v.nPos, empty.v.nPos);
        EXPECT_EQ(memo->CheckInvariants(), "");
    }
}

// Every other way of changing what the bar spans (the bars themselves, wrapping, margins,
// the font, the size, a whole new text, formatting in the background) leaves it following
// the widest line.
TEST_F(HorizontalBar, EveryChangeOfWhatTheBarSpansSetsIt)
{
    const std::vector<Case> cases = {
        {"ScrollBars",
            [&] {
                memo->SetScrollBars(ssVertical);
                memo->Lines().Add(kLong + "w");
                memo->SetScrollBars(ssBoth);
            }},
        {"WordWrap on", [&] { memo->SetWordWrap(true); }},
        {"WordWrap on and off",
            [&] {
                memo->SetWordWrap(true);
                memo->Lines().Add(kLong + "w");
                memo->SetWordWrap(false);
            }},
        {"LeftMargin", [&] { memo->SetLeftMargin(60); }},
        {"RightMargin", [&] { memo->SetRightMargin(60); }},
        {"Font", [&] { memo->Font().SetHeight(-20); }},
        {"AltFont and codes",
            [&] {
                memo->Lines().Add("\x04" + kLong + "\x04");
                memo->AltFont().SetHeight(-20);
            }},
        {"SetBounds", [&] { memo->SetBounds(10, 10, 200, 150); }},
        {"Clear", [&] { memo->Clear(); }},
        {"SetTextBuf", [&] { memo->SetTextBuf(u"short\r\n" + std::u16string(350, u'm')); }},
        {"Lines.Text", [&] { memo->Lines().SetText("short\r\n" + std::string(350, 'm')); }},
        {"in the background",
            [&] {
                memo->SetUpdateMode(umBackground);
                std::string text;
                for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + "\r\n";
                memo->Lines().SetText(text + std::string(350, 'm'));
                ASSERT_TRUE(ui->RunUntil(
                    [&] { return memo->BackgroundLast() < 0 && !memo->SlicePending(); }));
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo->SetUpdateMode(umImmediate);
        memo->SetWordWrap(false);
        memo->SetBounds(10, 10, 300, 200);
        memo->SetLeftMargin(8);
        memo->SetRightMargin(8);
        memo->Font().SetHeight(-12);
        memo->AltFont().SetHeight(-12);
        memo->Lines().SetText("short\r\n" + kLong);
        ToEndOf(ParagraphOfLength(300));
        c.run();
        ExpectBarFollowsTheText();  // at once, not only once the loop has run
        ui->Settle();
        ExpectBarFollowsTheText();
        EXPECT_EQ(memo->CheckInvariants(), "");
    }
}
