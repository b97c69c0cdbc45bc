/*
 * Tests of the headless backend, driven through TAutomation and checked against HeadlessWindow
 * records and the backend's state. Each test builds forms with MakeForm on the UiTest fixture,
 * feeds mouse, key and close input through TAutomation, and lets Settle deliver the queued events
 * before checking. The topics are hit testing, input aimed at freed windows, window records, close
 * requests, cursors and snapshots. Others are dialogs left open by their action, and what Present
 * copies to the presented picture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/loop/StopRequest.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using Headless = UiTest;

TEST_F(Headless, StayOnTopWindowsTakeTheMouseFirst)
{
    TForm* low = MakeForm("Low", 200, 200);
    TForm* top = MakeForm("Top", 100, 100);
    top->SetFormStyle(fsStayOnTop);
    top->Show();
    low->Show();  // shown later, so above in plain z-order
    int lowClicks = 0, topClicks = 0;
    low->OnClick = [&](TObject*) { ++lowClicks; };
    top->OnClick = [&](TObject*) { ++topClicks; };
    TAutomation ui;
    auto& hb = ui.Backend();
    EXPECT_EQ(hb.WindowAt(TPoint{150, 150}), static_cast<HeadlessWindow*>(top->Window()));
    ui.ClickAt(low, TPoint{50, 50});  // the point lies under the stay-on-top window
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(lowClicks, 0);
    ui.ClickAt(low, TPoint{150, 150});
    EXPECT_EQ(lowClicks, 1);
}

TEST_F(Headless, InputForAWindowFreedMeanwhileIsDropped)
{
    TForm* f = MakeForm("F", 100, 100);
    f->Show();
    TAutomation ui;
    auto& hb = ui.Backend();
    auto* win = static_cast<HeadlessWindow*>(f->Window());
    // The close request and the button press are queued before the form is deleted, so Settle must
    // drop both and leave no event pending.
    hb.CloseRequest(win);
    hb.MouseButton(TPoint{150, 150}, mbLeft, true);
    delete f;
    EXPECT_TRUE(hb.Windows().empty());
    ui.Settle();  // nothing to deliver to; no crash
    EXPECT_FALSE(hb.HasPendingEvents());
}

TEST_F(Headless, ModifierKeysHeldReachMouseEvents)
{
    TForm* f = MakeForm("F", 100, 100);
    TShiftState seen = 0;
    f->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) { seen = s; };
    f->Show();
    TAutomation ui;
    // Keys pressed through TAutomation stay held until released, so the click's shift state joins
    // both of them with ssLeft. After both KeyUp calls the backend holds nothing.
    ui.KeyDown(VK_SHIFT);
    ui.KeyDown(VK_CONTROL);
    ui.ClickAt(f, TPoint{10, 10});
    ui.KeyUp(VK_CONTROL);
    ui.KeyUp(VK_SHIFT);
    EXPECT_EQ(seen, ssShift | ssCtrl | ssLeft);
    EXPECT_EQ(ui.Backend().HeldState(), 0);
}

TEST_F(Headless, WindowRecordsFollowTheForm)
{
    TForm* f = MakeForm("F", 120, 80, bsSingle);
    f->SetCaption("제목");
    f->Show();
    TAutomation ui;
    ui.Settle();
    auto* w = static_cast<HeadlessWindow*>(f->Window());
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Title(), "제목");
    // The expected values encode a 3-pixel frame. A 120 by 80 form gives a client 120 - 6 = 114
    // wide and 80 - 6 - kCaptionHeight high, placed 3 pixels in from the form's corner.
    EXPECT_EQ(w->ClientBounds(), Bounds(103, 103 + kCaptionHeight, 114, 74 - kCaptionHeight));
    EXPECT_EQ(w->Presented().Width(), 114);
    EXPECT_GE(w->PresentCount(), 1);
    f->SetBounds(10, 20, 220, 180);
    // The client record follows SetBounds at once, but the presented picture keeps its old width
    // until the next Settle.
    EXPECT_EQ(w->ClientBounds(), Bounds(13, 23 + kCaptionHeight, 214, 174 - kCaptionHeight));
    ui.Settle();
    EXPECT_EQ(w->Presented().Width(), 214);
    f->Hide();
    EXPECT_FALSE(w->Visible());
}

TEST_F(Headless, CloseRequestAsksTheForm)
{
    MakeForm("Main", 50, 50)->Show();
    TForm* f = MakeForm("F", 100, 100);
    bool asked = false;
    // The form refuses in OnCloseQuery, so a close request for a window other than the main one
    // only asks and leaves the form visible.
    f->OnCloseQuery = [&](TObject*, bool& can) {
        asked = true;
        can = false;
    };
    f->Show();
    TAutomation ui;
    ui.Backend().CloseRequest(static_cast<HeadlessWindow*>(f->Window()));
    ui.Settle();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(f->Visible());
}

// The main window's close asks the program to end even while a modal form is up: it goes
// the way of a stop signal, whose handler closes the main form and so ends the modal loop.
// Another window below the modal form takes no close.
TEST_F(Headless, TheMainWindowsCloseEndsTheProgramAboveAModalForm)
{
    TForm* main = MakeForm("Main", 50, 50);
    main->Show();
    TForm* other = MakeForm("Other", 100, 100);
    other->Show();
    TForm* dialog = MakeForm("Dialog", 80, 80);
    int stops = 0;
    // The handler closes the main form, and that ends the modal loop; this is why ShowModal
    // returns mrCancel. Only main's close may reach it, so stops must be 1.
    SetStopRequestHandler([&] {
        ++stops;
        main->Close();
    });
    bool mainClosed = false;
    main->OnClose = [&](TObject*, TCloseAction&) { mainClosed = true; };
    TAutomation ui;
    ui.WhenModal([&](TCustomForm*) {
        // Other's close comes first while the modal form is up and must be ignored, which is
        // checked by other staying visible.
        ui.Backend().CloseRequest(static_cast<HeadlessWindow*>(other->Window()));
        ui.Backend().CloseRequest(static_cast<HeadlessWindow*>(main->Window()));
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    // The handler is reset so that nothing later calls into this test's captured locals.
    SetStopRequestHandler({});
    EXPECT_TRUE(ui.Problems().empty()) << ui.Problems().front();
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(mainClosed);
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_TRUE(other->Visible());
}

TEST_F(Headless, CursorFollowsTheControlAndTheScreenOverride)
{
    TForm* f = MakeForm("F", 100, 100);
    auto* box = Make<TProbeBox>(f, "Box", Bounds(10, 10, 30, 30));
    box->SetCursor(crHandPoint);
    f->Show();
    TAutomation ui;
    ui.MoveTo(box, TPoint{5, 5});
    EXPECT_EQ(ui.Backend().CurrentCursor(), crHandPoint);
    ui.MoveTo(f, TPoint{80, 80});
    EXPECT_EQ(ui.Backend().CurrentCursor(), crArrow);
    // Once Screen's cursor is set, it wins over the control's own cursor under the pointer.
    Screen()->SetCursor(crHourGlass);
    ui.MoveTo(box, TPoint{6, 6});
    EXPECT_EQ(ui.Backend().CurrentCursor(), crHourGlass);
    TCursor custom = Screen()->RegisterCursor("SMURIGHTARROW");
    EXPECT_GT(custom, 0);
    EXPECT_EQ(Screen()->CursorResource(custom), "SMURIGHTARROW");
    // Registering the same resource name again returns the id it got the first time.
    EXPECT_EQ(Screen()->RegisterCursor("SMURIGHTARROW"), custom);
}

}  // namespace

namespace {

TEST_F(Headless, ControlSnapshotsAndTypedLineBreaks)
{
    TForm* f = MakeForm("F", 100, 80);
    auto* panel = Make<TProbePanel>(f, "P", Bounds(10, 10, 50, 40));
    panel->SetColor(clWhite);
    // The box spans x 40..60 and y 30..50 inside a 50 by 40 panel, so only 10 by 10 of it is
    // visible, and the snapshot is clipped to that.
    auto* box = Make<TProbeBox>(panel, "Box", Bounds(40, 30, 20, 20));  // partly outside P
    box->SetColor(clRed);
    panel->SetTabStop(true);
    panel->wantChars = true;
    std::u16string typed;
    panel->OnKeyPress = [&](TObject*, char16_t& c) { typed.push_back(c); };
    f->Show();
    TAutomation ui;
    TBitmap shot = ui.Snapshot(static_cast<TControl*>(box));
    EXPECT_EQ(shot.Width(), 10);
    EXPECT_EQ(shot.Height(), 10);
    EXPECT_EQ(shot.GetPixel(0, 0), ColorToRgbValue(clRed));
    ui.TypeText("a\r\nb\nc\r");
    // CR LF, a lone LF and a lone CR each arrive as a single '\r', so three line breaks give three
    // characters.
    EXPECT_EQ(typed, u"a\rb\rc\r");
    box->Hide();
    EXPECT_EQ(ui.Snapshot(static_cast<TControl*>(box)).Width(), 0);
    // A hidden control gives an empty snapshot, and this is the one problem expected.
    EXPECT_EQ(ui.Problems().size(), 1u);
}

}  // namespace

namespace {

TEST_F(Headless, ADialogItsActionLeavesOpenIsCancelledAfterAWhile)
{
    MakeForm("Main", 100, 100)->Show();
    TForm* dialog = MakeForm("Dialog", 80, 60);
    auto* edit = Make<TProbePanel>(dialog, "Edit", Bounds(0, 0, 50, 20));
    edit->SetTabStop(true);
    const std::string left = "modal form Dialog still open after its action";
    const struct {
        const char* what;
        std::function<void()> action;
        std::vector<std::string> problems;
    } cases[] = {
        {"an action that throws before it closes the dialog",
            [] { throw std::runtime_error("cannot save the snapshot"); },
            {"the action for a modal form threw: cannot save the snapshot", left}},
        {"a blinking caret keeps virtual time running for ever",
            [&] {
                CreateCaret(edit->Handle(), 1, 10);
                ShowCaret(edit->Handle());
            },
            {left}},
    };
    // ShowModal must return mrCancel when the action leaves the dialog open, whether it throws or
    // a blinking caret keeps virtual time running. Problems lists the reasons in order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh TAutomation for each case, so each case's problems start empty.
        TAutomation ui;
        ui.WhenModal([&](TCustomForm*) { c.action(); });
        EXPECT_EQ(dialog->ShowModal(), mrCancel);
        EXPECT_EQ(ui.Problems(), c.problems);
    }
}

// A present copies the dirty rectangles only, and puts back what the caret inverted.
TEST(HeadlessPresent, CopiesDirtyRectanglesAndMovesTheCaret)
{
    // A HeadlessWindow with no form behind it, so Present can be tested directly.
    HeadlessWindow win(nullptr, TRect{0, 0, 40, 30}, TWindowFlags{}, "W");
    TBitmap surface(40, 30, pf32bit);
    surface.Canvas()->Brush().SetColor(clWhite);
    surface.Canvas()->FillRect(Rect(0, 0, 40, 30));
    // The caret rectangle is inverted on the presented copy, so white under it becomes black.
    win.Present(surface, {Rect(0, 0, 40, 30)}, TCaretOverlay{true, Rect(2, 2, 4, 10)});
    EXPECT_EQ(win.Presented().GetPixel(3, 5), RGB(0, 0, 0));  // under the caret

    surface.SetPixel(20, 20, RGB(255, 0, 0));  // changed but not reported
    surface.SetPixel(30, 5, RGB(0, 255, 0));
    // Only the reported rectangle x 28..40 is copied, so (30,5) turns green while (20,20) stays
    // white. The old caret spot is restored and the new one at x 10..12 is inverted.
    win.Present(surface, {Rect(28, 0, 40, 10)}, TCaretOverlay{true, Rect(10, 2, 12, 10)});
    EXPECT_EQ(win.Presented().GetPixel(30, 5), RGB(0, 255, 0));
    EXPECT_EQ(win.Presented().GetPixel(20, 20), RGB(255, 255, 255));
    EXPECT_EQ(win.Presented().GetPixel(3, 5), RGB(255, 255, 255));  // old caret place
    EXPECT_EQ(win.Presented().GetPixel(11, 5), RGB(0, 0, 0));

    TBitmap larger(50, 30, pf32bit);  // a new size shows the whole surface
    // A surface of another size is copied whole, even with no dirty rectangle.
    win.Present(larger, {}, TCaretOverlay{});
    EXPECT_EQ(win.Presented().Width(), 50);
}

}  // namespace
