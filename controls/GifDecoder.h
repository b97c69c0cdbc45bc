#pragma once
// Reads a GIF87a/GIF89a file into its frames, every frame decoded at once. Pure data:
// no bitmaps, no control; TGifControl composites and paints what this returns.
//
// Bad input gets a clear outcome and never a read outside the bytes given: a frame of
// width or height 0, a side above kGifMaxSide, a picture beyond the memory budget or a
// minimum code size outside 2..8 fails the load; a code above the next free one, an
// early end of data or a missing end code end that frame with its remaining pixels
// transparent; an unknown extension is skipped by its sub-blocks; an unknown block
// introducer ends the picture with the frames read so far.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

inline constexpr int kGifMaxSide = 16384;
inline constexpr int kGifMaxFrames = 256;
// Bytes all frames' pixels and masks plus the 32-bit composite may take together.
inline constexpr int64_t kGifMemoryBudget = int64_t{256} << 20;
inline constexpr int kLzwMaxCodes = 4096;
// Frames above this many pixels report their decoding every kGifProgressRows rows, or
// every kGifProgressRowsWide rows when they are at least kGifProgressWideFrom wide.
inline constexpr int64_t kGifProgressMinPixels = 100000;
inline constexpr int kGifProgressRows = 64;
inline constexpr int kGifProgressRowsWide = 32;
inline constexpr int kGifProgressWideFrom = 321;

struct TGifRgb {
    uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const TGifRgb&, const TGifRgb&) = default;
};
using TGifPalette = std::array<TGifRgb, 256>;  // always padded to 256 (black)

enum TGifVersion { gvGIF87a, gvGIF89a };

struct TGifFrameData {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    bool localPalette = false;
    int bitDepth = 0;      // of the palette the frame uses
    uint32_t delayMs = 0;  // the file's hundredths x 10
    uint8_t disposal = 0;  // 0..3; other values are taken as 2
    bool interlaced = false;
    bool transparent = false;  // a transparent index was given
    uint8_t transparentIndex = 0;
    bool complete = true;  // false when pixels were missing at the end
    std::string comment;
    TGifPalette palette{};
    std::vector<uint8_t> pixels;  // width x height indexes, top-down
    std::vector<uint8_t> mask;    // 1 = transparent; empty when every pixel is opaque

    bool HasMask() const { return !mask.empty(); }
};

struct TGifPicture {
    TGifVersion version = gvGIF87a;
    int screenWidth = 0, screenHeight = 0;
    int width = 0, height = 0;  // the screen enlarged to cover every frame
    int globalDepth = 0;        // the larger of the global and every local depth
    TGifPalette globalPalette{};
    int loopCount = 1;  // from the NETSCAPE2.0 extension; 0 = for ever
    std::vector<TGifFrameData> frames;
};

enum class TGifStatus { Ok, NoData, BadSignature, BadHeader, BadFrame, Cancelled };

struct TGifDecodeOptions {
    bool firstImageOnly = false;
    bool decodePixels = true;  // false: frames keep their descriptors only (benchmarks)
    // Called before each block with the bytes read so far; false cancels the load.
    std::function<bool(size_t position, size_t total)> progress;
    // Called while a large frame decodes (see kGifProgressMinPixels) with the rows done,
    // in the order the file stores them; false cancels the load.
    std::function<bool(int rows, int height)> rowProgress;
};

// Fills `picture` (cleared first); on any status but Ok the picture is empty.
TGifStatus DecodeGif(
    std::span<const uint8_t> data, TGifPicture& picture, const TGifDecodeOptions& options = {});

// Reports decoding progress: onStep(written) each time another `every` indexes are
// written; its false stops the decoding.
struct TLzwProgress {
    size_t every = 0;  // 0: no reports
    std::function<bool(size_t written)> onStep;
};
inline constexpr int64_t kLzwCancelled = -2;

// Decodes one frame's LZW data (the concatenated sub-block bytes) into at most
// out.size() indexes in stream order; returns how many were written (the rest are left
// untouched), -1 for a minimum code size outside 2..8, or kLzwCancelled.
int64_t DecodeLzw(std::span<const uint8_t> codes, int minCodeSize, std::span<uint8_t> out,
    const TLzwProgress& progress = {});

// Image rows in the order an interlaced frame stores them (passes from 0, 4, 2, 1).
std::vector<int> GifInterlacedRows(int height);
