/*
 * Builds and grows the folder tree's nodes. It adds a root and a node per drive, whose Data points
 * at a TDrive owned by drives_, and lists folder nodes on a node's first expansion. SubFolderNames
 * reads a folder through VisitFolder without following links. MayHoldSubFolders calls it with a
 * limit of one to decide whether a new node gets an expand button. PathOf rebuilds a path by
 * climbing to the drive node. WalkTo goes the other way, matching each name of a path against
 * child captions, with walking_ set so unreadable folders on the way raise no box.
 */
#include "setup/FolderNodes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

#include "platform/sys/FolderListing.h"
#include "setup/ExplorerHelpers.h"
#include "setup/Icons.h"

namespace {

bool IsFolder(int dirFd, const dirent& e)
{
    // When the entry type is unknown, the entry is examined without following a link, so a link to
    // a folder does not count as a folder.
    if (e.d_type == DT_DIR) return true;
    if (e.d_type != DT_UNKNOWN) return false;
    struct stat st { };
    return ::fstatat(dirFd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TSubFolders SubFolderNames(const std::string& dir, size_t limit)
{
    TSubFolders r;
    if (limit == 0) return r;
    r.Error = VisitFolder(dir, [&r, limit](const dirent& e, int dirFd) {
        if (IsFolder(dirFd, e)) r.Names.emplace_back(e.d_name);
        // Returning false stops the listing once limit names are held.
        return r.Names.size() < limit;
    });
    return r;
}

bool MayHoldSubFolders(const std::string& dir)
{
    const TSubFolders r = SubFolderNames(dir, 1);
    // An unreadable folder counts as possibly holding folders, so expanding it shows why.
    return !r.Names.empty() || r.Error != 0;
}

bool FolderExists(const std::string& path)
{
    struct stat st { };
    // Unlike the listing, stat follows links here.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TFolderNodes::TFolderNodes(TCustomTreeView& tree, bool probeRemote)
    : tree_(tree), probeRemote_(probeRemote)
{ }

void TFolderNodes::AddRootNode()
{
    TUpdateBracket bracket(tree_.Items());
    tree_.Items().Clear();
    // The drives go together with the nodes whose Data points at them, and only after those nodes
    // are cleared.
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
        // Each drive sits behind its own unique_ptr, so the address stored in node->Data stays
        // valid as drives_ grows.
        drives_.push_back(std::make_unique<TDrive>(d));
        TTreeNode* node = tree_.Items().AddChild(root, DriveCaption(d));
        node->Data = drives_.back().get();
        // A drive gets its expand button without a look inside; its first expansion loads the
        // children.
        node->SetHasChildren(true);
        node->SetImageIndex(DriveIcon(d.Kind));
        node->SetSelectedIndex(DriveIcon(d.Kind));
    }
}

const TDrive* TFolderNodes::DriveOfNode(const TTreeNode* node) const
{
    // Only level-1 nodes carry a TDrive in Data, so the level is checked before the cast.
    return node && node->Level() == 1 ? static_cast<const TDrive*>(node->Data) : nullptr;
}

void TFolderNodes::AddSubFolders(const std::string& path, TTreeNode* node)
{
    const std::string dir = qf::AddSlash(path);
    const TTreeNode* driveNode = node;
    while (driveNode && driveNode->Level() > 1) driveNode = driveNode->Parent();
    const TDrive* drive = DriveOfNode(driveNode);
    // Folders of a network drive get an expand button unlooked when probeRemote_ is false.
    const bool remote = !probeRemote_ && drive && drive->Kind == DRIVE_REMOTE;
    const TSubFolders folders = SubFolderNames(dir);
    {
        TUpdateBracket bracket(tree_.Items());
        for (const std::string& name : folders.Names) {
            TTreeNode* child = tree_.Items().AddChild(node, name);
            child->SetImageIndex(iiFolder);
            child->SetSelectedIndex(iiFolderOpen);
            child->SetHasChildren(remote || MayHoldSubFolders(dir + name));
        }
    }
    if (folders.Error == 0) return;
    // What was read is shown, and the user who opened the folder is told it is not all.
    node->SetHasChildren(true);
    if (!walking_) qf::FolderNotReadBox(dir, folders.Error);
}

void TFolderNodes::LoadChildren(TTreeNode* node)
{
    // Only the first expansion loads; a node that already has children is left as it is.
    if (node->GetFirstChild()) return;
    THourGlass wait;
    const std::string path = PathOf(node);
    // The button is dropped before loading; the children added, or a failed listing, give it back.
    node->SetHasChildren(false);
    // The root's children are the drives from AddDrives, so nothing is listed for it.
    if (node->Level() > 0) {
        AddSubFolders(path, node);
        node->AlphaSort();
    }
}

std::string TFolderNodes::PathOf(const TTreeNode* node) const
{
    std::string path;
    // A drive "/home/u/" with folder nodes "a" then "b" gives "/home/u/a/b".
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
    // A walk follows a folder opened elsewhere (in the list, by a command), where what
    // could not be read is told; the folders it passes the user never opened.
    struct TWalking {
        bool& flag;
        // The destructor restores the earlier value, so a nested walk leaves the outer one's state
        // intact.
        const bool was = std::exchange(flag, true);
        ~TWalking() { flag = was; }
    } walking{walking_};
    TUpdateBracket bracket(tree_.Items());
    TTreeNode* root = tree_.Items().GetFirstNode();
    if (!root) return false;
    if (root->Expanded()) root->Collapse(true);
    // The drive with the longest mount path holding the target, then each name.
    std::vector<TDrive> drives;
    // Copied so that DriveOfPath, which takes plain drives, can search them.
    for (const auto& d : drives_) drives.push_back(*d);
    const TDrive* drive = DriveOfPath(drives, target);
    if (!drive) return false;
    TTreeNode* node = nullptr;
    for (TTreeNode* c = root->GetFirstChild(); c; c = c->GetNextSibling())
        if (DriveOfNode(c) && DriveOfNode(c)->Path == drive->Path) node = c;
    if (!node) return false;
    tree_.SetSelected(node);
    node->Expand(false);
    // For target "/home/u/a/b/" on drive "/home/u/", the rest is "a/b/"; empty names from doubled
    // or trailing slashes are skipped.
    std::string rest = target.substr(drive->Path.size());
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string name = rest.substr(0, slash);
        rest.erase(0, slash == std::string::npos ? rest.size() : slash + 1);
        if (name.empty()) continue;
        TTreeNode* match = nullptr;
        for (TTreeNode* c = node->GetFirstChild(); c && !match; c = c->GetNextSibling())
            if (c->Text() == name) match = c;
        // A name missing among the children ends with false, leaving the last node found selected.
        if (!match) return false;
        node = match;
        tree_.SetSelected(node);
        // Expanding runs the expanding handler, which loads the next level so the next name can be
        // matched.
        node->Expand(false);
    }
    return true;
}
