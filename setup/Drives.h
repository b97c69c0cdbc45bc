#pragma once
// The "drives" the explorer components list: the root folder, the home folder and the
// file systems mounted under /media, /mnt and /run/media. A path belongs to the drive
// with the longest mount path that holds it (the home folder lies under "/").

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/Mounts.h"

struct TDrive {
    std::string Path;   // with a trailing '/'
    std::string Label;  // what the user reads beside the path
    TDriveKind Kind = DRIVE_FIXED;
};

using TDriveProvider = std::function<std::vector<TDrive>()>;

// The drives in the order they are shown.
std::vector<TDrive> ListDrives();
// Replaces the source of drives (tests and snapshots); an empty function restores ours.
void SetDriveProvider(TDriveProvider provider);
// The drives of a mount table and a home folder (the default provider's logic).
std::vector<TDrive> DrivesFromMounts(
    const std::vector<TMountInfo>& mounts, const std::string& home);

// The drive holding path, by the longest mount path; nullptr when none.
const TDrive* DriveOfPath(const std::vector<TDrive>& drives, const std::string& path);

// A drive's caption in the tree and the list: " (path)  label".
std::string DriveCaption(const TDrive& drive);
