#pragma once
// A list of equal-sized small pictures that tree and list views draw beside their items.
// Each picture keeps its own transparent colour (its bottom-left pixel unless set).

#include <vector>

#include "platform/graphics/Bitmap.h"

class TCanvas;

class TImageList {
public:
    TImageList(int width = 16, int height = 16) : width_(width), height_(height) { }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    // Adds a copy (stretched to the list's size when it differs); returns its index.
    int Add(const TBitmap& image);
    void Clear() { images_.clear(); }
    const TBitmap* Image(int index) const;  // nullptr out of range
    // Draws picture `index` with its transparent colour left out; nothing out of range.
    void Draw(TCanvas& canvas, int x, int y, int index) const;

private:
    int width_, height_;
    std::vector<TBitmap> images_;
};
