#pragma once
// A view that follows the folder chosen in a folder tree (the file list).

#include <string>

class IFolderFollower {
public:
    virtual ~IFolderFollower() = default;
    // Shows the folder (a path, or "Drives" for the drives).
    virtual void SetDirectory(const std::string& path) = 0;
};
