#pragma once
// The library's block codec: a byte-oriented LZ77 with 16-bit control words.
//
// A block holds at most kVfxBlockInput bytes of input. Its first byte is the method
// (kVfxMethodCompressed or kVfxMethodStored). A stored block is the method and the input.
// A compressed block is a sequence of groups: a big-endian control word, then up to 16
// items, one control bit each from the most significant down (1 copy or run, 0 literal);
// the last word is shifted so that its used bits are the top ones. Items:
//   literal  1 byte
//   copy     2 bytes, big-endian (distance << 4) | (length - 3); distance 1..4095, length 3..18
//   run      4 bytes: 0, (count - 16) as big-endian 16 bits, the byte; count 16..4095
// (a run is a copy item with distance 0). Copies may overlap their own output.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Exceptions.h"

inline constexpr size_t kVfxBlockInput = 32781;
inline constexpr size_t kVfxBlockOutputMax = kVfxBlockInput + 1;
inline constexpr uint8_t kVfxMethodCompressed = 0x40;
inline constexpr uint8_t kVfxMethodStored = 0x80;
inline constexpr size_t kVfxHashSize = 4096;
inline constexpr size_t kVfxMaxDistance = 4095;
inline constexpr size_t kVfxMinMatch = 3;
inline constexpr size_t kVfxMaxMatch = 18;
inline constexpr size_t kVfxMinRun = 16;
inline constexpr size_t kVfxMaxRun = 4095;

// A block that does not decode: bad method, a truncated item, a copy reaching before the
// start of the output, or more output than a block may hold.
KESTRUN_DECLARE_EXCEPTION(EVfxCompressError, EReadError);

// Hash slot of the three bytes starting at p.
inline uint32_t VfxHash3(const uint8_t* p)
{
    uint32_t v = ((((static_cast<uint32_t>(p[0]) << 4) ^ p[1]) << 4) ^ p[2]);
    return ((v * 40543u) >> 4) & 0xFFF;
}

// Compresses one block (input size at most kVfxBlockInput, else EInvalidArgument);
// the result is shorter than the input, or the stored block (input size + 1).
std::vector<uint8_t> VfxCompress(std::span<const uint8_t> input);
// Appends the decoded block to out. Raises EVfxCompressError for a malformed block.
void VfxDecompress(std::span<const uint8_t> block, std::vector<uint8_t>& out);
