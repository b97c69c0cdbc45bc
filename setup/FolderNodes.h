#pragma once
// The nodes both folder trees show: one root for the computer, one node per drive below
// it (its Data the drive), and folder nodes loaded when a node is first expanded. The
// folder tree and the folder combo's drop-down each keep one over their own tree view.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/TreeView.h"
#include "setup/Drives.h"

// The hourglass cursor while it lives; the cursor before comes back on every way out.
struct THourGlass {
    TCursor saved = Screen()->Cursor();
    THourGlass() { Screen()->SetCursor(crHourGlass); }
    ~THourGlass() { Screen()->SetCursor(saved); }
};

// One repaint for the node changes made while it lives.
struct TUpdateBracket {
    TTreeNodes& nodes;
    explicit TUpdateBracket(TTreeNodes& n) : nodes(n) { nodes.BeginUpdate(); }
    ~TUpdateBracket() { nodes.EndUpdate(); }
};

// The path of the root node (the computer).
inline constexpr const char* kDrivesPath = "Drives";

// The sub-folder names of a folder, at most `limit` of them, with the errno of a listing
// that failed at its start or partway (0 when the folder was read whole or the limit was
// reached). Symbolic links are not followed, so a link loop never grows a tree by itself.
struct TSubFolders {
    std::vector<std::string> Names;
    int Error = 0;
};
TSubFolders SubFolderNames(const std::string& dir, size_t limit = SIZE_MAX);
// Whether a folder may hold a sub-folder: it holds one, or it could not be read (expanding
// it then tells why).
bool MayHoldSubFolders(const std::string& dir);
bool FolderExists(const std::string& path);

class TFolderNodes {
public:
    // probeRemote false: folders of network drives get an expand button without a look
    // inside (each look would be a round trip).
    TFolderNodes(TCustomTreeView& tree, bool probeRemote);

    // Clears the tree and adds the root alone.
    void AddRootNode();
    // Adds a node per drive under the root.
    void AddDrives();
    // Adds a child per sub-folder of path under node. A listing that fails is told (unless
    // a walk runs), and the node keeps its expand button.
    void AddSubFolders(const std::string& path, TTreeNode* node);
    // The expanding handler: loads a node's children on its first expansion, sorted.
    void LoadChildren(TTreeNode* node);
    // A drive gives its mount path with a trailing '/', a folder the drive's path and the
    // names joined by '/' without a trailing '/', the root and no node "".
    std::string PathOf(const TTreeNode* node) const;
    // The drive a level-1 node stands for; nullptr for other nodes.
    const TDrive* DriveOfNode(const TTreeNode* node) const;
    // Collapses the root, then selects and expands each node along target (a folder path
    // with its trailing '/'); false when a part of it is not in the tree. A folder on the
    // way that cannot be read is not told: the user did not open it here.
    bool WalkTo(const std::string& target);

private:
    TCustomTreeView& tree_;
    bool probeRemote_;
    bool walking_ = false;
    std::vector<std::unique_ptr<TDrive>> drives_;
};
