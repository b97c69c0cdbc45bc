/*
 * Reads the kernel's mount table into records of device, mount point, file system type and drive
 * kind, and answers which mount holds a path and how large it is. ParseMounts turns the text into
 * records, decoding escaped fields, dropping pseudo file systems on request and classifying each
 * mount with DriveKind. ListMounts feeds it the process's own table. MountPointOf picks the
 * longest matching mount point from that list. GetDiskSpace and GetDiskSize query statvfs
 * directly.
 */
#include "platform/sys/Mounts.h"

#include "platform/sys/AtomicFile.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

// Pseudo file system types that are skipped unless virtual mounts are requested; overlay is exempt
// when it is mounted at "/".
constexpr std::array<std::string_view, 22> kVirtual = {"proc", "sysfs", "cgroup", "cgroup2",
    "devpts", "devtmpfs", "mqueue", "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs",
    "fusectl", "hugetlbfs", "autofs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs",
    "overlay"};

// Decodes backslash escapes of exactly three octal digits whose first digit is 0 to 3, which keeps
// the value at or below 255; for example, "\040" becomes a space. Any other backslash is copied
// unchanged.
std::string Unescape(std::string_view field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    // substr clamps to the string's length, so a prefix longer than s never matches.
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

TDriveKind DriveKind(std::string_view fs, std::string_view device, std::string_view mountPoint)
{
    // The order of checks decides overlapping cases: network types win first, then optical, then
    // memory-backed, then the removable mount-point prefixes, and only then block devices.
    if (fs == "nfs" || fs == "nfs4" || fs == "cifs" || fs == "smb3" || fs == "smbfs" ||
        fs == "sshfs" || fs == "fuse.sshfs" || fs == "9p" || fs == "afs" || fs == "ceph" ||
        fs == "glusterfs" || fs == "davfs" || fs == "fuse.rclone")
        return DRIVE_REMOTE;
    if (fs == "iso9660" || fs == "udf" || StartsWith(device, "/dev/sr") ||
        StartsWith(device, "/dev/cdrom"))
        return DRIVE_CDROM;
    if (fs == "tmpfs" || fs == "ramfs") return DRIVE_RAMDISK;
    // Checked before the /dev/ test, so a vfat partition /dev/sdb1 mounted at /media/usb counts as
    // removable rather than fixed.
    if (StartsWith(mountPoint, "/media/") || StartsWith(mountPoint, "/run/media/") ||
        StartsWith(mountPoint, "/mnt/usb"))
        return DRIVE_REMOVABLE;
    if (StartsWith(device, "/dev/") || fs == "ext4" || fs == "ext3" || fs == "ext2" ||
        fs == "xfs" || fs == "btrfs" || fs == "zfs" || fs == "f2fs" || fs == "vfat" ||
        fs == "exfat" || fs == "ntfs" || fs == "ntfs3" || fs == "overlay")
        return DRIVE_FIXED;
    return DRIVE_UNKNOWN;
}

std::vector<TMountInfo> ParseMounts(std::string_view table, bool includeVirtual)
{
    std::vector<TMountInfo> mounts;
    size_t pos = 0;
    while (pos < table.size()) {
        size_t end = table.find('\n', pos);
        if (end == std::string_view::npos) end = table.size();
        const std::string_view line = table.substr(pos, end - pos);
        pos = end + 1;
        std::vector<std::string_view> fields;
        size_t p = 0;
        // Only the first three whitespace-separated fields are taken (device, mount point and
        // type); options and the trailing numbers are ignored.
        while (p < line.size() && fields.size() < 3) {
            while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
            size_t q = p;
            while (q < line.size() && line[q] != ' ' && line[q] != '\t') ++q;
            if (q > p) fields.push_back(line.substr(p, q - p));
            p = q;
        }
        // Blank or short lines are skipped rather than stopping the parse.
        if (fields.size() < 3) continue;
        TMountInfo m;
        m.Device = Unescape(fields[0]);
        m.MountPoint = Unescape(fields[1]);
        // The type is not unescaped; only device and mount point can carry escapes.
        m.FileSystem = std::string(fields[2]);
        // Tested after unescaping, so only absolute mount points are kept.
        if (m.MountPoint.empty() || m.MountPoint[0] != '/') continue;
        const bool isVirtual =
            std::find(kVirtual.begin(), kVirtual.end(), m.FileSystem) != kVirtual.end() &&
            !(m.FileSystem == "overlay" && m.MountPoint == "/");
        if (isVirtual && !includeVirtual) continue;
        m.Kind = DriveKind(m.FileSystem, m.Device, m.MountPoint);
        mounts.push_back(std::move(m));
    }
    return mounts;
}

std::vector<TMountInfo> ListMounts(bool includeVirtual)
{
    std::string table;
    // An unreadable table gives an empty list, and MountPointOf then returns "".
    if (!ReadFileToString("/proc/self/mounts", table)) return {};
    return ParseMounts(table, includeVirtual);
}

std::string MountPointOf(const std::string& path)
{
    std::error_code ec;
    // Both calls share ec; weakly_canonical resolves links in the part of the path that exists,
    // and a failure leaves the string empty, so the raw path is used below.
    std::string absolute =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec).string();
    if (absolute.empty()) absolute = path;
    std::string best;
    for (const auto& m : ListMounts(true)) {
        const std::string& mp = m.MountPoint;
        // Appending "/" keeps /mnt/a from matching /mnt/ab. For /home/u/x with mounts "/" and
        // "/home", the longer "/home" wins.
        const bool under = mp == "/" || absolute == mp || StartsWith(absolute, mp + "/");
        if (under && mp.size() > best.size()) best = mp;
    }
    return best;
}

bool GetDiskSpace(const std::string& path, TDiskSpace& space)
{
    struct statvfs st { };
    if (path.empty() || ::statvfs(path.c_str(), &st) != 0) return false;
    // f_blocks and its siblings are counted in f_frsize units; f_bsize is used only when f_frsize
    // is reported as 0.
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    space.Total = static_cast<uint64_t>(st.f_blocks) * unit;
    space.Free = static_cast<uint64_t>(st.f_bfree) * unit;
    space.Available = static_cast<uint64_t>(st.f_bavail) * unit;
    return true;
}

int64_t GetDiskSize(const std::string& path)
{
    TDiskSpace space;
    if (!GetDiskSpace(path, space)) return -1;
    // Clamped so the signed cast never goes negative, which keeps -1 meaning failure only.
    return static_cast<int64_t>(std::min<uint64_t>(space.Total, INT64_MAX));
}
