#pragma once
// A tree view: nodes with captions and pictures, children loaded when a node is first
// expanded (OnExpanding), hit testing, keyboard and mouse selection, scrolling and label
// editing in place.
//
// Invariant: every node is in exactly its parent's child list (roots in the tree's);
// a node's Level is its parent's plus one; the selected node, when set, is in the tree.
// The visible rows are the roots and the children of expanded visible nodes, in order.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/RowView.h"

class TCustomTreeView;
class TEdit;
class TLabelEditor;

class TTreeNode {
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) { imageIndex_ = i; }
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int i) { selectedIndex_ = i; }
    // Shows an expand button before the children are loaded.
    bool HasChildren() const { return hasChildren_ || !children_.empty(); }
    void SetHasChildren(bool v);
    bool Expanded() const { return expanded_; }
    // Expanding asks the tree (OnExpanding may load the children or refuse).
    void Expand(bool recurse);
    void Collapse(bool recurse);
    void SetExpanded(bool v) { v ? Expand(false) : Collapse(false); }
    bool Selected() const;
    // Starts editing the caption; false when the tree refuses (CanEdit).
    bool EditText();
    // Frees the node and its children.
    void Delete();
    void DeleteChildren();
    // Sorts the children by caption (code points, ignoring ASCII case).
    void AlphaSort();
    void MakeVisible();

    TTreeNode* Parent() const { return parent_; }
    TCustomTreeView* TreeView() const { return tree_; }
    int Level() const { return parent_ ? parent_->Level() + 1 : 0; }
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const;  // nullptr out of range
    TTreeNode* GetFirstChild() const { return Item(0); }
    int Index() const;  // among its siblings
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // Tree order: children before the next sibling, whether loaded nodes show or not.
    TTreeNode* GetNext() const;
    TTreeNode* GetNextVisible() const;
    TTreeNode* GetPrevVisible() const;
    bool IsVisible() const;  // every ancestor is expanded
    void* Data = nullptr;

private:
    friend class TCustomTreeView;
    friend class TTreeNodes;
    TTreeNode(TCustomTreeView* tree, TTreeNode* parent) : tree_(tree), parent_(parent) { }
    std::vector<std::unique_ptr<TTreeNode>>& Siblings() const;
    TCustomTreeView* tree_;
    TTreeNode* parent_;
    std::vector<std::unique_ptr<TTreeNode>> children_;
    std::string text_;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    bool hasChildren_ = false;
    bool expanded_ = false;
};

class TTreeNodes {
public:
    explicit TTreeNodes(TCustomTreeView* tree) : tree_(tree) { }
    // A new root after the last one.
    TTreeNode* Add(const std::string& text) { return AddChild(nullptr, text); }
    // A new last child of parent (a root when parent is nullptr).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    void Clear();
    // Number of nodes in the whole tree.
    int Count() const;
    // The node at an index in tree order; nullptr out of range.
    TTreeNode* Item(int index) const;
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_[0].get(); }
    int RootCount() const { return static_cast<int>(roots_.size()); }
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TCustomTreeView* tree_;
    std::vector<std::unique_ptr<TTreeNode>> roots_;
};

// Hit-test bits of a point.
enum : uint32_t {
    htNowhere = 0x01,
    htOnIcon = 0x02,
    htOnLabel = 0x04,
    htOnItem = htOnIcon | htOnLabel,
    htOnIndent = 0x08,
    htOnButton = 0x10,
    htOnRight = 0x20,
    htAbove = 0x100,
    htBelow = 0x200,
};

enum TSortType { stNone, stText };

using TTVExpandingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allow)>;
using TTVChangedEvent = std::function<void(TObject* sender, TTreeNode* node)>;
using TTVEditingEvent = TRowView<TTreeNode>::TEditingEvent;
using TTVEditedEvent = TRowView<TTreeNode>::TEditedEvent;

class TCustomTreeView : public TRowView<TTreeNode> {
public:
    explicit TCustomTreeView(TComponent* owner);
    ~TCustomTreeView() override;

    TTreeNodes& Items() { return nodes_; }
    const TTreeNodes& Items() const { return nodes_; }
    TTreeNode* Selected() const { return selected_; }
    // Selects by code: fires OnChange when it differs; makes the node visible.
    void SetSelected(TTreeNode* node);
    TTreeNode* TopItem() const;
    void SetTopItem(TTreeNode* node);

    TTreeNode* GetNodeAt(int x, int y) const;  // the row at y, whatever x
    uint32_t GetHitTestInfoAt(int x, int y) const;
    TRect NodeRect(const TTreeNode* node, bool textOnly) const;  // empty when not shown

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int Indent() const { return indent_; }
    void SetIndent(int v);
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool v);
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool v);
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool v);
    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType v) { sortType_ = v; }
    bool BorderVisible() const { return clientEdge_; }
    void SetBorderVisible(bool v);
    int ItemHeight() const;

    void FullCollapse();

    std::vector<std::string> AutomationItems() const override;
    std::string CheckConsistency() const override;

    TTVExpandingEvent OnExpanding;
    TTVExpandingEvent OnCollapsing;
    TTVChangedEvent OnExpanded;
    TTVChangedEvent OnChange;

protected:
    friend class TTreeNode;
    friend class TTreeNodes;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    // Asked before a node expands or collapses; the base asks the events.
    virtual bool CanExpand(TTreeNode* node);
    virtual bool CanCollapse(TTreeNode* node);
    virtual void Expand(TTreeNode* node);
    void SetCaptionOf(TTreeNode* node, const std::string& text) override;
    int RowCount() const override { return static_cast<int>(Rows().size()); }
    int VisibleRowCount() const override;
    void RowsChanged() override { rowsValid_ = false; }
    virtual void Change(TTreeNode* node);
    // The selection moved through the user (mouse or keys); the base does nothing more.
    void SelectByUser(TTreeNode* node);

private:
    void NodeRemoving(TTreeNode* node);
    const std::vector<TTreeNode*>& Rows() const;
    int RowOf(const TTreeNode* node) const;
    int NodeLeft(const TTreeNode* node) const;  // x of the node's picture
    void StartEditing(TTreeNode* node);
    void KeyNavigate(uint16_t key);

    TTreeNodes nodes_;
    TTreeNode* selected_ = nullptr;
    int indent_ = 19;
    bool showButtons_ = true;
    bool showLines_ = true;
    bool showRoot_ = true;
    TSortType sortType_ = stNone;
    mutable std::vector<TTreeNode*> rows_;
    mutable bool rowsValid_ = false;
};

class TTreeView : public TCustomTreeView {
public:
    using TCustomTreeView::TCustomTreeView;
};
