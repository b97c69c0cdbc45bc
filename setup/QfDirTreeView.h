#pragma once
// A plain tree view of drives and folders: the folder tree's nodes, paths and lazy
// loading, and nothing else of it (no menu, renaming, language texts, drive checks or
// events), so that it never touches the texts the other components share. Every folder
// is probed for sub-folders, network drives too. The folder combo's drop-down and the
// folder browser are one each.

#include <string>

#include "platform/ui/TreeView.h"
#include "setup/FolderNodes.h"

class TQfDirTreeView : public TCustomTreeView {
public:
    explicit TQfDirTreeView(TComponent* owner);
    // The root and the drives again.
    void Build();
    std::string PathOf(const TTreeNode* node) const { return nodes_.PathOf(node); }
    const TDrive* DriveOfNode(const TTreeNode* node) const { return nodes_.DriveOfNode(node); }
    bool WalkTo(const std::string& target) { return nodes_.WalkTo(target); }

private:
    TFolderNodes nodes_;
};
