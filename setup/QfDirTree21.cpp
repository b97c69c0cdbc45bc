#include "setup/QfDirTree21.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/ui/Forms.h"
#include "setup/ExplorerHelpers.h"
#include "setup/Icons.h"
#include "setup/QfDirTree21PopUp.h"

namespace {

// Restores the cursor on every way out.
struct THourGlass {
    TCursor saved = Screen()->Cursor();
    THourGlass() { Screen()->SetCursor(crHourGlass); }
    ~THourGlass() { Screen()->SetCursor(saved); }
};

struct TUpdateBracket {
    TTreeNodes& nodes;
    explicit TUpdateBracket(TTreeNodes& n) : nodes(n) { nodes.BeginUpdate(); }
    ~TUpdateBracket() { nodes.EndUpdate(); }
};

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

// The sub-folder names of a folder, at most `limit` of them; empty when it cannot be read.
// Symbolic links are not followed, so a link loop never grows the tree by itself.
std::vector<std::string> SubFolders(const std::string& dir, size_t limit = SIZE_MAX)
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

}  // namespace

TQfDirTree21::TQfDirTree21(TComponent* owner) : TCustomTreeView(owner)
{
    SetBounds(Left(), Top(), 180, 120);
    SetImages(&SmallIcons());
    SetLanguage(lnEnglish);
    OnExpanding = [this](TObject*, TTreeNode* node, bool& allow) { LoadChildren(node, allow); };
    SetReadOnly(false);
    SetSortType(stNone);
    SetHideSelection(false);
}

TQfDirTree21::~TQfDirTree21()
{
    SetPopupMenu(nullptr);  // the menu goes before the control's own parts
    Items().Clear();
    if (popup_) popup_->SetTree(nullptr);
}

void TQfDirTree21::Loaded()
{
    TCustomTreeView::Loaded();
    ReLoad();
    if (TTreeNode* root = Items().GetFirstNode()) root->Expand(false);
}

void TQfDirTree21::Notification(TComponent* component, TOperation operation)
{
    TCustomTreeView::Notification(component, operation);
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

void TQfDirTree21::AddRootNode()
{
    TUpdateBracket bracket(Items());
    Items().Clear();
    drives_.clear();
    TTreeNode* root = Items().Add("Computer");
    root->SetImageIndex(iiComputer);
    root->SetSelectedIndex(iiComputer);
}

void TQfDirTree21::AddDrives()
{
    TTreeNode* root = Items().GetFirstNode();
    if (!root) return;
    TUpdateBracket bracket(Items());
    for (const TDrive& d : ListDrives()) {
        drives_.push_back(std::make_unique<TDrive>(d));
        TTreeNode* node = Items().AddChild(root, DriveCaption(d));
        node->Data = drives_.back().get();
        node->SetHasChildren(true);
        node->SetImageIndex(DriveIcon(d.Kind));
        node->SetSelectedIndex(DriveIcon(d.Kind));
    }
}

const TDrive* TQfDirTree21::DriveOfNode(const TTreeNode* node) const
{
    return node && node->Level() == 1 ? static_cast<const TDrive*>(node->Data) : nullptr;
}

void TQfDirTree21::AddSubFolders(const std::string& path, TTreeNode* node)
{
    const std::string dir = qf::AddSlash(path);
    // Remote folders are not probed: each probe would be a round trip.
    const TTreeNode* driveNode = node;
    while (driveNode && driveNode->Level() > 1) driveNode = driveNode->Parent();
    const TDrive* drive = DriveOfNode(driveNode);
    const bool remote = drive && drive->Kind == DRIVE_REMOTE;
    TUpdateBracket bracket(Items());
    for (const std::string& name : SubFolders(dir)) {
        TTreeNode* child = Items().AddChild(node, name);
        child->SetImageIndex(iiFolder);
        child->SetSelectedIndex(iiFolderOpen);
        child->SetHasChildren(remote || !SubFolders(dir + name, 1).empty());
    }
}

void TQfDirTree21::LoadChildren(TTreeNode* node, bool& allow)
{
    allow = true;
    if (node->GetFirstChild()) return;
    THourGlass wait;
    const std::string path = GetPathFromNode(node);
    node->SetHasChildren(false);
    if (node->Level() == 0) return;
    AddSubFolders(path, node);
    node->AlphaSort();
}

std::string TQfDirTree21::GetPathFromNode(const TTreeNode* node) const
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
        if (auto* c = dynamic_cast<TComponent*>(fileList_)) c->FreeNotification(this);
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
    SetPopupMenu(value ? popup_ : nullptr);
}

void TQfDirTree21::SetLanguage(TLanguage language)
{
    language = ResolveLanguage(language, UserDefaultLanguageId());
    if (language == language_) return;
    language_ = language;
    LoadTreeTexts(language);
    BuildPopup();
}

void TQfDirTree21::BuildPopup()
{
    if (PopupMenu() == popup_) SetPopupMenu(nullptr);
    popupOwner_ = std::make_unique<TQfDirTree21PopUp>(this);
    popup_ = popupOwner_.get();
    popup_->Build(language_);
    popUpMenuEnabled_ = true;
    SetPopupMenu(popup_);
}

void TQfDirTree21::SelectionMoved(TTreeNode* node)
{
    if (node->Level() == 0 && !node->GetFirstChild()) AddDrives();
    selectedPath_ = node->Level() == 0 ? kDrivesPath : GetPathFromNode(node);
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
    if (!(GetHitTestInfoAt(x, y) & htOnItem)) return;
    TTreeNode* node = GetNodeAt(x, y);
    if (!node) return;
    SetSelected(node);
    SelectionMoved(node);
}

void TQfDirTree21::KeyUp(uint16_t& key, TShiftState shift)
{
    TCustomTreeView::KeyUp(key, shift);
    if (key >= VK_LEFT && key <= VK_DOWN) {
        if (TTreeNode* node = Selected()) SelectionMoved(node);
    } else if (key == VK_F5) {
        const std::string path = selectedPath_;
        ReLoad();
        OpenPath(path);
    }
}

void TQfDirTree21::OpenPath(const std::string& path)
{
    if (path.size() <= 1 && path != "/") return;
    if (!FolderExists(path)) return;
    const std::string target = qf::AddSlash(path);
    {
        TUpdateBracket bracket(Items());
        TTreeNode* root = Items().GetFirstNode();
        if (!root) return;
        if (!root->GetFirstChild()) AddDrives();
        if (root->Expanded()) root->Collapse(true);
        // The drive with the longest mount path holding the target, then each name.
        std::vector<TDrive> drives;
        for (const auto& d : drives_) drives.push_back(*d);
        const TDrive* drive = DriveOfPath(drives, target);
        if (!drive) return;
        TTreeNode* node = nullptr;
        for (TTreeNode* c = root->GetFirstChild(); c; c = c->GetNextSibling())
            if (DriveOfNode(c) && DriveOfNode(c)->Path == drive->Path) node = c;
        if (!node) return;
        SetSelected(node);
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
            if (!match) return;
            node = match;
            SetSelected(node);
            node->Expand(false);
        }
    }
    if (selectedPath_ != target) selectedPath_ = target;
    if (OnDirChange) OnDirChange(this, selectedPath_);
}

bool TQfDirTree21::CanEdit(TTreeNode* node)
{
    if (!node->Parent() || node->Level() < 2 || ReadOnly()) return false;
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
    if (cancelled || text.empty() || qf::HasAnyChar(qf::kForbiddenNameChars, text)) {
        qf::StopBeep();
        if (!text.empty()) qf::ErrorBox(t.InvalidDirName + "\r" + text);
        justCreated_ = false;
        return;
    }
    const std::string oldPath = qf::DelSlash(GetPathFromNode(node));
    if (oldPath.empty() || text == node->Text()) {
        justCreated_ = false;
        return;
    }
    THourGlass wait;
    const std::string newPath = qf::FolderOf(oldPath) + text;
    if (!justCreated_) {
        const std::string question = t.RenameQuestion + "\r\r    " + t.FromLabel + node->Text() +
            "\r    " + t.ToLabel + text;
        if (Application()->MessageBox(question, "Confirm", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            justCreated_ = false;
            return;
        }
    }
    justCreated_ = false;
    if (!qf::ShellFileOperation(FO_RENAME, {oldPath}, newPath).Ok) return;
    node->SetText(text);
    node->DeleteChildren();
    node->SetHasChildren(!SubFolders(newPath, 1).empty());
    TTreeNode* parent = node->Parent();
    SelectAndFollow(parent);
    TellFileList(selectedPath_);
}

bool TQfDirTree21::AddNewNode(TTreeNode* node, std::string name)
{
    if (!node) node = Selected();
    if (!node) return false;
    const TExplorerTexts& t = ExplorerTexts();
    if (node->Level() == 0) {
        qf::ErrorBox(t.ErrorPrefix + t.CannotAddDrives);
        return false;
    }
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
            ReLoad();
            OpenPath(folder + "/");
        }
    }
    if (created && defaultName && Selected()) Selected()->EditText();
    if (!created) justCreated_ = false;
    return created;
}

bool TQfDirTree21::DeleteFolder(TTreeNode* node)
{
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
    node->Delete();
    SelectAndFollow(parent);
    TellFileList(selectedPath_);
    return true;
}

void TQfDirTree21::MarkForPaste(TPasteOperation operation)
{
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
    ReLoad();
    OpenPath(destination);
    return true;
}
