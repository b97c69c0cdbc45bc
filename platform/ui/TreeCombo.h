#pragma once
// A read-only edit with a drop-down button that opens a tree below it (above it near the
// bottom of the screen), like a combo box whose list is a tree. The tree belongs to the
// combo and keeps its nodes between drops. While it is open the mouse belongs to the
// tree: moving over it selects the node under the pointer, a click on a node picks it,
// a click outside closes it; Enter picks the selected node and Escape closes.

#include "platform/ui/StdCtrls.h"
#include "platform/ui/TreeView.h"

class TCustomTreeCombo : public TCustomEdit {
public:
    explicit TCustomTreeCombo(TComponent* owner);
    ~TCustomTreeCombo() override;

    // The drop-down tree (made on first use by CreateTree).
    TCustomTreeView* Tree();
    bool DroppedDown() const { return dropForm_ != nullptr; }
    void SetDroppedDown(bool v);
    void ToggleDropDown() { SetDroppedDown(!DroppedDown()); }
    int TreeHeight() const { return treeHeight_; }
    void SetTreeHeight(int h) { treeHeight_ = h < 20 ? 20 : h; }
    // The picture shown left of the text (an index in ImageList), -1 for none.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    TImageList* ImageList() const { return images_; }
    void SetImageList(TImageList* images);
    // The drop-down's rectangle in screen coordinates for the current place.
    TRect DropRect() const;
    static constexpr int kButtonWidth = 17;

protected:
    virtual TCustomTreeView* CreateTree() = 0;
    // A node was picked (by click or Enter); the drop-down is already closed.
    virtual void NodePicked(TTreeNode* node) = 0;
    void Paint() override;
    // Draws what the drop-down button shows inside its face (an arrow by default).
    virtual void PaintButtonGlyph(TCanvas& c, const TRect& button);
    void Dispatch(TMessage& message) override;
    TRect TextArea() const override;
    void Notification(TComponent* component, TOperation operation) override;
    void CloseUp();

private:
    void HookTree();
    TCustomTreeView* tree_ = nullptr;
    TCustomForm* dropForm_ = nullptr;
    TImageList* images_ = nullptr;
    int imageIndex_ = -1;
    int treeHeight_ = 240;
    bool mouseInside_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
