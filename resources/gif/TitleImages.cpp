#include "resources/gif/TitleImages.h"

#include <cmath>

#include "resources/gif/GifWriter.h"

namespace {

constexpr int kHeight = 22;
constexpr int kRamp = 64;  // palette entries 0..63: the bar's vertical blue ramp
constexpr uint8_t kBlackStone = 64, kBlackShine = 65, kWhiteStone = 66, kWhiteShade = 67;
constexpr uint8_t kAccent = 68;  // the side panel's blue

std::vector<TGifWriterColor> BarPalette()
{
    // The title bar's light wallpaper tones, from its shaded bottom to its bright top.
    std::vector<TGifWriterColor> p;
    for (int i = 0; i < kRamp; ++i) {
        const double t = i / double(kRamp - 1);
        p.push_back({uint8_t(0xD4 + t * 0x20), uint8_t(0xD0 + t * 0x22), uint8_t(0xC8 + t * 0x26)});
    }
    p.push_back({0x10, 0x10, 0x10});
    p.push_back({0x60, 0x60, 0x68});
    p.push_back({0xF4, 0xF4, 0xEE});
    p.push_back({0xB8, 0xB8, 0xB0});
    p.push_back({0x3E, 0x4E, 0x6B});
    return p;
}

// The bar: lighter at the top, as a raised title strip.
std::vector<uint8_t> Bar(int width)
{
    std::vector<uint8_t> pixels(size_t(width) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] =
                uint8_t((kRamp - 1) * (kHeight - 1 - y) / (kHeight - 1));
    return pixels;
}

void Stone(std::vector<uint8_t>& pixels, int width, double cx, double cy, double r, bool black)
{
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy > r * r) continue;
            // Light from the top left: a shine on the black stone, a shade on the white.
            const bool lit = (dx + r * 0.35) * (dx + r * 0.35) + (dy + r * 0.35) * (dy + r * 0.35) <
                r * r * 0.12;
            const bool shaded = dx + dy > r * 0.9;
            pixels[size_t(y) * width + x] =
                black ? (lit ? kBlackShine : kBlackStone) : (shaded ? kWhiteShade : kWhiteStone);
        }
    }
}

std::vector<uint8_t> Strip(int width, bool stones)
{
    TGifWriterPicture p;
    p.width = width;
    p.height = kHeight;
    p.globalPalette = BarPalette();
    TGifWriterFrame f;
    f.width = width;
    f.height = kHeight;
    f.pixels = Bar(width);
    if (stones) {
        Stone(f.pixels, width, width - 31, 11, 8, true);
        Stone(f.pixels, width, width - 14, 11, 8, false);
    } else {
        // The bar's left end: an accent in the side panel's blue.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < 3; ++x) f.pixels[size_t(y) * width + x] = kAccent;
    }
    p.frames.push_back(std::move(f));
    return EncodeGif(p);
}

}  // namespace

std::vector<uint8_t> TitleImageGif() { return Strip(8, false); }

std::vector<uint8_t> RightTitleImageGif() { return Strip(100, true); }
