#pragma once
// JPEG and PNG files. Decoders check the declared size against the caps of TBitmap
// (kMaxBitmapSide, kMaxBitmapPixels) and against the file's length (no picture decodes to
// more than about a thousand pixels per byte) before allocating, and raise
// EInvalidGraphic for anything malformed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

// A 24-bit bitmap (grayscale and CMYK pictures are converted).
TBitmap DecodeJpeg(std::span<const uint8_t> bytes);
// quality 1..100.
std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality = 90);

// A 32-bit bitmap whose fourth byte is the picture's alpha (255 where it has none).
TBitmap DecodePng(std::span<const uint8_t> bytes);
// An 8-bit RGB PNG (the fourth byte of 32-bit pixels is not written).
std::vector<uint8_t> EncodePng(const TBitmap& bitmap);
void SavePngFile(const TBitmap& bitmap, const std::string& fileName);
TBitmap LoadPngFile(const std::string& fileName);

// Reads a whole file (up to a cap well above any picture we accept); a read that fails
// raises EReadError.
std::vector<uint8_t> ReadFileBytes(const std::string& fileName);
