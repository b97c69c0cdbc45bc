// The shared dialogs: the timed notice behind ShowNotify, the counted notice and the
// confirmation.
#include "client/tests/MainFormTestSupport.h"

namespace {

using Dialogs = MainFormFixture;

TEST_F(Dialogs, CreatedOnceWithoutOwner)
{
    // The shared dialogs are made without an open main window.
    CreateDialogForms();
    TNotifyForm* n = NotifyForm();
    TCNotifyForm* c = CNotifyForm();
    TConfirmForm* f = ConfirmForm();
    ASSERT_NE(n, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(n->Owner(), nullptr);
    // A second call makes nothing new: each accessor gives the same pointer as before.
    CreateDialogForms();
    EXPECT_EQ(NotifyForm(), n);
    EXPECT_EQ(CNotifyForm(), c);
    EXPECT_EQ(ConfirmForm(), f);
    // After freeing, every accessor gives nullptr.
    FreeDialogForms();
    EXPECT_EQ(NotifyForm(), nullptr);
    // Without the window a notice is only remembered.
    ShowNotify("kept", 1500);
    EXPECT_EQ(LastNotice().Text, "kept");
}

TEST_F(Dialogs, NoticeShowsItsTextAndClosesAfterItsTime)
{
    CreateDialogForms();
    TAutomation ui;
    struct Case {
        const char* text;
        int ms;
    };
    for (const Case c : {Case{"DisConnected!", 2000}, Case{"해당 기보가 없습니다.", 1500},
             Case{"The livecast is not in service now.", 3000}}) {
        uint64_t shownAt = 0;
        std::string title, caption;
        // The handler runs when a modal loop starts; the title comes from the notice's Title
        // label, the caption from the form that went modal.
        ui.WhenModal([&](TCustomForm* f) {
            shownAt = clock->NowMs();
            title = NotifyForm()->Title->Caption();
            caption = f->Caption();
        });
        // ShowNotify returns only once the notice has closed, so the clock read next is the
        // closing time.
        ShowNotify(c.text, c.ms);
        uint64_t closedAt = clock->NowMs();
        EXPECT_EQ(title, c.text);
        EXPECT_EQ(caption, "Notify");
        // The notice stays open for at least its time and less than 200 ms more.
        EXPECT_GE(closedAt - shownAt, static_cast<uint64_t>(c.ms)) << c.text;
        EXPECT_LT(closedAt - shownAt, static_cast<uint64_t>(c.ms) + 200) << c.text;
        // Closing hides the notice and stops its timer, ready for the next ShowNotify.
        EXPECT_FALSE(NotifyForm()->Visible());
        EXPECT_FALSE(NotifyForm()->Timer->Enabled());
    }
    EXPECT_TRUE(ui.Problems().empty());
}

TEST_F(Dialogs, SecondNoticeReplacesTheTextWithoutASecondLoop)
{
    CreateDialogForms();
    TAutomation ui;
    int loops = 0;
    uint64_t secondAt = 0;
    // This runs inside the first notice's loop; RunFor uses 1000 of its 2000 ms before the second
    // notice arrives.
    ui.WhenModal([&](TCustomForm*) {
        ++loops;
        ui.RunFor(1000);
        secondAt = clock->NowMs();
        ShowNotify("second", 1500);  // while the first is shown: no second modal loop
        EXPECT_EQ(NotifyForm()->Title->Caption(), "second");
    });
    ShowNotify("first", 2000);
    // Only the first ShowNotify started a modal loop.
    EXPECT_EQ(loops, 1);
    // The timer restarted with the second time.
    EXPECT_GE(clock->NowMs() - secondAt, 1500u);
    EXPECT_TRUE(ui.Problems().empty());
}

TEST_F(Dialogs, CountedNoticeClosesAfterTenTicksOrOnOk)
{
    CreateDialogForms();
    TAutomation ui;
    TCNotifyForm* c = CNotifyForm();
    std::string caption, button;
    ui.WhenModal([&](TCustomForm* f) {
        caption = f->Caption();
        button = c->OkBtn->Caption();
        // Wait inside the dialog until it closes itself.
        ui.RunUntil([&] { return c->ModalResult() != mrNone; }, 15000);
    });
    uint64_t start = clock->NowMs();
    EXPECT_EQ(c->ShowModal(), mrOk);
    // Closing on its own leaves Counter at kTicks, after at least kTicks * kTickMs ms.
    EXPECT_EQ(c->Counter(), TCNotifyForm::kTicks);
    EXPECT_GE(clock->NowMs() - start, uint64_t{TCNotifyForm::kTicks} * TCNotifyForm::kTickMs);
    EXPECT_EQ(caption, "알림 창");
    EXPECT_EQ(button, "확인");

    // This time OK is clicked as soon as the dialog is shown.
    ui.WhenModal([&](TCustomForm*) { ui.Click(c->OkBtn); });
    EXPECT_EQ(c->ShowModal(), mrOk);
    EXPECT_EQ(c->Counter(), 0);  // counting starts again at every show
    // Each problem is reported as its own failure.
    for (auto& p : ui.Problems()) ADD_FAILURE() << p;
}

TEST_F(Dialogs, ConfirmationAnswersOkOrCancel)
{
    CreateDialogForms();
    TAutomation ui;
    TConfirmForm* f = ConfirmForm();
    std::string caption;
    ui.WhenModal([&](TCustomForm* form) {
        caption = form->Caption();
        ui.Click(f->OkBtn);
    });
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_EQ(caption, "확인해 주세요");
    ui.WhenModal([&](TCustomForm*) { ui.Click(f->CancelBtn); });
    EXPECT_EQ(f->ShowModal(), mrCancel);
    // Escape answers as Cancel does and Return as OK does.
    ui.WhenModal([&](TCustomForm*) { ui.PressKey(VK_ESCAPE); });
    EXPECT_EQ(f->ShowModal(), mrCancel);
    ui.WhenModal([&](TCustomForm*) { ui.PressKey(VK_RETURN); });
    EXPECT_EQ(f->ShowModal(), mrOk);
    // A caller's stored position holds for one show; hiding returns to centred.
    f->SetPosition(poDesigned);
    f->SetBounds(10, 20, f->Width(), f->Height());
    TPoint shownAt{};
    ui.WhenModal([&](TCustomForm*) {
        shownAt = TPoint{f->Left(), f->Top()};
        ui.Click(f->OkBtn);
    });
    f->ShowModal();
    EXPECT_EQ(shownAt.X, 10);
    EXPECT_EQ(shownAt.Y, 20);
    // Once the dialog is hidden, Position is back to poScreenCenter.
    EXPECT_EQ(f->Position(), poScreenCenter);
    EXPECT_TRUE(ui.Problems().empty());
}

}  // namespace

namespace {

// Leaves confirm-dialog.png in the build folder: the message wraps in the library's label.
TEST_F(Dialogs, ConfirmationShowsItsMessageInAMultiLineLabel)
{
    CreateDialogForms();
    TConfirmForm* f = ConfirmForm();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Msg->MultiLine());
    EXPECT_FALSE(f->Msg->AutoSize());
    EXPECT_EQ(f->Msg->Alignment(), agTopCenter);
    EXPECT_EQ(CNotifyForm()->Msg->Alignment(), agCenterLeft);
    f->Msg->SetCaption("대국실을 나가시겠습니까? 진행 중인 해설은 계속 저장됩니다.");
    f->Show();
    TAutomation ui;
    ui.Settle();
    const TBitmap shot = ui.Snapshot(f->Msg);
    // A pixel counts as dark when its red part is below 0x60; more than 50 of them show the
    // message was drawn in the label.
    int dark = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) dark += GetRValue(shot.GetPixel(x, y)) < 0x60;
    EXPECT_GT(dark, 50);
    // AutoSize is off, so the label keeps its width of 250 whatever its text.
    EXPECT_EQ(f->Msg->Width(), 250);
    ui.SnapshotPng(f, std::string(KESTRUN_BINARY_DIR) + "/confirm-dialog.png");
    f->Hide();

    // The timed notice: its text centred in the window by the simple label.
    TNotifyForm* n = NotifyForm();
    EXPECT_EQ(n->Title->Alignment(), agCenter);
    EXPECT_TRUE(n->Title->MultiLine());
    // SetMessage sets the text and the time; the form is then shown without a modal loop, so only
    // the label is checked.
    n->SetMessage("해당 기보가 없습니다.", 1500);
    n->Show();
    ui.Settle();
    EXPECT_EQ(n->Title->Caption(), "해당 기보가 없습니다.");
    ui.SnapshotPng(n, std::string(KESTRUN_BINARY_DIR) + "/notice-dialog.png");
    n->Hide();
    // The dialogs are freed at the end of the test.
    FreeDialogForms();
}

}  // namespace
