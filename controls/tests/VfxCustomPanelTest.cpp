// The panel bases: background passed on to transparent children, the bevel panel's frame,
// alignment, re-creation and size grip, and what a user sees of them.
#include "controls/VfxCustomBevelPanel.h"

#include <gtest/gtest.h>

#include "FormBackground.h"
#include "SkinTestSupport.h"
#include "controls/VfxApplication.h"
#include "controls/VfxCustomStatusBar.h"
#include "controls/VfxLabel.h"
#include "platform/graphics/ImageCodecs.h"

namespace {

// Exposes BackUpdate and ShowDesignFrame and counts window re-creations.
class Panel : public TVfxCustomBevelPanel {
public:
    using TVfxCustomBevelPanel::TVfxCustomBevelPanel;
    int recreated = 0;
    using TVfxCustomBevelPanel::BackUpdate;
    using TVfxCustomBevelPanel::ShowDesignFrame;

protected:
    void Dispatch(TMessage& m) override
    {
        recreated += m.Msg == CM_RECREATEWND;
        TVfxCustomBevelPanel::Dispatch(m);
    }
};

struct VfxPanelTest : SkinTest {
    Panel* panel = nullptr;
    // The form is not shown here. Each test shows it after its own setup, so the first paint uses
    // that test's settings.
    void SetUp() override
    {
        SkinTest::SetUp();
        VfxResetApplicationForTests();
        panel = new Panel(form);
        panel->SetName("Panel");
        panel->SetParent(form);
        panel->SetBounds(20, 20, 100, 40);
    }
    void TearDown() override
    {
        SkinTest::TearDown();
        VfxResetApplicationForTests();
    }
    void RaisedLowered(TVfxBevel& bevel)  // two pixels: raised outer, lowered inner
    {
        bevel.SetStyleOuter(TVfxBevelStyle::bvRaised);
        bevel.SetStyleInner(TVfxBevelStyle::bvLowered);
    }
};

// At design time, with no bevel width and a custom bevel, a dashed black frame is drawn at the
// edge. A two-pixel bevel replaces it with its highlight.
TEST_F(VfxPanelTest, DesignFrameOnlyWhenNothingFramesThePanel)
{
    panel->SetComponentStateBits(csDesigning, true);
    form->Show();
    ui->Settle();
    EXPECT_TRUE(panel->ShowDesignFrame());
    EXPECT_EQ(At(panel, 0, 0), ColorToRgbValue(clBlack)) << "the dashed design frame";
    EXPECT_EQ(At(panel, 50, 20), ColorToRgbValue(clBtnFace));

    RaisedLowered(panel->Bevel());
    ASSERT_EQ(panel->Bevel().TotalWidth(), 2);
    ui->Settle();
    EXPECT_FALSE(panel->ShowDesignFrame());
    EXPECT_EQ(At(panel, 0, 0), ColorToRgbValue(clBtnHighlight)) << "the bevel instead";

    // Both styles go back to none, which returns the width to zero, so only bmWindows can explain
    // the missing design frame.
    RaisedLowered(panel->Bevel());
    panel->Bevel().SetStyleOuter(TVfxBevelStyle::bvNone);
    panel->Bevel().SetStyleInner(TVfxBevelStyle::bvNone);
    panel->Bevel().SetMode(bmWindows);
    EXPECT_FALSE(panel->ShowDesignFrame()) << "the window border frames it";
}

// Changes to the panel's own bevel re-create the window. A bevel handed over through BackUpdate, a
// change under RefreshOnly, and a change while loading do not re-create it.
TEST_F(VfxPanelTest, OwnBevelChangesRecreateTheWindowOtherChangesOnlyRepaint)
{
    form->Show();
    ui->Settle();
    panel->recreated = 0;
    panel->Bevel().SetWidthOuter(3);
    EXPECT_EQ(panel->recreated, 1);
    TVfxBevel faceBevel;
    panel->BackUpdate(&faceBevel);
    EXPECT_EQ(panel->recreated, 1);
    panel->SetRefreshOnly(true);
    panel->Bevel().SetWidthOuter(4);
    EXPECT_EQ(panel->recreated, 1);
    panel->SetRefreshOnly(false);
    panel->Perform(CM_VFXBEVELCHANGED);
    EXPECT_EQ(panel->recreated, 2) << "the own bevel has the windowed-owner flag";
    panel->SetComponentStateBits(csLoading, true);
    panel->Bevel().SetWidthOuter(5);
    panel->SetComponentStateBits(csLoading, false);
    EXPECT_EQ(panel->recreated, 2) << "nothing while loading";
}

// In bmWindows the bevel is 0 wide and the window style draws the border. The client edge takes 2
// pixels a side, so 100-4 gives 96. Ctl3D off swaps it for a 1-pixel WS_BORDER, giving 98. Custom
// mode removes the border again, giving 100.
TEST_F(VfxPanelTest, WindowsBevelIsTheWindowBorder)
{
    form->Show();
    ui->Settle();
    panel->Bevel().SetMode(bmWindows);
    EXPECT_EQ(panel->Bevel().TotalWidth(), 0);
    EXPECT_TRUE(panel->WindowExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_EQ(panel->ClientWidth(), 96);
    panel->SetCtl3D(false);
    EXPECT_FALSE(panel->WindowExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(panel->WindowStyle() & WS_BORDER);
    EXPECT_EQ(panel->ClientWidth(), 98);
    ui->Settle();
    // Client -1,-1 is the single border pixel outside the client area.
    EXPECT_EQ(At(panel, -1, -1), ColorToRgbValue(clWindowFrame));
    panel->Bevel().SetMode(bmCustom);
    EXPECT_FALSE(panel->WindowStyle() & WS_BORDER);
    EXPECT_EQ(panel->ClientWidth(), 100);
}

// With a two-pixel bevel, the alClient child fills 2 to 98 by 2 to 38. The 16-pixel grip sits in
// the inner corner: 98-16 gives 82 and 38-16 gives 22. Hits one pixel left of or above that corner
// are client.
TEST_F(VfxPanelTest, ChildrenAlignInsideTheBevelAndTheGripSitsInItsCorner)
{
    RaisedLowered(panel->Bevel());
    auto* child = new TVfxLabel(form);
    child->SetParent(panel);
    child->SetAlign(alClient);
    form->Show();
    ui->Settle();
    EXPECT_EQ(child->BoundsRect(), (TRect{2, 2, 98, 38}));
    EXPECT_EQ(panel->GetGripArea(), (TRect{82, 22, 98, 38}));

    panel->SetSizable(true);
    panel->SetSizeGripOnly(true);
    const auto hit = [&](TPoint p) {
        return panel->Perform(WM_NCHITTEST, 0, PointToLParam(panel->ClientToScreen(p)));
    };
    EXPECT_EQ(hit({82, 22}), HTBOTTOMRIGHT);
    EXPECT_EQ(hit({81, 22}), HTCLIENT);
    EXPECT_EQ(hit({82, 21}), HTCLIENT);
    ui->Settle();
    // The grip's ridges alternate highlight and shadow lines, with button face between them.
    EXPECT_EQ(At(panel, 97, 36), ColorToRgbValue(clBtnHighlight)) << "the grip's first ridge";
    EXPECT_EQ(At(panel, 97, 35), ColorToRgbValue(clBtnShadow));
    EXPECT_EQ(At(panel, 83, 23), ColorToRgbValue(clBtnFace));
}

// A panel that draws frames paints its bevel bands in its own background colour until it is hot or
// focused. Hovering shows highlight and shadow, leaving restores the background, and focus shows
// the bevel again.
TEST_F(VfxPanelTest, APanelThatDrawsFramesShowsItsBevelOnlyWhileHotOrFocused)
{
    RaisedLowered(panel->Bevel());
    const TColor back = RGB(200, 220, 240);
    panel->SetColor(back);
    panel->SetDrawsFrames(true);
    form->Show();
    ui->Settle();
    ASSERT_FALSE(panel->Focused());
    EXPECT_EQ(At(panel, 0, 0), ColorToRgbValue(back)) << "the bands take the background";
    EXPECT_EQ(At(panel, 99, 39), ColorToRgbValue(back));
    ui->MoveTo(panel, TPoint{50, 20});
    EXPECT_EQ(At(panel, 0, 0), ColorToRgbValue(clBtnHighlight));
    EXPECT_EQ(At(panel, 99, 39), ColorToRgbValue(clBtnShadow));
    ui->MoveTo(form, TPoint{390, 290});
    EXPECT_EQ(At(panel, 0, 0), ColorToRgbValue(back));
    panel->SetTabStop(true);
    panel->SetFocus();
    ui->Settle();
    EXPECT_EQ(At(panel, 0, 0), ColorToRgbValue(clBtnHighlight)) << "focused";
    // A full repaint must keep the focused look.
    panel->Repaint();
    EXPECT_EQ(At(panel, 99, 39), ColorToRgbValue(clBtnShadow)) << "and painted so";
}

// The panel is at 20,20 with a 2-pixel client edge, so client 0,0 is form 22,22. BackOffset
// returns 22,22, and client point x,y must show the pattern at 22+x, 22+y.
TEST_F(VfxPanelTest, TransparentPanelPassesTheFormBackgroundOnPastItsBorder)
{
    new TestFormBackground(form);
    panel->Bevel().SetMode(bmWindows);
    panel->SetTransparent(true);
    form->Show();
    ui->Settle();
    ASSERT_TRUE(panel->BackActive());
    EXPECT_EQ(panel->BackOffset(TPoint{0, 0}), (TPoint{22, 22}));
    // Inside the client area (past the 2-pixel edge the bevel draws) the form's pattern.
    for (TPoint p : {TPoint{10, 10}, TPoint{50, 20}, TPoint{80, 30}})
        EXPECT_EQ(
            At(panel, p.X, p.Y), ColorToRgbValue(TestFormBackground::Pattern(22 + p.X, 22 + p.Y)))
            << p.X << "," << p.Y;
    panel->SetTransparent(false);
    ui->Settle();
    EXPECT_EQ(At(panel, 50, 20), ColorToRgbValue(clBtnFace));
}

// At left 60 and top 20, with no border, client 10,10 is form 70,30. The transparent panel must
// repaint with the pattern for its new place.
TEST_F(VfxPanelTest, MovingAProviderRepaintsItsTransparentChildren)
{
    new TestFormBackground(form);
    panel->SetTransparent(true);
    auto* label = new TVfxLabel(form);
    label->SetParent(panel);
    form->Show();
    ui->Settle();
    panel->SetLeft(60);
    ui->Settle();
    EXPECT_EQ(At(panel, 10, 10), ColorToRgbValue(TestFormBackground::Pattern(70, 30)));
}

// The snapshot is written to the build directory for viewing, and the checks below cover its key
// pixels.
TEST_F(VfxPanelTest, SnapshotOfABevelPanelWithATransparentLabelOverABackground)
{
    new TestFormBackground(form);
    panel->SetBounds(30, 40, 260, 90);
    RaisedLowered(panel->Bevel());
    panel->Bevel().SetWidthOuter(2);
    panel->SetTransparent(true);
    panel->SetSizable(true);
    panel->SetSizeGripOnly(true);
    auto* label = new TVfxLabel(form);
    label->SetParent(panel);
    label->SetBounds(20, 20, 200, 24);
    label->Font().SetName("굴림체");
    label->Font().SetHeight(-16);
    label->SetCaption("대국 중계 Kestrun");
    auto* opaque = new TVfxLabel(form);
    opaque->SetParent(panel);
    opaque->SetBounds(20, 50, 120, 20);
    opaque->SetTransparent(false);
    opaque->SetColor(clWhite);
    opaque->SetCaption("opaque label");
    form->Show();
    ui->Settle();
    ui->SnapshotPng(form, std::string(KESTRUN_BINARY_DIR) + "/vfx-bevel-panel.png");
    // The label lets the passed-on background through; the opaque one does not.
    const TPoint inLabel{panel->Left() + 3 + 20 + 195, panel->Top() + 3 + 20 + 2};
    // The bevel is 3 wide, outer 2 plus inner 1, so this point is 195 pixels into the label and 2
    // pixels down, both inside the label's 200 by 24 bounds.
    EXPECT_EQ(At(form, inLabel.X, inLabel.Y),
        ColorToRgbValue(TestFormBackground::Pattern(inLabel.X, inLabel.Y)));
    // The opaque label's corner keeps its own white fill.
    EXPECT_EQ(At(opaque, opaque->Width() - 1, opaque->Height() - 1), ColorToRgbValue(clWhite));
}

// A status bar of a later kind that keeps room at its labels' left.
class OffsetBar : public TVfxCustomStatusBar {
public:
    using TVfxCustomStatusBar::TVfxCustomStatusBar;
    // A fixed 12 so the width and pixel checks can use it directly.
    int GetLabelOffset() override { return 12; }
};

// A plain status bar has offset 0 and accepts child controls. The label on the bar is 12 wider
// than the same caption off the bar. Its first 12 columns must stay white, which black text would
// break.
TEST_F(VfxPanelTest, LabelsOnAStatusBarKeepItsLabelOffsetFree)
{
    TVfxCustomStatusBar plain(nullptr);
    EXPECT_EQ(plain.GetLabelOffset(), 0);
    EXPECT_TRUE(plain.ControlStyle() & csAcceptsControls);

    auto* bar = new OffsetBar(form);
    bar->SetParent(form);
    bar->SetBounds(0, 200, 400, 30);
    bar->SetColor(clWhite);
    auto* free = new TVfxLabel(form);
    free->SetParent(form);
    free->SetCaption("Ready");
    auto* onBar = new TVfxLabel(form);
    onBar->SetParent(bar);
    onBar->SetTransparent(false);
    onBar->SetColor(clWhite);
    onBar->Font().SetColor(clBlack);
    onBar->SetCaption("Ready");
    EXPECT_EQ(onBar->Width(), free->Width() + 12);
    form->Show();
    ui->Settle();
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < onBar->Height(); ++y)
            ASSERT_EQ(At(onBar, x, y), ColorToRgbValue(clWhite)) << x << "," << y;
}

}  // namespace
