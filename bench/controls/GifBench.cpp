// GIF decoding of a 200-frame 320 x 240 animation, ours beside giflib on the same bytes;
// compositing (drawing every frame with its disposal) reported apart.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>

#include "controls/GifControl.h"
#include "controls/GifDecoder.h"
#include "resources/gif/GifWriter.h"

namespace {

// Encodes the test animation once, on first call, and gives every benchmark the same bytes: 200
// full 320 x 240 frames indexed into one 256-entry global palette.
const std::vector<uint8_t>& Animation()
{
    static const std::vector<uint8_t> bytes = [] {
        TGifWriterPicture p;
        p.width = 320;
        p.height = 240;
        for (int i = 0; i < 256; ++i)
            p.globalPalette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
        for (int k = 0; k < 200; ++k) {
            TGifWriterFrame f;
            f.width = 320;
            f.height = 240;
            f.delayCs = 4;
            // Disposal cycles 0, 1, 2 across frames, so compositing meets each of these values.
            f.disposal = k % 3;
            // A moving gradient with some noise: compresses like a real animation.
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x)
                    f.pixels.push_back(uint8_t((x + k * 3) / 4 + (y / 8) + ((x * y + k) % 7 == 0)));
            p.frames.push_back(std::move(f));
        }
        return EncodeGif(p);
    }();
    return bytes;
}

void BM_GifDecodeOurs(benchmark::State& state)
{
    const auto& bytes = Animation();
    for (auto _ : state) {
        // A fresh picture each pass, so decoding never reuses frames from the previous pass.
        TGifPicture picture;
        benchmark::DoNotOptimize(DecodeGif(bytes, picture));
        benchmark::DoNotOptimize(picture.frames.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_GifDecodeOurs)->Unit(benchmark::kMillisecond);

void BM_GifDecodeGiflib(benchmark::State& state)
{
    const auto& bytes = Animation();
    // Tracks how far giflib has read; DGifOpen stores its address as UserData for the read
    // callback.
    struct Source {
        const std::vector<uint8_t>* data;
        size_t at;
    };
    for (auto _ : state) {
        Source source{&bytes, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(
            &source,
            [](GifFileType* g, GifByteType* out, int n) -> int {
                auto* s = static_cast<Source*>(g->UserData);
                // Reads at most what is left: with 10 bytes left and n = 256, take is 10, and once
                // at reaches the end it returns 0.
                const size_t take = std::min<size_t>(size_t(n), s->data->size() - s->at);
                std::memcpy(out, s->data->data() + s->at, take);
                s->at += take;
                return int(take);
            },
            &error);
        // DGifSlurp reads every frame into memory, the same whole-file work that DecodeGif does.
        benchmark::DoNotOptimize(DGifSlurp(gif));
        DGifCloseFile(gif, &error);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_GifDecodeGiflib)->Unit(benchmark::kMillisecond);

void BM_GifCompositeAllFrames(benchmark::State& state)
{
    TGifControl gif(nullptr);
    gif.SetData(Animation());
    for (auto _ : state) {
        // Frames are stepped from 2 through FrameCount, then back to 1, so each pass draws every
        // frame once with its disposal and the next pass starts from frame 1 again.
        for (int k = 2; k <= gif.FrameCount(); ++k) gif.SetCurrentFrame(k);
        gif.SetCurrentFrame(1);
    }
}
BENCHMARK(BM_GifCompositeAllFrames)->Unit(benchmark::kMillisecond);

}  // namespace
