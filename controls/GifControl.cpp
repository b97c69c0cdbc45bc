/*
 * Keeps the raw GIF bytes, decodes them into frames and composes the frames one at a time into a
 * picture-sized colour buffer with an optional transparency mask. SetData, ReadData or Loaded lead
 * to LoadGif, which decodes and draws frame 1. On each timer tick AnimationStep disposes the
 * previous frame and draws the next, while SetCurrentFrame can rebuild any frame. ShownBitmap
 * turns the composite into a 32-bit bitmap only when a draw or disposal has marked it dirty, and
 * Paint stretches it into the rectangles TargetRects picks from the layout flags. A paint arms the
 * animation timer or frees it.
 */
#include "controls/GifControl.h"

#include <algorithm>
#include <cmath>

#include "controls/VfxStreamUtils.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Canvas.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Filer.h"

namespace {
// Frame delays under 50 ms are raised to this before the speed is applied.
constexpr uint32_t kMinFrameDelayMs = 50;
constexpr COLORREF kBlack = 0;
}  // namespace

TGifControl::TGifControl(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

// The timer's callback captures this, so the timer is destroyed first, before any other member.
TGifControl::~TGifControl() { timer_.reset(); }

void TGifControl::SetData(std::span<const uint8_t> bytes)
{
    data_.assign(bytes.begin(), bytes.end());
    // While the control is still being streamed in, decoding waits for Loaded.
    if (Loading()) return;
    if (data_.empty()) {
        Clear();
        status_ = stNoData;
        Invalidate();
        return;
    }
    LoadGif();
}

void TGifControl::ReadData(TStream& stream)
{
    const int32_t n = VfxReadInteger(stream);
    std::vector<uint8_t> bytes;
    if (n > 0) {
        // The length is checked against the bytes left before anything is allocated; a zero or
        // negative length gives empty data, which clears the picture.
        if (n > stream.Size() - stream.Position())
            throw EReadError("GIF data length " + std::to_string(n) + " exceeds the stream");
        bytes.resize(static_cast<size_t>(n));
        stream.ReadBuffer(bytes.data(), n);
    }
    SetData(bytes);
}

void TGifControl::WriteData(TStream& stream)
{
    // Writes a 32-bit length followed by the bytes, the layout ReadData expects.
    VfxWriteInteger(stream, static_cast<int32_t>(data_.size()));
    if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TGifControl::DefineProperties(TFiler& filer)
{
    TGraphicControl::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); },
        !data_.empty());
}

void TGifControl::Loaded()
{
    TGraphicControl::Loaded();
    if (!data_.empty()) LoadGif();
}

void TGifControl::Assign(const TGifControl* source)
{
    if (!source) {
        SetData({});
        return;
    }
    // An empty source leaves this control unchanged, while a null one clears it.
    if (source->Empty()) return;
    // The bytes are copied first so they stay valid while data_ is reassigned, even when source is
    // this control.
    const std::vector<uint8_t> copy = source->data_;
    SetData(copy);
}

void TGifControl::AssignTo(TBitmap& bitmap) const
{
    if (Empty()) {
        bitmap = TBitmap();
        return;
    }
    // Only the first frame is exported, as an 8-bit bitmap with its 256-entry palette reordered
    // into blue, green, red quads.
    const TGifFrameData& f = picture_.frames.front();
    TBitmap b(f.width, f.height, pf8bit);
    std::vector<TRGBQuad> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = {f.palette[i].blue, f.palette[i].green, f.palette[i].red, 0};
    b.SetPalette(palette);
    for (int y = 0; y < f.height; ++y)
        std::copy_n(f.pixels.data() + static_cast<size_t>(y) * f.width, f.width, b.ScanLine(y));
    bitmap = b;
}

const TGifFrameData& TGifControl::Frame(int index) const
{
    // Frames are numbered from 1; an index outside 1..FrameCount throws from at.
    return picture_.frames.at(static_cast<size_t>(index - 1));
}

void TGifControl::Clear()
{
    timer_.reset();
    picture_ = TGifPicture{};
    saved_.clear();
    composite_.clear();
    compositeMask_.clear();
    shownDirty_ = true;
    currentFrame_ = 1;
    // An empty picture never claims to cover the control.
    ControlStyle() & csOpaque ? SetControlStyle(ControlStyle() & ~csOpaque) : void();
}

bool TGifControl::LoadGif()
{
    Clear();
    status_ = stLoading;
    loopsDone_ = 1;
    // Frame 1 is drawn below, so the first timer tick only waits out its delay instead of drawing
    // it again.
    firstStepPending_ = true;
    TGifDecodeOptions options;
    options.firstImageOnly = firstImageOnly_;
    if (OnProgress) {
        // Before each block, by the bytes read; inside a large frame, by its rows.
        options.progress = [this](size_t at, size_t total) {
            // Progress runs from 0 to 100: 512 bytes read of 2048 reports 25, as does row 30 of
            // 120 in a large frame. A cancel from OnProgress makes these return false.
            return Progress(static_cast<uint8_t>(total ? at * 100 / total : 0));
        };
        options.rowProgress = [this](int rows, int height) {
            return Progress(static_cast<uint8_t>(int64_t{rows} * 100 / height));
        };
    }
    const TGifStatus result = DecodeGif(data_, picture_, options);
    // A decode that fails or yields no frames leaves the control cleared, with stCancelled
    // reported only for a cancel.
    if (result != TGifStatus::Ok || picture_.frames.empty()) {
        Clear();
        status_ = result == TGifStatus::Cancelled ? stCancelled : stNoData;
        Invalidate();
        return false;
    }
    const size_t area = static_cast<size_t>(picture_.width) * picture_.height;
    // The composite starts black. It is also marked fully transparent when any frame carries a
    // mask; without masks no mask buffer exists.
    composite_.assign(area, kBlack);
    const bool anyTransparent = std::any_of(picture_.frames.begin(), picture_.frames.end(),
        [](const TGifFrameData& f) { return f.HasMask(); });
    if (anyTransparent) compositeMask_.assign(area, 1);
    // One save slot per frame, filled only for frames whose disposal restores the previous
    // picture.
    saved_.assign(picture_.frames.size(), Saved{});
    if (autoSize_) SetBounds(Left(), Top(), picture_.width, picture_.height);
    UpdateLayout();
    Changing();
    DrawFrame(1);
    Change();
    status_ = stDone;
    Invalidate();
    return true;
}

COLORREF TGifControl::CompositePixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return kBlack;
    return composite_[static_cast<size_t>(y) * picture_.width + x];
}

bool TGifControl::CompositeTransparent(int x, int y) const
{
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return true;
    return !compositeMask_.empty() && compositeMask_[static_cast<size_t>(y) * picture_.width + x];
}

void TGifControl::DrawFrame(int index)
{
    const TGifFrameData& f = Frame(index);
    const int pw = picture_.width;
    // Disposal 3 restores what was under the frame, so that area is copied out before it is drawn
    // over.
    if (f.disposal == 3) {
        Saved& s = saved_[static_cast<size_t>(index - 1)];
        s.image.resize(static_cast<size_t>(f.width) * f.height);
        s.mask.assign(compositeMask_.empty() ? 0 : s.image.size(), 0);
        for (int y = 0; y < f.height; ++y) {
            const size_t from = static_cast<size_t>(f.top + y) * pw + f.left;
            std::copy_n(composite_.begin() + from, f.width, s.image.begin() + y * f.width);
            if (!s.mask.empty())
                std::copy_n(compositeMask_.begin() + from, f.width, s.mask.begin() + y * f.width);
        }
    }
    // The palette is converted to COLORREF once per frame rather than once per pixel.
    COLORREF colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = RGB(f.palette[i].red, f.palette[i].green, f.palette[i].blue);
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* src = f.pixels.data() + static_cast<size_t>(y) * f.width;
        const uint8_t* mask =
            f.HasMask() ? f.mask.data() + static_cast<size_t>(y) * f.width : nullptr;
        const size_t row = static_cast<size_t>(f.top + y) * pw + f.left;
        for (int x = 0; x < f.width; ++x) {
            if (mask && mask[x]) continue;  // transparent pixels keep what was there
            composite_[row + x] = colors[src[x]];
            // Every drawn pixel becomes opaque in the composite mask.
            if (!compositeMask_.empty()) compositeMask_[row + x] = 0;
        }
    }
    shownDirty_ = true;
}

void TGifControl::DisposeFrame(int index)
{
    const TGifFrameData& f = Frame(index);
    const int pw = picture_.width;
    const Saved& s = saved_[static_cast<size_t>(index - 1)];
    // A restore-previous frame with nothing saved is left as drawn; disposals 0 and 1 also keep
    // the frame.
    if (f.disposal == 3 && s.image.empty()) return;
    if (f.disposal != 2 && f.disposal != 3) return;
    for (int y = 0; y < f.height; ++y) {
        const size_t at = static_cast<size_t>(f.top + y) * pw + f.left;
        // Disposal 2 clears the area to black and marks it transparent; disposal 3 copies the
        // saved pixels and mask back.
        if (f.disposal == 2) {
            std::fill_n(composite_.begin() + at, f.width, kBlack);
            if (!compositeMask_.empty()) std::fill_n(compositeMask_.begin() + at, f.width, 1);
        } else {
            std::copy_n(s.image.begin() + y * f.width, f.width, composite_.begin() + at);
            if (!compositeMask_.empty() && !s.mask.empty())
                std::copy_n(s.mask.begin() + y * f.width, f.width, compositeMask_.begin() + at);
        }
    }
    shownDirty_ = true;
}

uint32_t TGifControl::FrameInterval(int index) const
{
    const uint32_t delay = std::max(Frame(index).delayMs, kMinFrameDelayMs);
    // Speed is a percentage: a 100 ms delay at speed 200 gives 50 ms, and a 20 ms delay at speed
    // 100 becomes 50 ms. The result is never below 1.
    return std::max<uint32_t>(delay * 100 / static_cast<uint32_t>(speed_), 1);
}

bool TGifControl::TimerWanted() const
{
    // A loopCount of 0 runs forever; otherwise, with Loop off, the timer is unwanted once
    // loopsDone_ exceeds loopCount.
    return Animated() && animate_ && status_ == stDone &&
        !(!loop_ && picture_.loopCount != 0 && picture_.loopCount < loopsDone_);
}

void TGifControl::ArmTimer(uint32_t intervalMs)
{
    if (!TimerWanted()) {
        timer_.reset();
        return;
    }
    // Created once and kept disabled while its thread and interval are set; it is enabled at the
    // end.
    if (!timer_) {
        timer_ = std::make_unique<TTimerEx>(nullptr);
        timer_->SetEnabled(false);
        timer_->SetOnTimer([this](TObject*) { AnimationStep(); });
    }
    timer_->SetThreaded(threaded_);
    timer_->SetThreadPriority(priority_);
    timer_->SetInterval(intervalMs);
    timer_->SetEnabled(true);
}

uint32_t TGifControl::TimerInterval() const
{
    return timer_ && timer_->Enabled() ? timer_->Interval() : 0;
}

void TGifControl::AnimationStep()
{
    if (Empty() || status_ != stDone || !animate_ || !timer_) return;
    const uint64_t t0 = EventLoop::Main().NowMs();
    // A position left past the last frame after the final loop restarts at frame 1.
    if (currentFrame_ < 1 || currentFrame_ > FrameCount()) currentFrame_ = 1;
    Changing();
    if (firstStepPending_) {
        firstStepPending_ = false;
    } else {
        // Before frame 1 the last frame is disposed, which closes the cycle.
        DisposeFrame(currentFrame_ == 1 ? FrameCount() : currentFrame_ - 1);
        DrawFrame(currentFrame_);
        Repaint();
    }
    const uint64_t spent = EventLoop::Main().NowMs() - t0;
    // The drawing time comes off the next wait, never below 1: a 100 ms interval with 30 ms spent
    // waits 70 ms.
    const int64_t wait = int64_t{FrameInterval(currentFrame_)} - static_cast<int64_t>(spent);
    ++currentFrame_;
    bool wrapped = false;
    bool keep = true;
    if (currentFrame_ > FrameCount()) {
        wrapped = true;
        // With loopCount 2, loopsDone_ starts at 1 and becomes 2 after the first pass, which keeps
        // going. It becomes 3 after the second pass, which stops the timer and leaves the position
        // past the end.
        if (!loop_ && picture_.loopCount > 0) {
            ++loopsDone_;
            keep = picture_.loopCount >= loopsDone_;
        }
        if (keep) currentFrame_ = 1;
    }
    if (timer_) {
        if (keep) {
            timer_->SetInterval(static_cast<uint32_t>(std::max<int64_t>(wait, 1)));
        } else {
            timer_->SetEnabled(false);
        }
    }
    Change();
    if (wrapped && OnWrapAnimation) OnWrapAnimation(this);
}

void TGifControl::Dispatch(TMessage& message)
{
    if (message.Msg == WM_PAINT) {
        // Painting arms the timer the animation wants and frees the one it does not.
        if (!TimerWanted()) {
            timer_.reset();
        } else if (!timer_ || !timer_->Enabled()) {
            ArmTimer(FrameInterval(std::clamp(currentFrame_, 1, FrameCount())));
        }
    }
    TGraphicControl::Dispatch(message);
}

void TGifControl::SetCurrentFrame(int value)
{
    // Out-of-range values set stBadIndex and change nothing else.
    if (value < 1 || value > FrameCount()) {
        status_ = stBadIndex;
        return;
    }
    if (value == currentFrame_) return;
    Changing();
    // Moving one frame ahead only disposes the current frame; any other target rebuilds the
    // picture from frame 1.
    if (value == currentFrame_ + 1) {
        DisposeFrame(currentFrame_);
    } else {
        // Frames are drawn in order from the first so that disposal builds the same picture.
        std::fill(composite_.begin(), composite_.end(), kBlack);
        if (!compositeMask_.empty()) std::fill(compositeMask_.begin(), compositeMask_.end(), 1);
        for (int k = 1; k < value; ++k) {
            DrawFrame(k);
            DisposeFrame(k);
        }
    }
    DrawFrame(value);
    currentFrame_ = value;
    // The target frame is already drawn, so the next tick waits its delay before advancing.
    firstStepPending_ = true;
    Change();
    Invalidate();
}

void TGifControl::SetAnimate(bool value)
{
    if (value == animate_) return;
    animate_ = value;
    // Turning animation on resets the loop count; turning it off frees the timer and returns to
    // frame 1.
    if (value) {
        loopsDone_ = 1;
        if (!Empty()) ArmTimer(FrameInterval(std::clamp(currentFrame_, 1, FrameCount())));
        return;
    }
    timer_.reset();
    if (currentFrame_ > 1 && !Empty()) {
        DisposeFrame(std::min(currentFrame_, FrameCount()));
        DrawFrame(1);
        currentFrame_ = 1;
        Invalidate();
    }
}

void TGifControl::SetLoop(bool value)
{
    if (value == loop_) return;
    // Measured before the change: the animation is on but its loop count ran out, so switching
    // Loop on restarts it from frame 1.
    const bool ended = !TimerWanted() && animate_ && Animated();
    loop_ = value;
    if (value && ended) {
        loopsDone_ = 1;
        currentFrame_ = 1;
        ArmTimer(FrameInterval(1));
    }
}

void TGifControl::SetSpeed(int value)
{
    value = std::max(value, 1);
    if (value == speed_) return;
    speed_ = value;
    // A running timer is rearmed with 1 ms, so the next step comes at once and recomputes its wait
    // at the new speed.
    if (timer_ && timer_->Enabled()) ArmTimer(1);
}

void TGifControl::SetThreaded(bool value)
{
    // Stored for a timer created later, and applied to the current one.
    threaded_ = value;
    if (timer_) timer_->SetThreaded(value);
}

void TGifControl::SetThreadPriority(TThreadPriority value)
{
    priority_ = value;
    if (timer_) timer_->SetThreadPriority(value);
}

void TGifControl::SetAutoSize(bool value)
{
    if (value == autoSize_) return;
    autoSize_ = value;
    if (value && !Empty()) SetBounds(Left(), Top(), picture_.width, picture_.height);
}

// Each layout flag setter does nothing when the value is unchanged; otherwise it recomputes the
// opaque style and repaints.
#define KESTRUN_GIF_LAYOUT_SETTER(Name, field)                                                     \
    void TGifControl::Set##Name(bool value)                                                        \
    {                                                                                              \
        if (value == field) return;                                                                \
        field = value;                                                                             \
        UpdateLayout();                                                                            \
        Invalidate();                                                                              \
    }
KESTRUN_GIF_LAYOUT_SETTER(Center, center_)
KESTRUN_GIF_LAYOUT_SETTER(Opaque, opaque_)
KESTRUN_GIF_LAYOUT_SETTER(Stretch, stretch_)
KESTRUN_GIF_LAYOUT_SETTER(StretchRatio, stretchRatio_)
KESTRUN_GIF_LAYOUT_SETTER(StretchBigOnly, stretchBigOnly_)
KESTRUN_GIF_LAYOUT_SETTER(Tile, tile_)
#undef KESTRUN_GIF_LAYOUT_SETTER

void TGifControl::SetBounds(int left, int top, int width, int height)
{
    // A new size can change whether the picture covers the control, and so its opaque style.
    TGraphicControl::SetBounds(left, top, width, height);
    UpdateLayout();
}

std::vector<TRect> TGifControl::TargetRects() const
{
    const int pw = picture_.width, ph = picture_.height, cw = Width(), ch = Height();
    if (Empty() || pw == 0 || ph == 0) return {};
    // Stretching applies only when the sizes differ, and with StretchBigOnly only when the control
    // is smaller in some dimension. Stretch wins over StretchRatio.
    const bool sized = cw != pw || ch != ph;
    const bool stretching =
        (stretch_ || stretchRatio_) && sized && !(stretchBigOnly_ && cw >= pw && ch >= ph);
    if (stretching) {
        if (stretch_) return {TRect{0, 0, cw, ch}};
        const double fx = double(cw) / pw, fy = double(ch) / ph;
        if (fx > fy) {
            // StretchRatio fits the picture by the smaller factor and centres it: a 100 by 50
            // picture in a 300 by 100 control has factors 3 and 2, so margins of 50 give 50,0 to
            // 250,100.
            const int margin = static_cast<int>(std::nearbyint((cw - pw * fy) / 2));
            return {TRect{margin, 0, cw - margin, ch}};
        }
        const int margin = static_cast<int>(std::nearbyint((ch - ph * fx) / 2));
        return {TRect{0, margin, cw, ch - margin}};
    }
    if (tile_) {
        std::vector<TRect> rects;
        // Tiles start at the top-left corner; those in the last row and column can run past the
        // control's edges.
        for (int y = 0; y < ch; y += ph)
            for (int x = 0; x < cw; x += pw) rects.push_back(TRect{x, y, x + pw, y + ph});
        return rects;
    }
    if (center_) {
        // When the control is smaller than the picture, the offsets go negative and the picture is
        // clipped.
        const int x = (cw - pw) / 2, y = (ch - ph) / 2;
        return {TRect{x, y, x + pw, y + ph}};
    }
    return {TRect{0, 0, pw, ph}};
}

void TGifControl::UpdateLayout()
{
    bool covers = false;
    // The control claims to be opaque only when the first frame has no mask and the picture covers
    // the whole client area; any non-empty tiling counts as covering.
    if (!Empty() && !picture_.frames.front().HasMask() &&
        (Visible() || (ComponentState() & csDesigning))) {
        const auto rects = TargetRects();
        if (tile_ && !rects.empty()) {
            covers = true;
        } else if (rects.size() == 1) {
            const TRect& r = rects.front();
            covers = r.Left <= 0 && r.Top <= 0 && r.Right >= Width() && r.Bottom >= Height();
        }
    }
    SetControlStyle(covers ? (ControlStyle() | csOpaque) : (ControlStyle() & ~csOpaque));
}

const TBitmap& TGifControl::ShownBitmap()
{
    // Rebuilt only after a draw or disposal has set shownDirty_.
    if (!shownDirty_) return shown_;
    const int pw = picture_.width, ph = picture_.height;
    shown_ = TBitmap(pw, ph, pf32bit);
    const bool masked = HasTransparency();
    if (masked) shownMask_ = TBitmap(pw, ph, pf32bit);
    for (int y = 0; y < ph; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(shown_.ScanLine(y));
        auto* mrow = masked ? reinterpret_cast<uint32_t*>(shownMask_.ScanLine(y)) : nullptr;
        for (int x = 0; x < pw; ++x) {
            const size_t at = static_cast<size_t>(y) * pw + x;
            const COLORREF c = composite_[at];
            // COLORREF keeps red in the low byte, so the channels are repacked into blue, green,
            // red order for the 32-bit scan line.
            row[x] =
                uint32_t{GetBValue(c)} | uint32_t{GetGValue(c)} << 8 | uint32_t{GetRValue(c)} << 16;
            // The mask is white where the composite is transparent and black where it is opaque,
            // as the AND pass in Paint needs.
            if (mrow) mrow[x] = compositeMask_[at] ? 0x00FFFFFFu : 0u;
        }
    }
    shownDirty_ = false;
    return shown_;
}

void TGifControl::Paint()
{
    TCanvas* canvas = Canvas();
    if (opaque_) {
        canvas->Brush().SetColor(Color());
        canvas->FillRect(ClientRect());
    }
    if (Empty()) {
        // Without a picture, design time shows only a dotted outline.
        if (ComponentState() & csDesigning) canvas->DrawFocusRect(ClientRect());
        return;
    }
    const TBitmap& image = ShownBitmap();
    // A transparent first frame is drawn through its mask: AND keeps the background
    // where the mask is white, XOR then adds the picture (black where transparent).
    const bool masked = picture_.frames.front().HasMask() && HasTransparency();
    const int pw = picture_.width, ph = picture_.height;
    // Each target rectangle receives the whole picture, scaled to fit it.
    for (const TRect& r : TargetRects()) {
        if (masked) {
            canvas->StretchBltBitmap(
                r.Left, r.Top, r.Width(), r.Height(), shownMask_, 0, 0, pw, ph, SRCAND);
            canvas->StretchBltBitmap(
                r.Left, r.Top, r.Width(), r.Height(), image, 0, 0, pw, ph, SRCINVERT);
        } else {
            canvas->StretchBltBitmap(
                r.Left, r.Top, r.Width(), r.Height(), image, 0, 0, pw, ph, SRCCOPY);
        }
    }
    if (ComponentState() & csDesigning) canvas->DrawFocusRect(ClientRect());
}

bool TGifControl::Progress(uint8_t percent)
{
    // True unless OnProgress sets cancel; the result is what the decode callbacks in LoadGif
    // return.
    bool cancel = false;
    if (OnProgress) OnProgress(this, psRunning, percent, cancel);
    return !cancel;
}

void TGifControl::Changing()
{
    if (OnChanging) OnChanging(this);
}

void TGifControl::Change()
{
    if (OnChange) OnChange(this);
}
