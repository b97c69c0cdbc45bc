/*
 * Moves pixels between TBitmap objects and DIB memory that the caller holds. DibSurface wraps a
 * header and its bits as a detail::Surface, so that the raster helpers GetDev, SetDev,
 * DeviceToColor and ColorToDevice read and write both sides the same way. DibImageSize checks a
 * header and gives its byte count, and GetDIBits, StretchDIBits and CreateDIBSection each start by
 * relying on that check. GetDIBits completes the header and then converts rows into the caller's
 * memory. StretchDIBits expands the DIB into a temporary 24- or 32-bit bitmap and passes it to the
 * canvas's StretchBltBitmap, and SetDIBitsToDevice is StretchDIBits without scaling.
 */
#include "platform/graphics/Dib.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/Raster.h"

namespace {

// These are the only depths any call here accepts. Any other biBitCount makes DibImageSize return
// 0.
bool ValidDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32; }

// The surface borrows both the caller's bits and the info's colour table, so both must outlive it.
// A negative biHeight gives top-down rows, for example -5 means five rows with row 0 on top.
detail::Surface DibSurface(const TBitmapInfo& info, const void* bits)
{
    detail::Surface s;
    const TBitmapInfoHeader& h = info.bmiHeader;
    s.bits = static_cast<uint8_t*>(const_cast<void*>(bits));
    s.width = h.biWidth;
    s.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    s.bpp = h.biBitCount;
    s.stride = BytesPerScanline(s.width, s.bpp);
    s.bottomUp = h.biHeight > 0;
    s.palette = info.bmiColors.data();
    s.paletteCount = int(info.bmiColors.size());
    return s;
}

}  // namespace

size_t DibImageSize(const TBitmapInfoHeader& h)
{
    // The height is negated in 64 bits, so a biHeight of INT32_MIN cannot overflow.
    const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    // Zero is the rejection value: for a non-positive or oversized side, an unsupported depth, or
    // any compression other than BI_RGB.
    if (!ValidDepth(h.biBitCount) || h.biWidth <= 0 || height <= 0 || h.biWidth > kMaxBitmapSide ||
        height > kMaxBitmapSide || h.biCompression != BI_RGB)
        return 0;
    // Example: width 10 at 8 bpp is 10 bytes, padded to 12, and biHeight -4 then gives 48 bytes.
    return size_t(BytesPerScanline(h.biWidth, h.biBitCount)) * size_t(height);
}

int GetDIBits(const TBitmap& bitmap, int startScan, int numScans, void* bits, TBitmapInfo& info)
{
    TBitmapInfoHeader& h = info.bmiHeader;
    // A header with zero width and zero height asks for the bitmap's own size. Filling it in here
    // lets the image size and the row counts below use it.
    if (h.biWidth == 0 && h.biHeight == 0) {
        h.biWidth = bitmap.Width();
        h.biHeight = bitmap.Height();
    }
    // A zero depth asks for the bitmap's own depth.
    if (h.biBitCount == 0) h.biBitCount = uint16_t(bitmap.BitsPerPixel());
    if (bitmap.Empty() || !ValidDepth(h.biBitCount)) return 0;
    // Becomes 0 when the completed header is unsupported, for example when a side is larger than
    // kMaxBitmapSide.
    h.biSizeImage = uint32_t(DibImageSize(h));
    if (h.biBitCount <= 8) {
        // The bitmap's own palette is copied only when the depths match. Otherwise the standard
        // palette for that depth describes the converted indexes.
        info.bmiColors = bitmap.BitsPerPixel() == h.biBitCount
            ? std::vector<TRGBQuad>(bitmap.Palette().begin(), bitmap.Palette().end())
            : StandardPalette(h.biBitCount);
        h.biClrUsed = 0;
    } else {
        info.bmiColors.clear();
    }
    // A header-only query returns the bitmap height, not a count of copied rows.
    if (!bits) return bitmap.Height();
    const detail::Surface dst = DibSurface(info, bits);
    const detail::Surface src = detail::SurfaceOf(bitmap);
    // Rows and width are limited to whichever side is smaller, so a header smaller than the bitmap
    // crops it.
    const int rows = std::min(dst.height, src.height);
    const int width = std::min(dst.width, src.width);
    int copied = 0;
    // A negative startScan starts at 0, and the end is capped at startScan + numScans or at rows,
    // whichever is lower.
    for (int k = std::max(startScan, 0); k < std::min(startScan + numScans, rows); ++k) {
        // k counts in the DIB's row order; y is the picture row both share.
        const int y = dst.bottomUp ? dst.height - 1 - k : k;
        if (y < 0 || y >= src.height) continue;
        const uint8_t* sr = src.Row(y);
        uint8_t* dr = dst.Row(y);
        // A raw copy is used only when the bytes mean the same thing: the depths are equal and
        // either the pixels are direct colour or bmiColors was filled from the bitmap's own
        // palette.
        if (src.bpp == dst.bpp && (dst.bpp > 8 || bitmap.BitsPerPixel() == h.biBitCount)) {
            std::memcpy(dr, sr, size_t(BytesPerScanline(width, dst.bpp)));
        } else {
            // The conversion runs only when the device value changes from the previous pixel, so a
            // run of equal pixels costs one lookup.
            uint32_t lastIn = ~0u, lastOut = 0;
            for (int x = 0; x < width; ++x) {
                const uint32_t v = detail::GetDev(src, sr, x);
                if (v != lastIn) {
                    lastIn = v;
                    lastOut = detail::ColorToDevice(dst, detail::DeviceToColor(src, v));
                }
                detail::SetDev(dst, dr, x, lastOut);
            }
        }
        ++copied;
    }
    // Rows skipped by the y check are not counted.
    return copied;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
    int hSrc, const void* bits, const TBitmapInfo& info, uint32_t rop)
{
    // Returns 0 for no canvas, no bits or a header that DibImageSize rejects.
    if (!dc || !bits || DibImageSize(info.bmiHeader) == 0) return 0;
    const detail::Surface src = DibSurface(info, bits);
    // An indexed DIB needs a full colour table, for example 16 entries at 4 bpp. Otherwise nothing
    // is drawn.
    if (src.bpp <= 8 && src.paletteCount < (1 << src.bpp)) return 0;
    // Indexed DIBs show their colour table, so the rows become colours first.
    TBitmap tmp(src.width, src.height, src.bpp == 24 ? pf24bit : pf32bit);
    const detail::Surface ts = detail::SurfaceOf(tmp);
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* sr = src.Row(y);
        uint8_t* tr = ts.Row(y);
        // 24- and 32-bit rows already match the temporary bitmap's format and are copied byte for
        // byte.
        if (src.bpp >= 24) {
            std::memcpy(tr, sr, size_t(BytesPerScanline(src.width, src.bpp)));
            continue;
        }
        // Each index is turned into its table colour with DeviceToColor and passed through SwapRB
        // before it is stored as a 32-bit pixel.
        for (int x = 0; x < src.width; ++x)
            detail::SetDev(
                ts, tr, x, detail::SwapRB(detail::DeviceToColor(src, detail::GetDev(src, sr, x))));
    }
    // Scaling, the source rectangle and the raster operation are all left to the canvas.
    dc->StretchBltBitmap(xDest, yDest, wDest, hDest, tmp, xSrc, ySrc, wSrc, hSrc, rop);
    // Returns hSrc whether or not anything was visible.
    return hSrc;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, int w, int h, int xSrc, int ySrc,
    const void* bits, const TBitmapInfo& info)
{
    // The source and destination sizes are the same and the raster operation is a plain copy.
    return StretchDIBits(dc, xDest, yDest, w, h, xSrc, ySrc, w, h, bits, info, SRCCOPY);
}

TBitmap CreateDIBSection(const TBitmapInfo& info)
{
    const TBitmapInfoHeader& h = info.bmiHeader;
    // An unsupported or oversized header throws instead of returning an empty bitmap.
    if (DibImageSize(h) == 0)
        throw EOutOfResources("Not enough storage is available to process this command");
    // DibImageSize has already limited the depth to 1, 4, 8, 24 or 32, so the last branch can only
    // be 32.
    const TPixelFormat pf = h.biBitCount == 1 ? pf1bit
        : h.biBitCount == 4                   ? pf4bit
        : h.biBitCount == 8                   ? pf8bit
        : h.biBitCount == 24                  ? pf24bit
                                              : pf32bit;
    TBitmap b(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, pf);
    // Only an indexed format with a non-empty table replaces the bitmap's palette.
    if (h.biBitCount <= 8 && !info.bmiColors.empty()) b.SetPalette(info.bmiColors);
    // A positive biHeight means bottom-up, matching DibSurface.
    b.SetBottomUp(h.biHeight > 0);
    // A new section's memory is zero.
    std::memset(b.Bits(), 0, size_t(b.Stride()) * size_t(b.Height()));
    return b;
}
