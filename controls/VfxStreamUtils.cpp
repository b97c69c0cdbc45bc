/*
 * Reads and writes the library's stream formats: little-endian integers, bytes, strings with a
 * one-byte length, and whole images. An image is stored either as a 4-byte size and its raw bytes,
 * or as a 4-byte total followed by length-prefixed compressed blocks of at most kVfxBlockInput
 * input bytes each. Strings travel as their joined text, and bitmaps as a BMP-style file image
 * built by VfxBitmapFileBytes at the depth a writer code selects. Stored lengths are checked
 * against the bytes left in the stream before anything is allocated.
 */
#include "controls/VfxStreamUtils.h"

#include <algorithm>

#include "controls/VfxCompress.h"
#include "platform/core/Exceptions.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Bitmap.h"

namespace {

int64_t BytesLeft(TStream& stream)
{
    // Clamped at 0, so a position past the end leaves no room and any positive length fails.
    return std::max<int64_t>(0, stream.Size() - stream.Position());
}

}  // namespace

void VfxWriteInteger(TStream& stream, int32_t value)
{
    uint8_t b[4];
    // Negative values are stored in two's complement: -1 becomes four 0xFF bytes.
    StoreLE32(b, static_cast<uint32_t>(value));
    stream.WriteBuffer(b, 4);
}

int32_t VfxReadInteger(TStream& stream)
{
    uint8_t b[4];
    stream.ReadBuffer(b, 4);
    return static_cast<int32_t>(LoadLE32(b));
}

void VfxWriteByte(TStream& stream, uint8_t value) { stream.WriteBuffer(&value, 1); }

uint8_t VfxReadByte(TStream& stream)
{
    uint8_t b = 0;
    stream.ReadBuffer(&b, 1);
    return b;
}

void VfxWriteShortString(TStream& stream, const std::string& text)
{
    const size_t n = std::min<size_t>(text.size(), 255);
    VfxWriteByte(stream, static_cast<uint8_t>(n));
    stream.WriteBuffer(text.data(), static_cast<int64_t>(n));
}

std::string VfxReadShortString(TStream& stream)
{
    const uint8_t n = VfxReadByte(stream);
    std::string text(n, '\0');
    stream.ReadBuffer(text.data(), n);
    return text;
}

int32_t VfxReadLength(TStream& stream)
{
    const int32_t n = VfxReadInteger(stream);
    // Example: a stored 100 with 60 bytes left raises EReadError before any buffer is allocated.
    if (n < 0 || n > BytesLeft(stream))
        throw EReadError("Stored length " + std::to_string(n) + " exceeds the data");
    return n;
}

void VfxWriteCompressed(TStream& stream, std::span<const uint8_t> data)
{
    std::vector<uint8_t> records;
    TLEWriter w(records);
    // The last block may be shorter than the others. Empty data writes no records, only a total of
    // 0.
    for (size_t at = 0; at < data.size(); at += kVfxBlockInput) {
        const auto block =
            VfxCompress(data.subspan(at, std::min(kVfxBlockInput, data.size() - at)));
        w.U32(static_cast<uint32_t>(block.size()));
        w.Bytes(block.data(), block.size());
    }
    // The records are built in memory first so that their byte total can be written ahead of them.
    VfxWriteInteger(stream, static_cast<int32_t>(records.size()));
    stream.WriteBuffer(records.data(), static_cast<int64_t>(records.size()));
}

std::vector<uint8_t> VfxReadCompressed(TStream& stream)
{
    const int32_t total = VfxReadLength(stream);
    std::vector<uint8_t> records(static_cast<size_t>(total));
    stream.ReadBuffer(records.data(), total);
    TLEReader r(records.data(), records.size());
    std::vector<uint8_t> out;
    while (!r.AtEnd()) {
        const uint32_t len = r.U32();
        // A bad record raises EVfxCompressError rather than EReadError. Each block's output is
        // appended to out in stream order.
        if (len == 0 || len > kVfxBlockOutputMax || len > r.Remaining())
            throw EVfxCompressError("Corrupt compressed block: bad record length");
        VfxDecompress(r.Bytes(len), out);
    }
    return out;
}

void VfxWriteImage(TStream& stream, std::span<const uint8_t> data, bool compressed)
{
    if (compressed) {
        VfxWriteCompressed(stream, data);
        return;
    }
    VfxWriteInteger(stream, static_cast<int32_t>(data.size()));
    stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
}

std::vector<uint8_t> VfxReadImage(TStream& stream, bool compressed)
{
    if (compressed) return VfxReadCompressed(stream);
    std::vector<uint8_t> data(static_cast<size_t>(VfxReadLength(stream)));
    stream.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
    return data;
}

void VfxWriteStrings(TStream& stream, const TStrings& strings, bool compressed)
{
    const std::string text = strings.GetTextStr();
    VfxWriteImage(stream, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, compressed);
}

void VfxReadStrings(TStream& stream, TStrings& strings, bool compressed)
{
    const auto data = VfxReadImage(stream, compressed);
    strings.SetTextStr(std::string(data.begin(), data.end()));
}

std::vector<uint8_t> VfxBitmapFileBytes(const TBitmap& bitmap, int writerCode)
{
    // Works on a copy, so converting the pixel format never touches the caller's bitmap.
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) throw Exception("Bitmap image is not valid");
    TBitmap copy(bitmap);
    if (writerCode == kVfxWriterNative) {
        TMemoryStream ms;
        copy.SaveToStream(ms);
        return {ms.Memory(), ms.Memory() + ms.Size()};
    }
    // Any code other than mono, 4-bit or 8-bit falls to 24 bits, including kVfxWriter16bit,
    // kVfxWriterDisplay and unknown codes.
    int bits = 24;
    TPixelFormat format = pf24bit;
    if (writerCode == kVfxWriterMono) {
        bits = 1;
        format = pf1bit;
    } else if (writerCode == kVfxWriter4bit) {
        bits = 4;
        format = pf4bit;
    } else if (writerCode == kVfxWriter8bit) {
        bits = 8;
        format = pf8bit;
    }
    if (copy.PixelFormat() != format) copy.SetPixelFormat(format);
    const int w = copy.Width(), h = copy.Height();
    // Rows are padded to 4 bytes: a width of 10 at 4 bits is 40 bits, so (40+31)/32*4 gives 8
    // bytes.
    const uint32_t rowBytes = static_cast<uint32_t>((w * bits + 31) / 32 * 4);
    // The palette has 2^bits entries of 4 bytes each: 8 bytes at 1 bit, 64 at 4 bits, 1024 at 8
    // bits, and none at 24.
    const uint32_t tableBytes = bits == 24 ? 0 : 4u << bits;
    const uint32_t offset = 14 + 40 + tableBytes;
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(h);

    std::vector<uint8_t> file;
    file.reserve(size_t{offset} + imageSize);
    TLEWriter out(file);
    // Writes the BMP file header (signature, file size, two zero reserved words, pixel offset),
    // then a 40-byte info header. The info header holds a positive height, which means bottom-up
    // rows, 1 plane, the bit count, no compression, the image size, and zero resolution and colour
    // counts.
    out.Bytes("BM", 2);
    out.U32(offset + imageSize);
    out.U32(0);
    out.U32(offset);
    out.U32(40);
    out.I32(w);
    out.I32(h);
    out.U16(1);
    out.U16(static_cast<uint16_t>(bits));
    out.U32(0);
    out.U32(imageSize);
    out.Zeros(16);
    if (tableBytes) {
        const auto palette = copy.Palette();
        for (uint32_t i = 0; i < (1u << bits); ++i) {
            // A palette shorter than 2^bits is padded with zero entries.
            if (i < palette.size())
                out.Bytes(&palette[i], 4);
            else
                out.Zeros(4);
        }
    }
    // The bytes of real pixel data per row: width 10 at 4 bits uses 5 bytes, followed by 3 zero
    // bytes of padding. The stride caps how much is copied.
    const uint32_t used = static_cast<uint32_t>((w * bits + 7) / 8);
    // The bottom row goes first, as the positive height requires.
    for (int row = h - 1; row >= 0; --row) {
        out.Bytes(
            copy.ScanLine(row), std::min<uint32_t>(used, static_cast<uint32_t>(copy.Stride())));
        out.Zeros(rowBytes - std::min<uint32_t>(used, static_cast<uint32_t>(copy.Stride())));
    }
    return file;
}

void VfxWriteBitmap(TStream& stream, const TBitmap& bitmap, bool compressed, int writerCode)
{
    // A compressed monochrome bitmap always uses the 1-bit writer, overriding the caller's code,
    // even the native one.
    if (compressed && bitmap.Monochrome()) writerCode = kVfxWriterMono;
    VfxWriteImage(stream, VfxBitmapFileBytes(bitmap, writerCode), compressed);
}

void VfxReadBitmap(TStream& stream, TBitmap& bitmap, bool compressed)
{
    const auto data = VfxReadImage(stream, compressed);
    TBitmap loaded;
    // The bitmap is loaded into a temporary first, so if loading raises, the target bitmap is left
    // untouched.
    loaded.LoadFromBytes(data);
    bitmap.Assign(loaded);
}
