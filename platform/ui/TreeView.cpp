/*
 * Implements tree nodes, the node list and the view. Each node owns its children through
 * unique_ptr and the list owns the roots, while nodes keep raw pointers to their parent and tree.
 * The view caches the visible rows in rows_, rebuilt by Rows whenever RowsChanged or NodeRemoving
 * has cleared rowsValid_; node edits call tree_->Changed afterwards. Selection, scrolling, hit
 * testing and painting all work in row numbers from that cache. Delete, DeleteChildren and Clear
 * drop the selection and editing of the nodes they remove before freeing them.
 */
#include "platform/ui/TreeView.h"

#include <algorithm>

#include "platform/core/StrUtils.h"
#include "platform/ui/LabelEditor.h"

namespace {

constexpr int kImageGap = 2;  // between picture and caption

}  // namespace

// ---- TTreeNode ----

void TTreeNode::SetText(const std::string& text)
{
    // Equal text skips the repaint.
    if (text_ == text) return;
    text_ = text;
    if (tree_) tree_->Invalidate();
}

void TTreeNode::SetHasChildren(bool v)
{
    hasChildren_ = v;
    if (tree_) tree_->Invalidate();
}

// The vector that owns this node: the parent's children, or the tree's roots for a root; Delete
// erases through it.
std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::Siblings() const
{
    return parent_ ? parent_->children_ : tree_->nodes_.roots_;
}

TTreeNode* TTreeNode::Item(int index) const
{
    return index >= 0 && index < Count() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

// Linear scan of the siblings; -1 when absent.
int TTreeNode::Index() const
{
    const auto& s = Siblings();
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return static_cast<int>(i);
    return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    const auto& s = Siblings();
    const int i = Index();
    return i + 1 < static_cast<int>(s.size()) ? s[static_cast<size_t>(i + 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    const int i = Index();
    return i > 0 ? Siblings()[static_cast<size_t>(i - 1)].get() : nullptr;
}

// Preorder: the first child if any, else the next sibling of this node or of the nearest ancestor
// that has one. With root A holding B, then root C, B's next is C.
TTreeNode* TTreeNode::GetNext() const
{
    if (!children_.empty()) return children_[0].get();
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

bool TTreeNode::IsVisible() const
{
    for (const TTreeNode* p = parent_; p; p = p->parent_)
        if (!p->expanded_) return false;
    return true;
}

TTreeNode* TTreeNode::GetNextVisible() const
{
    // Works through the row cache, so a hidden node (row -1) gets nullptr.
    const int row = tree_->RowOf(this);
    const auto& rows = tree_->Rows();
    return row >= 0 && row + 1 < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row + 1)]
                                                               : nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const
{
    const int row = tree_->RowOf(this);
    return row > 0 ? tree_->Rows()[static_cast<size_t>(row - 1)] : nullptr;
}

bool TTreeNode::Selected() const { return tree_ && tree_->selected_ == this; }

void TTreeNode::Expand(bool recurse)
{
    if (!expanded_ && HasChildren() && tree_->CanExpand(this)) {
        if (!children_.empty() || hasChildren_) {
            // Expanded only when children now exist, so a node that only claims children and
            // loaded none stays collapsed, keeping the rule CheckConsistency tests; the tree's
            // Expand still runs.
            expanded_ = !children_.empty();
            tree_->Expand(this);
        }
    }
    // Children are handled even when this node refused or was already expanded.
    if (recurse)
        for (auto& c : children_) c->Expand(true);
    tree_->Changed();
}

void TTreeNode::Collapse(bool recurse)
{
    if (expanded_ && tree_->CanCollapse(this)) expanded_ = false;
    if (recurse)
        for (auto& c : children_) c->Collapse(true);
    // A selection hidden by the collapse moves up to the node that hid it.
    if (tree_->selected_ && !tree_->selected_->IsVisible()) {
        // With C under B under A and A collapsed, the walk goes C, B, A and selects A, firing
        // OnChange.
        TTreeNode* p = tree_->selected_;
        while (p && !p->IsVisible()) p = p->parent_;
        tree_->SetSelected(p);
    }
    tree_->Changed();
}

bool TTreeNode::EditText()
{
    if (!tree_->CanEdit(this)) return false;
    tree_->StartEditing(this);
    return true;
}

void TTreeNode::DeleteChildren()
{
    // Clears selection and editing for the whole subtree before clear() frees it.
    for (auto& c : children_) tree_->NodeRemoving(c.get());
    children_.clear();
    expanded_ = false;
    tree_->Changed();
}

void TTreeNode::Delete()
{
    // tree and parent are read before the erase frees this node; no member is read after it.
    TCustomTreeView* tree = tree_;
    tree->NodeRemoving(this);
    auto& s = Siblings();
    auto it = std::find_if(s.begin(), s.end(), [this](auto& p) { return p.get() == this; });
    TTreeNode* parent = parent_;
    if (it != s.end()) s.erase(it);  // frees this
    // A parent left with no children is collapsed, keeping the expanded-has-children rule.
    if (parent && parent->children_.empty()) parent->expanded_ = false;
    tree->Changed();
}

void TTreeNode::AlphaSort()
{
    // Stable, so equal captions keep their order; only direct children are sorted.
    std::stable_sort(children_.begin(), children_.end(),
        [](const auto& a, const auto& b) { return CompareText(a->text_, b->text_) < 0; });
    tree_->Changed();
}

void TTreeNode::MakeVisible()
{
    // Expanding can be refused through CanExpand, leaving the node hidden with row -1.
    for (TTreeNode* p = parent_; p; p = p->parent_)
        if (!p->expanded_) p->Expand(false);
    const int row = tree_->RowOf(this);
    if (row < 0) return;
    // Above the top it becomes the first shown row, below the page the last: with top 0 and 10
    // rows visible, row 14 scrolls to 5.
    if (row < tree_->top_)
        tree_->ScrollTo(row);
    else if (row >= tree_->top_ + tree_->VisibleRowCount())
        tree_->ScrollTo(row - tree_->VisibleRowCount() + 1);
}

// ---- TTreeNodes ----

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text)
{
    auto node = std::unique_ptr<TTreeNode>(new TTreeNode(tree_, parent));
    node->text_ = text;
    // The raw pointer is taken before ownership moves into the vector.
    TTreeNode* raw = node.get();
    (parent ? parent->children_ : roots_).push_back(std::move(node));
    tree_->Changed();
    return raw;
}

void TTreeNodes::Clear()
{
    // Editing ends and the selection clears before the roots free every node; scrolling returns to
    // the top.
    tree_->EndEditing(true);
    tree_->selected_ = nullptr;
    roots_.clear();
    tree_->top_ = 0;
    tree_->Changed();
}

int TTreeNodes::Count() const
{
    int n = 0;
    // Counts every loaded node, collapsed or not, by walking GetNext, so it takes time linear in
    // the tree size.
    for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext()) ++n;
    return n;
}

TTreeNode* TTreeNodes::Item(int index) const
{
    if (index < 0) return nullptr;
    TTreeNode* p = GetFirstNode();
    while (p && index-- > 0) p = p->GetNext();
    return p;
}

void TTreeNodes::BeginUpdate() { tree_->BeginUpdate(); }

void TTreeNodes::EndUpdate() { tree_->EndUpdate(); }

// ---- TCustomTreeView ----

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TRowView<TTreeNode>(owner, 121, 97), nodes_(this)
{ }

TCustomTreeView::~TCustomTreeView()
{
    editing_ = nullptr;
    nodes_.roots_.clear();
}

void TCustomTreeView::SetBorderVisible(bool v)
{
    if (v == clientEdge_) return;
    clientEdge_ = v;
    RecreateWnd();
}

void TCustomTreeView::SetImages(TImageList* images) { SetRowImages(images); }

void TCustomTreeView::SetIndent(int v)
{
    indent_ = std::max(0, v);
    Invalidate();
}

void TCustomTreeView::SetShowButtons(bool v)
{
    showButtons_ = v;
    Invalidate();
}

void TCustomTreeView::SetShowLines(bool v)
{
    showLines_ = v;
    Invalidate();
}

void TCustomTreeView::SetShowRoot(bool v)
{
    showRoot_ = v;
    Invalidate();
}

// The tallest of font height plus 5, image height plus 2 and 16: a font height of -13 with
// 16-pixel images gives max(18, 18, 16) = 18.
int TCustomTreeView::ItemHeight() const
{
    const int text = std::abs(Font().Height()) + 5;
    return std::max({text, images_ ? images_->Height() + 2 : 0, 16});
}

void TCustomTreeView::NodeRemoving(TTreeNode* node)
{
    // Recurses through the subtree first; the caller frees the nodes.
    for (auto& c : node->children_) NodeRemoving(c.get());
    if (editing_ == node) EndEditing(true);
    if (selected_ == node) selected_ = nullptr;
    rowsValid_ = false;
}

const std::vector<TTreeNode*>& TCustomTreeView::Rows() const
{
    if (rowsValid_) return rows_;
    // Depth-first with an explicit stack; children are pushed in reverse so they pop in order.
    // Roots A (expanded, children B, C) and D give rows A, B, C, D.
    rows_.clear();
    std::vector<TTreeNode*> stack;
    for (auto it = nodes_.roots_.rbegin(); it != nodes_.roots_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TTreeNode* n = stack.back();
        stack.pop_back();
        rows_.push_back(n);
        if (n->expanded_)
            for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
                stack.push_back(it->get());
    }
    rowsValid_ = true;
    return rows_;
}

int TCustomTreeView::RowOf(const TTreeNode* node) const
{
    const auto& rows = Rows();
    auto it = std::find(rows.begin(), rows.end(), node);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// Only whole rows count, at least one: 100 pixels of 18-pixel rows gives 5.
int TCustomTreeView::VisibleRowCount() const { return std::max(1, ClientHeight() / ItemHeight()); }

TTreeNode* TCustomTreeView::TopItem() const
{
    const auto& rows = Rows();
    // nullptr when top_ is past the last row.
    return top_ < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(top_)] : nullptr;
}

void TCustomTreeView::SetTopItem(TTreeNode* node)
{
    const int row = RowOf(node);
    if (row >= 0) ScrollTo(row);
}

void TCustomTreeView::SetSelected(TTreeNode* node)
{
    // A node of another tree is ignored; a node is made visible even when already selected;
    // nullptr clears the selection and fires OnChange with it.
    if (node && node->tree_ != this) return;
    if (node) node->MakeVisible();
    if (node == selected_) return;
    selected_ = node;
    Invalidate();
    Change(node);
}

void TCustomTreeView::SelectByUser(TTreeNode* node)
{
    // A null target leaves the selection as it is.
    if (node) SetSelected(node);
}

void TCustomTreeView::Change(TTreeNode* node)
{
    if (OnChange) OnChange(this, node);
}

bool TCustomTreeView::CanExpand(TTreeNode* node)
{
    bool allow = true;
    if (OnExpanding) OnExpanding(this, node, allow);
    return allow;
}

bool TCustomTreeView::CanCollapse(TTreeNode* node)
{
    bool allow = true;
    if (OnCollapsing) OnCollapsing(this, node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode* node)
{
    // Runs after CanExpand, so children just loaded by OnExpanding are sorted too.
    if (sortType_ == stText) node->AlphaSort();
    if (OnExpanded) OnExpanded(this, node);
}

void TCustomTreeView::SetCaptionOf(TTreeNode* node, const std::string& text)
{
    node->SetText(text);
}

void TCustomTreeView::FullCollapse()
{
    for (auto& r : nodes_.roots_) r->Collapse(true);
}

int TCustomTreeView::NodeLeft(const TTreeNode* node) const
{
    // With indent 19 and ShowRoot, a root starts at 2 + 19 = 21 and its child at 40; the gutter to
    // the left holds lines and button.
    return 2 + (node->Level() + (showRoot_ ? 1 : 0)) * indent_;
}

TRect TCustomTreeView::NodeRect(const TTreeNode* node, bool textOnly) const
{
    const int row = RowOf(node);
    if (row < 0) return TRect{};
    const int h = ItemHeight();
    // Rows above top_ give a negative y.
    const int y = (row - top_) * h;
    if (!textOnly) return TRect{0, y, ClientWidth(), y + h};
    int x = NodeLeft(node) + (images_ ? images_->Width() + kImageGap : 0);
    // The canvas is needed to measure the caption, and Canvas is not const.
    auto* self = const_cast<TCustomTreeView*>(this);
    TCanvas* c = self->Canvas();
    c->Font().Assign(Font());
    return TRect{x, y, x + c->TextWidth(node->text_) + 4, y + h};
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const
{
    (void)x;
    if (y < 0) return nullptr;
    const auto& rows = Rows();
    // With top_ 3, rows 18 high and y 40, row is 3 + 40 / 18 = 5.
    const int row = top_ + y / ItemHeight();
    return row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : nullptr;
}

uint32_t TCustomTreeView::GetHitTestInfoAt(int x, int y) const
{
    if (y < 0) return htAbove;
    if (y >= ClientHeight()) return htBelow;
    TTreeNode* node = GetNodeAt(x, y);
    if (!node) return htNowhere;
    const int left = NodeLeft(node);
    // Left of the picture, the last indent width is the button when buttons show, the node has
    // children and it is not a root with ShowRoot off; anything else there is indent.
    if (x < left) {
        const bool button = showButtons_ && node->HasChildren() && x >= left - indent_ &&
            (node->Level() > 0 || showRoot_);
        return button ? htOnButton : htOnIndent;
    }
    const int imageRight = left + (images_ ? images_->Width() : 0);
    // Then come the picture, the caption up to its measured right edge, and empty space beyond.
    if (images_ && x < imageRight) return htOnIcon;
    const TRect text = NodeRect(node, true);
    return x < text.Right ? htOnLabel : htOnRight;
}

void TCustomTreeView::StartEditing(TTreeNode* node)
{
    EndEditing(false);
    node->MakeVisible();
    const TRect r = NodeRect(node, true);
    // The editor is the caption width plus 40, at least 60 pixels.
    OpenEditor(node, Bounds(r.Left, r.Top, std::max(60, r.Width() + 40), r.Height()), node->Text());
}

void TCustomTreeView::KeyNavigate(uint16_t key)
{
    const auto& rows = Rows();
    if (rows.empty()) return;
    TTreeNode* sel = selected_;
    // row is -1 without a selection; Up then takes the first row and PageDown counts from row 0.
    int row = sel ? RowOf(sel) : -1;
    TTreeNode* target = nullptr;
    switch (key) {
    case VK_UP:
        target = row > 0 ? rows[static_cast<size_t>(row - 1)] : (row < 0 ? rows[0] : nullptr);
        break;
    case VK_DOWN:
        target =
            row + 1 < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row + 1)] : nullptr;
        break;
    case VK_HOME:
        target = rows.front();
        break;
    case VK_END:
        target = rows.back();
        break;
    case VK_PRIOR:
        // Pages move one row less than a page: from row 2 with 10 visible, PageUp goes to max(0,
        // -7) = 0.
        target = rows[static_cast<size_t>(std::max(0, row - VisibleRowCount() + 1))];
        break;
    case VK_NEXT:
        target = rows[static_cast<size_t>(
            std::min(static_cast<int>(rows.size()) - 1, std::max(0, row) + VisibleRowCount() - 1))];
        break;
    case VK_LEFT:
        if (!sel) break;
        // Left collapses an expanded node, otherwise moves to the parent; Right expands, otherwise
        // moves to the first child.
        if (sel->Expanded())
            sel->Collapse(false);
        else
            target = sel->Parent();
        break;
    case VK_RIGHT:
        if (!sel) break;
        if (!sel->Expanded())
            sel->Expand(false);
        else
            target = sel->GetFirstChild();
        break;
    case VK_F2:
        if (sel) sel->EditText();
        break;
    default:
        break;
    }
    if (target) SelectByUser(target);
}

void TCustomTreeView::Paint()
{
    TCanvas* c = PaintBackground();
    const TRect client = ClientRect();
    const auto& rows = Rows();
    const int h = ItemHeight();
    const int imageW = images_ ? images_->Width() : 0;
    for (int row = top_; row < static_cast<int>(rows.size()); ++row) {
        const int y = (row - top_) * h;
        // Stops at the first row whose top is below the client area.
        if (y >= client.Bottom) break;
        TTreeNode* n = rows[static_cast<size_t>(row)];
        const int left = NodeLeft(n);
        const int midY = y + h / 2;
        if (showLines_ && (n->Level() > 0 || showRoot_)) {
            c->Pen().SetColor(clGrayText);
            const int lx = left - indent_ / 2;
            c->MoveTo(lx, midY);
            c->LineTo(left - 1, midY);
            // The line down to the next sibling, and those of the ancestors.
            c->MoveTo(lx, n->GetPrevSibling() || n->Parent() ? y : midY);
            c->LineTo(lx, n->GetNextSibling() ? y + h : midY + 1);
            // Each ancestor with a next sibling draws a full-height line one indent further left.
            int ax = lx - indent_;
            for (TTreeNode* a = n->Parent(); a && (a->Level() > 0 || showRoot_); a = a->Parent()) {
                if (a->GetNextSibling()) {
                    c->MoveTo(ax, y);
                    c->LineTo(ax, y + h);
                }
                ax -= indent_;
            }
        }
        if (showButtons_ && n->HasChildren() && (n->Level() > 0 || showRoot_)) {
            const int bx = left - indent_ / 2;
            // A 9-pixel box with a minus; a collapsed node adds the vertical stroke that makes a
            // plus.
            TRect box{bx - 4, midY - 4, bx + 5, midY + 5};
            c->Brush().SetColor(Color());
            c->FillRect(box);
            c->Brush().SetColor(clGrayText);
            c->FrameRect(box);
            c->Pen().SetColor(clWindowText);
            c->MoveTo(bx - 2, midY);
            c->LineTo(bx + 3, midY);
            if (!n->Expanded()) {
                c->MoveTo(bx, midY - 2);
                c->LineTo(bx, midY + 3);
            }
        }
        if (images_) {
            // The selected picture replaces the normal one only when it is set (not negative).
            const int idx =
                n == selected_ && n->selectedIndex_ >= 0 ? n->selectedIndex_ : n->imageIndex_;
            images_->Draw(*c, left, y + (h - images_->Height()) / 2, idx);
        }
        const int tx = left + (imageW ? imageW + kImageGap : 0);
        const int tw = c->TextWidth(n->text_) + 4;
        TRect tr{tx, y, tx + tw, y + h};
        // An unfocused selection shows, in button face, only when hideSelection_ is off.
        const bool sel = n == selected_ && (Focused() || !hideSelection_);
        c->Brush().SetColor(sel ? (Focused() ? clHighlight : clBtnFace) : Color());
        c->FillRect(tr);
        c->Font().SetColor(
            sel && Focused() ? clHighlightText : (Enabled() ? Font().Color() : clGrayText));
        c->SetBkMode(TRANSPARENT);
        c->TextOut(tx + 2, y + (h - c->TextHeight("Ag")) / 2, n->text_);
        c->SetBkMode(OPAQUE);
        if (n == selected_ && Focused()) c->DrawFocusRect(tr);
    }
}

void TCustomTreeView::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // Any press ends editing and takes focus; right presses do nothing more here before the
        // base sees them.
        if (IsEditing()) EndEditing(false);
        if (CanFocus() && !Focused()) SetFocus();
        const TPoint p = LParamToPoint(m.LParam);
        const uint32_t hit = GetHitTestInfoAt(p.X, p.Y);
        TTreeNode* node = GetNodeAt(p.X, p.Y);
        // Left on the button toggles, left on picture or caption selects.
        if (m.Msg == WM_LBUTTONDOWN && node && (hit & htOnButton))
            node->Expanded() ? node->Collapse(false) : node->Expand(false);
        else if (m.Msg == WM_LBUTTONDOWN && node && (hit & htOnItem))
            SelectByUser(node);
        break;
    }
    case WM_LBUTTONDBLCLK: {
        const TPoint p = LParamToPoint(m.LParam);
        TTreeNode* node = GetNodeAt(p.X, p.Y);
        if (node && (GetHitTestInfoAt(p.X, p.Y) & htOnItem))
            node->Expanded() ? node->Collapse(false) : node->Expand(false);
        break;
    }
    case WM_KEYDOWN:
        // Keys go to the key handlers first; unhandled ones navigate, and none reach the base.
        if (DoKeyDown(m)) return;
        KeyNavigate(static_cast<uint16_t>(m.WParam));
        return;
    default:
        break;
    }
    TRowView<TTreeNode>::Dispatch(m);
}

std::vector<std::string> TCustomTreeView::AutomationItems() const
{
    std::vector<std::string> out;
    // Visible rows only, indented two spaces per level.
    for (TTreeNode* n : Rows()) out.push_back(std::string(2 * n->Level(), ' ') + n->Text());
    return out;
}

std::string TCustomTreeView::CheckConsistency() const
{
    if (std::string problem = TCustomControl::CheckConsistency(); !problem.empty()) return problem;
    // Walks every loaded node, checking links, expanded nodes without children and that the
    // selection is in the tree; returns the first problem or an empty string.
    bool selectedFound = selected_ == nullptr;
    std::vector<const TTreeNode*> stack;
    for (auto& r : nodes_.roots_) {
        if (r->parent_ || r->tree_ != this) return "a root has a parent or belongs to another tree";
        stack.push_back(r.get());
    }
    while (!stack.empty()) {
        const TTreeNode* n = stack.back();
        stack.pop_back();
        if (n == selected_) selectedFound = true;
        if (n->expanded_ && n->children_.empty()) return "a node without children is expanded";
        for (auto& c : n->children_) {
            if (c->parent_ != n || c->tree_ != this) return "a child names another parent or tree";
            stack.push_back(c.get());
        }
    }
    if (!selectedFound) return "the selected node is not in the tree";
    return "";
}
