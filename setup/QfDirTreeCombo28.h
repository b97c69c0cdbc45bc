#pragma once
// The folder combo of the explorer components: a read-only edit showing the picked
// folder's picture and caption, with a drop-down folder tree (the folder tree's nodes,
// paths and lazy loading, without its menu or renaming). Picking a node stores its path,
// fires OnPathChange and points an attached file list at the folder.

#include <functional>
#include <string>

#include "platform/ui/TreeCombo.h"
#include "setup/FolderFollower.h"

class TQfDirTree21;

using TPathChangeEvent = std::function<void(TObject* sender, const std::string& path)>;

class TQfDirTreeCombo28 : public TCustomTreeCombo {
public:
    explicit TQfDirTreeCombo28(TComponent* owner);
    ~TQfDirTreeCombo28() override;

    const std::string& SelectedPath() const { return selectedPath_; }
    void SetSelectedPath(const std::string& path);
    IFolderFollower* FileList() const { return fileList_; }
    void SetFileList(IFolderFollower* list);
    bool ExpandRoot() const { return expandRoot_; }
    void SetExpandRoot(bool v);
    const std::string& About() const { return about_; }
    TQfDirTree21* DirTree();

    // Selects and expands the nodes along path (an existing folder); on success shows
    // the folder and fires OnPathChange.
    void OpenPath(const std::string& path);
    // The root and drives again, the selection cleared.
    void Rebuild();

    TPathChangeEvent OnPathChange;

protected:
    TCustomTreeView* CreateTree() override;
    void NodePicked(TTreeNode* node) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ShowNode(TTreeNode* node);
    std::string selectedPath_;
    IFolderFollower* fileList_ = nullptr;
    bool expandRoot_ = true;
    std::string about_ = "TQfDirTreeCombo28 2.8";
};
