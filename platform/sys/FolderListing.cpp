#include "platform/sys/FolderListing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            error = errno;  // 0 at the end of the folder
            break;
        }
        if (IsDots(e->d_name)) continue;
        if (!visit(*e, ::dirfd(d))) break;
    }
    ::closedir(d);
    return error;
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
