/*
 * Tests for the settings objects: change notification with update blocks, change links between a
 * controller and its listeners, background lookup on plain controls, caption and gradient
 * descriptions, assignment and streaming, picking a control state from flags, and a face
 * controller returning the objects stored for the current state. Each test builds the objects
 * directly, mostly without an owner, and checks results and how often OnChange fires.
 */
#include <gtest/gtest.h>

#include "controls/Vfx3DCaption.h"
#include "controls/VfxBackground.h"
#include "controls/VfxBaseController.h"
#include "controls/VfxCFCSettingObject.h"
#include "controls/VfxFaceController.h"
#include "controls/VfxGradient.h"
#include "controls/VfxStateList.h"
#include "platform/ui/Filer.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

namespace {

// Two BeginUpdate calls are ended by one EndUpdate: updates are not counted.
TEST(VfxObject, UncountedUpdateFlag)
{
    TVfx3DCaption caption;
    int changes = 0;
    caption.OnChange = [&](TObject* s) {
        EXPECT_EQ(s, &caption);
        ++changes;
    };
    caption.BeginUpdate();
    caption.BeginUpdate();
    caption.SetStyle(tdRaised);
    // EndUpdate(false) ends the block without reporting the SetStyle made inside it.
    caption.EndUpdate(false);
    EXPECT_EQ(changes, 0);
    caption.SetTracing(2);
    EXPECT_EQ(changes, 1);
    caption.SetTracing(2);  // unchanged: silent
    EXPECT_EQ(changes, 1);
    // A nested object's change surfaces as the outer one's.
    TVfxGradient outer;
    int outerChanges = 0;
    outer.OnChange = [&](TObject*) { ++outerChanges; };
    // ChangeHandler routes the caption's changes into the gradient's own change, so the gradient's
    // OnChange fires.
    caption.OnChange = outer.ChangeHandler();
    caption.SetLightDepth(3);
    EXPECT_EQ(outerChanges, 1);
}

TEST(VfxBaseController, LinksRegisterUnregisterAndOutliveEitherSide)
{
    auto* controller = new TVfxBaseController(nullptr);
    TVfxChangeLink a, b;
    std::vector<std::string> log;
    a.OnChange = [&](TObject* s) {
        EXPECT_EQ(s, controller);
        log.push_back("a");
    };
    b.OnChange = [&](TObject*) { log.push_back("b"); };
    controller->OnChange = [&](TObject*) { log.push_back("own"); };
    // A null link is ignored; the log shows only the two real links.
    controller->RegisterChangeLink(nullptr);
    controller->RegisterChangeLink(&a);
    controller->RegisterChangeLink(&b);
    // The controller's own handler runs first, then the links in the order they were registered,
    // each seeing the controller as sender.
    controller->Change(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"own", "a", "b"}));
    controller->UnRegisterChangeLink(&b);
    // Unregistering twice is harmless, and unregistering clears the link's Sender.
    controller->UnRegisterChangeLink(&b);
    EXPECT_EQ(b.Sender, nullptr);
    EXPECT_EQ(controller->LinkCount(), 1);

    log.clear();
    // Changes are swallowed while loading and while an update block is open; EndUpdate(true) then
    // reports a single change.
    controller->SetComponentStateBits(csLoading, true);
    controller->Change(nullptr);
    controller->SetComponentStateBits(csLoading, false);
    controller->BeginUpdate();
    controller->Change(nullptr);
    EXPECT_TRUE(log.empty());
    controller->EndUpdate(true);
    EXPECT_EQ(log, (std::vector<std::string>{"own", "a"}));

    {
        // A link destroyed while still registered removes itself from the controller.
        TVfxChangeLink shortLived;
        controller->RegisterChangeLink(&shortLived);
        EXPECT_EQ(controller->LinkCount(), 2);
    }
    EXPECT_EQ(controller->LinkCount(), 1);
    // Deleting the controller clears Sender on every link still registered.
    delete controller;
    EXPECT_EQ(a.Sender, nullptr);
}

// A plain panel on a plain form has no background provider: lookups return false or null, and the
// offset comes back unchanged.
TEST(VfxBackground, PlainControlOnAFormHasNoBackground)
{
    ResetApplicationForTests();
    auto* form = new TForm(Application());
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(5, 7, 20, 20);
    IVfxBackground* intf = nullptr;
    EXPECT_FALSE(VfxSupports(nullptr, intf));
    EXPECT_FALSE(VfxFindBackComponent(form, intf));
    EXPECT_FALSE(VfxParentBackActive(panel));
    TPoint p;
    VfxBackOffset(panel, {3, 4}, p);
    EXPECT_EQ(p, (TPoint{3, 4}));
    EXPECT_EQ(VfxBackPalette(panel), nullptr);
    EXPECT_EQ(VfxGetParentBackBitmap(panel), nullptr);
    ResetApplicationForTests();
}

TEST(VfxCaption, AngleDescriptionsAndAssignment)
{
    TVfxFxCaption fx;
    // An angle of 360 wraps to 0; angle 0 with the default style is described as disabled.
    fx.SetAngle(360);
    EXPECT_EQ(fx.Angle(), 0);
    EXPECT_EQ(fx.GetDescription(), "{Disabled}");
    fx.SetAngle(45);
    // With no style part the description keeps a space before the rotation.
    EXPECT_EQ(fx.GetDescription(), "{ rot: 45\u00B0}");
    fx.SetStyle(tdSunken);
    EXPECT_EQ(fx.GetDescription(), "{sunken, rot: 45\u00B0}");

    int changes = 0;
    fx.OnChange = [&](TObject*) { ++changes; };
    // Moving the position does not fire OnChange.
    fx.SetPosition(10, 20);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(fx.PosX(), 10);

    TVfx3DCaption plain;
    plain.SetStyle(tdExtrudeEnh);
    plain.SetShadowDepth(4);
    // Assigning from a plain 3D caption copies the shared fields and fires one change, but keeps
    // the angle and position that only TVfxFxCaption has.
    fx.Assign(&plain);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fx.Style(), tdExtrudeEnh);
    EXPECT_EQ(fx.ShadowDepth(), 4);
    EXPECT_EQ(fx.Angle(), 45);
    EXPECT_EQ(fx.PosY(), 20);
    EXPECT_EQ(plain.GetDescription(), "{extrude enh}");
    TVfxGradient other;
    // Assigning from an unrelated class throws EConvertError.
    EXPECT_THROW(fx.Assign(&other), EConvertError);
}

TEST(VfxGradient, RampsDescriptionsAndStreaming)
{
    TVfxGradient g;
    // The default ramp has 16 colours, from 0xFF0000 down to 0, in two-colour mode.
    ASSERT_EQ(g.Colors().size(), 16u);
    EXPECT_EQ(g.Colors().front(), 0xFF0000u);
    EXPECT_EQ(g.Colors().back(), 0u);
    EXPECT_EQ(g.GetDescription(), "vertical, Col: 16, 2 col mode");
    EXPECT_EQ(g.GetPalette(), nullptr);
    // A default gradient streams to a single zero byte.
    EXPECT_EQ(WritePropertiesToBytes(g), std::string(1, '\0'));  // no "ColorList"

    g.UserColors() = {0x0000FF, 0x00FF00, 0xFF0000};
    g.SetTwoColors(false);
    EXPECT_EQ(g.Colors().size(), 9u);  // 5 + 4: segments of 16 div 3
    // Index 4 ends the first five-colour segment on the second user colour; the next four run to
    // the third.
    EXPECT_EQ(g.Colors()[4], 0x00FF00u);
    // A realized palette holds one entry per ramp colour.
    g.SetPaletteRealize(true);
    ASSERT_NE(g.GetPalette(), nullptr);
    EXPECT_EQ(g.GetPalette()->entries.size(), 9u);
    EXPECT_EQ(g.GetDescription(), "vertical, Col: 16, mult. col mode");

    TVfxGradient back;
    back.SetTwoColors(false);
    int changes = 0;
    back.OnChange = [&](TObject*) { ++changes; };
    // Reading back restores the user colours and rebuilds the same ramp, reporting one change.
    ReadPropertiesFromBytes(back, WritePropertiesToBytes(g));
    EXPECT_EQ(back.UserColors(), g.UserColors());
    EXPECT_EQ(back.Colors(), g.Colors());
    EXPECT_EQ(changes, 1);

    TVfxGradient copy;
    copy.Assign(&g);
    EXPECT_EQ(copy.Colors(), g.Colors());
    // A colour count of 1 is raised to 2.
    g.SetColorCount(1);
    EXPECT_EQ(g.ColorCount(), 2);
}

// Each row sets some flags and names the state that must win, e.g. disabled over focused, focused
// over hot, hot over pressed, error over focused, read-only over hot.
TEST(VfxStateList, StatesOfControls)
{
    const struct {
        bool disabled, error, focused, readOnly, hot, pressed, modified;
        const char* state;
    } cases[] = {
        {true, false, true, false, false, false, false, "Disabled"},
        {false, false, true, false, true, false, false, "Focused"},
        {false, false, false, false, true, true, false, "Hot"},
        {false, false, false, false, false, true, false, "Pressed"},
        {false, true, true, false, false, false, false, "Error"},
        {false, false, false, true, true, false, false, "ReadOnly"},
        {false, false, false, false, false, false, true, "Modified"},
        {false, false, false, false, false, false, false, "Normal"},
    };
    for (const auto& c : cases) {
        TVfxStateSet flags;
        VfxCFCMakeStateSet(
            c.disabled, c.error, c.focused, c.readOnly, c.hot, c.pressed, c.modified, flags);
        EXPECT_EQ(VfxCFCPickState(flags).Name, c.state);
    }
    // Eight states are registered, Normal last at index 7.
    EXPECT_EQ(VfxCFCRegisteredStateCount(), 8);
    EXPECT_EQ(VfxCFCRegisteredState(7).Name, "Normal");
}

// A minimal face client with fixed answers, so face lookups can be traced to known values.
class FaceButton : public TGraphicControl, public IVfxFaceClient, public IVfxFacePressedClient {
public:
    using TGraphicControl::TGraphicControl;
    bool hot = false, pressed = false;
    bool FaceFocused() override { return false; }
    bool FaceHot() override { return hot; }
    bool FaceDefaultTransparent() override { return true; }
    int FaceValueA() override { return 7; }
    bool FaceDefaultCtlXP() override { return false; }
    int FaceValueB() override { return 8; }
    bool FaceEnabled() override { return Enabled(); }
    TColor FaceDefaultColor() override { return 0x123456; }
    bool FacePressed() override { return pressed; }
};

TEST(VfxFaceController, ObjectsOfTheCurrentState)
{
    TVfxFaceController face(nullptr);
    FaceButton button(nullptr);
    // The entry is stored under registered state 4, which the hot button picks; a button in any
    // other state finds no entry.
    TVfxFaceEntry& hot = face.AddEntry(VfxCFCRegisteredState(4).Set);
    auto color = std::make_unique<TVfxColorObject>();
    color->SetColor(0x00FF00);
    hot.Objects.push_back(std::make_unique<TVfxFxCaption>());
    hot.Objects.push_back(std::move(color));
    // A font setting object is created by its class name.
    hot.Objects.push_back(VfxCreateSettingObject("TFont"));

    EXPECT_EQ(VfxFaceGetColor(&face, &button), 0x123456);  // Normal: no entry, the default
    EXPECT_TRUE(VfxFaceGetTransparent(&face, &button));
    EXPECT_EQ(VfxFaceGet3DCaption(&face, &button), nullptr);
    button.hot = true;
    EXPECT_EQ(VfxFaceGetColor(&face, &button), 0x00FF00);
    // The hot entry yields its caption and font, but it holds no bevel, so that lookup is null.
    EXPECT_NE(dynamic_cast<TVfxFxCaption*>(VfxFaceGet3DCaption(&face, &button)), nullptr);
    EXPECT_NE(VfxFaceGetFont(&face, &button), nullptr);
    EXPECT_EQ(VfxFaceGetBevel(&face, &button), nullptr);
    EXPECT_EQ(VfxFaceQueryControlA(&button), 7);
    EXPECT_EQ(VfxFaceQueryControlB(&button), 8);
    TPanel plain(nullptr);
    // A control that implements neither face interface gets a fixed colour constant and CtlXP
    // false.
    EXPECT_EQ(VfxFaceGetColor(&face, &plain), static_cast<TColor>(0x80000001u));
    EXPECT_FALSE(VfxFaceGetCtlXP(&face, &plain));

    // Adding and removing a control updates the controller's client list.
    VfxFaceAddControl(&face, &button);
    EXPECT_EQ(face.Clients().size(), 1u);
    VfxFaceRemoveControl(&face, &button);
    EXPECT_TRUE(face.Clients().empty());
    EXPECT_TRUE(VfxIsSettingClassRegistered("TVfxCtlSettings"));
    // An unknown class name yields null instead of an object.
    EXPECT_EQ(VfxCreateSettingObject("TNoSuchClass"), nullptr);
}

TEST(VfxCFCSettingObject, Descriptions)
{
    TVfxColorObject c;
    // Colours with a name are described by it; others as $ and eight hex digits.
    EXPECT_EQ(c.GetDescription(), "clBtnFace");
    c.SetColor(0x00FF00);
    EXPECT_EQ(c.GetDescription(), "clLime");
    c.SetColor(0x123456);
    EXPECT_EQ(c.GetDescription(), "$00123456");
    TVfxCtlSettings s;
    EXPECT_EQ(s.GetDescription(), "Transp.: False, CtlXP: True");
    // Index 0 is the Transparent flag, and Assign copies it to the other settings object.
    s.Set(0, true);
    TVfxCtlSettings t;
    t.Assign(&s);
    EXPECT_TRUE(t.Transparent());
}

}  // namespace
