// Undo and redo sequences over every kind of change, each step checked against the text
// and the caret; and a drag that carries a style code lands where it was dropped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "memo/tests/MemoTestSupport.h"

namespace {

struct UndoRedo : MemoFormTest {
    // Drags the selection by the mouse so that it lands before `offset`.
    void DragSelectionTo(int32_t offset)
    {
        ui->RunFor(1000);  // no double click with the last press
        const TPoint from = Inside(memo->SelStart() + 1), to = PointOf(offset);
        ui->Drag(memo, from, {to.X, to.Y + memo->DisplayLineHeight() / 2});
    }
};

struct Step {
    char op;  // 'U' undo, 'R' redo
    std::u16string text;
    int32_t caret;
};

struct Case {
    const char* name;
    std::u16string start;
    std::function<void(UndoRedo&)> change;
    std::u16string changed;
    std::vector<Step> steps;
};

}  // namespace

TEST_F(UndoRedo, SequencesRestoreTextAndCaretAtEveryStep)
{
    const std::vector<Case> cases = {
        {"typing is one record", u"alpha",
            [](UndoRedo& t) {
                t.memo->SetSelStart(5);
                t.ui->TypeText(" beta");
            },
            u"alpha beta", {{'U', u"alpha", 5}, {'R', u"alpha beta", 10}, {'U', u"alpha", 5}}},
        {"replace", u"alpha beta",
            [](UndoRedo& t) {
                t.memo->SetSelStart(0);
                t.memo->SetSelLength(5);
                t.ui->TypeText("z");
            },
            u"z beta",
            {{'U', u"alpha beta", 5}, {'R', u"z beta", 1}, {'U', u"alpha beta", 5},
                {'R', u"z beta", 1}}},
        {"delete", u"alpha beta",
            [](UndoRedo& t) {
                t.memo->SetSelStart(10);
                t.memo->SetSelLength(-5);
                t.ui->PressKey(VK_DELETE);
            },
            u"alpha", {{'U', u"alpha beta", 10}, {'R', u"alpha", 5}, {'U', u"alpha beta", 10}}},
        {"drag move", u"alpha beta gamma",
            [](UndoRedo& t) {
                t.memo->SetSelStart(6);
                t.memo->SetSelLength(5);  // "beta "
                t.DragSelectionTo(16);
            },
            u"alpha gammabeta ",
            {{'U', u"alpha beta gamma", 11}, {'R', u"alpha gammabeta ", 16},
                {'U', u"alpha beta gamma", 11}, {'R', u"alpha gammabeta ", 16}}},
        {"grouped by caret moves", u"",
            [](UndoRedo& t) {
                t.ui->TypeText("abc");
                t.ui->PressKey(VK_LEFT);
                t.ui->TypeText("d");
            },
            u"abdc",
            {{'U', u"abc", 2}, {'U', u"", 0}, {'R', u"abc", 3}, {'R', u"abdc", 3},
                {'U', u"abc", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo->Clear();
        memo->InsertTextAt(c.start);
        memo->ClearUndo();
        memo->SetFocus();
        ui->Settle();
        c.change(*this);
        ASSERT_EQ(memo->Text(), c.changed);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            if (s.op == 'U')
                memo->Undo();
            else
                memo->Redo();
            EXPECT_EQ(memo->Text(), s.text);
            EXPECT_EQ(memo->CaretOffset(), s.caret);
            EXPECT_EQ(memo->CheckInvariants(), "");
        }
    }
}

TEST_F(UndoRedo, ADraggedStyleCodeAndTextLandWhereDropped)
{
    memo->InsertTextAt(u"ab\x02" u"cdefgh");  // closed by the memo: a code at the end
    ASSERT_EQ(memo->Text(), u"ab\x02" u"cdefgh\x02");
    memo->ClearUndo();
    ui->Settle();
    memo->SetSelStart(2);
    memo->SetSelLength(2);  // the bold code and "c"
    DragSelectionTo(7);     // before "g"
    // The removal leaves a closing code so that "defgh" keeps its style; the moved text
    // arrives before "g", closed as well.
    EXPECT_EQ(memo->Text(), u"ab\x02" u"def\x02" u"c\x02" u"gh\x02");
    EXPECT_EQ(memo->SelText(), u"\x02" u"c\x02");
    memo->Undo();
    EXPECT_EQ(memo->Text(), u"ab\x02" u"cdefgh\x02");
}

TEST_F(UndoRedo, UndoAfterAnAltPressBlockTakesBackTheEditNotTheBlock)
{
    memo->SetWordWrap(false);
    memo->Font().SetName("Courier New");
    memo->InsertTextAt(u"alpha\r\nbeta");
    memo->ClearUndo();
    memo->SetFocus();
    memo->SetSelStart(memo->TextLength());
    ui->TypeText("X");
    // Alt with the left button drags a column block over both lines.
    ui->KeyDown(VK_MENU);
    ui->Drag(memo, Inside(1), Inside(9));
    ui->KeyUp(VK_MENU);
    ASSERT_TRUE(memo->BlockSelected());
    ui->PressKey('Z', ssCtrl);
    EXPECT_EQ(memo->Text(), u"alpha\r\nbeta");
    EXPECT_FALSE(memo->BlockSelected());
    memo->Redo();
    EXPECT_EQ(memo->Text(), u"alpha\r\nbetaX");
}

// When an undo or a redo stores an inverse larger than its record and the space limit frees
// the oldest record meanwhile, the level still stands between the undo and the redo records.
TEST_F(UndoRedo, TrimmingDuringUndoOrRedoKeepsTheLevel)
{
    memo->InsertTextAt(u"abcd");  // 13 units of undo space
    memo->SetSelStart(0);
    memo->SetSelLength(1);
    memo->InsertTextAt(u"WXYZWXYZ");  // 14; its inverse takes 21
    memo->SetUndoMaxSpace(30);
    memo->Undo();  // frees "abcd"'s record
    EXPECT_EQ(memo->Text(), u"abcd");
    EXPECT_EQ(memo->CheckInvariants(), "");
    memo->Undo();  // nothing is left to undo
    EXPECT_EQ(memo->Text(), u"abcd");
    memo->Redo();
    EXPECT_EQ(memo->Text(), u"WXYZWXYZbcd");
    memo->Undo();
    EXPECT_EQ(memo->Text(), u"abcd");

    memo->Clear();
    memo->SetUndoMaxSpace(1 << 20);
    memo->InsertTextAt(u"abcd");  // 13
    memo->SetSelStart(0);
    memo->SetSelLength(1);
    memo->InsertTextAt(u"");  // 14; its inverse 13
    memo->Undo();
    memo->SetUndoMaxSpace(26);
    memo->Redo();  // stores 14 again: "abcd"'s record goes
    EXPECT_EQ(memo->Text(), u"bcd");
    EXPECT_EQ(memo->CheckInvariants(), "");
    memo->Undo();
    EXPECT_EQ(memo->Text(), u"abcd");
    memo->Undo();
    EXPECT_EQ(memo->Text(), u"abcd");
    EXPECT_EQ(memo->CheckInvariants(), "");
}

// A drag move is two undo records. Trimming by the undo space or level, whenever it falls,
// keeps both or neither, so the moved word is never lost or doubled.
TEST_F(UndoRedo, ADragMoveIsUndoneAndRedoneWholeOrNotAtAll)
{
    struct Step {
        char op;  // 'U' Ctrl+Z, 'R' Ctrl+Shift+Z, 'T' a character typed at the start,
                  // 'S' UndoMaxSpace = value, 'L' UndoMaxLevel = value
        int32_t value = 0;
    };
    struct MoveCase {
        const char* name;
        int32_t space;  // UndoMaxSpace during the move
        std::vector<Step> steps;
    };
    const std::vector<MoveCase> cases = {
        {"storing the insertion trims the removal", 25, {{'U'}, {'R'}, {'U'}, {'R'}}},
        {"a later edit trims the removal", 40, {{'T'}, {'U'}, {'U'}, {'R'}, {'R'}, {'U'}, {'U'}}},
        {"the undo's own inverse trims the removal", 33, {{'U'}, {'R'}, {'U'}, {'R'}, {'U'}}},
        {"the space is lowered between undo and redo", 65536,
            {{'U'}, {'S', 31}, {'R'}, {'U'}, {'R'}}},
        {"the level is lowered after the move", 65536, {{'L', 1}, {'U'}, {'R'}}},
        {"the level is lowered between undo and redo", 65536, {{'U'}, {'L', 1}, {'R'}, {'U'}}},
    };
    const std::u16string before = u"alpha beta gamma", moved = u"alpha gammabeta ";
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        memo->Clear();
        memo->SetUndoMaxLevel(256);
        memo->SetUndoMaxSpace(65536);
        memo->InsertTextAt(before);
        memo->ClearUndo();
        memo->SetUndoMaxSpace(c.space);
        memo->SetFocus();
        // A click far from the last press, so that the drag's press is no double click.
        ui->ClickAt(memo, {memo->ClientWidth() / 2, memo->ClientHeight() - 10});
        memo->SetSelStart(6);
        memo->SetSelLength(5);  // "beta "
        const TPoint to = PointOf(16);
        ui->Drag(memo, Inside(7), {to.X, to.Y + memo->DisplayLineHeight() / 2});
        ASSERT_EQ(memo->Text(), moved);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            switch (s.op) {
            case 'U': ui->PressKey('Z', ssCtrl); break;
            case 'R': ui->PressKey('Z', ssCtrl | ssShift); break;
            case 'T':
                ui->PressKey(VK_HOME, ssCtrl);
                ui->TypeText("x");
                break;
            case 'S': memo->SetUndoMaxSpace(s.value); break;
            case 'L': memo->SetUndoMaxLevel(s.value); break;
            }
            std::u16string text = memo->Text();
            std::erase(text, u'x');
            EXPECT_TRUE(text == before || text == moved) << Utf16ToUtf8(memo->Text());
            EXPECT_EQ(memo->CheckInvariants(), "");
        }
    }
}

// A program edit while the button is held over the selection collapses it: the release
// moves nothing, and undo takes back the edit alone, not the typing before it.
TEST_F(UndoRedo, AReleaseAfterAProgramEditCollapsedTheSelectionChainsNoUndo)
{
    memo->SetFocus();
    ui->TypeText("hello there");
    memo->SetSelStart(0);
    memo->SetSelLength(5);
    const TPoint from = Inside(1), to = PointOf(8);
    ui->Press(memo, from);
    memo->Lines().Add("news");  // as a chat line arriving
    ui->MoveTo(memo, to);
    ui->Release(memo, to);
    ASSERT_EQ(memo->Text(), u"hello there\r\nnews");
    ui->PressKey('Z', ssCtrl);
    EXPECT_EQ(memo->Text(), u"hello there");
    ui->PressKey('Z', ssCtrl);
    EXPECT_EQ(memo->Text(), u"");
    ui->PressKey('Z', ssCtrl | ssShift);
    ui->PressKey('Z', ssCtrl | ssShift);
    EXPECT_EQ(memo->Text(), u"hello there\r\nnews");
    EXPECT_EQ(memo->CheckInvariants(), "");
}
