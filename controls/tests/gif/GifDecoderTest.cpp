/*
 * Tests the GIF decoder against giflib's decoding and against broken and invalid files built by
 * hand. Each valid fixture is encoded and decoded by both, then compared frame by frame in
 * geometry, pixels, palette, delay, disposal and transparency, and also against the pixels the
 * writer was given. Other tests build raw LZW code streams by hand to trace how decoding recovers
 * from bad codes and truncation. The rest check the status of each rejected file, unknown
 * extensions, the frame limit, first-image-only decoding and cancelling.
 */
#include "controls/GifDecoder.h"

#include <gtest/gtest.h>

#include "controls/tests/gif/GifFixtures.h"
#include "controls/tests/gif/GiflibReference.h"

namespace {

TEST(GifDecoder, ValidFixturesMatchGiflibPixelForPixel)
{
    for (const NamedGif& fixture : ValidFixtures()) {
        SCOPED_TRACE(fixture.name);
        const auto bytes = EncodeGif(fixture.picture);
        std::vector<GiflibFrame> reference;
        // giflib's decoding of the same bytes serves as the reference.
        ASSERT_TRUE(GiflibDecode(bytes, reference));
        TGifPicture picture;
        ASSERT_EQ(DecodeGif(bytes, picture), TGifStatus::Ok);
        ASSERT_EQ(picture.frames.size(), reference.size());
        for (size_t i = 0; i < reference.size(); ++i) {
            const TGifFrameData& f = picture.frames[i];
            const GiflibFrame& g = reference[i];
            EXPECT_EQ(f.left, g.left);
            EXPECT_EQ(f.top, g.top);
            EXPECT_EQ(f.width, g.width);
            EXPECT_EQ(f.height, g.height);
            EXPECT_EQ(f.pixels, g.pixels) << "frame " << i;
            EXPECT_TRUE(f.complete);
            // Only the entries the reference supplies are compared; giflib's table holds three
            // bytes per colour.
            for (size_t c = 0; c < g.rgb.size() / 3; ++c) {
                EXPECT_EQ(
                    f.palette[c], (TGifRgb{g.rgb[3 * c], g.rgb[3 * c + 1], g.rgb[3 * c + 2]}));
            }
            // GIF delays are in hundredths of a second, and the decoder reports milliseconds.
            EXPECT_EQ(f.delayMs, uint32_t(g.delayCs) * 10);
            EXPECT_EQ(f.disposal, g.disposal);
            // With no transparent colour, the index compares as -1, which is what the reference
            // reports.
            EXPECT_EQ(f.transparent ? f.transparentIndex : -1, g.transparent);
            // The writer's own pixels too: giflib and we could share a mistake of the writer.
            const auto& written = fixture.picture.frames[i].pixels;
            EXPECT_EQ(f.pixels, written);
        }
    }
}

TEST(GifDecoder, HeaderLoopCountVersionAndPalettePadding)
{
    const auto all = ValidFixtures();
    auto find = [&](const std::string& name) {
        for (const auto& f : all)
            if (f.name == name) return EncodeGif(f.picture);
        return std::vector<uint8_t>{};
    };
    TGifPicture p;
    ASSERT_EQ(DecodeGif(find("loop_twice"), p), TGifStatus::Ok);
    EXPECT_EQ(p.loopCount, 2);
    EXPECT_EQ(p.version, gvGIF89a);
    EXPECT_EQ(p.frames[0].delayMs, 0u);
    EXPECT_EQ(p.frames[1].delayMs, 70u);
    ASSERT_EQ(DecodeGif(find("gif87a"), p), TGifStatus::Ok);
    EXPECT_EQ(p.version, gvGIF87a);
    // A GIF87a file reports one loop.
    EXPECT_EQ(p.loopCount, 1);
    // Palettes are padded to 256 entries, so entry 255 reads all zero.
    EXPECT_EQ(p.frames[0].palette[255], TGifRgb{});
    ASSERT_EQ(DecodeGif(find("local_palette"), p), TGifStatus::Ok);
    EXPECT_TRUE(p.frames[0].localPalette);
    EXPECT_EQ(p.frames[0].palette[1], (TGifRgb{250, 10, 20}));
    EXPECT_EQ(p.globalDepth, 3);
    ASSERT_EQ(DecodeGif(find("transparent"), p), TGifStatus::Ok);
    ASSERT_TRUE(p.frames[0].HasMask());
    // A mask value of 1 marks a transparent pixel.
    EXPECT_EQ(p.frames[0].mask[0], 1);
    EXPECT_EQ(p.frames[0].mask[1], 0);
}

// Broken files, with what a reader of the format expects by hand.
TEST(GifDecoder, BrokenFramesEndWithTheirMissingPixelsTransparent)
{
    // 4 x 1, min code size 2: clear(4), 1, then 7 while 6 is the next free code.
    auto p = Still(4, 1, 4, {1, 2, 3, 0});
    // Codes are 3 bits wide, with 4 as clear and 5 as end. Code 7 is beyond the next free code, so
    // decoding stops after one pixel.
    p.frames[0].rawLzw = PackGifCodes({{4, 3}, {1, 3}, {7, 3}, {5, 3}});
    TGifPicture out;
    ASSERT_EQ(DecodeGif(EncodeGif(p), out), TGifStatus::Ok);
    const auto& f = out.frames[0];
    EXPECT_FALSE(f.complete);
    EXPECT_EQ(f.pixels, (std::vector<uint8_t>{1, 0, 0, 0}));
    // Pixels that were never decoded stay 0 and are masked transparent, and the frame is marked
    // incomplete.
    EXPECT_EQ(f.mask, (std::vector<uint8_t>{0, 1, 1, 1}));

    // KwKwK by hand: 1, then 6 (= 1 1) defined by its own use: 1 1 1.
    p.frames[0].rawLzw = PackGifCodes({{4, 3}, {1, 3}, {6, 3}, {5, 3}});
    ASSERT_EQ(DecodeGif(EncodeGif(p), out), TGifStatus::Ok);
    // After 1 and its expansion 1 1, the end code leaves the fourth pixel missing.
    EXPECT_EQ(out.frames[0].pixels, (std::vector<uint8_t>{1, 1, 1, 0}));
    EXPECT_EQ(out.frames[0].mask, (std::vector<uint8_t>{0, 0, 0, 1}));

    // A truncated file: the frame keeps what arrived, the rest transparent.
    auto whole =
        EncodeGif(Still(16, 16, 4, Pixels(16, 16, [](int x, int y) { return (x ^ y) & 3; })));
    // Cutting 12 bytes removes the trailer and the end of the image data.
    whole.resize(whole.size() - 12);
    ASSERT_EQ(DecodeGif(whole, out), TGifStatus::Ok);
    ASSERT_EQ(out.frames.size(), 1u);
    EXPECT_FALSE(out.frames[0].complete);
    EXPECT_EQ(out.frames[0].mask.back(), 1);
    EXPECT_EQ(out.frames[0].mask.front(), 0);
}

TEST(GifDecoder, InvalidFilesFailTheLoad)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        TGifStatus status;
    };
    auto codeSize = [](int size) {
        auto p = Still(2, 2, 4, {0, 1, 2, 3});
        p.frames[0].minCodeSize = size;
        // The code stream is two zero bytes, so the code size alone decides the failure.
        p.frames[0].rawLzw = std::vector<uint8_t>{0, 0};
        return EncodeGif(p);
    };
    auto sized = [](int width, int height) {
        auto p = Still(1, 1, 2, {0});
        p.frames[0].width = width;
        p.frames[0].height = height;
        // With no image data, only the declared size is judged.
        p.frames[0].rawLzw = std::vector<uint8_t>{};
        return EncodeGif(p);
    };
    auto budget = [] {
        // 300 frames of 16384 x 16384 declared: beyond the memory budget at the first.
        auto p = Still(1, 1, 2, {0});
        p.frames[0].width = 16384;
        p.frames[0].height = 16384;
        p.frames[0].rawLzw = std::vector<uint8_t>{};
        return EncodeGif(p);
    };
    const std::vector<Case> cases = {
        {"empty", {}, TGifStatus::NoData},
        {"signature", {'P', 'N', 'G', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
            TGifStatus::BadSignature},
        {"short header", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, TGifStatus::BadHeader},
        {"code size 9", codeSize(9), TGifStatus::BadFrame},
        {"code size 1", codeSize(1), TGifStatus::BadFrame},
        {"width 0", sized(0, 1), TGifStatus::BadFrame},
        {"width 16385", sized(16385, 1), TGifStatus::BadFrame},
        {"memory budget", budget(), TGifStatus::BadFrame},
    };
    for (const Case& c : cases) {
        TGifPicture out;
        EXPECT_EQ(DecodeGif(c.bytes, out), c.status) << c.name;
        // A refused file leaves no frames behind.
        EXPECT_TRUE(out.frames.empty()) << c.name;
    }
}

TEST(GifDecoder, BlocksUnknownExtensionsAndFrameLimit)
{
    auto p = Still(2, 1, 2, {0, 1});
    auto bytes = EncodeGif(p);
    bytes.pop_back();  // the trailer
    // An unknown extension with sub-blocks, then an unknown introducer ends the picture.
    bytes.insert(bytes.end(), {'!', 0x42, 3, 9, 9, 9, 2, 8, 8, 0, 0x99, ',', 0});
    TGifPicture out;
    ASSERT_EQ(DecodeGif(bytes, out), TGifStatus::Ok);
    EXPECT_EQ(out.frames.size(), 1u);

    TGifWriterPicture many;
    many.width = 1;
    many.height = 1;
    many.globalPalette = GrayPalette(2);
    // One frame more than the limit, with pixel values alternating between the two palette
    // entries.
    for (int i = 0; i < kGifMaxFrames + 1; ++i)
        many.frames.push_back(Frame(0, 0, 1, 1, {uint8_t(i & 1)}));
    ASSERT_EQ(DecodeGif(EncodeGif(many), out), TGifStatus::Ok);
    // Frames beyond kGifMaxFrames are dropped without failing the load.
    EXPECT_EQ(out.frames.size(), size_t(kGifMaxFrames));

    TGifDecodeOptions first;
    first.firstImageOnly = true;
    ASSERT_EQ(DecodeGif(EncodeGif(many), out, first), TGifStatus::Ok);
    EXPECT_EQ(out.frames.size(), 1u);

    TGifDecodeOptions cancel;
    // A progress callback that returns false cancels the decode.
    cancel.progress = [](size_t, size_t) { return false; };
    EXPECT_EQ(DecodeGif(EncodeGif(many), out, cancel), TGifStatus::Cancelled);
}

}  // namespace
