/*
 * Implements the bitmap, wave and string list items and the bitmap list's image queries. Each item
 * writes the base header first. Bitmap and string items then write content only when they are not
 * empty, while the wave item writes its wave every time. On reading, content is taken only when
 * the header carries kVfxItemContent. Every item is stored in a form as the binary property
 * "Internal". A bitmap item with no bitmap may load one from the container's Storage when Bitmap()
 * is used. Every TVfxBitmapList query goes through ItemBitmap, so any query can trigger that load.
 */
#include "controls/VfxItemLists.h"

#include <filesystem>
#include <typeinfo>

#include "controls/VfxDrawBitmap.h"
#include "controls/VfxGradientFill.h"
#include "controls/VfxStreamUtils.h"
#include "platform/ui/Filer.h"

namespace {

constexpr uint8_t kFormatBits[] = {0x00, 0x10, 0x20, 0x40, 0x80};
constexpr COLORREF kNoPixel = 0xFFFFFF;

// Relies on the enum values running 0 to 4 in the table's order; spfDefault adds no bit to the
// header.
uint8_t FormatFlag(TVfxSavePixelFormat format) { return kFormatBits[format]; }

// The highest format bit wins, should a stream carry more than one.
TVfxSavePixelFormat FormatFromFlags(uint8_t flags)
{
    // Example: flags $60 carry both $40 and $20; counting down from spf16bit the loop meets $40
    // first and answers spf8bit.
    for (int f = spf16bit; f > spfDefault; --f)
        if (flags & kFormatBits[f]) return static_cast<TVfxSavePixelFormat>(f);
    return spfDefault;
}

}  // namespace

std::string VfxItemFileName(const std::string& containerFileName, uint16_t ident)
{
    const std::filesystem::path path(containerFileName);
    // The dot is counted among the three characters, so "x.bml" with ident 7 gives "x.b7" plus the
    // bitmap-list extension.
    const std::string prefix = path.filename().string().substr(0, 3);
    return (path.parent_path() /
        (prefix + std::to_string(ident) + VfxGetContainerExt(ckBitmapList, true)))
        .string();
}

uint8_t TVfxContentItem::GetHeaderFlags() const
{
    // An empty item leaves the content flag clear, and that flag is what tells LoadFromStream
    // whether content follows.
    return TVfxListItem::GetHeaderFlags() | (IsEmpty() ? 0 : kVfxItemContent);
}

void TVfxContentItem::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TVfxContentItem*>(source);
    // A wave item passes the dynamic_cast to TVfxContentItem as well; the typeid check sends any
    // other class to the base Assign, which is what lets CopyContent use static_cast.
    if (!s || typeid(*s) != typeid(*this)) {
        TVfxListItem::Assign(source);
        return;
    }
    Ident = s->Ident;
    Description = s->Description;
    Compressed = s->Compressed;
    CopyContent(*s);
}

void TVfxContentItem::DefineProperties(TFiler& filer)
{
    filer.DefineBinaryProperty(
        "Internal", [this](TStream& s) { LoadFromStream(s); },
        [this](TStream& s) { SaveToStream(s); }, true);
}

TVfxBitmapListItem::TVfxBitmapListItem(TComponent* owner)
    : TVfxContentItem(owner), bitmap_(std::make_unique<TBitmap>())
{
    // Every change of the bitmap, including the Assign done while loading, reports the item as
    // changed; the destructor clears this handler first.
    bitmap_->OnChange = [this] { Change(this); };
}

TVfxBitmapListItem::~TVfxBitmapListItem() { bitmap_->OnChange = nullptr; }

TBitmap& TVfxBitmapListItem::Bitmap()
{
    // The load is tried on every call while the bitmap stays empty, so an item whose file is
    // missing tries again each time. An item without a container never loads.
    if (bitmap_->Empty() && container_ && container_->Storage != bsInForm &&
        !(ComponentState() & (csDesigning | csLoading | csReading)))
        LoadFromStorage();
    return *bitmap_;
}

void TVfxBitmapListItem::LoadFromStorage()
{
    const std::string& fileName = container_->FileName;
    // An Exception from reading is caught inside the bracket, so EndUpdate still runs and the
    // bitmap is left empty.
    BeginUpdate();
    try {
        switch (container_->Storage) {
        case bsContainerFile: {
            // A temporary item with no owner receives the stored item, and only its bitmap is
            // copied, so this item's Ident, Description and flags stay as they were.
            TVfxBitmapListItem stored(nullptr);
            const std::string name = std::filesystem::path(fileName)
                                         .replace_extension(VfxGetContainerExt(ckBitmapList, true))
                                         .string();
            VfxReadContainerFile(name, ckBitmapList, nullptr, stored, Ident);
            bitmap_->Assign(*stored.bitmap_);
            break;
        }
        case bsItemContainerFile: {
            TVfxBitmapListItem stored(nullptr);
            // A per-item file holds a single item, read at position 0.
            VfxReadContainerFile(
                VfxItemFileName(fileName, Ident), ckBitmapList, nullptr, stored, 0);
            bitmap_->Assign(*stored.bitmap_);
            break;
        }
        case bsItemBitmapFile:
            bitmap_->LoadFromFile(VfxItemFileName(fileName, Ident));
            break;
        default:
            // The program carries no bitmap resources by number: the item stays empty.
            break;
        }
    } catch (const Exception&) {
        bitmap_->FreeImage();
    }
    EndUpdate(false);
}

void TVfxBitmapListItem::SetBitmap(const TBitmap* value)
{
    if (value)
        bitmap_->Assign(*value);
    else
        bitmap_->FreeImage();
}

void TVfxBitmapListItem::Clear() { bitmap_->FreeImage(); }

bool TVfxBitmapListItem::IsEmpty() const { return bitmap_->Empty(); }

uint8_t TVfxBitmapListItem::GetHeaderFlags() const
{
    return TVfxContentItem::GetHeaderFlags() | FormatFlag(PixelFormat);
}

void TVfxBitmapListItem::SaveToStream(TStream& stream)
{
    // The header's flags come from GetHeaderFlags, so the content and format bits describe exactly
    // what follows.
    TVfxListItem::SaveToStream(stream);
    if (!IsEmpty()) VfxWriteBitmap(stream, *bitmap_, Compressed, VfxWriterCode(PixelFormat));
}

void TVfxBitmapListItem::LoadFromStream(TStream& stream)
{
    TVfxListItem::LoadFromStream(stream);
    // The format is taken from the header bits even when no content follows.
    PixelFormat = FormatFromFlags(headerFlags_);
    // A stored item without content replaces what the item held.
    TBitmap loaded;
    if (headerFlags_ & kVfxItemContent) VfxReadBitmap(stream, loaded, Compressed);
    // Assigning through bitmap_ fires its OnChange, so loading counts as a change of the item.
    bitmap_->Assign(loaded);
}

void TVfxBitmapListItem::CopyContent(TVfxContentItem& source)
{
    auto& s = static_cast<TVfxBitmapListItem&>(source);
    PixelFormat = s.PixelFormat;
    bitmap_->Assign(*s.bitmap_);
}

TVfxWaveListItem::TVfxWaveListItem(TComponent* owner) : TVfxContentItem(owner)
{
    wave_.OnChange = [this](TObject*) { Change(this); };
}

void TVfxWaveListItem::CopyContent(TVfxContentItem& source)
{
    wave_.Assign(&static_cast<TVfxWaveListItem&>(source).wave_);
}

void TVfxWaveListItem::SaveToStream(TStream& stream)
{
    TVfxListItem::SaveToStream(stream);
    if (Compressed)
        wave_.SaveToCompressedStream(stream);
    else
        wave_.WriteData(stream);
}

void TVfxWaveListItem::LoadFromStream(TStream& stream)
{
    TVfxListItem::LoadFromStream(stream);
    if (headerFlags_ & kVfxItemContent) {
        // The image bytes are read out first and the wave parses them from a memory stream over
        // that buffer, so the wave cannot read past its own image in the item stream.
        const auto bytes = VfxReadImage(stream, Compressed);
        TReadOnlyMemoryStream data(bytes.data(), static_cast<int64_t>(bytes.size()));
        wave_.LoadFromStream(data);
        return;
    }
    // The writer stores the empty wave too; reading past it keeps the next item in place.
    if (stream.Position() < stream.Size()) VfxReadImage(stream, Compressed);
    wave_.Clear();
}

TVfxStringListItem::TVfxStringListItem(TComponent* owner) : TVfxContentItem(owner) { }

void TVfxStringListItem::AssignStrings(const TStrings& source)
{
    items_.Assign(source);
    // items_ gets no change handler in the constructor, so AssignStrings reports the change
    // itself.
    Change(this);
}

void TVfxStringListItem::CopyContent(TVfxContentItem& source)
{
    items_.Assign(static_cast<TVfxStringListItem&>(source).items_);
}

void TVfxStringListItem::SaveToStream(TStream& stream)
{
    TVfxListItem::SaveToStream(stream);
    if (!IsEmpty()) VfxWriteStrings(stream, items_, Compressed);
}

void TVfxStringListItem::LoadFromStream(TStream& stream)
{
    TVfxListItem::LoadFromStream(stream);
    if (headerFlags_ & kVfxItemContent)
        VfxReadStrings(stream, items_, Compressed);
    else
        items_.Clear();
}

TVfxBitmapList::TVfxBitmapList(TComponent* owner) : TVfxCustomImageList(owner)
{
    // Every item this list makes is a TVfxBitmapListItem, which is what lets Item use static_cast.
    itemClass_ = [](TComponent* o) { return new TVfxBitmapListItem(o); };
}

TVfxBitmapListItem* TVfxBitmapList::Item(int index) const
{
    return static_cast<TVfxBitmapListItem*>(Items(index));
}

TBitmap* TVfxBitmapList::ItemBitmap(int item) const
{
    // The range is checked here so that queries answer nullptr instead of raising EListError; for
    // an item in range, Bitmap() may load it from storage.
    return item >= 0 && item < Count() ? &Item(item)->Bitmap() : nullptr;
}

TCanvas* TVfxBitmapList::GetCanvas(int item)
{
    TBitmap* b = ItemBitmap(item);
    return b ? b->Canvas() : nullptr;
}

bool TVfxBitmapList::GetImageRect(int item, int /*image*/, TRect& rect)
{
    TBitmap* b = ItemBitmap(item);
    // An empty bitmap gives an empty rect and false, the same as an index out of range.
    rect = b ? TRect{0, 0, b->Width(), b->Height()} : TRect{};
    return !rect.IsEmpty();
}

int TVfxBitmapList::GetDimension(int item, int which)
{
    TBitmap* b = ItemBitmap(item);
    if (!b) return 0;
    // which 0 is the width, 1 the height, and any other value gives 0.
    return which == 0 ? b->Width() : which == 1 ? b->Height() : 0;
}

int TVfxBitmapList::GetImageCount(int item)
{
    TBitmap* b = ItemBitmap(item);
    return b && !b->Empty() ? 1 : 0;
}

// Valid means the item holds a non-empty bitmap; the image index plays no part.
bool TVfxBitmapList::IsValidIndex(int item, int /*image*/) { return GetImageCount(item) == 1; }

bool TVfxBitmapList::GetImageBitmap(int item, int /*image*/, TBitmap& bitmap)
{
    TBitmap* b = ItemBitmap(item);
    if (!b) return false;
    // Even an empty bitmap is copied and answers true; only an index out of range answers false.
    bitmap.Assign(*b);
    return true;
}

HPALETTE TVfxBitmapList::GetPalette(int item)
{
    TBitmap* b = ItemBitmap(item);
    if (!b || b->Palette().empty()) return nullptr;
    TVfxColorList colors;
    // Each palette entry becomes a colour, and a new palette is built from the whole list on every
    // call.
    for (const TRGBQuad& q : b->Palette()) colors.push_back(QuadToColor(q));
    return VfxCreatePaletteFromList(&colors);
}

COLORREF TVfxBitmapList::GetTransparentColor(int item, int /*image*/)
{
    TBitmap* b = ItemBitmap(item);
    return b ? ColorToRGB(b->TransparentColor()) : kNoPixel;
}

COLORREF TVfxBitmapList::GetPixel(int item, TPoint p, int /*image*/)
{
    TBitmap* b = ItemBitmap(item);
    // Points outside the bitmap answer kNoPixel, as an out-of-range index does; for example (10,3)
    // on a 10-wide bitmap, since X must stay below Width.
    if (!b || p.X < 0 || p.Y < 0 || p.X >= b->Width() || p.Y >= b->Height()) return kNoPixel;
    return b->GetPixel(p.X, p.Y);
}

void TVfxBitmapList::Draw(TCanvas& canvas, int x, int y, int item, int /*image*/)
{
    TBitmap* b = ItemBitmap(item);
    if (b && !b->Empty()) canvas.Draw(x, y, *b);
}

void TVfxBitmapList::DrawExt(
    TCanvas& canvas, const TRect& rect, TRect& used, uint32_t flags, int item, int /*image*/)
{
    // used starts empty, so a caller sees no area when nothing is drawn.
    used = {};
    TBitmap* b = ItemBitmap(item);
    if (!b || b->Empty()) return;
    // The whole bitmap is the source rectangle and its own transparent colour is used; no mask is
    // passed.
    VfxDrawBitmapExt(canvas, rect, b->Canvas(), used, b, nullptr, b->TransparentColor(), flags,
        {0, 0, b->Width(), b->Height()});
}

void TVfxBitmapList::DrawClipped(TCanvas& canvas, const TRect& rect, TColor color, uint32_t offset,
    int item, int /*image*/, uint32_t flags)
{
    TBitmap* b = ItemBitmap(item);
    if (!b || b->Empty()) return;
    VfxDrawBitmapClipped(
        canvas, rect, b->Canvas(), b, color, offset, flags, {0, 0, b->Width(), b->Height()});
}

TVfxWaveList::TVfxWaveList(TComponent* owner) : TVfxCustomContainer(owner)
{
    itemClass_ = [](TComponent* o) { return new TVfxWaveListItem(o); };
}

TVfxWaveListItem* TVfxWaveList::Item(int index) const
{
    return static_cast<TVfxWaveListItem*>(Items(index));
}

TVfxStringList::TVfxStringList(TComponent* owner) : TVfxCustomContainer(owner)
{
    itemClass_ = [](TComponent* o) { return new TVfxStringListItem(o); };
}

TVfxStringListItem* TVfxStringList::Item(int index) const
{
    return static_cast<TVfxStringListItem*>(Items(index));
}
