/*
 * Tests the animated GIF control on encoded fixture pictures. Data arrives as a length-prefixed
 * block of bytes and is decoded either at once or when loading ends. Frames are composited in
 * order, following each frame's disposal, and a timer steps the animation using the frame delays
 * scaled by Speed while counting the loops. The fixture resets the application and the main event
 * loop and installs a fake clock, so the timer tests run in virtual time. Later tests check the
 * layout rectangles, progress reports with cancelling, and when painting arms or frees the timer.
 */
#include "controls/GifControl.h"

#include <gtest/gtest.h>

#include "controls/tests/gif/GifFixtures.h"
#include "platform/core/Streams.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

std::vector<uint8_t> Fixture(const std::string& name)
{
    // An unknown fixture name yields no bytes.
    for (const auto& f : ValidFixtures())
        if (f.name == name) return EncodeGif(f.picture);
    return {};
}

struct GifControlTest : ::testing::Test {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1000);
    void SetUp() override
    {
        ResetApplicationForTests();
        EventLoop::Main().ResetForTests();
        EventLoop::Main().SetClock(clock);
    }
    void TearDown() override { EventLoop::Main().ResetForTests(); }
};

// The RGB colour of entry index in a gray palette of count entries.
COLORREF Gray(int index, int count = 4)
{
    const auto p = GrayPalette(count)[static_cast<size_t>(index)];
    return RGB(p.red, p.green, p.blue);
}

TEST_F(GifControlTest, DataStreamsAsLengthAndBytesAndLoadsAtLoaded)
{
    const auto bytes = Fixture("plain4");
    TMemoryStream stream;
    const int32_t n = static_cast<int32_t>(bytes.size());
    // The Data property is laid out as a 4-byte length followed by that many GIF bytes.
    stream.WriteBuffer(&n, 4);
    stream.WriteBuffer(bytes.data(), n);
    stream.SetPosition(0);

    TGifControl gif(nullptr);
    gif.BeginLoading();
    gif.ReadData(stream);
    EXPECT_TRUE(gif.Empty());  // decoded when loading ends
    gif.Loaded();
    ASSERT_FALSE(gif.Empty());
    EXPECT_EQ(gif.Status(), TGifControl::stDone);
    // The decoded pixel (1, 0) reads back through the composite as palette entry 1.
    EXPECT_EQ(gif.CompositePixel(1, 0), Gray(1));

    TMemoryStream out;
    gif.WriteData(out);
    // Writing the data back uses the same layout, so it is 4 bytes longer than the picture.
    EXPECT_EQ(out.Size(), int64_t{n} + 4);

    // A length beyond the bytes present is an error, not a read past them.
    TMemoryStream bad;
    const int32_t big = 1000;
    bad.WriteBuffer(&big, 4);
    bad.WriteBuffer(bytes.data(), 10);
    bad.SetPosition(0);
    EXPECT_THROW(gif.ReadData(bad), EReadError);

    TMemoryStream none;
    const int32_t zero = 0;
    none.WriteBuffer(&zero, 4);
    none.SetPosition(0);
    // A zero length loads nothing and leaves the control empty.
    gif.ReadData(none);
    EXPECT_TRUE(gif.Empty());
}

TEST_F(GifControlTest, DisposalTwoClearsAndThreeRestoresTheComposite)
{
    TGifControl gif(nullptr);
    gif.SetData(Fixture("disposal"));
    ASSERT_EQ(gif.FrameCount(), 4);
    EXPECT_TRUE(gif.HasTransparency());
    EXPECT_EQ(gif.CompositePixel(1, 1), Gray(1));

    // Frames are numbered from 1, so SetCurrentFrame(4) shows the last of four frames.
    gif.SetCurrentFrame(2);
    EXPECT_EQ(gif.CompositePixel(1, 1), Gray(2));
    gif.SetCurrentFrame(3);  // frame 2 disposed to black and transparent first
    EXPECT_EQ(gif.CompositePixel(1, 1), Gray(3));
    EXPECT_EQ(gif.CompositePixel(2, 2), RGB(0, 0, 0));
    EXPECT_TRUE(gif.CompositeTransparent(2, 2));
    EXPECT_EQ(gif.CompositePixel(1, 0), Gray(1));  // transparent pixel keeps what was there
    gif.SetCurrentFrame(4);                        // frame 3 restored what it covered
    EXPECT_EQ(gif.CompositePixel(0, 0), Gray(1));
    EXPECT_EQ(gif.CompositePixel(1, 1), RGB(0, 0, 0));
    EXPECT_TRUE(gif.CompositeTransparent(1, 1));
    EXPECT_EQ(gif.CompositePixel(3, 3), Gray(2));

    gif.SetCurrentFrame(5);
    // A frame number out of range sets the bad-index status and leaves the current frame at 4.
    EXPECT_EQ(gif.Status(), TGifControl::stBadIndex);
    EXPECT_EQ(gif.CurrentFrame(), 4);
}

TEST_F(GifControlTest, LoopCountPlaysTwiceAndDelayZeroRunsAtFiftyMsScaledBySpeed)
{
    TGifControl gif(nullptr);
    gif.SetData(Fixture("loop_twice"));
    ASSERT_EQ(gif.LoopCount(), 2);
    int wraps = 0;
    gif.OnWrapAnimation = [&](TObject*) { ++wraps; };
    gif.SetAnimate(true);
    EXPECT_EQ(gif.TimerInterval(), 50u);  // frame 1's delay is 0
    gif.SetSpeed(200);
    gif.AnimationStep();  // the first step only arms
    // Speed 200 halves the 50 ms default interval to 25 ms.
    EXPECT_EQ(gif.TimerInterval(), 25u);
    gif.SetSpeed(100);
    // Steps until the interval drops to 0, which marks the animation as stopped after its loops.
    for (int i = 0; i < 20 && gif.TimerInterval(); ++i) gif.AnimationStep();
    EXPECT_EQ(wraps, 2);
    EXPECT_EQ(gif.TimerInterval(), 0u);

    gif.SetLoop(true);  // a finished finite loop starts again, for ever
    EXPECT_NE(gif.TimerInterval(), 0u);
    for (int i = 0; i < 30; ++i) gif.AnimationStep();
    EXPECT_NE(gif.TimerInterval(), 0u);
    EXPECT_GT(wraps, 5);
}

TEST_F(GifControlTest, AnimationRunsOnTheTimerInVirtualTime)
{
    TGifControl gif(nullptr);
    gif.SetData(Fixture("loop_twice"));
    int changes = 0;
    gif.OnChange = [&](TObject*) { ++changes; };
    gif.SetAnimate(true);
    EXPECT_TRUE(EventLoop::Main().RunUntil([&] { return gif.TimerInterval() == 0; }, 5000));
    EXPECT_EQ(gif.LoopsDone(), 3);
    EXPECT_EQ(changes, 6);  // the arming step, then a change per frame shown and the last wrap
}

TEST_F(GifControlTest, BrokenPicturesEmptyTheControl)
{
    auto p = Still(2, 2, 4, {0, 1, 2, 3});
    // A code size above 8 is invalid, so this load fails and empties the control.
    p.frames[0].minCodeSize = 9;
    TGifControl gif(nullptr);
    gif.SetData(Fixture("plain4"));
    ASSERT_FALSE(gif.Empty());
    gif.SetData(EncodeGif(p));
    EXPECT_TRUE(gif.Empty());
    // Three signature bytes on their own are not a picture either.
    gif.SetData(std::vector<uint8_t>{'G', 'I', 'F'});
    EXPECT_TRUE(gif.Empty());

    // Cancelling from the progress handler stops the load, empties the control and sets the
    // cancelled status.
    gif.OnProgress = [](TObject*, TProgressStage, uint8_t, bool& cancel) { cancel = true; };
    gif.SetData(Fixture("plain4"));
    EXPECT_TRUE(gif.Empty());
    EXPECT_EQ(gif.Status(), TGifControl::stCancelled);
}

TEST_F(GifControlTest, LayoutPlacesThePicture)
{
    TGifControl gif(nullptr);
    gif.SetData(Fixture("plain4"));  // 8 x 8
    gif.SetBounds(0, 0, 20, 10);
    EXPECT_EQ(gif.TargetRects(), (std::vector<TRect>{TRect{0, 0, 8, 8}}));
    gif.SetCenter(true);
    // Centering gives (20 - 8) / 2 = 6 across and (10 - 8) / 2 = 1 down.
    EXPECT_EQ(gif.TargetRects(), (std::vector<TRect>{TRect{6, 1, 14, 9}}));
    gif.SetStretchRatio(true);
    // Keeping the ratio scales the 8 x 8 picture to the height, giving 10 x 10, still centered at
    // x 5.
    EXPECT_EQ(gif.TargetRects(), (std::vector<TRect>{TRect{5, 0, 15, 10}}));
    gif.SetStretch(true);
    EXPECT_EQ(gif.TargetRects(), (std::vector<TRect>{TRect{0, 0, 20, 10}}));
    // Stretching fills the bounds exactly, and the control then reports csOpaque.
    EXPECT_TRUE(gif.ControlStyle() & csOpaque);
    gif.SetStretchBigOnly(true);
    gif.SetBounds(0, 0, 4, 4);
    // The 8 x 8 picture is larger than the 4 x 4 bounds, so big-only stretching still shrinks it
    // to fit.
    EXPECT_EQ(gif.TargetRects(), (std::vector<TRect>{TRect{0, 0, 4, 4}}));
    gif.SetStretch(false);
    gif.SetStretchRatio(false);
    gif.SetTile(true);
    gif.SetBounds(0, 0, 20, 10);
    // Tiling 8 x 8 over 20 x 10 needs 3 columns and 2 rows, partial tiles included.
    EXPECT_EQ(gif.TargetRects().size(), 6u);
    gif.SetAutoSize(true);
    EXPECT_EQ(gif.Width(), 8);
    EXPECT_EQ(gif.Height(), 8);

    TBitmap first;
    gif.AssignTo(first);
    EXPECT_EQ(first.Width(), 8);
    // AssignTo gives an 8 x 8, 8-bit bitmap of the first frame.
    EXPECT_EQ(first.PixelFormat(), pf8bit);
    EXPECT_EQ(first.GetPixel(1, 0), Gray(1));
}

TEST_F(GifControlTest, LargeFramesReportEvery64RowsOr32WhenWideAndMayCancel)
{
    struct Case {
        int width, height;
        bool interlaced;
        std::vector<int> rows;  // reported while the frame decodes
    };
    // Reports come every 32 rows when the frame is 321 or more wide and every 64 rows otherwise,
    // and only for frames of more than 100 000 pixels. So 400 x 300 gives nine reports, 321 x 312
    // gives nine whether interlaced or not, 300 x 400 gives six and 316 x 316 gives none.
    const Case cases[] = {
        {400, 300, false, {32, 64, 96, 128, 160, 192, 224, 256, 288}},  // 321 wide or more
        {321, 312, true, {32, 64, 96, 128, 160, 192, 224, 256, 288}},
        {300, 400, false, {64, 128, 192, 256, 320, 384}},
        {316, 316, false, {}},  // 99 856 pixels: not above 100 000
        {16385, 7, false, {}},  // wider than a frame may be: refused before decoding
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto p = Still(c.width, c.height, 4,
            Pixels(c.width, c.height, [](int x, int y) { return (x / 7 + y) % 4; }));
        p.frames[0].interlaced = c.interlaced;
        const auto bytes = EncodeGif(p);

        TGifPicture picture;
        TGifDecodeOptions options;
        std::vector<int> rows;
        options.rowProgress = [&](int done, int height) {
            EXPECT_EQ(height, c.height);
            rows.push_back(done);
            return true;
        };
        DecodeGif(bytes, picture, options);
        EXPECT_EQ(rows, c.rows);

        // Through the control: one report before each block besides the rows; a cancel
        // at any of them empties the control.
        const int reports = static_cast<int>(c.rows.size()) + 2;
        // cancelAt runs one past the last report, so the final pass never cancels and must end
        // with the done status.
        for (int cancelAt = 1; cancelAt <= reports + 1; ++cancelAt) {
            TGifControl gif(nullptr);
            int seen = 0;
            gif.OnProgress = [&](TObject* sender, TProgressStage stage, uint8_t percent,
                                 bool& cancel) {
                EXPECT_EQ(sender, &gif);
                EXPECT_EQ(stage, psRunning);
                EXPECT_LE(percent, 100);
                cancel = ++seen == cancelAt;
            };
            gif.SetData(bytes);
            // The too-wide picture is never decoded, so one pass is enough.
            if (c.width > kGifMaxSide) {
                EXPECT_TRUE(gif.Empty());
                break;
            }
            // Each pass sees every report up to the one that cancels, or all of them when none
            // cancels.
            EXPECT_EQ(seen, std::min(cancelAt, reports)) << cancelAt;
            EXPECT_EQ(gif.Empty(), cancelAt <= reports) << cancelAt;
            EXPECT_EQ(
                gif.Status(), cancelAt <= reports ? TGifControl::stCancelled : TGifControl::stDone);
        }
    }
}

TEST_F(GifControlTest, PaintArmsTheTimerTheAnimationWantsAndFreesTheOneItDoesNot)
{
    TGifControl gif(nullptr);
    gif.SetData(Fixture("loop_twice"));
    TBitmap target(8, 8, pf32bit);
    // WM_PAINT carries the target canvas in WPARAM.
    const auto paint = [&] { gif.Perform(WM_PAINT, reinterpret_cast<WPARAM>(target.Canvas()), 0); };
    paint();
    EXPECT_FALSE(gif.HasTimer()) << "not animating";
    gif.SetAnimate(true);
    ASSERT_TRUE(gif.HasTimer());
    EXPECT_TRUE(EventLoop::Main().RunUntil([&] { return gif.TimerInterval() == 0; }, 5000));
    EXPECT_TRUE(gif.HasTimer()) << "the last step only disables it";
    paint();
    EXPECT_FALSE(gif.HasTimer()) << "the loops are done";
    gif.SetLoop(true);
    ASSERT_TRUE(gif.HasTimer());
    // Turning the animation off frees the timer at once.
    gif.SetAnimate(false);
    EXPECT_FALSE(gif.HasTimer());
    gif.SetAnimate(true);
    paint();
    EXPECT_NE(gif.TimerInterval(), 0u) << "a wanted timer stays armed";
}

using GifOnForm = UiFormTest;

TEST_F(GifOnForm, TheWindowsPaintingArmsTheAnimationAndFreesItsTimerOnceTheLoopsAreDone)
{
    // Placed on a real form, the control's timer is driven by the window's own paint passes.
    auto* gif = new TGifControl(form);
    gif->SetParent(form);
    gif->SetBounds(10, 10, 4, 4);
    gif->SetData(Fixture("loop_twice"));
    form->Show();
    a->Settle();
    EXPECT_FALSE(gif->HasTimer());
    gif->SetAnimate(true);
    int wraps = 0;
    gif->OnWrapAnimation = [&](TObject*) { ++wraps; };
    // Each step repaints; the loop's paint pass re-arms what the animation still wants.
    EXPECT_TRUE(EventLoop::Main().RunUntil([&] { return wraps == 2; }, 5000));
    a->Settle();
    EXPECT_TRUE(gif->HasTimer()) << "the last step only disables it";
    form->Invalidate();  // the window is painted again, as when it is uncovered
    a->Settle();
    EXPECT_FALSE(gif->HasTimer()) << "painted after its loops: the timer is freed";
    const TBitmap shot = a->Snapshot(form);
    // (11, 11) on the form is pixel (1, 1) of the control, which sits at (10, 10).
    EXPECT_EQ(shot.GetPixel(11, 11), ColorToRgbValue(static_cast<TColor>(Gray(2))))
        << "the last frame stays shown";
}

}  // namespace
