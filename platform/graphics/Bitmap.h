#pragma once
// TBitmap: a picture of 1, 4, 8, 24 or 32 bits per pixel with a canvas. Rows are
// padded to a multiple of four bytes; in memory they run top-down unless the bitmap was
// made as a bottom-up DIB section. Pixels of 24 and 32 bits are blue, green, red (and a
// fourth byte, 0 unless a file carried alpha); 1, 4 and 8 bits index the palette,
// leftmost pixel in the highest bits. 32 bits is the working format of form surfaces.
// Invariant: Stride() == ((Width * bits + 31) / 32) * 4 and the pixel memory holds
// exactly Height rows of it; the palette has 2^bits entries for indexed formats and none
// otherwise.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphic.h"

KESTRUN_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

// One palette entry (blue, green, red, reserved).
struct TRGBQuad {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
    friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};

inline TRGBQuad RgbQuad(COLORREF c) { return {GetBValue(c), GetGValue(c), GetRValue(c), 0}; }
inline COLORREF QuadToColor(TRGBQuad q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

// pfDevice is the screen's format, which is 32 bits here; pf15bit and pf16bit are not
// kept (setting them gives pf24bit, the same colours without loss).
enum TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};
enum TTransparentMode { tmAuto, tmFixed };

// Largest picture side and pixel count any bitmap, file or decoder may make.
inline constexpr int kMaxBitmapSide = 16384;
inline constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;

int BitsPerPixel(TPixelFormat format);
// Bytes per row of a bitmap of the given width and depth (rounded up to 4).
int BytesPerScanline(int width, int bitsPerPixel);

class TCanvas;

// A device-independent bitmap of 1, 4, 8, 24 or 32 bits per pixel with its palette and canvas.
class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = pf32bit);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    // Keeps the pixels of the overlapping area; new pixels are white. Sizes are capped
    // (kMaxBitmapSide, kMaxBitmapPixels); beyond them EOutOfResources is raised.
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels; indexed targets take a standard palette and the nearest entry.
    void SetPixelFormat(TPixelFormat format);
    int BitsPerPixel() const { return bpp_; }
    bool Monochrome() const { return bpp_ == 1; }
    void SetMonochrome(bool value);

    // Row `row` counted from the top. Raises EInvalidGraphicOperation out of range.
    uint8_t* ScanLine(int row);
    const uint8_t* ScanLine(int row) const;
    int Stride() const { return stride_; }
    // Start of the pixel memory and its row order, as a DIB section reports them.
    uint8_t* Bits() { return bits_.data(); }
    const uint8_t* Bits() const { return bits_.data(); }
    bool BottomUp() const { return bottomUp_; }
    // Lays out the rows bottom-up (as a BMP file and a positive-height DIB section do)
    // or top-down; pixels keep their places in the picture.
    void SetBottomUp(bool value);

    std::span<const TRGBQuad> Palette() const { return palette_; }
    // Sets entries from 0; missing entries keep their value, extra ones are ignored.
    void SetPalette(std::span<const TRGBQuad> entries);

    // Colour of one pixel (RGB), or sets it to the nearest the format holds.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);

    TCanvas* Canvas();

    void Assign(const TBitmap& source);
    // Frees the pixels; the bitmap becomes 0 x 0 with its format kept.
    void FreeImage() { SetSize(0, 0); }

    // Transparent drawing (TCanvas::Draw) leaves out pixels of TransparentColor; in
    // tmAuto mode that is the bottom-left pixel's colour.
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode) { transparentMode_ = mode; }
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);

    void Draw(TCanvas& canvas, const TRect& rect) override;
    // BMP files: 1, 4, 8, 16, 24 and 32 bits, bottom-up or top-down, RLE4 and RLE8.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromBytes(std::span<const uint8_t> bytes);
    std::vector<uint8_t> SaveToBytes() const;

    std::string CheckConsistency() const;

private:
    friend struct BitmapAccess;
    void Reformat(int width, int height, TPixelFormat format, bool keepPixels);

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pf32bit;
    int bpp_ = 32;
    int stride_ = 0;
    bool bottomUp_ = false;
    std::vector<uint8_t> bits_;
    std::vector<TRGBQuad> palette_;
    TTransparentMode transparentMode_ = tmAuto;
    TColor transparentColor_ = clDefault;
    std::unique_ptr<TCanvas> canvas_;
};

// The standard palettes given to indexed bitmaps: black and white; the 16 VGA colours;
// for 8 bits a 6x6x6 colour cube between 40 grays, entry 255 - i the complement of i.
std::vector<TRGBQuad> StandardPalette(int bitsPerPixel);
