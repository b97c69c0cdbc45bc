// The freedesktop trash: where a deleted file goes, and the record that lets it come back.

#include "platform/sys/Shell.h"

#include "platform/core/StrUtils.h"
#include "platform/sys/Mounts.h"
#include "platform/sys/Paths.h"

#include <fcntl.h>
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
    const std::string base = PathBaseName(path);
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

}  // namespace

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
