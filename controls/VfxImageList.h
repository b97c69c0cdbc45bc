#pragma once
// Image lists: each item is one horizontal strip of equal-sized images with an optional
// monochrome mask strip. Item stream: header, Height, Width, AllocBy (4-byte integers),
// Masked (a byte), the image count, then, for a count above 0, the strip as a bitmap
// (compressed by the header bit, at the item's pixel format) and, when masked, the mask
// as a 1-bit bitmap. Items have sizes above 0, strips of at most 32 768 pixels, and
// masks of their strip's size: streams that say otherwise are refused.

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/VfxCustomContainer.h"
#include "platform/graphics/Canvas.h"

enum TVfxSavePixelFormat { spfDefault, spfMono, spf4bit, spf8bit, spf16bit };
int VfxWriterCode(TVfxSavePixelFormat format);  // -1, 2, 16, 256, 65536

inline constexpr int kVfxMaxStripWidth = 32768;
enum TVfxImageDrawStyle { idsFocus, idsSelected, idsNormal, idsTransparent };
enum TVfxImageType { itImage, itMask };

class TVfxImageListItem : public TVfxListItem {
public:
    explicit TVfxImageListItem(TComponent* owner);

    int AllocBy = 4;
    bool Masked() const { return masked_; }
    void SetMasked(bool value);
    int Width() const { return width_; }
    void SetWidth(int value);  // ignored unless above 0; clears the images
    int Height() const { return height_; }
    void SetHeight(int value);
    TVfxSavePixelFormat PixelFormat = spfDefault;
    TColor BkColor = clNone;
    TColor BlendColor = clNone;
    TVfxImageDrawStyle DrawingStyle = idsNormal;
    TVfxImageType ImageType = itImage;

    int ImageCount() const { return static_cast<int>(entries_.size()); }
    bool IsValidIndex(int image) const { return image >= 0 && image < ImageCount(); }
    const TBitmap& Strip() const { return *image_; }
    const TBitmap& MaskStrip() const { return *mask_; }
    TRect ImageRect(int image) const;

    // Appends the images of a strip (count = strip width div Width; the strip's height
    // must be Height). With a mask, masked pixels of the images become black.
    void AddImages(const TBitmap& strip, const TBitmap* mask = nullptr);
    // Appends another item's images: same Width and Height ("Invalid image size"), strip
    // within 32 768 pixels ("Too many images"), both EInvalidGraphicOperation.
    void AddImagesOf(const TVfxImageListItem& other);

    void Draw(TCanvas& canvas, int x, int y, int image) const;
    // The bottom-left pixel of the image; $FFFFFF for an invalid index.
    COLORREF GetTransparentColor(int image) const;
    COLORREF GetPixel(TPoint p, int image) const;

    void Clear() override;
    bool IsEmpty() const override { return entries_.empty(); }
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    uint8_t GetHeaderFlags() const override;
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;  // "Internal"; read-only "Bitmap"

private:
    struct Entry {
        uint16_t X;
        bool Masked;
    };
    void ReadImages(TStream& stream, bool compressed);
    void WriteImages(TStream& stream);
    void ResizeStrips(int stripWidth);

    bool masked_ = false;
    int width_ = 16;
    int height_ = 16;
    std::unique_ptr<TBitmap> image_;
    std::unique_ptr<TBitmap> mask_;
    std::vector<Entry> entries_;
};

class TVfxCustomImageList : public TVfxCustomContainer {
public:
    using TVfxCustomContainer::TVfxCustomContainer;

    TVfxSavePixelFormat DefaultPixelFormat = spfDefault;

    virtual TCanvas* GetCanvas(int item) = 0;
    virtual bool GetImageRect(int item, int image, TRect& rect) = 0;
    virtual int GetDimension(int item, int which) = 0;  // 0 width, 1 height
    virtual int GetImageCount(int item) = 0;
    virtual bool IsValidIndex(int item, int image) = 0;
    virtual bool GetImageBitmap(int item, int image, TBitmap& bitmap) = 0;
    virtual bool IsMasked(int item) = 0;
    virtual HPALETTE GetPalette(int item) = 0;
    virtual COLORREF GetTransparentColor(int item, int image) = 0;
    virtual COLORREF GetPixel(int item, TPoint p, int image) = 0;
    virtual void Draw(TCanvas& canvas, int x, int y, int item, int image) = 0;
    virtual void DrawExt(
        TCanvas& canvas, const TRect& rect, TRect& used, uint32_t flags, int item, int image) = 0;
    virtual void DrawClipped(TCanvas& canvas, const TRect& rect, TColor color, uint32_t offset,
        int item, int image, uint32_t flags) = 0;

protected:
    void CopySettings(const TVfxCustomContainer& source) override;
};

class TVfxImageList : public TVfxCustomImageList {
public:
    explicit TVfxImageList(TComponent* owner);

    TVfxImageListItem* Item(int index) const;  // EListError out of range

    TCanvas* GetCanvas(int item) override;
    bool GetImageRect(int item, int image, TRect& rect) override;
    int GetDimension(int item, int which) override;
    int GetImageCount(int item) override;
    bool IsValidIndex(int item, int image) override;
    bool GetImageBitmap(int item, int image, TBitmap& bitmap) override;
    bool IsMasked(int item) override;
    HPALETTE GetPalette(int item) override;
    COLORREF GetTransparentColor(int item, int image) override;
    COLORREF GetPixel(int item, TPoint p, int image) override;
    void Draw(TCanvas& canvas, int x, int y, int item, int image) override;
    void DrawExt(TCanvas& canvas, const TRect& rect, TRect& used, uint32_t flags, int item,
        int image) override;
    void DrawClipped(TCanvas& canvas, const TRect& rect, TColor color, uint32_t offset, int item,
        int image, uint32_t flags) override;

private:
    TVfxImageListItem* Valid(int item) const;
};
