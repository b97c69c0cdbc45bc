#pragma once
// The small pictures of the explorer components, drawn by us: the computer, drives of
// each kind, closed and open folders, files and the parent entry.

#include <string>

#include "platform/sys/Mounts.h"
#include "platform/ui/ImageList.h"

enum TIconIndex {
    iiComputer,
    iiDrive,
    iiRemovable,
    iiNetwork,
    iiCdrom,
    iiFolder,
    iiFolderOpen,
    iiFile,
    iiParent,
    iiCount
};

// The shared small-icon list (16 x 16), made on first use.
TImageList& SmallIcons();
int DriveIcon(TDriveKind kind);
// The picture of an entry by its kind (folder or file).
int SmallIconIndex(const std::string& path);
