// The windowed base: hit testing for moving and sizing, focus messages, transparency,
// frames drawn with system colours.
#include "controls/VfxCustomControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkinTestSupport.h"
#include "controls/VfxApplication.h"
#include "controls/VfxLabel.h"

namespace {

// A windowed-base probe that exposes the grip area and counts window re-creations.
class Probe : public TVfxCustomControl {
public:
    using TVfxCustomControl::TVfxCustomControl;
    int recreated = 0;
    using TVfxCustomControl::GetGripArea;
    using TVfxCustomControl::UseThemeParentBack;
    // An empty rectangle makes GetGripArea return the whole client area. A test narrows the grip
    // by assigning a rectangle here.
    TRect grip{};  // empty: the whole client area

protected:
    TRect GetGripArea() override { return grip.IsEmpty() ? ClientRect() : grip; }
    void Dispatch(TMessage& m) override
    {
        recreated += m.Msg == CM_RECREATEWND;
        TVfxCustomControl::Dispatch(m);
    }
};

struct VfxCustomControlTest : SkinTest {
    Probe* probe = nullptr;
    // A white fill lets frame tests tell frame pixels apart from the interior.
    void SetUp() override
    {
        SkinTest::SetUp();
        VfxResetApplicationForTests();
        probe = new Probe(form);
        probe->SetName("Probe");
        probe->SetParent(form);
        probe->SetBounds(20, 30, 100, 40);
        probe->SetColor(clWhite);
        form->Show();
        ui->Settle();
    }
    void TearDown() override
    {
        SkinTest::TearDown();
        VfxResetApplicationForTests();
    }
    // WM_NCHITTEST takes screen coordinates in its lParam, so the client point is converted first,
    // and the result is returned as the hit code.
    int Hit(TPoint client)
    {
        return static_cast<int>(
            probe->Perform(WM_NCHITTEST, 0, PointToLParam(probe->ClientToScreen(client))));
    }
};

// An unowned, unparented control shows the defaults. WS_CLIPCHILDREN is checked on the shown
// probe, which has a window.
TEST_F(VfxCustomControlTest, CreatedAsTheFamilyExpects)
{
    TVfxCustomControl fresh(nullptr);
    EXPECT_EQ(fresh.Width(), 100);
    EXPECT_EQ(fresh.Height(), 40);
    EXPECT_FALSE(fresh.TabStop());
    EXPECT_FALSE(fresh.Transparent());
    EXPECT_EQ(fresh.GetThemeMode(), 1);
    EXPECT_EQ(fresh.SizingBorderWidth(), 4);
    EXPECT_TRUE(fresh.RaiseOnHit());
    EXPECT_TRUE(probe->WindowStyle() & WS_CLIPCHILDREN);
}

// With the default 4-pixel sizing border on a 100 by 40 control, x 0 or 99 and y 0 or 39 are
// edges, and corners combine two edges. Example: 50,20 is at least 19 pixels from every edge, so
// it is HTCLIENT.
TEST_F(VfxCustomControlTest, SizableControlsAnswerTheEdgeCodes)
{
    probe->SetSizable(true);
    struct Case {
        TPoint at;
        int code;
    };
    const Case cases[] = {
        {{50, 20}, HTCLIENT},
        {{0, 20}, HTLEFT},
        {{99, 20}, HTRIGHT},
        {{50, 0}, HTTOP},
        {{50, 39}, HTBOTTOM},
        {{0, 0}, HTTOPLEFT},
        {{99, 0}, HTTOPRIGHT},
        {{0, 39}, HTBOTTOMLEFT},
        {{99, 39}, HTBOTTOMRIGHT},
    };
    for (const Case& c : cases) EXPECT_EQ(Hit(c.at), c.code) << c.at.X << "," << c.at.Y;

    // With the grip only, only the grip area sizes.
    probe->SetSizeGripOnly(true);
    // The grip covers 84 to 99 by 24 to 39. Its top-left pixel already answers bottom-right, the
    // point just left of it is client, and the control's own corners no longer size.
    probe->grip = TRect{84, 24, 100, 40};
    EXPECT_EQ(Hit({84, 24}), HTBOTTOMRIGHT);
    EXPECT_EQ(Hit({95, 35}), HTBOTTOMRIGHT);
    EXPECT_EQ(Hit({83, 39}), HTCLIENT);
    EXPECT_EQ(Hit({0, 0}), HTCLIENT);
    EXPECT_EQ(Hit({99, 0}), HTCLIENT);

    // Turning hit testing off, or design time, stops sizing even inside the grip.
    probe->SetHitTestOff(true);
    EXPECT_EQ(Hit({95, 35}), HTCLIENT);
    probe->SetHitTestOff(false);
    probe->SetComponentStateBits(csDesigning, true);
    EXPECT_EQ(Hit({95, 35}), HTCLIENT) << "no moving or sizing at design time";
    probe->SetComponentStateBits(csDesigning, false);
}

// A movable control answers HTCAPTION over its client area, so the system drags it. A child label
// at 60 to 89 lets the drag through until ChildrenBlockMoving is set, and aligning the control to
// the bottom stops moving altogether.
TEST_F(VfxCustomControlTest, MovableControlsAreDraggedByTheirClientAreaUnlessAChildBlocks)
{
    probe->SetMovable(true);
    auto* child = new TVfxLabel(form);
    child->SetParent(probe);
    child->SetBounds(60, 5, 30, 30);
    EXPECT_EQ(Hit({10, 10}), HTCAPTION);
    EXPECT_EQ(Hit({70, 10}), HTCAPTION) << "children let the drag through by default";
    probe->SetChildrenBlockMoving(true);
    EXPECT_EQ(Hit({70, 10}), HTCLIENT);
    EXPECT_EQ(Hit({10, 10}), HTCAPTION);
    probe->SetAlign(alBottom);
    EXPECT_EQ(Hit({10, 10}), HTCLIENT) << "an aligned control stays where it is";
}

// The drag from 10,10 to 40,25 moves the control by 30,15: 20+30 gives 50 and 30+15 gives 45. The
// moved handler fires once at the end, and the probe is raised above the other control, which was
// created last.
TEST_F(VfxCustomControlTest, ADragMovesRaisesAndReportsOnceAtTheEnd)
{
    auto* other = new Probe(form);
    other->SetParent(form);
    other->SetBounds(200, 30, 50, 50);
    ASSERT_EQ(form->Controls(form->ControlCount() - 1), other);
    probe->SetMovable(true);
    int moved = 0;
    IVfxMoveSize* moveSize = probe;
    moveSize->SetMovedHandler([&](TObject* sender) {
        EXPECT_EQ(sender, probe);
        ++moved;
    });
    ui->Drag(probe, TPoint{10, 10}, TPoint{40, 25});
    EXPECT_EQ(probe->Left(), 50);
    EXPECT_EQ(probe->Top(), 45);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(form->Controls(form->ControlCount() - 1), probe) << "raised to the top";

    // Hovering without a press must not count as a move. Dragging the right edge from 99 to 120
    // widens 100 by 21 to 121 and leaves the moved count at 1.
    ui->MoveTo(probe, TPoint{10, 10});  // hovering is no move
    probe->SetBounds(0, 0, 100, 40);
    probe->SetSizable(true);
    ui->Drag(probe, TPoint{99, 20}, TPoint{120, 20});
    EXPECT_EQ(probe->Width(), 121);
    EXPECT_EQ(moved, 1) << "sizing is no move";
}

// The focus handlers are posted, so nothing runs inside SetFocus. After settling, the gained
// handler sees the control focused, and the lost handler sees the other control already focused.
TEST_F(VfxCustomControlTest, FocusHandlersRunAfterTheFocusChange)
{
    probe->SetTabStop(true);
    auto* other = new Probe(form);
    other->SetParent(form);
    other->SetBounds(200, 30, 50, 50);
    other->SetTabStop(true);
    std::vector<std::string> events;
    probe->OnFocusGained = [&](TObject*) {
        events.push_back(probe->Focused() ? "gained, focused" : "gained, not focused");
    };
    probe->OnFocusLost = [&](TObject*) {
        events.push_back(other->Focused() ? "lost, other focused" : "lost");
    };
    probe->SetFocus();
    EXPECT_TRUE(events.empty()) << "posted, not called inside the focus change";
    ui->Settle();
    other->SetFocus();
    ui->Settle();
    EXPECT_EQ(events, (std::vector<std::string>{"gained, focused", "lost, other focused"}));
}

// With background mode 1, going transparent re-creates the window once and adds WS_EX_TRANSPARENT,
// and the same value again does nothing. Mode 0 removes the style and re-creates the window,
// bringing the count to 2. The change made while hidden adds nothing.
TEST_F(VfxCustomControlTest, TransparencyRecreatesTheWindowWithItsStyle)
{
    probe->SetBackgroundMode(1);
    probe->recreated = 0;
    probe->SetTransparent(true);
    EXPECT_EQ(probe->recreated, 1);
    EXPECT_TRUE(probe->WindowExStyle() & WS_EX_TRANSPARENT);
    probe->SetTransparent(true);
    EXPECT_EQ(probe->recreated, 1);
    probe->SetBackgroundMode(0);
    EXPECT_FALSE(probe->WindowExStyle() & WS_EX_TRANSPARENT);
    probe->Hide();
    probe->SetTransparent(false);
    EXPECT_EQ(probe->recreated, 2) << "a hidden control is not re-created";
}

TEST_F(VfxCustomControlTest, WithoutThemesFramesAreDrawnInSystemColours)
{
    // Both theme paths are off, so the frames below come from system colours only.
    EXPECT_FALSE(probe->UseXPTheme());
    EXPECT_FALSE(probe->UseThemeParentBack());
    probe->SetTabStop(true);
    probe->SetDrawsFrames(true);
    probe->SetCtl3D(false);
    probe->SetFocus();
    ui->Settle();
    // With Ctl3D off, a focused framed control gets a single window-frame line at its edge.
    EXPECT_EQ(At(probe, 0, 0), ColorToRgbValue(clWindowFrame));
    probe->SetCtl3D(true);
    // Exit and then enter, so the focus frame is drawn again with Ctl3D on.
    probe->Perform(CM_EXIT);
    probe->Perform(CM_ENTER);
    ui->Settle();
    EXPECT_EQ(At(probe, 0, 0), ColorToRgbValue(cl3DDkShadow)) << "the sunken inner edge";
    EXPECT_EQ(At(probe, 99, 39), ColorToRgbValue(cl3DLight));
    EXPECT_EQ(At(probe, 1, 1), ColorToRgbValue(clWindowFrame));
    // After exit, both frame rings turn button face and the white interior starts at 2,2.
    probe->Perform(CM_EXIT);
    ui->Settle();
    EXPECT_EQ(At(probe, 0, 0), ColorToRgbValue(clBtnFace));
    EXPECT_EQ(At(probe, 1, 1), ColorToRgbValue(clBtnFace));
    EXPECT_EQ(At(probe, 2, 2), ColorToRgbValue(clWhite));
}

// Two moves inside the control give one enter and one re-creation. Leaving to a far point on the
// form gives one exit and a second re-creation.
TEST_F(VfxCustomControlTest, WithAFaceControllerHoverSwitchesTheHotLookOnceEachWay)
{
    auto* face = new TVfxFaceController(form);
    probe->SetFaceController(face);
    probe->recreated = 0;
    int entered = 0, exited = 0;
    probe->OnMouseEnter = [&](TObject*) { ++entered; };
    probe->OnMouseExit = [&](TObject*) { ++exited; };
    ui->MoveTo(probe, TPoint{5, 5});
    ui->MoveTo(probe, TPoint{6, 6});
    EXPECT_TRUE(probe->MouseAbove());
    EXPECT_EQ(probe->recreated, 1);
    ui->MoveTo(form, TPoint{390, 290});
    EXPECT_FALSE(probe->MouseAbove());
    EXPECT_EQ(probe->recreated, 2);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);
}

// The controller lists the probe as its only client. Freeing the controller or the list clears the
// probe's reference, and hovering afterwards runs enter and exit with no controller.
TEST_F(VfxCustomControlTest, FaceControllerAndImageListAreForgottenWhenFreed)
{
    auto* face = new TVfxFaceController(form);
    auto* list = new TVfxImageList(form);
    probe->SetFaceController(face);
    probe->SetImageList(list);
    EXPECT_EQ(face->Clients().size(), 1u);
    delete face;
    delete list;
    EXPECT_EQ(probe->FaceController(), nullptr);
    EXPECT_EQ(probe->ImageList(), nullptr);
    ui->MoveTo(probe, TPoint{5, 5});  // enter and exit with no controller left
    ui->MoveTo(form, TPoint{390, 290});
    EXPECT_FALSE(probe->MouseAbove());
}

}  // namespace
