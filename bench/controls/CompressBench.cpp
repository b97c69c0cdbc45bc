// The block codec on 1 MB of mixed stored-form data (property text, bitmap strips, wave
// samples and a little noise), side by side with zlib level 1 in the same run. Goal:
// decompression within 2x of zlib's time.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "controls/VfxStreamUtils.h"

namespace {

// 1 << 20 is 1,048,576 bytes; every benchmark reports throughput as iterations times this size,
// and the generator trims its output to exactly this length.
constexpr size_t kDataSize = 1 << 20;

// Appends blocks of four kinds, chosen at random, until the size is reached; the fixed seed gives
// every run and every benchmark the same bytes.
std::vector<uint8_t> MixedFormData()
{
    std::mt19937 rng(2026);
    std::vector<uint8_t> data;
    // The last block can start just below kDataSize and run past it; the largest block, the
    // 3,072-byte gradient strip (64 x 16 pixels x 3 bytes), fits in the 4096 spare bytes, so the
    // vector never grows again.
    data.reserve(kDataSize + 4096);
    auto text = [&](const std::string& s) { data.insert(data.end(), s.begin(), s.end()); };
    while (data.size() < kDataSize) {
        // rng() % 4 picks text, gradient, wave or noise with about equal odds.
        switch (rng() % 4) {
        case 0:  // property text of a form definition
            // Twenty entries with random numbers in the name and position, so the text repeats in
            // structure but not byte for byte.
            for (int i = 0; i < 20; ++i)
                text("  object VfxLabel" + std::to_string(rng() % 300) +
                    ": TVfxLabel\n    Left = " + std::to_string(rng() % 800) +
                    "\n    Caption = '\xea\xb8\xb0\xeb\xb3\xb4'\n  end\n");
            break;
        case 1: {  // 24-bit gradient strip with a flat background
            const int w = 64, h = 16;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Columns 0-7 and 56-63 are a flat 0xC0 background, runs that compress well;
                    // the 48 columns between carry the gradient, e.g. x = 10, y = 2 stores 40, 32,
                    // 0x80.
                    const bool bg = x < 8 || x >= 56;
                    data.push_back(bg ? 0xC0 : static_cast<uint8_t>(x * 4));
                    data.push_back(bg ? 0xC0 : static_cast<uint8_t>(y * 16));
                    data.push_back(bg ? 0xC0 : 0x80);
                }
            break;
        }
        case 2:  // 8-bit wave samples
            for (int i = 0; i < 2048; ++i)
                data.push_back(static_cast<uint8_t>(128 + 100 * std::sin(i * 0.05) + rng() % 5));
            break;
        default:
            // Uniform random bytes, which neither codec can shrink.
            for (int i = 0; i < 256; ++i) data.push_back(static_cast<uint8_t>(rng()));
        }
    }
    // Cuts the last block's overshoot so the input is exactly kDataSize bytes.
    data.resize(kDataSize);
    return data;
}

const std::vector<uint8_t>& Data()
{
    // Built once on first use, so generating it is never timed and all four benchmarks share one
    // input.
    static const std::vector<uint8_t> data = MixedFormData();
    return data;
}

void VfxCompressStream(benchmark::State& state)
{
    size_t packed = 0;
    for (auto _ : state) {
        // A new stream each pass, so every pass compresses into an empty buffer.
        TMemoryStream ms;
        VfxWriteCompressed(ms, Data());
        packed = static_cast<size_t>(ms.Size());
        benchmark::DoNotOptimize(ms.Memory());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
    // Packed size over input size from the last pass: 0.4 would mean the 1,048,576 bytes shrank to
    // about 419,000.
    state.counters["ratio"] = static_cast<double>(packed) / kDataSize;
}

void VfxDecompressStream(benchmark::State& state)
{
    TMemoryStream ms;
    VfxWriteCompressed(ms, Data());
    for (auto _ : state) {
        // Compressed once outside the loop; each pass rewinds and decodes the whole stream.
        ms.SetPosition(0);
        auto out = VfxReadCompressed(ms);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
}

void ZlibLevel1Compress(benchmark::State& state)
{
    // compressBound is the worst-case packed size, so the buffer holds even incompressible input.
    std::vector<uint8_t> out(compressBound(kDataSize));
    uLongf packed = 0;
    for (auto _ : state) {
        // packed is both the room in out and, after the call, the bytes written, so it is reset
        // before every call.
        packed = out.size();
        compress2(out.data(), &packed, Data().data(), kDataSize, 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
    state.counters["ratio"] = static_cast<double>(packed) / kDataSize;
}

void ZlibLevel1Decompress(benchmark::State& state)
{
    std::vector<uint8_t> packed(compressBound(kDataSize));
    uLongf packedSize = packed.size();
    compress2(packed.data(), &packedSize, Data().data(), kDataSize, 1);
    std::vector<uint8_t> out(kDataSize);
    for (auto _ : state) {
        // size likewise starts as the room in out and is overwritten with the bytes produced.
        uLongf size = kDataSize;
        uncompress(out.data(), &size, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
}

}  // namespace

// Each codec's result is listed next to the matching zlib one, compression first, then
// decompression.
BENCHMARK(VfxCompressStream);
BENCHMARK(ZlibLevel1Compress);
BENCHMARK(VfxDecompressStream);
BENCHMARK(ZlibLevel1Decompress);
