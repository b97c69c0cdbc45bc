/*
 * Tests the labels: the text flags of alignments and options, the twinkle timer, auto-size, the
 * simple label's link modes, accelerators, font smoothing, painting, and the legacy stored
 * UseAsJump property. LabelTest resets both application objects and puts a fake clock, starting at
 * 1000 ms, on the main event loop, so RunFor moves time forward without waiting. Form tests use
 * VfxFormTest and press keys and the mouse through its automation object. ColoursIn and InkBox
 * read a snapshot of the form inside one control's area.
 */
#include "controls/VfxLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "controls/VfxApplication.h"
#include "controls/tests/VfxFormTest.h"
#include "platform/ui/Filer.h"
#include "platform/ui/StdCtrls.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

namespace {

struct LabelTest : ::testing::Test {
    // Shared with the main event loop, so the twinkle timers run on this clock's time.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1000);
    void SetUp() override
    {
        VfxResetApplicationForTests();
        ResetApplicationForTests();
        EventLoop::Main().SetClock(clock);
    }
    void TearDown() override
    {
        VfxResetApplicationForTests();
        ResetApplicationForTests();
    }
    // Runs the main loop until the fake clock reaches now + ms; ms is also passed on to RunUntil
    // as its second argument.
    void RunFor(uint64_t ms)
    {
        const uint64_t end = clock->NowMs() + ms;
        EventLoop::Main().RunUntil([&] { return clock->NowMs() >= end; }, static_cast<int>(ms));
    }
};

TEST(VfxLabelFlags, AlignmentsAndOptionsGiveTheirTextFlags)
{
    // Indexed directly by the alignment value, so agTopLeft must be 0. The values are column 0, 1
    // or 2 plus row 0, 4 or 8, as in DT_CENTER, DT_RIGHT, DT_VCENTER and DT_BOTTOM; bottom-right
    // gives 8 + 2 = 10.
    const uint32_t expected[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int a = agTopLeft; a <= agBottomRight; ++a)
        EXPECT_EQ(VfxAlignmentFlags(static_cast<TVfxAlignment>(a)), expected[a]) << a;
    // The three options together give 0xE000, and no options give 0.
    EXPECT_EQ(VfxLabelOptionFlags(loPathEllipsis | loEndEllipsis | loEditControl), 0xE000u);
    EXPECT_EQ(VfxLabelOptionFlags(0), 0u);
}

TEST_F(LabelTest, TwinkleShowsAndHidesForItsPhasesAndClampsIntervals)
{
    TVfxLabel label(nullptr);
    label.SetCaption("알림");
    // 300 ms visible, then 100 ms hidden, starting visible: hidden at 310 ms, visible again at 410
    // ms. Turning twinkle off leaves the label visible.
    label.SetTwinkleVisible(300);
    label.SetTwinkleInVisible(100);
    label.SetTwinkle(true);
    EXPECT_TRUE(label.VisiblePhase());
    RunFor(310);
    EXPECT_FALSE(label.VisiblePhase());
    RunFor(100);
    EXPECT_TRUE(label.VisiblePhase());
    label.SetTwinkle(false);
    EXPECT_TRUE(label.VisiblePhase());

    // Out-of-range phases are clamped, never cut to 16 bits or left at 0 (a spin).
    label.SetTwinkleVisible(0);
    label.SetTwinkleInVisible(65536 + 200);
    label.SetTwinkle(true);
    // A visible phase of 0 is raised to a nonzero length, so the label is hidden after 20 ms. The
    // hidden phase of 65736 is clamped to 65535, so the label is still hidden 1000 ms later; a
    // 16-bit cut would give 200.
    RunFor(20);
    EXPECT_FALSE(label.VisiblePhase());
    RunFor(1000);
    EXPECT_FALSE(label.VisiblePhase()) << "65736 ms is 65535, not 200";
}

TEST_F(LabelTest, AutoSizeFitsTheCaptionOnlyWhenUnaligned)
{
    TVfxLabel label(nullptr);
    label.Font().SetName("Arial");
    label.SetCaption("Notice text");
    // With auto-size, the width follows the caption and grows with longer text.
    const int width = label.Width();
    EXPECT_GT(width, 30);
    label.SetCaption("Notice text, longer");
    EXPECT_GT(label.Width(), width);

    TVfxLabel aligned(nullptr);
    // Aligned to the top, the label keeps the width of 30 set by its bounds.
    aligned.SetAlign(alTop);
    aligned.SetBounds(0, 0, 30, 30);
    aligned.SetCaption("Notice text, longer");
    EXPECT_EQ(aligned.Width(), 30);
}

}  // namespace

#include "controls/VfxSimpleLabel.h"

namespace {

TEST_F(LabelTest, SimpleLabelLinksOpenTheirTargetAndAFailedOneTurnsPlain)
{
    TVfxSimpleLabel label(nullptr);
    // In internet mode, a caption containing @ opens as "mailto:" plus the caption. After SetJump,
    // the jump target opens instead.
    label.SetCaption("help@kestrun.example");
    std::vector<std::string> opened;
    bool ok = true;
    label.Opener = [&](const std::string& target) {
        opened.push_back(target);
        return TShellResult{ok, 0, ""};
    };
    // Turning the label into a link gives it the inactive colour, an underline and the hand
    // cursor.
    label.SetJumpMode(jmInternet);
    EXPECT_EQ(label.Font().Color(), label.InActiveColor());
    EXPECT_TRUE(label.Font().Style() & fsUnderline);
    EXPECT_EQ(label.Cursor(), crHandPoint);
    label.Click();
    label.SetJump("https://kestrun.example/live");
    label.Click();
    EXPECT_EQ(opened,
        (std::vector<std::string>{"mailto:help@kestrun.example", "https://kestrun.example/live"}));

    // A failed open turns the label plain: mode none, disabled, no underline, default cursor.
    ok = false;
    label.Click();
    EXPECT_EQ(label.JumpMode(), jmNone);
    EXPECT_FALSE(label.Enabled());
    EXPECT_FALSE(label.Font().Style() & fsUnderline);
    EXPECT_EQ(label.Cursor(), crDefault);

    int clicks = 0;
    label.OnClick = [&](TObject*) { ++clicks; };
    label.Click();
    EXPECT_EQ(clicks, 1) << "a plain label clicks as any control";
    // Three opens in all: two that worked and the failed one. Once plain, the label opens nothing.
    EXPECT_EQ(opened.size(), 3u);
}

using LabelOnForm = VfxFormTest;

TEST_F(LabelOnForm, AcceleratorFocusesTheFocusControlOnlyWhenAllowed)
{
    struct Case {
        const char* what;
        bool showAccelChar, enabled, withFocusControl;
        char16_t key;
        bool focusesEdit;
    };
    // Only the first case focuses the edit: Alt+N must match the caption's & letter, ShowAccelChar
    // must be on, the label must be enabled and a focus control must be set.
    const Case cases[] = {
        {"the caption's accelerator", true, true, true, u'N', true},
        {"another letter", true, true, true, u'X', false},
        {"ShowAccelChar off", false, true, true, u'N', false},
        {"label disabled", true, false, true, u'N', false},
        {"no focus control", true, true, false, u'N', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds fresh controls and deletes them at its end, so no label from an earlier
        // case can answer Alt+N.
        auto* edit = Put<TEdit>(form, "E", Bounds(100, 10, 120, 21));
        auto* button = Put<TButton>(form, "B", Bounds(100, 50, 75, 25));
        auto* label = new TVfxSimpleLabel(form);
        label->SetParent(form);
        label->SetCaption("이름(&N)");
        label->SetShowAccelChar(c.showAccelChar);
        label->SetEnabled(c.enabled);
        if (c.withFocusControl) label->SetFocusControl(edit);
        // Focus starts on the button, so only the accelerator can move it to the edit.
        ShowAndFocus(button);
        a->PressKey(c.key, ssAlt);
        EXPECT_EQ(edit->Focused(), c.focusesEdit);
        delete label;
        delete button;
        delete edit;
    }
}

TEST_F(LabelOnForm, AcceleratorIsHandledWhenTheControlCannotFocusAndForgetsAFreedControl)
{
    auto* edit = Put<TEdit>(form, "E", Bounds(100, 10, 120, 21));
    auto* label = new TVfxLabel(form);
    label->SetParent(form);
    label->SetCaption("&Name");
    label->SetFocusControl(edit);
    // The hidden edit cannot take focus, yet CM_DIALOGCHAR returns 1 because the label handled the
    // key.
    edit->SetVisible(false);
    ShowAndFocus(form);
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, u'n'), 1) << "handled, so no later control answers";
    EXPECT_FALSE(edit->Focused());

    // Deleting the edit clears the label's FocusControl, and the key then goes unhandled (0).
    delete edit;
    EXPECT_EQ(label->FocusControl(), nullptr);
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, u'n'), 0);
}

// Distinct colours inside the control's area of a snapshot of the form.
size_t ColoursIn(TAutomation& a, TForm* form, TControl* c)
{
    TBitmap shot = a.Snapshot(form);
    std::set<COLORREF> colours;
    for (int y = c->Top(); y < c->Top() + c->Height(); ++y)
        for (int x = c->Left(); x < c->Left() + c->Width(); ++x)
            colours.insert(shot.GetPixel(x, y));
    // Black, non-antialiased text on white gives exactly 2 colours; smoothing adds the in-between
    // shades.
    return colours.size();
}

TEST_F(LabelOnForm, FontSmoothingAntialiasesTheCaptionExactlyWhenOn)
{
    auto* label = new TVfxSimpleLabel(form);
    label->SetParent(form);
    label->SetTransparent(false);
    label->SetColor(clWhite);
    label->Font().SetName("Arial");
    label->Font().SetHeight(-16);
    label->Font().SetColor(clBlack);
    label->Font().SetQuality(fqNonAntialiased);
    label->SetCaption("Kestrun 바둑");
    form->Show();
    a->Settle();
    EXPECT_EQ(ColoursIn(*a, form, label), 2u) << "off leaves a font's own quality alone";

    // Turning smoothing on sets fqAntialiased. Turning it off resets the quality to fqDefault and
    // holds it there against later SetQuality calls.
    label->SetFontSmoothing(true);
    EXPECT_EQ(label->Font().Quality(), fqAntialiased);
    a->Settle();
    EXPECT_GT(ColoursIn(*a, form, label), 2u) << "the new description is drawn smoothed";

    label->SetFontSmoothing(false);
    EXPECT_EQ(label->Font().Quality(), fqDefault);
    label->Font().SetQuality(fqAntialiased);
    EXPECT_EQ(label->Font().Quality(), fqDefault) << "smoothing off keeps the font unsmoothed";
}

TEST_F(LabelOnForm, AFontChangeResizesAnAutoSizedLabel)
{
    auto* label = new TVfxLabel(form);
    label->SetParent(form);
    label->Font().SetName("Arial");
    label->Font().SetHeight(-12);
    label->SetCaption("알림 Notice");
    const TRect small = label->BoundsRect();
    // Auto-size follows font changes as well, not only caption changes.
    label->Font().SetHeight(-24);
    EXPECT_GT(label->Width(), small.Width());
    EXPECT_GT(label->Height(), small.Height());
}

// The box of pixels inside the control that differ from `background` (empty when none).
TRect InkBox(TAutomation& a, TForm* form, TControl* c, COLORREF background)
{
    TBitmap shot = a.Snapshot(form);
    // Starts inverted (Left = width, Right = 0), and each differing pixel widens the box. A single
    // pixel at (3, 5) gives {3, 5, 4, 6}; with no such pixel, Left stays at or past Right and an
    // empty rect is returned.
    TRect box{c->Width(), c->Height(), 0, 0};
    for (int y = 0; y < c->Height(); ++y)
        for (int x = 0; x < c->Width(); ++x) {
            if (shot.GetPixel(c->Left() + x, c->Top() + y) == background) continue;
            box = TRect{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                std::max(box.Bottom, y + 1)};
        }
    return box.Left < box.Right ? box : TRect{};
}

TEST_F(LabelOnForm, AnEmptyTransparentLabelPaintsOnlyItsDesignFrameOrItsBevel)
{
    form->SetColor(TColor(0xE0D0C0));  // no colour of the bevel's
    const COLORREF back = ColorToRgbValue(form->Color());
    auto* simple = new TVfxSimpleLabel(form);
    simple->SetParent(form);
    simple->SetAutoSize(false);
    simple->SetBounds(10, 10, 60, 20);
    auto* bevelled = new TVfxLabel(form);
    bevelled->SetParent(form);
    bevelled->SetAutoSize(false);
    bevelled->SetBounds(10, 50, 60, 20);
    bevelled->Bevel().SetStyleOuter(TVfxBevelStyle::bvRaised);
    form->Show();
    a->Settle();
    // The empty transparent label leaves only the form's colour, while the bevel covers the whole
    // 60×20 area.
    EXPECT_EQ(InkBox(*a, form, simple, back), TRect{});
    EXPECT_EQ(InkBox(*a, form, bevelled, back), (TRect{0, 0, 60, 20})) << "the bevel still shows";

    // csDesigning adds the dashed design frame; the bit is cleared again after the check.
    simple->SetComponentStateBits(csDesigning, true);
    simple->Invalidate();
    a->Settle();
    EXPECT_EQ(InkBox(*a, form, simple, back), (TRect{0, 0, 60, 20})) << "the dashed design frame";
    simple->SetComponentStateBits(csDesigning, false);
}

TEST_F(LabelOnForm, MultiLineBottomCentreSitsItsBlockAtTheBottomCentre)
{
    form->SetColor(clWhite);
    auto* label = new TVfxLabel(form);
    label->SetParent(form);
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 200, 100);
    label->Font().SetName("Arial");
    label->Font().SetColor(clBlack);
    label->SetMultiLine(true);
    label->SetAlignment(agBottomCenter);
    label->SetCaption("first line\r\nsecond, the longer line");
    form->Show();
    a->Settle();
    const TRect ink = InkBox(*a, form, label, ColorToRgbValue(clWhite));
    ASSERT_FALSE(ink.IsEmpty());
    // The ink must end within 5 px of the 100 px bottom and start no lower than two line heights
    // above it, with 4 px of slack. The left and right margins must agree within 3 px.
    EXPECT_GE(ink.Bottom, 100 - 5);
    EXPECT_LE(ink.Top, 100 - 2 * label->Canvas()->TextHeight("W") + 4) << "two lines high";
    EXPECT_NEAR(ink.Left, 200 - ink.Right, 3);
}

TEST_F(LabelOnForm, AHiddenTwinklePhaseDrawsInTwinkleColorOrNothing)
{
    form->SetColor(clWhite);
    auto* label = new TVfxLabel(form);
    label->SetParent(form);
    label->Font().SetName("Arial");
    label->Font().SetColor(clBlack);
    label->SetCaption("Twinkle");
    label->SetTwinkleVisible(300);
    label->SetTwinkleInVisible(100);
    label->SetTwinkle(true);
    form->Show();
    a->Settle();
    // Settles after running, so the snapshot shows the current phase.
    auto runFor = [&](uint64_t ms) {
        const uint64_t end = clock->NowMs() + ms;
        EventLoop::Main().RunUntil([&] { return clock->NowMs() >= end; }, static_cast<int>(ms));
        a->Settle();
    };
    auto has = [&](TColor colour) {
        TBitmap shot = a->Snapshot(form);
        for (int y = label->Top(); y < label->BoundsRect().Bottom; ++y)
            for (int x = label->Left(); x < label->BoundsRect().Right; ++x)
                if (shot.GetPixel(x, y) == ColorToRgbValue(colour)) return true;
        return false;
    };
    // The timeline is visible until 300, hidden at 310, visible at 410 and hidden again at 710.
    // With no twinkle colour the hidden phase draws no black; with red set, it draws red instead.
    EXPECT_TRUE(has(clBlack));
    runFor(310);
    ASSERT_FALSE(label->VisiblePhase());
    EXPECT_FALSE(has(clBlack)) << "hidden without a twinkle colour";
    runFor(100);
    EXPECT_TRUE(has(clBlack));
    label->SetTwinkleColor(clRed);
    runFor(300);
    ASSERT_FALSE(label->VisiblePhase());
    EXPECT_TRUE(has(clRed));
    EXPECT_FALSE(has(clBlack));
}

// Loads the label from a form stream that holds only the legacy "UseAsJump".
void ReadStoredUseAsJump(TVfxSimpleLabel& label, bool stored)
{
    // Writes a property list holding only UseAsJump and reads it through ReadComponentData, as
    // loading a form would.
    TMemoryStream ms;
    TWriter writer(ms);
    writer.WritePropName("UseAsJump");
    writer.WriteBoolean(stored);
    writer.WriteListEnd();
    ms.SetPosition(0);
    TReader reader(ms);
    reader.ReadComponentData(label);
}

TEST_F(LabelOnForm, AStoredUseAsJumpMakesALinkOnceLoaded)
{
    for (bool stored : {true, false}) {
        TVfxSimpleLabel label(nullptr);
        ReadStoredUseAsJump(label, stored);
        // A stored true gives internet mode, and the property is never written back.
        EXPECT_EQ(label.JumpMode(), stored ? jmInternet : jmNone);
        EXPECT_EQ(WritePropertiesToBytes(label), std::string(1, '\0')) << "never written";
    }
}

TEST_F(LabelOnForm, ALinkTakesItsActiveColourOnPressAndALegacyOneGivesItBackOnRelease)
{
    form->SetColor(clWhite);
    // The link's colour shows in the window, not only in the font.
    auto shows = [&](TControl* label, TColor colour) {
        a->Settle();
        TBitmap shot = a->Snapshot(form);
        for (int y = label->Top(); y < label->BoundsRect().Bottom; ++y)
            for (int x = label->Left(); x < label->BoundsRect().Right; ++x)
                if (shot.GetPixel(x, y) == ColorToRgbValue(colour)) return true;
        return false;
    };
    struct Case {
        TVfxJumpMode mode;
        bool legacy;  // made a link by a stored UseAsJump
        TMouseButton button;
        TColor pressed, released;
    };
    const TColor active = 0x00C000, inactive = 0xC00000;
    // A left press on any link takes the active colour and counts a click. Only the legacy link
    // returns to the inactive colour on release; the right button changes nothing; jmNone keeps
    // its black font.
    const Case cases[] = {
        {jmInternet, false, mbLeft, active, active},  // a followed link keeps its colour
        {jmApplication, false, mbLeft, active, active},
        {jmCustom, false, mbLeft, active, active},
        {jmInternet, true, mbLeft, active, inactive},
        {jmInternet, false, mbRight, inactive, inactive},
        {jmNone, false, mbLeft, clBlack, clBlack},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        auto* label = new TVfxSimpleLabel(form);
        label->SetName("Link" + std::to_string(n++));
        if (c.legacy) ReadStoredUseAsJump(*label, true);
        label->SetParent(form);
        // SetName already raised n, so the first label sits at y = 10 + 30 × 1 = 40.
        label->SetBounds(10, 10 + 30 * n, 200, 24);
        label->Font().SetName("Arial");
        label->Font().SetSize(14);
        label->SetCaption("kestrun.example");
        label->SetActiveColor(active);
        label->SetInActiveColor(inactive);
        if (!c.legacy) label->SetJumpMode(c.mode);
        if (c.mode == jmNone) label->Font().SetColor(clBlack);
        label->Opener = [](const std::string&) { return TShellResult{true, 0, ""}; };
        form->Show();
        const TColor before = c.mode == jmNone ? clBlack : inactive;
        EXPECT_TRUE(shows(label, before));
        const TPoint at{20, 12};
        a->Press(label, at, c.button);
        EXPECT_EQ(label->Font().Color(), c.pressed);
        EXPECT_TRUE(shows(label, c.pressed));
        // The click is counted on press, and only when the link took its active colour.
        EXPECT_EQ(label->ClickCount(), c.pressed == active ? 1 : 0);
        a->Release(label, at, c.button);
        EXPECT_EQ(label->Font().Color(), c.released);
        EXPECT_TRUE(shows(label, c.released));
        delete label;
    }
}

TEST_F(LabelOnForm, OnlyALegacyLinkFollowsItsInactiveColourAndUnderlineAtOnce)
{
    form->SetColor(clWhite);
    const TColor first = 0xC00000, later = 0x0000C0;
    for (bool legacy : {true, false}) {
        SCOPED_TRACE(legacy);
        auto* label = new TVfxSimpleLabel(form);
        label->SetName(legacy ? "Legacy" : "Link");
        if (legacy) ReadStoredUseAsJump(*label, true);
        label->SetParent(form);
        label->SetBounds(10, 10, 200, 24);
        label->Font().SetName("Arial");
        label->Font().SetSize(14);
        label->SetCaption("kestrun.example");
        // Underline off and inactive colour first, then the mode is set; after that the font's
        // underline is removed and the colour and underline settings change. Only the legacy link
        // takes the later colour and the underline at once; the other keeps the first colour until
        // its mode is set again.
        label->SetJumpUnderline(false);
        label->SetInActiveColor(first);
        label->SetJumpMode(jmInternet);
        label->Font().SetStyle(label->Font().Style() & ~fsUnderline);
        label->SetInActiveColor(later);
        label->SetJumpUnderline(true);
        form->Show();
        a->Settle();
        const TColor shown = legacy ? later : first;
        EXPECT_EQ(label->Font().Color(), shown);
        EXPECT_EQ((label->Font().Style() & fsUnderline) != 0, legacy);
        TBitmap shot = a->Snapshot(form);
        bool seen = false;
        // Both loops stop at the first pixel in the shown colour.
        for (int y = label->Top(); y < label->BoundsRect().Bottom && !seen; ++y)
            for (int x = label->Left(); x < label->BoundsRect().Right && !seen; ++x)
                seen = shot.GetPixel(x, y) == ColorToRgbValue(shown);
        EXPECT_TRUE(seen);
        // Setting the mode again gives any link the colour and underline it holds.
        label->SetJumpMode(jmNone);
        label->SetJumpMode(jmInternet);
        EXPECT_EQ(label->Font().Color(), later);
        EXPECT_TRUE(label->Font().Style() & fsUnderline);
        delete label;
    }
}

}  // namespace
