#pragma once
// The translucent overlay and the bitmap effects that a control of the label family can
// run over its image. In this family both are fixed off: every property writer stores
// the off value (0, False or nullptr) whatever it is given, IsActive answers false, and
// an image passes through ApplyEffects unchanged.

#include <cstdint>
#include <memory>
#include <string>

#include "controls/VfxBaseController.h"
#include "controls/VfxFillObject.h"
#include "controls/VfxImageList.h"
#include "controls/VfxObject.h"
#include "platform/graphics/Bitmap.h"

class TVfxAlphaObject : public TVfxObject {
public:
    TVfxAlphaObject();
    ~TVfxAlphaObject() override;

    TVfxCustomImageList* ImageList() const { return imageList_; }
    // Detaches from the old list; stores nullptr. Then Refresh.
    void SetImageList(TVfxCustomImageList* value);
    int32_t ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int32_t value);  // stores 0, then Refresh
    int32_t ListIndex() const { return listIndex_; }
    void SetListIndex(int32_t value);             // stores 0, then Refresh
    float Strength() const { return strength_; }  // 0.6 after construction
    void SetStrength(float value);                // stores 0
    TVfxFillObject& FillObject() { return *fillObject_; }
    const TVfxFillObject& FillObject() const { return *fillObject_; }
    void SetFillObject(TVfxFillObject* value);  // assigns
    bool Transparent() const { return transparent_; }

    // The image list's image at (ListIndex, ImageIndex) into the fill's list bitmap (or
    // an empty one); then GetChange.
    void Refresh();
    virtual bool IsActive() const { return false; }
    // While active and the fill has a style: the bitmap becomes Strength parts of itself
    // and 1 - Strength parts of the fill painted over a white ground (24 bits).
    void BlendBitmap(TBitmap& bitmap);

    void Assign(TPersistent* source) override;
    // "Internal": the global list the image list is, when it is one.
    void DefineProperties(TFiler& filer) override;
    // "{Disabled}" without a fill style, else "{Enabled (brush|bmp|grad), strength: 0.600}".
    std::string GetDescription() const override;

protected:
    TVfxCustomImageList* imageList_ = nullptr;
    int32_t imageIndex_ = 0;
    int32_t listIndex_ = 0;
    float strength_ = 0.6f;
    std::unique_ptr<TVfxFillObject> fillObject_;
    bool transparent_ = false;
    std::unique_ptr<TVfxChangeLink> link_;
};

class TVfxBitmapEffectObject : public TVfxObject {
public:
    TVfxBitmapEffectObject();
    ~TVfxBitmapEffectObject() override;

    // The flags of the one indexed writer.
    enum Flag { efFlipVertical, efFlipHorizontal, efGrayScale, efInvert, efMonochrome, efBuffered };

    TVfxAlphaObject& AlphaBlend() { return *alphaBlend_; }
    const TVfxAlphaObject& AlphaBlend() const { return *alphaBlend_; }
    void SetAlphaBlend(TVfxAlphaObject* value);  // assigns
    bool GetFlag(Flag flag) const { return flags_[flag]; }
    // Stores false; notifies only when the flag was on (Buffered also frees the buffer).
    void SetFlag(Flag flag, bool value);
    bool FlipVertical() const { return GetFlag(efFlipVertical); }
    void SetFlipVertical(bool v) { SetFlag(efFlipVertical, v); }
    bool FlipHorizontal() const { return GetFlag(efFlipHorizontal); }
    void SetFlipHorizontal(bool v) { SetFlag(efFlipHorizontal, v); }
    bool GrayScale() const { return GetFlag(efGrayScale); }
    void SetGrayScale(bool v) { SetFlag(efGrayScale, v); }
    bool Invert() const { return GetFlag(efInvert); }
    void SetInvert(bool v) { SetFlag(efInvert, v); }
    bool Buffered() const { return GetFlag(efBuffered); }
    void SetBuffered(bool v) { SetFlag(efBuffered, v); }
    int Brightness() const { return brightness_; }  // -255..255
    void SetBrightness(int value);                  // stores 0

    virtual bool IsActive() const { return false; }
    // The buffered image must be made again (any change does this too).
    void InvalidateBuffer() { bufferValid_ = false; }
    bool BufferValid() const { return bufferValid_; }

    // Runs the effects that are on over the whole bitmap, in the order flips, grey scale,
    // invert, monochrome, brightness, overlay. While not active the bitmap is left as it is.
    void ApplyEffects(TBitmap& bitmap);
    // Draws sourceRect of source into target at (0, 0), then runs the effects over rect
    // of target.
    void ApplyEffectsRect(
        TBitmap& source, const TRect& sourceRect, const TRect& rect, TBitmap& target);

    void Change() override;
    void Assign(TPersistent* source) override;
    // "{" + the effects that are on, joined by "," ("alpha", "FV", "FH", "GS", "INV",
    // "B"), or "Disabled" + "}".
    std::string GetDescription() const override;

protected:
    void RunEffects(TBitmap& bitmap, const TRect& rect);

    std::unique_ptr<TVfxAlphaObject> alphaBlend_;
    bool flags_[6] = {};
    int brightness_ = 0;
    std::unique_ptr<TBitmap> buffer_;
    bool bufferValid_ = false;
};
