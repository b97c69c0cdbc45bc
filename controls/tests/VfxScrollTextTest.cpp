/*
 * Tests for TVfxScrollText, a control that moves lines of marked-up text across its area in
 * numbered steps. The fixture builds a 600x22 ticker with one line on a fake clock. Most tests
 * jump to a step with Start(n) or advance with Step(), then check TextOrigin and CurrentStep, or
 * compare FrameBitmap pixel by pixel with a ticker built fresh at the same step. The form tests
 * put the ticker on a shown form and compare snapshots of the headless window with the frame or
 * with the parent's picture.
 */
#include "controls/VfxScrollText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "controls/ImagePanel.h"
#include "controls/VfxApplication.h"
#include "controls/tests/VfxFormTest.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/loop/EventLoop.h"
#include "platform/backend/Headless.h"
#include "platform/ui/Forms.h"

namespace {

// Shared fixture: the clock starts at 1000 ms and is handed to the main event loop, so the
// ticker's timer runs on virtual time.
struct ScrollTextTest : ::testing::Test {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1000);
    std::unique_ptr<TVfxScrollText> ticker;

    void SetUp() override
    {
        // Both resets run before the ticker is built, so timers and application state from an
        // earlier test cannot leak in.
        VfxResetApplicationForTests();
        ResetApplicationForTests();
        EventLoop::Main().SetClock(clock);
        // No owner is given; the fixture's unique_ptr alone decides when the ticker is destroyed.
        ticker = std::make_unique<TVfxScrollText>(nullptr);
        ticker->SetBounds(0, 0, 600, 22);
        ticker->Lines().Clear();
        ticker->Lines().Add("공지: 본선 3국이 시작되었습니다");
    }
    void TearDown() override
    {
        // The ticker is released before the application state it was created under is reset.
        ticker.reset();
        VfxResetApplicationForTests();
        ResetApplicationForTests();
    }
};

// With no step count set, a pass takes 100 steps, and the X origin moves linearly from the right
// edge (600) to minus the text width.
TEST_F(ScrollTextTest, RightToLeftRunsFromTheRightEdgeToMinusTheTextWidth)
{
    ticker->SetDirection(sdRightToLeft);
    ticker->SetScrollMode(smTicker);
    ticker->Start(0);
    ASSERT_TRUE(ticker->Scroll());
    const int width = ticker->MaxTextWidth();
    ASSERT_GT(width, 100);
    EXPECT_EQ(ticker->TextOrigin().X, 600);
    for (int i = 0; i < 50; ++i) ticker->Step();
    // Halfway point, rounded: for a width of 300, round(900 * 0.5) - 300 = 150, midway between 600
    // and -300.
    EXPECT_EQ(
        ticker->TextOrigin().X, static_cast<int>(std::nearbyint((width + 600) * 0.5)) - width);
    for (int i = 0; i < 50; ++i) ticker->Step();
    EXPECT_EQ(ticker->CurrentStep(), 100);
    EXPECT_EQ(ticker->TextOrigin().X, -width);
    ticker->Step();  // past the last step: a loop starts again at 0
    EXPECT_EQ(ticker->CurrentStep(), 0);
    EXPECT_EQ(ticker->TextOrigin().X, 600);
}

// Leaves ticker_frames.png in the build folder for review: the lobby's line at three
// steps, with a bold word and a raised 3D caption.
TEST_F(ScrollTextTest, FramesShowTheTextMovingLeft)
{
    // The <b> markup makes one word bold, so a frame also exercises a change of font inside the
    // line.
    ticker->Lines().Clear();
    ticker->Lines().Add("공지: <b>본선 3국</b>이 시작되었습니다 (흑 이창호 9단, 백 조훈현 9단)");
    ticker->SetScrollMode(smTicker);
    ticker->SetDirection(sdRightToLeft);
    ticker->SetColor(0x00F0E8E0);
    ticker->Font3D().SetStyle(tdRaised);
    // A 600x66 sheet holds the three 22-pixel frames stacked one under another.
    TBitmap sheet(600, 66, pf24bit);
    for (int i = 0; i < 3; ++i) {
        // Start jumps straight to steps 20, 45 and 70, so each frame shows the line further to the
        // left.
        ticker->Start(20 + i * 25);
        const TBitmap* frame = ticker->FrameBitmap();
        ASSERT_NE(frame, nullptr);
        sheet.Canvas()->Draw(0, i * 22, const_cast<TBitmap&>(*frame));
        int dark = 0;
        for (int x = 0; x < frame->Width(); ++x)
            for (int y = 0; y < frame->Height(); ++y) dark += frame->GetPixel(x, y) == 0;
        EXPECT_GT(dark, 20) << i;
    }
    SavePngFile(sheet, std::string(KESTRUN_BINARY_DIR) + "/ticker_frames.png");
}

// A short line in a wide ticker: each frame must be whole whatever the frame held before,
// as when it is drawn on a new bitmap.
TEST_F(ScrollTextTest, AFrameIsTheSameWhateverStepCameBefore)
{
    ticker->SetScrollMode(smTicker);
    ticker->SetDirection(sdRightToLeft);
    ticker->SetColor(0x00F0E8E0);
    // 40 steps per pass, so step 40 is the last position and 37 to 40 and 40 to 12 cover the end
    // of a pass and a jump back.
    ticker->SetSteps(40);
    const int steps[] = {0, 3, 20, 37, 40, 12};
    for (size_t i = 1; i < std::size(steps); ++i) {
        // Drawing the previous step first leaves its picture in the frame bitmap, and the current
        // step must fully replace it.
        ticker->Start(steps[i - 1]);
        ticker->Start(steps[i]);
        // A second ticker set up the same way draws the step with no earlier frame, giving the
        // reference picture.
        TVfxScrollText fresh(nullptr);
        fresh.SetBounds(0, 0, 600, 22);
        fresh.Lines().Assign(ticker->Lines());
        fresh.SetScrollMode(smTicker);
        fresh.SetDirection(sdRightToLeft);
        fresh.SetColor(0x00F0E8E0);
        fresh.SetSteps(40);
        fresh.Start(steps[i]);
        const TBitmap& a = *ticker->FrameBitmap();
        const TBitmap& b = *fresh.FrameBitmap();
        ASSERT_EQ(a.Width(), b.Width());
        int differ = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x) differ += a.GetPixel(x, y) != b.GetPixel(x, y);
        EXPECT_EQ(differ, 0) << "step " << steps[i] << " after " << steps[i - 1];
    }
}

// No direction is set at first, and the origin starts at the bottom edge (Y 100), so the text
// rises from below.
TEST_F(ScrollTextTest, VerticalOriginsAndLoopStyles)
{
    ticker->SetBounds(0, 0, 200, 100);
    ticker->Lines().Add("second");
    ticker->SetSteps(10);
    ticker->Start(0);
    const int h = ticker->TextHeight();
    // Two lines make the text block two line heights tall.
    EXPECT_EQ(h, 2 * ticker->LineHeight());
    EXPECT_EQ(ticker->TextOrigin().Y, 100);  // below the area, rising
    ticker->SetDirection(sdTopToBottom);
    ticker->Start(0);
    // Top-to-bottom starts with the whole block above the area, at minus its height.
    EXPECT_EQ(ticker->TextOrigin().Y, -h);

    ticker->SetDirection(sdRightToLeft);
    // With ssLoopReverse and 10 steps, the eleventh Step ends the pass and flips the direction
    // instead of restarting it.
    ticker->SetScrollStyle(ssLoopReverse);
    ticker->Start(0);
    for (int i = 0; i < 11; ++i) ticker->Step();
    EXPECT_EQ(ticker->Direction(), sdLeftToRight);
    ticker->Step();  // the reversed pass starts where the last one ended
    EXPECT_EQ(ticker->CurrentStep(), 0);
    // A left-to-right pass starts at minus the text width, which is where the right-to-left pass
    // ended.
    EXPECT_EQ(ticker->TextOrigin().X, -ticker->MaxTextWidth());

    // Stopped before the style change so the once-only run starts clean.
    ticker->StopScroll();
    int stops = 0;
    ticker->OnStop = [&](TObject*) { ++stops; };
    // ssOnce: after the last step scrolling ends, OnStop fires exactly once and the timer is no
    // longer running.
    ticker->SetScrollStyle(ssOnce);
    ticker->Start(0);
    for (int i = 0; i < 11; ++i) ticker->Step();
    EXPECT_FALSE(ticker->Scroll());
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(ticker->TimerRunning());
}

// Start refuses an empty list, and refuses a hidden control unless MakeVisible is set, in which
// case it shows the control.
TEST_F(ScrollTextTest, StartDoesNothingWithoutLinesOrWhenHiddenWithoutMakeVisible)
{
    ticker->Lines().Clear();
    ticker->Start(0);
    EXPECT_FALSE(ticker->Scroll());
    ticker->Lines().Add("x");
    ticker->Hide();
    ticker->SetMakeVisible(false);
    ticker->Start(0);
    EXPECT_FALSE(ticker->Scroll());
    ticker->SetMakeVisible(true);
    ticker->Start(0);
    EXPECT_TRUE(ticker->Scroll());
    EXPECT_TRUE(ticker->Visible());
}

// An unclosed <b> keeps bold on into the next line, so the second, long line is measured in bold.
TEST_F(ScrollTextTest, BoldCarriesOverToTheFollowingLines)
{
    ticker->Font().SetName("Arial");
    ticker->Font().SetSize(12);
    ticker->Lines().Clear();
    ticker->Lines().Add("<b>a");
    ticker->Lines().Add("tirtirtirtirtir");
    ticker->Start(0);
    const int carried = ticker->MaxTextWidth();
    // Closing the tag limits bold to the first line, so the long second line is measured plain and
    // comes out narrower.
    ticker->Lines().Put(0, "<b>a</b>");
    ticker->Start(0);
    const int plain = ticker->MaxTextWidth();
    // Marking the second line bold by itself must give the same width as carrying bold over from
    // the first line.
    ticker->Lines().Put(1, "<b>tirtirtirtirtir");
    ticker->Start(0);
    EXPECT_EQ(carried, ticker->MaxTextWidth());
    EXPECT_GT(carried, plain);
}

// With a 40 ms interval, 400 ms of virtual time gives about ten steps; 9 is allowed in case the
// last tick falls on the boundary.
TEST_F(ScrollTextTest, TimerStepsOnTheLoopsVirtualTime)
{
    ticker->SetInterval(40);
    ticker->SetDirection(sdRightToLeft);
    int scrolls = 0;
    ticker->OnScroll = [&](TObject*) { ++scrolls; };
    ticker->Start(0);
    const uint64_t end = clock->NowMs() + 400;
    EventLoop::Main().RunUntil([&] { return clock->NowMs() >= end; }, 400);
    EXPECT_GE(ticker->CurrentStep(), 9);
    EXPECT_LE(ticker->CurrentStep(), 10);
    // OnScroll counts the Start as well as each step, so it runs once more than the step number.
    EXPECT_EQ(scrolls, ticker->CurrentStep() + 1);
    ticker->StopScroll();
    EXPECT_FALSE(ticker->TimerRunning());
}

// A ticker step copies its line drawn once; whatever changes the line shows in the next
// step exactly as a ticker that started with it draws it.
TEST_F(ScrollTextTest, ChangesShowInTheNextStepAsANewTickerDrawsThem)
{
    // Each case names one kind of change and applies it to a ticker.
    struct Case {
        const char* name;
        std::function<void(TVfxScrollText&)> change;
    };
    const Case cases[] = {
        {"text", [](TVfxScrollText& t) { t.Lines().Put(0, "<b>다른</b> 공지"); }},
        {"colour", [](TVfxScrollText& t) { t.SetColor(0x00406080); }},
        {"font colour", [](TVfxScrollText& t) { t.Font().SetColor(RGB(0, 0, 255)); }},
        {"font size", [](TVfxScrollText& t) { t.Font().SetHeight(-16); }},
        {"3D style", [](TVfxScrollText& t) { t.Font3D().SetStyle(tdRaisedShadow); }},
    };
    // Builds identical 300-wide tickers with 40 steps, so the warm and fresh ones differ only in
    // their history.
    auto make = [] {
        auto t = std::make_unique<TVfxScrollText>(nullptr);
        t->SetBounds(0, 0, 300, 22);
        t->Lines().Clear();
        t->Lines().Add("공지: <b>본선 3국</b>이 시작되었습니다");
        t->SetScrollMode(smTicker);
        t->SetDirection(sdRightToLeft);
        t->SetSteps(40);
        t->SetColor(0x00F0E8E0);
        return t;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto warm = make();
        warm->Start(0);
        // Twelve steps draw the old picture before the change is made; the next Step must already
        // show the change.
        for (int i = 0; i < 12; ++i) warm->Step();
        k.change(*warm);
        warm->Step();
        auto fresh = make();
        // The fresh ticker gets the change before its first drawing and jumps to the warm ticker's
        // step.
        k.change(*fresh);
        fresh->Start(warm->CurrentStep());
        const TBitmap* a = warm->FrameBitmap();
        const TBitmap* b = fresh->FrameBitmap();
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->Width(), b->Width());
        ASSERT_EQ(a->Height(), b->Height());
        int differ = 0;
        for (int y = 0; y < a->Height(); ++y)
            for (int x = 0; x < a->Width(); ++x) differ += a->GetPixel(x, y) != b->GetPixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

using TickerOnForm = VfxFormTest;

// A transparent ticker placed on a panel with a tiled wallpaper must leave the wallpaper untouched
// wherever there is no text.
TEST_F(TickerOnForm, ATransparentTickerScrollsOverItsParentsPicture)
{
    // Each pixel of the 30x40 tile gets a colour computed from its position, so the expected
    // background at any form point is known through x mod 30 and y mod 40.
    auto paperColour = [](int x, int y) {
        return RGB(uint8_t(x % 30 * 8), uint8_t(y % 40 * 6), 90);
    };
    auto* paper = new TepBitmap(form);
    auto tile = std::make_unique<TBitmap>(30, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x) tile->SetPixel(x, y, paperColour(x, y));
    paper->Bitmap().SetGraphic(std::move(tile));
    auto* panel = Put<TepImagePanel>(form, "P", Bounds(0, 0, 300, 100));
    panel->SetWallpaper(paper);
    // No outer bevel is drawn over the wallpaper, so the tile colours reach the panel's edges.
    panel->SetBevelOuter(bvNone);
    auto* ticker = new TVfxScrollText(form);
    ticker->SetParent(panel);
    ticker->SetBounds(10, 10, 200, 22);
    ticker->Lines().Clear();
    ticker->Lines().Add("공지: 본선 3국");
    ticker->SetDirection(sdRightToLeft);
    ticker->SetScrollMode(smTicker);
    ticker->SetTransparent(true);
    form->Show();
    a->Settle();
    ticker->Start(0);
    // After 30 steps the text has moved in from the right but its left edge is still more than 20
    // pixels into the ticker, leaving a bare band to check.
    for (int i = 0; i < 30; ++i) ticker->Step();
    a->Settle();
    const int textLeft = ticker->TextOrigin().X;
    ASSERT_GT(textLeft, 20);
    TBitmap shot = a->Snapshot(form);
    int ink = 0;
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 200; ++x) {
            const COLORREF paperHere = paperColour(10 + x, 10 + y);
            // Left of the text every pixel must be exactly the wallpaper, which is what
            // transparency means here.
            if (x < textLeft) {
                ASSERT_EQ(shot.GetPixel(10 + x, 10 + y), paperHere) << x << "," << y;
            } else {
                // From the text's left edge on, any pixel differing from the wallpaper counts as
                // drawn text.
                ink += shot.GetPixel(10 + x, 10 + y) != paperHere;
            }
        }
    }
    EXPECT_GT(ink, 20) << "the text is drawn over the picture";
}

// A step repaints only where the line was and where it is now; what the window shows
// after each step, the loop's restart included, is still the whole frame.
TEST_F(TickerOnForm, AStepPresentsOnlyWhatChangesAndTheWindowShowsTheWholeFrame)
{
    auto* ticker = new TVfxScrollText(form);
    ticker->SetParent(form);
    ticker->SetBounds(0, 0, 600, 22);
    ticker->Lines().Clear();
    ticker->Lines().Add("공지: <b>본선 3국</b>");
    ticker->SetScrollMode(smTicker);
    ticker->SetDirection(sdRightToLeft);
    ticker->SetSteps(40);
    ticker->SetColor(0x00402010);
    // The form is made a little wider than the 600-pixel ticker so the whole ticker lies in the
    // window.
    form->SetClientWidth(620);
    form->Show();
    a->Settle();
    ticker->Start(0);
    a->Settle();
    auto* win = static_cast<HeadlessWindow*>(form->Window());
    // The frame bitmap covers the ticker's inner rectangle, so snapshot pixels are read at that
    // offset.
    const TRect inner = ticker->InnerRect();
    int narrowSteps = 0;
    // 46 steps of a 40-step pass include the loop's wrap back to step 0.
    for (int i = 0; i < 46; ++i) {
        SCOPED_TRACE(i);
        ticker->Step();
        a->Settle();
        int presented = 0;
        // The widths of the dirty rectangles presented for this step add up to how much of the
        // window was repainted.
        for (const TRect& r : win->LastDirty()) presented += r.Width();
        // A step counts as narrow when it presented less than half the inner width.
        narrowSteps += presented < inner.Width() / 2;
        const TBitmap shot = a->Snapshot(form);
        const TBitmap* frame = ticker->FrameBitmap();
        ASSERT_TRUE(frame);
        int differ = 0;
        for (int y = 0; y < frame->Height(); ++y)
            for (int x = 0; x < frame->Width(); ++x)
                differ += shot.GetPixel(inner.Left + x, inner.Top + y) != frame->GetPixel(x, y);
        ASSERT_EQ(differ, 0);
    }
    // Most steps must be narrow; the loop's restart and the like may still repaint widely.
    EXPECT_GT(narrowSteps, 30);
}

}  // namespace
