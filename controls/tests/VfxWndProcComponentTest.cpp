/*
 * Tests the window-procedure hooks that components install on their owner window. A Watcher
 * records its name each time the probe message passes it, so the order of names in the log shows
 * the order of the hook chain. The fixture gives each test a fresh form that has a window handle,
 * and it resets the application state before and after each test.
 */
#include "controls/VfxWndProcComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/VfxApplication.h"
#include "controls/VfxXPThemeManager.h"
#include "platform/ui/Forms.h"

namespace {

// A private message id that only Probe sends, so no other window traffic reaches the log.
constexpr uint32_t kProbe = WM_USER + 77;

// Logs the probe message with its name, then passes it on.
class Watcher : public TVfxWndProcComponent {
public:
    Watcher(TComponent* owner, std::string name, std::vector<std::string>& log)
        : TVfxWndProcComponent(owner), name_(std::move(name)), log_(log)
    { }

protected:
    void WndProc(TMessage& m) override
    {
        if (m.Msg == kProbe) log_.push_back(name_);
        TVfxWndProcComponent::WndProc(m);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

struct HookTest : ::testing::Test {
    TForm* form = nullptr;
    std::vector<std::string> log;
    void SetUp() override
    {
        VfxResetApplicationForTests();
        ResetApplicationForTests();
        form = new TForm(Application());
        form->HandleNeeded();
    }
    void TearDown() override
    {
        VfxResetApplicationForTests();
        ResetApplicationForTests();
    }
    std::vector<std::string> Probe()
    {
        log.clear();
        form->Perform(kProbe, 0, 0);
        return log;
    }
};

TEST_F(HookTest, HooksChainInFrontOfTheOwner)
{
    auto* a = new Watcher(form, "a", log);
    auto* b = new Watcher(form, "b", log);
    EXPECT_TRUE(a->Hook());
    EXPECT_FALSE(a->Hook());  // already hooked
    EXPECT_TRUE(b->Hook());
    EXPECT_EQ(a->HookedWindow(), form);
    // The hook added last sees the message first and then passes it down to the earlier hook.
    EXPECT_EQ(Probe(), (std::vector<std::string>{"b", "a"}));
    // Out of order: the first hook goes while the second stays.
    delete a;
    EXPECT_EQ(Probe(), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(b->IsHooked());
    // A component can be hooked again after it has been unhooked.
    b->Unhook();
    EXPECT_TRUE(Probe().empty());
    EXPECT_TRUE(b->Hook());
    EXPECT_EQ(Probe(), (std::vector<std::string>{"b"}));
}

TEST_F(HookTest, LoadedHooksAndAFormDiesWithItsHooks)
{
    auto* a = new Watcher(form, "a", log);
    // AutoHook puts off hooking until the owner has finished loading.
    a->AutoHook = true;
    form->BeginLoading();
    form->EndLoading();
    EXPECT_TRUE(a->IsHooked());
    new Watcher(form, "b", log);
    delete form;  // both hooks go with it, whichever goes first
    form = nullptr;
    SUCCEED();
}

TEST_F(HookTest, OwnersThatAreNoControlNeverHook)
{
    TComponent plain(nullptr);
    Watcher w(&plain, "w", log);
    // Hooking needs an owner that is a control: a plain component, or no owner at all, makes Hook
    // return false and leaves no hooked window.
    EXPECT_FALSE(w.Hook());
    EXPECT_EQ(w.HookedWindow(), nullptr);
    Watcher orphan(nullptr, "o", log);
    EXPECT_FALSE(orphan.Hook());
}

TEST_F(HookTest, MdiChildUnhooksWhenItsWindowGoes)
{
    form->SetFormStyle(fsMDIChild);
    Watcher child(form, "c", log);
    EXPECT_EQ(child.OwnerKind(), okMDIChild);
    ASSERT_TRUE(child.Hook());
    // The hook of an MDI child is removed when its window is destroyed, while the hook on the
    // plain form below stays in place.
    form->Perform(WM_DESTROY, 0, 0);
    EXPECT_FALSE(child.IsHooked());

    auto* other = new TForm(Application());
    other->HandleNeeded();
    Watcher plain(other, "p", log);
    ASSERT_TRUE(plain.Hook());
    other->Perform(WM_DESTROY, 0, 0);
    EXPECT_TRUE(plain.IsHooked());
    plain.Unhook();
}

TEST_F(HookTest, ThemeManagerRefreshesTheThemeState)
{
    TVfxXPThemeManager manager(form);
    ASSERT_TRUE(manager.Hook());
    EXPECT_TRUE(VfxApplication().UseXP());
    // The hooked manager reads the theme state again when it sees WM_CREATE.
    form->Perform(WM_CREATE, 0, 0);
    EXPECT_FALSE(VfxApplication().UseXP());  // no theme library: off
    EXPECT_FALSE(VfxThemeManager().Hook());  // the global one has no owner
}

}  // namespace
