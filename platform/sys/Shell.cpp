#include "platform/sys/Shell.h"

#include "platform/core/StrUtils.h"
#include "platform/sys/Mounts.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"

#include <dirent.h>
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

// Copies `size` bytes of a file through a buffer of fixed size, so that memory stays the
// same whatever the size. Only the data is copied: the holes of a sparse file stay holes
// (the size is set at the end). 0, or the errno of the failure.
int CopyContents(int in, int out, off_t size)
{
    constexpr size_t kChunk = 1 << 20;
    std::vector<char> buffer(kChunk);
    off_t at = 0;
    while (at < size) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) break;  // nothing but a hole up to the end
            if (errno != EINVAL) return errno;
            data = at;  // a file system that does not tell holes: all of it is data
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) hole = size;
        for (at = data; at < hole;) {
            const size_t want = static_cast<size_t>(std::min<off_t>(hole - at, kChunk));
            const ssize_t n = ::pread(in, buffer.data(), want, at);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) break;  // shorter than it was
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
        if (at < hole) break;
    }
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

// Removes an entry and all it holds without following links. A folder of ours that we
// may not write (a read-only one) is made writable first, or what it holds could not go.
int RemoveTree(const std::string& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 ? 0 : errno;
    if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid())
        ::chmod(path.c_str(), (st.st_mode | S_IRWXU) & 07777);
    std::vector<std::string> names;
    DIR* d = ::opendir(path.c_str());
    if (!d) return errno;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : names)
        if (const int e = RemoveTree(JoinPath(path, name))) return e;
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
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

TShellResult CopyEntry(
    const std::string& from, const std::string& to, std::vector<TMadeFolder>& made);

// Each folder is made writable and filled; its own mode comes after (see CopyTree).
TShellResult CopyFolder(
    const std::string& from, const std::string& to, mode_t mode, std::vector<TMadeFolder>& made)
{
    if (::mkdir(to.c_str(), S_IRWXU) != 0)
        return Failed(errno, "Cannot copy \"" + from + "\" to \"" + to + "\"");
    made.push_back({to, mode});
    std::vector<std::string> names;
    DIR* d = ::opendir(from.c_str());
    if (!d) return Failed(errno, "Cannot read \"" + from + "\"");
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : names) {
        TShellResult r = CopyEntry(JoinPath(from, name), JoinPath(to, name), made);
        if (!r.Ok) return r;
    }
    return Ok();
}

// One rule for every entry, at the top or inside a folder: a link as a link, a file with
// its mode, a folder with all it holds.
TShellResult CopyEntry(
    const std::string& from, const std::string& to, std::vector<TMadeFolder>& made)
{
    struct stat st { };
    if (::lstat(from.c_str(), &st) != 0) return Failed(errno, "Cannot copy \"" + from + "\"");
    if (S_ISLNK(st.st_mode)) return CopyLink(from, to);
    if (S_ISDIR(st.st_mode)) return CopyFolder(from, to, st.st_mode & 07777, made);
    if (S_ISREG(st.st_mode)) return CopyFile(from, to, true);
    return Failed(ENOTSUP, "\"" + from + "\" is neither a file, a folder nor a link");
}

TShellResult CopyTree(const std::string& from, const std::string& to)
{
    if (Exists(to)) return Failed(EEXIST, "\"" + to + "\" already exists");
    std::vector<TMadeFolder> made;
    TShellResult r = CopyEntry(from, to, made);
    // A read-only folder could not be filled once it had its mode: the modes come last,
    // inner folders before the folders that hold them.
    for (auto it = made.rbegin(); r.Ok && it != made.rend(); ++it)
        if (::chmod(it->Path.c_str(), it->Mode) != 0)
            r = Failed(errno, "Cannot copy the mode of \"" + from + "\" to \"" + it->Path + "\"");
    if (!r.Ok && !made.empty()) RemoveTree(to);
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

TShellResult CopyFile(const std::string& source, const std::string& destination, bool failIfExists)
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
    const int error = CopyContents(in, out, st.st_size);
    const bool written = error == 0 && ::fchmod(out, st.st_mode & 07777) == 0 && ::fsync(out) == 0;
    const int e = error ? error : errno;
    ::close(in);
    ::close(out);
    if (!written) {
        ::unlink(temp.c_str());
        return Failed(e, "Cannot copy \"" + source + "\" to \"" + destination + "\"");
    }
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

TShellResult MoveAcrossFileSystems(const std::string& from, const std::string& to)
{
    TShellResult r = CopyTree(from, to);
    if (!r.Ok) return r;
    if (const int e = RemoveTree(from))
        return Failed(e, "Copied, but cannot remove \"" + from + "\"");
    return Ok();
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
