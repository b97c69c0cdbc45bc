#include "setup/TreeSize.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/core/StrUtils.h"
#include "platform/sys/FolderListing.h"
#include "platform/sys/FolderWalk.h"
#include "setup/ExplorerHelpers.h"
#include "setup/Language.h"

namespace {

// "1234567" -> "1,234,567" with `decimals` decimals.
std::string Thousands(double value, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s(buf);
    const size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : s.substr(dot);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(static_cast<size_t>(i), ",");
    return whole + frac;
}

}  // namespace

TTreeSizeResult TreeSize(const std::string& folder, const std::function<bool()>& cancelled)
{
    TTreeSizeResult r;
    // The folders from the top down to where the walk is, each with its subfolders still to
    // visit: a stack of our own, so a deep tree needs no deep calls.
    struct TLevel {
        TWalkFolder Folder;
        std::vector<std::pair<std::string, struct stat>> Subfolders;
        size_t Next = 0;
    };
    std::vector<TLevel> levels;
    unsigned counter = 0;
    dev_t device = 0;
    // Counts the files of a folder just opened and notes its subfolders.
    const auto list = [&](TLevel& level) {
        bool whole = true;
        const int error = VisitOpenFolder(level.Folder.Fd(), [&](const dirent& e, int dirFd) {
            if (++counter % 256 == 0 && cancelled && cancelled()) {
                r.Cancelled = true;
                return false;
            }
            struct stat sub { };
            // A folder that lists but cannot be entered shows its names and nothing of them.
            if (const int look = LookAt(dirFd, e.d_name, sub)) {
                if (look != ENOENT) whole = false;
                return true;
            }
            if (sub.st_dev != device) return true;  // another file system
            if (S_ISDIR(sub.st_mode)) {
                level.Subfolders.emplace_back(e.d_name, sub);
            } else if (S_ISREG(sub.st_mode)) {
                r.Bytes += static_cast<uint64_t>(sub.st_size);
                ++r.Files;
            }
            return true;
        });
        // Opened or not, a folder read only in part leaves the total short.
        if (error != 0 || !whole) ++r.Unreadable;
    };
    // The top is the folder named, the root folder too; a link there is not followed.
    TLevel top;
    if (const int e = top.Folder.OpenTop(folder, false)) {
        if (e != ENOTDIR && e != ELOOP) ++r.Unreadable;
        return r;
    }
    device = top.Folder.State().st_dev;
    list(top);
    levels.push_back(std::move(top));
    while (!levels.empty() && !r.Cancelled) {
        TLevel& level = levels.back();
        if (level.Next < level.Subfolders.size()) {
            const auto& [entry, seen] = level.Subfolders[level.Next++];
            TLevel sub;
            if (sub.Folder.Open(level.Folder, entry, seen) != 0 ||
                level.Folder.Park(static_cast<int>(levels.size())) != 0) {
                ++r.Unreadable;
                continue;
            }
            list(sub);
            levels.push_back(std::move(sub));
            continue;
        }
        TLevel done = std::move(level);
        levels.pop_back();
        // A folder moved away while the walk was below it: the rest of it is not counted.
        if (!levels.empty() && levels.back().Folder.Resume(done.Folder) != 0) {
            r.Unreadable += levels.back().Subfolders.size() - levels.back().Next;
            levels.back().Next = levels.back().Subfolders.size();
        }
    }
    return r;
}

std::string TreeSizeMessage(
    const std::string& path, bool isDrive, double bytes, uint64_t unreadable)
{
    const TExplorerTexts& t = ExplorerTexts();
    const std::string heading =
        isDrive ? t.DriveHeading + path : t.FolderHeading + qf::NameOf(path) + "\"";
    const std::string byteText = Thousands(bytes, 0) + " Bytes";
    const double kb = bytes > 0 && bytes < 1024 ? 1 : bytes / 1024;
    const std::string unit =
        kb > 99999 ? Thousands(kb / 1024, 2) + " MB" : Thousands(kb, 2) + " KB";
    std::string text = "===== " + t.TreeSizeTitle + " =====\r\r" + heading + "\r" +
        t.AllSubFolders + "\r =  " + byteText + "\r     (i.e. " + unit + " )";
    if (unreadable > 0)
        text += "\r\r" + StringReplaceAll(t.TreeSizeIncomplete, "%d", std::to_string(unreadable));
    return text;
}
