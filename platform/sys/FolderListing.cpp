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

int VisitFolder(const std::string& path,
    const std::function<bool(const dirent& entry, int dirFd)>& visit, bool followLink)
{
    const int fd = ::open(path.c_str(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) return errno;
    // Closed however the visit ends, a visitor that throws included.
    const std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(fd), ::closedir);
    if (!d) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d.get());
        if (!e) return errno;  // 0 at the end of the folder
        if (IsDots(e->d_name)) continue;
        if (!visit(*e, ::dirfd(d.get()))) return 0;
    }
}

TFolderListing ListFolder(const std::string& path, bool followLink)
{
    TFolderListing listing;
    listing.Error = VisitFolder(
        path,
        [&listing](const dirent& e, int) {
            listing.Entries.push_back({e.d_name, e.d_type});
            return true;
        },
        followLink);
    return listing;
}
