/*
 * Builds the in-memory pictures that the decoder tests encode with TGifWriter. Helpers make a
 * palette, a pixel grid from a function, a frame and a one-frame picture, and ValidFixtures
 * gathers named pictures, each set up to exercise one feature. Every picture has a screen size, a
 * global palette and frames whose pixels are palette indices in row order.
 */
#pragma once
// Small GIF files for the decoder's tests, written by our own encoder.

#include <string>
#include <vector>

#include "resources/gif/GifWriter.h"

inline std::vector<TGifWriterColor> GrayPalette(int count)
{
    std::vector<TGifWriterColor> p;
    for (int i = 0; i < count; ++i) {
        // Red rises evenly from 0 to 255 and green mirrors it, so count 4 gives red 0, 85, 170,
        // 255. Blue i*37 wraps modulo 256 in the cast. The max keeps count 1 from dividing by
        // zero.
        const auto v = static_cast<uint8_t>(i * 255 / std::max(count - 1, 1));
        p.push_back({v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i * 37)});
    }
    return p;
}

// width x height pixels from f(x, y).
template <class F> std::vector<uint8_t> Pixels(int width, int height, F f)
{
    std::vector<uint8_t> p;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.push_back(static_cast<uint8_t>(f(x, y)));
    return p;
}

inline TGifWriterFrame Frame(int left, int top, int width, int height, std::vector<uint8_t> pixels)
{
    TGifWriterFrame f;
    f.left = left;
    f.top = top;
    f.width = width;
    f.height = height;
    f.pixels = std::move(pixels);
    return f;
}

inline TGifWriterPicture Still(int width, int height, int colors, std::vector<uint8_t> pixels)
{
    TGifWriterPicture p;
    p.width = width;
    p.height = height;
    p.globalPalette = GrayPalette(colors);
    // The only frame covers the whole screen from the origin.
    p.frames.push_back(Frame(0, 0, width, height, std::move(pixels)));
    return p;
}

struct NamedGif {
    std::string name;
    TGifWriterPicture picture;
};

// The valid fixtures, each showing one feature of the format.
inline std::vector<NamedGif> ValidFixtures()
{
    std::vector<NamedGif> all;
    all.push_back(
        {"plain4", Still(8, 8, 4, Pixels(8, 8, [](int x, int y) { return (x + y) % 4; }))});
    // Noise over 256 colours fills the 4096-entry table within a few thousand pixels.
    auto noise = [](int x, int y) { return (x * 131 + y * 71 + (x * y) % 17) % 256; };
    {
        auto p = Still(160, 100, 256, Pixels(160, 100, noise));
        // The three noise pictures differ only in deferredClearAfter: 300, -1, or the writer's
        // default.
        p.frames[0].deferredClearAfter = 300;
        all.push_back({"deferred_clear", p});
    }
    {
        auto p = Still(160, 100, 256, Pixels(160, 100, noise));
        p.frames[0].deferredClearAfter = -1;  // frozen table to the end
        all.push_back({"frozen_table", p});
    }
    all.push_back({"immediate_clear", Still(160, 100, 256, Pixels(160, 100, noise))});
    // Each row holds 290 pixels of index 1 and then 10 of index 0, so long runs of one value
    // dominate.
    all.push_back({"kwkwk_run",
        Still(300, 3, 2, Pixels(300, 3, [](int x, int) { return x < 290 ? 1 : 0; }))});
    {
        // The odd sizes make the interlace passes uneven. Of the 19 rows, the passes take rows 0,
        // 8, 16, then 4, 12, then 2, 6, …, 18, then the 9 odd rows.
        auto p = Still(7, 19, 16, Pixels(7, 19, [](int x, int y) { return (y * 3 + x) % 16; }));
        p.frames[0].interlaced = true;
        all.push_back({"interlaced", p});
    }
    {
        auto p = Still(6, 4, 4, Pixels(6, 4, [](int x, int) { return x % 3; }));
        // The pixels use only indices 0 to 2. The 8-entry local palette differs from the global
        // one at entry 1, so a decoder that ignores it shows other colours.
        p.frames[0].localPalette = GrayPalette(8);
        p.frames[0].localPalette[1] = {250, 10, 20};
        all.push_back({"local_palette", p});
    }
    {
        auto p = Still(5, 5, 4, Pixels(5, 5, [](int x, int y) { return x == y ? 3 : 1; }));
        p.frames[0].transparentIndex = 3;
        all.push_back({"transparent", p});
    }
    {
        TGifWriterPicture p;
        p.width = 4;
        p.height = 4;
        p.globalPalette = GrayPalette(4);
        p.loopCount = 2;
        for (int k = 0; k < 3; ++k) {
            auto f = Frame(0, 0, 4, 4, Pixels(4, 4, [k](int, int) { return k; }));
            f.delayCs = k == 0 ? 0 : 7;
            p.frames.push_back(f);
        }
        all.push_back({"loop_twice", p});
    }
    {
        // 4 x 4 screen of colour 1; frame 2 paints the centre with disposal 2, frame 3
        // paints a corner with disposal 3, frame 4 shows what was restored.
        TGifWriterPicture p;
        p.width = 4;
        p.height = 4;
        p.globalPalette = GrayPalette(4);
        p.frames.push_back(Frame(0, 0, 4, 4, std::vector<uint8_t>(16, 1)));
        auto centre = Frame(1, 1, 2, 2, std::vector<uint8_t>(4, 2));
        centre.disposal = 2;
        p.frames.push_back(centre);
        // The top-right pixel uses index 0, the transparent one, so whatever lies under it stays.
        auto corner = Frame(0, 0, 2, 2, {3, 0, 3, 3});
        corner.disposal = 3;
        corner.transparentIndex = 0;
        p.frames.push_back(corner);
        auto last = Frame(3, 3, 1, 1, {2});
        last.graphicControl = true;
        p.frames.push_back(last);
        all.push_back({"disposal", p});
    }
    {
        auto p = Still(3, 2, 2, {0, 1, 0, 1, 0, 1});
        p.gif89a = false;
        all.push_back({"gif87a", p});
    }
    return all;
}
