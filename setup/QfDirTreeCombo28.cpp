/*
 * Implements a drop-down folder picker. The drop-down is a TQfDirTreeView made by CreateTree, and
 * the closed combo shows the chosen node's icon and text through ShowNode. Enter ends in
 * NodePicked, which stores the path, tells an attached file list and fires OnPathChange; OpenPath
 * walks the tree to a given path instead. F5 rebuilds the tree and walks back to the saved path.
 */
#include "setup/QfDirTreeCombo28.h"

#include <algorithm>

#include "resources/pictures/Pictures.h"
#include "setup/ExplorerHelpers.h"
#include "setup/Icons.h"

TQfDirTreeCombo28::TQfDirTreeCombo28(TComponent* owner) : TCustomTreeCombo(owner)
{
    SetImageList(&SmallIcons());
    LoadResourceBitmap3D(glyph_, "ComboArrow");
    // The tree is built here and again in Loaded, after the streamed properties are in.
    Rebuild();
}

void TQfDirTreeCombo28::SetGlyph(const TBitmap* glyph)
{
    if (!glyph) return;
    // A null glyph is ignored; otherwise the picture is copied into glyph_.
    glyph_.Assign(*glyph);
    Invalidate();
}

void TQfDirTreeCombo28::PaintButtonGlyph(TCanvas& c, const TRect& b)
{
    if (glyph_.Width() <= 0 || glyph_.Height() <= 0) return;
    // Centred; a glyph larger than the button shows its middle.
    const int w = std::min(glyph_.Width(), b.Width() - 2),
              h = std::min(glyph_.Height(), b.Height() - 2);
    c.BitBltBitmap((b.Left + b.Right - w) / 2, (b.Top + b.Bottom - h) / 2, w, h, glyph_,
        (glyph_.Width() - w) / 2, (glyph_.Height() - h) / 2, SRCCOPY);
}

TQfDirTreeCombo28::~TQfDirTreeCombo28() = default;

// The cast holds because CreateTree makes the tree as a TQfDirTreeView.
TQfDirTreeView* TQfDirTreeCombo28::DropTree() { return static_cast<TQfDirTreeView*>(Tree()); }

TCustomTreeView* TQfDirTreeCombo28::CreateTree()
{
    auto* tree = new TQfDirTreeView(this);
    tree->SetName("Tree");
    return tree;
}

void TQfDirTreeCombo28::Loaded()
{
    TCustomTreeCombo::Loaded();
    Rebuild();
}

void TQfDirTreeCombo28::Notification(TComponent* component, TOperation operation)
{
    TCustomTreeCombo::Notification(component, operation);
    if (operation == opRemove && fileList_ &&
        dynamic_cast<IFolderFollower*>(component) == fileList_)
        fileList_ = nullptr;
}

void TQfDirTreeCombo28::Rebuild()
{
    TQfDirTreeView* tree = DropTree();
    tree->Build();
    TTreeNode* root = tree->Items().GetFirstNode();
    if (root && expandRoot_) root->Expand(false);
    // The root is shown only while no path has been chosen.
    if (root && selectedPath_.empty()) ShowNode(root);
}

void TQfDirTreeCombo28::ShowNode(TTreeNode* node)
{
    SetImageIndex(node->ImageIndex());
    SetText(node->Text());
}

void TQfDirTreeCombo28::SetSelectedPath(const std::string& path)
{
    if (path != selectedPath_) selectedPath_ = path;
    // The file list is told even when the path has not changed.
    if (fileList_) fileList_->SetDirectory(selectedPath_);
}

void TQfDirTreeCombo28::SetFileList(IFolderFollower* list)
{
    fileList_ = list;
    // FreeNotification lets Notification clear the pointer when the list is freed.
    if (auto* c = dynamic_cast<TComponent*>(list)) c->FreeNotification(this);
    if (fileList_ && !selectedPath_.empty()) fileList_->SetDirectory(selectedPath_);
}

void TQfDirTreeCombo28::SetExpandRoot(bool v)
{
    expandRoot_ = v;
    if (v)
        if (TTreeNode* root = DropTree()->Items().GetFirstNode()) root->Expand(false);
}

void TQfDirTreeCombo28::NodePicked(TTreeNode* node)
{
    TQfDirTreeView* tree = DropTree();
    // The root gives kDrivesPath; other nodes give their path from the tree.
    const std::string path = node->Level() == 0 ? kDrivesPath : tree->PathOf(node);
    SetSelectedPath(path);
    if (OnPathChange) OnPathChange(this, path);
    // Only removable drives are checked here. If one is not ready, the path and event have already
    // gone out, but the combo keeps showing the previous node.
    if (const TDrive* d = tree->DriveOfNode(node))
        if (d->Kind == DRIVE_REMOVABLE && !qf::CheckDriveReady(d->Path, true)) return;
    ShowNode(node);
}

void TQfDirTreeCombo28::OpenPath(const std::string& path)
{
    if ((path.size() <= 1 && path != "/") || !FolderExists(path)) return;
    const std::string target = qf::AddSlash(path);
    TQfDirTreeView* tree = DropTree();
    // A failed walk changes nothing and fires no event.
    if (!tree->WalkTo(target)) return;
    if (TTreeNode* node = tree->Selected()) ShowNode(node);
    // Unlike SetSelectedPath, OpenPath does not tell the file list.
    if (selectedPath_ != target) selectedPath_ = target;
    if (OnPathChange) OnPathChange(this, selectedPath_);
}

void TQfDirTreeCombo28::KeyDown(uint16_t& key, TShiftState shift)
{
    TQfDirTreeView* tree = DropTree();
    TTreeNode* sel = tree->Selected();
    switch (key) {
    case VK_RETURN:
        if (sel) {
            CloseUp();
            NodePicked(sel);
        }
        break;
    case VK_ESCAPE:
        CloseUp();
        break;
    case VK_LEFT:
        // Left collapses an expanded node and moves up, but never onto the root.
        if (sel && sel->Level() > 0) {
            if (sel->Expanded()) sel->Collapse(true);
            TTreeNode* prev = sel->GetPrevVisible();
            if (prev && prev->Level() > 0) tree->SetSelected(prev);
        }
        break;
    case VK_UP:
        // Up from a drive can reach the root, but nothing moves once the root is selected.
        if (sel && sel->Level() > 0 && sel->GetPrevVisible())
            tree->SetSelected(sel->GetPrevVisible());
        break;
    case VK_RIGHT:
        if (sel) sel->Expand(false);
        break;
    case VK_DOWN:
        if (sel && sel->GetNextVisible()) tree->SetSelected(sel->GetNextVisible());
        break;
    case VK_F4:
        ToggleDropDown();
        break;
    case VK_F5: {
        const std::string path = selectedPath_;
        Rebuild();
        OpenPath(path);
        break;
    }
    default:
        break;
    }
    // The base combo gets every key after this handling.
    TCustomTreeCombo::KeyDown(key, shift);
}
