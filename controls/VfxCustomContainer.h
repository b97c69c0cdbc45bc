#pragma once
// Containers: controllers whose items (bitmaps, image strips, waves, string lists) are
// streamed with the form or kept in container files.
//
// Item header: a flags byte (bit 0 compressed, bit 1 description present, bit 2
// identifier present; image list items add their pixel format in the high bits), then
// the description as a short string and the identifier as a 4-byte integer when present.
// Container: an item count, with an index the items' stream positions, then the items.
// Container file: the signature (length byte 8 and eight characters), the count, the
// positions and the items. Every count, index and position is checked before use.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/VfxBaseController.h"
#include "platform/core/Streams.h"

enum TVfxContainerKind {
    ckImageList,
    ckBitmapList,
    ckWaveList,
    ckStringList,
    ckGifList,
    ckRtfList
};
std::string VfxContainerSignature(int kind);  // "VFXIML30", ...; "" for an unknown kind
std::string VfxGetContainerExt(int kind, bool withDot);

inline constexpr uint8_t kVfxItemCompressed = 0x01;
inline constexpr uint8_t kVfxItemDescription = 0x02;
inline constexpr uint8_t kVfxItemIdent = 0x04;

class TVfxCustomContainer;

class TVfxListItem : public TVfxCustomComponent {
public:
    explicit TVfxListItem(TComponent* owner);
    ~TVfxListItem() override;

    std::string Description;
    uint16_t Ident = 0;
    bool Compressed = false;

    virtual void Clear() { }
    virtual bool IsEmpty() const { return false; }
    virtual void LoadFromStream(TStream& stream);  // the header; items add their data
    virtual void SaveToStream(TStream& stream);
    virtual uint8_t GetHeaderFlags() const;
    // Also tells the container, with the item as sender.
    void Change(TObject* sender) override;
    TVfxCustomContainer* Container() const { return container_; }

protected:
    friend class TVfxCustomContainer;
    TVfxCustomContainer* container_ = nullptr;
    uint8_t headerFlags_ = 0;  // as read by LoadFromStream
};

using TVfxItemFactory = std::function<TVfxListItem*(TComponent* owner)>;

class TVfxCustomContainer : public TVfxBaseController {
public:
    explicit TVfxCustomContainer(TComponent* owner);
    ~TVfxCustomContainer() override;

    bool DefaultCompressed = false;
    // Where items without content find it on first use (TVfxBitmapStorage of the bitmap
    // list); 0, in the form, after construction.
    uint8_t Storage = 0;
    std::string FileName;  // the container file that Storage refers to

    virtual int Count() const { return static_cast<int>(items_.size()); }
    virtual bool IsEmpty() const { return items_.empty(); }
    // Raises EListError for an index out of range.
    virtual TVfxListItem* Items(int index) const;
    virtual void LoadFromStream(TStream& stream, bool withIndex);
    virtual void SaveToStream(TStream& stream, bool withIndex);

    // nullptr creates an item of the container's class; the container owns the item.
    TVfxListItem* AddItem(TVfxListItem* item = nullptr);
    void ClearItems();
    void AddItemsFrom(TVfxCustomContainer& source);
    void Assign(TPersistent* source) override;
    // Invariant check for tests (empty when it holds): every item belongs to this
    // container, once.
    std::string CheckConsistency() const;

protected:
    friend class TVfxListItem;
    TVfxItemFactory itemClass_;
    virtual void CopySettings(const TVfxCustomContainer& source);

private:
    std::vector<TVfxListItem*> items_;
};

// The container in a file of its kind.
void VfxSaveContainerFile(const std::string& fileName, int kind, TVfxCustomContainer& container);
// Loads the item at index from a container file. With positions empty (or nullptr) the
// header is read first: the signature must be the kind's (else Exception naming the file)
// and every position must lie in the file; a given list keeps them for the next call.
// Returns whether a position list was given.
bool VfxReadContainerFile(const std::string& fileName, int kind, std::vector<int32_t>* positions,
    TVfxListItem& item, int index);
