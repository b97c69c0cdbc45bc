#pragma once
// TJPEGImage, TPngImage and TPicture: pictures loaded from files, drawn through a bitmap.

#include <memory>
#include <string>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"

// A JPEG picture, decoded through libjpeg-turbo.
class TJPEGImage : public TGraphic {
public:
    int Width() const override { return bitmap_.Width(); }
    int Height() const override { return bitmap_.Height(); }
    void Draw(TCanvas& canvas, const TRect& rect) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    void Assign(const TBitmap& bitmap);
    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int q) { quality_ = q < 1 ? 1 : q > 100 ? 100 : q; }
    // The decoded picture (24 bits).
    const TBitmap& Bitmap() const { return bitmap_; }

private:
    TBitmap bitmap_;
    int quality_ = 90;
};

// A PNG picture, read and written through libpng.
class TPngImage : public TGraphic {
public:
    int Width() const override { return bitmap_.Width(); }
    int Height() const override { return bitmap_.Height(); }
    void Draw(TCanvas& canvas, const TRect& rect) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    const TBitmap& Bitmap() const { return bitmap_; }

private:
    TBitmap bitmap_;
};

// Holds one graphic. Loading recognises BMP, JPEG and PNG by their signatures.
class TPicture {
public:
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }
    // The picture as a bitmap: a bitmap graphic itself; otherwise the graphic is
    // replaced by a bitmap copy of its pixels (an empty bitmap when there is none).
    TBitmap& Bitmap();
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(TStream& stream);
    void SaveToFile(const std::string& fileName) const;
    void Assign(const TPicture& other);

private:
    std::unique_ptr<TGraphic> graphic_;
};
