#pragma once
// The bitmap, wave and string lists: containers whose items carry an identifier, a
// description and one piece of content, and store themselves in a form as "Internal".
//
// Item stream: the header (VfxCustomContainer.h) with flag 8 set when the item holds
// content, and for bitmap items the save format in the high bits ($10 spfMono, $20
// spf4bit, $40 spf8bit, $80 spf16bit); then, with flag 8, the content: the bitmap as a
// bitmap file of the save format's depth, the wave or the strings, each plain or
// compressed by the header bit. A wave item stores its (empty) wave image also without
// flag 8, and reads it back past.

#include <cstdint>
#include <memory>
#include <string>

#include "controls/VfxImageList.h"
#include "controls/VfxWave.h"
#include "platform/core/StringList.h"

inline constexpr uint8_t kVfxItemContent = 0x08;

// Where a bitmap item with no bitmap finds one on first use (the container's Storage):
// nowhere, the container file of the bitmap kind (item at Ident), the program's bitmap
// resource Ident, or a file of its own per item read as a one-item container file or as
// a bitmap file.
enum TVfxBitmapStorage : uint8_t {
    bsInForm,
    bsContainerFile,
    bsResource,
    bsItemContainerFile,
    bsItemBitmapFile
};
// The file of an item of its own: the container's folder, the first three letters of
// its file name, the identifier and ".bmp" ("skins/main.bml", 7 -> "skins/mai7.bmp").
std::string VfxItemFileName(const std::string& containerFileName, uint16_t ident);

// What the three kinds of item share: the content flag in the header, storage as
// "Internal", and Assign from an item of the same class (header fields and content).
class TVfxContentItem : public TVfxListItem {
public:
    using TVfxListItem::TVfxListItem;

    uint8_t GetHeaderFlags() const override;
    // Other sources raise EConvertError.
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

protected:
    // source is of this item's class.
    virtual void CopyContent(TVfxContentItem& source) = 0;
};

class TVfxBitmapListItem : public TVfxContentItem {
public:
    explicit TVfxBitmapListItem(TComponent* owner);
    ~TVfxBitmapListItem() override;

    // Loads the bitmap on first use as the container's Storage says (not while designing
    // or loading); a file that is missing or unreadable leaves it empty.
    TBitmap& Bitmap();
    void SetBitmap(const TBitmap* value);  // a copy; nullptr empties it
    TVfxSavePixelFormat PixelFormat = spfDefault;

    void Clear() override;
    bool IsEmpty() const override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    uint8_t GetHeaderFlags() const override;

protected:
    void CopyContent(TVfxContentItem& source) override;

private:
    void LoadFromStorage();

    std::unique_ptr<TBitmap> bitmap_;
};

class TVfxWaveListItem : public TVfxContentItem {
public:
    explicit TVfxWaveListItem(TComponent* owner);

    TVfxWave& Wave() { return wave_; }
    const TVfxWave& Wave() const { return wave_; }

    void Clear() override { wave_.Clear(); }
    bool IsEmpty() const override { return wave_.IsEmpty(); }
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

protected:
    void CopyContent(TVfxContentItem& source) override;

private:
    TVfxWave wave_;
};

class TVfxStringListItem : public TVfxContentItem {
public:
    explicit TVfxStringListItem(TComponent* owner);

    TStringList& Items() { return items_; }
    const TStringList& Items() const { return items_; }
    // The lines of any string list.
    void AssignStrings(const TStrings& source);

    void Clear() override { items_.Clear(); }
    bool IsEmpty() const override { return items_.Count() == 0; }
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

protected:
    void CopyContent(TVfxContentItem& source) override;

private:
    TStringList items_;
};

// One image per item: the image index is not used; an item index out of range answers
// 0, false, nullptr or $FFFFFF.
class TVfxBitmapList : public TVfxCustomImageList {
public:
    explicit TVfxBitmapList(TComponent* owner);

    TVfxBitmapListItem* Item(int index) const;  // EListError out of range

    TCanvas* GetCanvas(int item) override;
    bool GetImageRect(int item, int image, TRect& rect) override;
    int GetDimension(int item, int which) override;
    int GetImageCount(int item) override;
    bool IsValidIndex(int item, int image) override;
    bool GetImageBitmap(int item, int image, TBitmap& bitmap) override;
    bool IsMasked(int item) override { return (void)item, false; }
    HPALETTE GetPalette(int item) override;
    COLORREF GetTransparentColor(int item, int image) override;
    COLORREF GetPixel(int item, TPoint p, int image) override;
    void Draw(TCanvas& canvas, int x, int y, int item, int image) override;
    void DrawExt(TCanvas& canvas, const TRect& rect, TRect& used, uint32_t flags, int item,
        int image) override;
    void DrawClipped(TCanvas& canvas, const TRect& rect, TColor color, uint32_t offset, int item,
        int image, uint32_t flags) override;

private:
    // The item's bitmap, or nullptr for an index out of range.
    TBitmap* ItemBitmap(int item) const;
};

class TVfxWaveList : public TVfxCustomContainer {
public:
    explicit TVfxWaveList(TComponent* owner);
    TVfxWaveListItem* Item(int index) const;  // EListError out of range
};

class TVfxStringList : public TVfxCustomContainer {
public:
    explicit TVfxStringList(TComponent* owner);
    TVfxStringListItem* Item(int index) const;  // EListError out of range
};
