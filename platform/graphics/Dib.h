#pragma once
// Device-independent bitmaps: pixel rows in a caller's memory described by a header, as
// the DIB calls exchange them. Rows are padded to four bytes; a positive height means
// bottom-up rows, a negative one top-down. Indexed formats carry their colour table.

#include <cstdint>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

enum : uint32_t { BI_RGB = 0 };
enum : uint32_t { DIB_RGB_COLORS = 0 };

// The 40-byte header of a device-independent bitmap.
struct TBitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 24;
    uint32_t biCompression = BI_RGB;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

// A bitmap header with its colour table.
struct TBitmapInfo {
    TBitmapInfoHeader bmiHeader;
    std::vector<TRGBQuad> bmiColors;
};

// Bytes one DIB of this header needs (0 for an unsupported or oversized header).
size_t DibImageSize(const TBitmapInfoHeader& header);

// Copies numScans rows starting at startScan (counted in the DIB's row order: from the
// bottom for a bottom-up header) of the bitmap into bits, converted to the header's depth
// (1, 4, 8, 24 or 32); indexed depths take the bitmap's palette when the depth matches,
// else the standard palette, written into bmiColors. With bits null only the header is
// completed (size, image size, colours). Returns the rows copied.
int GetDIBits(const TBitmap& bitmap, int startScan, int numScans, void* bits, TBitmapInfo& info);

// Draws DIB rows onto a canvas with their own colours (the colour table for indexed
// depths). xSrc, ySrc count from the DIB's top-left.
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
    int hSrc, const void* bits, const TBitmapInfo& info, uint32_t rop);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, int w, int h, int xSrc, int ySrc,
    const void* bits, const TBitmapInfo& info);

// A bitmap laid out as the header says: its Bits() are the DIB's memory.
TBitmap CreateDIBSection(const TBitmapInfo& info);
