// Bitmap buttons by kind, the spin edit, tabbed pages and the message dialogs.

#include <gtest/gtest.h>

#include "platform/backend/Automation.h"
#include "platform/ui/BitBtn.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using More = UiFormTest;

TEST_F(More, BitBtnKindsSetResultsAndRoles)
{
    struct Case {
        TBitBtnKind kind;
        int result;
        bool isDefault, isCancel;
    };
    // Each kind sets a modal result and the roles: Return presses the Default button and Escape
    // presses the Cancel button; Help has neither role and the result mrNone.
    const Case cases[] = {{bkOK, mrOk, true, false}, {bkCancel, mrCancel, false, true},
        {bkHelp, mrNone, false, false}, {bkYes, mrYes, true, false}, {bkNo, mrNo, false, true}};
    for (const Case& c : cases) {
        // The button has no owner and lives on the stack, so it is destroyed at the end of each
        // pass.
        TBitBtn b(nullptr);
        b.SetKind(c.kind);
        EXPECT_EQ(b.ModalResult(), c.result) << c.kind;
        EXPECT_EQ(b.Default(), c.isDefault) << c.kind;
        EXPECT_EQ(b.Cancel(), c.isCancel) << c.kind;
        EXPECT_FALSE(b.Caption().empty());
    }
    auto* ok = new TBitBtn(form);
    ok->SetParent(form);
    ok->SetKind(bkOK);
    auto* cancel = new TBitBtn(form);
    cancel->SetParent(form);
    cancel->SetLeft(100);
    cancel->SetKind(bkCancel);
    // Escape presses the Cancel button, whose mrCancel ends ShowModal; Return then presses the
    // Default OK button, giving mrOk.
    a->WhenModal([&](TCustomForm*) { a->PressKey(VK_ESCAPE); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    a->WhenModal([&](TCustomForm*) { a->PressKey(VK_RETURN); });
    EXPECT_EQ(form->ShowModal(), mrOk);
}

TEST_F(More, SpinEditStepsAndClampsAndTakesDigitsOnly)
{
    auto* s = new TSpinEdit(form);
    s->SetParent(form);
    s->SetBounds(10, 10, 80, 21);
    // The value is kept in the range 1 to 500; the starting value of 60 lies inside it.
    s->SetMinValue(1);
    s->SetMaxValue(500);
    s->SetValue(60);
    EXPECT_EQ(s->Text(), "60");
    form->Show();
    a->Settle();
    s->SetFocus();
    a->PressKey(VK_UP);
    EXPECT_EQ(s->Value(), 61);
    // A point 4 pixels from the right edge and 3 from the bottom lies on the lower half of the
    // spin buttons.
    a->ClickAt(s, TPoint{s->ClientWidth() - 4, s->ClientHeight() - 3});  // the down button
    EXPECT_EQ(s->Value(), 60);
    s->SelectAll();
    // The 'x' is rejected and the '-' is kept, giving "99-"; Value reads 99 from it.
    a->TypeText("9x9-");
    EXPECT_EQ(s->Text(), "99-");
    EXPECT_EQ(s->Value(), 99);
    s->SetText("100000");
    // A value above the maximum clamps to 500, text that is not a number gives the minimum 1, and
    // a negative value clamps to 1 and rewrites the text.
    EXPECT_EQ(s->Value(), 500);
    s->SetText("abc");
    EXPECT_EQ(s->Value(), 1);
    s->SetValue(-7);
    EXPECT_EQ(s->Text(), "1");
    // A number too large for an int still clamps to the maximum.
    s->SetText("99999999999999999999");
    EXPECT_EQ(s->Value(), 500);
}

TEST_F(More, PageControlSwitchesByTabsAndHonoursAVeto)
{
    auto* pc = new TPageControl(form);
    pc->SetParent(form);
    pc->SetBounds(0, 0, 300, 200);
    TTabSheet* pages[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = new TTabSheet(form);
        pages[i]->SetCaption("Page " + std::to_string(i + 1));
        pages[i]->SetPageControl(pc);
    }
    auto* edit = new TProbePanel(form);
    // The probe panel sits on the second page, so its Showing follows whether that page is active.
    edit->SetParent(pages[1]);
    edit->SetBounds(5, 5, 50, 20);
    bool allow = true;
    int changes = 0;
    // OnChanging can veto a tab switch by setting ok to false; OnChange counts only the switches
    // that happen.
    pc->OnChanging = [&](TObject*, bool& ok) { ok = allow; };
    pc->OnChange = [&](TObject*) { ++changes; };
    form->Show();
    a->Settle();
    EXPECT_EQ(pc->ActivePageIndex(), 0);
    TRect t = pc->TabRect(2);
    // Clicking the centre of a tab's rectangle selects that tab's page.
    a->ClickAt(pc, TPoint{(t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2});
    EXPECT_EQ(pc->ActivePage(), pages[2]);
    EXPECT_EQ(changes, 1);
    allow = false;
    t = pc->TabRect(1);
    a->ClickAt(pc, TPoint{(t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2});
    // With the veto on, the click leaves page 3 active, and OnChange does not fire.
    EXPECT_EQ(pc->ActivePage(), pages[2]);
    allow = true;
    pc->SetActivePageIndex(1);  // by code: no events
    EXPECT_EQ(changes, 1);
    // Only the active page shows its children, so the probe on page 2 shows and page 1 is hidden.
    EXPECT_TRUE(edit->Showing());
    EXPECT_FALSE(pages[0]->Showing());
    // Deleting the active page leaves two pages and makes another page active.
    delete pages[1];
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_NE(pc->ActivePage(), nullptr);
    EXPECT_EQ(pc->CheckConsistency(), "");
    // For a page control, a->Items lists the tab captions in order.
    EXPECT_EQ(a->Items(pc), (std::vector<std::string>{"Page 1", "Page 3"}));
}

TEST_F(More, MessageDialogFlagsAndAnswers)
{
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        uint32_t flags;
    };
    const Case cases[] = {{mtInformation, mbOK, MB_OK | MB_ICONINFORMATION},
        {mtWarning, mbOK, MB_OK | MB_ICONWARNING}, {mtError, mbOK, MB_OK | MB_ICONERROR},
        {mtConfirmation, mbYesNo, MB_YESNO | MB_ICONQUESTION},
        {mtConfirmation, mbYes, MB_YESNO | MB_ICONQUESTION},
        {mtWarning, mbOKCancel, MB_OKCANCEL | MB_ICONWARNING}};
    for (const Case& c : cases) EXPECT_EQ(MessageDlgFlags(c.type, c.buttons), c.flags);
    // The answers are used in order: IDNO answers the confirmation, which gives mrNo, and IDOK
    // closes ShowMessage's box.
    a->AnswerMessageBoxes({IDNO, IDOK});
    EXPECT_EQ(MessageDlg("대국을 끝낼까요?", mtConfirmation, mbYesNo), mrNo);
    ShowMessage("대국번호를 선택해 주세요.");
    ASSERT_EQ(a->MessageBoxLog().size(), 2u);
    // The log holds an entry for each box shown, and the second one contains the message text.
    EXPECT_NE(a->MessageBoxLog()[1].find("대국번호를 선택해 주세요."), std::string::npos);
}

}  // namespace
