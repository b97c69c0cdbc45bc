/*
 * Encodes indexed-colour pictures into GIF byte streams. EncodeGif writes the header and logical
 * screen descriptor, an optional global palette and loop extension, and then each frame in turn:
 * its comment and graphic-control extensions, image descriptor, optional local palette, minimum
 * code size and LZW data. It ends with the trailer. The LZW data comes from EncodeGifLzw, which
 * feeds variable-width codes to a BitPacker, and SubBlocks cuts the packed bytes into
 * length-prefixed blocks. GifDepthFor sets both the size bits in each descriptor and how many
 * entries Palette writes, so the two always agree.
 */
#include "resources/gif/GifWriter.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Holds pending bits in datum, lowest first; bits is below 8 between calls, so a code of up to 12
// bits always fits the 32-bit word. Example: Put(4, 3) then Put(5, 3) leaves datum 44 with 6 bits,
// and Finish emits the byte 44.
struct BitPacker {
    std::vector<uint8_t> out;
    uint32_t datum = 0;
    int bits = 0;
    void Put(int code, int width)
    {
        datum |= static_cast<uint32_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(datum & 0xFF));
            datum >>= 8;
            bits -= 8;
        }
    }
    std::vector<uint8_t> Finish()
    {
        // A partial last byte goes out with its unused high bits zero.
        if (bits > 0) out.push_back(static_cast<uint8_t>(datum & 0xFF));
        bits = 0;
        datum = 0;
        return std::move(out);
    }
};

// Little-endian, as GIF stores every 16-bit field: 300 becomes 0x2C, 0x01.
void U16(std::vector<uint8_t>& out, int v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Each block is a length byte and then up to 255 data bytes, and a zero-length block ends the run.
// For example, 600 bytes give blocks of 255, 255 and 90, and empty data gives only the terminator.
void SubBlocks(std::vector<uint8_t>& out, std::span<const uint8_t> data)
{
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(at),
            data.begin() + static_cast<ptrdiff_t>(at + n));
    }
    out.push_back(0);
}

// Writes exactly 2^depth RGB triples, padding with black, because that is the table size the
// descriptor's depth bits announce.
void Palette(std::vector<uint8_t>& out, const std::vector<TGifWriterColor>& palette, int depth)
{
    for (size_t i = 0; i < (size_t{1} << depth); ++i) {
        const TGifWriterColor c = i < palette.size() ? palette[i] : TGifWriterColor{};
        out.insert(out.end(), {c.red, c.green, c.blue});
    }
}

}  // namespace

// Grows depth until 2^depth covers the count and stops at 8: 69 colours give 7, and 0 or 1 give 1.
int GifDepthFor(size_t colors)
{
    int depth = 1;
    while (depth < 8 && (size_t{1} << depth) < colors) ++depth;
    return depth;
}

// Adds no clear or end code and no sub-block framing, so callers can build streams code by code.
std::vector<uint8_t> PackGifCodes(const std::vector<std::pair<int, int>>& codes)
{
    BitPacker packer;
    for (const auto& [code, width] : codes) packer.Put(code, width);
    return packer.Finish();
}

std::vector<uint8_t> EncodeGifLzw(
    std::span<const uint8_t> pixels, int minCodeSize, int deferredClearAfter)
{
    // With minCodeSize 2, clear is 4, end is 5, the first free code is 6, and codes start 3 bits
    // wide.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    BitPacker packer;
    std::unordered_map<uint32_t, int> table;
    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    int frozenCodes = 0;
    auto reset = [&] {
        table.clear();
        codeSize = minCodeSize + 1;
        next = clear + 2;
        frozenCodes = 0;
    };
    packer.Put(clear, codeSize);
    if (pixels.empty()) {
        packer.Put(end, codeSize);
        return packer.Finish();
    }
    int current = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        // The prefix code (below 4096) is shifted past the 8-bit pixel, so each prefix-pixel pair
        // gets its own key.
        const uint32_t key = static_cast<uint32_t>(current) << 8 | pixels[i];
        if (auto it = table.find(key); it != table.end()) {
            current = it->second;
            continue;
        }
        // The string no longer matches, so its prefix is emitted and prefix plus pixel becomes a
        // candidate entry.
        packer.Put(current, codeSize);
        if (next < 4096) {
            table.emplace(key, next++);
            // Width grows once the next code no longer fits. With codeSize 3, adding code 8 makes
            // next 9, and later codes use 4 bits.
            if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
        } else if (deferredClearAfter >= 0 && frozenCodes++ >= deferredClearAfter) {
            // The clear goes out at the current width before reset returns the width to
            // minCodeSize + 1.
            packer.Put(clear, codeSize);
            reset();
        }
        // The unmatched pixel starts the next string; single pixels need no table entry.
        current = pixels[i];
    }
    packer.Put(current, codeSize);
    packer.Put(end, codeSize);
    return packer.Finish();
}

std::vector<uint8_t> EncodeGif(const TGifWriterPicture& picture)
{
    const char* signature = picture.gif89a ? "GIF89a" : "GIF87a";
    std::vector<uint8_t> out(signature, signature + 6);
    U16(out, picture.width);
    U16(out, picture.height);
    const int globalDepth =
        picture.globalPalette.empty() ? 0 : GifDepthFor(picture.globalPalette.size());
    // 0x80 flags the global table, 0x70 sets an 8-bit colour resolution, and the low bits hold
    // depth - 1, so depth 7 gives 0xF6.
    out.push_back(static_cast<uint8_t>(globalDepth ? 0x80 | 0x70 | (globalDepth - 1) : 0));
    out.push_back(0);  // background index
    out.push_back(0);  // aspect
    if (globalDepth) Palette(out, picture.globalPalette, globalDepth);
    if (picture.loopCount >= 0) {
        out.insert(out.end(), {'!', 0xFF, 11});
        const char* id = "NETSCAPE2.0";
        out.insert(out.end(), id, id + 11);
        out.insert(out.end(), {3, 1});
        U16(out, picture.loopCount);
        out.push_back(0);
    }
    for (const TGifWriterFrame& f : picture.frames) {
        if (!f.comment.empty()) {
            out.insert(out.end(), {'!', 0xFE});
            SubBlocks(out, {reinterpret_cast<const uint8_t*>(f.comment.data()), f.comment.size()});
        }
        // The extension is written when any of these fields differs from its default, or when
        // graphicControl forces it.
        if (f.graphicControl || f.delayCs || f.disposal || f.transparentIndex >= 0) {
            out.insert(out.end(), {'!', 0xF9, 4});
            // Disposal fills bits 2 to 4 and bit 0 flags transparency: disposal 2 with index 5
            // gives 0x09.
            out.push_back(static_cast<uint8_t>((f.disposal & 7) << 2 | (f.transparentIndex >= 0)));
            U16(out, f.delayCs);
            out.push_back(static_cast<uint8_t>(std::max(f.transparentIndex, 0)));
            out.push_back(0);
        }
        out.push_back(',');
        U16(out, f.left);
        U16(out, f.top);
        U16(out, f.width);
        U16(out, f.height);
        const int localDepth = f.localPalette.empty() ? 0 : GifDepthFor(f.localPalette.size());
        out.push_back(static_cast<uint8_t>(
            (localDepth ? 0x80 | (localDepth - 1) : 0) | (f.interlaced ? 0x40 : 0)));
        if (localDepth) Palette(out, f.localPalette, localDepth);
        // Falls back to the global depth, or to 1 when there is no palette at all.
        const int depth = localDepth ? localDepth : std::max(globalDepth, 1);
        // GIF needs a minimum code size of at least 2, so depth 1 gives 2.
        const int minCodeSize = f.minCodeSize ? f.minCodeSize : std::max(depth, 2);
        out.push_back(static_cast<uint8_t>(minCodeSize));
        // Hand-made data goes out as given, after the minimum code size byte.
        if (f.rawLzw) {
            SubBlocks(out, *f.rawLzw);
            continue;
        }
        std::vector<uint8_t> stored = f.pixels;
        // Expects pixels to hold width x height entries. With height 5, rows are stored as 0, 4,
        // 2, 1, 3.
        if (f.interlaced) {
            // Rows go out in pass order: from 0, 4, 2 and 1 with steps 8, 8, 4 and 2.
            size_t at = 0;
            static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = kStart[pass]; y < f.height; y += kStep[pass]) {
                    std::copy_n(f.pixels.begin() + static_cast<ptrdiff_t>(y) * f.width, f.width,
                        stored.begin() + static_cast<ptrdiff_t>(at));
                    at += static_cast<size_t>(f.width);
                }
            }
        }
        SubBlocks(out, EncodeGifLzw(stored, minCodeSize, f.deferredClearAfter));
    }
    out.push_back(';');
    return out;
}
