/*
 * Tests for controls and forms on the headless backend, through the UiTest fixture. They cover
 * alignment, anchors and frames, the paint pass and which controls it repaints, input routing for
 * mouse, keys and focus, docking and reparenting, hit-test driven moves, and inherited font and
 * colour. TAutomation drives input and takes snapshots, and Settle runs pending work so its
 * effects can be checked. Probe controls append lines such as "paint X" or "enter X" to the
 * fixture's log, which each test clears just before the step it compares. The second group uses a
 * self-painting windowed control and the GetDC family to check what reaches the surface that the
 * form's window presents.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/graphics/Canvas.h"

namespace {

using Controls = UiTest;

TEST_F(Controls, AlignmentFillsTheClientAreaInOrderAndFollowsResizes)
{
    TForm* f = MakeForm("F", 200, 100);
    auto* top = Make<TProbePanel>(f, "Top", Bounds(0, 0, 10, 20));
    auto* bottom = Make<TProbePanel>(f, "Bottom", Bounds(0, 0, 10, 10));
    auto* left = Make<TProbePanel>(f, "Left", Bounds(0, 0, 30, 10));
    auto* right = Make<TProbePanel>(f, "Right", Bounds(0, 0, 40, 10));
    auto* client = Make<TProbePanel>(f, "Client", Bounds(0, 0, 1, 1));
    auto* top2 = Make<TProbePanel>(f, "Top2", Bounds(0, 50, 10, 5));  // below Top by position
    // The aligns are set in an order unlike the expected layout, so the result must come from
    // align kind and position, not from the order of SetAlign calls.
    client->SetAlign(alClient);
    right->SetAlign(alRight);
    left->SetAlign(alLeft);
    bottom->SetAlign(alBottom);
    top2->SetAlign(alTop);
    top->SetAlign(alTop);
    // Tops take the full width in the order of their top edges. Bottom takes the lowest 10 rows.
    // Left and right get the height that remains, 100-20-5-10 = 65, and the client gets the rest
    // of the width, 200-30-40 = 130.
    struct Case {
        TControl* c;
        TRect want;
    } cases[] = {
        {top, Bounds(0, 0, 200, 20)},
        {top2, Bounds(0, 20, 200, 5)},
        {bottom, Bounds(0, 90, 200, 10)},
        {left, Bounds(0, 25, 30, 65)},
        {right, Bounds(160, 25, 40, 65)},
        {client, Bounds(30, 25, 130, 65)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.c->BoundsRect(), c.want) << c.c->Name();
    // At 300x150 the client grows to 300-70 = 230 wide and 150-35 = 115 high, and the bottom moves
    // to y 140.
    f->SetBounds(0, 0, 300, 150);
    EXPECT_EQ(client->BoundsRect(), Bounds(30, 25, 230, 115));
    EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 140, 300, 10));
    // A hidden aligned control gives its room back.
    left->Hide();
    // The client now starts at x 0 and reaches the right control: 300-40 = 260.
    EXPECT_EQ(client->BoundsRect(), Bounds(0, 25, 260, 115));
    EXPECT_EQ(f->CheckConsistency(), "");
}

TEST_F(Controls, AnchorsKeepDistancesToTheRightAndBottom)
{
    TForm* f = MakeForm("F", 200, 100);
    auto* stretch = Make<TProbePanel>(f, "Stretch", Bounds(10, 10, 100, 20));
    auto* corner = Make<TProbePanel>(f, "Corner", Bounds(170, 80, 20, 10));
    stretch->SetAnchors(akLeft | akTop | akRight);
    corner->SetAnchors(akRight | akBottom);
    // The form grows by 50 and 30. Stretch, anchored on both sides, widens from 100 to 150. Corner
    // keeps its right and bottom distances and moves from 170,80 to 220,110.
    f->SetBounds(0, 0, 250, 130);
    EXPECT_EQ(stretch->BoundsRect(), Bounds(10, 10, 150, 20));
    EXPECT_EQ(corner->BoundsRect(), Bounds(220, 110, 20, 10));
}

TEST_F(Controls, NonClientBordersShrinkTheClientArea)
{
    TForm* f = MakeForm("F", 200, 100);
    // Client sizes of a 50x40 panel. WS_BORDER takes 1 pixel a side and WS_EX_CLIENTEDGE takes 2,
    // so both together take 3. A vertical scroll bar takes kScrollBarSize more from the width.
    struct Case {
        uint32_t style, exStyle;
        TRect client;
    } cases[] = {
        {0, 0, {0, 0, 50, 40}},
        {WS_BORDER, 0, {0, 0, 48, 38}},
        {0, WS_EX_CLIENTEDGE, {0, 0, 46, 36}},
        {WS_BORDER | WS_VSCROLL, WS_EX_CLIENTEDGE, {0, 0, 44 - kScrollBarSize, 34}},
    };
    for (const auto& c : cases) {
        auto* p = Make<TProbePanel>(f, "", Bounds(0, 0, 50, 40));
        p->SetWindowStyle(p->WindowStyle() | c.style);
        p->SetWindowExStyle(p->WindowExStyle() | c.exStyle);
        EXPECT_EQ(p->ClientRect(), c.client) << c.style << " " << c.exStyle;
        // Deleted so that each case starts from a panel with no style bits added.
        delete p;
    }
}

TEST_F(Controls, TopLevelFormFramesFollowTheBorderStyle)
{
    // Client sizes of a 200x100 window. bsNone keeps all of it; single, dialog and tool frames
    // take 3 pixels a side, and sizeable takes 4. Each frame with a caption also loses that
    // caption's height.
    struct Case {
        TBorderStyle border;
        int clientW, clientH;
    } cases[] = {
        {bsNone, 200, 100},
        {bsSingle, 200 - 6, 100 - 6 - kCaptionHeight},
        {bsSizeable, 200 - 8, 100 - 8 - kCaptionHeight},
        {bsDialog, 200 - 6, 100 - 6 - kCaptionHeight},
        {bsToolWindow, 200 - 6, 100 - 6 - kToolCaptionHeight},
    };
    for (const auto& c : cases) {
        TForm* f = MakeForm("", 200, 100, c.border);
        EXPECT_EQ(f->ClientWidth(), c.clientW) << c.border;
        EXPECT_EQ(f->ClientHeight(), c.clientH) << c.border;
        delete f;
    }
    // Taking the caption bits out of the style leaves the client as tall as the window.
    TForm* f = MakeForm("", 200, 100, bsSingle);
    // The style is changed on the handle directly, not through the form, and the client height
    // still follows.
    SetWindowLong(f->Handle(), GWL_STYLE,
        GetWindowLong(f->Handle(), GWL_STYLE) & static_cast<int32_t>(0xFF3FFFFF));
    EXPECT_EQ(f->ClientHeight(), 100);
}

TEST_F(Controls, PaintingGoesParentFirstThenChildrenInZOrder)
{
    TForm* f = MakeForm("F", 100, 80);
    auto* panel = Make<TProbePanel>(f, "Panel", Bounds(0, 0, 100, 80), &log);
    panel->SetColor(clWhite);
    auto* a = Make<TProbeBox>(panel, "A", Bounds(10, 10, 40, 40), &log);
    auto* b = Make<TProbeBox>(panel, "B", Bounds(30, 30, 40, 40), &log);
    auto* w = Make<TProbePanel>(panel, "W", Bounds(60, 5, 30, 20), &log);
    a->SetColor(clRed);
    b->SetColor(clBlue);
    w->SetColor(clLime);
    f->Show();
    TAutomation ui;
    log.clear();
    TBitmap shot = ui.Snapshot(f);
    ASSERT_EQ(shot.Width(), 100);
    EXPECT_EQ(shot.GetPixel(35, 35), ColorToRgbValue(clBlue));  // B above A where they overlap
    EXPECT_EQ(shot.GetPixel(15, 15), ColorToRgbValue(clRed));
    EXPECT_EQ(shot.GetPixel(65, 10), ColorToRgbValue(clLime));  // windowed child above graphic ones
    EXPECT_EQ(shot.GetPixel(95, 75), ColorToRgbValue(clWhite));
    // A now lies above B in z-order, so their overlap shows red.
    a->BringToFront();
    shot = ui.Snapshot(f);
    EXPECT_EQ(shot.GetPixel(35, 35), ColorToRgbValue(clRed));
    // Only what was invalidated is repainted, parent first.
    log.clear();
    // W does not overlap A and is not repainted. The panel paints before its graphic children, and
    // B before A because A is now on top.
    a->Invalidate();
    ui.Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"paint Panel", "paint B", "paint A"}));
}

// An opaque graphic control that covers what is invalid, with nothing over it there, is
// all that area shows: it is painted alone, and the picture is the whole pass's. So is a
// window with what it holds.
TEST_F(Controls, AnOpaqueControlCoveringTheInvalidAreaIsPaintedAlone)
{
    TForm* f = MakeForm("F", 100, 80);
    auto* panel = Make<TProbePanel>(f, "Panel", Bounds(0, 0, 100, 80), &log);
    panel->SetColor(clWhite);
    auto* strip = Make<TProbeBox>(panel, "Strip", Bounds(0, 0, 100, 20), &log);
    strip->SetColor(clNavy);
    // csOpaque declares that the box fills its whole bounds.
    strip->SetControlStyle(strip->ControlStyle() | csOpaque);
    auto* clear = Make<TProbeBox>(panel, "Clear", Bounds(0, 40, 50, 20), &log);
    clear->SetColor(clRed);
    auto* w = Make<TProbePanel>(panel, "W", Bounds(60, 30, 30, 20), &log);
    w->SetColor(clLime);
    f->Show();
    TAutomation ui;
    ui.Settle();
    log.clear();
    strip->Invalidate();
    ui.Settle();
    // Neither the panel nor W is painted: the strip is opaque, covers the invalid area and has
    // nothing above it there.
    EXPECT_EQ(log, (std::vector<std::string>{"paint Strip"}));
    const TBitmap alone = ui.Snapshot(f);
    // A full repaint compared pixel by pixel shows that painting the strip alone gave the same
    // picture as the whole pass.
    f->Invalidate();
    ui.Settle();
    const TBitmap whole = ui.Snapshot(f);
    int differ = 0;
    for (int y = 0; y < whole.Height(); ++y)
        for (int x = 0; x < whole.Width(); ++x)
            differ += alone.GetPixel(x, y) != whole.GetPixel(x, y);
    EXPECT_EQ(differ, 0);

    // Not opaque, or with a windowed control over part of it: the whole pass.
    log.clear();
    clear->Invalidate();
    ui.Settle();
    // Clear is not opaque, so the panel is painted under it first.
    EXPECT_EQ(log, (std::vector<std::string>{"paint Panel", "paint Clear"}));
    // W now spans y 10 to 30 and overlaps the strip (y 0 to 20), which rules out painting the
    // strip alone.
    w->SetBounds(60, 10, 30, 20);
    ui.Settle();
    log.clear();
    strip->Invalidate();
    ui.Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"paint Panel", "paint Strip", "paint W"}));
    // The strip's repaint does not cover W where the two overlap.
    EXPECT_EQ(ui.Snapshot(f).GetPixel(70, 15), ColorToRgbValue(clLime));

    // A window paints its own background: what lies within it is painted with it alone,
    // its graphic children included.
    auto* inner = Make<TProbeBox>(w, "Inner", Bounds(2, 2, 10, 10), &log);
    inner->SetColor(clRed);
    ui.Settle();
    log.clear();
    w->Invalidate();
    ui.Settle();
    // Neither the panel nor the form paints here: W's own background covers its area, and Inner is
    // the graphic child painted with it.
    EXPECT_EQ(log, (std::vector<std::string>{"paint W", "paint Inner"}));
    // Inner at 2,2 in W, which sits at 60,10, covers form pixels 62 to 72 across and 12 to 22
    // down. So 63,13 is red, while 80,25 lies in W outside Inner and is lime.
    EXPECT_EQ(ui.Snapshot(f).GetPixel(63, 13), ColorToRgbValue(clRed));
    EXPECT_EQ(ui.Snapshot(f).GetPixel(80, 25), ColorToRgbValue(clLime));
}

TEST_F(Controls, PaintMessageWithAContextPaintsIntoIt)
{
    TForm* f = MakeForm("F", 60, 40);
    auto* panel = Make<TProbePanel>(f, "Panel", Bounds(0, 0, 60, 40));
    panel->SetColor(clYellow);
    auto* box = Make<TProbeBox>(panel, "Box", Bounds(5, 5, 10, 10));
    box->SetColor(clRed);
    TBitmap other(20, 20, pf32bit);
    TCanvas dc(&other);
    // Shifts the origin so that the panel's client point 5,5 lands at bitmap point 0,0.
    dc.SetViewportOrg(TPoint{-5, -5});
    // A canvas passed in WParam makes WM_PAINT draw into it rather than into the form's surface.
    panel->Perform(WM_PAINT, reinterpret_cast<WPARAM>(&dc), 0);
    EXPECT_EQ(other.GetPixel(0, 0), ColorToRgbValue(clRed));  // the box at (5,5) lands at 0,0
    // Bitmap 15,15 is panel 20,20, which lies outside the box (5 to 15), so it shows the panel
    // colour.
    EXPECT_EQ(other.GetPixel(15, 15), ColorToRgbValue(clYellow));
}

TEST_F(Controls, DrawingOutsidePaintGoesToTheRetainedSurfaceAndIsPresented)
{
    TForm* f = MakeForm("F", 60, 40);
    auto* box = Make<TProbeBox>(f, "Box", Bounds(10, 10, 20, 20));
    box->SetColor(clWhite);
    f->Show();
    TAutomation ui;
    ui.Settle();
    auto* win = static_cast<HeadlessWindow*>(f->Window());
    int presents = win->PresentCount();
    // Drawing on the canvas outside a paint pass goes to the retained surface, offset to the box
    // and clipped to it.
    TCanvas* c = box->Canvas();
    c->Brush().SetColor(clRed);
    c->FillRect(TRect{-5, -5, 5, 5});  // clipped to the box
    ui.Settle();
    // A present must follow, or the drawing would never reach the window.
    EXPECT_GT(win->PresentCount(), presents);
    // Box point 0,0 is form point 10,10. Form point 9,9 lies outside the box and keeps the form's
    // face colour.
    EXPECT_EQ(win->Presented().GetPixel(10, 10), ColorToRgbValue(clRed));
    EXPECT_EQ(win->Presented().GetPixel(9, 9), ColorToRgbValue(clBtnFace));
}

TEST_F(Controls, EnterLeaveCaptureAndClickOnlyWhenReleasedInside)
{
    TForm* f = MakeForm("F", 100, 60);
    auto* panel = Make<TProbePanel>(f, "Panel", Bounds(0, 0, 100, 60), &log);
    auto* box = Make<TProbeBox>(panel, "Box", Bounds(10, 10, 20, 20), &log);
    int clicks = 0;
    std::vector<std::string> mouse;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        mouse.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
    f->Show();
    TAutomation ui;
    ui.Settle();
    log.clear();
    // Moving from panel to box to panel leaves the panel before entering the box, and leaves the
    // box before entering the panel again.
    ui.MoveTo(panel, TPoint{50, 50});
    ui.MoveTo(box, TPoint{5, 5});
    ui.MoveTo(panel, TPoint{60, 40});
    EXPECT_EQ(log,
        (std::vector<std::string>{
            "enter Panel", "leave Panel", "enter Box", "leave Box", "enter Panel"}));
    ui.ClickAt(box, TPoint{5, 5});
    EXPECT_EQ(clicks, 1);
    // Pressed inside, released outside: the box keeps the mouse and hears the release, but no click.
    ui.Press(box, TPoint{5, 5});
    EXPECT_EQ(GetCaptureControl(), box);
    // Panel point 80,50 arrives as 70,40 in the box's client coordinates (the box sits at 10,10),
    // because the release goes to the control that holds the capture.
    ui.Release(panel, TPoint{80, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(mouse.back(), "up 70,40");
    EXPECT_EQ(GetCaptureControl(), nullptr);
    // A disabled control lets the click through to its parent.
    int panelClicks = 0;
    panel->OnClick = [&](TObject*) { ++panelClicks; };
    box->SetEnabled(false);
    ui.ClickAt(box, TPoint{5, 5});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(panelClicks, 1);
}

TEST_F(Controls, DoubleClickWithinTimeAndDistance)
{
    TForm* f = MakeForm("F", 100, 60);
    auto* box = Make<TProbeBox>(f, "Box", Bounds(10, 10, 40, 40));
    int dbl = 0, clicks = 0;
    box->OnDblClick = [&](TObject*) { ++dbl; };
    box->OnClick = [&](TObject*) { ++clicks; };
    f->Show();
    TAutomation ui;
    ui.ClickAt(box, TPoint{5, 5});
    // The second click is 2 pixels away and within the time, so it makes a double click.
    ui.ClickAt(box, TPoint{7, 7});
    EXPECT_EQ(dbl, 1);
    // With auto-advance off, only Advance moves the clock, so the gap is exactly kDoubleClickMs +
    // 1, one past the limit, and no pair is formed.
    clock->SetAutoAdvance(false);
    ui.ClickAt(box, TPoint{5, 5});
    clock->Advance(kDoubleClickMs + 1);
    ui.ClickAt(box, TPoint{5, 5});
    EXPECT_EQ(dbl, 1);
    // Within the time, but one pixel beyond kDoubleClickDistance from the previous click, so no
    // pair is formed either.
    ui.ClickAt(box, TPoint{5 + kDoubleClickDistance + 1, 5});
    EXPECT_EQ(dbl, 1);
    // OnClick fires on every one of the five ClickAt calls, including the one that made the double
    // click.
    EXPECT_EQ(clicks, 5);
}

TEST_F(Controls, TabMovesFocusInTabOrderWithEnterAndExit)
{
    TForm* f = MakeForm("F", 200, 100);
    auto* a = Make<TProbePanel>(f, "A", Bounds(0, 0, 50, 20), &log);
    auto* group = Make<TProbePanel>(f, "G", Bounds(0, 30, 200, 70), &log);
    auto* b = Make<TProbePanel>(group, "B", Bounds(0, 0, 50, 20), &log);
    auto* c = Make<TProbePanel>(group, "C", Bounds(60, 0, 50, 20), &log);
    for (TWinControl* w :
        {static_cast<TWinControl*>(a), static_cast<TWinControl*>(b), static_cast<TWinControl*>(c)})
        w->SetTabStop(true);
    // C comes first inside G, even though it was created after B.
    c->SetTabOrder(0);  // C before B inside the group
    f->Show();
    TAutomation ui;
    ui.Settle();
    EXPECT_TRUE(a->Focused());  // the first tab stop takes the focus on show
    log.clear();
    ui.PressKey(VK_TAB);
    EXPECT_TRUE(c->Focused());
    // The window messages (kill, then set) come before the component messages. Exit leaves A, and
    // enter goes to G before C, from the outside in.
    EXPECT_EQ(log,
        (std::vector<std::string>{
            "killfocus A", "setfocus C", "cm_exit A", "cm_enter G", "cm_enter C"}));
    ui.PressKey(VK_TAB);
    EXPECT_TRUE(b->Focused());
    ui.PressKey(VK_TAB);
    EXPECT_TRUE(a->Focused());  // wraps around
    // Shift+Tab from A goes backwards and wraps to B, the last in tab order.
    ui.PressKey(VK_TAB, ssShift);
    EXPECT_TRUE(b->Focused());
    c->Hide();
    ui.PressKey(VK_TAB);
    EXPECT_TRUE(a->Focused());  // hidden C is skipped
    // A hidden control refuses the focus with an exception.
    EXPECT_THROW(c->SetFocus(), EInvalidOperation);
}

TEST_F(Controls, DialogKeysAndCharsGoToTheFormAndItsChildren)
{
    TForm* f = MakeForm("F", 200, 100);
    auto* edit = Make<TProbePanel>(f, "Edit", Bounds(0, 0, 50, 20), &log);
    auto* okButton = Make<TProbePanel>(f, "Ok", Bounds(0, 30, 50, 20), &log);
    edit->SetTabStop(true);
    // The Ok probe answers VK_RETURN as a dialog key and 'o' as its mnemonic.
    okButton->dialogKeyAnswer = VK_RETURN;
    okButton->dialogChar = u'o';
    std::u16string typed;
    std::vector<uint16_t> downs;
    edit->OnKeyPress = [&](TObject*, char16_t& ch) { typed.push_back(ch); };
    edit->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { downs.push_back(key); };
    f->Show();
    TAutomation ui;
    ui.Settle();
    ASSERT_TRUE(edit->Focused());
    // The edit does not want Enter: the form's children hear it as a dialog key.
    log.clear();
    ui.PressKey(VK_RETURN);
    EXPECT_EQ(log, (std::vector<std::string>{"dialogkey Ok"}));
    EXPECT_TRUE(typed.empty());
    // Characters: with no DLGC_WANTCHARS a mnemonic answers first; else they are typed.
    log.clear();
    ui.TypeText("o");
    EXPECT_EQ(log, (std::vector<std::string>{"dialogchar Ok"}));
    // The edit now claims characters, so typed text, including non-ASCII, reaches its OnKeyPress
    // instead of becoming a mnemonic.
    edit->wantChars = true;
    ui.TypeText("o바");
    EXPECT_EQ(typed, u"o바");
    // Alt+letter is always a dialog character.
    log.clear();
    ui.PressKey('O', ssAlt);
    EXPECT_EQ(log, (std::vector<std::string>{"dialogchar Ok"}));
    // Ctrl+letter reaches the control as key down and control character.
    typed.clear();
    ui.PressKey('C', ssCtrl);
    // Ctrl+C arrives as control character 3, and the key down still reports 'C'.
    EXPECT_EQ(typed, std::u16string(1, char16_t(3)));
    EXPECT_EQ(downs.back(), uint16_t('C'));
}

TEST_F(Controls, KeyPreviewLetsTheFormSeeKeysFirst)
{
    TForm* f = MakeForm("F", 200, 100);
    auto* edit = Make<TProbePanel>(f, "Edit", Bounds(0, 0, 50, 20));
    edit->SetTabStop(true);
    edit->wantChars = true;
    std::string seen;
    f->SetKeyPreview(true);
    f->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        seen += "form ";
        // Zeroing the key in the form's preview stops it there. F2 reaches both the form and the
        // edit; F5 reaches only the form.
        if (key == VK_F5) key = 0;
    };
    edit->OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { seen += "edit "; };
    f->Show();
    TAutomation ui;
    ui.PressKey(VK_F2);
    ui.PressKey(VK_F5);
    EXPECT_EQ(seen, "form edit form ");
}

TEST_F(Controls, ReparentingKeepsEventsAndDockedFormsPaintInTheirHost)
{
    TForm* host = MakeForm("Host", 200, 150);
    auto* site = Make<TProbePanel>(host, "Site", Bounds(0, 0, 200, 150));
    site->SetColor(clWhite);
    TForm* guest = MakeForm("Guest", 100, 80);
    guest->SetColor(clYellow);
    auto* box = Make<TProbeBox>(guest, "Box", Bounds(10, 10, 20, 20));
    box->SetColor(clRed);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    int shows = 0;
    guest->OnShow = [&](TObject*) { ++shows; };
    host->Show();
    guest->Show();
    TAutomation ui;
    ASSERT_NE(guest->Window(), nullptr);
    // Docking drops the guest's own window, and the guest is painted inside the host from then on.
    guest->ManualDock(site, nullptr, alClient);
    EXPECT_EQ(guest->Window(), nullptr);
    EXPECT_EQ(guest->HostDockSite(), site);
    // alClient makes the guest fill the site's 200x150.
    EXPECT_EQ(guest->BoundsRect(), Bounds(0, 0, 200, 150));
    TBitmap shot = ui.Snapshot(host);
    EXPECT_EQ(shot.GetPixel(15, 15), ColorToRgbValue(clRed));
    // 150,100 lies outside the box and shows the guest's own colour.
    EXPECT_EQ(shot.GetPixel(150, 100), ColorToRgbValue(clYellow));
    ui.Click(ui.Find("Guest.Box"));
    EXPECT_EQ(clicks, 1);
    // Hidden and shown again in the host, then floated with a window of its own.
    guest->Hide();
    EXPECT_EQ(ui.Snapshot(host).GetPixel(150, 100), ColorToRgbValue(clWhite));
    guest->Show();
    // Both Show calls fire OnShow, the one while docked included.
    EXPECT_EQ(shows, 2);
    // Floating gives the guest a window again, with its client at the requested bounds.
    guest->ManualFloat(Bounds(300, 300, 100, 80));
    ASSERT_NE(guest->Window(), nullptr);
    EXPECT_EQ(
        static_cast<HeadlessWindow*>(guest->Window())->ClientBounds(), Bounds(300, 300, 100, 80));
    // Box 0,0 is guest 10,10, which is screen 310,310.
    EXPECT_EQ(box->ClientToScreen(TPoint{0, 0}), (TPoint{310, 310}));
    EXPECT_TRUE(ui.Problems().empty());
    EXPECT_EQ(site->ControlCount(), 0);
    ui.Click(box);
    EXPECT_EQ(clicks, 2);
    // Parent and owner are separate: floating leaves the guest owning just its box.
    EXPECT_EQ(guest->ComponentCount(), 1);
    // A live control moved to another parent keeps its handler.
    box->SetParent(site);
    ui.Click(box);
    EXPECT_EQ(clicks, 3);
}

TEST_F(Controls, HitTestCodesMoveAndSizeControlsAndForms)
{
    class TMover : public TProbePanel {
    public:
        using TProbePanel::TProbePanel;
        // TMover answers WM_NCHITTEST with `code` itself, so the tests choose the hit-test result.
        int code = HTCAPTION;

    protected:
        void Dispatch(TMessage& m) override
        {
            if (m.Msg == WM_NCHITTEST) {
                m.Result = code;
                return;
            }
            TProbePanel::Dispatch(m);
        }
    };
    TForm* f = MakeForm("F", 300, 200);
    auto* handle = new TMover(f);
    handle->SetBounds(10, 10, 50, 30);
    handle->SetParent(f);
    f->Show();
    TAutomation ui;
    // A caption drag by 20,10 moves the control from 10,10 to 30,20 and keeps its size.
    ui.Drag(handle, TPoint{5, 5}, TPoint{25, 15});
    EXPECT_EQ(handle->BoundsRect(), Bounds(30, 20, 50, 30));
    handle->code = HTBOTTOMRIGHT;
    // A bottom-right drag by 10,20 grows it to 60x50 and leaves its top-left corner fixed.
    ui.Drag(handle, TPoint{45, 25}, TPoint{55, 45});
    EXPECT_EQ(handle->BoundsRect(), Bounds(30, 20, 60, 50));
    // A form whose client area answers HTCAPTION is dragged as a window.
    class TCaptionForm : public TForm {
    public:
        using TForm::TForm;

    protected:
        void Dispatch(TMessage& m) override
        {
            if (m.Msg == WM_NCHITTEST) {
                m.Result = HTCAPTION;
                return;
            }
            TForm::Dispatch(m);
        }
    };
    auto* g = new TCaptionForm(Application());
    // bsNone keeps the client the same as the window, so a drag by 20,30 from 400,400 lands at
    // 420,430 on both the form and its window.
    g->SetBorderStyle(bsNone);
    g->SetBounds(400, 400, 80, 60);
    g->Show();
    ui.Drag(g, TPoint{10, 10}, TPoint{30, 40});
    EXPECT_EQ(g->Left(), 420);
    EXPECT_EQ(g->Top(), 430);
    EXPECT_EQ(static_cast<HeadlessWindow*>(g->Window())->ClientBounds(), Bounds(420, 430, 80, 60));
}

TEST_F(Controls, WindowProcCanBeHookedAndRestored)
{
    TForm* f = MakeForm("F", 100, 100);
    auto* p = Make<TProbePanel>(f, "P", Bounds(0, 0, 10, 10));
    // The original handler is kept so the hook can pass each message on, and so it can be put back
    // later.
    auto saved = p->WindowProc;
    std::vector<uint32_t> seen;
    p->WindowProc = [&](TMessage& m) {
        seen.push_back(m.Msg);
        saved(m);
    };
    p->SetText("x");
    p->Perform(WM_USER + 2, 1, 2);
    // SetText sends CM_TEXTCHANGED through WindowProc, so the hook sees it.
    EXPECT_EQ(seen, (std::vector<uint32_t>{CM_TEXTCHANGED, WM_USER + 2}));
    // SendMessage to the handle also goes through the hook, as the third entry in `seen`. The
    // probe answers 0.
    EXPECT_EQ(SendMessage(p->Handle(), WM_GETDLGCODE, 0, 0), 0);
    p->WindowProc = saved;
    p->Perform(WM_USER);
    // With the saved handler back in place, WM_USER is not recorded, so `seen` stays at three.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Controls, FontAndColourFlowToChildrenThatFollowTheirParent)
{
    TForm* f = MakeForm("F", 100, 100);
    auto* p = Make<TProbePanel>(f, "P", Bounds(0, 0, 50, 50));
    auto* q = Make<TProbeBox>(p, "Q", Bounds(0, 0, 10, 10));
    // q now follows p's colour. It follows p's font without being asked, as the next check shows.
    q->SetParentColor(true);
    p->Font().SetName("Arial");
    p->Font().SetHeight(-13);
    p->SetColor(clRed);
    EXPECT_EQ(q->Font().Name(), "Arial");
    EXPECT_EQ(q->Color(), clRed);
    q->Font().SetHeight(-20);  // its own font from now on
    EXPECT_FALSE(q->ParentFont());
    // Once q has its own font, changes to p's font no longer reach it.
    p->Font().SetName("Impact");
    EXPECT_EQ(q->Font().Name(), "Arial");
}

}  // namespace

namespace {

// Paints itself the way a control with its own WM_PAINT does: BeginPaint when the
// message has no context, the given context otherwise.
class TSelfPainter : public TWinControl {
public:
    TSelfPainter(TComponent* owner, std::vector<std::string>* log) : TWinControl(owner), log_(log)
    { }
    std::vector<TRect> painted;

protected:
    // Without a context it calls BeginPaint and records ps.rcPaint, and it must pair that with
    // EndPaint. With a context it records a {-1,-1,-1,-1} marker instead and does not end a paint
    // it did not begin.
    void Dispatch(TMessage& m) override
    {
        if (m.Msg != WM_PAINT) return TWinControl::Dispatch(m);
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        PAINTSTRUCT ps;
        if (!dc) dc = BeginPaint(Handle(), ps);
        TRect box;
        dc->GetClipBox(box);
        painted.push_back(m.WParam ? TRect{-1, -1, -1, -1} : ps.rcPaint);
        dc->FillRect(ClientRect(), CreateSolidBrush(RGB(0, 128, 0)));
        if (!m.WParam) EndPaint(Handle(), ps);
        (void)log_;
    }

private:
    std::vector<std::string>* log_;
};

TEST_F(Controls, WindowedPaintUsesBeginPaintWithTheUpdateArea)
{
    TForm* f = MakeForm("F", 100, 60);
    auto* p = Make<TSelfPainter>(f, "P", Bounds(10, 10, 40, 30));
    f->Show();
    TAutomation ui;
    TBitmap shot = ui.Snapshot(f);
    EXPECT_EQ(shot.GetPixel(20, 20), RGB(0, 128, 0));
    ASSERT_FALSE(p->painted.empty());
    // The first paint's update area is the whole 40x30 client.
    EXPECT_EQ(p->painted.back(), Bounds(0, 0, 40, 30));
    p->InvalidateRect(Bounds(5, 5, 10, 10));
    ui.Settle();
    // After an explicit invalidation, only that rectangle is reported as the update area.
    EXPECT_EQ(p->painted.back(), Bounds(5, 5, 10, 10));
    // Outside a pass BeginPaint draws nothing and the message paints what is invalid.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(p->Handle(), ps);
    EXPECT_TRUE(ps.rcPaint.IsEmpty());
    dc->FillRect(TRect{0, 0, 10, 10}, CreateSolidBrush(RGB(255, 0, 0)));
    EndPaint(p->Handle(), ps);
    // Scrolling leaves part of P invalid, so exactly one more WM_PAINT arrives. Form pixel 10,10
    // (P's 0,0) is still green, as the red fill made outside a pass never showed.
    ScrollWindow(p->Handle(), 0, -5, nullptr, nullptr);
    size_t before = p->painted.size();
    ui.Settle();
    EXPECT_EQ(p->painted.size(), before + 1);
    EXPECT_EQ(ui.Snapshot(f).GetPixel(10, 10), RGB(0, 128, 0));
}

TEST_F(Controls, GetDCDrawsIntoTheRetainedSurface)
{
    TForm* f = MakeForm("F", 100, 60);
    auto* p = Make<TProbePanel>(f, "P", Bounds(10, 10, 40, 30));
    p->SetColor(clWhite);
    f->Show();
    TAutomation ui;
    ui.Settle();
    HDC dc = GetDC(p->Handle());
    // DSTINVERT inverts what is already there, so P's white turns black. The fill is clipped to P,
    // so form pixel 9,9 keeps the face colour.
    dc->PatBlt(0, 0, 100, 100, DSTINVERT);  // clipped to P
    // A context from GetDC is released once with result 1; releasing it again returns 0.
    EXPECT_EQ(ReleaseDC(p->Handle(), dc), 1);
    ui.Settle();
    auto* win = static_cast<HeadlessWindow*>(f->Window());
    EXPECT_EQ(win->Presented().GetPixel(10, 10), RGB(0, 0, 0));
    EXPECT_EQ(win->Presented().GetPixel(9, 9), ColorToRgbValue(clBtnFace));
    EXPECT_EQ(ReleaseDC(p->Handle(), dc), 0);
    // Window 0 gives a screen context, usable here for measuring text.
    HDC screen = GetDC(0);
    EXPECT_GT(screen->TextWidth("W"), 0);
    ReleaseDC(0, screen);
}

TEST_F(Controls, GetWindowDCDrawsOverTheBorderAndNoFurther)
{
    TForm* f = MakeForm("F", 100, 60);
    auto* p = Make<TProbePanel>(f, "P", Bounds(10, 10, 40, 30));
    p->SetColor(clWhite);
    p->SetWindowStyle(p->WindowStyle() | WS_BORDER);
    f->Show();
    TAutomation ui;
    ui.Settle();
    // WS_BORDER takes 1 pixel a side, so the 40-wide panel has a 38-wide client.
    ASSERT_EQ(p->ClientWidth(), 38);
    HDC dc = GetWindowDC(p->Handle());
    // A window context starts at the border's top-left, which is form point 10,10.
    dc->FillRect(TRect{0, 0, 1, 1}, CreateSolidBrush(RGB(255, 0, 0)));  // the border's corner
    // The window is 40x30, so only the bottom-right pixel 39,29 (form 49,39) lies inside it. The
    // rest is clipped away, which leaves form 50,40 untouched.
    dc->FillRect(TRect{39, 29, 200, 200}, CreateSolidBrush(RGB(0, 0, 255)));
    ReleaseDC(p->Handle(), dc);
    ui.Settle();
    auto* win = static_cast<HeadlessWindow*>(f->Window());
    EXPECT_EQ(win->Presented().GetPixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(win->Presented().GetPixel(49, 39), RGB(0, 0, 255));
    EXPECT_EQ(win->Presented().GetPixel(50, 40), ColorToRgbValue(clBtnFace)) << "clipped";
}

}  // namespace
