/*
 * Keeps a list of items that each point back to their container, and streams them as a count, an
 * optional table of item positions and the items' data. An item removes itself from its
 * container's list when destroyed, which the clearing loops rely on. A container clears the back
 * pointers of the items it still holds when it goes. Container files put a kind signature before
 * an indexed list, so VfxReadContainerFile can jump to one item by index and hand the position
 * table back for reuse.
 */
#include "controls/VfxCustomContainer.h"

#include <algorithm>

#include "controls/VfxStreamUtils.h"
#include "platform/core/Exceptions.h"

namespace {

const char* const kSignatures[] = {
    "VFXIML30", "VFXBML30", "VFXWVL30", "VFXSLL30", "VFXGLL50", "VFXRTL50"};
const char* const kExtensions[] = {"iml", "bmp", "wav", "txt", "*", "rtf"};

bool ValidKind(int kind) { return kind >= 0 && kind < 6; }

// A count read from the stream for items of at least minBytes each.
int32_t ReadCount(TStream& stream, int64_t minBytes)
{
    const int32_t count = VfxReadInteger(stream);
    const int64_t left = stream.Size() - stream.Position();
    // The product is taken in 64 bits: 1000 indexed items need at least 5000 bytes, so with 3000
    // bytes left this fails before any item is made.
    if (count < 0 || count * minBytes > left)
        throw EReadError("Item count " + std::to_string(count) + " exceeds the data");
    return count;
}

}  // namespace

std::string VfxContainerSignature(int kind) { return ValidKind(kind) ? kSignatures[kind] : ""; }

std::string VfxGetContainerExt(int kind, bool withDot)
{
    if (!ValidKind(kind)) return {};
    const std::string ext = kExtensions[kind];
    return withDot && !ext.empty() ? "." + ext : ext;
}

TVfxListItem::TVfxListItem(TComponent* owner) : TVfxCustomComponent(owner) { }

TVfxListItem::~TVfxListItem()
{
    if (container_) {
        auto& items = container_->items_;
        // Without this removal the container would keep a dangling pointer, and the delete-back
        // loops would never empty items_.
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
    }
}

uint8_t TVfxListItem::GetHeaderFlags() const
{
    uint8_t flags = Compressed ? kVfxItemCompressed : 0;
    if (!Description.empty()) flags |= kVfxItemDescription;
    if (Ident) flags |= kVfxItemIdent;
    return flags;
}

void TVfxListItem::SaveToStream(TStream& stream)
{
    const uint8_t flags = GetHeaderFlags();
    VfxWriteByte(stream, flags);
    if (flags & kVfxItemDescription) VfxWriteShortString(stream, Description);
    if (flags & kVfxItemIdent) VfxWriteInteger(stream, Ident);
}

void TVfxListItem::LoadFromStream(TStream& stream)
{
    headerFlags_ = VfxReadByte(stream);
    Compressed = headerFlags_ & kVfxItemCompressed;
    Description = headerFlags_ & kVfxItemDescription ? VfxReadShortString(stream) : std::string();
    // Only the low 16 bits of the stored integer are kept.
    Ident = headerFlags_ & kVfxItemIdent ? static_cast<uint16_t>(VfxReadInteger(stream)) : 0;
}

void TVfxListItem::Change(TObject* sender)
{
    TVfxCustomComponent::Change(sender);
    // Besides the item's own OnChange, the container's OnChange fires with the item as sender,
    // unless the item or the container is updating or the container is loading.
    if (container_ && !updating_ && !container_->Updating() && !container_->Loading())
        FireEvent(container_->OnChange, this);
}

TVfxCustomContainer::TVfxCustomContainer(TComponent* owner) : TVfxBaseController(owner) { }

TVfxCustomContainer::~TVfxCustomContainer()
{
    for (TVfxListItem* item : items_) item->container_ = nullptr;
    items_.clear();
}

TVfxListItem* TVfxCustomContainer::Items(int index) const
{
    if (index < 0 || index >= Count()) ThrowListIndexError(index);
    return items_[static_cast<size_t>(index)];
}

TVfxListItem* TVfxCustomContainer::AddItem(TVfxListItem* item)
{
    if (!item) {
        if (!itemClass_) throw EInvalidOperation(ClassName() + ": no item class");
        // A given item is adopted as it is; a null one is made from the item class, which must be
        // set.
        item = itemClass_(this);
    }
    item->container_ = this;
    items_.push_back(item);
    Change(this);
    return item;
}

void TVfxCustomContainer::ClearItems()
{
    while (!items_.empty()) delete items_.back();
    Change(this);
}

void TVfxCustomContainer::AddItemsFrom(TVfxCustomContainer& source)
{
    for (int i = 0; i < source.Count(); ++i) {
        TVfxListItem* item = itemClass_(this);
        item->Assign(source.Items(i));
        item->container_ = this;
        items_.push_back(item);
    }
    Change(this);
}

void TVfxCustomContainer::CopySettings(const TVfxCustomContainer& source)
{
    DefaultCompressed = source.DefaultCompressed;
}

void TVfxCustomContainer::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TVfxCustomContainer*>(source);
    // The same class, a descendant or an ancestor: their items are of one kind.
    if (!s || !(s->InheritsFromName(ClassName()) || InheritsFromName(s->ClassName()))) {
        TVfxBaseController::Assign(source);
        return;
    }
    // The uncounted flag silences the Change in AddItemsFrom, so an assignment fires exactly one
    // change event, at EndUpdate.
    BeginUpdate();
    while (!items_.empty()) delete items_.back();
    CopySettings(*s);
    AddItemsFrom(*s);
    EndUpdate(true);
}

void TVfxCustomContainer::LoadFromStream(TStream& stream, bool withIndex)
{
    BeginUpdate();
    try {
        while (!items_.empty()) delete items_.back();
        // An indexed item needs a four-byte table entry plus at least its header byte.
        const int32_t count = ReadCount(stream, withIndex ? 5 : 1);
        if (withIndex) stream.Seek(4 * static_cast<int64_t>(count), soCurrent);
        for (int32_t i = 0; i < count; ++i) {
            TVfxListItem* item = itemClass_(this);
            item->container_ = this;
            // The item is held before it reads, so one that fails mid-read stays in the list; the
            // handler's EndUpdate clears the update flag before the exception goes on.
            items_.push_back(item);
            item->LoadFromStream(stream);
        }
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

void TVfxCustomContainer::SaveToStream(TStream& stream, bool withIndex)
{
    VfxWriteInteger(stream, Count());
    if (!withIndex || items_.empty()) {
        for (TVfxListItem* item : items_) item->SaveToStream(stream);
        return;
    }
    // The table is first filled with zeros, then rewritten with each item's absolute stream
    // position once it is known, and the stream is left after the last item. Each entry takes four
    // bytes, as the Seek in LoadFromStream assumes.
    const int64_t table = stream.Position();
    std::vector<int32_t> positions;
    for (size_t i = 0; i < items_.size(); ++i) VfxWriteInteger(stream, 0);
    for (TVfxListItem* item : items_) {
        positions.push_back(static_cast<int32_t>(stream.Position()));
        item->SaveToStream(stream);
    }
    const int64_t end = stream.Position();
    stream.SetPosition(table);
    for (int32_t p : positions) VfxWriteInteger(stream, p);
    stream.SetPosition(end);
}

std::string TVfxCustomContainer::CheckConsistency() const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->container_ != this) return "an item belongs to another container";
        // Quadratic in the item count; the empty string means every item points back here and
        // appears once.
        if (std::count(items_.begin(), items_.end(), items_[i]) != 1) return "an item held twice";
    }
    return "";
}

void VfxSaveContainerFile(const std::string& fileName, int kind, TVfxCustomContainer& container)
{
    const std::string signature = VfxContainerSignature(kind);
    if (signature.empty()) throw EInvalidArgument("Unknown container kind " + std::to_string(kind));
    TFileStream file(fileName, fmCreate);
    VfxWriteShortString(file, signature);
    container.SaveToStream(file, true);
}

bool VfxReadContainerFile(const std::string& fileName, int kind, std::vector<int32_t>* positions,
    TVfxListItem& item, int index)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    std::vector<int32_t> local;
    std::vector<int32_t>& table = positions ? *positions : local;
    // A non-empty table from an earlier call is reused without reading the signature again; only
    // an empty one makes this call check the file and fill the table.
    if (table.empty()) {
        std::string signature;
        try {
            signature = VfxReadShortString(file);
        } catch (const EReadError&) { }
        if (signature.empty() || signature != VfxContainerSignature(kind))
            throw Exception("The file " + fileName + " is not a container of kind " +
                VfxContainerSignature(kind));
        const int32_t count = ReadCount(file, 4);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t p = VfxReadInteger(file);
            // Positions are absolute file offsets, as SaveToStream wrote them after the signature.
            if (p < 0 || p >= file.Size())
                throw EReadError(
                    "Item position " + std::to_string(p) + " lies outside " + fileName);
            table.push_back(p);
        }
    }
    if (index < 0 || index >= static_cast<int>(table.size())) ThrowListIndexError(index);
    file.SetPosition(table[static_cast<size_t>(index)]);
    item.LoadFromStream(file);
    // True tells the caller the table now sits in positions, ready for the next call.
    return positions != nullptr;
}
