#pragma once
// Stream helpers of the library's stored data: 4-byte little-endian integers, bytes,
// short strings (one length byte), and whole stream images written plain (a 4-byte size,
// then the bytes) or as one compressed block stream: a 4-byte total of the records that
// follow, then records of a 4-byte length L and L bytes of one block (VfxCompress.h).
// Every reader checks counts and lengths against the bytes left and raises EReadError.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Streams.h"

class TStrings;
class TBitmap;

void VfxWriteInteger(TStream& stream, int32_t value);
int32_t VfxReadInteger(TStream& stream);
void VfxWriteByte(TStream& stream, uint8_t value);
uint8_t VfxReadByte(TStream& stream);
// Longer strings are cut to 255 bytes.
void VfxWriteShortString(TStream& stream, const std::string& text);
std::string VfxReadShortString(TStream& stream);

// A count or length read from the stream that must fit in the bytes left (EReadError).
int32_t VfxReadLength(TStream& stream);

// The data as one compressed block stream, and back.
void VfxWriteCompressed(TStream& stream, std::span<const uint8_t> data);
std::vector<uint8_t> VfxReadCompressed(TStream& stream);
// Plain (size, bytes) or compressed, by the flag.
void VfxWriteImage(TStream& stream, std::span<const uint8_t> data, bool compressed);
std::vector<uint8_t> VfxReadImage(TStream& stream, bool compressed);

void VfxWriteStrings(TStream& stream, const TStrings& strings, bool compressed);
void VfxReadStrings(TStream& stream, TStrings& strings, bool compressed);

// Writer codes of the bitmap file writer: the bitmap's own file format, 1, 4, 8 bits
// per pixel, and 65536 (written as 24 bits: no bit count of its own).
inline constexpr int kVfxWriterNative = -1;
inline constexpr int kVfxWriterMono = 2;
inline constexpr int kVfxWriter4bit = 16;
inline constexpr int kVfxWriter8bit = 256;
inline constexpr int kVfxWriter16bit = 65536;
inline constexpr int kVfxWriterDisplay = 0;

// A bitmap file of the bit depth a writer code names. An empty bitmap raises Exception
// "Bitmap image is not valid".
std::vector<uint8_t> VfxBitmapFileBytes(const TBitmap& bitmap, int writerCode);
// Plain: size and the bitmap file; compressed: the file as one block stream (a
// monochrome bitmap always with code 2).
void VfxWriteBitmap(TStream& stream, const TBitmap& bitmap, bool compressed, int writerCode);
void VfxReadBitmap(TStream& stream, TBitmap& bitmap, bool compressed);
