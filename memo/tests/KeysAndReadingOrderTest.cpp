// The editing keys through the headless backend's keyboard: block selection by
// Shift+Alt with arrows, Alt with the paging keys, Enter with Overwrite and with virtual
// indentation, Backspace to the indentation above, Ctrl+Delete, trailing blanks stepped
// over; right-to-left reading order; horizontal scrolling steps; wrapped lines' trailing
// blanks left undrawn.
#include <gtest/gtest.h>

#include "memo/tests/MemoTestSupport.h"
#include "platform/graphics/Color.h"

namespace {

struct Keys : MemoFormTest {
    void Start(const std::u16string& text, int32_t caret, TSpanMemoOptions extra = 0)
    {
        memo->Clear();
        memo->SetOptions(memo->Options() | extra);
        memo->InsertTextAt(text);
        memo->ClearUndo();
        memo->SetSelStart(caret);
        memo->SetFocus();
        ui->Settle();
    }
};

}  // namespace

TEST_F(Keys, ShiftAltArrowsSelectABlockAndAltLeavesPagingKeysAlone)
{
    memo->SetWordWrap(false);
    memo->Font().SetName("Courier New");  // columns count space widths: a fixed pitch
    Start(u"abcdef\r\nghijkl\r\nmnopqr", 1);
    ui->PressKey(VK_RIGHT, ssShift | ssAlt);
    ui->PressKey(VK_RIGHT, ssShift | ssAlt);
    ui->PressKey(VK_DOWN, ssShift | ssAlt);
    ASSERT_TRUE(memo->BlockSelected());
    EXPECT_EQ(memo->GetBlockText(), u"bc\r\nhi\r\n");
    ui->TypeText("X");  // typing replaces the block's columns
    EXPECT_EQ(memo->Text(), u"aXdef\r\ngjkl\r\nmnopqr");
    // Alt with an arrow and no block: nothing moves. Alt with End and Home: they move.
    memo->SetSelStart(0);
    ui->PressKey(VK_RIGHT, ssAlt);
    EXPECT_EQ(memo->CaretOffset(), 0);
    ui->PressKey(VK_END, ssAlt);
    EXPECT_EQ(memo->CaretOffset(), 5);
    ui->PressKey(VK_END, ssAlt | ssCtrl);
    EXPECT_EQ(memo->CaretOffset(), memo->TextLength());
    ui->PressKey(VK_HOME, ssAlt | ssCtrl);
    EXPECT_EQ(memo->CaretOffset(), 0);
    ui->PressKey(VK_NEXT, ssAlt);
    EXPECT_EQ(memo->ParagraphOfOffset(memo->CaretOffset()), 2);
    // With word wrap on there is no block selection.
    memo->SetWordWrap(true);
    memo->SetSelStart(1);
    ui->PressKey(VK_RIGHT, ssShift | ssAlt);
    EXPECT_FALSE(memo->BlockSelected());
}

TEST_F(Keys, EnterBackspaceAndDeleteVariants)
{
    struct Case {
        const char* name;
        std::u16string text;
        int32_t caret;
        TSpanMemoOptions options;
        bool overwrite;
        std::function<void(TAutomation&)> keys;
        std::u16string after;
        int32_t caretAfter;
        int32_t column;  // of the caret, virtual columns included
    };
    const TSpanMemoOptions none = 0;
    const std::vector<Case> cases = {
        {"Enter overwriting goes to the next line's start", u"abc\r\ndef", 1, none, true,
            [](TAutomation& u) { u.PressKey(VK_RETURN); }, u"abc\r\ndef", 5, 0},
        {"Enter overwriting on the last line adds a break at the end", u"abc\r\ndef", 6, none,
            true, [](TAutomation& u) { u.PressKey(VK_RETURN); }, u"abc\r\ndef\r\n", 10, 0},
        {"auto-indent takes no more than the caret's column", u"    x", 2,
            OptionBit(pmoAutoIndent), false, [](TAutomation& u) { u.PressKey(VK_RETURN); },
            u"  \r\n    x", 6, 2},
        {"auto-indent at a paragraph's end with discarded blanks stays virtual", u"\t x", 3,
            OptionBit(pmoAutoIndent) | OptionBit(pmoDiscardTrailingSpaces), false,
            [](TAutomation& u) { u.PressKey(VK_RETURN); }, u"\t x\r\n", 5, 9},
        {"back-indent returns to the indentation above", u"  a\r\n      b", 11,
            OptionBit(pmoBackIndent), false, [](TAutomation& u) { u.PressKey(VK_BACK); },
            u"  a\r\n  b", 7, 2},
        {"back-indent with no smaller indentation above goes to 0", u"a\r\n  b", 5,
            OptionBit(pmoBackIndent), false, [](TAutomation& u) { u.PressKey(VK_BACK); },
            u"a\r\nb", 3, 0},
        {"Ctrl+Delete removes to the line's end", u"alpha beta\r\ngamma", 3, none, false,
            [](TAutomation& u) { u.PressKey(VK_DELETE, ssCtrl); }, u"alp\r\ngamma", 3, 3},
        {"Right steps over blanks that end the paragraph", u"ab   \r\ncd", 2,
            OptionBit(pmoDiscardTrailingSpaces), false,
            [](TAutomation& u) { u.PressKey(VK_RIGHT); }, u"ab   \r\ncd", 7, 0},
        {"Left steps back over them", u"ab\t \r\ncd", 6, OptionBit(pmoDiscardTrailingSpaces),
            false, [](TAutomation& u) { u.PressKey(VK_LEFT); }, u"ab\t \r\ncd", 2, 2},
        {"a space at a paragraph's end is virtual", u"ab\r\ncd", 2,
            OptionBit(pmoDiscardTrailingSpaces) | OptionBit(pmoKeepColumnPos), false,
            [](TAutomation& u) { u.TypeText(" "); }, u"ab\r\ncd", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo->SetOptions(OptionBit(pmoWrapCaret) | OptionBit(pmoInsertKeyActive));
        memo->SetOverwrite(false);
        Start(c.text, c.caret);
        if (c.options & OptionBit(pmoDiscardTrailingSpaces)) {
            // Blanks that the option would drop, as a snapshot taken without it brings them.
            TMemoryStream snapshot;
            memo->SaveSnapshot(snapshot);
            memo->SetOptions(memo->Options() | c.options);
            snapshot.SetPosition(0);
            memo->LoadSnapshot(snapshot, true);
            ASSERT_EQ(memo->Text(), c.text);
            memo->SetSelStart(c.caret);
        }
        memo->SetOptions(memo->Options() | c.options);
        memo->SetOverwrite(c.overwrite);
        c.keys(*ui);
        EXPECT_EQ(memo->Text(), c.after);
        EXPECT_EQ(memo->CaretOffset(), c.caretAfter);
        EXPECT_EQ(memo->GetCaretColumn(), c.column);
        EXPECT_EQ(memo->CheckInvariants(), "");
    }
}

TEST_F(Keys, RightToLeftMirrorsLinesPositionsAndArrows)
{
    Start(u"abcdef", 1);
    const int32_t ltr0 = memo->OffsetToPoint(0).X, ltr3 = memo->OffsetToPoint(3).X;
    memo->SetBiDiMode(sbdRightToLeft);
    ui->Settle();
    EXPECT_EQ(memo->OffsetToPoint(0).X, memo->ClientWidth() - ltr0);
    EXPECT_EQ(memo->OffsetToPoint(3).X, memo->ClientWidth() - ltr3);
    const TPoint p = memo->OffsetToPoint(4);
    EXPECT_EQ(memo->OffsetAtPoint(p.X, p.Y + 2), 4);
    // The text is drawn at the right, its first character rightmost.
    TBitmap shot = ui->Snapshot(memo);
    int left = shot.Width(), right = 0;
    for (int y = 0; y < memo->DisplayLineHeight(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            if ((shot.GetPixel(x, y) & 0xFFFFFF) != (ColorToRgbValue(memo->Color()) & 0xFFFFFF)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GE(left, memo->OffsetToPoint(6).X - 1);
    EXPECT_LE(right, memo->OffsetToPoint(0).X);
    // Left and Right swap: Right goes back in the text.
    ui->PressKey(VK_RIGHT);
    EXPECT_EQ(memo->CaretOffset(), 0);
    ui->PressKey(VK_LEFT);
    ui->PressKey(VK_LEFT);
    EXPECT_EQ(memo->CaretOffset(), 2);
}

TEST_F(Keys, HorizontalScrollingFollowsTheCaretInStepsOfFiveCharacters)
{
    memo->SetWordWrap(false);
    Start(std::u16string(300, u'x'), 0);
    const int32_t step = 5 * memo->Measurer()->AverageCharWidth();
    ui->PressKey(VK_END);
    const int32_t h = memo->HorizontalPosition();
    EXPECT_GT(h, 0);
    EXPECT_EQ(h % step, 0);
    const int32_t caretX = memo->CaretPoint().X;
    EXPECT_LT(caretX, memo->ClientWidth());
    EXPECT_GE(caretX + step, memo->ClientWidth());  // no step more than needed
    ui->PressKey(VK_HOME);
    EXPECT_EQ(memo->HorizontalPosition(), 0);
    memo->SetWordWrap(true);
    memo->SetSelStart(memo->TextLength());
    memo->ScrollInView();
    EXPECT_EQ(memo->HorizontalPosition(), 0);
}

TEST_F(Keys, AWrappedLineDrawsNoTrailingBlanksEvenBeforeACode)
{
    memo->SetHighlightBackgnd(clYellow);
    memo->SetColor(clWhite);
    memo->SetBounds(10, 10, 120, 100);
    Start(u"\x03" u"aaaa     \x03" u"bbbbbbbbbbbbbbbb", 0);
    ASSERT_GE(memo->LineCount(), 2);
    ASSERT_EQ(memo->GetLineText(0).back(), u'\x03');
    const int32_t wordEnd = memo->OffsetToPoint(5).X;
    TBitmap shot = ui->Snapshot(memo);
    const uint32_t yellow = ColorToRgbValue(clYellow) & 0xFFFFFF;
    int yellowRight = 0;
    for (int y = 0; y < memo->DisplayLineHeight(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            if ((shot.GetPixel(x, y) & 0xFFFFFF) == yellow) yellowRight = std::max(yellowRight, x);
    EXPECT_GT(yellowRight, 0);
    EXPECT_LT(yellowRight, wordEnd);
}

// Right to left a block is counted from the right margin, as the text reads: the keys, the
// mouse and the painting agree on which characters it holds.
TEST_F(Keys, RightToLeftBlockSelectionHoldsTheColumnsItShows)
{
    memo->SetWordWrap(false);
    memo->Font().SetName("Courier New");
    memo->SetBiDiMode(sbdRightToLeft);
    Start(u"abcdef\r\nghijkl\r\nmnopqr", 1);
    ui->PressKey(VK_LEFT, ssShift | ssAlt);  // Left reads forward in this order
    ui->PressKey(VK_LEFT, ssShift | ssAlt);
    ui->PressKey(VK_DOWN, ssShift | ssAlt);
    ASSERT_TRUE(memo->BlockSelected());
    EXPECT_EQ(memo->GetBlockText(), u"bc\r\nhi\r\n");
    // Inverted over "bc", not over "a" nor "d".
    TBitmap shot = ui->Snapshot(memo);
    const uint32_t paper = ColorToRgbValue(memo->Color()) & 0xFFFFFF;
    auto inverted = [&](int32_t a, int32_t b) {
        const int x = (PointOf(a).X + PointOf(b).X) / 2;
        return (shot.GetPixel(x, 1) & 0xFFFFFF) == (~paper & 0xFFFFFF);
    };
    EXPECT_TRUE(inverted(1, 2));
    EXPECT_TRUE(inverted(2, 3));
    EXPECT_FALSE(inverted(0, 1));
    EXPECT_FALSE(inverted(3, 4));
    ui->TypeText("X");
    EXPECT_EQ(memo->Text(), u"aXdef\r\ngjkl\r\nmnopqr");

    // Alt with the left button, from before "b" to after "i".
    Start(u"abcdef\r\nghijkl\r\nmnopqr", 0);
    const int32_t mid = memo->DisplayLineHeight() / 2;
    ui->KeyDown(VK_MENU);
    ui->Drag(memo, {PointOf(1).X, PointOf(1).Y + mid}, {PointOf(11).X, PointOf(11).Y + mid});
    ui->KeyUp(VK_MENU);
    ASSERT_TRUE(memo->BlockSelected());
    EXPECT_EQ(memo->GetBlockText(), u"bc\r\nhi\r\n");

    // The line-selection margin lies at the right, where the lines begin.
    const int32_t y = PointOf(8).Y + mid;
    ui->ClickAt(memo, {memo->ClientWidth() - 2, y});
    EXPECT_EQ(memo->SelText(), u"ghijkl\r\n");
    ui->ClickAt(memo, {2, y});
    EXPECT_EQ(memo->SelLength(), 0);
}

// With pmoKeepColumnPos the caret stays where it stood when Delete takes the text from under
// it, and a press past a line's end puts it there in virtual space.
TEST_F(Keys, KeepColumnPosHoldsTheCaretInVirtualSpace)
{
    memo->SetWordWrap(false);
    memo->Font().SetName("Courier New");
    for (const TSpanBiDiMode mode : {sbdLeftToRight, sbdRightToLeft}) {
        SCOPED_TRACE(mode);
        memo->SetBiDiMode(mode);
        const TSpanMemoOptions keep =
            (memo->Options() | OptionBit(pmoKeepColumnPos)) & ~OptionBit(pmoWrapCaret);
        memo->SetOptions(keep);
        Start(u"abc\r\n\r\nxyz", 3);
        for (int i = 0; i < 4; ++i) ui->PressKey(mode == sbdLeftToRight ? VK_RIGHT : VK_LEFT);
        ASSERT_EQ(memo->GetCaretColumn(), 7);
        const int32_t x = memo->CaretPoint().X;
        ui->PressKey(VK_DELETE);  // joins the empty paragraph: the caret stays at the end
        EXPECT_EQ(memo->Text(), u"abc\r\nxyz");
        EXPECT_EQ(memo->CaretOffset(), 3);
        EXPECT_EQ(memo->GetCaretColumn(), 7);
        EXPECT_EQ(memo->CaretPoint().X, x);
        ui->PressKey(VK_DELETE);  // joins "xyz": no virtual space before a character
        EXPECT_EQ(memo->Text(), u"abcxyz");
        EXPECT_EQ(memo->GetCaretColumn(), 3);

        // A press five spaces past the end of "abcxyz".
        const int32_t sw = memo->SpaceWidth();
        const TPoint end = PointOf(6);
        const int32_t past = mode == sbdLeftToRight ? end.X + 5 * sw + 1 : end.X - 5 * sw - 1;
        ui->ClickAt(memo, {past, end.Y + memo->DisplayLineHeight() / 2});
        EXPECT_EQ(memo->CaretOffset(), 6);
        EXPECT_EQ(memo->GetCaretColumn(), 11);
        // Dragged from there onto the text, the caret leaves the virtual space.
        const TPoint c = PointOf(2);
        const int32_t further = mode == sbdLeftToRight ? past + 2 * sw : past - 2 * sw;
        ui->Drag(memo, {further, end.Y + memo->DisplayLineHeight() / 2},
            {c.X, c.Y + memo->DisplayLineHeight() / 2});
        EXPECT_EQ(memo->SelText(), u"cxyz");
        EXPECT_EQ(memo->GetCaretColumn(), 2);
        EXPECT_EQ(memo->CaretPoint().X, c.X);

        // Without the option Delete leaves no virtual space.
        memo->SetOptions(keep & ~OptionBit(pmoKeepColumnPos));
        Start(u"abc\r\n\r\nxyz", 3);
        ui->PressKey(VK_DELETE);
        EXPECT_EQ(memo->GetCaretColumn(), 3);
        memo->SetOptions(memo->Options() | OptionBit(pmoWrapCaret));
    }
}
