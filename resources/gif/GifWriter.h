#pragma once
// A small GIF87a/GIF89a encoder of our own. It writes what the forms show and the test
// fixtures need: global and local palettes, graphic-control extensions (delay,
// disposal, transparent index), the NETSCAPE2.0 loop count, comments, interlaced
// frames, and LZW data with either an immediate or a deferred clear when the code table
// fills. A frame may also carry hand-made LZW data, for fixtures of broken files.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct TGifWriterColor {
    uint8_t red = 0, green = 0, blue = 0;
};

struct TGifWriterFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;                // width x height indexes, top-down
    std::vector<TGifWriterColor> localPalette;  // empty: the global one (size a power of 2)
    int delayCs = 0;                            // hundredths of a second
    int disposal = 0;
    int transparentIndex = -1;  // -1: none
    bool interlaced = false;
    bool graphicControl = false;  // write the extension even without delay/disposal/index
    int minCodeSize = 0;          // 0: from the palette's depth (at least 2)
    // Codes emitted once the table is full before the clear code follows (0: at once;
    // -1: never, the table stays frozen to the end of the frame).
    int deferredClearAfter = 0;
    std::optional<std::vector<uint8_t>> rawLzw;  // replaces the encoded data as it stands
    std::string comment;
};

struct TGifWriterPicture {
    bool gif89a = true;
    int width = 0, height = 0;
    std::vector<TGifWriterColor> globalPalette;  // empty: no global table
    int loopCount = -1;                          // -1: no NETSCAPE2.0 extension
    std::vector<TGifWriterFrame> frames;
};

std::vector<uint8_t> EncodeGif(const TGifWriterPicture& picture);

// LZW codes for `pixels`, packed and not yet cut into sub-blocks.
std::vector<uint8_t> EncodeGifLzw(
    std::span<const uint8_t> pixels, int minCodeSize, int deferredClearAfter = 0);

// Packs (code, bit width) pairs least significant bit first, as GIF stores codes.
std::vector<uint8_t> PackGifCodes(const std::vector<std::pair<int, int>>& codes);

// The smallest palette depth (1..8) that holds `colors` entries.
int GifDepthFor(size_t colors);
