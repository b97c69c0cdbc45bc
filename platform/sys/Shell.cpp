#include "platform/sys/Shell.h"

#include "platform/core/StrUtils.h"
#include "platform/sys/FolderListing.h"
#include "platform/sys/Mounts.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

TShellResult Ok()
{
    TShellResult r;
    r.Ok = true;
    return r;
}

TShellResult Failed(int error, const std::string& message)
{
    TShellResult r;
    r.Error = error;
    r.Message = message + ": " + std::strerror(error);
    return r;
}

bool Exists(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder itself, not a link to one.
bool IsRealDirectory(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string BaseName(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Absolute(const std::string& path)
{
    std::error_code ec;
    const fs::path p = fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// The absolute path with the links on the way to it resolved; its last name is kept, so a
// link stands for itself (unless a trailing '/' names what it points to).
std::string Resolved(const std::string& path)
{
    const std::string absolute = Absolute(path);
    std::error_code ec;
    if (absolute.size() > 1 && absolute.back() == '/') {
        const fs::path whole = fs::weakly_canonical(absolute, ec);
        return ec ? absolute : whole.string();
    }
    const fs::path parent = fs::weakly_canonical(ParentOf(absolute), ec);
    return ec ? absolute : JoinPath(parent.string(), BaseName(absolute));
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

dev_t DeviceOf(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 ? st.st_dev : static_cast<dev_t>(-1);
}

// Moves path into trash folder `trash` (with files/ and info/), recording originalPath.
TShellResult TrashInto(
    const std::string& trash, const std::string& path, const std::string& originalPath)
{
    const std::string files = trash + "/files", info = trash + "/info";
    if (!ForceDirectories(files, 0700) || !ForceDirectories(info, 0700))
        return Failed(errno ? errno : EACCES, "Cannot create the trash \"" + trash + "\"");
    const std::string base = BaseName(path);
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::string infoPath = info + "/" + name + ".trashinfo";
        // Claiming the info file first reserves the name, as the trash format asks.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Failed(errno, "Cannot write \"" + infoPath + "\"");
        }
        if (Exists(files + "/" + name)) {
            ::close(fd);
            ::unlink(infoPath.c_str());
            continue;
        }
        const std::string text = "[Trash Info]\nPath=" + EncodePath(originalPath) +
            "\nDeletionDate=" + DeletionDate() + "\n";
        const bool written =
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fsync(fd) == 0;
        const int e = errno;
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.c_str());
            return Failed(e, "Cannot write \"" + infoPath + "\"");
        }
        if (::rename(path.c_str(), (files + "/" + name).c_str()) != 0) {
            const int re = errno;
            ::unlink(infoPath.c_str());
            return Failed(re, "Cannot move \"" + path + "\" to the trash");
        }
        return Ok();
    }
    return Failed(EEXIST, "No free name in the trash for \"" + path + "\"");
}

// What CopyContents answers when the file ended before the size it had at the start.
constexpr int kChangedWhileCopied = -1;

// Copies `size` bytes of a file through a buffer of fixed size, so that memory stays the
// same whatever the size. Only the data is copied: the holes of a sparse file stay holes
// (the size is set at the end). 0, the errno of the failure, or kChangedWhileCopied.
int CopyContents(int in, int out, off_t size)
{
    constexpr size_t kChunk = 1 << 20;
    std::vector<char> buffer(kChunk);
    off_t at = 0;
    while (at < size) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) break;  // nothing but a hole up to the end (or a cut file)
            if (errno != EINVAL) return errno;
            data = at;  // a file system that does not tell holes: all of it is data
        }
        if (data >= size) break;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > size) hole = size;
        for (at = data; at < hole;) {
            const size_t want = static_cast<size_t>(std::min<off_t>(hole - at, kChunk));
            const ssize_t n = ::pread(in, buffer.data(), want, at);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            // Its end came early: padding the rest would pass zeros off as the file.
            if (n == 0) return kChangedWhileCopied;
            for (ssize_t done = 0; done < n;) {
                const ssize_t w =
                    ::pwrite(out, buffer.data() + done, static_cast<size_t>(n - done), at + done);
                if (w < 0) {
                    if (errno == EINTR) continue;
                    return errno;
                }
                done += w;
            }
            at += n;
        }
    }
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

// The same file, as it was: what a copy saw of it is still what is there.
bool Unchanged(const struct stat& was, const struct stat& is)
{
    return was.st_dev == is.st_dev && was.st_ino == is.st_ino &&
        (was.st_mode & S_IFMT) == (is.st_mode & S_IFMT) && was.st_size == is.st_size &&
        was.st_mtim.tv_sec == is.st_mtim.tv_sec && was.st_mtim.tv_nsec == is.st_mtim.tv_nsec;
}

// Removes an entry and all it holds without following links (what is left of a failed
// copy). A folder of ours that we may not write (a read-only one) is made writable first,
// or what it holds could not go. A folder that cannot be listed whole stops it.
int RemoveTree(const std::string& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 ? 0 : errno;
    if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid())
        ::chmod(path.c_str(), (st.st_mode | S_IRWXU) & 07777);
    const TFolderListing listing = ListFolder(path, false);
    if (!listing.Whole()) return listing.Error;
    for (const TFolderEntry& entry : listing.Entries)
        if (const int e = RemoveTree(JoinPath(path, entry.Name))) return e;
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

// What a copy copied, as it found it: a move removes exactly this from its source, and
// nothing that came or changed after the copy saw it.
struct TCopied {
    std::string Name;  // in its folder; the whole path at the top
    struct stat Seen { };
    std::vector<TCopied> Children;  // of a folder
};

// The first entry that a removal of a moved source left, and why.
struct TRemovalStop {
    std::string Path;
    int Error = 0;  // errno, or kChangedWhileCopied
};

// Removes what `copied` records at `path`, children first; true when it is gone. Anything
// else (an entry made since, one that changed after it was copied, one that cannot go)
// stays, and so do the folders that hold it; the rest goes.
bool RemoveCopied(const std::string& path, const TCopied& copied, TRemovalStop& stop)
{
    const auto stays = [&stop, &path](int error) {
        if (stop.Path.empty()) stop = {path, error};
        return false;
    };
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? true : stays(errno);  // gone already: the copy holds it
    const bool folder = S_ISDIR(st.st_mode);
    // A folder's time and size change as entries come and go: what it holds is checked
    // one by one, and its rmdir fails if something new is left.
    if (folder ? st.st_dev != copied.Seen.st_dev || st.st_ino != copied.Seen.st_ino ||
                !S_ISDIR(copied.Seen.st_mode)
               : !Unchanged(copied.Seen, st))
        return stays(kChangedWhileCopied);
    if (!folder) return ::unlink(path.c_str()) == 0 || stays(errno);
    const bool opened = (st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid() &&
        ::chmod(path.c_str(), (st.st_mode | S_IRWXU) & 07777) == 0;
    bool emptied = true;
    for (const TCopied& child : copied.Children)
        emptied = RemoveCopied(JoinPath(path, child.Name), child, stop) && emptied;
    if (emptied && ::rmdir(path.c_str()) == 0) return true;
    if (emptied) stays(errno);
    if (opened) ::chmod(path.c_str(), st.st_mode & 07777);  // as it was
    return false;
}

// A link is copied as the link it is, whatever it points to (or if it points nowhere).
TShellResult CopyLink(const std::string& from, const std::string& to)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0) return Failed(errno, "Cannot read the link \"" + from + "\"");
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    if (::symlink(target.c_str(), to.c_str()) != 0)
        return Failed(errno, "Cannot copy \"" + from + "\" to \"" + to + "\"");
    return Ok();
}

// A folder made by a copy, with the mode it gets once everything is in it.
struct TMadeFolder {
    std::string Path;
    mode_t Mode;
};

TShellResult CopyRegularFile(const std::string& source, const std::string& destination,
    bool failIfExists, struct stat* copied);

TShellResult CopyEntry(const std::string& from, const std::string& to,
    std::vector<TMadeFolder>& made, TCopied& copied);

// Each folder is made writable and filled; its own mode comes after (see CopyTree). A
// listing that fails partway fails the copy: a shorter folder is not the folder.
TShellResult CopyFolder(const std::string& from, const std::string& to, mode_t mode,
    std::vector<TMadeFolder>& made, TCopied& copied)
{
    if (::mkdir(to.c_str(), S_IRWXU) != 0)
        return Failed(errno, "Cannot copy \"" + from + "\" to \"" + to + "\"");
    made.push_back({to, mode});
    const TFolderListing listing = ListFolder(from, false);
    if (!listing.Whole()) return Failed(listing.Error, "Cannot read the folder \"" + from + "\"");
    copied.Children.reserve(listing.Entries.size());
    for (const TFolderEntry& entry : listing.Entries) {
        copied.Children.push_back({entry.Name, {}, {}});
        TShellResult r = CopyEntry(
            JoinPath(from, entry.Name), JoinPath(to, entry.Name), made, copied.Children.back());
        if (!r.Ok) return r;
    }
    return Ok();
}

// One rule for every entry, at the top or inside a folder: a link as a link, a file with
// its mode, a folder with all it holds.
TShellResult CopyEntry(
    const std::string& from, const std::string& to, std::vector<TMadeFolder>& made, TCopied& copied)
{
    struct stat& st = copied.Seen;
    if (::lstat(from.c_str(), &st) != 0) return Failed(errno, "Cannot copy \"" + from + "\"");
    if (S_ISLNK(st.st_mode)) return CopyLink(from, to);
    if (S_ISDIR(st.st_mode)) return CopyFolder(from, to, st.st_mode & 07777, made, copied);
    if (S_ISREG(st.st_mode)) return CopyRegularFile(from, to, true, &st);
    return Failed(ENOTSUP, "\"" + from + "\" is neither a file, a folder nor a link");
}

// Copies an entry whole or not at all: a failed copy removes what it made. `copied`, when
// given, records what was copied.
TShellResult CopyTree(const std::string& from, const std::string& to, TCopied* copied = nullptr)
{
    if (Exists(to)) return Failed(EEXIST, "\"" + to + "\" already exists");
    std::vector<TMadeFolder> made;
    TCopied record{from, {}, {}};
    TShellResult r = CopyEntry(from, to, made, record);
    // A read-only folder could not be filled once it had its mode: the modes come last,
    // inner folders before the folders that hold them.
    for (auto it = made.rbegin(); r.Ok && it != made.rend(); ++it)
        if (::chmod(it->Path.c_str(), it->Mode) != 0)
            r = Failed(errno, "Cannot copy the mode of \"" + from + "\" to \"" + it->Path + "\"");
    if (!r.Ok && !made.empty()) {
        if (const int e = RemoveTree(to))
            r.Message += "; what was copied stays in \"" + to + "\" (" + std::strerror(e) + ")";
    }
    if (r.Ok && copied) *copied = std::move(record);
    return r;
}

TShellResult MoveOne(const std::string& from, const std::string& to)
{
    if (Exists(to)) return Failed(EEXIST, "\"" + to + "\" already exists");
    TShellResult r = RenameNoReplace(from, to);
    if (r.Ok || r.Error != EXDEV) return r;
    return MoveAcrossFileSystems(from, to);
}

}  // namespace

TShellResult ShellOpen(const std::string& target)
{
    if (target.empty()) return Failed(EINVAL, "Nothing to open");
    const TProcessStart start = StartProcess({"xdg-open", target});
    if (!start.Started) {
        TShellResult r;
        r.Error = start.Error;
        r.Message = start.Message;
        return r;
    }
    ReleaseProcess(start.Pid);
    return Ok();
}

TShellResult ShellExecute(const std::string& operation, const std::string& file,
    const std::string& parameters, const std::string& directory)
{
    if (!operation.empty() && !SameText(operation, "open")) {
        TShellResult r;
        r.Error = ENOTSUP;
        r.Message = "The operation \"" + operation + "\" is not supported";
        return r;
    }
    struct stat st { };
    const bool executable = file.find('/') != std::string::npos && ::stat(file.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
    if (!executable) return ShellOpen(file);
    std::vector<std::string> argv = {file};
    for (auto& a : SplitCommandLine(parameters)) argv.push_back(a);
    const TProcessStart start = StartProcess(argv, directory);
    if (!start.Started) {
        TShellResult r;
        r.Error = start.Error;
        r.Message = start.Message;
        return r;
    }
    ReleaseProcess(start.Pid);
    return Ok();
}

TShellResult RenameNoReplace(const std::string& from, const std::string& to)
{
    if (!Exists(from)) return Failed(ENOENT, "\"" + from + "\" does not exist");
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Ok();
    if (errno == EINVAL || errno == ENOSYS) {
        // File systems without the no-replace flag: check, then rename (a small race
        // remains only there).
        if (Exists(to)) return Failed(EEXIST, "\"" + to + "\" already exists");
        if (::rename(from.c_str(), to.c_str()) == 0) return Ok();
    }
    return Failed(errno, "Cannot rename \"" + from + "\" to \"" + to + "\"");
}

namespace {

// CopyFile; `copied`, when given, gets the state of the file that was copied.
TShellResult CopyRegularFile(const std::string& source, const std::string& destination,
    bool failIfExists, struct stat* copied)
{
    struct stat st { };
    if (::stat(source.c_str(), &st) != 0) return Failed(errno, "Cannot copy \"" + source + "\"");
    if (!S_ISREG(st.st_mode)) return Failed(EISDIR, "\"" + source + "\" is not a file");
    if (failIfExists && Exists(destination))
        return Failed(EEXIST, "\"" + destination + "\" already exists");
    struct stat dst { };
    if (::stat(destination.c_str(), &dst) == 0 && dst.st_dev == st.st_dev &&
        dst.st_ino == st.st_ino)
        return Failed(EINVAL, "\"" + source + "\" cannot be copied onto itself");
    // Not blocking, in case something other than the file took its name meanwhile.
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return Failed(errno, "Cannot read \"" + source + "\"");
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return Failed(EINVAL, "\"" + source + "\" is not a file");
    }
    // Written beside the destination first, so a failed copy never leaves half a file.
    static int counter = 0;
    const std::string temp = JoinPath(ParentOf(destination),
        std::string(".").append(BaseName(destination)).append(".copy-") +
            std::to_string(::getpid()) + "-" + std::to_string(counter++));
    const int out =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return Failed(e, "Cannot write \"" + destination + "\"");
    }
    int error = CopyContents(in, out, st.st_size);
    // A file written to while it was copied (cut, grown, changed in place) would arrive
    // as a mix of its states: the copy fails, and can be tried again.
    struct stat after { };
    if (error == 0 && ::fstat(in, &after) != 0) error = errno;
    if (error == 0 && !Unchanged(st, after)) error = kChangedWhileCopied;
    const bool written = error == 0 && ::fchmod(out, st.st_mode & 07777) == 0 && ::fsync(out) == 0;
    const int e = error ? error : errno;
    ::close(in);
    ::close(out);
    if (!written) {
        ::unlink(temp.c_str());
        if (e == kChangedWhileCopied) {
            TShellResult r;
            r.Error = EAGAIN;
            r.Message = "Cannot copy \"" + source + "\": it changed while it was copied";
            return r;
        }
        return Failed(e, "Cannot copy \"" + source + "\" to \"" + destination + "\"");
    }
    if (copied) *copied = st;
    if (failIfExists) {
        TShellResult r = RenameNoReplace(temp, destination);
        if (!r.Ok) ::unlink(temp.c_str());
        return r;
    }
    if (::rename(temp.c_str(), destination.c_str()) != 0) {
        const int re = errno;
        ::unlink(temp.c_str());
        return Failed(re, "Cannot write \"" + destination + "\"");
    }
    return Ok();
}

}  // namespace

TShellResult CopyFile(const std::string& source, const std::string& destination, bool failIfExists)
{
    return CopyRegularFile(source, destination, failIfExists, nullptr);
}

TShellResult RemoveIfUnchanged(const std::string& source, const struct stat& copied)
{
    struct stat now { };
    if (::lstat(source.c_str(), &now) != 0) {
        if (errno == ENOENT) return Ok();  // gone meanwhile: the copy is all there is
        return Failed(errno, "Copied, but the source file stays");
    }
    if (!Unchanged(copied, now)) {
        TShellResult r;
        r.Error = EAGAIN;
        r.Message = "Copied, but the source file stays: it changed after it was copied";
        return r;
    }
    if (::unlink(source.c_str()) != 0) return Failed(errno, "Copied, but the source file stays");
    return Ok();
}

TShellResult MoveFileByCopy(const std::string& source, const std::string& destination)
{
    struct stat copied { };
    const TShellResult r = CopyRegularFile(source, destination, false, &copied);
    return r.Ok ? RemoveIfUnchanged(source, copied) : r;
}

TShellResult MoveAcrossFileSystems(const std::string& from, const std::string& to)
{
    TCopied copied;
    TShellResult r = CopyTree(from, to, &copied);
    if (!r.Ok) return r;  // the source stays whole
    TRemovalStop stop;
    if (RemoveCopied(from, copied, stop)) return Ok();
    r = {};
    r.Error = stop.Error == kChangedWhileCopied ? EAGAIN : stop.Error;
    r.Message = "Copied to \"" + to + "\", but cannot remove \"" + from + "\": \"" + stop.Path +
        (stop.Error == kChangedWhileCopied ? "\" changed after it was copied"
                                           : "\": " + std::string(std::strerror(stop.Error)));
    return r;
}

TShellResult MoveToTrash(const std::string& path)
{
    if (path.empty() || !Exists(path)) return Failed(ENOENT, "\"" + path + "\" does not exist");
    const std::string absolute = Absolute(path);
    const std::string homeTrash = SpecialFolderPath(TSpecialFolder::Trash);
    ForceDirectories(homeTrash, 0700);
    if (DeviceOf(homeTrash) == DeviceOf(absolute)) return TrashInto(homeTrash, absolute, absolute);
    // Another file system: its own top-level trash, with paths relative to its top.
    const std::string top = MountPointOf(absolute);
    if (top.empty()) return Failed(EXDEV, "No trash for \"" + path + "\"");
    const std::string trash = JoinPath(top, ".Trash-" + std::to_string(::getuid()));
    std::string relative = absolute.substr(top == "/" ? 1 : top.size());
    while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
    return TrashInto(trash, absolute, relative);
}

TFileOpResult ShellFileOperation(
    TFileOperation operation, const std::vector<std::string>& from, const std::string& to)
{
    TFileOpResult result;
    if (from.empty()) {
        result.Error = "No files given";
        return result;
    }
    if (operation != FO_DELETE && to.empty()) {
        result.Error = "No destination given";
        return result;
    }
    const bool copyOrMove = operation == FO_COPY || operation == FO_MOVE;
    const bool intoFolder = copyOrMove && (to.back() == '/' || from.size() > 1);
    if (operation == FO_RENAME && from.size() != 1) {
        result.Error = "Several files need a destination folder";
        return result;
    }
    if (intoFolder && !IsDirectory(to)) {
        result.Error = "\"" + to + "\" is not a folder";
        result.Code = ENOTDIR;
        return result;
    }
    for (const auto& source : from) {
        TShellResult r;
        std::string target;
        switch (operation) {
        case FO_COPY:
        case FO_MOVE: {
            // An explicit target is the item's own new path: whatever holds that name (a
            // folder, a link to one) is refused below, never gone into.
            target = intoFolder ? JoinPath(to, BaseName(source)) : to;
            // Compared where they really are, so that no link on the way hides either.
            const std::string whereTo = Resolved(target), whereFrom = Resolved(source);
            if (whereTo == whereFrom) {
                r = Failed(EINVAL, "\"" + source + "\" is already there");
                break;
            }
            // A link goes as a link: only a folder itself could end up inside itself.
            if (IsRealDirectory(source) && (whereTo + "/").rfind(whereFrom + "/", 0) == 0) {
                r = Failed(EINVAL, "\"" + source + "\" cannot go into itself");
                break;
            }
            r = operation == FO_COPY ? CopyTree(source, target) : MoveOne(source, target);
            break;
        }
        case FO_DELETE:
            r = MoveToTrash(source);
            break;
        case FO_RENAME: {
            target = to.find('/') == std::string::npos ? JoinPath(ParentOf(source), to) : to;
            r = RenameNoReplace(source, target);
            break;
        }
        default:
            r = Failed(EINVAL, "Unknown file operation");
            break;
        }
        if (!r.Ok) {
            result.Error = r.Message;
            result.Code = r.Error;
            result.Target = target;
            result.Aborted = !result.Done.empty();
            return result;
        }
        result.Done.push_back(source);
    }
    result.Ok = true;
    return result;
}
