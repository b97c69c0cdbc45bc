/*
 * Lists the drives the explorer components show and finds which drive holds a path. ListDrives
 * asks the provider kept in a function-local static, or, when none is set, runs DrivesFromMounts
 * over the platform's mount table and home folder. DrivesFromMounts ends every drive path with
 * '/', so the prefix tests in the mount filter and in DriveOfPath match whole names only.
 */
#include "setup/Drives.h"

#include "platform/sys/Paths.h"

namespace {

TDriveProvider& Provider()
{
    static TDriveProvider provider;
    return provider;
}

std::string WithSlash(std::string p)
{
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

// True only for entries strictly below folder: "/media/" itself fails the size check, while
// "/media/usb/" passes.
bool Under(const std::string& path, const std::string& folder)
{
    return path.starts_with(folder) && path.size() > folder.size();
}

// Trailing slashes go first, so "/media/usb/" gives "usb"; "/" finds its slash at 0 and gives "".
std::string LastName(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

std::vector<TDrive> DrivesFromMounts(const std::vector<TMountInfo>& mounts, const std::string& home)
{
    std::vector<TDrive> drives;
    drives.push_back({"/", "Root", DRIVE_FIXED});
    // A home folder of "/" would repeat the root, so it is left out.
    if (!home.empty() && WithSlash(home) != "/")
        drives.push_back({WithSlash(home), "Home", DRIVE_FIXED});
    for (const TMountInfo& m : mounts) {
        const std::string path = WithSlash(m.MountPoint);
        if (!Under(path, "/media/") && !Under(path, "/mnt/") && !Under(path, "/run/media/"))
            continue;
        bool seen = false;
        // A mount point already listed is skipped, so its first entry wins.
        for (const TDrive& d : drives) seen = seen || d.Path == path;
        if (!seen)
            drives.push_back(
                {path, LastName(path), m.Kind == DRIVE_UNKNOWN ? DRIVE_FIXED : m.Kind});
    }
    return drives;
}

std::vector<TDrive> ListDrives()
{
    if (Provider()) return Provider()();
    return DrivesFromMounts(ListMounts(), HomeDir());
}

void SetDriveProvider(TDriveProvider provider) { Provider() = std::move(provider); }

const TDrive* DriveOfPath(const std::vector<TDrive>& drives, const std::string& path)
{
    const std::string p = WithSlash(path);
    const TDrive* best = nullptr;
    for (const TDrive& d : drives)
        if (p.starts_with(d.Path) && (!best || d.Path.size() > best->Path.size())) best = &d;
    return best;
}

std::string DriveCaption(const TDrive& drive) { return " (" + drive.Path + ")  " + drive.Label; }
