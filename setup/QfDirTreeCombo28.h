#pragma once
// The folder combo of the explorer components: a read-only edit showing the picked
// folder's picture and caption, with a drop-down tree of drives and folders. Picking a
// node stores its path, fires OnPathChange and points an attached file list at the
// folder.

#include <functional>
#include <string>

#include "platform/ui/TreeCombo.h"
#include "setup/FolderFollower.h"
#include "setup/QfDirTreeView.h"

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
    TQfDirTreeView* DropTree();
    // The drop-down button's picture (the arrow at first); none is ignored, else copied.
    const TBitmap& Glyph() const { return glyph_; }
    void SetGlyph(const TBitmap* glyph);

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
    void PaintButtonGlyph(TCanvas& c, const TRect& button) override;
    void ShowNode(TTreeNode* node);
    TBitmap glyph_;
    std::string selectedPath_;
    IFolderFollower* fileList_ = nullptr;
    bool expandRoot_ = true;
    std::string about_ = "TQfDirTreeCombo28 2.8";
};
