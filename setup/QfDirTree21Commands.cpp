// The folder tree's commands that open boxes of their own: the tree size and the
// folder-contents window.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/sys/FolderListing.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"
#include "setup/ExplorerHelpers.h"
#include "setup/Icons.h"
#include "setup/QfDirTree21.h"
#include "setup/TreeSize.h"

namespace {

// One path shared by every tree: the selection before the contents window opened, reopened after
// the window closes.
std::string& ContentsPath()
{
    static std::string path;
    return path;
}

}  // namespace

void TQfDirTree21::ShowTreeSize()
{
    TTreeNode* node = Selected();
    // No walk starts while another runs, and none starts on the root.
    if (walking_ || !node || node->Level() == 0) return;
    // Input runs during the walk and may free any node: what the box needs is taken now.
    const std::string path = GetPathFromNode(node);
    const bool isDrive = node->Level() == 1;
    TTreeSizeResult size;
    {
        THourGlass wait;
        // Escape stops a long walk; the loop keeps the window answering meanwhile. The
        // loop may also free the tree (its form closes and is freed): the walk then stops
        // and nothing of the tree is touched again.
        bool stop = false;
        // This copy shares ownership of the flag, so the flag can still be read after the tree,
        // and its alive_, are freed.
        const std::shared_ptr<bool> alive = alive_;
        // TWalk puts back the previous OnKeyDown and clears walking_ on every exit from the block,
        // but touches the tree only while the flag says it lives.
        struct TWalk {
            TQfDirTree21& tree;
            std::shared_ptr<bool> alive;
            decltype(OnKeyDown) previous;
            ~TWalk()
            {
                if (!*alive) return;
                tree.OnKeyDown = std::move(previous);
                tree.walking_ = false;
            }
        } walk{*this, alive, OnKeyDown};
        walking_ = true;
        // Escape sets stop. TWalk restores the previous handler before stop leaves scope.
        OnKeyDown = [&stop](TObject*, uint16_t& key, TShiftState) {
            if (key == VK_ESCAPE) stop = true;
        };
        // TreeSize calls this between steps; returning true ends the walk, whether from Escape or
        // because the tree was freed.
        size = TreeSize(path, [&stop, &alive] {
            Application()->ProcessMessages();
            return stop || !*alive;
        });
        // The tree is gone: return without touching any member.
        if (!*alive) return;
    }
    // A walk stopped by Escape shows no box.
    if (size.Cancelled) return;
    Application()->MessageBox(
        TreeSizeMessage(path, isDrive, static_cast<double>(size.Bytes), size.Unreadable),
        "Information", MB_OK | MB_ICONINFORMATION);
}

void TQfDirTree21::ShowFolderContents()
{
    TTreeNode* node = Selected();
    if (!node || node->Level() == 0) return;
    // Saved before FullCollapse so the selection can be reopened after the window closes.
    ContentsPath() = selectedPath_;
    const std::string dir = qf::AddSlash(GetPathFromNode(node));
    // A drive shows its full path; a deeper folder shows "../" and its own name.
    const std::string caption = node->Level() == 1 ? "Files in \" " + dir + " \""
                                                   : "Files in \" ../" + qf::NameOf(dir) + " \"";
    FullCollapse();

    TForm form(this);
    form.SetName("FolderContents");
    form.SetBorderStyle(bsSizeToolWin);
    form.SetFormStyle(fsStayOnTop);
    form.SetPosition(poScreenCenter);
    // The window takes the tree's size, but at least 240 by 200.
    form.SetBounds(0, 0, std::max(Width(), 240), std::max(Height(), 200));
    form.SetCaption(caption);
    auto* bottom = new TPanel(&form);
    bottom->SetName("Bottom");
    bottom->SetParent(&form);
    bottom->SetAlign(alBottom);
    bottom->SetHeight(22);
    bottom->SetBevelOuter(bvNone);
    bottom->SetCaption("");
    auto* ok = new TButton(&form);
    ok->SetName("OkBtn");
    ok->SetParent(bottom);
    ok->SetAlign(alRight);
    ok->SetWidth(60);
    ok->SetCaption("&OK");
    ok->SetModalResult(mrOk);
    auto* list = new TListView(&form);
    list->SetName("Files");
    list->SetParent(&form);
    list->SetAlign(alClient);
    list->SetShowColumnHeaders(false);
    list->SetHideSelection(false);
    list->SetSmallImages(&SmallIcons());
    list->Columns() = {{"", std::max(Width(), 240) - 24, taLeftJustify, nullptr}};
    list->SetHint("LeftClick - Select\rDblClick  - Open");
    list->SetShowHint(true);
    list->Items().BeginUpdate();
    // Only entries that are not folders are listed. An entry fstatat cannot read is skipped, and
    // returning true keeps the visit going. Sub item 0 keeps the full path for opening.
    const int error = VisitFolder(dir, [list, &dir](const dirent& e, int dirFd) {
        struct stat st { };
        if (::fstatat(dirFd, e.d_name, &st, 0) != 0 || S_ISDIR(st.st_mode)) return true;
        TListItem* item = list->Items().Add();
        item->SetCaption(e.d_name);
        item->SetImageIndex(iiFile);
        item->SubItems().push_back(dir + e.d_name);
        return true;
    });
    list->Items().EndUpdate();
    // Sorts the files by name.
    list->CustomSort(
        [](const TListItem* a, const TListItem* b) { return a->Caption().compare(b->Caption()); });
    if (list->Items().Count() > 0) list->SetItemFocused(list->Items().Item(0));
    // The modal window hides while the file opens, then shows again.
    list->OnDblClick = [&](TObject*) {
        TListItem* item = list->Selected();
        if (!item) return;
        form.Hide();
        qf::ShellExecuteOpen("Open", item->SubItem(0), "", dir);
        form.Show();
    };
    form.SetActiveControl(list);
    if (error != 0) qf::FolderNotReadBox(dir, error);
    form.ShowModal();
    // An empty SelectedFile means nothing was selected; OnFileChange fires only for a file.
    selectedFile_ = list->Selected() ? list->Selected()->SubItem(0) : "";
    if (!selectedFile_.empty() && OnFileChange) OnFileChange(this, selectedFile_);
    // FullCollapse closed the tree, so the saved path is walked to again.
    OpenPath(ContentsPath());
}
