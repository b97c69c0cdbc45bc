/*
 * Tests the bitmap type, the BMP, JPEG and PNG codecs, the DIB helpers and the picture loader.
 * Bitmaps are checked for row layout at each depth, resizing and depth conversion, then for round
 * trips through streams and encoders and for decoding fixture files read from the source tree.
 * Corrupt, truncated or oversized input is expected to throw EInvalidGraphic. Most tests start
 * from Sample, whose four corners hold different colours, so a flipped, mirrored or row-swapped
 * image shows up as a wrong corner.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/core/Streams.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/Dib.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/tests/GraphicsTestUtil.h"
#include "platform/sys/tests/ScratchFolder.h"

namespace {

// Builds the fixture path from the KESTRUN_SOURCE_DIR macro, so fixtures are found whatever the
// working directory is.
std::string Data(const char* name)
{
    return std::string(KESTRUN_SOURCE_DIR) + "/platform/graphics/tests/data/" + name;
}

// A picture with distinct colours in every corner.
TBitmap Sample(TPixelFormat pf, int w = 5, int h = 3)
{
    // Pixels other than the corners keep the constructor's colour, which later tests expect to be
    // white. With w or h equal to 1 the corners share pixels and the later SetPixel wins: for w =
    // 1, blue overwrites red at the top and green overwrites black at the bottom.
    TBitmap b(w, h, pf);
    b.SetPixel(0, 0, RGB(255, 0, 0));
    b.SetPixel(w - 1, 0, RGB(0, 0, 255));
    b.SetPixel(0, h - 1, RGB(0, 0, 0));
    b.SetPixel(w - 1, h - 1, RGB(0, 255, 0));
    return b;
}

}  // namespace

TEST(Bitmap, LayoutOfEveryDepth)
{
    // Stride is the byte length of one row, which is expected to be padded to a multiple of 4.
    // Palette is the entry count: 2^bits for the indexed depths and 0 for direct colour.
    struct Case {
        TPixelFormat pf;
        int width;
        int stride;
        size_t palette;
    };
    // Worked strides: 1-bit width 9 needs 2 bytes and pads to 4; width 33 needs 5 bytes and pads
    // to 8; 4-bit width 9 needs 36 bits, 5 bytes, padded to 8; 24-bit widths 5, 4 and 1 need 15,
    // 12 and 3 bytes, giving 16, 12 and 4.
    const Case cases[] = {
        {pf1bit, 9, 4, 2},
        {pf1bit, 33, 8, 2},
        {pf4bit, 9, 8, 16},
        {pf8bit, 5, 8, 256},
        {pf24bit, 5, 16, 0},
        {pf24bit, 4, 12, 0},
        {pf24bit, 1, 4, 0},
        {pf32bit, 3, 12, 0},
    };
    for (const Case& c : cases) {
        TBitmap b(c.width, 2, c.pf);
        EXPECT_EQ(b.Stride(), c.stride) << c.pf << " " << c.width;
        EXPECT_EQ(b.Palette().size(), c.palette);
        // A positive difference equal to the stride means row 1 follows row 0 in memory, so a new
        // bitmap is top-down.
        EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), c.stride);
        EXPECT_EQ(b.CheckConsistency(), "");
    }
    TBitmap b(2, 2, pf24bit);
    // Only rows 0 to Height()-1 are valid, and out-of-range rows throw rather than return a
    // pointer.
    EXPECT_THROW(b.ScanLine(2), EInvalidGraphicOperation);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
    // Sizes over the cap must throw EOutOfResources. The second call expects 8192 x 8193 to be
    // refused as well.
    EXPECT_THROW(b.SetSize(kMaxBitmapSide + 1, 1), EOutOfResources);
    EXPECT_THROW(b.SetSize(8192, 8193), EOutOfResources);
}

TEST(Bitmap, ScanLineOf24BitsIsBlueGreenRed)
{
    // In a 24-bit row each pixel takes three bytes in blue, green, red order. Pixel 1 starts at
    // byte 3, so RGB(1, 2, 3) is stored as 3, 2, 1.
    TBitmap b(2, 1, pf24bit);
    b.SetPixel(1, 0, RGB(1, 2, 3));
    const uint8_t* row = b.ScanLine(0);
    EXPECT_EQ(row[3], 3);
    EXPECT_EQ(row[4], 2);
    EXPECT_EQ(row[5], 1);
    // Switching the row order must not change what GetPixel reports.
    b.SetBottomUp(true);
    EXPECT_EQ(b.GetPixel(1, 0), RGB(1, 2, 3));
    EXPECT_EQ(b.ScanLine(0), b.Bits());  // one row: the same either way
}

TEST(Bitmap, SetSizeKeepsPixelsAndNewAreaIsWhite)
{
    TBitmap b = Sample(pf32bit);
    // Growing from 5 x 3 to 7 x 4 keeps old pixels at the same coordinates: green stays at (4, 2),
    // and the added column and row are white.
    b.SetSize(7, 4);
    EXPECT_EQ(b.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(4, 2), RGB(0, 255, 0));
    EXPECT_EQ(b.GetPixel(6, 3), RGB(255, 255, 255));
    b.SetSize(0, 0);
    EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, PixelFormatConversionsKeepColours)
{
    // Each sample colour must come back exactly after the trip down to 24, 8 or 4 bits and back up
    // to 32, so the indexed palettes must contain pure red, green and blue.
    for (TPixelFormat pf : {pf24bit, pf8bit, pf4bit}) {
        TBitmap b = Sample(pf32bit);
        b.SetPixelFormat(pf);
        EXPECT_EQ(b.PixelFormat(), pf);
        EXPECT_EQ(b.GetPixel(0, 0), RGB(255, 0, 0)) << pf;
        EXPECT_EQ(b.GetPixel(4, 2), RGB(0, 255, 0)) << pf;
        b.SetPixelFormat(pf32bit);
        EXPECT_EQ(b.GetPixel(4, 0), RGB(0, 0, 255)) << pf;
        EXPECT_EQ(b.CheckConsistency(), "");
    }
    TBitmap m = Sample(pf24bit);
    // Monochrome conversion must send the black corner to black and the white interior to white.
    m.SetMonochrome(true);
    EXPECT_EQ(m.GetPixel(0, 2), RGB(0, 0, 0));
    EXPECT_EQ(m.GetPixel(2, 1), RGB(255, 255, 255));
}

TEST(Bmp, RoundTripEveryDepth)
{
    // Widths 1, 5, 8 and 13 cover a single-pixel row, a row ending on a byte boundary for 1-bit,
    // and rows that need padding. Comparing against b rather than the RGB constants works for
    // 1-bit and 4-bit, because Sample has already reduced the colours to that depth.
    for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
        for (int w : {1, 5, 8, 13}) {
            TBitmap b = Sample(pf, w, 3);
            TMemoryStream s;
            b.SaveToStream(s);
            // The stream must be rewound, because the load reads from the current position.
            s.SetPosition(0);
            TBitmap back;
            back.LoadFromStream(s);
            EXPECT_EQ(back.PixelFormat(), pf);
            ASSERT_EQ(back.Width(), w);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < w; ++x)
                    EXPECT_EQ(back.GetPixel(x, y), b.GetPixel(x, y)) << pf << " " << x << "," << y;
        }
    }
}

TEST(Bmp, ReadsFilesWrittenByAnotherProgram)
{
    // These fixtures were written by other software and check reading with no round trip. pal8 and
    // rle8 hold the same picture, once plain and once run-length encoded.
    TBitmap rgb;
    rgb.LoadFromFile(Data("rgb24.bmp"));
    EXPECT_EQ(rgb.PixelFormat(), pf24bit);
    EXPECT_EQ(rgb.GetPixel(0, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(rgb.GetPixel(6, 0), RGB(0xFF, 0x80, 0x00));

    for (const char* name : {"pal8.bmp", "rle8.bmp"}) {
        TBitmap p;
        p.LoadFromFile(Data(name));
        EXPECT_EQ(p.Width(), 8);
        EXPECT_EQ(p.GetPixel(0, 0), RGB(255, 255, 255)) << name;
        EXPECT_EQ(p.GetPixel(1, 1), RGB(0, 0, 0)) << name;
        EXPECT_EQ(p.GetPixel(6, 2), RGB(255, 0, 0)) << name;
        EXPECT_EQ(gtest_util::CountColor(p, RGB(255, 255, 255)), 30) << name;
    }
    TBitmap m;
    m.LoadFromFile(Data("mono.bmp"));
    EXPECT_TRUE(m.Monochrome());
    // Picture lists rows from the top, so the 9 x 2 mono fixture has black at the top-left and
    // bottom-right only.
    EXPECT_EQ(gtest_util::Picture(m), (std::vector<std::string>{"#........", "........#"}));
}

// Layout: 14-byte file header, 40-byte info header, three 4-byte colour masks, then 8 bytes of
// pixels (two rows of two 2-byte pixels, already a multiple of 4).
TEST(Bmp, TopDownAndBitFields)
{
    // A 2x2 top-down 16-bit 5-6-5 file.
    std::vector<uint8_t> f(14 + 40 + 12 + 8, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); };
    f[0] = 'B';
    f[1] = 'M';
    // The pixel data offset is 66, right after the masks. Height -2 marks top-down rows.
    // Compression 3 is BMP's bitfields mode, where the masks at 54, 58 and 62 select the 5-bit
    // red, 6-bit green and 5-bit blue fields.
    put32(10, 14 + 40 + 12);
    put32(14, 40);
    put32(18, 2);
    put32(22, uint32_t(-2));
    put16(26, 1);
    put16(28, 16);
    put32(30, 3);
    put32(54, 0xF800);
    put32(58, 0x07E0);
    put32(62, 0x001F);
    put16(66, 0xF800);
    put16(68, 0x07E0);  // top row: red, green
    put16(70, 0x001F);
    put16(72, 0xFFFF);  // bottom row: blue, white
    // A full field must scale to 255, so 0xF800 decodes to pure red and 0xFFFF to white.
    const TBitmap b = DecodeBmp(f);
    EXPECT_EQ(b.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(b.GetPixel(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(b.GetPixel(1, 1), RGB(255, 255, 255));
}

TEST(Bmp, CorruptFilesAreErrors)
{
    // Each case overwrites a few little-endian bytes of a valid 8-bit file, so the one damaged
    // field alone causes the error. For example, the height bytes 00 00 01 00 read as 65536 rows,
    // and offset 0xFFFF points past the end of the data.
    const std::vector<uint8_t> good = Sample(pf8bit).SaveToBytes();
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"signature", 0, {'X'}},
        {"header size", 14, {13, 0, 0, 0}},
        {"zero width", 18, {0, 0, 0, 0}},
        {"huge width", 18, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"huge height", 22, {0x00, 0x00, 0x01, 0x00}},
        {"planes", 26, {2, 0}},
        {"depth", 28, {7, 0}},
        {"compression", 30, {9, 0, 0, 0}},
        {"offset past end", 10, {0xFF, 0xFF, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + ptrdiff_t(c.at));
        EXPECT_THROW(DecodeBmp(bad), EInvalidGraphic) << c.what;
    }
    // Cuts at 0, inside the file header (10), inside the info header (30) and one byte short of
    // the pixel data.
    for (size_t cut : {size_t(0), size_t(10), size_t(30), good.size() - 1})
        EXPECT_THROW(DecodeBmp(std::span<const uint8_t>(good.data(), cut)), EInvalidGraphic) << cut;
    // The junk starts with "BM", so it passes the signature and fails later. A failed load must
    // leave the bitmap's old pixels untouched.
    TBitmap keep = Sample(pf24bit);
    TMemoryStream junk;
    junk.WriteString("BM but not a bitmap");
    junk.SetPosition(0);
    EXPECT_THROW(keep.LoadFromStream(junk), EInvalidGraphic);
    EXPECT_EQ(keep.GetPixel(0, 0), RGB(255, 0, 0));  // unchanged
}

TEST(Jpeg, DecodesFixturesAndRejectsJunk)
{
    TPicture pic;
    pic.LoadFromFile(Data("gradient.jpg"));
    // ASSERT stops the test here if the loader chose another graphic class, before Bitmap() is
    // read.
    ASSERT_NE(dynamic_cast<TJPEGImage*>(pic.Graphic()), nullptr);
    EXPECT_EQ(pic.Width(), 16);
    EXPECT_EQ(pic.Height(), 8);
    const TBitmap& b = pic.Bitmap();
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    // Red at the top, blue at the bottom (within JPEG error).
    EXPECT_GT(GetRValue(b.GetPixel(8, 0)), 200);
    EXPECT_GT(GetBValue(b.GetPixel(8, 7)), 200);

    const TBitmap g = DecodeJpeg(ReadFileBytes(Data("gray.jpg")));
    EXPECT_EQ(g.Width(), 4);
    // In a grayscale JPEG every decoded pixel has equal red and blue.
    EXPECT_EQ(GetRValue(g.GetPixel(0, 0)), GetBValue(g.GetPixel(0, 0)));

    std::vector<uint8_t> bytes = ReadFileBytes(Data("gradient.jpg"));
    EXPECT_THROW(DecodeJpeg(std::span<const uint8_t>(bytes.data(), 20)), EInvalidGraphic);
    std::vector<uint8_t> junk(64, 0xFF);
    EXPECT_THROW(DecodeJpeg(junk), EInvalidGraphic);
    // A frame header claiming 65535 x 65535 is refused before decoding.
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = bytes[i + 6] = bytes[i + 7] = bytes[i + 8] = 0xFF;
            break;
        }
    EXPECT_THROW(DecodeJpeg(bytes), EInvalidGraphic);
    // 4000 x 4000 is within the caps but not what a 316-byte file can hold.
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // 0x0FA0 is 4000, written into both height and width.
            bytes[i + 5] = bytes[i + 7] = 0x0F;
            bytes[i + 6] = bytes[i + 8] = 0xA0;
            break;
        }
    EXPECT_THROW(DecodeJpeg(bytes), EInvalidGraphic);
}

TEST(Jpeg, EncodeThenDecode)
{
    TBitmap b(8, 8, pf24bit);
    b.Canvas()->Brush().SetColor(clBlue);
    b.Canvas()->FillRect(Rect(0, 0, 8, 8));
    // Quality 95 on a flat 8 x 8 blue block should decode within 4 levels of the original.
    const TBitmap back = DecodeJpeg(EncodeJpeg(b, 95));
    EXPECT_NEAR(GetBValue(back.GetPixel(4, 4)), 255, 4);
    EXPECT_NEAR(GetRValue(back.GetPixel(4, 4)), 0, 4);
}

TEST(Png, RoundTripAndErrors)
{
    TBitmap b = Sample(pf32bit, 6, 4);
    // PNG is lossless, so every pixel must match exactly, unlike the JPEG tolerances.
    const TBitmap back = DecodePng(EncodePng(b));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(back.GetPixel(x, y), b.GetPixel(x, y));
    std::vector<uint8_t> bytes = EncodePng(b);
    bytes.resize(bytes.size() / 2);
    EXPECT_THROW(DecodePng(bytes), EInvalidGraphic);
}

TEST(Dib, ReadBackAndDrawRows)
{
    const TBitmap b = Sample(pf32bit, 5, 3);
    TBitmapInfo info;
    info.bmiHeader.biWidth = 5;
    info.bmiHeader.biHeight = 3;  // bottom-up
    info.bmiHeader.biBitCount = 24;
    // 5 pixels of 24 bits take 15 bytes, padded to 16, and 3 rows give 48 bytes.
    std::vector<uint8_t> rows(DibImageSize(info.bmiHeader));
    ASSERT_EQ(rows.size(), 48u);
    // GetDIBits returns the number of scan lines copied.
    EXPECT_EQ(GetDIBits(b, 0, 3, rows.data(), info), 3);
    // The first row in memory is the bottom row: black at its left, green at its right.
    EXPECT_EQ(rows[0], 0);
    // Byte 13 is the green byte of pixel 4 (offset 12) in the bottom row. Byte 34 is the red byte
    // of pixel 0 in the third stored row, which is the top row.
    EXPECT_EQ(rows[12 + 1], 255);
    EXPECT_EQ(rows[32 + 2], 255);  // top row's red

    TBitmap d(5, 3, pf32bit);
    // Drawing the bottom-up rows back at the origin must restore the original orientation pixel
    // for pixel.
    SetDIBitsToDevice(d.Canvas(), 0, 0, 5, 3, 0, 0, rows.data(), info);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(d.GetPixel(x, y), b.GetPixel(x, y));

    // Negative height makes this buffer top-down. 5 one-bit pixels take 1 byte, padded to 4 per
    // row, and GetDIBits must fill the two-entry colour table.
    TBitmapInfo mono;
    mono.bmiHeader.biWidth = 5;
    mono.bmiHeader.biHeight = -3;
    mono.bmiHeader.biBitCount = 1;
    std::vector<uint8_t> bits(DibImageSize(mono.bmiHeader));
    GetDIBits(b, 0, 3, bits.data(), mono);
    ASSERT_EQ(mono.bmiColors.size(), 2u);
    // The most significant bit of each row byte is x = 0. bits[8] starts row 2, the bottom row.
    EXPECT_EQ(bits[0] & 0x80, 0);  // red is nearer to black
    EXPECT_EQ(bits[8] & 0x80, 0);  // bottom-left black

    // A section made from a positive height is bottom-up, so its last row (2) is first in memory.
    const TBitmap section = CreateDIBSection(info);
    EXPECT_TRUE(section.BottomUp());
    EXPECT_EQ(section.ScanLine(2), section.Bits());
}

TEST(Bmp, Rle4)
{
    TBitmap b;
    b.LoadFromFile(Data("rle4.bmp"));
    ASSERT_EQ(b.PixelFormat(), pf4bit);
    const uint8_t expected[2][4] = {{48, 64, 80, 96}, {16, 32, 16, 32}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetRValue(b.GetPixel(x, y)), expected[y][x]) << x << "," << y;
}

TEST(Picture, LoadsEachFormatAndSaves)
{
    const TScratchFolder folder("kestrun-picture");
    const std::string& dir = folder.Path();
    // The left half is painted red and the right half keeps the constructor's white. The checks at
    // x = 2 and x = 13 therefore test both halves, with margins wide enough for JPEG error.
    TBitmap b(16, 8, pf24bit);
    b.Canvas()->Brush().SetColor(clRed);
    b.Canvas()->FillRect(Rect(0, 0, 8, 8));
    b.SaveToFile(dir + "/p.bmp");
    SavePngFile(b, dir + "/p.png");
    TJPEGImage j;
    j.Assign(b);
    j.SaveToFile(dir + "/p.jpg");
    for (const char* name : {"p.bmp", "p.png", "p.jpg"}) {
        TPicture pic;
        pic.LoadFromFile(dir + "/" + name);
        EXPECT_EQ(pic.Width(), 16) << name;
        EXPECT_EQ(pic.Height(), 8) << name;
        TBitmap target(16, 8, pf32bit);
        target.Canvas()->Draw(0, 0, *pic.Graphic());
        EXPECT_GT(GetRValue(target.GetPixel(2, 2)), 200) << name;
        EXPECT_LT(GetGValue(target.GetPixel(2, 2)), 60) << name;
        EXPECT_GT(GetGValue(target.GetPixel(13, 2)), 200) << name;
    }
    TPicture bad;
    // A source file is readable but is not an image, so it raises EInvalidGraphic. A file that
    // cannot be opened raises EFOpenError.
    EXPECT_THROW(bad.LoadFromFile(Data("../GoldenTest.cpp")), EInvalidGraphic);
    EXPECT_THROW(bad.LoadFromFile(dir + "/missing.bmp"), EFOpenError);
}
