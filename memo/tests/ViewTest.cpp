// The memo as people see and use it: painting, scrolling, caret, keys and mouse, on a
// form of the headless backend with the program's fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "memo/SpanMemo.h"
#include "memo/tests/MemoTestSupport.h"
#include "platform/backend/Automation.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollBars.h"

namespace {

const std::u16string kName = u"\x03\x03\x03", kNotice = u"\x03\x04\x04", kStop = u"\x04\x04\x04";
constexpr TColor kNameColour = static_cast<TColor>(0x00B00000);  // blue

struct ViewTest : MemoFormTest {
    std::vector<std::tuple<int, int32_t, int32_t>> reports;

    ViewTest() : MemoFormTest("굴림체") { }
    void SetUp() override
    {
        MemoFormTest::SetUp();
        memo->OnContext = [this](TObject*, int16_t ctx, int32_t a, int32_t b) {
            reports.emplace_back(ctx, a, b);
        };
    }
    // The chat memo's setup: read-only, wrapping, with the chat's span keys.
    void MakeChatMemo()
    {
        memo->SetReadOnly(true);
        memo->SetWordWrap(true);
        memo->StartStopKeys().Add(kName, kStop, true, kNameColour, -1, 0, 1, kStyleBold, 0);
        memo->StartStopKeys().Add(kNotice, kStop, true, clRed, -1, 0, 0, 0, 0);
    }
    // A chat line added as the chat window adds it, trimmed to 100 lines once 125 are
    // exceeded. The window closes each line with the codes that bring its style back to
    // plain: a line left open would have the memo put them in a paragraph of their own
    // after the first line, which counts as a line and trims one line early.
    void AddChatLine(const std::u16string& line)
    {
        TStrings& lines = memo->Lines();
        lines.BeginUpdate();
        lines.Add(Utf16ToCp949(line + ClosingCodes(ApplyCodes(0, line))));
        const int count = lines.Count();
        if (count > 125) {
            const int n = count - 100;
            memo->SetSelLine(n);
            memo->SetSelLength(-INT32_MAX);
            memo->ClearSelection();
        }
        lines.EndUpdate();
    }
    TColor PixelAt(TPoint p)
    {
        TBitmap shot = ui->Snapshot(memo);
        return static_cast<TColor>(shot.GetPixel(p.X, p.Y) & 0xFFFFFF);
    }
};

TEST_F(ViewTest, ChatMemoTrimsScrollsPaintsReportsAndCopies)
{
    MakeChatMemo();
    for (int i = 1; i <= 130; ++i)
        AddChatLine(kName + u"이세돌" + kStop + u" 수 " + Utf8ToUtf16(std::to_string(i)));
    ui->Settle();
    // The 126th line trims to 100; four more follow.
    const int count = memo->Lines().Count();
    EXPECT_EQ(count, 104);
    // A closed line ends with a break: an empty paragraph follows the newest line.
    ASSERT_EQ(memo->ParagraphCount(), count + 1);
    EXPECT_EQ(memo->Paragraph(count)->Length(), 0);
    for (int i = 0; i < count; ++i)
        EXPECT_NE(memo->GetParagraphText(i).find(
                      u"수 " + Utf8ToUtf16(std::to_string(130 - count + 1 + i))),
            std::u16string::npos);
    const int32_t last = memo->LineCount() - 1;
    EXPECT_GE(last, memo->TopLine());
    EXPECT_LT(memo->LineToY(last - memo->TopLine()) + memo->DisplayLineHeight(),
        memo->ClientHeight() + 1);

    // The newest speaker's name is painted in its colour.
    const int32_t start = memo->ParagraphOffset(count - 1);
    TBitmap shot = ui->Snapshot(memo);
    const TPoint a = PointOf(start + 3), b = PointOf(start + 6);
    bool coloured = false;
    for (int y = a.Y; y < a.Y + memo->DisplayLineHeight(); ++y)
        for (int x = a.X; x < b.X; ++x)
            coloured = coloured || (shot.GetPixel(x, y) & 0xFFFFFF) == kNameColour;
    EXPECT_TRUE(coloured);

    // A click on the name reports its context and the span with its keys.
    TPoint name = PointOf(start + 4);
    ui->ClickAt(memo, {name.X + 2, name.Y + 4});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::get<0>(reports[0]), 1);
    EXPECT_EQ(std::get<1>(reports[0]), start);
    EXPECT_EQ(std::get<2>(reports[0]), start + 9);
    EXPECT_EQ(
        memo->GetTextRange(std::get<1>(reports[0]) + 3, std::get<2>(reports[0]) - 3), u"이세돌");

    // A drag selects; Ctrl+C copies in both text formats even though read-only.
    const TPoint from = PointOf(start + 10), to = PointOf(start + 13);
    ui->Drag(memo, {from.X + 1, from.Y + 4}, {to.X + 1, to.Y + 4});
    EXPECT_EQ(memo->SelText(), u"수 1");
    EXPECT_TRUE(reports.size() == 1u);
    ui->PressKey('C', ssCtrl);
    EXPECT_EQ(Clipboard()->AsText(), "수 1");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));

    // One wheel notch scrolls three lines.
    memo->ScrollToLine(10);
    ui->Wheel(memo, 120);
    EXPECT_EQ(memo->TopLine(), 7);
    ui->Wheel(memo, -120);
    EXPECT_EQ(memo->TopLine(), 10);

    // Page Down moves the caret a page less one line, keeping x; End goes to its line's end.
    memo->SetSelStart(memo->ParagraphOffset(20) + 5);
    ui->PressKey(VK_NEXT);
    const int32_t visible = memo->VisibleLines();
    EXPECT_EQ(memo->ParagraphOfOffset(memo->CaretOffset()), 20 + visible - 1);
    EXPECT_EQ(memo->CaretOffset(), memo->ParagraphOffset(20 + visible - 1) + 5);
    ui->PressKey(VK_END);
    const int32_t p = 20 + visible - 1;
    EXPECT_EQ(memo->CaretOffset(), memo->ParagraphOffset(p) + memo->Paragraph(p)->Length());
}

TEST_F(ViewTest, NewLineScrollsIntoViewAndTrimKeepsTheViewAtTheBottom)
{
    MakeChatMemo();
    for (int i = 1; i <= 40; ++i) AddChatLine(u"line " + Utf8ToUtf16(std::to_string(i)));
    const int32_t lh = memo->DisplayLineHeight();
    const int32_t bottomY = memo->VerticalPosition();
    EXPECT_GT(bottomY, 0);
    EXPECT_GE(memo->LineToY(memo->LineCount() - 1 - memo->TopLine()) + lh, 0);
    EXPECT_LE(memo->LineToY(memo->LineCount() - 1 - memo->TopLine()) + lh, memo->ClientHeight());
    // Many more lines with trimming: the caret ends at 0 every time, the view stays at the end.
    for (int i = 41; i <= 300; ++i) AddChatLine(u"line " + Utf8ToUtf16(std::to_string(i)));
    ui->Settle();
    EXPECT_LE(memo->LineToY(memo->LineCount() - 1 - memo->TopLine()) + lh, memo->ClientHeight());
    EXPECT_GT(memo->TopLine(), 0);
    EXPECT_EQ(memo->GetLineText(memo->Lines().Count() - 1), u"line 300");
}

TEST_F(ViewTest, ScrollInViewDuringAnUpdateHappensAtItsEndUnlessTheCaretMovesOn)
{
    for (int i = 0; i < 60; ++i) memo->Lines().Add("x");
    memo->ScrollToLine(0);
    memo->BeginUpdate();
    memo->SetSelStart(memo->ParagraphOffset(50));
    memo->ScrollInView();
    EXPECT_EQ(memo->TopLine(), 0);  // not yet
    memo->EndUpdate();
    EXPECT_GT(memo->TopLine(), 30);

    memo->ScrollToLine(0);
    memo->BeginUpdate();
    memo->SetSelStart(memo->ParagraphOffset(50));
    memo->ScrollInView();
    memo->SetSelStart(memo->ParagraphOffset(2));  // a later move decides
    memo->EndUpdate();
    EXPECT_EQ(memo->TopLine(), 0);
}

TEST_F(ViewTest, ALongTextKeepsItsBarWithinRangeAndTheThumbReachesTheEnd)
{
    // 40000 lines of 18 pixels: 22 pixels a bar position, a range of 32727.
    memo->SetLineHeight(18);
    memo->Lines().BeginUpdate();
    for (int i = 0; i < 40000; ++i) memo->Lines().Add("x");
    memo->Lines().EndUpdate();
    memo->FormatUpToLine(40000);
    memo->UpdateVScrollBar();
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(memo->Handle(), SB_VERT, si));
    EXPECT_EQ(memo->LineCount(), 40001);
    EXPECT_EQ(memo->VerticalUnit(), 22);
    EXPECT_EQ(si.nMax, 40001 * 18 / 22);
    EXPECT_LT(si.nMax, 32760);
    // The thumb at its far end shows the last line.
    const int thumb = si.nMax - static_cast<int>(si.nPage) + 1;
    memo->Perform(WM_VSCROLL, static_cast<WPARAM>(SB_THUMBTRACK | (thumb << 16)), 0);
    EXPECT_LE(memo->LineToY(memo->LineCount() - 1 - memo->TopLine()) + 18, memo->ClientHeight());
    EXPECT_GE(memo->TopLine(), memo->LineCount() - memo->VisibleLines());
}

TEST_F(ViewTest, WheelLineUpAndCaretWidth)
{
    memo->SetLineHeight(18);
    for (int i = 0; i < 80; ++i) memo->Lines().Add("text");
    memo->ScrollToLine(20);
    for (int i = 0; i < 3; ++i) ui->Wheel(memo, 120);
    EXPECT_EQ(memo->TopLine(), 11);
    // A huge factor is bounded by the page.
    memo->SetMouseWheelFactor(INT32_MAX);
    memo->ScrollToLine(40);
    ui->Wheel(memo, -120);
    EXPECT_LE(memo->TopLine(), 40 + memo->VisibleLines());
    EXPECT_GT(memo->TopLine(), 40);

    // SB_LINEUP from part of a line snaps to the top line's start.
    memo->ScrollToY(18 * 5 + 7);
    memo->Perform(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(memo->VerticalPosition(), 18 * 5);
    memo->Perform(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(memo->VerticalPosition(), 18 * 4);

    memo->SetCaretWidth(0);
    EXPECT_EQ(memo->CurrentCaretWidth(), 2);
    memo->SetCaretWidth(1);
    memo->Clear();
    memo->InsertTextAt(u"W.");
    memo->SetSelStart(0);
    memo->SetOverwrite(true);
    EXPECT_EQ(memo->CurrentCaretWidth(), memo->OffsetToX(1));
    memo->SetSelStart(2);
    EXPECT_EQ(memo->CurrentCaretWidth(), 1);
}

TEST_F(ViewTest, ReadOnlyMemoMenuOffersNoUndoAndCopiesWithCtrlInsert)
{
    MakeChatMemo();
    AddChatLine(u"first");
    AddChatLine(u"second");
    memo->SelectAll();
    memo->UpdateDefaultPopupMenu();
    TMenuItem* items = memo->DefaultPopupMenu()->Items();
    ASSERT_EQ(items->Count(), 8);
    EXPECT_EQ(items->Items(0)->Caption(), "&Undo");
    EXPECT_FALSE(items->Items(0)->Enabled());
    EXPECT_FALSE(items->Items(1)->Enabled());
    EXPECT_FALSE(items->Items(3)->Enabled());
    EXPECT_TRUE(items->Items(4)->Enabled());
    EXPECT_TRUE(items->Items(7)->Enabled());
    memo->SetFocus();
    ui->PressKey(VK_INSERT, ssCtrl);
    EXPECT_EQ(Clipboard()->AsText(), "first\r\nsecond\r\n");

    memo->SetReadOnly(false);
    memo->UpdateDefaultPopupMenu();
    EXPECT_TRUE(items->Items(0)->Enabled());
}

TEST_F(ViewTest, EditingKeys)
{
    memo->SetFocus();
    // Backspace after a style code takes the code with the character before it.
    memo->InsertTextAt(u"ab\x02");
    ui->PressKey(VK_BACK);
    EXPECT_EQ(memo->Text(), u"a");
    // Enter with auto-indent repeats the indentation of the line above.
    memo->Clear();
    memo->SetOptions(memo->Options() | OptionBit(pmoAutoIndent));
    memo->InsertTextAt(u"\t  x");
    ui->PressKey(VK_RETURN);
    ui->TypeText("y");
    EXPECT_EQ(memo->Text(), u"\t  x\r\n\t  y");
    // Left over a paragraph break, Ctrl+Right to the next word, Delete one character.
    ui->PressKey(VK_HOME);
    ui->PressKey(VK_LEFT);
    EXPECT_EQ(memo->CaretOffset(), 4);
    ui->PressKey(VK_HOME);
    ui->PressKey(VK_DELETE);
    EXPECT_EQ(memo->Text(), u"  x\r\n\t  y");
    // Shift+Right selects; typing replaces the selection.
    ui->PressKey(VK_RIGHT, ssShift);
    ui->PressKey(VK_RIGHT, ssShift);
    EXPECT_EQ(memo->SelText(), u"  ");
    ui->TypeText("Z");
    EXPECT_EQ(memo->Text(), u"Zx\r\n\t  y");
    // Ctrl+B bolds the selection; Ctrl+Z takes it back.
    memo->SelectAll();
    ui->PressKey('B', ssCtrl);
    EXPECT_NE(memo->Text(), u"Zx\r\n\t  y");
    ui->PressKey('Z', ssCtrl);
    EXPECT_EQ(memo->Text(), u"Zx\r\n\t  y");
}

TEST_F(ViewTest, DisplayOnlyKeysOnlyScroll)
{
    for (int i = 0; i < 80; ++i) memo->Lines().Add("text");
    memo->SetDisplayOnly(true);
    memo->SetFocus();
    memo->ScrollToLine(10);
    const int32_t caret = memo->CaretOffset();
    ui->PressKey(VK_PRIOR);
    EXPECT_EQ(memo->TopLine(), 9);
    ui->PressKey(VK_DOWN);
    ui->PressKey(VK_DOWN);
    EXPECT_EQ(memo->TopLine(), 11);
    ui->PressKey(VK_PRIOR, ssCtrl);
    EXPECT_EQ(memo->TopLine(), 0);
    EXPECT_EQ(memo->CaretOffset(), caret);
}

TEST_F(ViewTest, DraggingTheSelectionMovesOrCopiesWithOneUndo)
{
    memo->InsertTextAt(u"alpha beta gamma");
    memo->ClearUndo();
    memo->SetSelStart(0);
    memo->SetSelLength(6);  // "alpha "
    const TPoint in = PointOf(2), end = PointOf(16);
    ui->Drag(memo, {in.X + 1, in.Y + 4}, {end.X + 1, end.Y + 4});
    EXPECT_EQ(memo->Text(), u"beta gammaalpha ");
    memo->Undo();
    EXPECT_EQ(memo->Text(), u"alpha beta gamma");

    // Onto itself: nothing changes, the selection collapses at the drop.
    ui->RunFor(1000);  // no double click
    memo->SetSelStart(0);
    memo->SetSelLength(6);
    const TPoint inside = PointOf(4);
    ui->Drag(memo, {in.X + 1, in.Y + 4}, {inside.X + 1, inside.Y + 4});
    EXPECT_EQ(memo->Text(), u"alpha beta gamma");
    EXPECT_EQ(memo->SelLength(), 0);

    // With Ctrl held: a copy, taken back by one undo.
    ui->RunFor(1000);
    memo->SetSelStart(0);
    memo->SetSelLength(6);
    ui->Press(memo, {in.X + 1, in.Y + 4});
    ui->KeyDown(VK_CONTROL);
    ui->MoveTo(memo, {end.X + 1, end.Y + 4});
    ui->Release(memo, {end.X + 1, end.Y + 4});
    ui->KeyUp(VK_CONTROL);
    EXPECT_EQ(memo->Text(), u"alpha beta gammaalpha ");
    memo->Undo();
    EXPECT_EQ(memo->Text(), u"alpha beta gamma");
}

TEST_F(ViewTest, PressAndReleaseAtDifferentPlacesReportsNothingRightClickAlways)
{
    MakeChatMemo();
    AddChatLine(kName + u"name" + kStop + u" hello there");
    const TPoint n = PointOf(4), far = PointOf(20);
    ui->Drag(memo, {n.X + 1, n.Y + 4}, {far.X + 1, far.Y + 4});
    EXPECT_TRUE(reports.empty());
    ui->Press(memo, {far.X + 1, far.Y + 4}, mbRight);
    ui->Release(memo, {n.X + 1, n.Y + 4}, mbRight);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::get<0>(reports[0]), 1);
}

TEST_F(ViewTest, EmptyMemoPaintsTheBackgroundAndTheEndOfTextMark)
{
    memo->SetColor(clWhite);
    ui->Settle();
    TBitmap shot = ui->Snapshot(memo);
    const int lh = memo->DisplayLineHeight();
    const COLORREF red = ColorToRgbValue(clRed), white = ColorToRgbValue(clWhite);
    EXPECT_EQ(shot.GetPixel(30, lh) & 0xFFFFFF, red);
    int others = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            others += y != lh && (shot.GetPixel(x, y) & 0xFFFFFF) != white;
    EXPECT_EQ(others, 0);
}

TEST_F(ViewTest, KeyRunColoursAndStyles)
{
    // Foreground and background 0 both: the font's colour. Strike-out with highlight: the
    // wavy underline, neither strike-out nor highlight.
    memo->SetColor(clWhite);
    memo->Font().SetColor(clBlack);
    memo->SetHighlightBackgnd(clYellow);
    memo->StartStopKeys().Add(u"<", u">", false, 0, 0, 0, 1, 0, 0);
    memo->StartStopKeys().Add(u"[", u"]", false, 0, -1, 0, 2, 0x18, 0);
    memo->InsertTextAt(u"<WWWW>\r\n[WWWW]");
    ui->Settle();
    TBitmap shot = ui->Snapshot(memo);
    const int lh = memo->DisplayLineHeight();
    int black = 0, yellow = 0, wavy = 0;
    for (int y = 0; y < 2 * lh; ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            const COLORREF c = shot.GetPixel(x, y) & 0xFFFFFF;
            const int sum = (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
            black += y < lh && sum < 200 && (c & 0xFF) == ((c >> 16) & 0xFF);  // dark grey
            yellow += c == ColorToRgbValue(clYellow);
            wavy += y >= lh && c == ColorToRgbValue(clRed);
        }
    EXPECT_GT(black, 20);
    EXPECT_EQ(yellow, 0);
    EXPECT_GT(wavy, 10);
}

TEST_F(ViewTest, HoldingTheButtonBelowTheMemoScrollsFromATimer)
{
    for (int i = 0; i < 200; ++i) memo->Lines().Add("line " + std::to_string(i));
    memo->ScrollToLine(0);
    ui->Press(memo, {20, 20});
    ui->MoveTo(memo, {20, memo->ClientHeight() + 1});  // level 0: the pace of level 1
    const int32_t first = memo->TopLine();
    EXPECT_LE(first, 1);
    ui->RunFor(1000);
    const int32_t later = memo->TopLine();
    EXPECT_GE(later, first + 2);
    EXPECT_LE(later, first + 4);
    ui->Release(memo, {20, memo->ClientHeight() + 1});
    const int32_t released = memo->TopLine();  // the caret scrolled into view
    EXPECT_LE(released, later + 1);
    ui->RunFor(500);
    EXPECT_EQ(memo->TopLine(), released);
    EXPECT_LT(memo->SelLength(), 0);  // the caret at the far end
}

// Compares with the golden picture; KESTRUN_UPDATE_GOLDEN=1 rewrites it instead.
void ExpectMatchesGolden(const TBitmap& shot, const std::string& name)
{
    const std::string golden = std::string(KESTRUN_SOURCE_DIR) + "/memo/tests/golden/" + name;
    if (std::getenv("KESTRUN_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        SavePngFile(shot, golden);
        GTEST_SKIP() << "golden rewritten: " << golden;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    TBitmap want = LoadPngFile(golden);
    ASSERT_EQ(want.Width(), shot.Width());
    ASSERT_EQ(want.Height(), shot.Height());
    int differing = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            differing += want.GetPixel(x, y) != shot.GetPixel(x, y);
    if (differing) {
        SavePngFile(shot, std::string(KESTRUN_BINARY_DIR) + "/" + name);
        ADD_FAILURE() << differing << " pixels differ from " << golden;
    }
}

TEST_F(ViewTest, StylesTabsKoreanAndWavyUnderlineLookAsKept)
{
    memo->AltFont().SetName("Times New Roman");
    memo->AltFont().SetHeight(-14);
    memo->StartStopKeys().Add(u"{", u"}", false, 0, -1, 0, 7, 0x18, 0);
    memo->SetHighlightColor(clRed);
    memo->SetHighlightBackgnd(clYellow);
    memo->InsertTextAt(u"plain \x02"
                       u"bold\x02 \x01italic\x01 \x15under\x15\r\n"
                       u"\x03highlight\x03 \x04"
                       u"alternative\x04\r\n"
                       u"a\tb\tc\r\n"
                       u"바둑 대국 해설 {wavy key}\r\n"
                       u"a long line that wraps at the memo's right margin and goes on");
    memo->SetSelStart(0);
    memo->SetSelLength(5);
    ui->Settle();
    ExpectMatchesGolden(ui->Snapshot(memo), "memo-styles.png");
}

}  // namespace

// A paste of many wrapping paragraphs while the rest of the text formats in the background:
// once formatting ends the caret is on screen, with fine and with whole-line scrolling.
TEST_F(ViewTest, APasteFormattedInTheBackgroundLeavesTheCaretInView)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "paragraph " + std::to_string(i) + " has words enough to wrap in the memo\r\n";
    for (const bool wholeLines : {false, true}) {
        SCOPED_TRACE(wholeLines);
        memo->Clear();
        memo->SetUpdateMode(umBackground);
        memo->SetOptions(wholeLines ? memo->Options() | OptionBit(pmoNoFineScroll)
                                    : memo->Options() & ~OptionBit(pmoNoFineScroll));
        Clipboard()->SetAsText(text);
        memo->SetFocus();
        ui->PressKey('V', ssCtrl);
        ASSERT_TRUE(ui->RunUntil([&] { return memo->BackgroundLast() < 0 && !memo->SlicePending(); }));
        ui->Settle();
        ASSERT_GT(memo->LineCount(), 80);  // each paragraph wrapped
        const int32_t lh = memo->DisplayLineHeight();
        const TPoint caret = memo->CaretPoint();
        EXPECT_GE(caret.Y, 0);
        EXPECT_LE(caret.Y + lh, memo->ClientHeight());
        EXPECT_EQ(caret.Y, memo->LineToY(memo->GetSelLine() - memo->TopLine()));
        EXPECT_EQ(memo->CheckInvariants(), "");
    }
}

// Every way of putting a whole text in starts the view at its origin: positions, top line,
// bar and caret agree, whatever the view showed before.
TEST_F(ViewTest, AWholeNewTextShowsItsFirstLine)
{
    const std::string many = [] {
        std::string s;
        for (int i = 0; i < 80; ++i) s += "line " + std::to_string(i) + "\r\n";
        return s;
    }();
    struct Case {
        const char* name;
        std::function<void(TSpanMemoU&)> load;
    };
    const std::vector<Case> cases = {
        {"Clear", [](TSpanMemoU& m) { m.Clear(); }},
        {"SetTextBuf", [](TSpanMemoU& m) { m.SetTextBuf(u"new\r\ntext"); }},
        {"Lines.Text", [](TSpanMemoU& m) { m.Lines().SetText("new\r\ntext"); }},
        {"StaticFormat", [](TSpanMemoU& m) { m.SetStaticFormat(false); }},
        {"LoadSnapshot", [](TSpanMemoU& m) {
             TMemoryStream ms;
             m.SaveSnapshot(ms);
             ms.SetPosition(0);
             m.LoadSnapshot(ms, true);
         }},
    };
    memo->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo->SetStaticFormat(true);
        memo->SetWordWrap(false);
        memo->Lines().SetText(many + std::string(300, 'w'));
        ui->PressKey(VK_END, ssCtrl);  // the view at the far end, scrolled right
        ui->Settle();
        ASSERT_GT(memo->TopLine(), 0);
        ASSERT_GT(memo->HorizontalPosition(), 0);
        c.load(*memo);
        ui->Settle();
        EXPECT_EQ(memo->TopLine(), 0);
        EXPECT_EQ(memo->VerticalPosition(), 0);
        EXPECT_EQ(memo->HorizontalPosition(), 0);
        EXPECT_EQ(GetScrollPos(memo->Handle(), SB_VERT), 0);
        EXPECT_EQ(memo->CaretPoint().Y, 0);
        EXPECT_EQ(memo->CaretPoint().X, memo->LeftMargin());
        EXPECT_EQ(memo->CheckInvariants(), "");
    }
}

// Moves of the caret by the program place the system caret at its text and report the
// move once, not again at the next caret update.
TEST_F(ViewTest, ProgramCaretMovesPlaceTheCaretAndReportOnce)
{
    memo->InsertTextAt(u"first line of text\r\nsecond line\r\nthird");
    memo->SetFocus();
    ui->Settle();
    int moves = 0;
    memo->OnSelMove = [&](TObject*) { ++moves; };
    struct Case {
        const char* name;
        std::function<void()> move;
        int32_t caret;
    };
    const std::vector<Case> cases = {
        {"SetSelStart", [&] { memo->SetSelStart(20); }, 20},
        {"SetCaretColumn", [&] { memo->SetCaretColumn(3); }, 23},
        {"SelectParagraph", [&] { memo->SelectParagraph(2); }, 33},
        {"SetSelLine", [&] { memo->SetSelLine(0); }, 0},
        {"SetCaretColumn keeping a selection",
            [&] {
                memo->SetSelLength(4);
                memo->SetCaretColumn(7);
            },
            7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moves = 0;
        c.move();
        ASSERT_EQ(memo->CaretOffset(), c.caret);
        const TPoint at = memo->OffsetToPoint(c.caret);
        TPoint shown;
        ASSERT_TRUE(GetCaretPos(shown));
        EXPECT_EQ(shown.X, at.X);
        EXPECT_EQ(shown.Y, at.Y);
        EXPECT_EQ(moves, 1);
        memo->UpdateCaret();
        EXPECT_EQ(moves, 1);
    }
    EXPECT_EQ(memo->SelLength(), 4);
}

// Changing how lines are placed moves the caret with its text and repaints at once; the
// horizontal position goes back to 0.
TEST_F(ViewTest, LayoutPropertiesMoveTheCaretAndRepaint)
{
    struct Case {
        const char* name;
        bool wrap;
        std::function<void(TSpanMemoU&)> change;
    };
    const std::vector<Case> cases = {
        {"Alignment, wrapping", true, [](TSpanMemoU& m) { m.SetAlignment(taRightJustify); }},
        {"Alignment, not wrapping", false, [](TSpanMemoU& m) { m.SetAlignment(taCenter); }},
        {"Justified", true, [](TSpanMemoU& m) { m.SetJustified(true); }},
        {"Justified, not wrapping", false, [](TSpanMemoU& m) { m.SetJustified(true); }},
        {"TabStops", true, [](TSpanMemoU& m) { m.SetTabStops(2); }},
        {"LeftMargin", true, [](TSpanMemoU& m) { m.SetLeftMargin(40); }},
        {"RightMargin", true, [](TSpanMemoU& m) { m.SetRightMargin(60); }},
        {"AltFont", true, [](TSpanMemoU& m) { m.AltFont().SetHeight(-30); }},
    };
    auto same = [](const TBitmap& a, const TBitmap& b) {
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
        return true;
    };
    memo->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo->SetAlignment(taLeftJustify);
        memo->SetJustified(false);
        memo->SetTabStops(8);
        memo->SetLeftMargin(8);
        memo->SetRightMargin(8);
        memo->SetWordWrap(c.wrap);
        memo->Clear();
        memo->AltFont().SetHeight(-12);
        memo->InsertTextAt(u"a\t\x04" u"few\x04 words that wrap over the width of the memo, and then some "
                           u"more words and a lot more of them, to be sure that the caret "
                           u"stands on a line that is neither the first nor the last of "
                           u"its paragraph, which goes on for a while longer\r\nend");
        // The caret inside a word on a middle line, past the width when not wrapping.
        memo->SetSelStart(111);
        ui->PressKey(VK_RIGHT);
        ui->Settle();
        ASSERT_EQ(memo->HorizontalPosition() > 0, !c.wrap);
        const TPoint before = memo->CaretPoint();
        c.change(*memo);
        EXPECT_EQ(memo->HorizontalPosition(), 0);
        const TPoint at = memo->OffsetToPoint(112);
        TPoint shown;
        ASSERT_TRUE(GetCaretPos(shown));
        EXPECT_EQ(shown.X, at.X);
        EXPECT_EQ(shown.Y, at.Y);
        EXPECT_TRUE(before.X != at.X || before.Y != at.Y);  // the text under the caret moved
        ui->Settle();
        const TBitmap shownPicture = ui->Snapshot(memo);
        memo->Invalidate();
        ui->Settle();
        EXPECT_TRUE(same(shownPicture, ui->Snapshot(memo)));
        EXPECT_EQ(memo->CheckInvariants(), "");
    }
}
