/*
 * Tests the container's list items: bitmap, wave and string items. It checks each item's saved
 * header byte and content, round trips through property streams and Assign between kinds. It also
 * checks the bitmap list's image queries and their answers for indexes out of range, bitmaps
 * loaded from storage files on first use, and list references to the global container by
 * identifier. Last, it checks that a container owns one list of each kind and copies added items
 * to the global container at design time. The helpers build solid bitmaps, capture the exact bytes
 * an item saves, and write a property list whose "Internal" value is a string.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/VfxContainer.h"
#include "controls/VfxEffectObject.h"
#include "controls/VfxStreamUtils.h"
#include "controls/tests/WaveFixture.h"
#include "platform/core/LittleEndian.h"
#include "platform/ui/Filer.h"
#include "platform/sys/tests/ScratchFolder.h"

namespace {

// A solid 24-bit picture: FillRect covers every pixel with color.
TBitmap Picture(int w, int h, COLORREF color)
{
    TBitmap b(w, h, pf24bit);
    b.Canvas()->Brush().SetColor(static_cast<TColor>(color));
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

std::string Saved(TVfxListItem& item)
{
    TMemoryStream ms;
    item.SaveToStream(ms);
    // Built from pointer and size, so embedded zero bytes are kept and the string holds exactly
    // what SaveToStream wrote.
    return std::string(reinterpret_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
}

// Bytes of a property list holding "Internal" as a string.
std::string InternalText(const std::string& text)
{
    TMemoryStream ms;
    TWriter writer(ms);
    writer.WritePropName("Internal");
    writer.WriteString(text);
    // Closes the property list, so a reader stops after the single "Internal" property.
    writer.WriteListEnd();
    return std::string(reinterpret_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
}

TEST(VfxBitmapListItem, HeaderFlagsAndWriterCode)
{
    // An item with no bitmap saves only a zero flag byte.
    TVfxBitmapListItem empty(nullptr);
    EXPECT_EQ(Saved(empty), std::string(1, '\0'));  // no flag 8, no content
    TVfxBitmapListItem back(nullptr);
    back.Bitmap().Assign(Picture(2, 2, 0));
    // Reading the empty item's properties into an item that holds a 2×2 picture must clear that
    // picture.
    ReadPropertiesFromBytes(back, WritePropertiesToBytes(empty));
    EXPECT_TRUE(back.IsEmpty());

    TVfxBitmapListItem item(nullptr);
    item.Bitmap().Assign(Picture(5, 3, RGB(255, 0, 0)));
    item.PixelFormat = spf8bit;
    const std::string bytes = Saved(item);
    // The flag byte of this non-empty 8-bit item is 0x40 together with kVfxItemContent, against
    // the 0 of the empty item above.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x40 | kVfxItemContent);
    // Flags, a 4-byte size, then the bitmap file: 8 bits per pixel and 256 colours.
    EXPECT_EQ(bytes.substr(5, 2), "BM");
    // Offset 5 skips the flag byte and the 4-byte size. Inside the bitmap file, offset 28 holds
    // bits per pixel and offset 10 the pixel data offset: 54 header bytes plus 256 palette entries
    // of 4 bytes, which is 1024.
    EXPECT_EQ(LoadLE16(reinterpret_cast<const uint8_t*>(bytes.data()) + 5 + 28), 8);
    EXPECT_EQ(LoadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 5 + 10), 54u + 1024u);
}

// Each case saves a black 7×4 picture with one white pixel in the bottom-right corner. Even mono
// and 4-bit saves must keep the two colours apart, and the header fields must survive alongside
// the picture.
TEST(VfxBitmapListItem, RoundTripsThroughInternal)
{
    const struct {
        TVfxSavePixelFormat format;
        bool compressed;
    } cases[] = {{spfDefault, false}, {spfDefault, true}, {spfMono, false}, {spf4bit, true},
        {spf16bit, false}};
    for (const auto& c : cases) {
        TVfxBitmapListItem item(nullptr);
        item.Bitmap().Assign(Picture(7, 4, RGB(0, 0, 0)));
        item.Bitmap().SetPixel(6, 3, RGB(255, 255, 255));
        item.PixelFormat = c.format;
        item.Compressed = c.compressed;
        item.Description = "돌 그림";
        item.Ident = 513;
        TVfxBitmapListItem back(nullptr);
        ReadPropertiesFromBytes(back, WritePropertiesToBytes(item));
        EXPECT_EQ(back.PixelFormat, c.format);
        EXPECT_EQ(back.Compressed, c.compressed);
        EXPECT_EQ(back.Description, "돌 그림");
        EXPECT_EQ(back.Ident, 513);
        // ASSERT ends the case on a wrong width, so the pixel reads below stay inside the picture.
        ASSERT_EQ(back.Bitmap().Width(), 7);
        EXPECT_EQ(back.Bitmap().GetPixel(6, 3), RGB(255, 255, 255)) << c.format;
        EXPECT_EQ(back.Bitmap().GetPixel(0, 0), RGB(0, 0, 0));
    }
}

TEST(VfxWaveAndStringItems, RoundTripsIncludingEmptyItemsInAContainer)
{
    // Runs once uncompressed and once compressed. The second item holds only a description and the
    // third only an Ident.
    for (bool compressed : {false, true}) {
        TVfxWaveList waves(nullptr);
        auto* sound = static_cast<TVfxWaveListItem*>(waves.AddItem());
        TStringStream wav(Wav());
        sound->Wave().LoadFromStream(wav);
        sound->Compressed = compressed;
        auto* silent = static_cast<TVfxWaveListItem*>(waves.AddItem());
        silent->Compressed = compressed;
        silent->Description = "none";
        waves.AddItem()->Ident = 9;
        // An item with no wave clears the content flag, so only its header is stored.
        EXPECT_EQ(silent->GetHeaderFlags() & kVfxItemContent, 0);

        TMemoryStream ms;
        waves.SaveToStream(ms, false);
        ms.SetPosition(0);
        TVfxWaveList back(nullptr);
        back.LoadFromStream(ms, false);
        ASSERT_EQ(back.Count(), 3);
        EXPECT_EQ(back.Item(0)->Wave().Size(), static_cast<int64_t>(Wav().size()));
        EXPECT_TRUE(back.Item(1)->IsEmpty());
        EXPECT_EQ(back.Item(1)->Description, "none");
        EXPECT_EQ(back.Item(2)->Ident, 9);  // read after the empty waves, in place
        // Loading consumes exactly the bytes that saving wrote, leaving nothing behind.
        EXPECT_EQ(ms.Position(), ms.Size());
    }

    // A string list with a non-ASCII line and an empty second item, saved and loaded with the
    // argument true.
    TVfxStringList lists(nullptr);
    auto* lines = static_cast<TVfxStringListItem*>(lists.AddItem());
    TStringList source;
    source.Add("흑 불계승");
    source.Add("second");
    lines->AssignStrings(source);
    lines->Compressed = true;
    lists.AddItem();
    TMemoryStream ms;
    lists.SaveToStream(ms, true);
    ms.SetPosition(0);
    TVfxStringList back(nullptr);
    back.LoadFromStream(ms, true);
    ASSERT_EQ(back.Count(), 2);
    // Comparing Text() checks both lines and their order.
    EXPECT_EQ(back.Item(0)->Items().Text(), source.Text());
    EXPECT_TRUE(back.Item(1)->IsEmpty());

    // Loading an empty item replaces what an item held.
    TVfxStringListItem full(nullptr);
    full.AssignStrings(source);
    ReadPropertiesFromBytes(full, WritePropertiesToBytes(*back.Item(1)));
    EXPECT_EQ(full.Items().Count(), 0);
}

// Assign copies the picture and every header field within a kind. Across kinds it throws
// EConvertError in either direction.
TEST(VfxItems, AssignCopiesHeaderAndContent)
{
    TVfxBitmapListItem a(nullptr);
    a.Bitmap().Assign(Picture(3, 3, RGB(1, 2, 3)));
    a.PixelFormat = spf4bit;
    a.Ident = 4;
    a.Description = "d";
    a.Compressed = true;
    TVfxBitmapListItem b(nullptr);
    b.Assign(&a);
    EXPECT_EQ(b.Bitmap().GetPixel(2, 2), RGB(1, 2, 3));
    EXPECT_EQ(b.PixelFormat, spf4bit);
    EXPECT_EQ(b.Ident, 4);
    EXPECT_EQ(b.Description, "d");
    EXPECT_TRUE(b.Compressed);

    TVfxWaveListItem w1(nullptr), w2(nullptr);
    TStringStream wav(Wav());
    w1.Wave().LoadFromStream(wav);
    w2.Assign(&w1);
    EXPECT_EQ(w2.Wave().Size(), w1.Wave().Size());

    TVfxStringListItem s(nullptr);
    EXPECT_THROW(s.Assign(&a), EConvertError);
    EXPECT_THROW(b.Assign(&w1), EConvertError);
}

TEST(VfxBitmapList, OneImagePerItemAndOutOfRangeAnswers)
{
    TVfxBitmapList list(nullptr);
    // Three items; only the first and, later, the third get pictures.
    for (int i = 0; i < 3; ++i) list.AddItem();
    list.Item(0)->Bitmap().Assign(Picture(6, 4, RGB(0, 0, 200)));
    list.Item(0)->Bitmap().SetPixel(0, 3, RGB(9, 9, 9));

    EXPECT_EQ(list.GetDimension(0, 0), 6);
    EXPECT_EQ(list.GetDimension(0, 1), 4);
    EXPECT_EQ(list.GetImageCount(0), 1);
    EXPECT_TRUE(list.IsValidIndex(0, 17));  // the image index is not used
    EXPECT_EQ(list.GetImageCount(1), 0);    // an empty item
    EXPECT_FALSE(list.IsValidIndex(1, 0));
    EXPECT_EQ(list.GetTransparentColor(0, 0), RGB(9, 9, 9));  // bottom-left pixel
    TRect r;
    EXPECT_TRUE(list.GetImageRect(0, 0, r));
    EXPECT_EQ(r, Rect(0, 0, 6, 4));
    EXPECT_FALSE(list.IsMasked(0));
    EXPECT_EQ(list.GetPalette(0), nullptr);  // 24 bits: no palette
    list.Item(2)->Bitmap().Assign(Picture(2, 2, 0));
    list.Item(2)->Bitmap().SetPixelFormat(pf4bit);
    ASSERT_NE(list.GetPalette(2), nullptr);
    // A 4-bit picture has a palette of 2^4 = 16 entries.
    EXPECT_EQ(list.GetPalette(2)->entries.size(), 16u);

    // With 3 items, indexes 5 and 3 are past the end and -1 is negative. All of them give neutral
    // answers: white for colours, 0 for sizes and counts, null pointers and false.
    for (int item : {5, 3, -1}) {
        EXPECT_EQ(list.GetPalette(item), nullptr);
        EXPECT_EQ(list.GetDimension(item, 0), 0);
        EXPECT_EQ(list.GetTransparentColor(item, 0), 0xFFFFFFu);
        EXPECT_EQ(list.GetPixel(item, {0, 0}, 0), 0xFFFFFFu);
        EXPECT_EQ(list.GetImageCount(item), 0);
        EXPECT_FALSE(list.IsValidIndex(item, 0));
        EXPECT_EQ(list.GetCanvas(item), nullptr);
        TBitmap out;
        EXPECT_FALSE(list.GetImageBitmap(item, 0, out));
    }
    EXPECT_EQ(list.GetPixel(0, {6, 0}, 0), 0xFFFFFFu);  // outside the bitmap

    TBitmap surface = Picture(8, 8, RGB(255, 255, 255));
    // Draws the 6×4 picture at (1, 1), so (1, 1) is blue while (7, 1) lies past its right edge at
    // 1 + 6 = 7 and stays white.
    list.Draw(*surface.Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(surface.GetPixel(1, 1), RGB(0, 0, 200));
    EXPECT_EQ(surface.GetPixel(7, 1), RGB(255, 255, 255));
    TRect used;
    // The stretch flag scales the 6×4 picture over the whole 8×8 rect, so the corner (7, 7) turns
    // blue.
    list.DrawExt(*surface.Canvas(), Rect(0, 0, 8, 8), used, kVfxDrawStretch, 0, 0);
    EXPECT_EQ(surface.GetPixel(7, 7), RGB(0, 0, 200));
    // Item 7 does not exist, so nothing is drawn and the used rect comes back empty.
    list.DrawExt(*surface.Canvas(), Rect(0, 0, 8, 8), used, 0, 7, 0);
    EXPECT_TRUE(used.IsEmpty());
}

// Bitmaps found on first use through the container's Storage.
TEST(VfxBitmapList, StorageLoadsOnFirstUseAndMissingFilesLeaveItemsEmpty)
{
    namespace fs = std::filesystem;
    const TScratchFolder folder("kestrun-vfx-storage");
    const fs::path dir = folder.Path();
    const std::string containerName = (dir / "skin.bml").string();

    TVfxBitmapList stored(nullptr);
    stored.AddItem()->Description = "first";
    stored.AddItem();
    stored.Item(1)->Bitmap().Assign(Picture(3, 2, RGB(0, 128, 0)));
    // The container file is skin.bmp beside skin.bml. Its second item holds a 3×2 picture, which
    // the case with bsContainerFile and ident 1 expects.
    VfxSaveContainerFile((dir / "skin.bmp").string(), ckBitmapList, stored);
    TVfxBitmapList single(nullptr);
    static_cast<TVfxBitmapListItem*>(single.AddItem())
        ->Bitmap()
        .Assign(Picture(2, 5, RGB(128, 0, 0)));
    VfxSaveContainerFile(VfxItemFileName(containerName, 7), ckBitmapList, single);
    Picture(4, 4, RGB(0, 0, 128)).SaveToFile(VfxItemFileName(containerName, 8));
    // Here "skin.bml" with ident 8 gives "ski8.bmp"; the plain bitmap saved under that name serves
    // the bsItemBitmapFile case.
    EXPECT_EQ(VfxItemFileName(containerName, 8), (dir / "ski8.bmp").string());

    const struct {
        uint8_t storage;
        uint16_t ident;
        int width;  // 0: stays empty
    } cases[] = {
        {bsInForm, 1, 0}, {bsContainerFile, 1, 3}, {bsContainerFile, 5, 0},  // no such item
        {bsResource, 1, 0}, {bsItemContainerFile, 7, 2},
        {bsItemContainerFile, 8, 0},                         // a plain bitmap is no container file
        {bsItemBitmapFile, 8, 4}, {bsItemBitmapFile, 9, 0},  // missing
    };
    // Each case makes a fresh list with one item, so the first GetDimension starts the lookup; a
    // width of 0 means the item stayed empty.
    for (const auto& c : cases) {
        TVfxBitmapList list(nullptr);
        list.Storage = c.storage;
        list.FileName = containerName;
        list.AddItem()->Ident = c.ident;
        EXPECT_EQ(list.GetDimension(0, 0), c.width) << int(c.storage) << " " << c.ident;
    }

    // Not while loading.
    TVfxBitmapList loading(nullptr);
    loading.Storage = bsItemBitmapFile;
    loading.FileName = containerName;
    loading.AddItem()->Ident = 8;
    // While csLoading is set, reaching the bitmap loads nothing. After the bit is cleared, the
    // next access loads the 4×4 file.
    loading.Item(0)->SetComponentStateBits(csLoading, true);
    EXPECT_TRUE(loading.Item(0)->Bitmap().Empty());
    loading.Item(0)->SetComponentStateBits(csLoading, false);
    EXPECT_EQ(loading.Item(0)->Bitmap().Width(), 4);
}

TEST(VfxGlobalContainer, ListReferences)
{
    TVfxContainer& global = VfxGlobalContainer();
    TVfxImageList own(nullptr);
    // Only the global container's bitmap and image lists count as global, while any non-null list
    // counts as assigned.
    EXPECT_TRUE(VfxIsGlobalList(&global.BitmapList()));
    EXPECT_TRUE(VfxIsGlobalList(&global.ImageList()));
    EXPECT_FALSE(VfxIsGlobalList(&own));
    EXPECT_FALSE(VfxIsGlobalList(nullptr));
    EXPECT_TRUE(VfxListAssigned(&own));
    EXPECT_FALSE(VfxListAssigned(nullptr));

    const struct {
        std::string text;
        TVfxCustomImageList* list;
    } cases[] = {{"VFXBML30", &global.BitmapList()}, {"VFXIML30", &global.ImageList()},
        {"VFXWVL30", nullptr}, {"", nullptr}, {"vfxbml30", nullptr}};
    // Identifiers match case-sensitively: the lowercase one, the empty one and the wave list's one
    // all give null.
    for (const auto& c : cases) {
        TStringStream s(InternalText(c.text).substr(9));  // the value after the name
        TReader reader(s);
        EXPECT_EQ(VfxReadGlobalListRef(reader), c.list) << c.text;
    }

    for (TVfxCustomImageList* list : {static_cast<TVfxCustomImageList*>(&global.BitmapList()),
             static_cast<TVfxCustomImageList*>(&global.ImageList()),
             static_cast<TVfxCustomImageList*>(&own)}) {
        TMemoryStream ms;
        TWriter writer(ms);
        VfxWriteGlobalListRef(writer, list);
        // A list that is not global writes nothing at all.
        if (list == &own) {
            EXPECT_EQ(ms.Size(), 0);
            continue;
        }
        ms.SetPosition(0);
        TReader reader(ms);
        // A global list reads back as the same list from the identifier it wrote.
        EXPECT_EQ(VfxReadGlobalListRef(reader), list);
    }

    // An alpha object reading an unknown identifier refers to no list.
    TVfxAlphaObject alpha;
    ReadPropertiesFromBytes(alpha, InternalText("NOSUCHID"));
    EXPECT_EQ(alpha.ImageList(), nullptr);
    // With no list, the alpha object writes only the zero byte that ends its property list.
    EXPECT_EQ(WritePropertiesToBytes(alpha), std::string(1, '\0'));
}

TEST(VfxContainer, OwnsOneListOfEachKindAndCopiesToTheGlobalAtDesignTime)
{
    TComponent owner(nullptr);
    // Owned by owner; deleting it below must also remove it from the owner's components.
    auto* container = new TVfxContainer(&owner);
    EXPECT_EQ(container->ComponentCount(), 4);
    EXPECT_EQ(container->Components(0), &container->BitmapList());
    EXPECT_EQ(container->Components(1), &container->ImageList());
    EXPECT_EQ(container->Components(2), &container->StringList());
    EXPECT_EQ(container->Components(3), &container->WaveList());

    int changes = 0;
    // OnChange counts item additions made in the container's lists.
    container->OnChange = [&changes](TObject*) { ++changes; };
    container->StringList().AddItem();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(VfxGlobalContainer().StringList().Count(), 0);  // not at design time

    // With csDesigning set, an added item is copied into the global container's bitmap list, Ident
    // included.
    container->SetComponentStateBits(csDesigning, true);
    auto* item = new TVfxBitmapListItem(&container->BitmapList());
    item->Ident = 3;
    container->BitmapList().AddItem(item);
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(VfxGlobalContainer().BitmapList().Count(), 1);
    EXPECT_EQ(VfxGlobalContainer().BitmapList().Item(0)->Ident, 3);
    // Empties the global list, so later tests start with an empty global container.
    VfxGlobalContainer().BitmapList().ClearItems();
    delete container;
    EXPECT_EQ(owner.ComponentCount(), 0);
}

}  // namespace
