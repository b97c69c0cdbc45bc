/*
 * Tests the helpers that let nested controls share one background bitmap. BackPanel either owns a
 * 50 by 50 bitmap or hands every background question to the Vfx helpers, which climb to its
 * parent. The tests check four things: that a chain of delegating panels reaches the owner, that
 * offsets add up along the chain, that a change notice reaches every delegating descendant except
 * the sender, and that a form's background component serves the form's direct children.
 */
#include "controls/VfxBackground.h"

#include <gtest/gtest.h>

#include <memory>

#include "FormBackground.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

namespace {

// A panel that shares a bitmap of its own (own = true) or passes its parent's on.
class BackPanel : public TPanel, public IVfxBackground {
public:
    // The bitmap is created only for an owning panel; a delegating panel never holds one.
    BackPanel(TComponent* owner, bool own) : TPanel(owner), own_(own)
    {
        if (own) bitmap_ = std::make_unique<TBitmap>(50, 50, pf24bit);
    }
    // Counts BackChanged calls, so the tests can see how far a notice travelled.
    int changed = 0;

    TBitmap* GetBackBitmap() override
    {
        return own_ ? bitmap_.get() : VfxGetParentBackBitmap(this);
    }
    bool BackActive() override { return own_ || VfxParentBackActive(this); }
    bool DrawBackArea(TCanvas*, const TRect&, TPoint) override { return false; }
    bool UsesParentBack() override { return !own_; }
    // An owner's bitmap starts at its own origin, so the point comes back unchanged and the climb
    // stops here.
    TPoint BackOffset(TPoint p) override
    {
        if (own_) return p;
        TPoint r;
        VfxBackOffset(this, p, r);
        return r;
    }
    HPALETTE GetBackPalette() override { return nullptr; }
    // Counting comes first; passing the notice on through VfxBackChanged is how the inner panel is
    // reached from the middle one.
    void BackChanged() override
    {
        ++changed;
        VfxBackChanged(this);
    }
    // These two let the helpers walk the panel's children when they spread a change notice.
    TControl* GetBackControl(int index) override { return Controls(index); }
    int GetBackControlCount() override { return ControlCount(); }

private:
    bool own_;
    std::unique_ptr<TBitmap> bitmap_;
};

struct BackgroundTest : ::testing::Test {
    TForm* form = nullptr;
    void SetUp() override
    {
        // The application is reset both before and after each test, so forms left behind by one
        // test are not seen by the next.
        ResetApplicationForTests();
        form = new TForm(Application());
    }
    void TearDown() override { ResetApplicationForTests(); }
};

TEST_F(BackgroundTest, ChildrenClimbToTheControlWithABitmap)
{
    auto* outer = new BackPanel(form, true);
    outer->SetParent(form);
    outer->SetBounds(10, 10, 100, 100);
    auto* middle = new BackPanel(form, false);
    middle->SetParent(outer);
    middle->SetBounds(5, 6, 50, 50);
    auto* inner = new BackPanel(form, false);
    inner->SetParent(middle);
    inner->SetBounds(2, 3, 20, 20);

    // The owning outer panel asks its form, which has no background component.
    EXPECT_FALSE(VfxParentBackActive(outer));  // its form has no background component
    EXPECT_TRUE(VfxParentBackActive(inner));
    EXPECT_EQ(VfxGetParentBackBitmap(inner), VfxGetParentBackBitmap(middle));
    TPoint p;
    VfxBackOffset(inner, {1, 1}, p);
    // The inner panel's left and top (2, 3) and the middle panel's (5, 6) are added to 1,1. The
    // climb stops at the outer owner, which adds nothing, giving 8,10.
    EXPECT_EQ(p, (TPoint{1 + 2 + 5, 1 + 3 + 6}));

    VfxBackChanged(outer);
    EXPECT_EQ(middle->changed, 1);
    EXPECT_EQ(inner->changed, 1);  // passed on by the middle panel
    // The notice travels only downward from the sender.
    EXPECT_EQ(outer->changed, 0);  // the sender is left out
}

TEST_F(BackgroundTest, AFormsBackgroundComponentServesItsControls)
{
    auto* back = new TestFormBackground(form, 10, 10);
    auto* panel = new BackPanel(form, false);
    panel->SetParent(form);
    panel->SetBounds(7, 8, 20, 20);
    IVfxBackground* intf = nullptr;
    // The component is found on the form itself and returned through the interface pointer.
    ASSERT_TRUE(VfxFindBackComponent(form, intf));
    EXPECT_EQ(intf, static_cast<IVfxBackground*>(back));
    EXPECT_TRUE(VfxParentBackActive(panel));
    EXPECT_EQ(VfxGetParentBackBitmap(panel), &back->bitmap);
    TPoint p;
    VfxBackOffset(panel, {1, 2}, p);
    // The panel's own position 7,8 is added to 1,2, giving 8,10.
    EXPECT_EQ(p, (TPoint{8, 10}));
}

}  // namespace
