/*
 * Implements TBitmap, an in-memory device-independent bitmap, together with the shared helpers for
 * depth, row size and standard palettes. Every change of size or depth goes through Reformat. It
 * checks limits, rebuilds the pixel memory and palette, paints new pixels white and copies old
 * pixels back with the raster routines, using surfaces made by BitmapAccess. Setters that alter
 * the picture call Changed, which fires OnChange, and the lazily made canvas forwards its own
 * changes the same way. File input is read into memory and handed to DecodeBmp; output comes from
 * EncodeBmp.
 */
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Streams.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Raster.h"

struct BitmapAccess {
    // The surface points straight into the bitmap's pixel and palette vectors, so it must not be
    // kept across a resize, format change, row flip or Assign that replaces them. The const
    // overload casts constness away, so callers must not write through a surface made from a const
    // bitmap.
    static detail::Surface View(const TBitmap& b)
    {
        detail::Surface s;
        s.bits = const_cast<uint8_t*>(b.bits_.data());
        s.width = b.width_;
        s.height = b.height_;
        s.bpp = b.bpp_;
        s.stride = b.stride_;
        s.bottomUp = b.bottomUp_;
        s.palette = b.palette_.data();
        s.paletteCount = int(b.palette_.size());
        return s;
    }
};

namespace detail {
Surface SurfaceOf(TBitmap& bitmap) { return BitmapAccess::View(bitmap); }
Surface SurfaceOf(const TBitmap& bitmap) { return BitmapAccess::View(bitmap); }
}  // namespace detail

void TGraphic::SetTransparent(bool value)
{
    // Setting the same value again fires no change notification.
    if (value == transparent_) return;
    transparent_ = value;
    Changed();
}

void TGraphic::Changed()
{
    if (OnChange) OnChange();
}

void TGraphic::LoadFromFile(const std::string& fileName)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& fileName) const
{
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

int BitsPerPixel(TPixelFormat format)
{
    // The 15- and 16-bit formats report 24 because TBitmap stores them as 24-bit. pfDevice,
    // pf32bit and pfCustom all fall to 32.
    switch (format) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf15bit:
    case pf16bit:
    case pf24bit:
        return 24;
    default:
        return 32;
    }
}

int BytesPerScanline(int width, int bitsPerPixel)
{
    // The multiply is widened to 64 bits so large widths cannot overflow, and the bit count is
    // rounded up to whole 32-bit words. Width 3 at 24 bits gives (72 + 31) / 32 = 3 words, 12
    // bytes; width 10 at 1 bit gives 4 bytes.
    return int(((int64_t(width) * bitsPerPixel + 31) / 32) * 4);
}

std::vector<TRGBQuad> StandardPalette(int bitsPerPixel)
{
    std::vector<TRGBQuad> pal;
    // Depths other than 1, 4 and 8 get an empty palette, as the invariant requires for
    // direct-colour bitmaps.
    if (bitsPerPixel == 1) {
        pal = {RgbQuad(0), RgbQuad(RGB(255, 255, 255))};
    } else if (bitsPerPixel == 4) {
        static const COLORREF vga[16] = {RGB(0, 0, 0), RGB(128, 0, 0), RGB(0, 128, 0),
            RGB(128, 128, 0), RGB(0, 0, 128), RGB(128, 0, 128), RGB(0, 128, 128),
            RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),
            RGB(255, 255, 0), RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 255),
            RGB(255, 255, 255)};
        for (COLORREF c : vga) pal.push_back(RgbQuad(c));
    } else if (bitsPerPixel == 8) {
        // Entries i and 255 - i are complements, so inverting an index inverts its colour:
        // 20 dark grays, the 6x6x6 cube, 20 light grays.
        pal.resize(256);
        for (int i = 0; i < 20; ++i) {
            // The dark grays climb from 0 at i = 0 to 124 at i = 19 (4864 / 39). Their mirrors at
            // 255 - i run from 255 down to 131.
            const uint8_t v = uint8_t((i * 255 + 19) / 39);
            pal[size_t(i)] = RgbQuad(RGB(v, v, v));
            pal[size_t(255 - i)] =
                RgbQuad(RGB(uint8_t(255 - v), uint8_t(255 - v), uint8_t(255 - v)));
        }
        // The cube fills indices 20 to 235 (20 + 36*5 + 6*5 + 5), with channel levels 0, 51, ...
        // 255. That leaves 236..255 to the light grays set above.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    pal[size_t(20 + 36 * r + 6 * g + b)] =
                        RgbQuad(RGB(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)));
    }
    return pal;
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format)
{
    Reformat(width, height, format, false);
}

// The base is default-constructed, so a copy gets neither the source's OnChange handler nor its
// canvas. Assign copies only geometry, pixels, palette and transparency settings.
TBitmap::TBitmap(const TBitmap& other) : TGraphic() { Assign(other); }

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other) Assign(other);
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::Assign(const TBitmap& source)
{
    // Self-assignment returns without firing Changed. canvas_ is never copied, so an existing
    // canvas keeps drawing on this bitmap.
    if (this == &source) return;
    width_ = source.width_;
    height_ = source.height_;
    format_ = source.format_;
    bpp_ = source.bpp_;
    stride_ = source.stride_;
    bottomUp_ = source.bottomUp_;
    bits_ = source.bits_;
    palette_ = source.palette_;
    transparent_ = source.transparent_;
    transparentMode_ = source.transparentMode_;
    transparentColor_ = source.transparentColor_;
    Changed();
}

void TBitmap::Reformat(int width, int height, TPixelFormat format, bool keepPixels)
{
    // All checks run before any member changes, so a throw leaves the bitmap as it was.
    if (width < 0 || height < 0) throw EInvalidGraphicOperation("Invalid image size");
    // A zero side makes the bitmap 0 x 0, keeping width and height either both zero or both
    // positive.
    if (width == 0 || height == 0) width = height = 0;
    if (width > kMaxBitmapSide || height > kMaxBitmapSide ||
        int64_t(width) * height > kMaxBitmapPixels)
        throw EOutOfResources("Not enough storage is available to process this command");
    // Normalising here means format_ only ever holds formats the pixel code actually stores.
    if (format == pfDevice || format == pfCustom) format = pf32bit;
    if (format == pf15bit || format == pf16bit) format = pf24bit;
    const int bpp = ::BitsPerPixel(format);
    const int stride = BytesPerScanline(width, bpp);
    // old takes the previous geometry, row order, palette and pixel memory (moved, not copied) so
    // they can be copied back after bits_ is rebuilt. When pixels are not kept it stays empty.
    TBitmap old;
    if (keepPixels) {
        old.width_ = width_;
        old.height_ = height_;
        old.bpp_ = bpp_;
        old.stride_ = stride_;
        old.bottomUp_ = bottomUp_;
        old.bits_ = std::move(bits_);
        old.palette_ = palette_;
    }
    std::vector<TRGBQuad> pal;
    // An indexed bitmap keeps its palette only when the depth is unchanged and the palette is
    // full. Every other case gets the standard palette for the new depth.
    if (bpp <= 8)
        pal = (bpp == bpp_ && palette_.size() == (size_t(1) << bpp)) ? palette_
                                                                     : StandardPalette(bpp);
    width_ = width;
    height_ = height;
    format_ = format;
    bpp_ = bpp;
    stride_ = stride;
    palette_ = std::move(pal);
    // bottomUp_ is left as it was, so the new memory keeps the old row order.
    bits_.assign(size_t(stride) * size_t(height), 0);
    if (width > 0) {
        // New pixels are white, as a fresh bitmap's canvas brush leaves them.
        detail::Surface s = detail::SurfaceOf(*this);
        const uint32_t white = detail::ColorToDevice(s, RGB(255, 255, 255));
        detail::Ink ink;
        ink.value = white;
        // Every row is filled with white before old pixels are copied in, so any area the old
        // picture does not cover ends up white.
        for (int y = 0; y < height; ++y) detail::FillSpan(s, y, 0, width, ink, 0xF0);
    }
    if (keepPixels && old.width_ > 0 && width_ > 0) {
        const detail::Surface src = detail::SurfaceOf(old);
        const detail::Surface dst = detail::SurfaceOf(*this);
        detail::Ink ink;
        detail::SourceMapping map;
        // Keeping pixels across depths keeps colours, not the mono/colour blit rules.
        if (src.bpp == 1 && dst.bpp != 1) {
            map.dstText = QuadToColor(old.palette_[0]);
            map.dstBk = QuadToColor(old.palette_[1]);
        }
        if (src.bpp != 1 && dst.bpp == 1) {
            // Colour to mono goes pixel by pixel through SetPixel, which picks the nearest colour
            // the 1-bit palette holds. It covers only the overlap of the old and new sizes.
            for (int y = 0; y < std::min(height_, old.height_); ++y)
                for (int x = 0; x < std::min(width_, old.width_); ++x)
                    SetPixel(x, y, old.GetPixel(x, y));
        } else {
            // All other depth pairs copy the new rectangle from the source's origin through the
            // blitter.
            detail::Blit(dst, {TRect{0, 0, width_, height_}}, TRect{0, 0, width_, height_}, src, 0,
                0, 0xCC, ink, map);
        }
    }
}

void TBitmap::SetSize(int width, int height)
{
    // An unchanged size skips both Reformat and the event; SetSize(0, 0) frees the pixels.
    if (width == width_ && height == height_) return;
    Reformat(width, height, format_, true);
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    // Normalising before the comparison makes pf16bit on a pf24bit bitmap a no-op, with no
    // conversion and no event.
    if (format == pfDevice || format == pfCustom) format = pf32bit;
    if (format == pf15bit || format == pf16bit) format = pf24bit;
    if (format == format_) return;
    const int w = width_, h = height_;
    Reformat(w, h, format, true);
    Changed();
}

void TBitmap::SetMonochrome(bool value)
{
    if (value == Monochrome()) return;
    // Turning monochrome off always converts to 32 bits, whatever format the bitmap had before.
    SetPixelFormat(value ? pf1bit : pf32bit);
}

void TBitmap::SetBottomUp(bool value)
{
    if (value == bottomUp_) return;
    // Row y moves to row height - 1 - y. Because ScanLine reads the flag, every pixel keeps its
    // place in the picture. No change event fires.
    std::vector<uint8_t> flipped(bits_.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(flipped.data() + size_t(height_ - 1 - y) * stride_,
            bits_.data() + size_t(y) * stride_, size_t(stride_));
    bits_ = std::move(flipped);
    bottomUp_ = value;
}

uint8_t* TBitmap::ScanLine(int row)
{
    if (row < 0 || row >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
    // In bottom-up memory, picture row 0 is the last stored row.
    return bits_.data() + size_t(bottomUp_ ? height_ - 1 - row : row) * stride_;
}

const uint8_t* TBitmap::ScanLine(int row) const
{
    // Reuses the non-const overload for its bounds check.
    return const_cast<TBitmap*>(this)->ScanLine(row);
}

void TBitmap::SetPalette(std::span<const TRGBQuad> entries)
{
    // Only existing entries are overwritten, so a direct-colour bitmap, whose palette is empty,
    // gains none. Changed fires even then.
    for (size_t i = 0; i < entries.size() && i < palette_.size(); ++i) palette_[i] = entries[i];
    Changed();
}

COLORREF TBitmap::GetPixel(int x, int y) const
{
    // Outside the bitmap the result is 0xFFFFFFFF, which is not an RGB value. SetPixel silently
    // ignores the same range.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFFu;
    const detail::Surface s = detail::SurfaceOf(*this);
    return detail::DeviceToColor(s, detail::GetDev(s, s.Row(y), x));
}

void TBitmap::SetPixel(int x, int y, COLORREF color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const detail::Surface s = detail::SurfaceOf(*this);
    detail::SetDev(s, s.Row(y), x, detail::ColorToDevice(s, color));
}

TCanvas* TBitmap::Canvas()
{
    // The canvas is created on first use and its change events are forwarded as the bitmap's own.
    // It captures this and is owned by the bitmap, so it lives no longer than the bitmap.
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>(this);
        canvas_->OnChange = [this] { Changed(); };
    }
    return canvas_.get();
}

TColor TBitmap::TransparentColor() const
{
    // In tmAuto mode, or with no colour set, the colour is taken from the bottom-left pixel (x 0,
    // row height - 1), keeping only its low 24 bits. An empty bitmap has no such pixel and answers
    // clDefault.
    if (transparentColor_ == clDefault || transparentMode_ == tmAuto) {
        if (width_ == 0) return clDefault;
        return static_cast<TColor>(GetPixel(0, height_ - 1) & 0x00FFFFFF);
    }
    return ColorToRGB(transparentColor_);
}

void TBitmap::SetTransparentColor(TColor color)
{
    transparentColor_ = color;
    // Passing clDefault switches back to automatic mode.
    transparentMode_ = color == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) { canvas.StretchDrawBitmap(rect, *this); }

void TBitmap::LoadFromStream(TStream& stream)
{
    const int64_t left = stream.Size() - stream.Position();
    // A stream with nothing left to read is an invalid image, not an empty bitmap.
    if (left <= 0) throw EInvalidGraphic("Bitmap image is not valid");
    // A stream cannot hold more than a capped picture needs; larger claims are corrupt.
    const int64_t cap = int64_t(kMaxBitmapPixels) * 4 + 65536 + 1024;
    std::vector<uint8_t> bytes(size_t(std::min(left, cap)));
    stream.ReadBuffer(bytes.data(), int64_t(bytes.size()));
    LoadFromBytes(bytes);
}

void TBitmap::LoadFromBytes(std::span<const uint8_t> bytes)
{
    // Decoding into a separate bitmap means a throwing decoder leaves this bitmap untouched. The
    // current transparency settings are then carried over, so loading a file does not reset them.
    TBitmap loaded = DecodeBmp(bytes);
    loaded.transparent_ = transparent_;
    loaded.transparentMode_ = transparentMode_;
    loaded.transparentColor_ = transparentColor_;
    Assign(loaded);
}

void TBitmap::SaveToStream(TStream& stream) const
{
    const std::vector<uint8_t> bytes = SaveToBytes();
    stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

std::vector<uint8_t> TBitmap::SaveToBytes() const { return EncodeBmp(*this); }

std::string TBitmap::CheckConsistency() const
{
    // Checks run in order, and the first broken invariant's message is returned; an empty string
    // means all of them hold.
    if (bpp_ != ::BitsPerPixel(format_)) return "TBitmap invariant: depth";
    if (stride_ != BytesPerScanline(width_, bpp_)) return "TBitmap invariant: stride";
    if (bits_.size() != size_t(stride_) * size_t(height_)) return "TBitmap invariant: size";
    if ((width_ == 0) != (height_ == 0)) return "TBitmap invariant: empty";
    if (bpp_ <= 8 ? palette_.size() != (size_t(1) << bpp_) : !palette_.empty())
        return "TBitmap invariant: palette";
    return "";
}
