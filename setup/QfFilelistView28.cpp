/*
 * Fills a list view with the entries of one folder, or with the drives when the folder is the
 * drives path, and sorts it by a clicked column. Each row's Data points at a TFileEntry owned by
 * entries_, so Reload clears items and entries together and rebuilds both; folder rows keep size,
 * type, time, attributes, full path and a kind tag in their sub-items. Setters such as
 * SetDirectory, SetMask, SetFileType and SetShowFolders store a changed value and call Reload. A
 * linked folder tree or folder combo follows the list through FollowInTree, and Notification
 * clears the list's pointer to one that is removed. SetLanguage rebuilds the column captions and
 * the pop-up menu.
 */
#include "setup/QfFilelistView28.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "platform/core/StrUtils.h"
#include "platform/core/DateTime.h"
#include "platform/graphics/Canvas.h"
#include "platform/sys/FolderListing.h"
#include "setup/Drives.h"
#include "setup/ExplorerHelpers.h"
#include "setup/Icons.h"
#include "setup/QfDirTree21.h"
#include "setup/QfDirTreeCombo28.h"
#include "setup/QfFilelistView28PopUp.h"

namespace {

// Rows: English, French, German, Spanish, Portuguese.
const char* const kFolderCaptions[5][5] = {
    {"Name", "Size", "Type", "Modified", "Attr"},
    {"이름", "크기", "타입", "수정날짜", "Attributs"},
    {"Dateiname", "Größe", "Typ", "Geändert", "Attr"},
    {"Nombre", "Tamaño", "Tipo", "Modificado", "Atrib"},
    {"Nome", "Tamanho", "Tipo", "Modificado", "Atrib"},
};
// Same row layout as the folder captions, used while the list shows the drives.
const char* const kDriveCaptions[5][5] = {
    {"Name", "Type", "Disk Size", "Free Space", "Attr"},
    {"이름", "타입", "드라이브용량", "남은 용량", "Attributs"},
    {"Dateiname", "Typ", "Kapazität", "Freier Speicher", "Attr"},
    {"Nombre", "Tipo", "Tamaño", "Espacio libre", "Atrib"},
    {"Nome", "Tipo", "Tamanho", "Espaço livre", "Atrib"},
};
// Columns follow the drive kind; AddDrives clamps the kind to 0..6 before indexing.
const char* const kDriveTypes[5][7] = {
    {"Unknown", "Not exist", "Removable Disk", "Fixed Disk", "Network Disk", "CD-ROM Disk",
        "RAM Disk"},
    {"알지 못하는 드라이브", "존재하지 않는 드라이브", "제거할수 있는 드라이브", "고정 드라이브",
        "네트워크 드라이브", "CD-ROM", "RAM 드라이브"},
    {"Unbekannt", "Nicht vorhanden", "Wechseldatenträger", "Festplatte", "Netzlaufwerk",
        "CD-ROM-Laufwerk", "RAM-Laufwerk"},
    {"Desconocida", "No existe", "Disco extraíble", "Disco fijo", "Disco de red", "CD-ROM",
        "Disco RAM"},
    {"Desconhecida", "Não existe", "Disco removível", "Disco fixo", "Disco de rede", "CD-ROM",
        "Disco RAM"},
};

int LanguageRow(TLanguage language)
{
    // The system default uses row 0; any other language uses the row one below its value.
    return language == lnSysDefault ? 0 : static_cast<int>(language) - 1;
}

// "###,###,### Mb" of a kilobyte figure divided by 1000; "0 Mb" below 1.
std::string MbText(uint64_t kb)
{
    // Thousands are counted as 1000: 1234567 gives 1234, shown as "1,234 Mb".
    const uint64_t mb = kb / 1000;
    if (mb < 1) return "0 Mb";
    std::string digits = std::to_string(mb);
    // Commas go in from the right every three digits: "1234567" becomes "1234,567", then
    // "1,234,567".
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<size_t>(i), ",");
    return digits + " Mb";
}

std::shared_ptr<TBitmap> Arrow(bool up)
{
    // The fuchsia fill becomes transparent; four gray lines, each one pixel shorter at both ends,
    // form a triangle widest at the bottom for up and at the top for down.
    auto b = std::make_shared<TBitmap>(8, 7, pf24bit);
    TCanvas* c = b->Canvas();
    c->Brush().SetColor(clFuchsia);
    c->FillRect(TRect{0, 0, 8, 7});
    c->Pen().SetColor(clGrayText);
    for (int row = 0; row < 4; ++row) {
        const int y = up ? 5 - row : 1 + row;
        c->MoveTo(row, y);
        c->LineTo(8 - row, y);
    }
    b->SetTransparentMode(tmFixed);
    b->SetTransparentColor(clFuchsia);
    b->SetTransparent(true);
    return b;
}

// The shell's type name of an entry.
std::string TypeName(const std::string& name, bool folder)
{
    // Files show the extension upper-cased without its dot, so "a.txt" gives "TXT File", cut to 80
    // characters; names with no extension show "File".
    if (folder) return "File Folder";
    std::string ext = qf::ExtensionOf(name);
    if (ext.empty()) return "File";
    ext.erase(0, 1);
    for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return (ext + " File").substr(0, 80);
}

}  // namespace

TQfFilelistView28::TQfFilelistView28(TComponent* owner) : TCustomListView(owner)
{
    // Several rows can be selected, all keys come to KeyDown, and the columns start with the
    // folder captions.
    SetMultiSelect(true);
    SetWantAllKeys(true);
    SetReadOnly(false);
    SetHideSelection(false);
    SetSmallImages(&SmallIcons());
    arrowUp_ = Arrow(true);
    arrowDown_ = Arrow(false);
    SetDateFormat(df_Customize);
    SetTimeFormat(tfShortFormat);
    SetLanguage(lnEnglish);
    BuildColumns(false);
}

TQfFilelistView28::~TQfFilelistView28()
{
    // The tree is released only while it still points at this list, so another list attached since
    // is untouched.
    if (dirTree_ && dirTree_->FileList() == this) dirTree_->SetFileList(nullptr);
    SetPopupMenu(nullptr);
}

bool TQfFilelistView28::InDrivesView() const { return SameText(directory_, kDrivesPath); }

bool TQfFilelistView28::TreeWalking() const { return dirTree_ && dirTree_->Walking(); }

void TQfFilelistView28::Notification(TComponent* component, TOperation operation)
{
    TCustomListView::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == dirTree_) dirTree_ = nullptr;
    // Clearing the pointers on removal keeps later calls from reaching a freed tree or combo.
    if (component == reinterpret_cast<TComponent*>(dirTreeCombo_)) dirTreeCombo_ = nullptr;
}

void TQfFilelistView28::SetDirectory(const std::string& path)
{
    // An unchanged path does nothing; a path that is not an existing folder is ignored and the old
    // listing stays.
    if (path == directory_) return;
    // The drives path is stored as it is, with no stat and no slash.
    if (SameText(path, kDrivesPath)) {
        directory_ = path;
        Reload();
        return;
    }
    struct stat st { };
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    directory_ = qf::AddSlash(path);
    // The process's current folder follows the list, as relative names in it expect.
    if (::chdir(directory_.c_str()) != 0) { }
    Reload();
}

void TQfFilelistView28::SetMask(const std::string& mask)
{
    if (mask == mask_) return;
    mask_ = mask;
    Reload();
}

void TQfFilelistView28::SetFileType(TFileType type)
{
    if (type == fileType_) return;
    fileType_ = type;
    Reload();
}

void TQfFilelistView28::SetShowFolders(bool v)
{
    if (v == showFolders_) return;
    showFolders_ = v;
    Reload();
}

void TQfFilelistView28::SetParentDirCaption(const std::string& caption)
{
    // The caption is kept with one leading space; a change only in surrounding spaces or in case
    // is ignored.
    const std::string trimmed = Trim(caption);
    if (!SameText(trimmed, Trim(parentDirCaption_))) parentDirCaption_ = " " + trimmed;
}

void TQfFilelistView28::SetDateFormat(TDtFormat format)
{
    static const char* const kPatterns[] = {"MM/dd/yyyy", "MM/dd/yy", "dd/MM/yyyy", "dd/MM/yy",
        "dd.MM.yy", "dd-MM-yy", "yyyy-MM-dd", "yy-MM-dd", ShortDateFormat};
    dateFormat_ = format;
    // format indexes the table directly, so it must be one of its nine values; the last one is the
    // locale's short date.
    datePattern_ = kPatterns[format];
}

void TQfFilelistView28::SetTimeFormat(TTmFormat format)
{
    timeFormat_ = format;
    switch (format) {
    case tfLongFormat:
        timePattern_ = LongTimeFormat;
        break;
    case tfShortFormat:
        timePattern_ = ShortTimeFormat;
        break;
    case tfCustomize: {
        // The locale's time format cut before its first "t", with a 12-hour marker.
        const std::string locale = LongTimeFormat;
        // With no "t" in the pattern, find gives npos and the whole pattern is kept before the
        // marker.
        timePattern_ = locale.substr(0, locale.find('t')) + " AM/PM";
        break;
    }
    }
}

void TQfFilelistView28::SetPopUpMenuEnabled(bool v)
{
    if (v == popUpMenuEnabled_) return;
    popUpMenuEnabled_ = v;
    SetPopupMenu(v ? popup_.get() : nullptr);
    // Mouse capture is released when the menu is turned off.
    if (!v) SetMouseCapture(false);
}

void TQfFilelistView28::SetLanguage(TLanguage language)
{
    // The language is resolved against the user's default first, so a result equal to the current
    // language does nothing.
    language = ResolveLanguage(language, UserDefaultLanguageId());
    if (language == language_) return;
    language_ = language;
    LoadListTexts(language);
    // The list lets go of the old menu before it is replaced, then a new one is built and enabled;
    // the columns keep their current kind.
    SetPopupMenu(nullptr);
    popup_ = std::make_unique<TQfFilelistView28PopUp>(this);
    popup_->Build(language);
    popUpMenuEnabled_ = true;
    SetPopupMenu(popup_.get());
    BuildColumns(drivesColumns_);
}

void TQfFilelistView28::SetDirTree(TQfDirTree21* tree)
{
    if (dirTree_ && dirTree_->FileList() == this) dirTree_->SetFileList(nullptr);
    dirTree_ = tree;
    if (tree) {
        // FreeNotification makes the tree's removal reach Notification, which clears dirTree_.
        tree->FreeNotification(this);
        tree->SetFileList(this);
    }
}

void TQfFilelistView28::SetDirTreeCombo(TQfDirTreeCombo28* combo)
{
    if (dirTreeCombo_ && dirTreeCombo_->FileList() == this) dirTreeCombo_->SetFileList(nullptr);
    dirTreeCombo_ = combo;
    if (combo) {
        combo->FreeNotification(this);
        combo->SetFileList(this);
    }
}

int TQfFilelistView28::SelectedNumber() const
{
    // With nothing selected this counts every row.
    return SelCount() > 0 ? SelCount() : Items().Count();
}

uint64_t TQfFilelistView28::SelectedSize() const
{
    uint64_t total = 0;
    // Only file rows add their size in bytes; folders, drives and the parent row add nothing.
    for (TListItem* i = Selected(); i; i = GetNextSelected(i))
        if (EntryOf(i).Kind == TFileEntry::TKind::File) total += EntryOf(i).Size;
    return total;
}

uint64_t TQfFilelistView28::DriveFreeSpace() const
{
    // Kilobytes free on the listed folder's drive; 0 in the drives view.
    return InDrivesView() ? 0 : qf::GetDriveFreeKB(directory_);
}

const TFileEntry& TQfFilelistView28::EntryOf(const TListItem* item)
{
    // A null row or one without an entry gets an empty shared entry, so callers can read Kind
    // without checking.
    static const TFileEntry none;
    return item && item->Data ? *static_cast<const TFileEntry*>(item->Data) : none;
}

std::vector<TListItem*> TQfFilelistView28::SelectedEntries() const
{
    std::vector<TListItem*> out;
    for (TListItem* i = Selected(); i; i = GetNextSelected(i)) {
        const auto kind = EntryOf(i).Kind;
        // Only files and folders count; the parent row and drive rows are left out.
        if (kind == TFileEntry::TKind::File || kind == TFileEntry::TKind::Dir) out.push_back(i);
    }
    return out;
}

void TQfFilelistView28::BuildColumns(bool drives)
{
    drivesColumns_ = drives;
    const int row = LanguageRow(language_);
    std::vector<TListColumn> cols;
    if (drives) {
        // Drive columns have fixed widths; folder columns take theirs from colWidths_.
        const int widths[5] = {160, 110, 90, 90, 40};
        const TAlignment align[5] = {
            taLeftJustify, taLeftJustify, taRightJustify, taRightJustify, taLeftJustify};
        for (int i = 0; i < 5; ++i)
            cols.push_back({kDriveCaptions[row][i], widths[i], align[i], nullptr});
    } else {
        const TAlignment align[5] = {
            taLeftJustify, taRightJustify, taLeftJustify, taLeftJustify, taLeftJustify};
        for (int i = 0; i < 5; ++i)
            cols.push_back({kFolderCaptions[row][i], colWidths_[i], align[i], nullptr});
    }
    Columns() = std::move(cols);
    ColumnsChanged();
}

void TQfFilelistView28::Reload()
{
    const TCursor saved = Screen()->Cursor();
    Screen()->SetCursor(crHourGlass);
    // Items and entries_ are cleared together, because each item's Data points into entries_.
    Items().BeginUpdate();
    Items().Clear();
    entries_.clear();
    int listingError = 0;
    if (!InDrivesView()) {
        if (drivesColumns_) BuildColumns(false);
        columnClickEnabled_ = true;
        std::vector<std::string> seen;
        // Folders come first under "*", whatever the mask; seen is shared, so a name matched by
        // two mask parts is listed once.
        if (showFolders_) listingError = AddEntries(true, "*", seen);
        std::string mask = Trim(mask_);
        if (mask.empty()) mask = "*.*";
        // The mask is split at semicolons and each part trimmed: "*.txt; *.doc;" lists "*.txt"
        // then "*.doc", and the empty part after the last semicolon is skipped.
        size_t start = 0;
        while (start <= mask.size()) {
            const size_t semi = mask.find(';', start);
            const std::string part = Trim(
                mask.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
            if (!part.empty()) {
                const int error = AddEntries(false, part, seen);
                // Only the first listing error is kept, and it is shown after the cursor is
                // restored.
                if (!listingError) listingError = error;
            }
            if (semi == std::string::npos) break;
            start = semi + 1;
        }
    } else {
        AddDrives();
    }
    // A reload sorts by name; it keeps the order a column click on column 0 gives.
    reverse_ = true;
    // If column 0 already was the sort column, ColumnClick flips reverse_ to false; otherwise
    // column 0 becomes the sort column with reverse_ true. In the drives view it only clears the
    // arrows.
    ColumnClick(0);
    Items().EndUpdate();
    Screen()->SetCursor(saved);
    // Focus goes to the first row only when nothing is selected or focused.
    if (Items().Count() > 0 && SelCount() == 0 && !ItemFocused()) SetItemFocused(Items().Item(0));
    if (listingError) qf::FolderNotReadBox(directory_, listingError);
}

int TQfFilelistView28::AddEntries(
    bool folders, const std::string& pattern, std::vector<std::string>& seen)
{
    // "*.*" names every entry, as it did where extensions were always present.
    const std::string glob = pattern == "*.*" ? "*" : pattern;
    // already mirrors seen for fast lookups; both grow together, so later patterns skip names
    // taken here.
    std::unordered_set<std::string> already(seen.begin(), seen.end());
    auto take = [&](const std::string& name, const struct stat& st) {
        const bool isDir = S_ISDIR(st.st_mode);
        // Each pass takes one kind: folders on the folder pass, everything else on the file
        // passes.
        if (isDir != folders || already.count(name)) return;
        // Read-only means the owner's write bit is clear; hidden means a dot name other than "..".
        // Either is dropped unless fileType_ has its flag.
        const bool readOnly = !(st.st_mode & S_IWUSR);
        const bool hidden = name.size() > 1 && name[0] == '.' && name != "..";
        if ((readOnly && !(fileType_ & FileTypeOf(ftReadOnly))) ||
            (hidden && !(fileType_ & FileTypeOf(ftHidden))))
            return;
        already.insert(name);
        seen.push_back(name);
        auto entry = std::make_unique<TFileEntry>();
        entry->Kind = name == ".." ? TFileEntry::TKind::Parent
            : isDir                ? TFileEntry::TKind::Dir
                                   : TFileEntry::TKind::File;
        // Folders carry size 0; the time keeps the nanoseconds as a fraction of a second.
        entry->Size = isDir ? 0 : static_cast<uint64_t>(st.st_size);
        entry->Modified = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
        TListItem* item = Items().Add();
        item->Data = entry.get();
        if (name == "..") {
            item->SetCaption(parentDirCaption_);
            item->SetImageIndex(iiParent);
        } else {
            std::string caption = name;
            const std::string ext = qf::ExtensionOf(name);
            // With hideFileExt_ the extension is cut from file captions only: "notes.txt" shows
            // "notes".
            if (hideFileExt_ && !ext.empty() && !isDir) caption.resize(caption.size() - ext.size());
            item->SetCaption(caption);
            item->SetImageIndex(isDir ? iiFolder : iiFile);
        }
        std::string attrs = std::string(readOnly ? "R" : "") + (hidden ? "H" : "");
        char number[64];
        std::snprintf(number, sizeof number, "%.6f", entry->Modified);
        // Sort and RenameSelected read these sub-items by position: size, type, time, attributes,
        // full path, kind tag, time as a number.
        item->SubItems() = {qf::SizeText(entry->Size, isDir ? "dir" : "file"),
            TypeName(name, isDir),
            qf::FileTimeToText(st.st_mtim.tv_sec, datePattern_, timePattern_), attrs,
            name == ".." ? qf::FolderOf(directory_) : directory_ + name, isDir ? "dir" : "file",
            number};
        entries_.push_back(std::move(entry));
    };
    // The parent row is offered only on the folder pass, when enabled, and not at a drive root,
    // where GoUp leads to the drives view instead.
    if (folders && parentDirEnabled_) {
        const bool atDriveRoot = [this] {
            for (const TDrive& drive : ListDrives())
                if (drive.Path == directory_) return true;
            return false;
        }();
        // The folder the entry leads to, also when this one cannot be searched.
        struct stat st { };
        if (!atDriveRoot && ::stat(qf::FolderOf(directory_).c_str(), &st) == 0) take("..", st);
    }
    return VisitFolder(directory_, [&](const dirent& e, int dirFd) {
        // Names are matched against the pattern without regard to case.
        if (::fnmatch(glob.c_str(), e.d_name, FNM_CASEFOLD) != 0) return true;
        // The entry's kind from the listing spares a status call on the other pass.
        if ((e.d_type == DT_REG && folders) || (e.d_type == DT_DIR && !folders)) return true;
        struct stat st { };
        // The entry's target is read first; if that fails, as for a dangling link, the link itself
        // is read, and an entry neither call reads is skipped.
        if (::fstatat(dirFd, e.d_name, &st, 0) != 0 &&
            ::fstatat(dirFd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return true;
        take(e.d_name, st);
        return true;
    });
}

void TQfFilelistView28::AddDrives()
{
    // Drive rows use the drive columns and cannot be sorted by a click.
    BuildColumns(true);
    columnClickEnabled_ = false;
    const int row = LanguageRow(language_);
    for (const TDrive& drive : ListDrives()) {
        auto entry = std::make_unique<TFileEntry>();
        entry->Kind = TFileEntry::TKind::Drive;
        TListItem* item = Items().Add();
        item->Data = entry.get();
        item->SetCaption(DriveCaption(drive));
        item->SetImageIndex(DriveIcon(drive.Kind));
        // Removable and CD drives show "0 Mb" without their sizes being queried.
        const bool slow = drive.Kind == DRIVE_REMOVABLE || drive.Kind == DRIVE_CDROM;
        item->SubItems() = {kDriveTypes[row][std::clamp(static_cast<int>(drive.Kind), 0, 6)],
            slow ? "0 Mb" : MbText(qf::GetDriveSizeKB(drive.Path)),
            slow ? "0 Mb" : MbText(qf::GetDriveFreeKB(drive.Path)), "", drive.Path, "drv"};
        entries_.push_back(std::move(entry));
    }
}

void TQfFilelistView28::ColumnClick(int column)
{
    TCustomListView::ColumnClick(column);
    // With sorting off, only the arrows are cleared.
    if (!columnClickEnabled_) {
        ShowSortArrow();
        return;
    }
    // Clicking the sort column again flips the order; a new column starts with reverse_ true.
    if (column == sortColumn_) {
        reverse_ = !reverse_;
    } else {
        sortColumn_ = column;
        reverse_ = true;
    }
    Sort();
    ShowSortArrow();
}

void TQfFilelistView28::Sort()
{
    const int column = sortColumn_;
    const bool reverse = reverse_;
    CustomSort([column, reverse](const TListItem* a, const TListItem* b) {
        const TFileEntry& ea = EntryOf(a);
        const TFileEntry& eb = EntryOf(b);
        // Non-file rows (parent, folders, drives) come before files in either order.
        const bool parent =
            ea.Kind == TFileEntry::TKind::Parent || eb.Kind == TFileEntry::TKind::Parent;
        const bool da = ea.Kind != TFileEntry::TKind::File, db = eb.Kind != TFileEntry::TKind::File;
        int r = 0;
        if (da != db) return da ? -1 : 1;
        switch (column) {
        // Captions are compared upper-cased, so case does not decide the order.
        case fcName: {
            const std::string ua = UpperCase(a->Caption()), ub = UpperCase(b->Caption());
            r = ua < ub ? -1 : ua > ub ? 1 : 0;
            break;
        }
        case fcSize: {
            // The kilobytes shown, as the column reads.
            const uint64_t ka = ea.Kind == TFileEntry::TKind::File
                ? (ea.Size && ea.Size < 1024 ? 1 : ea.Size / 1024)
                : 0;
            const uint64_t kb = eb.Kind == TFileEntry::TKind::File
                ? (eb.Size && eb.Size < 1024 ? 1 : eb.Size / 1024)
                : 0;
            // E.g. 0 bytes gives 0, 500 bytes 1 and 3000 bytes 2, so files within one kilobyte
            // tie.
            r = ka < kb ? -1 : ka > kb ? 1 : 0;
            break;
        }
        case fcModified:
            r = ea.Modified < eb.Modified ? -1 : ea.Modified > eb.Modified ? 1 : 0;
            break;
        default:
            // Column 0 is the caption, so a column reads the sub-item one to its left: column 2
            // reads SubItem(1).
            r = CompareText(a->SubItem(column - 1), b->SubItem(column - 1));
            r = r < 0 ? -1 : r > 0 ? 1 : 0;
            break;
        }
        // reverse negates the result, except for any pair that includes the parent row.
        return reverse && !parent ? -r : r;
    });
}

void TQfFilelistView28::ShowSortArrow()
{
    auto& cols = Columns();
    // Only the sort column gets an arrow, the down one while reverse_ is set; with sorting off
    // none has one.
    for (size_t i = 0; i < cols.size(); ++i)
        cols[i].Bitmap = columnClickEnabled_ && static_cast<int>(i) == sortColumn_
            ? (reverse_ ? arrowDown_ : arrowUp_)
            : nullptr;
    ColumnsChanged();
}

void TQfFilelistView28::Click()
{
    TListItem* item = Selected();
    if (!item) return;
    // The path is stored and OnItemChange fired before the base Click runs.
    selectedItem_ = PathOf(item);
    if (OnItemChange) OnItemChange(this, selectedItem_);
    TCustomListView::Click();
}

void TQfFilelistView28::DblClick()
{
    TListItem* item = Selected();
    if (!item || item->Caption().empty()) return;
    // With dblClickToOpen_ any row opens as with Enter; otherwise only the parent row acts, and
    // the rest go to the base handler.
    if (dblClickToOpen_) {
        OpenSelected();
    } else if (EntryOf(item).Kind == TFileEntry::TKind::Parent) {
        GoUp();
    } else {
        TCustomListView::DblClick();
    }
}

bool TQfFilelistView28::EnterFolder() const
{
    // Moves the process into the listed folder before commands touch files; false in the drives
    // view or when chdir fails.
    return !InDrivesView() && ::chdir(directory_.c_str()) == 0;
}

void TQfFilelistView28::FollowInTree(const std::string& path, bool rebuild)
{
    // The combo takes precedence over the tree; with rebuild set, it is reloaded before the path
    // is opened.
    if (dirTreeCombo_) {
        if (rebuild) dirTreeCombo_->Rebuild();
        dirTreeCombo_->OpenPath(path);
    } else if (dirTree_) {
        if (rebuild) dirTree_->ReLoad();
        dirTree_->OpenPath(path);
    }
}
