#pragma once
// Mounted file systems, their kinds and their sizes: what the explorer components ask of
// drives. Sizes are 64-bit byte counts from statvfs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Drive kinds with the platform's drive-type values.
enum TDriveKind {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

// One mounted file system: mount point, device, type and kind.
struct TMountInfo {
    std::string MountPoint;
    std::string Device;
    std::string FileSystem;
    TDriveKind Kind = DRIVE_UNKNOWN;
};

// Reads a mount table in the /proc/self/mounts format (octal escapes such as \040 are
// decoded). Pseudo file systems (proc, sysfs, cgroup, devpts, ...) are left out unless
// includeVirtual. Malformed lines are skipped.
std::vector<TMountInfo> ParseMounts(std::string_view table, bool includeVirtual = false);
// The mounts of this process.
std::vector<TMountInfo> ListMounts(bool includeVirtual = false);

// The kind of a mount from its file system type, device and mount point.
TDriveKind DriveKind(
    std::string_view fileSystem, std::string_view device, std::string_view mountPoint);

// The mount point holding path (the longest mount point that is a prefix); "" if none.
std::string MountPointOf(const std::string& path);

// The size and free space of a file system in bytes.
struct TDiskSpace {
    uint64_t Total = 0;
    uint64_t Free = 0;       // free for everyone
    uint64_t Available = 0;  // free for this user
};

// False when the path cannot be asked (missing, not mounted, no permission).
bool GetDiskSpace(const std::string& path, TDiskSpace& space);
// Total size in bytes, or -1 when unknown, as the drive checks expect.
int64_t GetDiskSize(const std::string& path);
