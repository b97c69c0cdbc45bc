#include "platform/sys/FolderListing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

bool IsDots(const char* name)
{
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

}  // namespace

std::vector<std::string> TFolderListing::Names() const
{
    std::vector<std::string> names;
    names.reserve(Entries.size());
    for (const TFolderEntry& e : Entries) names.push_back(e.Name);
    return names;
}

namespace {

// Visits through the directory stream of `fd`, which it takes over.
int VisitStream(
    int fd, const std::function<bool(const dirent& entry, int dirFd)>& visit, bool rewind = false)
{
    // Closed however the visit ends, a visitor that throws included.
    const std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(fd), ::closedir);
    if (!d) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    if (rewind) ::rewinddir(d.get());
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d.get());
        if (!e) return errno;  // 0 at the end of the folder
        if (IsDots(e->d_name)) continue;
        if (!visit(*e, ::dirfd(d.get()))) return 0;
    }
}

TFolderListing Listing(const std::function<int(const std::function<bool(const dirent&, int)>&)>& visit)
{
    TFolderListing listing;
    listing.Error = visit([&listing](const dirent& e, int) {
        listing.Entries.push_back({e.d_name, e.d_type});
        return true;
    });
    return listing;
}

}  // namespace

int VisitFolder(const std::string& path,
    const std::function<bool(const dirent& entry, int dirFd)>& visit, bool followLink)
{
    const int fd = ::open(path.c_str(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) return errno;
    return VisitStream(fd, visit);
}

int VisitOpenFolder(int folder, const std::function<bool(const dirent& entry, int dirFd)>& visit)
{
    // A duplicate, so the caller's descriptor stays open; it shares the place in the
    // folder, so the stream starts over. (Opening "." instead would need the right to
    // enter the folder, which listing it does not.)
    const int fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return errno;
    return VisitStream(fd, visit, true);
}

TFolderListing ListFolder(const std::string& path, bool followLink)
{
    return Listing([&](const auto& visit) { return VisitFolder(path, visit, followLink); });
}

TFolderListing ListOpenFolder(int folder)
{
    return Listing([&](const auto& visit) { return VisitOpenFolder(folder, visit); });
}
