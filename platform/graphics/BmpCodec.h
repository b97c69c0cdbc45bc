#pragma once
// BMP files: the 14-byte file header, then a core (12), info (40) or later (52, 56, 108,
// 124 bytes) header, an optional colour table and the rows. Every size is checked
// against the bytes present before use; a malformed file raises EInvalidGraphic.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/Bitmap.h"

// Reads 1, 4 and 8 bits with palette, 16 bits (5-5-5 or bit fields, read as 24 bits),
// 24 and 32 bits, bottom-up or top-down, uncompressed, RLE4, RLE8 or with bit fields.
TBitmap DecodeBmp(std::span<const uint8_t> bytes);

// Writes the bitmap at its own depth with a 40-byte header, bottom-up, uncompressed.
std::vector<uint8_t> EncodeBmp(const TBitmap& bitmap);
