// The file list's commands and keys: open, go up, view, rename, delete, cut, copy,
// paste, new folder and the send-to targets.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <stdexcept>

#include "platform/core/StrUtils.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Clipboard.h"
#include "setup/Drives.h"
#include "setup/ExplorerDialogs.h"
#include "setup/ExplorerHelpers.h"
#include "setup/QfDirTree21.h"
#include "setup/QfDirTreeCombo28.h"
#include "setup/QfFilelistView28.h"
#include "setup/RtfText.h"

namespace {

// Files larger than these are not put on the clipboard.
constexpr size_t kMaxClipboardText = 16 << 20;
// Bitmaps get the larger limit because SendToClipboardAsContents decodes them into a picture;
// every other file is read against the text limit.
constexpr size_t kMaxClipboardPicture = 256 << 20;

// Uses lstat, so a dangling symbolic link also counts as taken, which NewFolder relies on when it
// picks a free name.
bool Exists(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// Matches the extension, dot included, without regard to case: ".txt" gives "NotePad" and ".Rtf"
// gives "Write"; any other extension, or none, gives an empty name.
std::string TQfFilelistView28::ViewerFor(const std::string& extension)
{
    static const char* const kText[] = {
        ".C", ".CPP", ".DPK", ".DPR", ".H", ".INF", ".INI", ".PAS", ".PRG", ".TXT"};
    static const char* const kWrite[] = {".DOC", ".RTF", ".WRI"};
    static const char* const kPaint[] = {".BMP", ".GIF", ".JPG"};
    const std::string ext = UpperCase(extension);
    for (const char* e : kText)
        if (ext == e) return "NotePad";
    for (const char* e : kWrite)
        if (ext == e) return "Write";
    for (const char* e : kPaint)
        if (ext == e) return "PBrush";
    return {};
}

void TQfFilelistView28::OpenSelected()
{
    TListItem* item = Selected();
    if (!item) return;
    const TFileEntry& entry = EntryOf(item);
    const std::string path = PathOf(item);
    // Parent rows go up, files open with the desktop's opener in their own folder, and drives and
    // folders become the listed folder.
    switch (entry.Kind) {
    case TFileEntry::TKind::Parent:
        GoUp();
        return;
    case TFileEntry::TKind::File:
        qf::ShellExecuteOpen("Open", path, "", qf::FolderOf(path));
        return;
    case TFileEntry::TKind::Drive:
        // A removable drive that is not ready stops here; any other drive falls through and is
        // entered like a folder.
        for (const TDrive& d : ListDrives())
            if (d.Path == path && d.Kind == DRIVE_REMOVABLE && !qf::CheckDriveReady(path, true))
                return;
        [[fallthrough]];
    case TFileEntry::TKind::Dir: {
        // The trailing slash matches the form SetDirectory stores, and the tree follows without
        // being rebuilt.
        const std::string target = qf::AddSlash(path);
        SetDirectory(target);
        FollowInTree(target, false);
        return;
    }
    }
}

void TQfFilelistView28::GoUp()
{
    // The drives view has nothing above it; at a drive's root the list goes to the drives view and
    // the tree is left as it is.
    if (InDrivesView()) return;
    for (const TDrive& d : ListDrives()) {
        if (d.Path == directory_) {
            SetDirectory(kDrivesPath);
            return;
        }
    }
    // The slash is dropped so the parent is taken of the folder itself, and left is kept to select
    // the folder just left among the parent's rows.
    const std::string left = qf::DelSlash(directory_);
    const std::string parent = qf::FolderOf(left);
    // An empty parent means there is nothing higher, so the list stays where it is.
    if (parent.empty()) return;
    SetDirectory(parent);
    FollowInTree(parent, false);
    for (int i = 0; i < Items().Count(); ++i) {
        TListItem* item = Items().Item(i);
        if (PathOf(item) == left) {
            ClearSelection();
            item->SetSelected(true);
            SetItemFocused(item);
            break;
        }
    }
}

void TQfFilelistView28::ViewSelected()
{
    TListItem* item = Selected();
    // Only file rows are viewed, and only when ViewerFor knows their extension; anything else is
    // ignored without a message.
    if (!item || EntryOf(item).Kind != TFileEntry::TKind::File) return;
    const std::string path = PathOf(item);
    // The desktop's opener stands for the viewer programs.
    if (!ViewerFor(qf::ExtensionOf(path)).empty())
        qf::ShellExecuteOpen("Open", path, "", qf::FolderOf(path));
}

void TQfFilelistView28::RenameSelected()
{
    TListItem* item = Selected();
    if (!item || TreeWalking()) return;
    const auto kind = EntryOf(item).Kind;
    if (kind != TFileEntry::TKind::File && kind != TFileEntry::TKind::Dir) {
        qf::StopBeep();
        return;
    }
    // SubItem(3) is the attribute text AddEntries writes, "R" for a read-only entry.
    if (ReadOnly() || item->SubItem(3) == "R") {
        qf::WarningBox(ExplorerTexts().IsReadOnly);
        return;
    }
    // The old path is stored before editing starts, because Edit builds the new path from it and
    // does nothing while it is empty.
    editPath_ = PathOf(item);
    item->EditCaption();
}

bool TQfFilelistView28::CanEdit(TListItem* item)
{
    if (ReadOnly() || TreeWalking()) return false;
    const auto kind = EntryOf(item).Kind;
    if (kind != TFileEntry::TKind::File && kind != TFileEntry::TKind::Dir) return false;
    // Edits started by a click also pass here, so editPath_ is set for them as well.
    editPath_ = PathOf(item);
    return TCustomListView::CanEdit(item);
}

void TQfFilelistView28::Edit(TListItem* item, std::string text, bool cancelled)
{
    TCustomListView::Edit(item, text, cancelled);
    // The base call runs first; a cancelled or empty edit, or one with no stored path, changes
    // nothing on disk.
    if (cancelled || text.empty() || editPath_.empty()) return;
    const std::string oldPath = editPath_;
    // Clearing it means a later Edit without a new CanEdit or RenameSelected does nothing.
    editPath_.clear();
    const bool folder = EntryOf(item).Kind == TFileEntry::TKind::Dir;
    // Only the last part changes: "/a/b.txt" edited to "c.txt" gives "/a/c.txt".
    const std::string newPath = qf::FolderOf(oldPath) + text;
    if (newPath == oldPath) return;
    const TCursor saved = Screen()->Cursor();
    Screen()->SetCursor(crHourGlass);
    // A name with a slash would point into another folder, so it is refused with an error box.
    if (text.find('/') != std::string::npos) {
        qf::StopBeep();
        qf::ErrorBox(ExplorerTexts().ErrorPrefix + text);
    } else if (!qf::CheckNameExists(newPath)) {
        qf::ShellFileOperation(FO_RENAME, {oldPath}, newPath);
    }
    Reload();
    // A renamed folder changes the tree, so the tree, preferred here over the combo, is reloaded
    // and reopened at the listed folder.
    if (folder) {
        if (dirTree_) {
            dirTree_->ReLoad();
            dirTree_->OpenPath(directory_);
        } else if (dirTreeCombo_) {
            dirTreeCombo_->Rebuild();
            dirTreeCombo_->OpenPath(directory_);
        }
    }
    Screen()->SetCursor(saved);
}

void TQfFilelistView28::DeleteSelected()
{
    // EnterFolder fails in the drives view or when the folder cannot be entered, which stops the
    // delete before any question is asked.
    if (TreeWalking() || !EnterFolder()) return;
    std::vector<std::string> paths;
    for (TListItem* item : SelectedEntries()) paths.push_back(PathOf(item));
    if (paths.empty() || !qf::ConfirmTrash(paths)) return;
    const TCursor saved = Screen()->Cursor();
    Screen()->SetCursor(crHourGlass);
    qf::ShellFileOperation(FO_DELETE, paths, "");
    Reload();
    // Cut or copied paths may be among the deleted ones, so the list's clipboard is dropped, and
    // the tree is rebuilt in case folders went.
    clipboard_.clear();
    FollowInTree(directory_, true);
    Screen()->SetCursor(saved);
}

void TQfFilelistView28::CutOrCopy(bool cut)
{
    // Only the paths and the cut flag are kept; nothing is copied or moved until Paste.
    clipboard_.clear();
    for (TListItem* item : SelectedEntries()) clipboard_.push_back(PathOf(item));
    clipboardMove_ = cut;
}

void TQfFilelistView28::Paste()
{
    if (TreeWalking() || !EnterFolder()) return;
    if (clipboard_.empty()) {
        qf::WarningBox(ExplorerTexts().NoFileSelected);
        return;
    }
    // Each path is copied or moved on its own and the first failure stops the rest; the clipboard
    // is emptied afterwards, so a copy pastes once.
    const std::vector<std::string> paths = clipboard_;
    for (const std::string& path : paths) {
        const TFileOpResult r = qf::ShellFileOperation(
            clipboardMove_ ? FO_MOVE : FO_COPY, {path}, qf::AddSlash(directory_));
        if (!r.Ok) break;
    }
    Reload();
    clipboard_.clear();
    FollowInTree(directory_, true);
}

void TQfFilelistView28::NewFolder()
{
    if (InDrivesView() || TreeWalking()) return;
    const std::string base = qf::JoinPath(directory_, ExplorerTexts().NewFolderName);
    std::string path = base;
    // If base is taken the next try is base(2), then base(3), until a name is free.
    for (int n = 2; Exists(path); ++n) path = base + "(" + std::to_string(n) + ")";
    // The mode is limited by the process's umask; a failure shows the folder's name with the
    // system's error text.
    if (::mkdir(path.c_str(), 0777) != 0) {
        qf::ErrorBox(ExplorerTexts().ErrorPrefix + qf::NameOf(path) + ": " + std::strerror(errno));
        return;
    }
    Reload();
    // The new row is selected and its caption opened for editing, so the folder can be named at
    // once.
    for (int i = 0; i < Items().Count(); ++i) {
        TListItem* item = Items().Item(i);
        if (PathOf(item) != path) continue;
        ClearSelection();
        item->SetSelected(true);
        SetItemFocused(item);
        item->EditCaption();
        break;
    }
    // The tree is rebuilt so the new folder appears in it, then opened at that folder.
    if (dirTreeCombo_ || dirTree_) FollowInTree(path, true);
}

void TQfFilelistView28::SendToFolder(const std::string& folder)
{
    // Nothing is sent from the drives view or to an empty folder name; each entry is copied on its
    // own and the first failure stops the rest.
    if (!EnterFolder() || folder.empty()) return;
    for (TListItem* item : SelectedEntries()) {
        const TFileOpResult r =
            qf::ShellFileOperation(FO_COPY, {PathOf(item)}, qf::AddSlash(folder));
        if (!r.Ok) break;
    }
}

void TQfFilelistView28::SendToAnyFolder()
{
    if (SelectedEntries().empty()) return;
    // With an empty result nothing is sent.
    const std::string folder = SendToAnyFolderDialog("");
    if (!folder.empty()) SendToFolder(qf::AddSlash(folder));
}

void TQfFilelistView28::SendToClipboardAsContents()
{
    const std::vector<TListItem*> items = SelectedEntries();
    // Works on exactly one selected file; any other selection does nothing.
    if (items.size() != 1 || EntryOf(items[0]).Kind != TFileEntry::TKind::File) return;
    const std::string path = PathOf(items[0]);
    const std::string ext = UpperCase(qf::ExtensionOf(path));
    std::string bytes;
    TClipboardContents contents;
    // A failed read throws, so it reaches the same error box as a bitmap that fails to decode.
    try {
        if (!ReadFileToString(
                path, bytes, ext == ".BMP" ? kMaxClipboardPicture : kMaxClipboardText))
            throw std::runtime_error("unreadable");
        if (ext == ".BMP") {
            contents.image =
                DecodeBmp(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        } else if (ext == ".RTF" && LooksLikeRtf(bytes)) {
            contents.text = RtfPlainText(bytes);
            contents.richText = std::move(bytes);
        } else {
            // Records of the service are often in code page 949; the clipboard takes UTF-8.
            contents.text = UndeclaredTextIsCp949(bytes) ? Cp949ToUtf8(bytes) : std::move(bytes);
        }
    } catch (const std::exception&) {
        // Unreadable, too large, or not the picture its name says.
        qf::ErrorBox(ExplorerTexts().CannotPrefix + "copy" + ExplorerTexts().FileWord + path);
        return;
    }
    Clipboard()->SetContents(contents);
}

void TQfFilelistView28::SendToClipboardAsFileNames()
{
    std::string text;
    // Full paths of every selected row but the parent row, joined with CRLF; with none the
    // clipboard is left alone.
    for (TListItem* i = Selected(); i; i = GetNextSelected(i)) {
        if (EntryOf(i).Kind == TFileEntry::TKind::Parent) continue;
        if (!text.empty()) text += "\r\n";
        text += PathOf(i);
    }
    if (!text.empty()) Clipboard()->SetAsText(text);
}

void TQfFilelistView28::SendToDesktop()
{
    const std::vector<TListItem*> items = SelectedEntries();
    if (items.empty()) {
        qf::ErrorBox(ExplorerTexts().NoFileSelected);
        return;
    }
    // Each entry gets a symbolic link on the desktop named after it; the first failure, such as a
    // name already taken there, shows one error and stops the rest.
    const std::string desktop = SpecialFolderPath(TSpecialFolder::Desktop);
    for (TListItem* item : items) {
        const std::string target = PathOf(item);
        const std::string link = qf::JoinPath(desktop, qf::NameOf(target));
        if (!ForceDirectories(desktop) || ::symlink(target.c_str(), link.c_str()) != 0) {
            qf::ErrorBox(ExplorerTexts().ShortcutSaveFailed);
            return;
        }
    }
}

void TQfFilelistView28::KeyDown(uint16_t& key, TShiftState shift)
{
    // ctrl means Ctrl alone; plain means no modifier and no caption being edited, so Delete,
    // Backspace and Enter reach the editor instead of acting on files.
    const bool ctrl = (shift & ssCtrl) && !(shift & (ssAlt | ssShift));
    const bool plain = !(shift & (ssCtrl | ssAlt | ssShift)) && !IsEditing();
    const bool any = Selected() != nullptr;
    if (ctrl) {
        switch (key) {
        case 'A':
            SelectAll();
            break;
        case 'C':
            if (any) CutOrCopy(false);
            break;
        case 'X':
            if (any) CutOrCopy(true);
            break;
        case 'V':
            // Paste runs only with something cut or copied, so the keyboard never brings up its
            // empty-clipboard warning.
            if (!clipboard_.empty()) Paste();
            break;
        case 'F':
            if (any) ViewSelected();
            break;
        case 'N':
            NewFolder();
            break;
        case 'O':
            if (any) OpenSelected();
            break;
        default:
            break;
        }
    } else if (plain) {
        switch (key) {
        case VK_BACK:
            GoUp();
            break;
        case VK_RETURN:
            if (any) OpenSelected();
            break;
        case VK_ESCAPE:
            if (dirTreeCombo_) dirTreeCombo_->SetDroppedDown(false);
            break;
        case VK_DELETE:
            if (any) DeleteSelected();
            break;
        case VK_F2:
            if (any) RenameSelected();
            break;
        case VK_F4:
            if (dirTreeCombo_) dirTreeCombo_->ToggleDropDown();
            break;
        case VK_F5:
            Reload();
            break;
        default:
            break;
        }
    }
    // The base handler runs for every key, after any command.
    TCustomListView::KeyDown(key, shift);
}

void TQfFilelistView28::KeyUp(uint16_t& key, TShiftState shift)
{
    TCustomListView::KeyUp(key, shift);
    // Arrow keys move the selection without a click, so Click is called to store the new path and
    // fire OnItemChange.
    if (key == VK_UP || key == VK_DOWN) Click();
}
