// The non-windowed bases: TVfxControl, the theme library loader, TVfxBaseControl and
// TVfxBaseGraphicControl.
#include "controls/VfxControl.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "FormBackground.h"
#include "SkinTestSupport.h"
#include "controls/VfxApplication.h"
#include "controls/VfxBaseGraphicControl.h"
#include "controls/VfxContainer.h"
#include "controls/VfxLabel.h"
#include "controls/VfxScrollText.h"
#include "controls/VfxXPStyles.h"
#include "platform/ui/Filer.h"

namespace {

// A label-family control that counts its paints, changes and transparency messages.
class Probe : public TVfxBaseGraphicControl {
public:
    using TVfxBaseGraphicControl::TVfxBaseGraphicControl;
    // Counters that tests reset and then compare after an action. SetUp zeroes paints after the
    // first settled show, so each count starts from the control as it first appears.
    int paints = 0, changes = 0, transparencyMessages = 0, listChanges = 0;
    // Each BoundsChanged call adds its flags here. An empty vector therefore means no call at all,
    // and each SetBounds that changes something adds exactly one entry.
    std::vector<TVfxBoundsChanges> bounds;
    using TVfxBaseGraphicControl::BackActive;

    // Counts the call and then forwards it, so the base's repaint rule still runs and a test sees
    // both the call and its effect.
    void GetChange(TObject* sender) override
    {
        ++changes;
        TVfxBaseGraphicControl::GetChange(sender);
    }
    // Counted so a test can check that a Change on the linked image list reaches the control
    // through its change link.
    void ImageListChanged(TObject* sender) override
    {
        ++listChanges;
        TVfxBaseGraphicControl::ImageListChanged(sender);
    }
    // The plain family rule of TVfxControl, for the tests of that level.
    void ControlGetChange() { TVfxControl::GetChange(nullptr); }
    // Lets a test make the probe themable. CanUseXPTheme returns this flag, so theme-mode changes
    // can only repaint once it is true.
    void SetCanTheme(bool v) { canTheme_ = v; }
    bool CanUseXPTheme() override { return canTheme_; }

protected:
    // The count is taken before the base paint, so every paint the settled loop delivers is seen,
    // including those caused by GetChange.
    void Paint() override
    {
        ++paints;
        TVfxBaseGraphicControl::Paint();
    }
    void BoundsChanged(TVfxBoundsChanges changes) override
    {
        bounds.push_back(changes);
        TVfxBaseGraphicControl::BoundsChanged(changes);
    }
    // Counts CM_VFXTRANSPARENTCHANGED on its way through and forwards every message, so the normal
    // message handling stays unchanged.
    void Dispatch(TMessage& m) override
    {
        transparencyMessages += m.Msg == CM_VFXTRANSPARENTCHANGED;
        TVfxBaseGraphicControl::Dispatch(m);
    }

private:
    bool canTheme_ = false;
};

struct VfxControlTest : SkinTest {
    Probe* probe = nullptr;
    // The reset runs before the probe is created and drops any theme library or application state
    // an earlier test left behind. The paint counter is cleared last because showing and settling
    // the form already paints the probe.
    void SetUp() override
    {
        SkinTest::SetUp();
        VfxResetApplicationForTests();
        probe = new Probe(form);
        probe->SetParent(form);
        probe->SetBounds(10, 10, 60, 20);
        form->Show();
        ui->Settle();
        probe->paints = 0;
    }
    // The base teardown frees the form and its controls first; the reset then clears the
    // application state they used.
    void TearDown() override
    {
        SkinTest::TearDown();
        VfxResetApplicationForTests();
    }
    // Paints that a settled loop makes.
    int PaintsAfter(const std::function<void()>& action)
    {
        // Settling before reading the counter keeps paints that were already pending from being
        // charged to the action. The second settle lets the action's posted repaints arrive.
        // Example: counter at N, one GetChange, counter at N+1, result 1.
        ui->Settle();
        const int before = probe->paints;
        action();
        ui->Settle();
        return probe->paints - before;
    }
};

// A theme library that has some of the entries.
class FakeThemeLibrary : public IVfxThemeLibrary {
public:
    // Entries are kept by name. Lookup returns null for any name missing from the map, which is
    // how a library that lacks an entry is represented.
    explicit FakeThemeLibrary(std::map<std::string, void*> entries) : entries_(std::move(entries))
    { }
    void* Lookup(const char* name) override
    {
        auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, void*> entries_;
};

// The answer the fake IsThemeActive entry gives. A test flips it to check that ThemesActive
// follows the library's current answer.
bool themeActiveAnswer = true;
bool FakeIsThemeActive() { return themeActiveAnswer; }

// With no opener set, the loader finds no library. Every named entry stays null, the probe fails,
// themes read as off, and opening theme data gives a zero handle.
TEST(VfxThemeLoader, WithoutALibraryNothingIsSetAndThemesStayOff)
{
    VfxResetApplicationForTests();
    VfxApplication();  // the program's start runs the loader
    EXPECT_FALSE(VfxThemeLibraryLoaded());
    for (const char* name : VfxThemeEntryNames()) EXPECT_EQ(VfxThemeEntry(name), nullptr) << name;
    EXPECT_FALSE(VfxThemeProbe());
    EXPECT_FALSE(VfxApplication().ThemesActive());
    EXPECT_EQ(VfxOpenThemeData(1, "EDIT"), HTHEME{0});
    VfxResetApplicationForTests();
}

// The opener counts its calls. A second request from another unit must reuse the loaded library,
// and only the reset at program end may release it and clear its entries.
TEST(VfxThemeLoader, ALibraryIsOpenedOnceAndItsEntriesLookedUpByName)
{
    VfxResetApplicationForTests();
    int opened = 0;
    // Static, so the opener can use its address without capturing it. Its address is the exact
    // value the DrawThemeEdge lookup must return.
    static int drawEdge = 0;
    VfxSetThemeLibraryOpener([&] {
        ++opened;
        return std::make_unique<FakeThemeLibrary>(std::map<std::string, void*>{
            {"IsThemeActive", reinterpret_cast<void*>(&FakeIsThemeActive)},
            {"DrawThemeEdge", &drawEdge}});
    });
    VfxApplication();   // the program's start
    VfxInitXPStyles();  // a second unit asking again only counts
    // Two requests, the application start and VfxInitXPStyles, lead to one open.
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(VfxThemeLibraryLoaded());
    EXPECT_EQ(VfxThemeEntry("DrawThemeEdge"), &drawEdge);
    EXPECT_EQ(VfxThemeEntry("GetThemePartSize"), nullptr) << "an entry the library lacks";
    EXPECT_EQ(VfxThemeEntry("NotAnEntry"), nullptr);
    // The same entry is read twice with different answers, so ThemesActive must ask the library
    // each time.
    themeActiveAnswer = true;
    EXPECT_TRUE(VfxApplication().ThemesActive());
    themeActiveAnswer = false;
    EXPECT_FALSE(VfxApplication().ThemesActive());

    // This releases the count taken by VfxInitXPStyles. The library stays loaded because the
    // application start still holds its own count.
    VfxDoneXPStyles();
    EXPECT_TRUE(VfxThemeLibraryLoaded()) << "the application's own count still holds it";
    VfxResetApplicationForTests();  // the program's end
    EXPECT_FALSE(VfxThemeLibraryLoaded());
    EXPECT_EQ(VfxThemeEntry("DrawThemeEdge"), nullptr);
    // Clearing the opener sends later tests back to the no-library path.
    VfxSetThemeLibraryOpener(nullptr);
}

// The flags must describe one change only. Example: Bounds(0, 0, 10, 10) from 10, 10, 60, 20
// changes both position and width, which gives one call with kVfxPosChanged | kVfxSizeChanged.
// Unchanged bounds give no call at all.
TEST_F(VfxControlTest, SetBoundsReportsWhatChangedAndNothingWhileLoading)
{
    struct Case {
        TRect to;
        std::vector<TVfxBoundsChanges> expected;
    };
    const Case cases[] = {
        {Bounds(10, 10, 60, 20), {}},
        {Bounds(15, 10, 60, 20), {kVfxPosChanged}},
        {Bounds(10, 10, 70, 20), {kVfxSizeChanged}},
        {Bounds(0, 0, 10, 10), {kVfxPosChanged | kVfxSizeChanged}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same rectangle, so only that case's change is reported.
        probe->SetBounds(10, 10, 60, 20);
        probe->bounds.clear();
        probe->SetBoundsRect(c.to);
        EXPECT_EQ(probe->bounds, c.expected) << c.to.Left << "," << c.to.Width();
    }
    TVfxBoundsChanges seen = 0;
    probe->OnBoundsChanged = [&](TObject* sender, TVfxBoundsChanges changes) {
        EXPECT_EQ(sender, probe);
        seen = changes;
    };
    // While csLoading is set, BoundsChanged is not called at all. After it is cleared, a change to
    // the left edge only reaches OnBoundsChanged with just the position flag.
    probe->SetComponentStateBits(csLoading, true);
    probe->bounds.clear();
    probe->SetBounds(1, 2, 3, 4);
    EXPECT_TRUE(probe->bounds.empty());
    probe->SetComponentStateBits(csLoading, false);
    probe->SetBounds(2, 2, 3, 4);
    EXPECT_EQ(seen, kVfxPosChanged);
}

// ControlGetChange calls TVfxControl's rule directly, bypassing the graphic-control override. It
// must give one paint normally, none between BeginUpdate and EndUpdate, and none while reading and
// loading.
TEST_F(VfxControlTest, GetChangeRepaintsOnlyOutsideUpdatesAndLoading)
{
    EXPECT_EQ(PaintsAfter([&] { probe->ControlGetChange(); }), 1);
    probe->BeginUpdate();
    EXPECT_TRUE(probe->IsUpdating());
    EXPECT_EQ(PaintsAfter([&] { probe->ControlGetChange(); }), 0);
    probe->EndUpdate();
    probe->SetComponentStateBits(csReading | csLoading, true);
    EXPECT_EQ(PaintsAfter([&] { probe->ControlGetChange(); }), 0);
    probe->SetComponentStateBits(csReading | csLoading, false);
}

// Each blocked state is tried with both messages, and no handler may fire. Design time is cleared
// before the control is disabled, so each condition blocks the events on its own.
TEST_F(VfxControlTest, EnterAndExitFireOnlyOnEnabledControlsOutsideDesignTime)
{
    std::vector<std::string> events;
    probe->OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
    probe->OnMouseExit = [&](TObject*) { events.push_back("exit"); };
    probe->Perform(CM_MOUSEENTER);
    probe->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit"}));

    events.clear();
    probe->SetComponentStateBits(csDesigning, true);
    probe->Perform(CM_MOUSEENTER);
    probe->Perform(CM_MOUSELEAVE);
    probe->SetComponentStateBits(csDesigning, false);
    probe->SetEnabled(false);
    probe->Perform(CM_MOUSEENTER);
    probe->Perform(CM_MOUSELEAVE);
    EXPECT_TRUE(events.empty());
}

// A repaint needs both a themable control and a new value. The first SetThemeMode(1) stores the
// value even though it paints nothing, which is why the next call with 1 counts as the same value.
TEST_F(VfxControlTest, ThemeModeRepaintsOnlyWhenChangedAndThemable)
{
    IVfxThemeMode* mode = probe;
    EXPECT_EQ(mode->GetThemeMode(), 0);
    EXPECT_EQ(PaintsAfter([&] { mode->SetThemeMode(1); }), 0) << "this level cannot be themed";
    probe->SetCanTheme(true);
    EXPECT_EQ(PaintsAfter([&] { mode->SetThemeMode(1); }), 0) << "the same value";
    EXPECT_EQ(PaintsAfter([&] { mode->SetThemeMode(2); }), 1);
    EXPECT_EQ(PaintsAfter([&] { probe->Perform(CM_VFXTHEMECHANGED); }), 1);
    EXPECT_EQ(mode->GetThemeMode(), 2);
}

// Switching lists moves the single link from the first list to the second. Freeing the linked list
// clears both the control's list and the link's sender. Freeing the control removes its link from
// a list that is still alive.
TEST_F(VfxControlTest, AFreedImageListLeavesNoListAndNoLink)
{
    auto* first = new TVfxImageList(form);
    auto* second = new TVfxImageList(form);
    probe->SetImageList(first);
    EXPECT_EQ(first->LinkCount(), 1);
    probe->listChanges = 0;
    first->Change(first);
    EXPECT_EQ(probe->listChanges, 1) << "list changes reach the control";

    probe->SetImageList(second);
    EXPECT_EQ(first->LinkCount(), 0);
    EXPECT_EQ(probe->ImageListChangeLink().Sender, second);
    delete second;
    EXPECT_EQ(probe->ImageList(), nullptr);
    EXPECT_EQ(probe->ImageListChangeLink().Sender, nullptr);
    probe->SetImageList(first);  // a list set after another was freed still links
    EXPECT_EQ(first->LinkCount(), 1);
    delete probe;  // the control goes first: the list keeps no link to it
    EXPECT_EQ(first->LinkCount(), 0);
    // Cleared so the fixture does not touch the freed control again.
    probe = nullptr;
}

// Only the global container's bitmap list is stored, under the name Internal, and reading it back
// gives that same list object. A list owned by the form writes no such entry.
TEST_F(VfxControlTest, InternalStoresOnlyAGlobalListAndReadsItBack)
{
    probe->SetImageList(&VfxGlobalContainer().BitmapList());
    const std::string stored = WritePropertiesToBytes(*probe);
    EXPECT_NE(stored.find("Internal"), std::string::npos);
    EXPECT_NE(stored.find("VFXBML30"), std::string::npos);
    // A separate object with no owner reads the stored bytes, so its list can only come from the
    // stream.
    Probe back(nullptr);
    ReadPropertiesFromBytes(back, stored);
    EXPECT_EQ(back.ImageList(), &VfxGlobalContainer().BitmapList());

    auto* own = new TVfxImageList(form);
    probe->SetImageList(own);
    EXPECT_EQ(WritePropertiesToBytes(*probe).find("Internal"), std::string::npos);
    probe->SetImageList(nullptr);
}

// BackChanged leads to GetChange only when a background provider is active and the control is both
// transparent and visible. Each case changes one condition and resets the counter first.
TEST_F(VfxControlTest, BackgroundChangesRepaintOnlyVisibleTransparentControlsOverAProvider)
{
    probe->changes = 0;
    probe->BackChanged();
    EXPECT_EQ(probe->changes, 0) << "no provider: the background does not matter";
    // The form owns the provider, and creating it is enough for BackActive to turn true.
    new TestFormBackground(form);
    ASSERT_TRUE(probe->BackActive());
    probe->BackChanged();
    EXPECT_EQ(probe->changes, 1);
    probe->SetTransparent(false);
    probe->changes = 0;
    probe->BackChanged();
    EXPECT_EQ(probe->changes, 0) << "an opaque control paints its own background";
    probe->SetTransparent(true);
    probe->Hide();
    probe->changes = 0;
    probe->BackChanged();
    EXPECT_EQ(probe->changes, 0);
}

// The probe sits at 10,10 on the form, so the red form pixel at 12,13 must land at 2,3 in the
// target. The white neighbour at 3,3 shows that the offset is exact.
TEST_F(VfxControlTest, DrawBackAreaCopiesThePieceBehindTheControl)
{
    auto* back = new TestFormBackground(form);
    back->bitmap.Canvas()->Brush().SetColor(clWhite);
    back->bitmap.Canvas()->FillRect(TRect{0, 0, 400, 300});
    back->bitmap.Canvas()->SetPixels(12, 13, clRed);
    TBitmap target(60, 20, pf24bit);
    EXPECT_TRUE(probe->DrawBackArea(target.Canvas(), TRect{0, 0, 60, 20}, TPoint{}));
    EXPECT_EQ(target.GetPixel(2, 3), ColorToRgbValue(clRed));
    EXPECT_EQ(target.GetPixel(3, 3), ColorToRgbValue(clWhite));
}

// The probe starts transparent: replicatable and without csOpaque. Going opaque sets csOpaque,
// paints once and sends one message. Setting the same value again does neither. Going back clears
// csOpaque and sends the second message.
TEST_F(VfxControlTest, TransparencyTogglesOpaqueStyleAndRedrawsThroughItsMessage)
{
    EXPECT_FALSE(probe->ControlStyle() & csOpaque);
    EXPECT_TRUE(probe->ControlStyle() & csReplicatable);
    EXPECT_EQ(PaintsAfter([&] { probe->SetTransparent(false); }), 1);
    EXPECT_TRUE(probe->ControlStyle() & csOpaque);
    EXPECT_EQ(probe->transparencyMessages, 1);
    EXPECT_EQ(PaintsAfter([&] { probe->SetTransparent(false); }), 0);
    EXPECT_EQ(probe->transparencyMessages, 1) << "no message for the same value";
    probe->SetTransparent(true);
    EXPECT_FALSE(probe->ControlStyle() & csOpaque);
    EXPECT_EQ(probe->transparencyMessages, 2);
}

TEST(VfxControlChain, LabelsAndTickerAreBaseControlsWithTheBackgroundInterface)
{
    VfxResetApplicationForTests();
    TVfxLabel label(nullptr);
    TVfxScrollText ticker(nullptr);
    // The casts give the initializer list a single element type.
    for (TControl* c : {static_cast<TControl*>(&label), static_cast<TControl*>(&ticker)}) {
        EXPECT_NE(dynamic_cast<TVfxBaseControl*>(c), nullptr);
        IVfxBackground* intf = nullptr;
        EXPECT_TRUE(VfxSupports(c, intf));
        EXPECT_NE(dynamic_cast<IVfxThemeMode*>(c), nullptr);
    }
    VfxResetApplicationForTests();
}

}  // namespace
