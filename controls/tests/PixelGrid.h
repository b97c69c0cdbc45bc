#pragma once
// Reads a bitmap back as rows of letters, one per pixel, from a colour legend, so that a
// test states the expected picture at a glance.

#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

inline std::vector<std::string> PixelGrid(
    const TBitmap& bitmap, const std::map<COLORREF, char>& legend, char other = '?')
{
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) {
            auto it = legend.find(bitmap.GetPixel(x, y));
            row += it == legend.end() ? other : it->second;
        }
        rows.push_back(row);
    }
    return rows;
}

// A white 24-bit bitmap.
inline std::unique_ptr<TBitmap> WhiteBitmap(int w, int h)
{
    auto b = std::make_unique<TBitmap>(w, h, pf24bit);
    b->Canvas()->Brush().SetColor(0xFFFFFF);
    b->Canvas()->FillRect(Rect(0, 0, w, h));
    return b;
}
