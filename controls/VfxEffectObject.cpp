/*
 * Provides two persistent effect objects that report changes to their owners. TVfxAlphaObject owns
 * a fill object whose picture may come from an image list. A change link re-fetches that picture
 * when the list changes, and the object blends the rendered fill into a bitmap at its strength.
 * TVfxBitmapEffectObject runs flips, greyscale, invert, two-level monochrome and brightness over a
 * bitmap or an area, then the alpha blend. With the buffered flag set, it keeps that result and
 * draws it again instead of recomputing. Assign brackets its copying with BeginUpdate and
 * EndUpdate.
 */
#include "controls/VfxEffectObject.h"

#include <algorithm>
#include <charconv>

#include "controls/VfxBmp.h"
#include "controls/VfxContainer.h"
#include "platform/ui/Filer.h"

TVfxAlphaObject::TVfxAlphaObject()
    : fillObject_(std::make_unique<TVfxFillObject>()), link_(std::make_unique<TVfxChangeLink>())
{
    // Fill changes are forwarded through this object's own change handler, while image-list
    // changes re-fetch the picture.
    fillObject_->OnChange = ChangeHandler();
    link_->OnChange = [this](TObject*) { Refresh(); };
}

TVfxAlphaObject::~TVfxAlphaObject()
{
    // The handlers are cleared first so that no callback reaches this object while it is being
    // destroyed. The link is unregistered while it still exists.
    link_->OnChange = nullptr;
    fillObject_->OnChange = nullptr;
    if (imageList_) imageList_->UnRegisterChangeLink(link_.get());
}

void TVfxAlphaObject::SetImageList(TVfxCustomImageList* /*value*/)
{
    if (!imageList_) return;
    imageList_->UnRegisterChangeLink(link_.get());
    imageList_ = nullptr;
    Refresh();
}

void TVfxAlphaObject::SetImageIndex(int32_t /*value*/)
{
    if (imageIndex_ == 0) return;
    imageIndex_ = 0;
    Refresh();
}

void TVfxAlphaObject::SetListIndex(int32_t /*value*/)
{
    if (listIndex_ == 0) return;
    listIndex_ = 0;
    Refresh();
}

void TVfxAlphaObject::SetStrength(float /*value*/)
{
    if (strength_ == 0.0f) return;
    strength_ = 0.0f;
    GetChange(this);
}

void TVfxAlphaObject::SetFillObject(TVfxFillObject* value) { fillObject_->Assign(value); }

void TVfxAlphaObject::Refresh()
{
    // The fill's list bitmap is freed when there is no list, the index is invalid or the fetch
    // fails, so a stale picture is not kept.
    TBitmap& target = fillObject_->ListBitmap();
    if (!imageList_ || !imageList_->IsValidIndex(listIndex_, imageIndex_) ||
        !imageList_->GetImageBitmap(listIndex_, imageIndex_, target))
        target.FreeImage();
    GetChange(this);
}

void TVfxAlphaObject::BlendBitmap(TBitmap& bitmap)
{
    // Does nothing while inactive, with no fill style, or for an empty bitmap.
    if (!IsActive() || fillObject_->Style() == sfNone || bitmap.Empty()) return;
    const TRect whole{0, 0, bitmap.Width(), bitmap.Height()};
    TBitmap fill(bitmap.Width(), bitmap.Height(), pf24bit);
    // The fill is rendered on a white background at the bitmap's size, carrying over the fill
    // picture's transparent colour.
    fillObject_->FillCanvas(*fill.Canvas(), whole, 0xFFFFFF);
    fill.SetTransparentColor(fillObject_->Bitmap().TransparentColor());
    // The bitmap is made 24-bit, then serves as both an input and the output of the blend.
    bitmap.SetPixelFormat(pf24bit);
    VfxBmpAlphaBlend(bitmap, fill, whole, {0, 0}, strength_, bitmap, {0, 0});
}

void TVfxAlphaObject::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TVfxAlphaObject*>(source);
    if (!s) {
        TVfxObject::Assign(source);
        return;
    }
    // EndUpdate(true) follows all the copies, so listeners are told once.
    BeginUpdate();
    fillObject_->Assign(s->fillObject_.get());
    transparent_ = s->transparent_;
    strength_ = s->strength_;
    imageIndex_ = s->imageIndex_;
    listIndex_ = s->listIndex_;
    SetImageList(s->imageList_);
    EndUpdate(true);
}

void TVfxAlphaObject::DefineProperties(TFiler& filer)
{
    // The image-list reference is stored as the "Internal" property. The last argument decides
    // whether it is written.
    filer.DefineProperty(
        "Internal", [this](TReader& reader) { SetImageList(VfxReadGlobalListRef(reader)); },
        [this](TWriter& writer) { VfxWriteGlobalListRef(writer, imageList_); },
        VfxIsGlobalList(imageList_));
}

std::string TVfxAlphaObject::GetDescription() const
{
    const TVfxFillStyle style = fillObject_->Style();
    if (style == sfNone) return "{Disabled}";
    // Styles other than these give an empty kind.
    const char* kind = style == sfBrush              ? "brush"
        : style == sfBitmap || style == sfBitmapList ? "bmp"
        : style == sfGradient                        ? "grad"
                                                     : "";
    // Not through the C locale: the decimal point is always '.'.
    // Room for any float in fixed notation.
    char strength[64];
    // Three decimals in fixed notation, so a strength of 0.5 gives "{Enabled (grad), strength:
    // 0.500}".
    const auto end = std::to_chars(strength, strength + sizeof strength,
        static_cast<double>(strength_), std::chars_format::fixed, 3);
    return std::string("{Enabled (") + kind + "), strength: " + std::string(strength, end.ptr) +
        "}";
}

TVfxBitmapEffectObject::TVfxBitmapEffectObject() : alphaBlend_(std::make_unique<TVfxAlphaObject>())
{
    // Changes to the alpha blend reach this object's own listeners.
    alphaBlend_->OnChange = ChangeHandler();
}

TVfxBitmapEffectObject::~TVfxBitmapEffectObject() { alphaBlend_->OnChange = nullptr; }

void TVfxBitmapEffectObject::SetAlphaBlend(TVfxAlphaObject* value) { alphaBlend_->Assign(value); }

void TVfxBitmapEffectObject::SetFlag(Flag flag, bool /*value*/)
{
    if (!flags_[flag]) return;
    flags_[flag] = false;
    if (flag == efBuffered) {
        buffer_.reset();
        bufferValid_ = false;
    }
    GetChange(this);
}

void TVfxBitmapEffectObject::SetBrightness(int /*value*/)
{
    if (brightness_ == 0) return;
    brightness_ = 0;
    GetChange(this);
}

void TVfxBitmapEffectObject::Change()
{
    InvalidateBuffer();
    TVfxObject::Change();
}

void TVfxBitmapEffectObject::RunEffects(TBitmap& bitmap, const TRect& rect)
{
    // Each effect works in place, writing its area back at the area's own top-left.
    const TPoint at{rect.Left, rect.Top};
    if (flags_[efFlipVertical]) VfxBmpFlipVertical(bitmap, rect, bitmap, at);
    if (flags_[efFlipHorizontal]) VfxBmpFlipHorizontal(bitmap, rect, bitmap, at);
    if (flags_[efGrayScale]) VfxBmpGrayScale(bitmap, rect, bitmap, at);
    if (flags_[efInvert]) VfxBmpInvert(bitmap, rect, bitmap, at);
    if (flags_[efMonochrome]) {
        // Two levels by the grey value.
        VfxBmpGrayScale(bitmap, rect, bitmap, at);
        int bytes = 0;
        // If the pixel size is not known, the area is left greyed but not thresholded.
        if (VfxBytesPerPixel(bitmap, bytes)) {
            // The area is clamped to the bitmap, so a rectangle partly outside it is safe to pass.
            const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, bitmap.Height());
            const int left = std::max(rect.Left, 0), right = std::min(rect.Right, bitmap.Width());
            for (int y = top; y < bottom; ++y) {
                uint8_t* row = bitmap.ScanLine(y);
                for (int x = left; x < right; ++x)
                    for (int c = 0; c < 3; ++c) {
                        uint8_t& v = row[x * bytes + c];
                        // Only the first three bytes of each pixel are set: 127 becomes 0 and 128
                        // becomes 255.
                        v = v < 128 ? 0 : 255;
                    }
            }
        }
    }
    // Brightness runs last, so a monochrome result is shifted after thresholding.
    if (brightness_ != 0) VfxBmpBrightness(bitmap, rect, bitmap, brightness_, at);
}

void TVfxBitmapEffectObject::ApplyEffects(TBitmap& bitmap)
{
    if (!IsActive()) return;
    // A valid buffer is drawn over the bitmap at (0, 0) instead of running the effects again.
    if (flags_[efBuffered] && bufferValid_ && buffer_) {
        bitmap.Canvas()->Draw(0, 0, *buffer_);
        return;
    }
    RunEffects(bitmap, {0, 0, bitmap.Width(), bitmap.Height()});
    // The alpha blend follows the per-pixel effects and covers the whole bitmap.
    alphaBlend_->BlendBitmap(bitmap);
    if (flags_[efBuffered]) {
        // The buffer keeps a copy of the finished result.
        buffer_ = std::make_unique<TBitmap>(bitmap);
        bufferValid_ = true;
    }
}

void TVfxBitmapEffectObject::ApplyEffectsRect(
    TBitmap& source, const TRect& sourceRect, const TRect& rect, TBitmap& target)
{
    // The buffer is replayed into target before the source is even copied.
    if (IsActive() && flags_[efBuffered] && bufferValid_ && buffer_) {
        target.Canvas()->Draw(0, 0, *buffer_);
        return;
    }
    // The source area always lands at target's (0, 0), even when the object is inactive.
    target.Canvas()->CopyRect(
        {0, 0, sourceRect.Width(), sourceRect.Height()}, *source.Canvas(), sourceRect);
    if (!IsActive()) return;
    // rect is in target's coordinates, so here it is in the copied area's coordinates, not the
    // source's.
    RunEffects(target, rect);
    if (alphaBlend_->FillObject().Style() != sfNone && !rect.IsEmpty()) {
        // The alpha blend covers only rect: that area is copied out, blended and drawn back at the
        // same place.
        TBitmap area(rect.Width(), rect.Height(), pf24bit);
        area.Canvas()->CopyRect({0, 0, rect.Width(), rect.Height()}, *target.Canvas(), rect);
        alphaBlend_->BlendBitmap(area);
        target.Canvas()->Draw(rect.Left, rect.Top, area);
    }
    if (flags_[efBuffered]) {
        buffer_ = std::make_unique<TBitmap>(target);
        bufferValid_ = true;
    }
}

void TVfxBitmapEffectObject::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TVfxBitmapEffectObject*>(source);
    if (!s) {
        TVfxObject::Assign(source);
        return;
    }
    BeginUpdate();
    for (int i = 0; i < 6; ++i) flags_[i] = s->flags_[i];
    brightness_ = s->brightness_;
    SetBuffered(false);
    alphaBlend_->Assign(s->alphaBlend_.get());
    EndUpdate(true);
}

std::string TVfxBitmapEffectObject::GetDescription() const
{
    std::string text;
    // Names are joined with commas, so grayscale with invert gives "{GS,INV}" and nothing set
    // gives "{Disabled}".
    auto add = [&text](const char* name) {
        if (!text.empty()) text += ',';
        text += name;
    };
    if (alphaBlend_->FillObject().Style() != sfNone) add("alpha");
    if (flags_[efFlipVertical]) add("FV");
    if (flags_[efFlipHorizontal]) add("FH");
    if (flags_[efGrayScale]) add("GS");
    if (flags_[efInvert]) add("INV");
    if (brightness_ != 0) add("B");
    if (text.empty()) text = "Disabled";
    text.insert(text.begin(), '{');
    text += '}';
    return text;
}
