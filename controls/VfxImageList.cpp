/*
 * Keeps each item's images side by side in one 24-bit strip, with a parallel 1-bit mask strip when
 * masked, and records each image's x offset in entries_. Adding, clearing and loading resize both
 * strips together, so the mask has the strip's size when masked and is 0×0 otherwise. Draw,
 * DrawExt and DrawClipped cut an image out of the strip by its offset; a masked image is drawn as
 * an AND with the mask followed by an OR with the image. ReadImages builds new bitmaps and entries
 * in locals and swaps them in only after every check passes. TVfxImageList checks the item index
 * and forwards each call to its item, returning neutral values for a bad index.
 */
#include "controls/VfxImageList.h"

#include "controls/VfxDrawBitmap.h"
#include "controls/VfxStreamUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Filer.h"

namespace {

// Returned for a bad index or point, and cannot be told apart from a real white pixel.
constexpr COLORREF kNoPixel = 0xFFFFFF;

uint8_t PixelFormatFlag(TVfxSavePixelFormat f)
{
    // Indexed by enum ordinal; PixelFormatOfFlags maps the bits back, testing the highest bit
    // first.
    static const uint8_t kFlags[] = {0, 0x10, 0x20, 0x40, 0x80};
    return kFlags[f];
}

TVfxSavePixelFormat PixelFormatOfFlags(uint8_t flags)
{
    if (flags & 0x80) return spf16bit;
    if (flags & 0x40) return spf8bit;
    if (flags & 0x20) return spf4bit;
    if (flags & 0x10) return spfMono;
    return spfDefault;
}

[[noreturn]] void BadItem(const std::string& why)
{
    throw EReadError("Invalid image list item: " + why);
}

}  // namespace

int VfxWriterCode(TVfxSavePixelFormat format)
{
    static const int kCodes[] = {
        kVfxWriterNative, kVfxWriterMono, kVfxWriter4bit, kVfxWriter8bit, kVfxWriter16bit};
    return kCodes[format];
}

// The image strip starts 0 wide at the default height; the mask is 0×0 because a new item is
// unmasked.
TVfxImageListItem::TVfxImageListItem(TComponent* owner)
    : TVfxListItem(owner), image_(std::make_unique<TBitmap>(0, 16, pf24bit)),
      mask_(std::make_unique<TBitmap>(0, 0, pf1bit))
{ }

TRect TVfxImageListItem::ImageRect(int image) const
{
    // The empty rectangle makes GetImageRect report false.
    if (!IsValidIndex(image)) return {};
    return Bounds(entries_[static_cast<size_t>(image)].X, 0, width_, height_);
}

void TVfxImageListItem::ResizeStrips(int stripWidth)
{
    image_->SetSize(stripWidth, height_);
    if (masked_)
        mask_->SetSize(stripWidth, height_);
    else
        mask_->SetSize(0, 0);
}

void TVfxImageListItem::Clear()
{
    BeginUpdate();
    image_->SetSize(0, height_);
    if (masked_)
        mask_->SetSize(0, height_);
    else
        mask_->SetSize(0, 0);
    entries_.clear();
    EndUpdate(false);
}

void TVfxImageListItem::SetWidth(int value)
{
    // Non-positive or unchanged values are ignored; any change empties the item, because every
    // offset depends on the image size.
    if (value == width_ || value <= 0) return;
    width_ = value;
    Clear();
    Change(this);
}

void TVfxImageListItem::SetHeight(int value)
{
    if (value == height_ || value <= 0) return;
    height_ = value;
    Clear();
    Change(this);
}

void TVfxImageListItem::SetMasked(bool value)
{
    if (value == masked_) return;
    masked_ = value;
    if (masked_) {
        // The new mask is all 0, which Draw turns into black, so the AND clears the background and
        // every existing pixel draws opaque.
        mask_->SetSize(image_->Width(), height_);
        mask_->Canvas()->Brush().SetColor(0);
        mask_->Canvas()->FillRect(Rect(0, 0, mask_->Width(), height_));
    } else {
        mask_->SetSize(0, 0);
    }
    // Each entry's flag follows the item.
    for (auto& e : entries_) e.Masked = masked_;
    Change(this);
}

void TVfxImageListItem::AddImages(const TBitmap& strip, const TBitmap* mask)
{
    // Any width beyond a multiple of Width is dropped: with Width 16, a 40-pixel strip adds 2
    // images and ignores the last 8 columns.
    if (strip.Height() != height_ || strip.Width() < width_)
        throw EInvalidGraphicOperation("Invalid image size");
    const int count = strip.Width() / width_;
    const int start = image_->Width();
    // The limit keeps every offset within Entry's 16-bit X.
    if (start + count * width_ > kVfxMaxStripWidth)
        throw EInvalidGraphicOperation("Too many images");
    ResizeStrips(start + count * width_);
    image_->Canvas()->CopyRect(Bounds(start, 0, count * width_, height_),
        *const_cast<TBitmap&>(strip).Canvas(), Rect(0, 0, count * width_, height_));
    if (masked_) {
        TCanvas* m = mask_->Canvas();
        // A mask is used only if it is wide enough and exactly Height tall; otherwise the new
        // region is filled with 0 and the images draw fully opaque.
        if (mask && mask->Width() >= count * width_ && mask->Height() == height_) {
            m->BitBltBitmap(start, 0, count * width_, height_, *mask, 0, 0, SRCCOPY);
            // Masked pixels black, so that an AND with the mask and an OR of the image draw them.
            image_->Canvas()->SetBkColor(0);
            // In a copy from a monochrome bitmap, 1 bits take the background colour (black here)
            // and 0 bits the text colour (white), so the AND blackens the images where the mask is
            // 1 and leaves them unchanged where it is 0.
            image_->Canvas()->SetTextColor(0xFFFFFF);
            image_->Canvas()->BitBlt(start, 0, count * width_, height_, m, start, 0, SRCAND);
        } else {
            m->Brush().SetColor(0);
            m->FillRect(Bounds(start, 0, count * width_, height_));
        }
    }
    // Offsets continue from the old width: two 16-pixel images added to a 32-pixel strip get X 32
    // and 48.
    for (int i = 0; i < count; ++i)
        entries_.push_back({static_cast<uint16_t>(start + i * width_), masked_});
    Change(this);
}

void TVfxImageListItem::AddImagesOf(const TVfxImageListItem& other)
{
    if (other.width_ != width_ || other.height_ != height_)
        throw EInvalidGraphicOperation("Invalid image size");
    // Returns before Change, so adding an empty item raises no notification.
    if (other.entries_.empty()) return;
    // The whole source strip is copied, and its offsets are shifted by start below.
    const int start = image_->Width(), added = other.image_->Width();
    if (start + added > kVfxMaxStripWidth) throw EInvalidGraphicOperation("Too many images");
    ResizeStrips(start + added);
    image_->Canvas()->BitBltBitmap(start, 0, added, height_, *other.image_, 0, 0, SRCCOPY);
    if (masked_ && other.masked_)
        mask_->Canvas()->BitBltBitmap(start, 0, added, height_, *other.mask_, 0, 0, SRCCOPY);
    for (const Entry& e : other.entries_)
        entries_.push_back({static_cast<uint16_t>(start + e.X), masked_ && e.Masked});
    Change(this);
}

void TVfxImageListItem::Draw(TCanvas& canvas, int x, int y, int image) const
{
    if (!IsValidIndex(image)) return;
    const Entry& e = entries_[static_cast<size_t>(image)];
    const int w = width_, h = height_;
    // An unmasked item, or the mask view, is a plain copy; the mask strip is used only for the
    // mask view of a masked item.
    if (!masked_ || ImageType == itMask) {
        canvas.BitBltBitmap(
            x, y, w, h, ImageType == itMask && masked_ ? *mask_ : *image_, e.X, 0, SRCCOPY);
        return;
    }
    auto paintMasked = [&](TCanvas& target, int tx, int ty) {
        // With a white background and black text, mask 1 bits become white and the AND keeps the
        // destination, while 0 bits become black and clear it; the OR then adds the image, whose
        // transparent pixels are black. Both colours are restored afterwards.
        const COLORREF bk = target.SetBkColor(0xFFFFFF), text = target.SetTextColor(0);
        target.BitBltBitmap(tx, ty, w, h, *mask_, e.X, 0, SRCAND);
        target.BitBltBitmap(tx, ty, w, h, *image_, e.X, 0, SRCPAINT);
        target.SetBkColor(bk);
        target.SetTextColor(text);
    };
    if (DrawingStyle == idsTransparent || (DrawingStyle == idsNormal && BkColor == clNone)) {
        paintMasked(canvas, x, y);
        return;
    }
    // The other cases are composed in a temporary bitmap, over a copy of what lies under the image
    // when BkColor is clNone and over BkColor otherwise.
    TBitmap temp(w, h, pf24bit);
    if (BkColor == clNone)
        temp.Canvas()->BitBlt(0, 0, w, h, &canvas, x, y, SRCCOPY);
    else
        VfxFillBitmapRect(temp, Rect(0, 0, w, h), BkColor);
    paintMasked(*temp.Canvas(), 0, 0);
    if ((DrawingStyle == idsFocus || DrawingStyle == idsSelected) && BlendColor != clNone) {
        const COLORREF blend = static_cast<COLORREF>(ColorToRGB(BlendColor));
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                // Selected marks pixels whose x and y differ in parity, a checkerboard; focus
                // marks every pixel with an even x or y, three in four. At (1,1) neither style
                // marks the pixel, at (0,1) both do.
                const bool hit = DrawingStyle == idsSelected ? ((px ^ py) & 1) != 0
                                                             : (px % 2 == 0 || py % 2 == 0);
                if (hit) temp.SetPixel(px, py, blend);
            }
    }
    canvas.BitBltBitmap(x, y, w, h, temp, 0, 0, SRCCOPY);
}

COLORREF TVfxImageListItem::GetTransparentColor(int image) const
{
    if (!IsValidIndex(image)) return kNoPixel;
    // Reads the bottom-left pixel of the image.
    return image_->GetPixel(entries_[static_cast<size_t>(image)].X, height_ - 1);
}

COLORREF TVfxImageListItem::GetPixel(TPoint p, int image) const
{
    // p is relative to the image, not to the strip.
    if (!IsValidIndex(image) || p.X < 0 || p.X >= width_ || p.Y < 0 || p.Y >= height_)
        return kNoPixel;
    return image_->GetPixel(entries_[static_cast<size_t>(image)].X + p.X, p.Y);
}

uint8_t TVfxImageListItem::GetHeaderFlags() const
{
    // The pixel format travels in the header flags, and LoadFromStream reads it back from there.
    return TVfxListItem::GetHeaderFlags() | PixelFormatFlag(PixelFormat);
}

void TVfxImageListItem::WriteImages(TStream& stream)
{
    // The count is written even when it is 0; no bitmap follows then, as ReadImages expects.
    VfxWriteInteger(stream, ImageCount());
    if (entries_.empty()) return;
    VfxWriteBitmap(stream, *image_, Compressed, VfxWriterCode(PixelFormat));
    // The mask is always written as 1-bit, whatever PixelFormat says.
    if (masked_) VfxWriteBitmap(stream, *mask_, Compressed, kVfxWriterMono);
}

void TVfxImageListItem::ReadImages(TStream& stream, bool compressed)
{
    const int32_t count = VfxReadInteger(stream);
    // The 64-bit product keeps a huge count from overflowing; a negative count is refused too.
    if (count < 0 || static_cast<int64_t>(count) * width_ > kVfxMaxStripWidth)
        BadItem(std::to_string(count) + " images of width " + std::to_string(width_));
    std::vector<Entry> entries;
    auto image = std::make_unique<TBitmap>(0, height_, pf24bit);
    auto mask = std::make_unique<TBitmap>(0, 0, pf1bit);
    if (count > 0) {
        TBitmap read;
        VfxReadBitmap(stream, read, compressed);
        // A wider strip is accepted, but only its first count*Width columns are kept.
        if (read.Width() < count * width_ || read.Height() != height_)
            BadItem("strip of the wrong size");
        image->SetSize(count * width_, height_);
        image->Canvas()->BitBltBitmap(0, 0, count * width_, height_, read, 0, 0, SRCCOPY);
        if (masked_) {
            TBitmap m;
            VfxReadBitmap(stream, m, compressed);
            // The mask must match the stored strip's width exactly, not just count*Width.
            if (m.Width() != read.Width() || m.Height() != height_)
                BadItem("mask of the wrong size");
            mask->SetSize(count * width_, height_);
            mask->Canvas()->BitBltBitmap(0, 0, count * width_, height_, m, 0, 0, SRCCOPY);
        }
        for (int i = 0; i < count; ++i)
            entries.push_back({static_cast<uint16_t>(i * width_), masked_});
    } else if (masked_) {
        // With no images, a masked item keeps a mask 0 wide and Height tall, as Clear leaves it.
        mask->SetSize(0, height_);
    }
    // Members change only here, so a throw above leaves the old strips and entries in place.
    image_ = std::move(image);
    mask_ = std::move(mask);
    entries_ = std::move(entries);
}

void TVfxImageListItem::SaveToStream(TStream& stream)
{
    TVfxListItem::SaveToStream(stream);
    VfxWriteInteger(stream, height_);
    VfxWriteInteger(stream, width_);
    VfxWriteInteger(stream, AllocBy);
    VfxWriteByte(stream, masked_ ? 1 : 0);
    WriteImages(stream);
}

void TVfxImageListItem::LoadFromStream(TStream& stream)
{
    TVfxListItem::LoadFromStream(stream);
    // headerFlags_ holds the flags that the base call has just read.
    PixelFormat = PixelFormatOfFlags(headerFlags_);
    const int32_t h = VfxReadInteger(stream), w = VfxReadInteger(stream);
    const int32_t allocBy = VfxReadInteger(stream);
    const bool masked = VfxReadByte(stream) != 0;
    // Checked before any member changes, so a refused size leaves the item as it was; AllocBy is
    // not checked.
    if (w <= 0 || h <= 0 || w > kVfxMaxStripWidth || h > kVfxMaxStripWidth)
        BadItem("size " + std::to_string(w) + " x " + std::to_string(h));
    BeginUpdate();
    height_ = h;
    width_ = w;
    AllocBy = allocBy;
    masked_ = masked;
    // On failure the sizes are already the new ones while the strips are the old ones; Clear
    // resizes the strips to match and drops every entry before the rethrow.
    try {
        ReadImages(stream, Compressed);
    } catch (...) {
        Clear();
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

void TVfxImageListItem::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TVfxImageListItem*>(source);
    if (!s) {
        TVfxListItem::Assign(source);
        return;
    }
    BeginUpdate();
    // Every setting is copied before Clear, so Clear sizes the strips by the source's height and
    // masking, and AddImagesOf's size check passes.
    Compressed = s->Compressed;
    Description = s->Description;
    PixelFormat = s->PixelFormat;
    Ident = s->Ident;
    AllocBy = s->AllocBy;
    BkColor = s->BkColor;
    BlendColor = s->BlendColor;
    DrawingStyle = s->DrawingStyle;
    height_ = s->height_;
    ImageType = s->ImageType;
    masked_ = s->masked_;
    width_ = s->width_;
    Clear();
    AddImagesOf(*s);
    EndUpdate(true);
}

void TVfxImageListItem::DefineProperties(TFiler& filer)
{
    // "Internal" is the whole item in the format that SaveToStream writes; "Bitmap" has no writer
    // and reads only the count and strips, using the item's current Width, Height and masking.
    filer.DefineBinaryProperty(
        "Internal", [this](TStream& s) { LoadFromStream(s); },
        [this](TStream& s) { SaveToStream(s); }, true);
    filer.DefineBinaryProperty(
        "Bitmap", [this](TStream& s) { ReadImages(s, Compressed); }, nullptr, false);
}

void TVfxCustomImageList::CopySettings(const TVfxCustomContainer& source)
{
    TVfxCustomContainer::CopySettings(source);
    // DefaultPixelFormat is copied only when the source is an image list as well.
    if (auto* s = dynamic_cast<const TVfxCustomImageList*>(&source))
        DefaultPixelFormat = s->DefaultPixelFormat;
}

TVfxImageList::TVfxImageList(TComponent* owner) : TVfxCustomImageList(owner)
{
    itemClass_ = [](TComponent* o) { return new TVfxImageListItem(o); };
}

TVfxImageListItem* TVfxImageList::Item(int index) const
{
    return static_cast<TVfxImageListItem*>(Items(index));
}

TVfxImageListItem* TVfxImageList::Valid(int item) const
{
    // Out-of-range indices give nullptr, so the calls below return neutral values instead of
    // Item's EListError.
    return item >= 0 && item < Count() ? Item(item) : nullptr;
}

TCanvas* TVfxImageList::GetCanvas(int item)
{
    auto* i = Valid(item);
    // The canvas draws on the item's own strip, so painting on it changes the stored images.
    return i ? const_cast<TBitmap&>(i->Strip()).Canvas() : nullptr;
}

bool TVfxImageList::GetImageRect(int item, int image, TRect& rect)
{
    auto* i = Valid(item);
    rect = i ? i->ImageRect(image) : TRect{};
    return !rect.IsEmpty();
}

int TVfxImageList::GetDimension(int item, int which)
{
    auto* i = Valid(item);
    // Any value of which other than 0 gives the height.
    return !i ? 0 : which == 0 ? i->Width() : i->Height();
}

int TVfxImageList::GetImageCount(int item)
{
    auto* i = Valid(item);
    return i ? i->ImageCount() : 0;
}

bool TVfxImageList::IsValidIndex(int item, int image)
{
    auto* i = Valid(item);
    return i && i->IsValidIndex(image);
}

bool TVfxImageList::GetImageBitmap(int item, int image, TBitmap& bitmap)
{
    auto* i = Valid(item);
    if (!i || !i->IsValidIndex(image)) return false;
    const TRect r = i->ImageRect(image);
    // The bitmap is resized to one image and overwritten completely.
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(r.Width(), r.Height());
    bitmap.Canvas()->BitBltBitmap(0, 0, r.Width(), r.Height(), i->Strip(), r.Left, 0, SRCCOPY);
    return true;
}

bool TVfxImageList::IsMasked(int item)
{
    auto* i = Valid(item);
    return i && i->Masked();
}

HPALETTE TVfxImageList::GetPalette(int /*item*/) { return nullptr; }

COLORREF TVfxImageList::GetTransparentColor(int item, int image)
{
    auto* i = Valid(item);
    return i ? i->GetTransparentColor(image) : kNoPixel;
}

COLORREF TVfxImageList::GetPixel(int item, TPoint p, int image)
{
    auto* i = Valid(item);
    return i ? i->GetPixel(p, image) : kNoPixel;
}

void TVfxImageList::Draw(TCanvas& canvas, int x, int y, int item, int image)
{
    if (auto* i = Valid(item)) i->Draw(canvas, x, y, image);
}

void TVfxImageList::DrawExt(
    TCanvas& canvas, const TRect& rect, TRect& used, uint32_t flags, int item, int image)
{
    used = {};
    auto* i = Valid(item);
    if (!i || !i->IsValidIndex(image)) return;
    TCanvas* source = const_cast<TBitmap&>(i->Strip()).Canvas();
    // A masked item passes its mask strip with kVfxDrawMasked and transparent colour 0; an
    // unmasked one passes the image's bottom-left pixel as its transparent colour.
    if (i->Masked()) {
        VfxDrawBitmapExt(canvas, rect, source, used, const_cast<TBitmap*>(&i->MaskStrip()), nullptr,
            0, flags | kVfxDrawMasked, i->ImageRect(image));
    } else {
        VfxDrawBitmapExt(canvas, rect, source, used, nullptr, nullptr,
            static_cast<TColor>(i->GetTransparentColor(image)), flags, i->ImageRect(image));
    }
}

void TVfxImageList::DrawClipped(TCanvas& canvas, const TRect& rect, TColor color, uint32_t offset,
    int item, int image, uint32_t flags)
{
    auto* i = Valid(item);
    if (!i || !i->IsValidIndex(image)) return;
    TCanvas* source = const_cast<TBitmap&>(i->Strip()).Canvas();
    TBitmap* mask = i->Masked() ? const_cast<TBitmap*>(&i->MaskStrip()) : nullptr;
    // kVfxDrawMasked is added only when a mask is passed.
    VfxDrawBitmapClipped(canvas, rect, source, mask, color, offset,
        flags | (mask ? uint32_t{kVfxDrawMasked} : 0u), i->ImageRect(image));
}
