/*
 * Tests the container layer for image lists: the stream helpers for short strings, integers and
 * string lists; the writer of bitmap files; image list items as they pass through the filer; the
 * checks on items read from a stream; masked drawing; and whole containers saved to streams and to
 * files. Strip builds the coloured image strips that most tests use, so an image's index can be
 * read back from its red value.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "controls/VfxImageList.h"
#include "controls/VfxStreamUtils.h"
#include "controls/tests/PixelGrid.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/StringList.h"
#include "platform/ui/Filer.h"
#include "platform/sys/tests/ScratchFolder.h"

namespace {

// A strip of count images of w x h; image i is filled with colour (i + 1) * 40 in red.
TBitmap Strip(int count, int w, int h)
{
    TBitmap b(count * w, h, pf24bit);
    for (int i = 0; i < count; ++i) {
        // Image i gets red (i + 1) × 40, so image 1 is 80 and image 2 is 120, as later checks
        // expect.
        b.Canvas()->Brush().SetColor(RGB(static_cast<uint8_t>((i + 1) * 40), 0, 0));
        b.Canvas()->FillRect(Bounds(i * w, 0, w, h));
    }
    return b;
}

TEST(VfxStreamHelpers, ShortStringsIntegersAndStringLists)
{
    TMemoryStream ms;
    // A 300-character string is cut to 255, the most one length byte can count. With the integer,
    // that makes 1 + 255 + 4 = 260 bytes.
    VfxWriteShortString(ms, std::string(300, 'x'));
    VfxWriteInteger(ms, -2);
    EXPECT_EQ(ms.Size(), 1 + 255 + 4);
    ms.SetPosition(0);
    EXPECT_EQ(VfxReadShortString(ms), std::string(255, 'x'));
    EXPECT_EQ(VfxReadInteger(ms), -2);
    // Reading past the end throws rather than returning zero.
    EXPECT_THROW(VfxReadByte(ms), EReadError);

    // The length byte says 5, but only 3 characters follow.
    TStringStream cut(std::string("\x05"
                                  "abc",
        4));
    EXPECT_THROW(VfxReadShortString(cut), EReadError);

    TStringList lines;
    // A line of non-ASCII text checks that multi-byte characters survive both the plain and the
    // compressed mode.
    lines.Add("첫째 줄");
    lines.Add("second");
    for (bool compressed : {false, true}) {
        TMemoryStream s;
        VfxWriteStrings(s, lines, compressed);
        s.SetPosition(0);
        TStringList back;
        VfxReadStrings(s, back, compressed);
        EXPECT_EQ(back.Text(), lines.Text()) << compressed;
    }
}

TEST(VfxBitmapWriter, FileLayoutByWriterCode)
{
    TBitmap b = Strip(1, 5, 3);
    const struct {
        int code;
        uint16_t bits;
        uint32_t table;
    } cases[] = {{kVfxWriterMono, 1, 8}, {kVfxWriter4bit, 4, 64}, {kVfxWriter8bit, 8, 1024},
        {kVfxWriter16bit, 24, 0}, {kVfxWriterDisplay, 24, 0}};
    for (const auto& c : cases) {
        const auto file = VfxBitmapFileBytes(b, c.code);
        // BMP rows are padded to four bytes: at 8 bits, 5 pixels take (40 + 31) / 32 × 4 = 8
        // bytes, and at 24 bits they take 16.
        const uint32_t row = (5 * c.bits + 31) / 32 * 4;
        // The file holds the 14-byte file header, the 40-byte info header, the colour table and 3
        // rows. The 16-bit code is written as 24 bits with no table.
        ASSERT_EQ(file.size(), 14 + 40 + c.table + 3 * row) << c.code;
        EXPECT_EQ(file[0], 'B');
        // Offset 10 holds where the pixels start, offset 28 the bit count and offset 34 the size
        // of the image data, as in the BMP headers.
        EXPECT_EQ(LoadLE32(&file[10]), 54 + c.table);
        EXPECT_EQ(LoadLE16(&file[28]), c.bits);
        EXPECT_EQ(LoadLE32(&file[34]), 3 * row);
        TBitmap back;
        back.LoadFromBytes(file);
        EXPECT_EQ(back.Width(), 5);
    }
    // A bitmap of no size cannot be written.
    EXPECT_THROW(VfxBitmapFileBytes(TBitmap(0, 0), 0), Exception);
}

TEST(VfxImageList, ItemsRoundTripThroughTheFiler)
{
    // Every pairing of compression and pixel format goes through a full write and read by the
    // filer.
    for (bool compressed : {false, true})
        for (auto format : {spfDefault, spf8bit}) {
            TVfxImageListItem item(nullptr);
            item.SetMasked(true);
            TBitmap mask(48, 16, pf1bit);
            mask.Canvas()->Brush().SetColor(0);
            mask.Canvas()->FillRect(Rect(0, 0, 48, 16));
            mask.Canvas()->Brush().SetColor(0xFFFFFF);
            mask.Canvas()->FillRect(Rect(0, 0, 4, 16));  // left 4 columns transparent
            item.AddImages(Strip(3, 16, 16), &mask);
            item.Compressed = compressed;
            item.PixelFormat = format;
            item.Description = "arrows";
            item.Ident = 7;
            TVfxImageListItem back(nullptr);
            ReadPropertiesFromBytes(back, WritePropertiesToBytes(item));
            EXPECT_EQ(back.ImageCount(), 3);
            EXPECT_TRUE(back.Masked());
            EXPECT_EQ(back.Description, "arrows");
            EXPECT_EQ(back.Ident, 7);
            EXPECT_EQ(back.PixelFormat, format);
            if (format == spfDefault)
                EXPECT_EQ(back.GetPixel({5, 5}, 1), RGB(80, 0, 0));
            else  // 8 bits: the nearest colour of the standard palette
                EXPECT_NEAR(GetRValue(back.GetPixel({5, 5}, 1)), 80, 32);
            // The mask strip keeps its white transparent columns and its black opaque ones.
            EXPECT_EQ(back.MaskStrip().GetPixel(0, 0), 0xFFFFFFu);
            EXPECT_EQ(back.MaskStrip().GetPixel(4, 0), 0u);
        }
}

TEST(VfxImageList, ValidityAndSizes)
{
    TVfxImageListItem a(nullptr), b(nullptr);
    a.AddImages(Strip(2, 16, 16));
    EXPECT_TRUE(a.IsValidIndex(1));
    EXPECT_FALSE(a.IsValidIndex(2));
    EXPECT_EQ(a.GetTransparentColor(5), 0xFFFFFFu);
    b.SetWidth(17);
    try {
        // Adding images of another width throws with this exact message.
        a.AddImagesOf(b);
        FAIL();
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), "Invalid image size");
    }
    // Strips beyond what a bitmap may hold are refused, not truncated.
    TVfxImageListItem wide(nullptr);
    wide.SetWidth(8192);
    wide.SetHeight(1);
    // Two images of 8192 pixels make a strip 16384 wide; a third is refused, and the two already
    // held stay.
    wide.AddImages(Strip(2, 8192, 1));
    EXPECT_THROW(wide.AddImages(Strip(1, 8192, 1)), Exception);
    EXPECT_EQ(wide.ImageCount(), 2);
    // A width of zero leaves the item unchanged, while a new non-zero width drops all its images.
    a.SetWidth(0);  // ignored
    EXPECT_EQ(a.Width(), 16);
    a.SetWidth(8);  // clears
    EXPECT_EQ(a.ImageCount(), 0);
}

TEST(VfxImageList, MalformedItemsAreRefused)
{
    // Writes a leading zero byte; height, width and a fixed 4; the masked flag; the count; and
    // then the optional strip and mask. Each case below changes one of these fields.
    auto item = [](int32_t h, int32_t w, bool masked, int32_t count, const TBitmap* strip,
                    const TBitmap* mask) {
        auto s = std::make_unique<TMemoryStream>();
        VfxWriteByte(*s, 0);
        for (int32_t v : {h, w, 4}) VfxWriteInteger(*s, v);
        VfxWriteByte(*s, masked);
        VfxWriteInteger(*s, count);
        if (strip) VfxWriteBitmap(*s, *strip, false, kVfxWriterNative);
        if (mask) VfxWriteBitmap(*s, *mask, false, kVfxWriterMono);
        s->SetPosition(0);
        return s;
    };
    const TBitmap strip = Strip(2, 16, 16), smallMask(8, 16, pf1bit);
    TVfxImageListItem target(nullptr);
    EXPECT_NO_THROW(target.LoadFromStream(*item(16, 16, false, 2, &strip, nullptr)));
    EXPECT_EQ(target.ImageCount(), 2);
    // A zero height and a negative width are refused.
    EXPECT_THROW(target.LoadFromStream(*item(0, 16, false, 0, nullptr, nullptr)), EReadError);
    EXPECT_THROW(target.LoadFromStream(*item(16, -3, false, 0, nullptr, nullptr)), EReadError);
    // 2049 images are refused, as is a negative count.
    EXPECT_THROW(target.LoadFromStream(*item(16, 16, false, 2049, nullptr, nullptr)), EReadError);
    EXPECT_THROW(target.LoadFromStream(*item(16, 16, false, -1, nullptr, nullptr)), EReadError);
    // The count says 3 but the strip holds 2 images.
    EXPECT_THROW(target.LoadFromStream(*item(16, 16, false, 3, &strip, nullptr)), EReadError);
    // An 8-wide mask does not match a strip of two 16-wide images.
    EXPECT_THROW(target.LoadFromStream(*item(16, 16, true, 2, &strip, &smallMask)), EReadError);
    // A non-zero count with no strip is refused.
    EXPECT_THROW(target.LoadFromStream(*item(16, 16, false, 2, nullptr, nullptr)), EReadError);
    EXPECT_EQ(target.ImageCount(), 0);  // a failed load leaves an empty item
}

TEST(VfxImageList, MaskedDrawingKeepsTheBackground)
{
    TVfxImageListItem item(nullptr);
    item.SetWidth(4);
    item.SetHeight(1);
    item.SetMasked(true);
    TBitmap strip(4, 1, pf24bit), mask(4, 1, pf1bit);
    for (int x = 0; x < 4; ++x) {
        strip.SetPixel(x, 0, 0x0000FF);
        mask.SetPixel(x, 0, 0);
    }
    // A white mask pixel marks that column transparent, so columns 1 and 3 are left to the
    // background.
    mask.SetPixel(1, 0, 0xFFFFFF);
    mask.SetPixel(3, 0, 0xFFFFFF);
    item.AddImages(strip, &mask);
    const std::map<COLORREF, char> legend = {{0xFFFFFF, '.'}, {0x0000FF, 'R'}, {0x00FF00, 'G'}};
    auto b = WhiteBitmap(4, 1);
    item.Draw(*b->Canvas(), 0, 0, 0);
    EXPECT_EQ(PixelGrid(*b, legend), (std::vector<std::string>{"R.R."}));
    // With BkColor set, the transparent columns are filled with it, giving RGRG instead of R.R.
    item.BkColor = 0x00FF00;
    b = WhiteBitmap(4, 1);
    item.Draw(*b->Canvas(), 0, 0, 0);
    EXPECT_EQ(PixelGrid(*b, legend), (std::vector<std::string>{"RGRG"}));
}

TEST(VfxContainer, SavedWithAndWithoutIndexKeepsOrder)
{
    TVfxImageList list(nullptr);
    for (int i = 0; i < 3; ++i) {
        auto* item = static_cast<TVfxImageListItem*>(list.AddItem());
        // Items 0 to 2 are 8, 9 and 10 wide and hold 1, 2 and 3 images, so a mix-up between items
        // shows in the checks.
        item->SetWidth(8 + i);
        item->SetHeight(8);
        item->Description = "item" + std::to_string(i);
        item->AddImages(Strip(i + 1, 8 + i, 8));
    }
    // Only indices 0 to 2 exist.
    EXPECT_THROW(list.Items(3), EListError);
    for (bool withIndex : {false, true}) {
        TMemoryStream ms;
        list.SaveToStream(ms, withIndex);
        ms.SetPosition(0);
        TVfxImageList back(nullptr);
        int changes = 0;
        back.OnChange = [&](TObject*) { ++changes; };
        back.LoadFromStream(ms, withIndex);
        ASSERT_EQ(back.Count(), 3);
        EXPECT_EQ(back.CheckConsistency(), "");
        // Loading a whole container fires OnChange once, not once per item.
        EXPECT_EQ(changes, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(back.Item(i)->Description, "item" + std::to_string(i));
            EXPECT_EQ(back.GetImageCount(i), i + 1);
            EXPECT_EQ(back.GetDimension(i, 0), 8 + i);
        }
    }
    TVfxImageList copy(nullptr);
    copy.DefaultPixelFormat = spf4bit;
    copy.Assign(&list);
    EXPECT_EQ(copy.Count(), 3);
    // Assign copies DefaultPixelFormat as well, replacing spf4bit.
    EXPECT_EQ(copy.DefaultPixelFormat, spfDefault);
    // Item 2, image 2 has red 120.
    EXPECT_EQ(copy.GetPixel(2, {1, 1}, 2), RGB(120, 0, 0));

    TMemoryStream lying;
    // A stream that claims a million items and holds none must throw, and leave the container
    // empty and consistent.
    VfxWriteInteger(lying, 1000000);
    lying.SetPosition(0);
    EXPECT_THROW(copy.LoadFromStream(lying, true), EReadError);
    EXPECT_EQ(copy.CheckConsistency(), "");
    EXPECT_EQ(copy.Count(), 0);
    // Deleting an item on its own removes it from its container.
    delete copy.AddItem();  // an item freed on its own leaves the container
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.CheckConsistency(), "");
}

TEST(VfxContainer, ContainerFiles)
{
    TVfxImageList list(nullptr);
    for (int i = 0; i < 2; ++i) {
        auto* item = static_cast<TVfxImageListItem*>(list.AddItem());
        item->Description = "n" + std::to_string(i);
    }
    const TScratchFolder folder("kestrun-vfx-container");
    const std::string path = folder.Path() + "/vfx_container.iml";
    VfxSaveContainerFile(path, ckImageList, list);
    EXPECT_EQ(VfxGetContainerExt(ckImageList, true), ".iml");
    EXPECT_EQ(VfxGetContainerExt(ckGifList, false), "*");

    TVfxImageListItem item(nullptr);
    std::vector<int32_t> positions;
    // Reading item 1 returns true and fills the positions of both items.
    EXPECT_TRUE(VfxReadContainerFile(path, ckImageList, &positions, item, 1));
    EXPECT_EQ(item.Description, "n1");
    EXPECT_EQ(positions.size(), 2u);
    // Reading item 0 returns false here, yet still loads its description.
    EXPECT_FALSE(VfxReadContainerFile(path, ckImageList, nullptr, item, 0));
    EXPECT_EQ(item.Description, "n0");
    // Index 2 is past the two items saved.
    EXPECT_THROW(VfxReadContainerFile(path, ckImageList, nullptr, item, 2), EListError);
    try {
        // Asking for the wrong container kind throws, and the message names the file.
        VfxReadContainerFile(path, ckWaveList, nullptr, item, 0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_NE(e.Message.find(path), std::string::npos);
    }
    {
        TFileStream f(path, fmOpenReadWrite);
        // The value at offset 17 is overwritten with 99999, so that even reading item 0 now fails.
        f.SetPosition(9 + 4 + 4);  // the second item's position
        VfxWriteInteger(f, 99999);
    }
    EXPECT_THROW(VfxReadContainerFile(path, ckImageList, nullptr, item, 0), EReadError);
}

}  // namespace
