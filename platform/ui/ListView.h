#pragma once
// A report-style list view: a header of columns, rows of items with a caption, a picture
// and sub-item texts, single or multiple selection, a focused item, sorting by a compare
// function, label editing in place and scrolling.
//
// Invariant: items are owned by the list in display order; the focused item and the
// edited item, when set, are in the list; SelCount equals the number of items whose
// Selected flag is set.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/RowView.h"
#include "platform/ui/StdCtrls.h"

class TCustomListView;
class TLabelEditor;

class TListItem {
public:
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    std::vector<std::string>& SubItems() { return subItems_; }
    const std::vector<std::string>& SubItems() const { return subItems_; }
    // A sub-item's text, "" when it is missing.
    const std::string& SubItem(int index) const;
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) { imageIndex_ = i; }
    bool Selected() const { return selected_; }
    void SetSelected(bool v);
    bool Focused() const;
    void SetFocused(bool v);
    int Index() const;
    // Starts editing the caption; false when the list refuses (CanEdit).
    bool EditCaption();
    void MakeVisible();
    void Delete();
    TCustomListView* ListView() const { return list_; }
    void* Data = nullptr;

private:
    friend class TCustomListView;
    friend class TListItems;
    explicit TListItem(TCustomListView* list) : list_(list) { }
    TCustomListView* list_;
    std::string caption_;
    std::vector<std::string> subItems_;
    int imageIndex_ = -1;
    bool selected_ = false;
};

class TListItems {
public:
    explicit TListItems(TCustomListView* list) : list_(list) { }
    TListItem* Add();
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TListItem* Item(int index) const;  // nullptr out of range
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TListItem;
    friend class TCustomListView;
    TCustomListView* list_;
    std::vector<std::unique_ptr<TListItem>> items_;
};

struct TListColumn {
    std::string Caption;
    int Width = 50;
    TAlignment Alignment = taLeftJustify;
    // Drawn right of the caption when set (a sort arrow).
    std::shared_ptr<TBitmap> Bitmap;
};

using TLVCompareEvent = std::function<int(const TListItem* a, const TListItem* b)>;
using TLVColumnClickEvent = std::function<void(TObject* sender, int column)>;
using TLVEditingEvent = TRowView<TListItem>::TEditingEvent;
using TLVEditedEvent = TRowView<TListItem>::TEditedEvent;

class TCustomListView : public TRowView<TListItem> {
public:
    explicit TCustomListView(TComponent* owner);
    ~TCustomListView() override;

    TListItems& Items() { return items_; }
    const TListItems& Items() const { return items_; }
    std::vector<TListColumn>& Columns() { return columns_; }
    // Call after changing Columns (widths, captions or bitmaps).
    void ColumnsChanged();

    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v) { multiSelect_ = v; }
    bool ShowColumnHeaders() const { return showHeaders_; }
    void SetShowColumnHeaders(bool v);
    TImageList* SmallImages() const { return images_; }
    void SetSmallImages(TImageList* images);

    // The first selected item, nullptr when none.
    TListItem* Selected() const;
    int SelCount() const { return selCount_; }
    void ClearSelection();
    void SelectAll();
    TListItem* ItemFocused() const { return focused_; }
    void SetItemFocused(TListItem* item);
    // The item after `start` (from the first with nullptr) whose Selected flag is set.
    TListItem* GetNextSelected(const TListItem* start) const;

    // Sorts by the compare function (stable); nothing without one.
    void CustomSort(const TLVCompareEvent& compare);
    TListItem* GetItemAt(int x, int y) const;     // on the row at y
    TRect ItemRect(const TListItem* item) const;  // row rectangle; empty when not shown
    int HeaderHeight() const;
    int ItemHeight() const;
    int TopIndex() const { return top_; }
    int VisibleRowCount() const override;

    std::vector<std::string> AutomationItems() const override;
    std::string CheckConsistency() const override;

    TLVColumnClickEvent OnColumnClick;
    TNotifyEvent OnSelectItem;  // the selection changed through the user

protected:
    friend class TListItem;
    friend class TListItems;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    virtual void ColumnClick(int column);
    void SetCaptionOf(TListItem* item, const std::string& text) override;
    int RowCount() const override { return items_.Count(); }
    void StartEditing(TListItem* item);

private:
    void ItemRemoving(TListItem* item);
    void MouseSelect(TListItem* item, TShiftState shift);
    void KeySelect(int index, TShiftState shift);
    int ColumnAtX(int x) const;  // in the header, -1 when none

    TListItems items_;
    std::vector<TListColumn> columns_;
    TListItem* focused_ = nullptr;
    TListItem* anchor_ = nullptr;
    int selCount_ = 0;
    bool multiSelect_ = false;
    bool showHeaders_ = true;
};

class TListView : public TCustomListView {
public:
    using TCustomListView::TCustomListView;
};
