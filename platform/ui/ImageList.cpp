/*
 * Stores each added picture as an owned 32-bit copy at the list's fixed size, hands pictures out
 * by index with a null result out of range, and draws them through that same lookup.
 */
#include "platform/ui/ImageList.h"

#include "platform/graphics/Canvas.h"

int TImageList::Add(const TBitmap& image)
{
    TBitmap copy(width_, height_, pf32bit);
    if (image.Width() == width_ && image.Height() == height_) {
        copy.Assign(image);
    } else {
        copy.Canvas()->StretchDrawBitmap(TRect{0, 0, width_, height_}, image);
    }
    copy.SetTransparentMode(image.TransparentMode());
    if (image.TransparentMode() == tmFixed) copy.SetTransparentColor(image.TransparentColor());
    // Every copy is marked transparent so Draw leaves its transparent colour out; an explicit
    // colour is carried over only in tmFixed mode.
    copy.SetTransparent(true);
    images_.push_back(std::move(copy));
    return Count() - 1;
}

const TBitmap* TImageList::Image(int index) const
{
    return index >= 0 && index < Count() ? &images_[static_cast<size_t>(index)] : nullptr;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const
{
    const TBitmap* image = Image(index);
    if (!image) return;
    canvas.Draw(x, y, const_cast<TBitmap&>(*image));
}
