#pragma once
// TEffectBmp: a 24-bit top-down copy of a picture that the skinned controls run their
// pixel effects over (tint, average, gradient) before it goes back on screen.
// Invariant: Size() == Height() * Stride() and rows are Width() * 3 bytes of blue,
// green, red padded to a multiple of four.

#include <cstdint>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

enum TGradKind { gdRight, gdLeft, gdTop, gdBottom, gdVCenter, gdHCenter };

class TEffectBmp {
public:
    // Copies every pixel of source, which is left unchanged and not kept.
    explicit TEffectBmp(const TBitmap& source);
    TEffectBmp(const TEffectBmp&) = delete;
    TEffectBmp& operator=(const TEffectBmp&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return dib_.Stride(); }
    int Size() const { return height_ * dib_.Stride(); }
    const TBitmap& Handle() const { return dib_; }

    void Draw(HDC dc, int x, int y) const;
    // The caller keeps 0 <= row < Height(); buffers hold Width() * 3 bytes.
    void GetRow(int row, uint8_t* buffer) const;
    void SetRow(int row, const uint8_t* buffer);
    uint8_t* ScanLine(int row) { return dib_.ScanLine(row); }

    void BlendColor(TColor color);
    // Only with another bitmap of the same size; otherwise nothing changes.
    void Average(const TEffectBmp& other);
    void Gradient(TColor color, TGradKind kind);

private:
    int width_;
    int height_;
    TBitmap dib_;
};
