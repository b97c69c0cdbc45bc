#include "platform/sys/FolderWalk.h"

#include "platform/sys/Paths.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Levels whose descriptors a walk keeps while it is below them; deeper, a folder is let go
// and taken back through "..". A copy holds two a level, so this stays far below the usual
// limit of open files.
constexpr int kHeldLevels = 32;

constexpr int kFolderFlags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder open as `fd` checked to be `seen`: 0, errno, or kEntryChanged.
int Check(int fd, const TEntryId& seen, struct stat& st)
{
    if (::fstat(fd, &st) != 0) return errno;
    return SameEntry(seen, st) ? 0 : kEntryChanged;
}

// A link met where a folder was seen is a folder swapped for a link.
int OpenError(int error)
{
    return error == ELOOP || error == ENOTDIR ? kEntryChanged : error;
}

std::string SelfFd(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The last name of `path` says which folder it is, not which entry of its parent.
bool NamesAFolderOnly(const std::string& path)
{
    const std::string last = PathBaseName(path);
    return (path.size() > 1 && path.back() == '/') || last.empty() || last == "." || last == "..";
}

}  // namespace

std::string WalkErrorText(int error)
{
    if (error == kEntryChanged) return "it is not the entry that was there";
    if (error == kTopIsRoot) return "it is the root folder, which no folder holds";
    return std::strerror(error);
}

int WalkErrno(int error)
{
    return error == kEntryChanged ? EAGAIN : error == kTopIsRoot ? EINVAL : error;
}

TDescriptor& TDescriptor::operator=(TDescriptor&& other) noexcept
{
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
}

void TDescriptor::Reset(int fd)
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

TEntryId IdOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_mode & S_IFMT}; }

int LookAt(int folder, const std::string& name, struct stat& st)
{
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int OpenFileAt(int folder, const std::string& name, const TEntryId& seen, TDescriptor& file,
    struct stat& opened)
{
    file.Reset(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) return errno == ELOOP ? kEntryChanged : errno;
    const int e = Check(file.Get(), seen, opened);
    if (e) file.Reset();
    return e;
}

std::string HiddenName(const std::string& name, const char* purpose)
{
    static std::atomic<unsigned> counter{0};
    const std::string suffix = std::string(".") + purpose + "-" + std::to_string(::getpid()) + "-" +
        std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
    // A long name is cut, at a character's start, so that the hidden one still fits.
    size_t keep = std::min(name.size(), size_t{NAME_MAX} - 1 - suffix.size());
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return "." + name.substr(0, keep) + suffix;
}

int RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the no-replace flag: check, then rename (a small race remains
    // only there).
    struct stat st { };
    if (::fstatat(toFolder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0 ? 0 : errno;
}

int TWalkFolder::OpenParentOf(const std::string& path, std::string& name)
{
    std::string entry = path;
    if (NamesAFolderOnly(entry)) {
        char* real = ::realpath(entry.c_str(), nullptr);
        if (!real) return errno;
        entry = real;
        std::free(real);
        if (entry == "/") return kTopIsRoot;
    }
    name = PathBaseName(entry);
    flags_ = O_PATH;
    modeToGiveBack_ = false;
    fd_.Reset(::open(PathParent(entry).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd_) return errno;
    return ::fstat(fd_.Get(), &state_) == 0 ? 0 : errno;
}

int TWalkFolder::OpenTop(const std::string& path, bool followLink)
{
    flags_ = O_RDONLY;
    modeToGiveBack_ = false;
    fd_.Reset(::open(path.c_str(),
        O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
    if (!fd_) return errno;
    return ::fstat(fd_.Get(), &state_) == 0 ? 0 : errno;
}

int TWalkFolder::Open(
    const TWalkFolder& parent, const std::string& name, const struct stat& seen, bool openToOwner)
{
    flags_ = O_RDONLY;
    modeToGiveBack_ = false;
    fd_.Reset();
    state_ = seen;
    const mode_t all = S_IRWXU;
    struct stat st { };
    if (!openToOwner || seen.st_uid != ::geteuid() || (seen.st_mode & all) == all) {
        fd_.Reset(::openat(parent.Fd(), name.c_str(), O_RDONLY | O_NONBLOCK | kFolderFlags));
        const int e = !fd_ ? OpenError(errno) : Check(fd_.Get(), IdOf(seen), st);
        if (e) fd_.Reset();
        else state_ = st;
        return e;
    }
    // A folder we may not read or enter yet is held without either, checked, and only then
    // given the rights, through that hold: its name may lead elsewhere by now.
    const TDescriptor held(::openat(parent.Fd(), name.c_str(), O_PATH | kFolderFlags));
    if (!held) return OpenError(errno);
    if (const int e = Check(held.Get(), IdOf(seen), st)) return e;
    state_ = st;
    const std::string self = SelfFd(held.Get());
    if (::chmod(self.c_str(), (st.st_mode | all) & 07777) != 0) return errno;
    // Opened again through the hold, never by name: it is the folder checked.
    fd_.Reset(::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC));
    if (!fd_) {
        const int e = errno;
        ::chmod(self.c_str(), st.st_mode & 07777);
        return e;
    }
    modeToGiveBack_ = true;
    return 0;
}

int TWalkFolder::OpenMade(const TWalkFolder& parent, const std::string& name)
{
    flags_ = O_RDONLY;
    modeToGiveBack_ = false;
    fd_.Reset(::openat(parent.Fd(), name.c_str(), O_RDONLY | O_NONBLOCK | kFolderFlags));
    if (!fd_) return OpenError(errno);
    return ::fstat(fd_.Get(), &state_) == 0 ? 0 : errno;
}

int TWalkFolder::GiveBackMode()
{
    if (!modeToGiveBack_) return 0;
    if (!fd_) return EBADF;
    if (::fchmod(fd_.Get(), state_.st_mode & 07777) != 0) return errno;
    modeToGiveBack_ = false;
    return 0;
}

int TWalkFolder::Park(int depth)
{
    if (depth >= kDeepestLevel) return ENAMETOOLONG;
    if (depth >= kHeldLevels) fd_.Reset();
    return 0;
}

int TWalkFolder::Resume(const TWalkFolder& child)
{
    if (fd_) return 0;
    if (!child.fd_) return kEntryChanged;
    // ".." is where the child is now: if it was moved, that is another folder.
    fd_.Reset(::openat(child.Fd(), "..", flags_ | kFolderFlags));
    struct stat st { };
    const int e = !fd_ ? errno : Check(fd_.Get(), Id(), st);
    if (e) fd_.Reset();
    return e;
}

int TWalkFolder::Reopen(const TWalkFolder& parent, const std::string& name)
{
    if (fd_) return 0;
    if (!parent.fd_) return EBADF;
    fd_.Reset(::openat(parent.Fd(), name.c_str(), flags_ | O_NONBLOCK | kFolderFlags));
    struct stat st { };
    const int e = !fd_ ? OpenError(errno) : Check(fd_.Get(), Id(), st);
    if (e) fd_.Reset();
    return e;
}
