#include "setup/TreeSize.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "platform/core/StrUtils.h"
#include "platform/sys/FolderListing.h"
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
    struct stat top { };
    if (::lstat(folder.c_str(), &top) != 0) {
        ++r.Unreadable;
        return r;
    }
    if (!S_ISDIR(top.st_mode)) return r;
    std::vector<std::string> pending{folder};
    unsigned counter = 0;
    while (!pending.empty()) {
        const std::string dir = qf::AddSlash(pending.back());
        pending.pop_back();
        const int error = VisitFolder(
            dir,
            [&](const dirent& e, int dirFd) {
                if (++counter % 256 == 0 && cancelled && cancelled()) {
                    r.Cancelled = true;
                    return false;
                }
                struct stat st { };
                if (::fstatat(dirFd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
                if (st.st_dev != top.st_dev) return true;  // another file system
                if (S_ISDIR(st.st_mode)) {
                    pending.push_back(dir + e.d_name);
                } else if (S_ISREG(st.st_mode)) {
                    r.Bytes += static_cast<uint64_t>(st.st_size);
                    ++r.Files;
                }
                return true;
            },
            false);
        if (r.Cancelled) return r;
        // Opened or not, a folder read only in part leaves the total short.
        if (error != 0) ++r.Unreadable;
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
