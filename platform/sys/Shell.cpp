#include "platform/sys/Shell.h"

#include "platform/core/StrUtils.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Mounts.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"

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

TShellResult CopyTree(const std::string& from, const std::string& to)
{
    if (Exists(to)) return Failed(EEXIST, "\"" + to + "\" already exists");
    std::error_code ec;
    if (IsDirectory(from)) {
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec) {
            fs::remove_all(to);
            return Failed(ec.value(), "Cannot copy \"" + from + "\" to \"" + to + "\"");
        }
        return Ok();
    }
    return CopyFile(from, to, true);
}

TShellResult MoveOne(const std::string& from, const std::string& to)
{
    if (Exists(to)) return Failed(EEXIST, "\"" + to + "\" already exists");
    TShellResult r = RenameNoReplace(from, to);
    if (r.Ok || r.Error != EXDEV) return r;
    r = CopyTree(from, to);
    if (!r.Ok) return r;
    std::error_code ec;
    fs::remove_all(from, ec);
    if (ec) return Failed(ec.value(), "Copied, but cannot remove \"" + from + "\"");
    return Ok();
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
    std::string data;
    if (!ReadFileToString(source, data, static_cast<size_t>(-1) / 2))
        return Failed(errno, "Cannot read \"" + source + "\"");
    // Written whole beside the destination first, so a failed copy never leaves half a file.
    static int counter = 0;
    const std::string temp = JoinPath(ParentOf(destination),
        std::string(".").append(BaseName(destination)).append(".copy-") +
            std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::string error;
    if (!WriteFileAtomically(temp, data, &error, st.st_mode & 0777)) {
        TShellResult r;
        r.Error = errno ? errno : EIO;
        r.Message = error;
        return r;
    }
    ::chmod(temp.c_str(), st.st_mode & 07777);
    if (failIfExists) {
        TShellResult r = RenameNoReplace(temp, destination);
        if (!r.Ok) ::unlink(temp.c_str());
        return r;
    }
    if (::rename(temp.c_str(), destination.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return Failed(e, "Cannot write \"" + destination + "\"");
    }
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
            if (Absolute(target) == Absolute(source)) {
                r = Failed(EINVAL, "\"" + source + "\" is already there");
                break;
            }
            if (IsDirectory(source) &&
                (Absolute(target) + "/").rfind(Absolute(source) + "/", 0) == 0) {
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
