#pragma once
// What the tree and list views share: rows of one height scrolled by whole rows (the bar,
// the wheel, updates held back), the keys they want, the selection's look without the
// focus, and the in-place caption editor with its events. `Item` is the row's object
// (a list item, a tree node).

#include <functional>
#include <string>

#include "platform/ui/Controls.h"

class TCanvas;
class TEdit;
class TImageList;
class TLabelEditor;

template <class Item> class TRowView : public TCustomControl {
public:
    using TEditingEvent = std::function<void(TObject* sender, Item* item, bool& allow)>;
    using TEditedEvent = std::function<void(TObject* sender, Item* item, std::string& text)>;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    // Enter and Escape (and Tab) come to the view's key events instead of the dialog.
    bool WantAllKeys() const { return wantAllKeys_; }
    void SetWantAllKeys(bool v) { wantAllKeys_ = v; }

    bool IsEditing() const { return editing_ != nullptr; }
    TEdit* Editor() const;
    // Ends a label edit: accepts the typed text unless cancel.
    void EndEditing(bool cancel);

    TEditingEvent OnEditing;
    TEditedEvent OnEdited;

protected:
    TRowView(TComponent* owner, int width, int height);

    void CreateParams(TCreateParams& params) override;
    // The scrolling, focus and size messages; the rest goes to TCustomControl.
    void Dispatch(TMessage& message) override;

    // Asked before a label edit starts; the base answers !ReadOnly and OnEditing.
    virtual bool CanEdit(Item* item);
    // A label edit ended: cancelled edits give an empty text. The base fires OnEdited
    // and, unless the text is empty, takes it as the caption.
    virtual void Edit(Item* item, std::string text, bool cancelled);
    virtual void SetCaptionOf(Item* item, const std::string& text) = 0;

    virtual int RowCount() const = 0;
    virtual int VisibleRowCount() const = 0;
    // The rows may have changed (the tree lays them out again on demand).
    virtual void RowsChanged() { }

    // Rows changed: the top row kept in range, the bar set, a repaint.
    void Changed();
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    void UpdateScrollBar();
    void ScrollTo(int row);
    void SetRowImages(TImageList* images);
    // Opens the caption editor over `bounds` for `item` (any edit open ends first).
    void OpenEditor(Item* item, const TRect& bounds, const std::string& text);
    // The canvas with the background painted and the font set.
    TCanvas* PaintBackground();

    Item* editing_ = nullptr;
    TLabelEditor* editor_ = nullptr;
    TImageList* images_ = nullptr;
    int top_ = 0;  // first row shown
    int updating_ = 0;
    int wheelRemainder_ = 0;
    bool readOnly_ = false;
    bool hideSelection_ = true;
    bool wantAllKeys_ = false;
    bool clientEdge_ = true;
};

class TListItem;
class TTreeNode;
extern template class TRowView<TListItem>;
extern template class TRowView<TTreeNode>;
