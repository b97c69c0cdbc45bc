/*
 * Implements the folder tree. Node building and path text are handed to nodes_, while this class
 * keeps selectedPath_ in step with the selection, fires OnDirChange and passes the path to an
 * attached file list. Mouse clicks and arrow keys both end in SelectionMoved. F5 and the create
 * and paste commands rebuild the whole tree with ReLoad, then walk back to a path with OpenPath.
 * Renaming runs through the view's in-place editor (CanEdit, then Edit), and a folder just made by
 * AddNewNode skips the rename question through justCreated_.
 */
#include "setup/QfDirTree21.h"

#include <sys/stat.h>

#include "platform/ui/Forms.h"
#include "setup/ExplorerHelpers.h"
#include "setup/Icons.h"
#include "setup/QfDirTree21PopUp.h"

TQfDirTree21::TQfDirTree21(TComponent* owner) : TCustomTreeView(owner), nodes_(*this, false)
{
    SetBounds(Left(), Top(), 180, 120);
    SetImages(&SmallIcons());
    // language_ starts as lnSysDefault, so this call never returns early: it loads the English
    // tree texts and builds the context menu.
    SetLanguage(lnEnglish);
    // Children are loaded through nodes_ as a node expands, and expansion is never refused.
    OnExpanding = [this](TObject*, TTreeNode* node, bool& allow) {
        allow = true;
        nodes_.LoadChildren(node);
    };
    SetReadOnly(false);
    SetSortType(stNone);
    SetHideSelection(false);
}

TQfDirTree21::~TQfDirTree21()
{
    *alive_ = false;
    SetPopupMenu(nullptr);  // the menu goes before the control's own parts
    Items().Clear();
    // Detaching the menu keeps its commands from reaching this tree; they check tree_ for null.
    if (popup_) popup_->SetTree(nullptr);
}

void TQfDirTree21::Loaded()
{
    TCustomTreeView::Loaded();
    // Builds the root and the drives once the streamed properties are in, then expands the root so
    // the drives show.
    ReLoad();
    if (TTreeNode* root = Items().GetFirstNode()) root->Expand(false);
}

void TQfDirTree21::Notification(TComponent* component, TOperation operation)
{
    TCustomTreeView::Notification(component, operation);
    // Only the removal of the attached file list clears fileList_, so the tree does not call into
    // a freed list.
    if (operation == opRemove && fileList_ &&
        dynamic_cast<IFolderFollower*>(component) == fileList_)
        fileList_ = nullptr;
}

void TQfDirTree21::ReLoad()
{
    TUpdateBracket bracket(Items());
    Items().Clear();
    AddRootNode();
    AddDrives();
}

void TQfDirTree21::AddRootNode() { nodes_.AddRootNode(); }

void TQfDirTree21::AddDrives() { nodes_.AddDrives(); }

const TDrive* TQfDirTree21::DriveOfNode(const TTreeNode* node) const
{
    return nodes_.DriveOfNode(node);
}

void TQfDirTree21::AddSubFolders(const std::string& path, TTreeNode* node)
{
    nodes_.AddSubFolders(path, node);
}

std::string TQfDirTree21::GetPathFromNode(const TTreeNode* node) const
{
    return nodes_.PathOf(node);
}

void TQfDirTree21::SetSelectedPath(const std::string& path)
{
    if (path != selectedPath_) selectedPath_ = path;
}

void TQfDirTree21::SetSelectedFile(const std::string& path)
{
    if (path != selectedFile_) selectedFile_ = path;
}

void TQfDirTree21::SetFileList(IFolderFollower* list)
{
    fileList_ = list;
    if (fileList_) {
        // Only a follower that is also a TComponent can report being freed; Notification then
        // clears the pointer.
        if (auto* c = dynamic_cast<TComponent*>(fileList_)) c->FreeNotification(this);
        // A newly attached list is pointed at the current folder at once.
        if (!selectedPath_.empty()) TellFileList(selectedPath_);
    }
}

void TQfDirTree21::TellFileList(const std::string& path)
{
    if (fileList_ && !path.empty()) fileList_->SetDirectory(path);
}

void TQfDirTree21::SetPopUpMenuEnabled(bool value)
{
    if (value == popUpMenuEnabled_) return;
    popUpMenuEnabled_ = value;
    // Disabling only detaches the menu; popup_ stays built, so enabling again shows the same menu.
    SetPopupMenu(value ? popup_ : nullptr);
}

void TQfDirTree21::SetLanguage(TLanguage language)
{
    // lnSysDefault becomes the locale's language first, so choosing it while the tree already
    // shows that language changes nothing.
    language = ResolveLanguage(language, UserDefaultLanguageId());
    if (language == language_) return;
    language_ = language;
    LoadTreeTexts(language);
    // The captions depend on the language, so each change rebuilds the menu.
    BuildPopup();
}

void TQfDirTree21::BuildPopup()
{
    // The old menu is detached before make_unique frees it, so the control never holds a freed
    // menu.
    if (PopupMenu() == popup_) SetPopupMenu(nullptr);
    popupOwner_ = std::make_unique<TQfDirTree21PopUp>(this);
    popup_ = popupOwner_.get();
    popup_->Build(language_);
    // A rebuild always re-enables the menu, even one that was disabled.
    popUpMenuEnabled_ = true;
    SetPopupMenu(popup_);
}

void TQfDirTree21::SelectionMoved(TTreeNode* node)
{
    // A root without children gets its drives added when it is selected.
    if (node->Level() == 0 && !node->GetFirstChild()) AddDrives();
    // Selecting the root gives kDrivesPath ("Drives"); any other node gives its path from nodes_.
    selectedPath_ = node->Level() == 0 ? kDrivesPath : GetPathFromNode(node);
    // A removable or CD drive that is not ready stops here: selectedPath_ has already changed, but
    // neither OnDirChange nor the file list hears of it.
    if (const TDrive* d = DriveOfNode(node))
        if ((d->Kind == DRIVE_REMOVABLE || d->Kind == DRIVE_CDROM) &&
            !qf::CheckDriveReady(d->Path, true))
            return;
    if (OnDirChange) OnDirChange(this, selectedPath_);
    TellFileList(selectedPath_);
}

void TQfDirTree21::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomTreeView::MouseDown(button, shift, x, y);
    // Only a click on an item changes the selection; other clicks go to the base view alone.
    if (!(GetHitTestInfoAt(x, y) & htOnItem)) return;
    TTreeNode* node = GetNodeAt(x, y);
    if (!node) return;
    SetSelected(node);
    SelectionMoved(node);
}

void TQfDirTree21::KeyUp(uint16_t& key, TShiftState shift)
{
    TCustomTreeView::KeyUp(key, shift);
    // Arrow keys report the selection after the base view has moved it. F5 rebuilds the tree and
    // reopens the saved path, except during a Tree Size walk.
    if (key >= VK_LEFT && key <= VK_DOWN) {
        if (TTreeNode* node = Selected()) SelectionMoved(node);
    } else if (key == VK_F5 && !walking_) {
        // OpenPath gets a copy rather than a reference to selectedPath_, which OpenPath itself
        // assigns.
        const std::string path = selectedPath_;
        ReLoad();
        OpenPath(path);
    }
}

void TQfDirTree21::OpenPath(const std::string& path)
{
    // Empty paths and one-character paths other than "/" are refused: "a" returns here, "/" goes
    // on.
    if (path.size() <= 1 && path != "/") return;
    if (!FolderExists(path)) return;
    // The walk target always ends in '/': "/home/user" becomes "/home/user/".
    const std::string target = qf::AddSlash(path);
    {
        TUpdateBracket bracket(Items());
        TTreeNode* root = Items().GetFirstNode();
        if (!root) return;
        if (!root->GetFirstChild()) AddDrives();
        // A failed walk changes nothing and fires no event; the bracket closes at the end of the
        // block either way.
        if (!nodes_.WalkTo(target)) return;
    }
    // OnDirChange fires even when the path is unchanged, but the file list is not told here.
    if (selectedPath_ != target) selectedPath_ = target;
    if (OnDirChange) OnDirChange(this, selectedPath_);
}

bool TQfDirTree21::CanEdit(TTreeNode* node)
{
    // The root and drive nodes can never be edited, nor can any node while the tree is read-only
    // or a walk runs.
    if (!node->Parent() || node->Level() < 2 || ReadOnly() || walking_) return false;
    return TCustomTreeView::CanEdit(node);
}

void TQfDirTree21::SelectAndFollow(TTreeNode* node)
{
    SetSelected(node);
    selectedPath_ = !node    ? std::string()
        : node->Level() == 0 ? kDrivesPath
                             : GetPathFromNode(node);
}

void TQfDirTree21::Edit(TTreeNode* node, std::string text, bool cancelled)
{
    if (!node || node->Level() < 2) return;
    const TExplorerTexts& t = ExplorerTexts();
    // A cancelled edit, an empty name or a name with forbidden characters ends the edit; the error
    // box shows only for non-empty text. Every exit clears justCreated_, so it covers a single
    // edit.
    if (cancelled || text.empty() || qf::HasAnyChar(qf::kForbiddenNameChars, text)) {
        qf::StopBeep();
        if (!text.empty()) qf::ErrorBox(t.InvalidDirName + "\r" + text);
        justCreated_ = false;
        return;
    }
    // With the trailing '/' removed, the new path is the old folder's parent part followed by the
    // new name.
    const std::string oldPath = qf::DelSlash(GetPathFromNode(node));
    if (oldPath.empty() || text == node->Text()) {
        justCreated_ = false;
        return;
    }
    THourGlass wait;
    const std::string newPath = qf::FolderOf(oldPath) + text;
    // A folder just made by AddNewNode is renamed without the question.
    if (!justCreated_) {
        const std::string question = t.RenameQuestion + "\r\r    " + t.FromLabel + node->Text() +
            "\r    " + t.ToLabel + text;
        if (Application()->MessageBox(question, "Confirm", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            justCreated_ = false;
            return;
        }
    }
    justCreated_ = false;
    // If the rename fails, the node keeps its old text.
    if (!qf::ShellFileOperation(FO_RENAME, {oldPath}, newPath).Ok) return;
    node->SetText(text);
    // The old children carry the old path, so they are dropped. The node is only marked as
    // possibly holding subfolders, which load again on expansion.
    node->DeleteChildren();
    node->SetHasChildren(MayHoldSubFolders(newPath));
    TTreeNode* parent = node->Parent();
    // The selection moves to the parent, whose path the rename leaves as it was.
    SelectAndFollow(parent);
    TellFileList(selectedPath_);
}

bool TQfDirTree21::AddNewNode(TTreeNode* node, std::string name)
{
    if (!node) node = Selected();
    if (!node) return false;
    const TExplorerTexts& t = ExplorerTexts();
    // The root stands for the computer, not a folder, so nothing can be created under it.
    if (node->Level() == 0) {
        qf::ErrorBox(t.ErrorPrefix + t.CannotAddDrives);
        return false;
    }
    // Worked before name is filled: passing the default name explicitly still opens the editor,
    // but it leaves justCreated_ unset, so the rename asks.
    const bool defaultName = name.empty() || name == t.NewFolderName;
    if (name.empty()) {
        name = t.NewFolderName;
        justCreated_ = true;
    }
    const std::string path = GetPathFromNode(node);
    if (path.empty()) return false;
    const std::string folder = qf::AddSlash(path) + name;
    if (qf::HasAnyChar(qf::kForbiddenNameChars, name)) {
        qf::StopBeep();
        qf::ErrorBox(t.InvalidChars);
        justCreated_ = false;
        return false;
    }
    bool created = false;
    {
        TUpdateBracket bracket(Items());
        created = ::mkdir(folder.c_str(), 0777) == 0;
        if (created) {
            // After creation the tree is rebuilt and walks to the new folder: "/data" plus the
            // default name opens "/data/<name>/".
            ReLoad();
            OpenPath(folder + "/");
        }
    }
    // The editor opens only after the bracket has closed.
    if (created && defaultName && Selected()) Selected()->EditText();
    if (!created) justCreated_ = false;
    return created;
}

bool TQfDirTree21::DeleteFolder(TTreeNode* node)
{
    // The root and drives (levels 0 and 1) are never deleted.
    if (!node || node->Level() <= 1) return false;
    const std::string path = qf::DelSlash(GetPathFromNode(node));
    if (!FolderExists(path)) {
        qf::StopBeep();
        qf::ErrorBox(path + ExplorerTexts().NotFound);
        return false;
    }
    if (!qf::ConfirmTrash({path})) return false;
    THourGlass wait;
    if (!qf::ShellFileOperation(FO_DELETE, {path}, "").Ok) return false;
    TTreeNode* parent = node->Parent();
    // The node goes only after the delete has succeeded.
    node->Delete();
    SelectAndFollow(parent);
    TellFileList(selectedPath_);
    return true;
}

void TQfDirTree21::MarkForPaste(TPasteOperation operation)
{
    // Only folders below drive level can be cut or copied; any other selection clears a pending
    // paste.
    if (Selected() && !selectedPath_.empty() && Selected()->Level() > 1) {
        pasteSource_ = qf::DelSlash(selectedPath_);
        pasteOperation_ = operation;
    } else {
        pasteSource_.clear();
        pasteOperation_ = TPasteOperation::None;
    }
}

bool TQfDirTree21::PasteFolder()
{
    // The mark is used up before any check, so every paste attempt clears it, whether or not it
    // succeeds.
    const TPasteOperation op = pasteOperation_;
    const std::string source = pasteSource_;
    pasteOperation_ = TPasteOperation::None;
    pasteSource_.clear();
    if (!Selected() || selectedPath_.empty() || selectedPath_ == kDrivesPath || source.empty() ||
        op == TPasteOperation::None)
        return false;
    const std::string destination = qf::AddSlash(selectedPath_);
    const TFileOpResult r = qf::ShellFileOperation(
        op == TPasteOperation::Move ? FO_MOVE : FO_COPY, {source}, destination, true);
    if (!r.Ok) {
        qf::ErrorBox(ExplorerTexts().OperationFailed + (r.Error.empty() ? "" : "\r" + r.Error));
        return false;
    }
    // The tree is rebuilt so that it shows the moved or copied folder, then opens the destination.
    ReLoad();
    OpenPath(destination);
    return true;
}
