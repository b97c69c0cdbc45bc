/*
 * Drives forms and the application object through the headless backend and a virtual clock. UiTest
 * helpers make the forms, and TAutomation clicks, presses keys, answers modal forms and settles
 * the event loop. The tests cover show, hide, close and free events, placement and window flags,
 * modal loops and message boxes, and timers with the idle wait. They also cover message delivery
 * through the application hook, exception reporting, the caret, the clipboard, input-method
 * composition, lookup by name, creation order and which form gets the keyboard back.
 */
#include <gtest/gtest.h>

#include <thread>

#include "UiTestSupport.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/StdCtrls.h"

namespace {

using Forms = UiTest;

TEST_F(Forms, ShowHideCloseAndTheirEvents)
{
    TForm* main = MakeForm("Main", 200, 100);
    TForm* other = MakeForm("Other", 100, 50);
    std::vector<std::string> events;
    other->OnShow = [&](TObject*) { events.push_back("show"); };
    other->OnHide = [&](TObject*) { events.push_back("hide"); };
    other->OnActivate = [&](TObject*) { events.push_back("activate"); };
    other->OnDeactivate = [&](TObject*) { events.push_back("deactivate"); };
    int queries = 0;
    other->OnCloseQuery = [&](TObject*, bool& can) {
        events.push_back("closequery");
        // The first query refuses (queries becomes 1) and the second allows, so only the second
        // Close reaches OnClose and hides the form.
        can = ++queries > 1;
    };
    other->OnClose = [&](TObject*, TCloseAction& action) {
        events.push_back("close");
        // Closing a form that is not the main one defaults to hiding it.
        EXPECT_EQ(action, caHide);
    };
    main->Show();
    other->Show();
    other->Close();  // refused by OnCloseQuery the first time
    EXPECT_TRUE(other->Visible());
    other->Close();
    EXPECT_FALSE(other->Visible());
    EXPECT_EQ(events,
        (std::vector<std::string>{
            "show", "activate", "closequery", "closequery", "close", "hide", "deactivate"}));
    // Once Other is hidden, activation goes back to Main.
    EXPECT_EQ(Screen()->ActiveForm(), main);
    EXPECT_FALSE(Application()->Terminated());
    main->Close();  // the main form ends the application
    EXPECT_TRUE(Application()->Terminated());
}

TEST_F(Forms, CloseWithFreeReleasesTheFormAfterTheCurrentMessage)
{
    MakeForm("Main", 200, 100)->Show();
    TForm* temp = MakeForm("Temp", 100, 50);
    temp->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    bool destroyed = false;
    temp->OnDestroy = [&](TObject*) { destroyed = true; };
    temp->Show();
    // caFree only schedules the deletion; the form lives until the loop handles pending work,
    // which Settle does.
    temp->Close();
    EXPECT_FALSE(destroyed);
    TAutomation ui;
    ui.Settle();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(ui.Form("Temp"), nullptr);
}

TEST_F(Forms, PositionScreenCenterAndWindowStates)
{
    UseHeadlessBackend().SetScreenSize(TSize{1000, 800});
    TForm* f = MakeForm("F", 200, 100);
    f->SetPosition(poScreenCenter);
    f->Show();
    // Centred on a 1000x800 screen: (1000 - 200) / 2 = 400 and (800 - 100) / 2 = 350.
    EXPECT_EQ(f->BoundsRect(), Bounds(400, 350, 200, 100));
    f->SetWindowState(wsMaximized);
    EXPECT_EQ(f->BoundsRect(), Bounds(0, 0, 1000, 800));
    EXPECT_EQ(static_cast<HeadlessWindow*>(f->Window())->State(), wsMaximized);
    f->SetWindowState(wsNormal);
    EXPECT_EQ(f->BoundsRect(), Bounds(400, 350, 200, 100));
    // Restoring brings back the normal bounds and a surface of the normal size, not the maximized
    // one.
    EXPECT_EQ(f->Surface()->Width(), 200);
}

TEST_F(Forms, WindowFlagsFollowBorderAndFormStyle)
{
    // Each TWindowFlags field follows one setting on its own: the first is set by bsNone, the
    // second by fsStayOnTop and the third by bsToolWindow, as the combined last case shows.
    struct Case {
        TBorderStyle border;
        TFormStyle style;
        TWindowFlags want;
    } cases[] = {
        {bsNone, fsNormal, {true, false, false}},
        {bsSingle, fsStayOnTop, {false, true, false}},
        {bsToolWindow, fsNormal, {false, false, true}},
        {bsNone, fsStayOnTop, {true, true, false}},
    };
    for (const auto& c : cases) {
        TForm* f = MakeForm("", 100, 100, c.border);
        f->SetFormStyle(c.style);
        f->Show();
        EXPECT_EQ(static_cast<HeadlessWindow*>(f->Window())->Flags(), c.want)
            << c.border << " " << c.style;
        // Each form is freed inside the loop, so every case starts with a fresh window.
        delete f;
    }
}

TEST_F(Forms, ShowModalReturnsItsResultAndTheLoopKeepsRunning)
{
    TForm* main = MakeForm("Main", 200, 100);
    main->Show();
    TForm* dialog = MakeForm("Dialog", 100, 50);
    int ticks = 0;
    TTimer* timer = new TTimer(main);
    timer->SetInterval(200);
    timer->SetOnTimer([&](TObject*) { ++ticks; });
    std::vector<std::string> events;
    dialog->OnClose = [&](TObject*, TCloseAction&) { events.push_back("close"); };
    TAutomation ui;
    int clicksOnMain = 0;
    main->OnClick = [&](TObject*) { ++clicksOnMain; };
    ui.WhenModal([&](TCustomForm* f) {
        EXPECT_EQ(f, dialog);
        EXPECT_TRUE(dialog->IsModal());
        ui.Click(main);  // other forms take no input while the dialog is up
        // While the dialog's loop runs, a second of virtual time passes and the 200 ms timer owned
        // by Main still fires, at least 4 times.
        ui.RunFor(1000);
        f->SetModalResult(mrOk);
    });
    // ShowModal returns once the handler sets mrOk; the dialog is then hidden, OnClose has run
    // once, and Main is active and takes clicks again.
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_GE(ticks, 4);
    EXPECT_EQ(clicksOnMain, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"close"}));
    EXPECT_EQ(Screen()->ActiveForm(), main);
    ui.Click(main);
    EXPECT_EQ(clicksOnMain, 1);
    // Nested: a modal dialog opened from inside another.
    TForm* inner = MakeForm("Inner", 50, 30);
    ui.WhenModal([&](TCustomForm*) {
        // The outer handler registers the inner one before opening Inner, so Inner's loop is
        // answered with mrYes; only after Inner returns is the outer dialog given mrNo.
        ui.WhenModal([&](TCustomForm* f) { f->SetModalResult(mrYes); });
        EXPECT_EQ(inner->ShowModal(), mrYes);
        dialog->SetModalResult(mrNo);
    });
    EXPECT_EQ(dialog->ShowModal(), mrNo);
    // Close inside a modal loop gives mrCancel.
    ui.WhenModal([&](TCustomForm* f) { f->Close(); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_TRUE(ui.Problems().empty());
}

TEST_F(Forms, AModalFormFreedInsideItsLoopEndsIt)
{
    MakeForm("Main", 200, 100)->Show();
    TForm* dialog = MakeForm("Dialog", 100, 50);
    TAutomation ui;
    ui.WhenModal([&](TCustomForm* f) { delete f; });
    // Deleting the form from inside its own loop ends ShowModal with mrCancel, and only Main is
    // left on the screen.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(ui.Form("Dialog"), nullptr);
    EXPECT_EQ(Screen()->FormCount(), 1);
    // The next modal form works as usual.
    TForm* again = MakeForm("Again", 100, 50);
    ui.WhenModal([&](TCustomForm* f) { f->SetModalResult(mrOk); });
    EXPECT_EQ(again->ShowModal(), mrOk);
}

TEST_F(Forms, AnUnexpectedModalFormIsCancelledNotAHang)
{
    MakeForm("Main", 200, 100)->Show();
    TForm* dialog = MakeForm("Dialog", 100, 50);
    TAutomation ui;
    // With no WhenModal handler, the automation cancels the form and records a problem instead of
    // blocking.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    ASSERT_EQ(ui.Problems().size(), 1u);
    EXPECT_EQ(ui.Problems()[0], "unexpected modal form Dialog");
}

TEST_F(Forms, MessageBoxesAreAnsweredAndLogged)
{
    TAutomation ui;
    // The two queued answers go to the first two boxes in order; the third finds none left and
    // returns IDOK, while all three boxes are logged and one problem is recorded.
    ui.AnswerMessageBoxes({IDNO, IDYES});
    EXPECT_EQ(
        Application()->MessageBox("대국시작을 설정합니다. 하시겠습니까?", "", MB_YESNO), IDNO);
    EXPECT_EQ(Application()->MessageBox("b", "", MB_YESNO), IDYES);
    EXPECT_EQ(Application()->MessageBox("c", "", MB_OK), IDOK);
    EXPECT_EQ(ui.MessageBoxLog().size(), 3u);
    EXPECT_EQ(ui.Problems().size(), 1u);
}

TEST_F(Forms, TimerComponentTicksAtItsIntervalInVirtualTime)
{
    TTimer t(nullptr);
    std::vector<uint64_t> at;
    t.SetInterval(200);
    // Times are recorded relative to 1000 ms, where the virtual clock stands at this point, so the
    // five ticks in one second fall at 200, 400, 600, 800 and 1000.
    t.SetOnTimer([&](TObject*) { at.push_back(clock->NowMs() - 1000); });
    EventLoop::Main().RunUntil([] { return false; }, 1000);
    EXPECT_EQ(at, (std::vector<uint64_t>{200, 400, 600, 800, 1000}));
    t.SetEnabled(false);
    EventLoop::Main().RunUntil([] { return false; }, 1000);
    EXPECT_EQ(at.size(), 5u);
    t.SetEnabled(true);
    t.SetInterval(0);  // an interval of 0 stops it
    EventLoop::Main().RunUntil([] { return false; }, 1000);
    EXPECT_EQ(at.size(), 5u);
}

TEST_F(Forms, IdleWaitWithA200msTimerBlocksInsteadOfSpinning)
{
    struct Recorder : LoopEventSource {
        std::vector<int> timeouts;
        int Wait(pollfd*, size_t, int timeoutMs) override
        {
            timeouts.push_back(timeoutMs);
            return 0;
        }
    } rec;
    // Auto-advance is off, so virtual time moves only through Advance; the stub source records
    // each wait's timeout and reports no events.
    clock->SetAutoAdvance(false);
    EventLoop::Main().SetEventSource(&rec);
    TTimer t(nullptr);
    t.SetInterval(200);
    int ticks = 0;
    t.SetOnTimer([&](TObject*) { ++ticks; });
    EventLoop::Main().RunOnce(-1);
    clock->Advance(150);
    EventLoop::Main().RunOnce(-1);
    ASSERT_EQ(rec.timeouts.size(), 2u);
    EXPECT_EQ(rec.timeouts[0], 200);
    // The first wait lasts until the timer is due in 200 ms; after 150 ms pass, only 200 - 150 =
    // 50 remain, and the timer has not fired.
    EXPECT_EQ(rec.timeouts[1], 50);
    EXPECT_EQ(ticks, 0);
    // The backend is put back as the event source so later tests use it.
    EventLoop::Main().SetEventSource(&CurrentBackend());
}

TEST_F(Forms, PostedMessagesKeepOrderAndPassTheApplicationHook)
{
    std::vector<std::string> got;
    HWND wnd =
        AllocateHWnd([&](TMessage& m) { got.push_back("wnd " + std::to_string(m.Msg - WM_USER)); });
    Application()->OnMessage = [&](TMsg& msg, bool& handled) {
        got.push_back("hook " + std::to_string(msg.message - WM_USER));
        handled = msg.message == WM_USER + 2;
    };
    PostMessage(wnd, WM_USER + 1, 0, 0);
    PostMessage(wnd, WM_USER + 2, 0, 0);
    std::thread worker([&] { PostMessage(wnd, WM_USER + 3, 0, 0); });
    worker.join();
    // SendMessage delivers at once, so "wnd 4" comes first; posted messages then follow in posting
    // order, including the one from the worker thread.
    EXPECT_EQ(SendMessage(wnd, WM_USER + 4, 0, 0), 0);  // sent messages do not pass the hook
    EventLoop::Main().RunUntil([&] { return got.size() >= 7; }, 1000);
    // The hook marks message 2 handled, so its window never sees it.
    EXPECT_EQ(
        got, (std::vector<std::string>{"wnd 4", "hook 1", "wnd 1", "hook 2", "hook 3", "wnd 3"}));
    // A handle freed before delivery drops its message; handle 0 reaches the hook only.
    PostMessage(wnd, WM_USER + 5, 0, 0);
    DeallocateHWnd(wnd);
    got.clear();
    PostMessage(0, WM_USER + 6, 0, 0);
    Application()->ProcessMessages();
    // Message 5 reaches the hook but not the freed handle; message 6 to handle 0 has no window at
    // all.
    EXPECT_EQ(got, (std::vector<std::string>{"hook 5", "hook 6"}));
}

TEST_F(Forms, ExceptionsFromHandlersGoToHandleException)
{
    TForm* f = MakeForm("F", 100, 100);
    auto* box = Make<TProbeBox>(f, "Box", Bounds(0, 0, 50, 50));
    box->OnClick = [](TObject*) { throw EInvalidOperation("boom"); };
    std::string reported;
    Application()->OnException = [&](TObject*, const std::exception& e) { reported = e.what(); };
    f->Show();
    TAutomation ui;
    ui.Click(box);
    // The exception thrown in the click handler does not escape Click; the application passes it
    // to OnException and keeps it in ReportedErrors.
    EXPECT_EQ(reported, "boom");
    EXPECT_EQ(Application()->ReportedErrors().size(), 1u);
}

TEST_F(Forms, CaretIsInvertedAtPresentAndBlinks)
{
    TForm* f = MakeForm("F", 60, 40);
    auto* p = Make<TProbePanel>(f, "P", Bounds(10, 10, 40, 20));
    p->SetColor(clWhite);
    f->Show();
    TAutomation ui;
    ui.Settle();
    ASSERT_TRUE(CreateCaret(p->Handle(), 2, 10));
    SetCaretPos(5, 3);
    ShowCaret(p->Handle());
    ui.Settle();
    auto* win = static_cast<HeadlessWindow*>(f->Window());
    EXPECT_TRUE(win->Caret().visible);
    // The caret position is relative to the panel at (10,10), so (5,3) becomes (15,13) in the
    // window, 2 wide and 10 high.
    EXPECT_EQ(win->Caret().rect, Bounds(15, 13, 2, 10));
    EXPECT_EQ(win->Presented().GetPixel(15, 13), RGB(0, 0, 0));     // white inverted
    EXPECT_EQ(f->Surface()->GetPixel(15, 13), RGB(255, 255, 255));  // the surface is untouched
    // The caret toggles every kCaretBlinkMs, so the presented pixel turns white again here and is
    // inverted once more after the next interval.
    ui.RunFor(kCaretBlinkMs);
    EXPECT_FALSE(win->Caret().visible);
    EXPECT_EQ(win->Presented().GetPixel(15, 13), RGB(255, 255, 255));
    ui.RunFor(kCaretBlinkMs);
    EXPECT_TRUE(win->Caret().visible);
    HideCaret(p->Handle());
    ui.Settle();
    EXPECT_FALSE(win->Caret().visible);
    DestroyCaret();
    TPoint pos;
    // After DestroyCaret there is no caret whose position could be read.
    EXPECT_FALSE(GetCaretPos(pos));
}

TEST_F(Forms, ClipboardTextAndPrivateFormats)
{
    uint32_t block = RegisterClipboardFormat("Kestrun column block");
    EXPECT_EQ(RegisterClipboardFormat("Kestrun column block"), block);
    // Registering the same name again returns the same number, and registered numbers start at
    // 0xC000, above the predefined formats.
    EXPECT_GE(block, 0xC000u);
    Clipboard()->SetAsText("가나");
    Clipboard()->SetBuffer(block, "cols");
    EXPECT_EQ(Clipboard()->AsText(), "가나");
    EXPECT_TRUE(Clipboard()->HasFormat(block));
    // Setting a private buffer keeps the text that was already there, so both formats are present
    // together.
    EXPECT_EQ(Clipboard()->GetBuffer(block), "cols");
    // Another program replaced the text: our private format no longer belongs to it.
    CurrentBackend().SetClipboardText("other");
    EXPECT_FALSE(Clipboard()->HasFormat(block));
    EXPECT_EQ(Clipboard()->GetBuffer(block), "");
}

// Text, rich text and a picture go on the clipboard together and are replaced together;
// a paste by the user takes the text part.
TEST_F(Forms, ClipboardTypedTargetsGoTogether)
{
    uint32_t block = RegisterClipboardFormat("Kestrun column block");
    TBitmap picture(3, 2, pf24bit);
    picture.SetPixel(2, 1, RGB(10, 20, 30));
    const std::string rtf = "{\\rtf1 \\b bold\\b0}";
    TClipboardContents all;
    all.text = "bold";
    all.richText = rtf;
    all.image = picture;
    Clipboard()->SetAsText("old");
    Clipboard()->SetBuffer(block, "cols");
    // SetContents replaces everything on the clipboard at once, which is why the earlier private
    // block disappears.
    Clipboard()->SetContents(all);
    for (uint32_t f : {uint32_t(CF_TEXT), uint32_t(CF_UNICODETEXT), CF_RTF(), uint32_t(CF_BITMAP)})
        EXPECT_TRUE(Clipboard()->HasFormat(f)) << f;
    EXPECT_FALSE(Clipboard()->HasFormat(block)) << "what was there before goes";
    EXPECT_EQ(Clipboard()->AsText(), "bold");
    EXPECT_EQ(Clipboard()->AsRichText(), rtf);
    EXPECT_EQ(Clipboard()->GetBuffer(CF_RTF()), rtf);
    std::optional<TBitmap> image = Clipboard()->AsImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 3);
    EXPECT_EQ(image->GetPixel(2, 1), RGB(10, 20, 30));

    TForm* f = MakeForm("F", 200, 60);
    auto* edit = Put<TEdit>(f, "Edit", Bounds(0, 0, 150, 21));
    f->Show();
    TAutomation ui;
    ui.Settle();
    edit->SetFocus();
    // Ctrl+V in a TEdit pastes only the text part of the combined contents.
    ui.PressKey('V', ssCtrl);
    ui.Settle();
    EXPECT_EQ(edit->Text(), "bold");

    // Rich text joins the text there; plain text replaces every part.
    Clipboard()->SetAsText("plain");
    // Setting RTF after plain text adds to it, while the earlier picture is gone because SetAsText
    // replaced every part.
    Clipboard()->SetBuffer(CF_RTF(), rtf);
    EXPECT_EQ(Clipboard()->AsText(), "plain");
    EXPECT_EQ(Clipboard()->AsRichText(), rtf);
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    Clipboard()->SetAsText("again");
    EXPECT_FALSE(Clipboard()->HasFormat(CF_RTF()));
    EXPECT_EQ(Clipboard()->AsRichText(), "");
    EXPECT_FALSE(Clipboard()->AsImage());
    // A picture alone has no text.
    TClipboardContents only;
    only.image = picture;
    Clipboard()->SetContents(only);
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard()->AsText(), "");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
}

TEST_F(Forms, CompositionAndTextReachTheFocusedControl)
{
    TForm* f = MakeForm("F", 100, 100);
    auto* edit = Make<TProbePanel>(f, "Edit", Bounds(0, 0, 50, 20));
    edit->SetTabStop(true);
    edit->wantChars = true;
    std::vector<std::string> seen;
    // The wrapper logs each message of interest and then passes it to the saved procedure, so the
    // panel still handles every message itself.
    auto saved = edit->WindowProc;
    edit->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_IME_STARTCOMPOSITION) seen.push_back("start");
        if (m.Msg == WM_IME_COMPOSITION)
            seen.push_back("comp " + Utf16ToUtf8(ImeCompositionString()));
        if (m.Msg == WM_IME_ENDCOMPOSITION) seen.push_back("end");
        if (m.Msg == WM_CHAR)
            seen.push_back("char " + Utf16ToUtf8(std::u16string(1, char16_t(m.WParam))));
        saved(m);
    };
    f->Show();
    TAutomation ui;
    ui.Backend().Composition("ㅂ", 1);
    ui.Backend().Composition("바", 1);
    // An empty composition ends it: a last composition message with an empty string, then the end
    // message; the committed text arrives afterwards as WM_CHAR.
    ui.Backend().Composition("", 0);
    ui.Backend().Text("바");
    ui.Settle();
    EXPECT_EQ(
        seen, (std::vector<std::string>{"start", "comp ㅂ", "comp 바", "comp ", "end", "char 바"}));
}

TEST_F(Forms, AutomationFindsFormsAndControlsByName)
{
    TForm* f = MakeForm("MainForm", 100, 100);
    auto* panel = Make<TProbePanel>(f, "TopP", Bounds(0, 0, 100, 20));
    auto* inner = Make<TProbeBox>(panel, "SBtn3", Bounds(0, 0, 10, 10));
    inner->SetCaption("x");
    f->Show();
    TAutomation ui;
    EXPECT_EQ(ui.Form("MainForm"), f);
    // A form can also be found by its class name.
    EXPECT_EQ(ui.Form("TForm"), f);
    EXPECT_EQ(ui.Find("MainForm.TopP"), panel);
    // A path may skip intermediate parents: SBtn3 sits inside TopP but is found directly under
    // MainForm.
    EXPECT_EQ(ui.Find("MainForm.SBtn3"), inner);
    EXPECT_EQ(ui.Find("MainForm.TopP.SBtn3"), inner);
    EXPECT_EQ(ui.Find("MainForm.Nothing"), nullptr);
    EXPECT_EQ(ui.Find("NoForm.TopP"), nullptr);
    EXPECT_EQ(ui.Caption(inner), "x");
    // Clicking nothing is recorded as a problem rather than failing inside the automation.
    ui.Click(nullptr);
    EXPECT_EQ(ui.Problems().size(), 1u);
}

TEST_F(Forms, FinishCreateRunsLoadedThenOnCreate)
{
    struct TLoadedProbe : TProbePanel {
        using TProbePanel::TProbePanel;
        std::vector<std::string>* order = nullptr;
        void Loaded() override
        {
            TProbePanel::Loaded();
            order->push_back("loaded " + Name());
        }
    };
    TForm* f = MakeForm("F", 100, 100);
    std::vector<std::string> order;
    f->BeginLoading();  // what a builder does first
    f->SetVisible(true);
    EXPECT_EQ(f->Window(), nullptr);  // not shown while loading
    f->OnShow = [&](TObject*) { order.push_back("show"); };
    auto* a = new TLoadedProbe(f);
    a->order = &order;
    a->SetName("A");
    a->SetParent(f);
    f->OnCreate = [&](TObject*) { order.push_back("create"); };
    // FinishCreate calls Loaded on each child first, then OnCreate, then performs the show that
    // setting Visible during loading held back.
    f->FinishCreate();
    EXPECT_EQ(order, (std::vector<std::string>{"loaded A", "create", "show"}));
    EXPECT_NE(f->Window(), nullptr);
}

}  // namespace

namespace {

TEST_F(Forms, TheBuiltInMessageBoxAnswersByButtonEnterEscapeAndSpace)
{
    MakeForm("Main", 300, 200)->Show();
    TAutomation ui;
    // With no handler installed, MessageBox shows the built-in box as a modal form, which
    // WhenModal catches like any other.
    Application()->SetMessageBoxHandler(nullptr);
    // Button1 is the first button (Yes or OK) and Button2 the second. Enter presses the default
    // button, which is the first unless MB_DEFBUTTON2 is given. Escape or closing the box gives
    // Cancel when there is one, and OK when OK is the only button.
    struct Case {
        uint32_t flags;
        std::function<void(TAutomation&, TCustomForm*)> act;
        int want;
    } cases[] = {
        {MB_YESNO, [](TAutomation& a, TCustomForm* f) { a.Click(a.Find(f, "Button2")); }, IDNO},
        {MB_YESNO, [](TAutomation& a, TCustomForm*) { a.PressKey(VK_RETURN); }, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, [](TAutomation& a, TCustomForm*) { a.PressKey(VK_RETURN); },
            IDNO},
        {MB_YESNOCANCEL, [](TAutomation& a, TCustomForm*) { a.PressKey(VK_ESCAPE); }, IDCANCEL},
        {MB_OK, [](TAutomation& a, TCustomForm*) { a.PressKey(VK_ESCAPE); }, IDOK},
        {MB_OK, [](TAutomation&, TCustomForm* f) { f->Close(); }, IDOK},
        {MB_OKCANCEL, [](TAutomation&, TCustomForm* f) { f->Close(); }, IDCANCEL},
        // Space presses the focused button on release, as every push button does.
        {MB_YESNO,
            [](TAutomation& a, TCustomForm*) {
                // Tab moves focus from Button1 to Button2, so Space presses No.
                a.PressKey(VK_TAB);
                a.PressKey(VK_SPACE);
            },
            IDNO},
    };
    for (const auto& c : cases) {
        std::string caption;
        ui.WhenModal([&](TCustomForm* f) {
            // Reading Button1's caption shows the box was built before the action runs.
            caption = ui.Caption(ui.Find(f, "Button1"));
            c.act(ui, f);
        });
        EXPECT_EQ(Application()->MessageBox("저장되었습니다.", "", c.flags), c.want) << c.flags;
        EXPECT_FALSE(caption.empty());
    }
    EXPECT_TRUE(ui.Problems().empty());
    EXPECT_EQ(Screen()->FormCount(), 1);  // each box was freed
}

}  // namespace

namespace {

TEST_F(Forms, TheTextBeingComposedIsDrawnAtTheCompositionWindowAndErasedAfter)
{
    TForm* f = MakeForm("F", 120, 60);
    auto* edit = Make<TProbePanel>(f, "Edit", Bounds(10, 10, 100, 30));
    edit->SetColor(clWhite);
    edit->SetTabStop(true);
    edit->wantChars = true;
    f->Show();
    TAutomation ui;
    TBitmap before = ui.Snapshot(f);
    // The composition window is set at (4,4) inside the edit, which is at (10,10) on the form, so
    // the drawn text may start only at (14,14).
    SetCompositionWindow(edit->Handle(), TPoint{4, 4});
    ui.Backend().Composition("바", 1);
    ui.Settle();
    TBitmap during = ui.Snapshot(f);
    int changed = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (before.GetPixel(x, y) != during.GetPixel(x, y)) {
                ++changed;
                EXPECT_TRUE(x >= 14 && y >= 14) << x << "," << y;  // only at the composition window
            }
    EXPECT_GT(changed, 0);
    ui.Backend().Composition("", 0);
    ui.Settle();
    // Ending the composition must restore every pixel of the picture taken before it began.
    TBitmap after = ui.Snapshot(f);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(before.GetPixel(x, y), after.GetPixel(x, y)) << x << "," << y;
}

}  // namespace

namespace {

TEST_F(Forms, AFormThatGoesAwayGivesTheKeyboardBackToTheOneThatHadIt)
{
    TForm* main = MakeForm("Main", 200, 100);
    auto* edit = Put<TEdit>(main, "E", Bounds(0, 0, 150, 20));
    TForm* other = MakeForm("Other", 100, 50);
    other->SetLeft(400);  // beside the main window, not over it
    TForm* notice = MakeForm("Notice", 100, 40);
    notice->SetTop(300);
    main->Show();
    other->Show();
    TAutomation ui;
    ui.Click(edit);  // the user goes back to the main window's input
    ASSERT_EQ(Screen()->ActiveForm(), main);
    notice->Show();
    ASSERT_EQ(Screen()->ActiveForm(), notice);
    // Hiding the notice returns activation to Main, which held the keyboard before, not to Other,
    // which was shown after Main.
    notice->Hide();
    // Not the form made last: the one that had the keyboard before the notice.
    EXPECT_EQ(Screen()->ActiveForm(), main);
    ui.TypeText("ab");
    // Typing reaches the edit, so its focus came back along with the form.
    EXPECT_EQ(edit->Text(), "ab");
}

}  // namespace
