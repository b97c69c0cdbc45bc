// The freedesktop trash: where a deleted file goes, and the record that lets it come back.
//
// The trash at the top of another file system lies where other users may write (a shared
// /tmp, a USB stick), so it is trusted only as a folder of this user that nobody else may
// write in, and each of its folders is reached by descriptor, never through a link: else
// whoever made `.Trash-<uid>` first would receive every file deleted there.

#include "platform/sys/Shell.h"

#include "platform/core/StrUtils.h"
#include "platform/sys/FolderWalk.h"
#include "platform/sys/Mounts.h"
#include "platform/sys/Paths.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

TShellResult Ok() { return ShellOk(); }

TShellResult Failed(int error, const std::string& message) { return ShellFailed(error, message); }

// A failure told in our own words.
TShellResult Refused(int error, const std::string& message)
{
    TShellResult r;
    r.Error = error;
    r.Message = message;
    return r;
}

// Percent-encodes a path for a .trashinfo file (RFC 2396 escaping, '/' kept).
std::string EncodePath(const std::string& path)
{
    std::string out;
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::strchr("/-_.!~*'()", ch)) {
            out += ch;
        } else {
            out += '%';
            out += IntToHex(c, 2);
        }
    }
    return out;
}

std::string DeletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// A trash held open: its folders files/ and info/, and its path, to name it in messages.
struct TTrash {
    std::string Path;
    TDescriptor Files, Info;
};

// Opens the folder `name` of `parent` (its path is `path`), making it with mode 0700 when
// missing. With `ownOnly` a link is not followed, and the folder must be this user's with
// no write for group or others. 0, or an errno with `why` in words.
int OpenTrashFolder(int parent, const std::string& name, const std::string& path, bool ownOnly,
    TDescriptor& folder, std::string& why)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (ownOnly ? O_NOFOLLOW : 0);
    folder.Reset(::openat(parent, name.c_str(), flags));
    if (!folder && errno == ENOENT) {
        if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "\"" + path + "\" cannot be made: " + std::strerror(errno);
            return errno;
        }
        // Whatever holds the name now is checked, ours or another's made meanwhile.
        folder.Reset(::openat(parent, name.c_str(), flags));
    }
    if (!folder) {
        const int e = errno;
        struct stat st { };
        if (ownOnly && (e == ENOTDIR || e == ELOOP) &&
            ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            why = "\"" + path + "\" is a link";
            return ELOOP;
        }
        why = e == ENOTDIR ? "\"" + path + "\" is not a folder"
                           : "\"" + path + "\" cannot be opened: " + std::strerror(e);
        return e;
    }
    if (!ownOnly) return 0;
    struct stat st { };
    if (::fstat(folder.Get(), &st) != 0) {
        why = "\"" + path + "\" cannot be looked at: " + std::strerror(errno);
        return errno;
    }
    if (st.st_uid != ::geteuid()) {
        why = "\"" + path + "\" belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        return EPERM;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        why = "\"" + path + "\" is open to others' writes (mode " + mode + ")";
        return EPERM;
    }
    return 0;
}

// Opens the trash `name` of `parent` with its files/ and info/, each checked as
// OpenTrashFolder does: 0, or an errno with `why` in words.
int OpenTrash(int parent, const std::string& name, const std::string& path, bool ownOnly,
    TTrash& trash, std::string& why)
{
    trash.Path = path;
    TDescriptor top;
    if (const int e = OpenTrashFolder(parent, name, path, ownOnly, top, why)) return e;
    if (const int e =
            OpenTrashFolder(top.Get(), "files", path + "/files", ownOnly, trash.Files, why))
        return e;
    return OpenTrashFolder(top.Get(), "info", path + "/info", ownOnly, trash.Info, why);
}

// Moves `name` of `folder` (given by the user as `path`) into the trash, recording
// originalPath.
TShellResult TrashInto(const TTrash& trash, int folder, const std::string& name,
    const std::string& originalPath, const std::string& path)
{
    const std::string failure = "Cannot move \"" + path + "\" to the trash";
    for (int n = 1; n < 10000; ++n) {
        const std::string taken = n == 1 ? name : name + "." + std::to_string(n);
        const std::string info = taken + ".trashinfo";
        const std::string infoPath = trash.Path + "/info/" + info;
        // Claiming the info file first reserves the name, as the trash format asks.
        TDescriptor fd(::openat(trash.Info.Get(), info.c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd) {
            if (errno == EEXIST) continue;
            return Failed(errno, "Cannot write \"" + infoPath + "\"");
        }
        struct stat st { };
        if (::fstatat(trash.Files.Get(), taken.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            ::unlinkat(trash.Info.Get(), info.c_str(), 0);
            continue;
        }
        const std::string text = "[Trash Info]\nPath=" + EncodePath(originalPath) +
            "\nDeletionDate=" + DeletionDate() + "\n";
        const bool written =
            ::write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fsync(fd.Get()) == 0;
        const int we = errno;
        fd.Reset();
        if (!written) {
            ::unlinkat(trash.Info.Get(), info.c_str(), 0);
            return Failed(we, "Cannot write \"" + infoPath + "\"");
        }
        const int e = RenameNoReplaceAt(folder, name, trash.Files.Get(), taken);
        if (e == 0) return Ok();
        ::unlinkat(trash.Info.Get(), info.c_str(), 0);
        if (e != EEXIST) return Failed(e, failure);
        // Taken in files/ since it was looked at: the next name.
    }
    return Failed(EEXIST, "No free name in the trash for \"" + path + "\"");
}

}  // namespace

TShellResult MoveToTrash(const std::string& path)
{
    struct stat entry { };
    if (path.empty() || ::lstat(path.c_str(), &entry) != 0)
        return Failed(ENOENT, "\"" + path + "\" does not exist");
    const std::string failure = "Cannot move \"" + path + "\" to the trash";
    // The entry itself goes, never what a link there leads to: it is moved by its name in
    // the folder that holds it.
    const std::string absolute = AbsolutePath(path);
    const std::string name = PathBaseName(absolute);
    if (name.empty() || name == "." || name == "..") return Failed(EINVAL, failure);
    if (absolute.back() == '/' && !S_ISDIR(entry.st_mode)) return Failed(ENOTDIR, failure);
    const std::string parent = PathParent(absolute);
    const TDescriptor folder(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat where { };
    if (!folder || ::fstat(folder.Get(), &where) != 0) return Failed(errno, failure);

    // The home trash is where the user's own settings say, links and all.
    TTrash trash;
    std::string why;
    const std::string homeTrash = SpecialFolderPath(TSpecialFolder::Trash);
    ForceDirectories(homeTrash, 0700);
    struct stat home { };
    if (const int e = OpenTrash(AT_FDCWD, homeTrash, homeTrash, false, trash, why)) {
        // The home's own file system has no other trash.
        if (::stat(PathParent(homeTrash).c_str(), &home) == 0 && home.st_dev == where.st_dev)
            return Refused(e, failure + ": " + why);
    } else if (::fstat(trash.Files.Get(), &home) == 0 && home.st_dev == where.st_dev) {
        return TrashInto(trash, folder.Get(), name, absolute, path);
    }

    // Another file system: its own top-level trash, with paths relative to its top, found
    // from where the entry really is.
    std::error_code ec;
    const std::string real = fs::canonical(parent, ec).string();
    if (ec) return Failed(ec.value(), failure);
    const std::string top = MountPointOf(real);
    const TDescriptor topFolder(
        top.empty() ? -1 : ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat topState { };
    if (!topFolder || ::fstat(topFolder.Get(), &topState) != 0 || topState.st_dev != where.st_dev)
        return Failed(EXDEV, "No trash for \"" + path + "\"");
    std::string relative = JoinPath(real.substr(top == "/" ? 1 : top.size()), name);
    while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
    const std::string own = ".Trash-" + std::to_string(::geteuid());
    if (const int e = OpenTrash(topFolder.Get(), own, JoinPath(top, own), true, trash, why))
        return Refused(e, failure + ": " + why);
    return TrashInto(trash, folder.Get(), name, relative, path);
}
