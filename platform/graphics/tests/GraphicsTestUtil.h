#pragma once
// Helpers for pixel tests: small 32-bit canvases and pictures written as text, one
// character per pixel.

#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace gtest_util {

// Characters for colours: '.' white, '#' black, others by the table.
inline char ColorChar(COLORREF c)
{
    static const std::map<COLORREF, char> table = {
        {RGB(255, 255, 255), '.'},
        {RGB(0, 0, 0), '#'},
        {RGB(255, 0, 0), 'r'},
        {RGB(0, 255, 0), 'g'},
        {RGB(0, 0, 255), 'b'},
        {RGB(128, 128, 128), 'm'},
        {RGB(192, 192, 192), 's'},
        {RGB(255, 255, 0), 'y'},
        {RGB(0, 255, 255), 'c'},
        {RGB(255, 0, 255), 'p'},
    };
    auto it = table.find(c & 0x00FFFFFF);
    return it == table.end() ? '?' : it->second;
}

inline std::vector<std::string> Picture(const TBitmap& b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) row.push_back(ColorChar(b.GetPixel(x, y)));
        rows.push_back(row);
    }
    return rows;
}

// A white 32-bit bitmap.
inline TBitmap White(int w, int h)
{
    TBitmap b(w, h, pf32bit);
    return b;
}

inline int CountColor(const TBitmap& b, COLORREF c)
{
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) == c;
    return n;
}

inline int CountNot(const TBitmap& b, COLORREF c)
{
    return b.Width() * b.Height() - CountColor(b, c);
}

}  // namespace gtest_util
