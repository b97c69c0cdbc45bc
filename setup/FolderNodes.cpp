#include "setup/FolderNodes.h"

#include <dirent.h>
#include <sys/stat.h>

#include "setup/ExplorerHelpers.h"
#include "setup/Icons.h"

namespace {

bool IsFolder(const std::string& dir, const dirent* e)
{
    if (e->d_type == DT_DIR) return true;
    if (e->d_type != DT_UNKNOWN) return false;
    struct stat st { };
    return ::lstat(qf::JoinPath(dir, e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsDots(const char* name)
{
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

}  // namespace

std::vector<std::string> SubFolderNames(const std::string& dir, size_t limit)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        if (IsDots(e->d_name) || !IsFolder(dir, e)) continue;
        names.emplace_back(e->d_name);
        if (names.size() >= limit) break;
    }
    ::closedir(d);
    return names;
}

bool FolderExists(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TFolderNodes::TFolderNodes(TCustomTreeView& tree, bool probeRemote)
    : tree_(tree), probeRemote_(probeRemote)
{ }

void TFolderNodes::AddRootNode()
{
    TUpdateBracket bracket(tree_.Items());
    tree_.Items().Clear();
    drives_.clear();
    TTreeNode* root = tree_.Items().Add("Computer");
    root->SetImageIndex(iiComputer);
    root->SetSelectedIndex(iiComputer);
}

void TFolderNodes::AddDrives()
{
    TTreeNode* root = tree_.Items().GetFirstNode();
    if (!root) return;
    TUpdateBracket bracket(tree_.Items());
    for (const TDrive& d : ListDrives()) {
        drives_.push_back(std::make_unique<TDrive>(d));
        TTreeNode* node = tree_.Items().AddChild(root, DriveCaption(d));
        node->Data = drives_.back().get();
        node->SetHasChildren(true);
        node->SetImageIndex(DriveIcon(d.Kind));
        node->SetSelectedIndex(DriveIcon(d.Kind));
    }
}

const TDrive* TFolderNodes::DriveOfNode(const TTreeNode* node) const
{
    return node && node->Level() == 1 ? static_cast<const TDrive*>(node->Data) : nullptr;
}

void TFolderNodes::AddSubFolders(const std::string& path, TTreeNode* node)
{
    const std::string dir = qf::AddSlash(path);
    const TTreeNode* driveNode = node;
    while (driveNode && driveNode->Level() > 1) driveNode = driveNode->Parent();
    const TDrive* drive = DriveOfNode(driveNode);
    const bool remote = !probeRemote_ && drive && drive->Kind == DRIVE_REMOTE;
    TUpdateBracket bracket(tree_.Items());
    for (const std::string& name : SubFolderNames(dir)) {
        TTreeNode* child = tree_.Items().AddChild(node, name);
        child->SetImageIndex(iiFolder);
        child->SetSelectedIndex(iiFolderOpen);
        child->SetHasChildren(remote || !SubFolderNames(dir + name, 1).empty());
    }
}

void TFolderNodes::LoadChildren(TTreeNode* node)
{
    if (node->GetFirstChild()) return;
    THourGlass wait;
    const std::string path = PathOf(node);
    node->SetHasChildren(false);
    if (node->Level() > 0) {
        AddSubFolders(path, node);
        node->AlphaSort();
    }
}

std::string TFolderNodes::PathOf(const TTreeNode* node) const
{
    std::string path;
    for (const TTreeNode* n = node; n && n->Level() > 0; n = n->Parent()) {
        if (const TDrive* d = DriveOfNode(n))
            path = d->Path + path;
        else
            path = n->Text() + (path.empty() ? "" : "/" + path);
    }
    return path;
}

bool TFolderNodes::WalkTo(const std::string& target)
{
    TUpdateBracket bracket(tree_.Items());
    TTreeNode* root = tree_.Items().GetFirstNode();
    if (!root) return false;
    if (root->Expanded()) root->Collapse(true);
    // The drive with the longest mount path holding the target, then each name.
    std::vector<TDrive> drives;
    for (const auto& d : drives_) drives.push_back(*d);
    const TDrive* drive = DriveOfPath(drives, target);
    if (!drive) return false;
    TTreeNode* node = nullptr;
    for (TTreeNode* c = root->GetFirstChild(); c; c = c->GetNextSibling())
        if (DriveOfNode(c) && DriveOfNode(c)->Path == drive->Path) node = c;
    if (!node) return false;
    tree_.SetSelected(node);
    node->Expand(false);
    std::string rest = target.substr(drive->Path.size());
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string name = rest.substr(0, slash);
        rest.erase(0, slash == std::string::npos ? rest.size() : slash + 1);
        if (name.empty()) continue;
        TTreeNode* match = nullptr;
        for (TTreeNode* c = node->GetFirstChild(); c && !match; c = c->GetNextSibling())
            if (c->Text() == name) match = c;
        if (!match) return false;
        node = match;
        tree_.SetSelected(node);
        node->Expand(false);
    }
    return true;
}
