#pragma once
// The file list of the explorer components: the drives ("Drives"), or the folders and
// files of one folder with their sizes, types, modification times and attributes, a
// " Parent" entry to go up, sorting by any column, file masks and attribute filters. It
// follows an attached folder tree or combo and moves them along when the user opens
// folders in it. Its commands (open, view, rename, delete, cut, copy, paste, new folder,
// send to) are reached through keys and its own context menu.
//
// Attributes: "R" an entry the owner may not write, "H" a name starting with '.'; the
// platform has no archive or system attribute.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ListView.h"
#include "setup/FolderFollower.h"
#include "setup/Language.h"

class TQfDirTree21;
class TQfDirTreeCombo28;
class TQfFilelistView28PopUp;

enum TFileAttr { ftReadOnly, ftHidden, ftSystem, ftArchive, ftNormal };
using TFileType = uint8_t;  // bits 1 << TFileAttr
inline constexpr TFileType FileTypeOf(TFileAttr a) { return static_cast<TFileType>(1u << a); }
inline constexpr TFileType kDefaultFileType =
    FileTypeOf(ftReadOnly) | FileTypeOf(ftHidden) | FileTypeOf(ftSystem) | FileTypeOf(ftArchive);

enum TDtFormat {
    df_MMddyyyy,
    df_MMddyy,
    df_ddMMyyyy,
    df_ddMMyy_GB,
    df_ddMMyy_DE,
    df_ddMMyy_IT,
    df_yyyyMMdd,
    df_yyMMdd,
    df_Customize
};
enum TTmFormat { tfLongFormat, tfShortFormat, tfCustomize };

enum TFileListColumn { fcName, fcSize, fcType, fcModified, fcAttr };

using TSelItemChangeEvent = std::function<void(TObject* sender, const std::string& item)>;

// What the list knows of each item beyond its texts (for sorting and commands).
struct TFileEntry {
    enum class TKind { Parent, Dir, File, Drive } Kind = TKind::File;
    uint64_t Size = 0;
    double Modified = 0;  // seconds since the epoch
};

class TQfFilelistView28 : public TCustomListView, public IFolderFollower {
public:
    explicit TQfFilelistView28(TComponent* owner);
    ~TQfFilelistView28() override;

    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& path) override;
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& mask);
    TFileType FileType() const { return fileType_; }
    void SetFileType(TFileType type);
    bool ShowFolders() const { return showFolders_; }
    void SetShowFolders(bool v);
    bool HideFileExt() const { return hideFileExt_; }
    void SetHideFileExt(bool v) { hideFileExt_ = v; }
    bool ParentDirEnabled() const { return parentDirEnabled_; }
    void SetParentDirEnabled(bool v) { parentDirEnabled_ = v; }
    const std::string& ParentDirCaption() const { return parentDirCaption_; }
    void SetParentDirCaption(const std::string& caption);
    TDtFormat DateFormat() const { return dateFormat_; }
    virtual void SetDateFormat(TDtFormat format);
    TTmFormat TimeFormat() const { return timeFormat_; }
    virtual void SetTimeFormat(TTmFormat format);
    int ColWidth(TFileListColumn column) const { return colWidths_[column]; }
    void SetColWidth(TFileListColumn column, int width) { colWidths_[column] = width; }
    bool DblClickToOpen() const { return dblClickToOpen_; }
    void SetDblClickToOpen(bool v) { dblClickToOpen_ = v; }
    bool PopUpMenuEnabled() const { return popUpMenuEnabled_; }
    void SetPopUpMenuEnabled(bool v);
    const std::string& SelectedItem() const { return selectedItem_; }
    void SetSelectedItem(const std::string& path) { selectedItem_ = path; }
    int SelectedNumber() const;
    uint64_t SelectedSize() const;
    // Free kilobytes of the file system holding Directory; 0 in the Drives view.
    uint64_t DriveFreeSpace() const;
    TQfDirTree21* DirTree() const { return dirTree_; }
    void SetDirTree(TQfDirTree21* tree);
    TQfDirTreeCombo28* DirTreeCombo() const { return dirTreeCombo_; }
    void SetDirTreeCombo(TQfDirTreeCombo28* combo);
    TLanguage Language() const { return language_; }
    void SetLanguage(TLanguage language);
    TQfFilelistView28PopUp* OwnPopup() const { return popup_.get(); }
    const std::string& About() const { return about_; }
    bool InDrivesView() const;
    // The attached tree runs a Tree Size walk: meanwhile the list changes no folder (new,
    // delete, rename, paste), as the tree itself does not.
    bool TreeWalking() const;

    // The date and time patterns in force.
    const std::string& DatePattern() const { return datePattern_; }
    const std::string& TimePattern() const { return timePattern_; }
    // The sort column and whether the order is reversed.
    int SortColumn() const { return sortColumn_; }
    bool SortReversed() const { return reverse_; }

    void Reload();
    static const TFileEntry& EntryOf(const TListItem* item);
    // The entry's full path (sub-item 4).
    static const std::string& PathOf(const TListItem* item) { return item->SubItem(4); }
    // Items that stand for a real file or folder of the list's folder (not the parent
    // entry, not drives): what delete, cut, rename and send-to may act on.
    std::vector<TListItem*> SelectedEntries() const;

    // -- commands --
    void OpenSelected();
    void GoUp();
    void ViewSelected();
    void RenameSelected();
    void DeleteSelected();
    void CutOrCopy(bool cut);
    void Paste();
    void NewFolder();
    void SendToFolder(const std::string& folder);
    void SendToClipboardAsContents();
    void SendToClipboardAsFileNames();
    void SendToDesktop();
    void SendToAnyFolder();
    bool ClipboardEmpty() const { return clipboard_.empty(); }
    // The viewer's name for an extension ("" when it has none).
    static std::string ViewerFor(const std::string& extension);

    TSelItemChangeEvent OnItemChange;

protected:
    void Click() override;
    void DblClick() override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyUp(uint16_t& key, TShiftState shift) override;
    bool CanEdit(TListItem* item) override;
    void Edit(TListItem* item, std::string text, bool cancelled) override;
    void ColumnClick(int column) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void BuildColumns(bool drives);
    // Adds the entries of the folder that match; the errno of a listing that failed (at
    // its start or partway), else 0.
    int AddEntries(bool folders, const std::string& pattern, std::vector<std::string>& seen);
    void AddDrives();
    void Sort();
    void ShowSortArrow();
    // Tells the attached combo (preferred) or tree about the folder shown.
    void FollowInTree(const std::string& path, bool rebuild);
    bool EnterFolder() const;  // the list's folder can be entered (made current)

    std::string directory_ = "Drives";
    std::string mask_ = "*.*";
    TFileType fileType_ = kDefaultFileType;
    bool showFolders_ = true;
    bool hideFileExt_ = false;
    bool parentDirEnabled_ = true;
    std::string parentDirCaption_ = " Parent";
    TDtFormat dateFormat_ = df_Customize;
    TTmFormat timeFormat_ = tfShortFormat;
    std::string datePattern_, timePattern_;
    int colWidths_[5] = {165, 75, 95, 125, 40};
    bool dblClickToOpen_ = true;
    bool popUpMenuEnabled_ = false;
    std::string selectedItem_;
    TQfDirTree21* dirTree_ = nullptr;
    TQfDirTreeCombo28* dirTreeCombo_ = nullptr;
    TLanguage language_ = lnSysDefault;
    std::unique_ptr<TQfFilelistView28PopUp> popup_;
    int sortColumn_ = 0;
    bool reverse_ = true;
    bool columnClickEnabled_ = true;
    bool drivesColumns_ = false;
    std::vector<std::unique_ptr<TFileEntry>> entries_;
    std::vector<std::string> clipboard_;
    bool clipboardMove_ = false;
    std::string editPath_;  // the full path of the item whose caption is being edited
    std::shared_ptr<TBitmap> arrowUp_, arrowDown_;
    std::string about_ = "TQfFilelistView28 2.8";
};
