/*
 * Tests the parsing of a mount table in the /proc/mounts layout and the choice of drive kind from
 * file system, device and mount point. The disk-space and mount lookups are run against the live
 * machine's root.
 */
#include "platform/sys/Mounts.h"

#include <gtest/gtest.h>

namespace {

TEST(Mounts, TableParsing)
{
    // The \040 escape in a mount point must come out as a space. The garbage, empty and relative
    // lines are dropped. Index 1 being a RAM disk and index 2 the USB stick shows that only one of
    // the proc and tmpfs lines is kept. Passing true as the second argument lets one more entry
    // through, giving 7.
    const char* table = "/dev/sda1 / ext4 rw,relatime 0 0\n"
                        "proc /proc proc rw 0 0\n"
                        "tmpfs /run tmpfs rw 0 0\n"
                        "/dev/sdb1 /media/kim/USB\\040STICK vfat rw 0 0\n"
                        "server:/export /mnt/net nfs4 rw 0 0\n"
                        "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
                        "garbage\n"
                        "\n"
                        "dev relative ext4 rw 0 0\n"
                        "//host/share /mnt/smb cifs rw 0 0\n";
    const auto mounts = ParseMounts(table);
    ASSERT_EQ(mounts.size(), 6u);
    EXPECT_EQ(mounts[0].MountPoint, "/");
    EXPECT_EQ(mounts[0].Kind, DRIVE_FIXED);
    EXPECT_EQ(mounts[1].Kind, DRIVE_RAMDISK);
    EXPECT_EQ(mounts[2].MountPoint, "/media/kim/USB STICK");
    EXPECT_EQ(mounts[2].Kind, DRIVE_REMOVABLE);
    EXPECT_EQ(mounts[3].Kind, DRIVE_REMOTE);
    EXPECT_EQ(mounts[4].Kind, DRIVE_CDROM);
    EXPECT_EQ(mounts[5].Kind, DRIVE_REMOTE);
    EXPECT_EQ(ParseMounts(table, true).size(), 7u);
}

TEST(Mounts, KindsTable)
{
    struct Case {
        const char* fs;
        const char* device;
        const char* mountPoint;
        TDriveKind kind;
    } cases[] = {
        {"ext4", "/dev/nvme0n1p2", "/home", DRIVE_FIXED},
        {"btrfs", "/dev/sda2", "/", DRIVE_FIXED},
        {"vfat", "/dev/sdc1", "/run/media/kim/CARD", DRIVE_REMOVABLE},
        {"fuse.sshfs", "kim@host:", "/home/kim/remote", DRIVE_REMOTE},
        {"udf", "/dev/sr1", "/mnt/dvd", DRIVE_CDROM},
        {"ramfs", "none", "/ram", DRIVE_RAMDISK},
        {"weirdfs", "none", "/x", DRIVE_UNKNOWN},
    };
    // The kind follows mainly the file system type: fuse.sshfs counts as remote, udf as a CD-ROM,
    // and an unknown type as unknown.
    for (const auto& c : cases) EXPECT_EQ(DriveKind(c.fs, c.device, c.mountPoint), c.kind) << c.fs;
}

TEST(Mounts, DiskSpace)
{
    TDiskSpace space;
    // A missing path or an empty one fails rather than reporting zeros, and GetDiskSize marks the
    // same failure with -1.
    ASSERT_TRUE(GetDiskSpace("/", space));
    EXPECT_GT(space.Total, 0u);
    EXPECT_LE(space.Free, space.Total);
    EXPECT_LE(space.Available, space.Free);
    EXPECT_FALSE(GetDiskSpace("/no/such/path/anywhere", space));
    EXPECT_FALSE(GetDiskSpace("", space));
    EXPECT_EQ(GetDiskSize("/no/such/path/anywhere"), -1);
    EXPECT_GT(GetDiskSize("/"), 0);
    // MountPointOf gives the mount that holds a path, and /proc/self must resolve to some mount.
    EXPECT_EQ(MountPointOf("/"), "/");
    EXPECT_FALSE(MountPointOf("/proc/self").empty());
    EXPECT_FALSE(ListMounts().empty());
}

}  // namespace
