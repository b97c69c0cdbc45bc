// The game window's companions on their own: the caster dialog's defaults, pages and
// actions, the commentary panel's mark panel and link clicks, and the evaluation popup.
#include <gtest/gtest.h>

#include "client/app/ShowNotify.h"
#include "client/chat/ChatMemo.h"
#include "client/forms/CasterDialog.h"
#include "client/game/CommentaryPanel.h"
#include "client/game/EvalPopup.h"
#include "client/game/GameSlot.h"
#include "client/session/FixedFields.h"
#include "platform/core/TextCodec.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"

namespace {

// Each test starts from a reset application and headless backend with an empty notify handler
// installed, and TearDown resets the application again so forms made in one test do not carry into
// the next.
struct Companions : ::testing::Test {
    void SetUp() override
    {
        ResetApplicationForTests();
        UseHeadlessBackend().Reset();
        SetShowNotifyHandler({});
    }
    void TearDown() override { ResetApplicationForTests(); }
};

TEST_F(Companions, CasterDialogDefaultsAndPages)
{
    // Both flags are captured by reference in the dialog's two callbacks (the first takes a slot
    // and returns open, the second returns caster), so setting them before the second ShowModal
    // changes what the dialog sees.
    bool open = false, caster = false;
    TGCastForm d(
        Application(), [&](int) { return open; }, [&] { return caster; });
    TAutomation ui;
    std::vector<std::string> games;
    // The handler runs while ShowModal is blocked, so every check on the controls happens inside
    // it, and the final OkBtn click is what lets ShowModal return.
    ui.WhenModal([&](TCustomForm*) {
        // The game list is copied out here and compared only after the modal loop has returned.
        games = ui.Items(d.cbGameN);
        EXPECT_EQ(d.Caption(), "생중계 정보설정");
        EXPECT_EQ(d.cbBaseT->Items().Count(), 13);
        EXPECT_EQ(d.cbBaseT->Items()[0], " 5 분");
        EXPECT_EQ(d.cbBaseT->Items()[9], "3 시간");
        // The default base time is the item at index 9, the same entry whose caption is checked
        // just above.
        EXPECT_EQ(d.cbBaseT->ItemIndex(), 9);
        EXPECT_EQ(d.cbTickT->Items().Count(), 6);
        EXPECT_EQ(d.cbTickT->ItemIndex(), 5);
        EXPECT_EQ(d.cbTickC->Items()[1], "3 회 ");
        EXPECT_EQ(d.cbTickC->ItemIndex(), 1);
        EXPECT_EQ(d.sEdit->Value(), 6);
        // With caster false the end and stop actions start disabled, while time-off stays enabled.
        EXPECT_FALSE(d.rbGameEnd->Enabled());
        EXPECT_FALSE(d.rbLiveStop->Enabled());
        EXPECT_TRUE(d.rbTimeOff->Enabled());
        // OK without a game number keeps the dialog open.
        ui.Click(d.OkBtn);
        EXPECT_EQ(LastNotice().Text, "대국번호를 선택해 주세요.");
        EXPECT_EQ(LastNotice().Milliseconds, 1500);
        EXPECT_EQ(d.ModalResult(), mrNone);
        // Page 2 of a game that is not broadcasting: emptied, with the notice.
        d.cbGameN->SetItemIndex(1);
        // The title is seeded so the test can see page 2 empty it for a game that is not open
        // (open is still false).
        d.Title->SetText("leftover");
        d.PageCtrl->SetActivePageIndex(1);
        SetShowNotifyHandler({});
        // The page index is set first and PageCtrlChange is then called explicitly; that handler
        // fills or empties the page. The notice it raises has the same text as the one from the OK
        // click.
        d.PageCtrlChange(d.PageCtrl);
        EXPECT_EQ(d.Title->Text(), "");
        EXPECT_EQ(LastNotice().Text, "대국번호를 선택해 주세요.");
        // Page 3: the clock actions, and the action of the button clicked.
        d.PageCtrl->SetActivePageIndex(2);
        d.PageCtrlChange(d.PageCtrl);
        // Page 3 starts with the cancel action checked and seBTime at 60; clicking a radio button
        // sets d.Action to the matching constant.
        EXPECT_TRUE(d.rbCancel->Checked());
        EXPECT_EQ(d.seBTime->Value(), 60);
        ui.Click(d.rbWTime);
        EXPECT_EQ(d.Action, TGCastForm::ActionWhiteTime);
        // The snapshot is written under the build's binary folder for inspection and checks
        // nothing.
        ui.SnapshotPng(&d, std::string(KESTRUN_BINARY_DIR) + "/caster-dialog-settings.png");
        ui.Click(d.OkBtn);
    });
    // The OK click at the end of the handler gives mrOk; the dialog then reports the settings page
    // as confirmed and slot 1 from item index 1.
    EXPECT_EQ(d.ShowModal(), mrOk);
    EXPECT_EQ(games, (std::vector<std::string>{"제 1국", "제 2국", "제 3국", "제 4국"}));
    EXPECT_EQ(d.PageConfirmed, TGCastForm::PageSettings);
    EXPECT_EQ(d.GameSlot(), 1);
    // With the caster button, the end and cancel actions are offered; page 2 shows the
    // game's information.
    caster = open = true;
    // The texts fill page 2 in order: the first goes to BPName, the third to Helper, the sixth to
    // WFName and the eighth becomes the first Memo line, as the checks below show.
    GameInfoTable()[1].Info = MakeGameInfoPacket(1,
        TGameInfoTexts{"이창호", "조훈현", "해설자", "진행자", "b.jpg", "w.jpg", "결승", "설명"});
    ui.WhenModal([&](TCustomForm*) {
        EXPECT_TRUE(d.rbGameEnd->Enabled());
        EXPECT_TRUE(d.rbLiveStop->Enabled());
        d.cbGameN->SetItemIndex(1);
        d.PageCtrl->SetActivePageIndex(1);
        d.PageCtrlChange(d.PageCtrl);
        EXPECT_EQ(d.BPName->Text(), "이창호");
        EXPECT_EQ(d.Helper->Text(), "해설자");
        EXPECT_EQ(d.WFName->Text(), "w.jpg");
        EXPECT_EQ(d.Memo->Lines()[0], "설명");
        ui.SnapshotPng(&d, std::string(KESTRUN_BINARY_DIR) + "/caster-dialog-information.png");
        // CcBtn ends the second modal run with mrCancel.
        ui.Click(d.CcBtn);
    });
    EXPECT_EQ(d.ShowModal(), mrCancel);
    // The global table entry for slot 1 is emptied so this game's information does not reach later
    // tests.
    GameInfoTable()[1] = {};
    // Neither modal run left any problem recorded by the automation.
    EXPECT_TRUE(ui.Problems().empty());
}

TEST_F(Companions, CommentaryPanelMarksAndLinks)
{
    THTxtForm panel(Application());
    EXPECT_EQ(panel.rbMove->Caption(), "착수하기");
    EXPECT_EQ(panel.HelpBtn->Caption(), "참고전송");
    EXPECT_EQ(panel.MarkTurn->Caption(), "바뀜");
    // -1 means no slot is shown yet.
    EXPECT_EQ(panel.ShownSlot, -1);
    panel.ShowMarkPanel();
    EXPECT_TRUE(panel.pMark->Visible());
    EXPECT_TRUE(panel.rbMove->Checked());
    // The 26 items are letters: index 0 is A and index 25 is Z.
    EXPECT_EQ(panel.cbMark->Items().Count(), 26);
    // NextMarkLetter advances only while MarkTurn is checked: 0 becomes 1 here, stays 1 when it is
    // unchecked, and 25 wraps to 0.
    panel.NextMarkLetter();
    EXPECT_EQ(panel.MarkLetter(), 1);
    panel.MarkTurn->SetChecked(false);
    panel.NextMarkLetter();  // without the turn the letter stays
    EXPECT_EQ(panel.MarkLetter(), 1);
    panel.MarkTurn->SetChecked(true);
    panel.cbMark->SetItemIndex(25);
    panel.NextMarkLetter();  // after Z comes A
    EXPECT_EQ(panel.MarkLetter(), 0);

    int cleared = -1, focused = 0;
    bool open = false;
    // These hooks are plain function members; IsSlotOpen decides whether MarkBtnClick reaches
    // OnClearMarks at all.
    panel.IsSlotOpen = [&](int) { return open; };
    panel.OnClearMarks = [&](int slot) { cleared = slot; };
    panel.OnFocusChat = [&] { ++focused; };
    // Index 4 is chosen so the reset to A after the click is visible.
    panel.cbMark->SetItemIndex(4);
    panel.ShownSlot = 2;
    panel.MarkBtnClick(nullptr);  // slot not open: nothing sent, the letter back to A
    EXPECT_EQ(cleared, -1);
    EXPECT_EQ(panel.MarkLetter(), 0);
    open = true;
    // Now that the slot is open, OnClearMarks receives ShownSlot, 2; a memo click calls
    // OnFocusChat once.
    panel.MarkBtnClick(nullptr);
    EXPECT_EQ(cleared, 2);
    panel.MemoClick(nullptr);
    EXPECT_EQ(focused, 1);

    std::vector<int> opened;
    panel.OnOpenDiagram = [&](int k) { opened.push_back(k); };
    panel.Memo->Lines().Add("\x03\x04\x04[12] 해설\x04\x04\x04");
    panel.Memo->Lines().Add("\x03\x03\x03reference 12-3\x04\x04\x04");
    panel.Memo->Lines().Add("\x03\x03\x03reference 12-3-4\x04\x04\x04");
    // Each span's start and stop are offsets within its own line, so the memo offset of the line
    // is added to give the positions MemoContext expects; the spans are found on the UTF-16 form
    // of the line.
    for (int line = 1; line <= 2; ++line) {
        const auto spans = FindChatSpans(Utf8ToUtf16(panel.Memo->Lines()[line]));
        const int base = panel.Memo->LineOffset(line);
        panel.MemoContext(
            panel.Memo, spans[0].Context, base + spans[0].Start, base + spans[0].Stop);
    }
    // Two clicks result in a single OnOpenDiagram call, with 3.
    EXPECT_EQ(opened, std::vector<int>{3});
    panel.pMark->SetWidth(300);
    // MarkBtn is laid out relative to the panel's right edge: after the resize its Left is
    // ClientWidth() minus 68.
    EXPECT_EQ(panel.MarkBtn->Left(), panel.pMark->ClientWidth() - 68);
    panel.ShowMoveNumber(37);
    EXPECT_EQ(panel.lbSeq->Caption(), "37수");
}

TEST_F(Companions, EvaluationPopupCaptionsAndClosing)
{
    TSEvalForm popup(Application());
    popup.Show();
    EXPECT_EQ(popup.lb0->Caption(), "형세분석 결과");
    EXPECT_EQ(popup.Label1->Caption(), "확정가");
    EXPECT_EQ(popup.Label4->Caption(), "두터움");
    // The fourth count, 20, is the one that appears in lbWI.
    popup.ShowCounts(12, 3, 5, 20);
    EXPECT_EQ(popup.lbWI->Caption(), "20");
    // With OnHideRequest unset, the close button hides the popup itself.
    popup.CBtnClick(nullptr);  // no handler: hides itself
    EXPECT_FALSE(popup.Visible());
    int asked = 0;
    popup.OnHideRequest = [&] { ++asked; };
    popup.Show();
    // Once OnHideRequest is set, the image click calls it; the count shows it ran once.
    popup.Image2Click(nullptr);
    EXPECT_EQ(asked, 1);
}

}  // namespace
