#include "platform/sys/FolderWalk.h"

#include "platform/sys/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Levels whose descriptors a walk keeps while it is below them; deeper, a folder is let go
// and taken back through "..". A copy holds two a level, so this stays far below the usual
// limit of open files.
constexpr int kHeldLevels = 32;

constexpr int kFolderFlags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder open as `fd` checked to be `seen`: 0, errno, or kEntryChanged.
int Check(int fd, const struct stat& seen, struct stat& st)
{
    if (::fstat(fd, &st) != 0) return errno;
    return SameEntry(seen, st) ? 0 : kEntryChanged;
}

// A link met where a folder was seen is a folder swapped for a link.
int OpenError(int error)
{
    return error == ELOOP || error == ENOTDIR ? kEntryChanged : error;
}

}  // namespace

std::string WalkErrorText(int error)
{
    return error == kEntryChanged ? "it is not the entry that was there" : std::strerror(error);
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

bool SameEntry(const struct stat& seen, const struct stat& is)
{
    return seen.st_dev == is.st_dev && seen.st_ino == is.st_ino &&
        (seen.st_mode & S_IFMT) == (is.st_mode & S_IFMT);
}

int LookAt(int folder, const std::string& name, struct stat& st)
{
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int OpenFileAt(int folder, const std::string& name, const struct stat& seen, TDescriptor& file,
    struct stat& opened)
{
    file.Reset(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) return errno == ELOOP ? kEntryChanged : errno;
    const int e = Check(file.Get(), seen, opened);
    if (e) file.Reset();
    return e;
}

int TWalkFolder::OpenParentOf(const std::string& path, std::string& name)
{
    std::string entry = path;
    if (entry.size() > 1 && entry.back() == '/') {
        if (char* real = ::realpath(entry.c_str(), nullptr)) {
            entry = real;
            std::free(real);
        }
    }
    name = PathBaseName(entry);
    flags_ = O_PATH;
    opened_ = false;
    fd_.Reset(::open(PathParent(entry).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd_) return errno;
    return ::fstat(fd_.Get(), &state_) == 0 ? 0 : errno;
}

int TWalkFolder::Open(
    const TWalkFolder& parent, const std::string& name, const struct stat& seen, bool openToOwner)
{
    flags_ = O_RDONLY;
    opened_ = false;
    fd_.Reset();
    state_ = seen;
    const mode_t all = S_IRWXU;
    if (openToOwner && seen.st_uid == ::geteuid() && (seen.st_mode & all) != all) {
        // Through a descriptor that holds the folder itself: a name could be a link by now.
        const TDescriptor path(::openat(parent.Fd(), name.c_str(), O_PATH | kFolderFlags));
        if (!path) return OpenError(errno);
        struct stat st { };
        if (const int e = Check(path.Get(), seen, st)) return e;
        const std::string self = "/proc/self/fd/" + std::to_string(path.Get());
        if (::chmod(self.c_str(), (st.st_mode | all) & 07777) != 0) return errno;
        state_ = st;
        opened_ = true;
    }
    fd_.Reset(::openat(parent.Fd(), name.c_str(), O_RDONLY | O_NONBLOCK | kFolderFlags));
    struct stat st { };
    const int e = !fd_ ? OpenError(errno) : Check(fd_.Get(), seen, st);
    if (e) {
        if (fd_ && opened_) ::fchmod(fd_.Get(), state_.st_mode & 07777);
        fd_.Reset();
        opened_ = false;
    }
    return e;
}

int TWalkFolder::OpenMade(const TWalkFolder& parent, const std::string& name)
{
    flags_ = O_RDONLY;
    opened_ = false;
    fd_.Reset(::openat(parent.Fd(), name.c_str(), O_RDONLY | O_NONBLOCK | kFolderFlags));
    if (!fd_) return OpenError(errno);
    return ::fstat(fd_.Get(), &state_) == 0 ? 0 : errno;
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
    const int e = !fd_ ? errno : Check(fd_.Get(), state_, st);
    if (e) fd_.Reset();
    return e;
}

int TWalkFolder::Below(int depth, const TWalkFolder& child, const std::function<void()>& below)
{
    if (const int e = Park(depth)) return e;
    below();
    return Resume(child);
}

int RemoveTreeAt(TWalkFolder& folder, const std::string& name, int depth)
{
    struct stat st { };
    if (const int e = LookAt(folder.Fd(), name, st)) return e == ENOENT ? 0 : e;
    if (S_ISDIR(st.st_mode)) {
        TWalkFolder sub;
        if (const int e = sub.Open(folder, name, st, true)) return e;
        const TFolderListing listing = sub.List();
        if (!listing.Whole()) return listing.Error;
        int error = 0;
        const int back = folder.Below(depth, sub, [&] {
            for (const TFolderEntry& entry : listing.Entries)
                if ((error = RemoveTreeAt(sub, entry.Name, depth + 1)) != 0) return;
        });
        if (error || back) return error ? error : back;
    }
    const int e = ::unlinkat(folder.Fd(), name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
    return e == 0 || errno == ENOENT ? 0 : errno;
}

int RemoveTree(const std::string& path)
{
    TWalkFolder top;
    std::string name;
    if (const int e = top.OpenParentOf(path, name)) return e == ENOENT ? 0 : e;
    return RemoveTreeAt(top, name);
}
