#pragma once
// TVfxScrollText: moves lines of text across its area in Steps steps per pass, driven by
// a timer: a marquee of lines or one ticker line, in one of four directions, looping,
// looping back and forth, or once. "<b>" and "</b>" inside the text switch bold on and
// off, and the state carries over from line to line.
//
// A step moves the text and invalidates only what changes within the inner strip;
// painting draws the frame straight into the window, the ticker's line from one bitmap
// drawn once.

#include <memory>
#include <string>
#include <vector>

#include "controls/TimerEx.h"
#include "controls/Vfx3DCaption.h"
#include "controls/VfxGraphicControl.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/StdCtrls.h"

class TVfxTimer;
class TVfxHiTimer;

enum TVfxScrollDirection { sdBottomToTop, sdLeftToRight, sdRightToLeft, sdTopToBottom };
enum TVfxScrollStyle { ssLoop, ssLoopReverse, ssOnce };
enum TVfxScrollMode { smMarquee, smTicker };
enum TVfxTimerMode { tmNormal, tmGlobalTimer, tmHiTimer, tmThreaded };

class TVfxScrollText : public TVfxGraphicControl {
public:
    explicit TVfxScrollText(TComponent* owner);
    ~TVfxScrollText() override;

    void Start(int firstStep = 0);
    void StopScroll();

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TVfxScrollDirection Direction() const { return direction_; }
    void SetDirection(TVfxScrollDirection value);
    TVfx3DCaption& Font3D() { return *font3D_; }
    void SetFont3D(TVfx3DCaption& value) { font3D_->Assign(&value); }
    uint16_t Interval() const { return interval_; }
    void SetInterval(uint16_t value);
    TStringList& Lines() { return *lines_; }
    void SetLines(const TStrings& value) { lines_->Assign(value); }
    bool MakeVisible() const { return makeVisible_; }
    void SetMakeVisible(bool value) { makeVisible_ = value; }
    bool Scroll() const { return scroll_; }
    void SetScroll(bool value);
    TVfxScrollStyle ScrollStyle() const { return scrollStyle_; }
    void SetScrollStyle(TVfxScrollStyle value);
    TVfxScrollMode ScrollMode() const { return scrollMode_; }
    void SetScrollMode(TVfxScrollMode value);
    int Steps() const { return steps_; }
    void SetSteps(int value);  // only values above 0
    void SetTransparent(bool value) override;
    TVfxTimerMode TimerMode() const { return timerMode_; }
    void SetTimerMode(TVfxTimerMode value);
    TThreadPriority ThreadPriority() const { return priority_; }
    void SetThreadPriority(TThreadPriority value) { priority_ = value; }

    int CurrentStep() const { return step_; }
    // The text's origin in the inner area for the current step (after measuring).
    TPoint TextOrigin() const;
    int MaxTextWidth() const { return maxWidth_; }
    int TextHeight() const { return textHeight_; }
    int LineHeight() const { return lineHeight_; }
    TRect InnerRect() const;
    // One timer tick; public so that tests and benchmarks can drive it.
    void Step();
    bool TimerRunning() const;
    // The current frame (inner area) drawn on a bitmap of its own, or nullptr while the
    // inner area is empty.
    const TBitmap* FrameBitmap();

    TNotifyEvent OnStart, OnScroll, OnStop;

    void Loaded() override;
    void Invalidate() override;

protected:
    bool ContentEmpty() const override { return lines_->Count() == 0; }
    void Paint() override;

private:
    struct Segment {
        std::string text;
        bool bold;
        int width;
    };
    struct Line {
        std::vector<Segment> segments;
        int width = 0;
    };
    void Measure();
    void MeasureIfNeeded();
    // Moves to the current step: measures, places the text, invalidates what changes;
    // false if nothing shows.
    bool DrawFrame();
    // Where the one-line ticker's line and its effects can draw in the inner area for the
    // current step, clipped to it; empty for other kinds or a line out of sight.
    TRect LineInk() const;
    bool OneLineTicker() const;  // a ticker drawn as one line across
    // Sizes, measures and places the text for the current step; false if nothing shows.
    bool PrepareFrame();
    // Draws the frame with the inner area's corner at `at` on the canvas.
    void RenderFrame(TCanvas& canvas, TPoint at);
    // Keeps the parent's image under the control (parent and siblings beneath) as the
    // frames' background of a transparent ticker, until the next Invalidate.
    void CaptureBackground();
    void DrawLine(TCanvas& canvas, const Line& line, const TRect& rect);
    bool DrawTickerLine(TCanvas& canvas, const TRect& rect, TColor colour);
    int TickerMargin() const;
    // Where the ticker line's bitmap goes in the frame for a line at origin; empty when
    // the line is not drawn from it.
    TRect TickerLineArea(TPoint origin) const;
    void CreateTimer();
    void FreeTimer();
    void SwitchTimer(bool on);
    std::string TickerText() const;

    std::unique_ptr<TBitmap> background_;
    bool backgroundRefresh_ = true;
    std::unique_ptr<TVfxTimer> timer_;
    std::unique_ptr<TVfxHiTimer> hiTimer_;
    std::unique_ptr<TBitmap> frame_;  // FrameBitmap's
    TRect shownInk_;                  // LineInk of the step last invalidated, while shownInkKnown_
    bool shownInkKnown_ = false;
    // The ticker's line drawn once on the frame's colour, with room for its effects
    // around it: a step copies it instead of drawing the text again.
    std::unique_ptr<TBitmap> tickerLine_;
    TColor tickerLineColour_ = clNone;
    std::unique_ptr<TVfx3DCaption> font3D_;
    std::unique_ptr<TStringList> lines_;
    std::vector<Line> measuredLines_;  // cut at the bold switches; one line in ticker mode
    TFont regularFont_, boldFont_;
    int innerWidth_ = 0, innerHeight_ = 0;
    int textHeight_ = 0, lineHeight_ = 0, maxWidth_ = 0;
    int step_ = 0;
    int x0_ = 0, y0_ = 0;
    bool painting_ = false;
    bool measured_ = false;
    TAlignment alignment_ = taCenter;
    TVfxScrollDirection direction_ = sdBottomToTop;
    uint16_t interval_ = 100;
    bool makeVisible_ = true;
    bool scroll_ = false;
    TVfxScrollStyle scrollStyle_ = ssLoop;
    TVfxScrollMode scrollMode_ = smMarquee;
    int steps_ = 100;
    TVfxTimerMode timerMode_ = tmNormal;
    TThreadPriority priority_ = tpNormal;
};
