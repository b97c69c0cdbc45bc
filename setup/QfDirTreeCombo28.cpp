#include "setup/QfDirTreeCombo28.h"

#include "setup/ExplorerHelpers.h"
#include "setup/Icons.h"
#include "setup/QfDirTree21.h"

TQfDirTreeCombo28::TQfDirTreeCombo28(TComponent* owner) : TCustomTreeCombo(owner)
{
    SetImageList(&SmallIcons());
    Rebuild();
}

TQfDirTreeCombo28::~TQfDirTreeCombo28() = default;

TQfDirTree21* TQfDirTreeCombo28::DirTree() { return static_cast<TQfDirTree21*>(Tree()); }

TCustomTreeView* TQfDirTreeCombo28::CreateTree()
{
    auto* tree = new TQfDirTree21(this);
    tree->SetName("Tree");
    tree->SetPopUpMenuEnabled(false);
    tree->SetReadOnly(true);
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
    TQfDirTree21* tree = DirTree();
    tree->SetSelected(nullptr);
    tree->ReLoad();
    TTreeNode* root = tree->Items().GetFirstNode();
    if (root && expandRoot_) root->Expand(false);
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
    if (fileList_) fileList_->SetDirectory(selectedPath_);
}

void TQfDirTreeCombo28::SetFileList(IFolderFollower* list)
{
    fileList_ = list;
    if (auto* c = dynamic_cast<TComponent*>(list)) c->FreeNotification(this);
    if (fileList_ && !selectedPath_.empty()) fileList_->SetDirectory(selectedPath_);
}

void TQfDirTreeCombo28::SetExpandRoot(bool v)
{
    expandRoot_ = v;
    if (v)
        if (TTreeNode* root = DirTree()->Items().GetFirstNode()) root->Expand(false);
}

void TQfDirTreeCombo28::NodePicked(TTreeNode* node)
{
    TQfDirTree21* tree = DirTree();
    const std::string path = node->Level() == 0 ? kDrivesPath : tree->GetPathFromNode(node);
    SetSelectedPath(path);
    if (OnPathChange) OnPathChange(this, path);
    if (const TDrive* d = tree->DriveOfNode(node))
        if (d->Kind == DRIVE_REMOVABLE && !qf::CheckDriveReady(d->Path, true)) return;
    ShowNode(node);
}

void TQfDirTreeCombo28::OpenPath(const std::string& path)
{
    TQfDirTree21* tree = DirTree();
    std::string before = tree->SelectedPath();
    tree->SetSelectedPath("");
    tree->OpenPath(path);
    if (tree->SelectedPath().empty()) {
        tree->SetSelectedPath(before);
        return;
    }
    const std::string target = qf::AddSlash(path);
    if (TTreeNode* node = tree->Selected()) ShowNode(node);
    if (selectedPath_ != target) selectedPath_ = target;
    if (OnPathChange) OnPathChange(this, selectedPath_);
}

void TQfDirTreeCombo28::KeyDown(uint16_t& key, TShiftState shift)
{
    TQfDirTree21* tree = DirTree();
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
        if (sel && sel->Level() > 0) {
            if (sel->Expanded()) sel->Collapse(true);
            TTreeNode* prev = sel->GetPrevVisible();
            if (prev && prev->Level() > 0) tree->SetSelected(prev);
        }
        break;
    case VK_UP:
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
    TCustomTreeCombo::KeyDown(key, shift);
}
