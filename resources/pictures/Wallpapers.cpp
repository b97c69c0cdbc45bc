// Wallpapers of the skinned panels: "wallbar", the title and bottom bars' brushed steel
// (a vertical shade that tiles sideways), and "wallpanel", a quiet woven texture for
// large panels that tiles both ways. Both are deterministic.

#include <cmath>

#include "resources/pictures/PicturesInternal.h"
#include "resources/pictures/PixelMath.h"

namespace pictures {

namespace {

// A small integer hash: grain that repeats exactly with the tile.
double Grain(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFF) / 255.0 - 0.5;
}

}  // namespace

TBitmap MakeBarWallpaper()
{
    constexpr int kW = 32, kH = 25;
    TBitmap bmp(kW, kH);
    const Rgb top{238, 236, 232}, bottom{196, 192, 186};
    for (int y = 0; y < kH; ++y) {
        const double t = double(y) / (kH - 1);
        // A light band just under the top edge, as brushed metal catches the light.
        const double sheen = 10.0 * std::exp(-std::pow((t - 0.18) / 0.12, 2));
        for (int x = 0; x < kW; ++x) {
            const Rgb c = Mix(top, bottom, t);
            const double g = 4.0 * Grain(x, y % 3);
            bmp.SetPixel(x, y,
                RGB(ToByte(c.r + sheen + g), ToByte(c.g + sheen + g), ToByte(c.b + sheen + g)));
        }
    }
    return bmp;
}

TBitmap MakePanelWallpaper()
{
    constexpr int kSize = 64;
    TBitmap bmp(kSize, kSize);
    const Rgb base{222, 220, 214};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double weave = 3.0 * std::sin(kTau * x / 8.0) * std::sin(kTau * y / 8.0);
            const double g = 3.0 * Grain(x, y);
            bmp.SetPixel(x, y,
                RGB(ToByte(base.r + weave + g), ToByte(base.g + weave + g),
                    ToByte(base.b + weave + g)));
        }
    return bmp;
}

}  // namespace pictures
