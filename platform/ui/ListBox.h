#pragma once
// The list box: a list of strings with one chosen item, owner drawing and a vertical bar.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/StringList.h"
#include "platform/ui/StdCtrls.h"

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };
enum : uint32_t { odSelected = 1, odFocused = 0x10 };
using TOwnerDrawState = uint32_t;
using TDrawItemEvent =
    std::function<void(TWinControl* control, int index, TRect rect, TOwnerDrawState state)>;

// The item list view shared by the list box and the drop-down list.
class TCustomListBox : public TCustomControl {
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;
    TStringList& Items() { return *items_; }
    const TStringList& Items() const { return *items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);  // -1 for none; out of range becomes -1
    // Standard lists take the font's height; owner-drawn ones the height set.
    int ItemHeight() const;
    void SetItemHeight(int h);
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    int ItemAtPos(TPoint p, bool existing) const;
    TRect ItemRect(int index) const;
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle s)
    {
        style_ = s;
        Invalidate();
    }
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool v) { items_->SetSorted(v); }
    TEditBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TEditBorderStyle s);
    TCanvas* Canvas() { return TCustomControl::Canvas(); }
    void Clear() { items_->Clear(); }
    std::vector<std::string> AutomationItems() const override;

    TDrawItemEvent OnDrawItem;

    std::string CheckConsistency() const override;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    // The selection moved through the user (mouse or keys).
    virtual void UserSelected() { Click(); }
    int VisibleCount() const;
    TRect ListArea() const;
    void MakeVisible(int index);
    void ItemsChanged();
    void UpdateScrollBar();

private:
    std::unique_ptr<TStringList> items_;
    int itemIndex_ = -1;
    int itemHeight_ = 13;
    int topIndex_ = 0;
    TListBoxStyle style_ = lbStandard;
    TEditBorderStyle borderStyle_ = ebsSingle;
    bool tracking_ = false;
    int wheelRemainder_ = 0;
};

// The list box.
class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
};
