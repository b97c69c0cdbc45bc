/*
 * Scrolls a list of text lines across the inner bevel rect, one step per timer tick. In ticker
 * mode the lines are joined into one line. Measure cuts the lines at "<b>" and "</b>" switches
 * into measured segments. TextOrigin turns step_/steps_ into the text's position, DrawFrame
 * invalidates what changed, and Paint renders straight into the window through RenderFrame. A
 * one-line horizontal ticker on a plain ground keeps its line in a cached bitmap, and it
 * invalidates only the union of the line's old and new ink. Changing direction, style, mode, step
 * count or timer mode stops a running scroll.
 */
#include "controls/VfxScrollText.h"

#include <algorithm>
#include <cmath>

#include "controls/VfxApplication.h"
#include "controls/DrawUtils.h"
#include "controls/VfxDrawText.h"
#include "controls/VfxHiTimer.h"
#include "platform/graphics/Canvas.h"

namespace {

constexpr std::string_view kBoldOn = "<b>";
constexpr std::string_view kBoldOff = "</b>";

// Cuts a line at its bold switches; `bold` enters as the state before the line and
// leaves as the state after it.
template <class F> void ForEachSegment(const std::string& line, bool& bold, F&& fn)
{
    // `at` may reach the line's end so that a trailing tag is consumed. Example: "a<b>bc</b>"
    // gives ("a", plain) and ("bc", bold) and leaves bold false; an empty line gives no segment.
    size_t at = 0;
    while (at <= line.size()) {
        const size_t on = line.find(kBoldOn, at), off = line.find(kBoldOff, at);
        const size_t cut = std::min(on, off);
        if (cut == std::string::npos) {
            if (at < line.size()) fn(line.substr(at), bold);
            return;
        }
        if (cut > at) fn(line.substr(at, cut - at), bold);
        bold = cut == on;
        at = cut + (cut == on ? kBoldOn.size() : kBoldOff.size());
    }
}

// Returns a copy of the font with only the bold bit set or cleared.
TFont WithBold(const TFont& font, bool bold)
{
    TFont f(font);
    f.SetStyle(bold ? (font.Style() | fsBold) : (font.Style() & ~fsBold));
    return f;
}

// A notice longer than this is drawn each step rather than kept as one bitmap.
constexpr int kMaxTickerLineWidth = 16384, kMaxTickerLineHeight = 1024;

// With the default rounding mode nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

TVfxScrollText::TVfxScrollText(TComponent* owner)
    : TVfxGraphicControl(owner), font3D_(std::make_unique<TVfx3DCaption>()),
      lines_(std::make_unique<TStringList>())
{
    TVfxBaseGraphicControl::SetTransparent(false);
    SetBounds(Left(), Top(), 200, 20);
    lines_->Add("TVfxScrollText");
    // While scrolling, the next step's DrawFrame repaints anyway, so only a stopped control is
    // invalidated here.
    lines_->OnChange = [this](TStringList*) {
        measured_ = false;
        if (!scroll_) Invalidate();
    };
    font3D_->OnChange = [this](TObject*) {
        measured_ = false;
        Invalidate();
    };
    CreateTimer();
}

TVfxScrollText::~TVfxScrollText()
{
    StopScroll();
    FreeTimer();
    // Clearing the handlers keeps any later notification from the two members from calling into
    // this object.
    lines_->OnChange = nullptr;
    font3D_->OnChange = nullptr;
}

void TVfxScrollText::Loaded()
{
    TVfxGraphicControl::Loaded();
    // SetTimerMode only stores a mode set during loading, so a mode other than tmNormal gets its
    // timer built here.
    if (timerMode_ != tmNormal) {
        FreeTimer();
        CreateTimer();
    }
    Measure();
}

void TVfxScrollText::CreateTimer()
{
    // tmNormal and tmGlobalTimer use a TVfxTimer (global only for tmGlobalTimer). Other modes use
    // a TVfxHiTimer, which runs on a thread only for tmThreaded. Both call Step.
    if (timerMode_ == tmNormal || timerMode_ == tmGlobalTimer) {
        timer_ = std::make_unique<TVfxTimer>(
            interval_, [this](TObject*) { Step(); }, false, timerMode_ == tmGlobalTimer);
        return;
    }
    hiTimer_ = std::make_unique<TVfxHiTimer>(nullptr);
    hiTimer_->SetUseThread(timerMode_ == tmThreaded);
    hiTimer_->SetOnTimer([this](TObject*) { Step(); });
}

void TVfxScrollText::FreeTimer()
{
    timer_.reset();
    hiTimer_.reset();
}

void TVfxScrollText::SwitchTimer(bool on)
{
    if (timer_) {
        // Interval and priority are pushed at each start, so changes made while stopped take
        // effect at the next Start.
        if (on) timer_->SetInterval(interval_);
        timer_->SetEnabled(on);
    }
    if (hiTimer_) {
        if (on) {
            hiTimer_->SetInterval(interval_);
            hiTimer_->SetThreadPriority(priority_);
        }
        hiTimer_->SetEnabled(on);
    }
}

bool TVfxScrollText::TimerRunning() const
{
    return (timer_ && timer_->Enabled()) || (hiTimer_ && hiTimer_->Running());
}

void TVfxScrollText::Start(int firstStep)
{
    // Ignored while loading or with no lines. A running scroll is stopped first, so OnStop fires
    // before this run's OnStart.
    if (Loading() || lines_->Count() == 0) return;
    if (scroll_) StopScroll();
    if (!Visible()) {
        if (!makeVisible_) return;
        Show();
    }
    scroll_ = true;
    // Forces DrawFrame to invalidate the whole inner rect for the first frame.
    shownInkKnown_ = false;
    // An out-of-range first step falls back to 0. Example: with steps_ 100, a firstStep of 150
    // starts at 0.
    step_ = firstStep >= 0 && firstStep < steps_ ? firstStep : 0;
    if (OnStart) OnStart(this);
    DrawFrame();
    SwitchTimer(true);
}

void TVfxScrollText::StopScroll()
{
    // Returns early when already stopped, so OnStop fires once per run and never during
    // destruction.
    if (!scroll_) return;
    SwitchTimer(false);
    scroll_ = false;
    step_ = 0;
    if (!IsDestroying() && OnStop) OnStop(this);
}

void TVfxScrollText::SetScroll(bool value)
{
    if (value) {
        Start(0);
        return;
    }
    StopScroll();
    // At design time a stopped control is redrawn to show its resting text.
    if (ComponentState() & csDesigning) Invalidate();
}

void TVfxScrollText::Step()
{
    if (!scroll_) return;
    // The step is advanced before drawing, so the frame after the last step has step_ equal to
    // steps_ + 1. Example: with steps_ 100, ssLoop draws steps 1 to 101 and then sets 0, so the
    // next tick draws step 1.
    ++step_;
    DrawFrame();
    if (step_ <= steps_) return;
    switch (scrollStyle_) {
    case ssLoop:
        step_ = 0;
        break;
    case ssLoopReverse:
        // Example: step_ 101 with steps_ 100 becomes -1, so the next tick draws step 0 in the
        // flipped direction.
        step_ = steps_ - step_;
        switch (direction_) {
        case sdBottomToTop:
            direction_ = sdTopToBottom;
            break;
        case sdTopToBottom:
            direction_ = sdBottomToTop;
            break;
        case sdLeftToRight:
            direction_ = sdRightToLeft;
            break;
        case sdRightToLeft:
            direction_ = sdLeftToRight;
            break;
        }
        break;
    case ssOnce:
        StopScroll();
        break;
    }
}

void TVfxScrollText::SetAlignment(TAlignment value)
{
    if (value == alignment_) return;
    alignment_ = value;
    // The cached ticker bitmap is drawn through DrawLine, which places the line by alignment, so
    // it is rebuilt.
    tickerLine_.reset();
    if (!scroll_) Invalidate();
}

void TVfxScrollText::SetDirection(TVfxScrollDirection value)
{
    StopScroll();
    direction_ = value;
}

void TVfxScrollText::SetScrollStyle(TVfxScrollStyle value)
{
    StopScroll();
    scrollStyle_ = value;
}

void TVfxScrollText::SetScrollMode(TVfxScrollMode value)
{
    StopScroll();
    scrollMode_ = value;
    measured_ = false;
}

void TVfxScrollText::SetSteps(int value)
{
    if (value <= 0) return;
    StopScroll();
    steps_ = value;
}

void TVfxScrollText::SetInterval(uint16_t value)
{
    // While loading the interval is only stored; SwitchTimer applies it at the next Start.
    if (!Loading()) StopScroll();
    interval_ = value;
}

void TVfxScrollText::SetTimerMode(TVfxTimerMode value)
{
    if (value == timerMode_) return;
    if (Loading()) {
        timerMode_ = value;
        return;
    }
    StopScroll();
    FreeTimer();
    timerMode_ = value;
    CreateTimer();
}

void TVfxScrollText::SetTransparent(bool value)
{
    if (value == Transparent()) return;
    TVfxGraphicControl::SetTransparent(value);
    StopScroll();
    if (value) {
        // A transparent control must recapture its parent's image; an opaque one no longer needs
        // the capture.
        backgroundRefresh_ = true;
    } else {
        background_.reset();
    }
    Invalidate();
}

void TVfxScrollText::Invalidate()
{
    // Makes the next DrawFrame invalidate everything and makes a transparent control recapture its
    // background.
    shownInkKnown_ = false;
    if (Transparent()) backgroundRefresh_ = true;
    TVfxGraphicControl::Invalidate();
}

TRect TVfxScrollText::InnerRect() const { return Bevel().GetClientRect(ClientRect()); }

std::string TVfxScrollText::TickerText() const
{
    std::string text;
    // Each line is followed by a space: {"a", "b"} gives "a b ". An unclosed "<b>" therefore
    // carries into the next line.
    for (int i = 0; i < lines_->Count(); ++i) text += lines_->Get(i) + " ";
    return text;
}

void TVfxScrollText::MeasureIfNeeded()
{
    const TFont& font = Font();
    // regularFont_ has bold cleared, so a change of only the bold bit does not trigger a new
    // measurement.
    if (measured_ && font.Name() == regularFont_.Name() && font.Height() == regularFont_.Height() &&
        font.Color() == regularFont_.Color() && (font.Style() & ~fsBold) == regularFont_.Style())
        return;
    Measure();
}

void TVfxScrollText::Measure()
{
    const TFont& font = Font();
    regularFont_ = WithBold(font, false);
    boldFont_ = WithBold(font, true);
    // The line height is taken from the font as set, bold included.
    lineHeight_ = VfxGetTextHeight3D(font3D_.get(), font);
    // Lines are cut and measured once here, so that a step only draws.
    bool bold = false;
    auto cut = [&](const std::string& text) {
        Line line;
        ForEachSegment(text, bold, [&](const std::string& part, bool b) {
            const int w = VfxGetTextWidth3D(part, font3D_.get(), b ? boldFont_ : regularFont_);
            line.segments.push_back({part, b, w});
            line.width += w;
        });
        return line;
    };
    measuredLines_.clear();
    if (scrollMode_ == smTicker) {
        measuredLines_.push_back(cut(TickerText()));
        textHeight_ = lineHeight_;
    } else {
        for (int i = 0; i < lines_->Count(); ++i) measuredLines_.push_back(cut(lines_->Get(i)));
        // Vertical layout stacks the lines: 3 lines of height 16 give a textHeight_ of 48.
        textHeight_ = lines_->Count() * lineHeight_;
    }
    maxWidth_ = 0;
    for (const Line& line : measuredLines_) maxWidth_ = std::max(maxWidth_, line.width);
    measured_ = true;
    tickerLine_.reset();
}

TPoint TVfxScrollText::TextOrigin() const
{
    // f runs from 0 to 1 across the steps. Example: textHeight_ 40, innerHeight_ 20 and
    // bottom-to-top give Y 20 at step 0, just below the area, and -40 at the last step, just above
    // it.
    const double f = static_cast<double>(step_) / steps_;
    switch (direction_) {
    case sdBottomToTop:
        return {x0_, RoundHalfEven((textHeight_ + innerHeight_) * (1 - f)) - textHeight_};
    case sdTopToBottom:
        return {x0_, RoundHalfEven((textHeight_ + innerHeight_) * f) - textHeight_};
    case sdLeftToRight:
        return {RoundHalfEven((maxWidth_ + innerWidth_) * f) - maxWidth_, y0_};
    case sdRightToLeft:
        break;
    }
    return {RoundHalfEven((maxWidth_ + innerWidth_) * (1 - f)) - maxWidth_, y0_};
}

// Places the line by alignment, then draws its segments left to right, each in its own font and
// measured width. Example: a 60-wide line centred in a 100-wide rect starts at Left + 20.
// DT_NOPREFIX prints '&' as it is.
void TVfxScrollText::DrawLine(TCanvas& canvas, const Line& line, const TRect& rect)
{
    int x = rect.Left;
    if (alignment_ == taRightJustify) x = rect.Right - line.width;
    if (alignment_ == taCenter) x = rect.Left + (rect.Width() - line.width) / 2;
    for (const Segment& s : line.segments) {
        canvas.Font().Assign(s.bold ? boldFont_ : regularFont_);
        VfxDrawTextExt(canvas, s.text, font3D_.get(), nullptr, kVfxTextEnabled,
            DT_SINGLELINE | DT_NOPREFIX, TRect{x, rect.Top, x + s.width, rect.Bottom});
        x += s.width;
    }
}

// Room around the line for the caption effect's reach beyond the text box.
int TVfxScrollText::TickerMargin() const { return lineHeight_ + VfxCaptionDepth(*font3D_); }

// Returns, in inner coordinates, the part the ticker bitmap will cover. It is empty when
// DrawTickerLine would refuse the size or the line is off the area, so RenderFrame then fills
// everything.
TRect TVfxScrollText::TickerLineArea(TPoint origin) const
{
    const int margin = TickerMargin();
    const int w = maxWidth_ + 2 * margin, h = lineHeight_ + 2 * margin;
    if (w > kMaxTickerLineWidth || h > kMaxTickerLineHeight) return TRect{};
    // A line outside the area is left out, and with it its bitmap.
    if (origin.X >= innerWidth_ || origin.X + maxWidth_ <= 0 || origin.Y >= innerHeight_ ||
        origin.Y + lineHeight_ <= 0)
        return TRect{};
    return Bounds(origin.X - margin, origin.Y - margin, w, h);
}

bool TVfxScrollText::DrawTickerLine(TCanvas& canvas, const TRect& rect, TColor colour)
{
    // Wide enough for any effect's reach beyond the line's box.
    const int margin = TickerMargin();
    const int w = maxWidth_ + 2 * margin, h = lineHeight_ + 2 * margin;
    if (w > kMaxTickerLineWidth || h > kMaxTickerLineHeight) return false;
    // The bitmap is rebuilt only on a new colour or size, so most steps cost one blit.
    if (!tickerLine_ || tickerLineColour_ != colour || tickerLine_->Width() != w ||
        tickerLine_->Height() != h) {
        tickerLine_ = std::make_unique<TBitmap>(w, h, pf32bit);
        TCanvas& c = *tickerLine_->Canvas();
        c.Font().Assign(Font());
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(colour);
        // The margin is filled with the ground colour because SRCCOPY copies the whole bitmap over
        // the ground.
        c.FillRect(TRect{0, 0, w, h});
        c.Brush().SetStyle(bsClear);
        DrawLine(
            c, measuredLines_[0], TRect{margin, margin, margin + maxWidth_, margin + lineHeight_});
        tickerLineColour_ = colour;
    }
    canvas.BitBltBitmap(rect.Left - margin, rect.Top - margin, w, h, *tickerLine_, 0, 0, SRCCOPY);
    return true;
}

void TVfxScrollText::CaptureBackground()
{
    // Without a parent nothing is captured, and the refresh flag stays set.
    if (!Parent()) return;
    background_ = std::make_unique<TBitmap>(Width(), Height(), pf32bit);
    TCanvas& canvas = *background_->Canvas();
    canvas.Brush().SetColor(Parent()->Color());
    canvas.FillRect(ClientRect());
    // The bitmap covers the whole control, not the inner rect, so RenderFrame offsets it by the
    // inner rect's origin.
    DrawParentImage(this, &canvas);
    backgroundRefresh_ = false;
}

bool TVfxScrollText::PrepareFrame()
{
    const TRect inner = InnerRect();
    innerWidth_ = std::max(inner.Width(), 0);
    innerHeight_ = std::max(inner.Height(), 0);
    // An empty inner area draws nothing, and TextOrigin's ranges would be meaningless.
    if (innerWidth_ == 0 || innerHeight_ == 0) return false;
    MeasureIfNeeded();
    if (Transparent() && (backgroundRefresh_ || !background_)) CaptureBackground();
    // Centres the text across the scroll axis. Example: innerWidth_ 200 and maxWidth_ 120 give x0_
    // 40. Text larger than the area starts at 0.
    x0_ = std::max((innerWidth_ - maxWidth_) / 2, 0);
    y0_ = std::max((innerHeight_ - textHeight_) / 2, 0);
    return true;
}

void TVfxScrollText::RenderFrame(TCanvas& canvas, TPoint at)
{
    const TRect inner = InnerRect();
    canvas.Font().Assign(Font());
    const bool plain = !(Transparent() && background_);
    // A transparent control with no captured background falls back to its parent's colour.
    const TColor colour = Transparent() && Parent() ? Parent()->Color() : Color();
    const TPoint origin = TextOrigin();
    const bool vertical = direction_ == sdBottomToTop || direction_ == sdTopToBottom;
    const bool oneLine = OneLineTicker();
    const TRect all{0, 0, innerWidth_, innerHeight_};
    auto placed = [&](TRect r) {
        r.Offset(at.X, at.Y);
        return r;
    };
    if (!plain) {
        canvas.Draw(at.X - inner.Left, at.Y - inner.Top, *background_);
    } else {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(colour);
        // A step is cheap only if it touches few bytes: what the ticker line's bitmap will
        // overwrite is not filled first.
        TRect line = oneLine ? TickerLineArea(origin) : TRect{};
        // An empty line area fills everything; otherwise four bands are filled: above, below, left
        // of and right of the line.
        if (!IntersectRect(line, line, all)) {
            canvas.FillRect(placed(all));
        } else {
            canvas.FillRect(placed(TRect{0, 0, innerWidth_, line.Top}));
            canvas.FillRect(placed(TRect{0, line.Bottom, innerWidth_, innerHeight_}));
            canvas.FillRect(placed(TRect{0, line.Top, line.Left, line.Bottom}));
            canvas.FillRect(placed(TRect{line.Right, line.Top, innerWidth_, line.Bottom}));
        }
    }
    // The bitmap effects of this family are fixed off, so nothing is applied here.
    canvas.Brush().SetStyle(bsClear);
    for (size_t i = 0; i < measuredLines_.size(); ++i) {
        const int top = origin.Y + static_cast<int>(i) * lineHeight_;
        // A vertical line spans the inner width so that DrawLine's alignment applies; a horizontal
        // one is boxed at origin.X.
        const TRect r = vertical ? TRect{0, top, innerWidth_, top + lineHeight_}
                                 : TRect{origin.X, top, origin.X + maxWidth_, top + lineHeight_};
        // Lines outside the area are left out; their bold switches were taken at measuring.
        if (r.Right <= 0 || r.Left >= innerWidth_ || r.Bottom <= 0 || r.Top >= innerHeight_)
            continue;
        // The cached bitmap is used only for a plain one-line ticker; if it is refused as too
        // large, the line is drawn directly.
        if (!(plain && oneLine && DrawTickerLine(canvas, placed(r), colour)))
            DrawLine(canvas, measuredLines_[i], placed(r));
    }
}

bool TVfxScrollText::OneLineTicker() const
{
    const bool vertical = direction_ == sdBottomToTop || direction_ == sdTopToBottom;
    return scrollMode_ == smTicker && !vertical && measuredLines_.size() == 1;
}

TRect TVfxScrollText::LineInk() const
{
    // Empty unless this is an opaque one-line ticker; otherwise the line's box with margin,
    // clipped to the inner area.
    if (Transparent() || !OneLineTicker()) return TRect{};
    const TPoint origin = TextOrigin();
    const int margin = TickerMargin();
    TRect ink = Bounds(
        origin.X - margin, origin.Y - margin, maxWidth_ + 2 * margin, lineHeight_ + 2 * margin);
    if (!IntersectRect(ink, ink, TRect{0, 0, innerWidth_, innerHeight_})) ink = TRect{};
    return ink;
}

bool TVfxScrollText::DrawFrame()
{
    const int oldWidth = innerWidth_, oldHeight = innerHeight_;
    if (!PrepareFrame()) return false;
    // OnScroll fires for each prepared frame, including one prepared from Paint.
    if (OnScroll) OnScroll(this);
    // Inside Paint the frame is being drawn right now, so nothing is invalidated.
    if (painting_) return true;
    const TRect inner = InnerRect();
    const bool same = shownInkKnown_ && oldWidth == innerWidth_ && oldHeight == innerHeight_;
    const bool plainTicker = !Transparent() && OneLineTicker();
    // A one-line ticker on a plain ground changes only where its line was and where it
    // is now: the rest of the strip is ground in both frames.
    const TRect ink = LineInk();
    if (same && plainTicker) {
        TRect changed;
        // Example: ink moving from (50,0,250,30) to (48,0,248,30) invalidates (48,0,250,30).
        // UnionRect is false when both are empty, and then nothing is invalidated.
        if (UnionRect(changed, shownInk_, ink)) {
            changed.Offset(inner.Left, inner.Top);
            InvalidateRect(changed);
        }
    } else {
        InvalidateRect(inner);
    }
    shownInk_ = ink;
    // For anything other than an opaque one-line ticker, the next frame invalidates the whole
    // inner rect.
    shownInkKnown_ = plainTicker;
    return true;
}

// Renders the current frame into an inner-sized bitmap that the control keeps and reallocates only
// on a size change. Returns nullptr when the inner area is empty.
const TBitmap* TVfxScrollText::FrameBitmap()
{
    if (!PrepareFrame()) return nullptr;
    if (!frame_ || frame_->Width() != innerWidth_ || frame_->Height() != innerHeight_)
        frame_ = std::make_unique<TBitmap>(innerWidth_, innerHeight_, pf32bit);
    RenderFrame(*frame_->Canvas(), TPoint{0, 0});
    return frame_.get();
}

void TVfxScrollText::Paint()
{
    // Guards against re-entry; painting_ also tells DrawFrame not to invalidate.
    if (painting_) return;
    painting_ = true;
    TVfxGraphicControl::Paint();
    const TRect inner = InnerRect();
    const bool resized = inner.Width() != innerWidth_ || inner.Height() != innerHeight_;
    // A stopped or resized control runs DrawFrame, which with painting_ set only prepares and
    // fires OnScroll. A running scroll only prepares, since Step already fired OnScroll.
    const bool ready = !scroll_ || resized ? DrawFrame() : PrepareFrame();
    if (ready) {
        // Straight into the window: a step costs one pass over the strip's pixels.
        TCanvas& canvas = *Canvas();
        const int saved = canvas.SaveDC();
        // Clipping keeps the frame off the bevel; RestoreDC undoes the clip for later drawing.
        canvas.IntersectClipRect(inner.Left, inner.Top, inner.Right, inner.Bottom);
        RenderFrame(canvas, TPoint{inner.Left, inner.Top});
        canvas.RestoreDC(saved);
    }
    painting_ = false;
}
