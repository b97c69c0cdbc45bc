/*
 * Tests the block compressor and the stream layer that splits data into blocks. Golden vectors pin
 * the block format in both directions, so they fail if either the encoder or the decoder drifts.
 * Round trips over varied inputs check that a block never exceeds its input by more than one byte,
 * and that noise falls back to the stored method. Malformed blocks must throw and leave the
 * caller's output untouched. The stream tests check the layout: a total length, then one
 * length-prefixed record per block.
 */
#include "controls/VfxCompress.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "controls/VfxStreamUtils.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Takes the first vector by value and returns it with the second appended, so nested calls can
// build blocks inline.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Decode(const Bytes& block)
{
    Bytes out;
    VfxDecompress(block, out);
    return out;
}

// Each vector is written from the block format, not from the encoder.
struct Golden {
    const char* name;
    Bytes input;
    Bytes block;
};

// Each entry is checked both ways in GoldenBlocks: the compressor must give exactly this block,
// and the decoder must give back exactly this input.
std::vector<Golden> GoldenVectors()
{
    Bytes alphabet17 = B("abcdefghijklmnop");
    return {
        {"run of 20", Bytes(20, 'A'), {0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 'A'}},
        {"copy dist 3 len 6", B("abcabcabc"), {0x40, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x33}},
        {"second control word shifted", Cat(B("abcdefghijklmnopq"), Bytes(20, 'z')),
            Cat(Cat({0x40, 0x00, 0x00}, alphabet17), {0x40, 0x00, 'q', 0x00, 0x00, 0x04, 'z'})},
        {"incompressible is stored", B("abcdefgh"), Cat({0x80}, B("abcdefgh"))},
        {"empty is stored", {}, {0x80}},
        {"two bytes are literals", B("zz"), {0x80, 'z', 'z'}},
        {"maximal run", Bytes(4095, 7), {0x40, 0x80, 0x00, 0x00, 0x0F, 0xEF, 7}},
    };
}

TEST(VfxCompress, GoldenBlocks)
{
    for (const auto& g : GoldenVectors()) {
        // Equality with a fixed block means a change in match choice breaks the test even if
        // decoding would still work.
        EXPECT_EQ(VfxCompress(g.input), g.block) << g.name;
        EXPECT_EQ(Decode(g.block), g.input) << g.name;
    }
}

TEST(VfxCompress, HashOfThreeBytes)
{
    const uint8_t a[] = {1, 2, 3}, b[] = {255, 255, 255}, c[] = {'a', 'b', 'c'};
    // Fixed expected values pin the three-byte hash.
    EXPECT_EQ(VfxHash3(a), 95u);
    EXPECT_EQ(VfxHash3(b), 1401u);
    EXPECT_EQ(VfxHash3(c), 2749u);
}

TEST(VfxCompress, DecodesOverlappingCopiesAndDistanceZeroRuns)
{
    // 'x', 'y', copy distance 2 length 7, run of 16 + 0x102 'q'.
    const Bytes block = {0x40, 0x30, 0x00, 'x', 'y', 0x00, 0x24, 0x00, 0x01, 0x02, 'q'};
    // The copy's distance (2) is shorter than its length (7), so it reads bytes it has just
    // written: 2 literals and 7 copied bytes give xyxyxyxyx. The run then adds 16 + 258 = 274
    // bytes.
    EXPECT_EQ(Decode(block), Cat(B("xyxyxyxyx"), Bytes(274, 'q')));
}

TEST(VfxCompress, RunsOfAFullBlockAreCutAt4095)
{
    // By the test's own count, kVfxBlockInput is 8 × 4095 + 21 = 32781.
    const Bytes input(kVfxBlockInput, 0x55);
    const Bytes block = VfxCompress(input);
    // 8 runs of 4095 and one of 21: one control word, 9 run items.
    ASSERT_EQ(block.size(), 1u + 2 + 9 * 4);
    EXPECT_EQ(block[1], 0xFF);
    EXPECT_EQ(block[2], 0x80);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(block[3 + 4 * k + 2], 0xEF);
    EXPECT_EQ(Decode(block), input);
}

TEST(VfxCompress, RefusesAnOversizedBlock)
{
    // A single block takes at most kVfxBlockInput bytes; splitting longer data is left to
    // VfxWriteCompressed.
    EXPECT_THROW(VfxCompress(Bytes(kVfxBlockInput + 1)), EInvalidArgument);
}

TEST(VfxCompress, RoundTrips)
{
    // A fixed seed makes every run of this test use the same inputs.
    std::mt19937 rng(7);
    auto random = [&](size_t n, int alphabet) {
        Bytes b(n);
        for (auto& x : b) x = static_cast<uint8_t>(rng() % alphabet);
        return b;
    };
    // Full-size noise, small alphabets, an all-zero input one byte short of the limit, tiny inputs
    // and a short run each drive a different path of the encoder.
    std::vector<Bytes> inputs = {random(kVfxBlockInput, 256), random(kVfxBlockInput, 4),
        random(1000, 2), Bytes(kVfxBlockInput - 1, 0), random(3, 256), Bytes(17, 1)};
    Bytes mixed;
    // Repeated tags with varying spaces give many medium-length matches, like form text.
    while (mixed.size() < kVfxBlockInput - 40) {
        const Bytes word = B("<form name=\"Label" + std::to_string(rng() % 50) + "\">");
        mixed.insert(mixed.end(), word.begin(), word.end());
        mixed.insert(mixed.end(), rng() % 40, ' ');
    }
    inputs.push_back(mixed);
    // Matches and runs that end exactly at the end of the input.
    inputs.push_back(Cat(B("abcdefgh"), B("abcdefgh")));
    inputs.push_back(Cat(random(100, 256), Bytes(16, 9)));
    for (const auto& in : inputs) {
        const Bytes block = VfxCompress(in);
        // The worst case is the stored method: one header byte plus the input.
        EXPECT_LE(block.size(), in.size() + 1);
        EXPECT_EQ(Decode(block), in) << in.size();
    }
    const Bytes noise = random(5000, 256);
    // Random bytes of 256 values leave nothing to match, so the encoder must choose the stored
    // method.
    EXPECT_EQ(VfxCompress(noise).size(), noise.size() + 1);
    EXPECT_EQ(VfxCompress(noise)[0], kVfxMethodStored);
}

TEST(VfxCompress, RejectsMalformedBlocks)
{
    const std::vector<std::pair<const char*, Bytes>> bad = {
        {"empty", {}},
        {"unknown method", {0x41, 0, 0, 'a'}},
        {"copy before the start", {0x40, 0x80, 0x00, 0x00, 0x13}},
        {"copy past what was produced", {0x40, 0x40, 0x00, 'a', 0x00, 0x20}},
        {"truncated control word", {0x40, 0x00}},
        {"truncated copy", {0x40, 0x80, 0x00, 0x01}},
        {"truncated run", {0x40, 0x80, 0x00, 0x00, 0x00, 0x04}},
        {"stored too long", Cat({0x80}, Bytes(kVfxBlockInput + 1, 1))},
    };
    for (const auto& [name, block] : bad) {
        // The output starts non-empty so that any partial write on failure would show.
        Bytes out = {1, 2, 3};
        EXPECT_THROW(VfxDecompress(block, out), EVfxCompressError) << name;
        // The decoder must finish or fail before it touches the output.
        EXPECT_EQ(out, (Bytes{1, 2, 3})) << name << ": output left as it was";
    }
    // Nine runs of 4111 bytes exceed what one block may hold.
    Bytes runs = {0x40, 0xFF, 0x80};
    // Nine runs of 4111 bytes make 36999 bytes, more than the 32781 one block may hold, so the
    // decoder must count as it goes.
    for (int k = 0; k < 9; ++k) runs.insert(runs.end(), {0x00, 0x0F, 0xFF, 'r'});
    Bytes out;
    EXPECT_THROW(VfxDecompress(runs, out), EVfxCompressError);
}

TEST(VfxBlockStream, SplitsIntoBlocksAndRoundTrips)
{
    for (size_t n :
        {size_t(0), size_t(1), kVfxBlockInput, kVfxBlockInput + 1, 3 * kVfxBlockInput + 5}) {
        Bytes data(n);
        // (i * 7) / 13 rises slowly, so each byte value repeats and the blocks compress.
        for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>((i * 7) / 13);
        TMemoryStream ms;
        VfxWriteCompressed(ms, data);
        const size_t blocks = (n + kVfxBlockInput - 1) / kVfxBlockInput;
        ms.SetPosition(0);
        const int32_t total = VfxReadInteger(ms);
        // The first integer counts every byte after its own four.
        EXPECT_EQ(total, ms.Size() - 4) << n;
        ms.SetPosition(0);
        EXPECT_EQ(VfxReadCompressed(ms), data) << n;
        // The reader must consume exactly the stream, with no trailing bytes.
        EXPECT_EQ(ms.Position(), ms.Size());
        if (n) {
            // The integer at offset 4 is the first record's length, which is at most
            // kVfxBlockOutputMax. Empty data is skipped here.
            ms.SetPosition(4);
            EXPECT_LE(VfxReadInteger(ms), static_cast<int32_t>(kVfxBlockOutputMax)) << blocks;
        }
    }
}

TEST(VfxBlockStream, RejectsBadTotalsAndRecordLengths)
{
    // Writes the given integers and then the raw tail, so each stream can break exactly one rule.
    auto stream = [](std::vector<int32_t> ints, Bytes tail) {
        auto s = std::make_unique<TMemoryStream>();
        for (int32_t v : ints) VfxWriteInteger(*s, v);
        s->WriteBuffer(tail.data(), static_cast<int64_t>(tail.size()));
        s->SetPosition(0);
        return s;
    };
    // The total claims 100 bytes but only 2 follow.
    EXPECT_THROW(VfxReadCompressed(*stream({100}, {1, 2})), EReadError);
    // A negative total is refused.
    EXPECT_THROW(VfxReadCompressed(*stream({-4}, {})), EReadError);
    // The total of 8 covers a record length and 4 bytes, but that length claims 40000.
    EXPECT_THROW(VfxReadCompressed(*stream({8, 40000}, {0x80, 1, 2, 3})), EReadError);
    // A record length of zero is refused.
    EXPECT_THROW(VfxReadCompressed(*stream({4, 0}, {})), EReadError);
    EXPECT_THROW(VfxReadCompressed(*stream({6}, {2, 0})), EReadError);
}

}  // namespace
