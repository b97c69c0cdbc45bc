/*
 * Reads and writes the BMP file format for TBitmap. DecodeBmp first validates the file header and
 * either a 12-byte core header or one of the longer info headers, reading them through the
 * bounds-checked Reader. It then builds a TBitmap of matching depth and fills its palette. Finally
 * it either runs the RLE decoder or copies rows, unpacking 16-bit and masked 32-bit pixels channel
 * by channel. Malformed input ends in Fail, which throws EInvalidGraphic. EncodeBmp always writes
 * an uncompressed, bottom-up file with a 40-byte header.
 */
#include "platform/graphics/BmpCodec.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kInvalid = "Bitmap image is not valid";

[[noreturn]] void Fail() { throw EInvalidGraphic(kInvalid); }

struct Reader {
    std::span<const uint8_t> b;
    // Reads are little-endian and go through Fail when the field would run past the span, so
    // header reads never leave the buffer.
    uint32_t U32(size_t at) const
    {
        if (at + 4 > b.size()) Fail();
        return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
            (uint32_t(b[at + 3]) << 24);
    }
    uint16_t U16(size_t at) const
    {
        if (at + 2 > b.size()) Fail();
        return uint16_t(b[at] | (b[at + 1] << 8));
    }
};

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

// Position of the lowest set bit and the width of a channel mask.
void MaskShape(uint32_t mask, int& shift, int& bits)
{
    // A zero mask yields shift 0 and width 0, which Channel turns into 0. For the mask 0x7C00 the
    // shift is 10 and the width is 5.
    shift = 0;
    bits = 0;
    if (!mask) return;
    while (!((mask >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
}

uint8_t Channel(uint32_t v, int shift, int bits)
{
    if (bits == 0) return 0;
    // Channels of 8 bits or more keep their top 8 bits, so a 10-bit channel drops its two lowest.
    // A 5-bit channel is scaled instead: 31 gives (7905 + 15) / 31 = 255, 16 gives 132, and 0
    // gives 0.
    const uint32_t c = (v >> shift) & ((bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
    if (bits >= 8) return uint8_t(c >> (bits - 8));
    // Scales a narrow channel to 0..255 exactly at both ends.
    return uint8_t((c * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

// RLE8/RLE4 decoding into a bottom-up indexed bitmap. Runs past the row end are cut;
// the decoder stops at end-of-bitmap, the last row or the end of the data.
void DecodeRle(std::span<const uint8_t> data, TBitmap& bmp, bool rle4)
{
    const int w = bmp.Width(), h = bmp.Height();
    // Pixels no run reaches stay at index 0.
    for (int y = 0; y < h; ++y) std::memset(bmp.ScanLine(y), 0, size_t(bmp.Stride()));
    int x = 0, row = 0;  // row counted from the bottom
    size_t i = 0;
    // Each call writes one pixel at the cursor and always advances it. Positions past the row end
    // or above the top are dropped, so a delta or long run cannot write outside the bitmap. In
    // RLE4, even x fills the high nibble and odd x the low one.
    auto put = [&](int v) {
        if (x < w && row < h) {
            uint8_t* line = bmp.ScanLine(h - 1 - row);
            if (rle4) {
                uint8_t& b = line[x >> 1];
                if (x & 1)
                    b = uint8_t((b & 0xF0) | (v & 0xF));
                else
                    b = uint8_t((b & 0x0F) | ((v & 0xF) << 4));
            } else {
                line[x] = uint8_t(v);
            }
        }
        ++x;
    };
    // Each command needs two bytes; a trailing odd byte is ignored.
    while (i + 1 < data.size() && row < h) {
        const uint8_t count = data[i], value = data[i + 1];
        i += 2;
        // An encoded run repeats one index, or in RLE4 alternates the two nibbles: count 5 with
        // 0xAB gives A, B, A, B, A.
        if (count > 0) {
            for (int k = 0; k < count && x < w; ++k)
                put(rle4 ? ((k & 1) ? (value & 0xF) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            if (i + 1 >= data.size()) break;
            // A delta moves right and up. It may pass the edges, after which put drops pixels, and
            // the loop ends once row reaches the height.
            x += data[i];
            row += data[i + 1];
            i += 2;
        } else {  // absolute run, padded to a word
            const int n = value;
            const size_t bytes = rle4 ? size_t((n + 1) / 2) : size_t(n);
            // Unlike a truncated command, an absolute run cut short by the end of the data is an
            // error.
            if (i + bytes > data.size()) Fail();
            for (int k = 0; k < n; ++k) {
                const uint8_t b = data[i + size_t(rle4 ? k / 2 : k)];
                put(rle4 ? ((k & 1) ? (b & 0xF) : (b >> 4)) : b);
            }
            // Runs are padded to 16-bit units. Three RLE8 indices use 3 bytes and skip 1; three
            // RLE4 indices use 2 bytes and skip none.
            i += bytes + (bytes & 1);
        }
    }
}

}  // namespace

TBitmap DecodeBmp(std::span<const uint8_t> bytes)
{
    const Reader rd{bytes};
    // The minimum is 14 bytes of file header plus the smallest, 12-byte, info header.
    if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M') Fail();
    const uint32_t offBits = rd.U32(10);
    const uint32_t hdrSize = rd.U32(14);
    int64_t width, height;
    int bpp;
    uint32_t compression = BI_RGB, clrUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t paletteAt, entrySize;
    // The core header has 16-bit sizes and 3-byte palette entries. Its height is read as signed,
    // so a negative value marks top-down rows here too.
    if (hdrSize == 12) {
        width = rd.U16(18);
        height = int16_t(rd.U16(20));
        if (rd.U16(22) != 1) Fail();
        bpp = rd.U16(24);
        paletteAt = 14 + 12;
        entrySize = 3;
    } else if (hdrSize == 40 || hdrSize == 52 || hdrSize == 56 || hdrSize == 64 || hdrSize == 108 ||
        hdrSize == 124) {
        // The longer headers must be present in full; the fields read from them sit at the same
        // offsets in all of them.
        if (bytes.size() < 14 + size_t(hdrSize)) Fail();
        width = int32_t(rd.U32(18));
        height = int32_t(rd.U32(22));
        if (rd.U16(26) != 1) Fail();
        bpp = rd.U16(28);
        compression = rd.U32(30);
        clrUsed = rd.U32(46);
        paletteAt = 14 + hdrSize;
        entrySize = 4;
        if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
            const int n = compression == BI_ALPHABITFIELDS ? 4 : 3;
            // Headers of 52 bytes or more carry the masks inside themselves, from offset 54. A
            // 40-byte header is followed by them, so its palette starts after the masks.
            const size_t at = hdrSize >= 52 ? 54 : paletteAt;
            for (int k = 0; k < n; ++k) masks[k] = rd.U32(at + 4 * size_t(k));
            if (hdrSize < 52) paletteAt += 4 * size_t(n);
        }
    } else {
        Fail();
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    // The area is multiplied in 64 bits, so it cannot overflow before the comparison.
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        width * height > kMaxBitmapPixels)
        Fail();
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if (compression == BI_RLE8 && bpp != 8) Fail();
    if (compression == BI_RLE4 && bpp != 4) Fail();
    if ((compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) && bpp != 16 && bpp != 32)
        Fail();
    if (compression > BI_BITFIELDS && compression != BI_ALPHABITFIELDS) Fail();
    // RLE data is accepted only with bottom-up rows.
    if (rle && topDown) Fail();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) Fail();

    const int w = int(width), h = int(height);
    // Pixel data may neither start inside the headers or palette nor beyond the buffer. This also
    // keeps offBits - paletteAt from going negative below.
    if (offBits < paletteAt || offBits > bytes.size()) Fail();
    const std::span<const uint8_t> data = bytes.subspan(offBits);

    TPixelFormat format = bpp == 1 ? pf1bit
        : bpp == 4                 ? pf4bit
        : bpp == 8                 ? pf8bit
        : bpp == 32                ? pf32bit
                                   : pf24bit;
    const int srcStride = BytesPerScanline(w, bpp);
    // Uncompressed data must hold every padded row; RLE input is checked while decoding instead.
    if (!rle && uint64_t(srcStride) * uint64_t(h) > data.size()) Fail();

    TBitmap bmp(w, h, format);
    if (bpp <= 8) {
        const size_t maxEntries = size_t(1) << bpp;
        // clrUsed 0 means a full palette, and larger counts are cut to 2^bpp. A palette that would
        // overlap the pixel data is shortened to the entries that fit before offBits. Entries not
        // read stay black.
        size_t count = clrUsed == 0 ? maxEntries : std::min<size_t>(clrUsed, maxEntries);
        if (clrUsed > 0 && clrUsed > 4096) Fail();
        if (paletteAt + count * entrySize > offBits) count = (offBits - paletteAt) / entrySize;
        std::vector<TRGBQuad> pal(maxEntries);
        for (size_t k = 0; k < count; ++k) {
            const uint8_t* p = bytes.data() + paletteAt + k * entrySize;
            pal[k] = {p[0], p[1], p[2], 0};
        }
        bmp.SetPalette(pal);
    }
    if (rle) {
        DecodeRle(data, bmp, compression == BI_RLE4);
        return bmp;
    }
    // 32-bit data that is either uncompressed or uses the standard blue-green-red masks is copied
    // as is, fourth byte included. Any other masks go through the per-channel path.
    const bool standard32 = bpp == 32 &&
        (compression == BI_RGB || (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF));
    // Uncompressed 16-bit pixels are 5-5-5, with the top bit unused.
    if (bpp == 16 && compression == BI_RGB) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    int rs, rb, gs, gb, bs, bb, as, ab;
    MaskShape(masks[0], rs, rb);
    MaskShape(masks[1], gs, gb);
    MaskShape(masks[2], bs, bb);
    MaskShape(masks[3], as, ab);
    for (int y = 0; y < h; ++y) {
        // The file row follows the file's own order, so that ScanLine(y) always receives picture
        // row y counted from the top.
        const uint8_t* src = data.data() + size_t(topDown ? y : h - 1 - y) * size_t(srcStride);
        uint8_t* dst = bmp.ScanLine(y);
        if (bpp <= 8 || bpp == 24 || standard32) {
            // For these depths the bitmap's stride equals the file's, because the format was
            // chosen from bpp.
            std::memcpy(dst, src, size_t(std::min(srcStride, bmp.Stride())));
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const uint32_t v = bpp == 16
                ? uint32_t(src[2 * x] | (src[2 * x + 1] << 8))
                : uint32_t(src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) |
                      (uint32_t(src[4 * x + 3]) << 24));
            // 16-bit pixels are widened into the 24-bit bitmap at 3 bytes each. Without an alpha
            // mask, the fourth byte of a 32-bit pixel becomes 0.
            uint8_t* p = dst + (bpp == 16 ? 3 : 4) * x;
            p[0] = Channel(v, bs, bb);
            p[1] = Channel(v, gs, gb);
            p[2] = Channel(v, rs, rb);
            if (bpp == 32) p[3] = Channel(v, as, ab);
        }
    }
    return bmp;
}

std::vector<uint8_t> EncodeBmp(const TBitmap& bitmap)
{
    const int w = bitmap.Width(), h = bitmap.Height(), bpp = bitmap.BitsPerPixel();
    const size_t stride = size_t(BytesPerScanline(w, bpp));
    // Indexed bitmaps always have 2^bpp entries of 4 bytes each. At 8 bits that is 1024 bytes, and
    // pixel data starts at 1078.
    const size_t palBytes = bpp <= 8 ? (size_t(1) << bpp) * 4 : 0;
    const size_t offBits = 14 + 40 + palBytes;
    const size_t total = offBits + stride * size_t(h);
    // The buffer starts zero-filled, so compression (BI_RGB), important colours and each palette
    // entry's reserved byte stay 0.
    std::vector<uint8_t> out(total, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) out[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(total));
    put32(10, uint32_t(offBits));
    put32(14, 40);
    put32(18, uint32_t(w));
    // The height is written positive, so the file is bottom-up whatever the bitmap's own row
    // order.
    put32(22, uint32_t(h));
    put16(26, 1);
    put16(28, uint16_t(bpp));
    put32(34, uint32_t(stride * size_t(h)));
    put32(38, 3780);  // 96 dpi in pixels per metre
    put32(42, 3780);
    if (bpp <= 8) {
        const auto pal = bitmap.Palette();
        put32(46, uint32_t(pal.size()));
        for (size_t k = 0; k < pal.size(); ++k) {
            out[54 + 4 * k] = pal[k].rgbBlue;
            out[54 + 4 * k + 1] = pal[k].rgbGreen;
            out[54 + 4 * k + 2] = pal[k].rgbRed;
        }
    }
    // Picture row y goes to file row h - 1 - y. ScanLine hides the bitmap's memory order, so
    // bottom-up and top-down bitmaps write the same file.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + offBits + size_t(h - 1 - y) * stride, bitmap.ScanLine(y), stride);
    return out;
}
