// Fills and blits on a form-sized surface, the board painter's full repaint (tiled
// texture plus 361 stones by mask AND and sprite OR) and text drawing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"

namespace {

// A fixed pattern so that every run blits the same pixels: red runs from 200 to 239, green from
// 160 to 209 and blue is always 90; at x=1, y=2 red is 200+13=213 and green is 160+3=163.
TBitmap Texture(int w, int h)
{
    TBitmap t(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel(
                x, y, RGB(uint8_t(200 + (x * 7 + y * 3) % 40), uint8_t(160 + (x ^ y) % 50), 90));
    return t;
}

void BM_FillRect(benchmark::State& state)
{
    TBitmap s(875, 688, pf32bit);
    TCanvas& c = *s.Canvas();
    int i = 0;
    for (auto _ : state) {
        // The red channel changes every iteration and wraps after 256, so no fill repeats the one
        // before it.
        c.Brush().SetColor(TColor(RGB(uint8_t(i++), 100, 50)));
        c.FillRect(Rect(0, 0, 875, 688));
        // Reading the first scan line keeps the fill from being dropped as unused.
        benchmark::DoNotOptimize(s.ScanLine(0));
    }
    // Items are pixels, so the rate can be compared with BM_BlitCopy and BM_PlainCopy.
    state.SetItemsProcessed(state.iterations() * 875 * 688);
}
BENCHMARK(BM_FillRect);

void BM_BlitCopy(benchmark::State& state)
{
    // With 24 the source is 24-bit, so each pixel is converted into the 32-bit surface; with 32
    // both surfaces have the same format.
    const TPixelFormat pf = state.range(0) == 24 ? pf24bit : pf32bit;
    TBitmap s(875, 688, pf32bit), src(875, 688, pf);
    for (auto _ : state) {
        s.Canvas()->BitBlt(0, 0, 875, 688, src.Canvas(), 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(s.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * 875 * 688);
}
BENCHMARK(BM_BlitCopy)->Arg(32)->Arg(24);

// The yardstick for the blits: a plain copy of the destination's bytes.
void BM_PlainCopy(benchmark::State& state)
{
    // Four bytes per pixel matches the 32-bit destination, and the items are counted as pixels,
    // not bytes.
    std::vector<uint8_t> dst(875 * 688 * 4), src(875 * 688 * 4, 1);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), dst.size());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * 875 * 688);
}
BENCHMARK(BM_PlainCopy);

void BM_BlitInvert(benchmark::State& state)
{
    TBitmap s(875, 688, pf32bit), src(875, 688, pf32bit);
    for (auto _ : state) {
        // SRCINVERT XORs source into destination, so each pixel is both read and written.
        s.Canvas()->BitBlt(0, 0, 875, 688, src.Canvas(), 0, 0, SRCINVERT);
        benchmark::DoNotOptimize(s.ScanLine(0));
    }
}
BENCHMARK(BM_BlitInvert);

// The board painter's background: a texture tiled with plain copies at 50-pixel cells.
void TileTexture(TCanvas& c, const TBitmap& tex, int size)
{
    // Tiles are clipped at the right and bottom edges: with size 950 and a 200-pixel texture the
    // tiles start at 0, 200, 400, 600 and 800, and the last is 150 pixels wide.
    for (int y = 0; y < size; y += tex.Height())
        for (int x = 0; x < size; x += tex.Width())
            c.BitBltBitmap(x, y, std::min(tex.Width(), size - x), std::min(tex.Height(), size - y),
                tex, 0, 0, SRCCOPY);
}

void BM_BoardTexture(benchmark::State& state)
{
    TBitmap board(964, 964, pf32bit);
    const TBitmap tex = Texture(50, 50);
    for (auto _ : state) {
        TileTexture(*board.Canvas(), tex, 950);
        benchmark::DoNotOptimize(board.ScanLine(0));
    }
}
BENCHMARK(BM_BoardTexture)->Unit(benchmark::kMicrosecond);

void BM_BoardRepaint(benchmark::State& state)
{
    const int cell = 50;
    TBitmap board(964, 964, pf32bit);
    const TBitmap tex = Texture(200, 200);
    TBitmap mask(cell, cell, pf24bit), sprite(cell, cell, pf24bit);
    // The mask is white with a black disc, and the sprite is black with a dark grey disc.
    mask.Canvas()->Brush().SetColor(clWhite);
    mask.Canvas()->FillRect(Rect(0, 0, cell, cell));
    mask.Canvas()->Brush().SetColor(clBlack);
    mask.Canvas()->Pen().SetStyle(psClear);
    mask.Canvas()->Ellipse(0, 0, cell + 1, cell + 1);
    sprite.Canvas()->Brush().SetColor(clBlack);
    sprite.Canvas()->FillRect(Rect(0, 0, cell, cell));
    sprite.Canvas()->Brush().SetColor(TColor(RGB(30, 30, 30)));
    sprite.Canvas()->Pen().SetStyle(psClear);
    sprite.Canvas()->Ellipse(0, 0, cell + 1, cell + 1);
    for (auto _ : state) {
        TCanvas& c = *board.Canvas();
        TileTexture(c, tex, 950);
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 19; ++x) {
                // ANDing with the mask keeps the texture outside the disc and clears it inside;
                // ORing with the sprite then adds the stone colour inside and leaves the outside
                // unchanged, because black is all zero bits. That makes 722 blits for 361 stones.
                c.BitBltBitmap(x * cell, y * cell, cell, cell, mask, 0, 0, SRCAND);
                c.BitBltBitmap(x * cell, y * cell, cell, cell, sprite, 0, 0, SRCPAINT);
            }
        benchmark::DoNotOptimize(board.ScanLine(0));
    }
}
BENCHMARK(BM_BoardRepaint)->Unit(benchmark::kMillisecond);

void BM_Text(benchmark::State& state)
{
    // Argument 1 draws Korean text in a Korean font; argument 0 draws Latin text in Arial.
    const bool korean = state.range(0) == 1;
    TBitmap s(875, 688, pf32bit);
    TCanvas& c = *s.Canvas();
    c.Font().SetName(korean ? "굴림체" : "Arial");
    c.Font().SetHeight(-12);
    // A clear brush draws only the glyphs, with no background box.
    c.Brush().SetStyle(bsClear);
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(korean ? "흑 " + std::to_string(i) + "수 대국실 입장"
                               : "Black " + std::to_string(i) + " moves in room");
    for (auto _ : state) {
        // Five columns 170 pixels apart; y is i/5, from 0 to 199, so most lines overlap.
        for (int i = 0; i < 1000; ++i) c.TextOut((i % 5) * 170, (i / 5) % 680, lines[size_t(i)]);
        benchmark::DoNotOptimize(s.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Text)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
