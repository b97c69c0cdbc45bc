#pragma once
// The folder tree of the explorer components: a root for the computer, one node per drive
// and folder nodes loaded when a node is first expanded. It keeps the selected folder's
// path as text, renames folders in place, creates folders, and tells its owner and an
// attached file list when the selected folder changes.
//
// Paths: a drive gives its mount path with a trailing '/', a folder the drive's path and
// the folder names joined by '/' without a trailing '/', the root "Drives".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TreeView.h"
#include "setup/Drives.h"
#include "setup/FolderNodes.h"
#include "setup/Language.h"

#include "setup/FolderFollower.h"
class TQfDirTree21PopUp;

using TDirChangeEvent = std::function<void(TObject* sender, const std::string& path)>;
using TFileChangeEvent = std::function<void(TObject* sender, const std::string& path)>;

enum class TPasteOperation { None, Move, Copy };

class TQfDirTree21 : public TCustomTreeView {
public:
    explicit TQfDirTree21(TComponent* owner);
    ~TQfDirTree21() override;

    void ReLoad();
    void AddRootNode();
    void AddDrives();
    void AddSubFolders(const std::string& path, TTreeNode* node);
    void OpenPath(const std::string& path);
    std::string GetPathFromNode(const TTreeNode* node) const;
    bool AddNewNode(TTreeNode* node, std::string name);
    // The drive a level-1 node stands for; nullptr for other nodes.
    const TDrive* DriveOfNode(const TTreeNode* node) const;

    const std::string& SelectedPath() const { return selectedPath_; }
    void SetSelectedPath(const std::string& path);
    const std::string& SelectedFile() const { return selectedFile_; }
    void SetSelectedFile(const std::string& path);
    IFolderFollower* FileList() const { return fileList_; }
    void SetFileList(IFolderFollower* list);
    bool PopUpMenuEnabled() const { return popUpMenuEnabled_; }
    void SetPopUpMenuEnabled(bool value);
    TLanguage Language() const { return language_; }
    void SetLanguage(TLanguage language);
    TQfDirTree21PopUp* OwnPopup() const { return popup_; }
    const std::string& About() const { return about_; }

    // -- commands of the context menu --
    bool DeleteFolder(TTreeNode* node);
    void MarkForPaste(TPasteOperation operation);
    bool PasteFolder();
    bool PastePending() const { return pasteOperation_ != TPasteOperation::None; }
    // Input runs while Tree Size walks; meanwhile the tree runs no command that changes it.
    bool Walking() const { return walking_; }
    void ShowTreeSize();
    void ShowFolderContents();

    TDirChangeEvent OnDirChange;
    TFileChangeEvent OnFileChange;

protected:
    void Loaded() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyUp(uint16_t& key, TShiftState shift) override;
    bool CanEdit(TTreeNode* node) override;
    void Edit(TTreeNode* node, std::string text, bool cancelled) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TQfDirTree21PopUp;
    // Steps shared by mouse and key selection: path, ready check, events.
    void SelectionMoved(TTreeNode* node);
    void TellFileList(const std::string& path);
    void BuildPopup();
    // Selects `node` and makes SelectedPath its path (the selection follows a change).
    void SelectAndFollow(TTreeNode* node);

    TFolderNodes nodes_;
    std::unique_ptr<TQfDirTree21PopUp> popupOwner_;
    TQfDirTree21PopUp* popup_ = nullptr;
    std::string selectedPath_;
    std::string selectedFile_;
    IFolderFollower* fileList_ = nullptr;
    TLanguage language_ = lnSysDefault;
    bool popUpMenuEnabled_ = false;
    bool justCreated_ = false;
    bool walking_ = false;  // a Tree Size walk is running
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // cleared when freed
    TPasteOperation pasteOperation_ = TPasteOperation::None;
    std::string pasteSource_;
    std::string about_ = "TQfDirTree21 2.8";
};
