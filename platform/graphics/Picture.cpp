/*
 * Wraps decoded JPEG and PNG pictures as graphics that keep a TBitmap and stretch it onto a
 * canvas. TPicture owns at most one graphic and picks its type from the stream's signature.
 * Loading reads everything left in the stream and decodes it with the codecs. Only then is the
 * held bitmap or graphic replaced, so a failed load leaves the old one in place.
 */
#include "platform/graphics/Picture.h"

#include "platform/core/Streams.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageCodecs.h"

namespace {

// Reads from the current position to the end of the stream. Nothing left, or more than 1 GiB,
// raises EInvalidGraphic before anything is allocated.
std::vector<uint8_t> ReadRest(TStream& stream)
{
    const int64_t left = stream.Size() - stream.Position();
    if (left <= 0) throw EInvalidGraphic("Image is empty");
    if (left > (int64_t(1) << 30)) throw EInvalidGraphic("Image file is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(left));
    stream.ReadBuffer(bytes.data(), left);
    return bytes;
}

}  // namespace

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect)
{
    canvas.StretchDrawBitmap(rect, bitmap_);
}

void TJPEGImage::LoadFromStream(TStream& stream)
{
    // bitmap_ is assigned only after DecodeJpeg returns, so a malformed picture throws and the
    // previous one is kept; Changed runs only on success.
    bitmap_ = DecodeJpeg(ReadRest(stream));
    Changed();
}

void TJPEGImage::SaveToStream(TStream& stream) const
{
    const std::vector<uint8_t> bytes = EncodeJpeg(bitmap_, quality_);
    stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

// Converted to 24 bits so the held bitmap has the same format a decode produces.
void TJPEGImage::Assign(const TBitmap& bitmap)
{
    bitmap_ = bitmap;
    bitmap_.SetPixelFormat(pf24bit);
    Changed();
}

void TPngImage::Draw(TCanvas& canvas, const TRect& rect)
{
    canvas.StretchDrawBitmap(rect, bitmap_);
}

void TPngImage::LoadFromStream(TStream& stream)
{
    bitmap_ = DecodePng(ReadRest(stream));
    Changed();
}

void TPngImage::SaveToStream(TStream& stream) const
{
    const std::vector<uint8_t> bytes = EncodePng(bitmap_);
    stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

TBitmap& TPicture::Bitmap()
{
    // A bitmap graphic is returned as it is.
    if (auto* b = dynamic_cast<TBitmap*>(graphic_.get())) return *b;
    // A non-bitmap graphic, or none at all, is replaced by a bitmap holding a copy of its pixels,
    // which ends the old graphic's lifetime. References into the old graphic do not survive this
    // call.
    auto bmp = std::make_unique<TBitmap>();
    if (auto* j = dynamic_cast<TJPEGImage*>(graphic_.get()))
        *bmp = j->Bitmap();
    else if (auto* p = dynamic_cast<TPngImage*>(graphic_.get()))
        *bmp = p->Bitmap();
    graphic_ = std::move(bmp);
    return static_cast<TBitmap&>(*graphic_);
}

void TPicture::LoadFromStream(TStream& stream)
{
    // Up to eight bytes are peeked and the position is restored, so the chosen graphic reads from
    // the start of its own signature.
    const int64_t start = stream.Position();
    uint8_t magic[8] = {};
    const int64_t got = stream.Read(magic, 8);
    stream.SetPosition(start);
    std::unique_ptr<TGraphic> g;
    if (got >= 2 && magic[0] == 'B' && magic[1] == 'M')
        g = std::make_unique<TBitmap>();
    else if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
        g = std::make_unique<TJPEGImage>();
    else if (got >= 8 && magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G')
        g = std::make_unique<TPngImage>();
    else
        throw EInvalidGraphic("Unknown picture file format");
    // graphic_ changes only after the load succeeds.
    g->LoadFromStream(stream);
    graphic_ = std::move(g);
}

void TPicture::LoadFromFile(const std::string& fileName)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TPicture::SaveToFile(const std::string& fileName) const
{
    if (!graphic_) throw EInvalidGraphic("Cannot save an empty picture");
    graphic_->SaveToFile(fileName);
}

void TPicture::Assign(const TPicture& other)
{
    // Self-assignment returns early; an empty source empties this picture.
    if (this == &other) return;
    if (!other.graphic_) {
        graphic_.reset();
        return;
    }
    // Each kind is rebuilt from its pixels; a PNG source becomes a plain bitmap copy.
    if (auto* b = dynamic_cast<TBitmap*>(other.graphic_.get())) {
        graphic_ = std::make_unique<TBitmap>(*b);
    } else if (auto* j = dynamic_cast<TJPEGImage*>(other.graphic_.get())) {
        auto c = std::make_unique<TJPEGImage>();
        c->Assign(j->Bitmap());
        graphic_ = std::move(c);
    } else if (auto* p = dynamic_cast<TPngImage*>(other.graphic_.get())) {
        auto c = std::make_unique<TBitmap>(p->Bitmap());
        graphic_ = std::move(c);
    }
}
