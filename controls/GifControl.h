#pragma once
// TGifControl: shows a GIF picture kept in the form definition ("Data": a signed 32-bit
// length, then the file's bytes). Every frame is decoded at load; the composite is the
// picture as shown (black where nothing is drawn) with, when any frame is transparent,
// a mask of what stays transparent. Animation runs on a TTimerEx created on demand.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "controls/GifDecoder.h"
#include "controls/TimerEx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Controls.h"

enum TProgressStage { psStarting, psRunning, psEnding };
using TGifProgressEvent =
    std::function<void(TObject* sender, TProgressStage stage, uint8_t percent, bool& cancel)>;

class TGifControl : public TGraphicControl {
public:
    enum Status { stDone = 0, stCancelled = 1, stNoData = 2, stLoading = 3, stBadIndex = 5 };

    explicit TGifControl(TComponent* owner);
    ~TGifControl() override;

    // Replaces the picture with these GIF bytes and loads it (not while the form loads:
    // Loaded does it then). An empty span empties the control.
    void SetData(std::span<const uint8_t> bytes);
    const std::vector<uint8_t>& Data() const { return data_; }
    void ReadData(TStream& stream);  // "Data": length, then the bytes
    void WriteData(TStream& stream);
    void DefineProperties(TFiler& filer) override;
    void Loaded() override;
    // Loads a copy of another control's GIF data; nullptr empties this one.
    void Assign(const TGifControl* source);
    // A copy of the first frame's image (8 bits per pixel, its palette), or empty.
    void AssignTo(TBitmap& bitmap) const;

    bool Empty() const { return picture_.frames.empty(); }
    int Status() const { return status_; }
    int FrameCount() const { return static_cast<int>(picture_.frames.size()); }
    const TGifFrameData& Frame(int index) const;  // 1-based
    int PictureWidth() const { return picture_.width; }
    int PictureHeight() const { return picture_.height; }
    TGifVersion Version() const { return picture_.version; }
    int LoopCount() const { return picture_.loopCount; }
    int LoopsDone() const { return loopsDone_; }
    bool Animated() const { return picture_.frames.size() > 1; }
    bool HasTransparency() const { return !compositeMask_.empty(); }
    // The composite as shown: colour of a pixel, and whether it is transparent.
    COLORREF CompositePixel(int x, int y) const;
    bool CompositeTransparent(int x, int y) const;
    // Milliseconds the animation timer waits now (0 when it is not armed).
    uint32_t TimerInterval() const;
    bool HasTimer() const { return timer_ != nullptr; }

    bool Animate() const { return animate_; }
    void SetAnimate(bool value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);
    int CurrentFrame() const { return currentFrame_; }
    void SetCurrentFrame(int value);  // out of range: status 5, nothing changes
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool value) { doubleBuffered_ = value; }
    bool FirstImageOnly() const { return firstImageOnly_; }
    void SetFirstImageOnly(bool value) { firstImageOnly_ = value; }
    bool Loop() const { return loop_; }
    void SetLoop(bool value);
    bool Opaque() const { return opaque_; }
    void SetOpaque(bool value);
    int Speed() const { return speed_; }
    void SetSpeed(int value);  // below 1 becomes 1
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    bool StretchRatio() const { return stretchRatio_; }
    void SetStretchRatio(bool value);
    bool StretchBigOnly() const { return stretchBigOnly_; }
    void SetStretchBigOnly(bool value);
    bool Tile() const { return tile_; }
    void SetTile(bool value);
    bool Threaded() const { return threaded_; }
    void SetThreaded(bool value);
    TThreadPriority ThreadPriority() const { return priority_; }
    void SetThreadPriority(TThreadPriority value);

    TNotifyEvent OnChanging, OnChange, OnWrapAnimation;
    TGifProgressEvent OnProgress;

    // One step of the animation, as the timer runs it (tests drive it directly).
    void AnimationStep();
    // The rectangles the picture is drawn into, by the layout properties.
    std::vector<TRect> TargetRects() const;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    virtual void Changing();
    virtual void Change();
    // Raised while loading: before each block, and every 64 rows (32 in a frame 321 or
    // more pixels wide) of a frame above 100 000 pixels; false cancels the load (the
    // control is emptied). Only with an OnProgress handler.
    virtual bool Progress(uint8_t percent);

private:
    struct Saved {
        std::vector<COLORREF> image;
        std::vector<uint8_t> mask;
    };
    bool LoadGif();
    void Clear();
    void DrawFrame(int index);
    void DisposeFrame(int index);
    void UpdateLayout();
    void ArmTimer(uint32_t intervalMs);
    bool TimerWanted() const;
    uint32_t FrameInterval(int index) const;
    const TBitmap& ShownBitmap();

    std::vector<uint8_t> data_;
    TGifPicture picture_;
    std::vector<Saved> saved_;
    std::vector<COLORREF> composite_;
    std::vector<uint8_t> compositeMask_;  // 1 = transparent; empty when no frame is
    TBitmap shown_, shownMask_;
    bool shownDirty_ = true;
    std::unique_ptr<TTimerEx> timer_;
    int status_ = stNoData;
    int currentFrame_ = 1;
    int loopsDone_ = 1;
    bool firstStepPending_ = true;
    bool animate_ = false, autoSize_ = false, center_ = false, doubleBuffered_ = true;
    bool firstImageOnly_ = false, loop_ = false, opaque_ = false;
    bool stretch_ = false, stretchRatio_ = false, stretchBigOnly_ = false, tile_ = false;
    bool threaded_ = false;
    TThreadPriority priority_ = tpNormal;
    int speed_ = 100;
};
