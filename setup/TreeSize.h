#pragma once
// The total size of the files below a folder. The walk is iterative, stays on the
// folder's file system, never follows symbolic links (not even a folder swapped for one
// while it runs) and can be cancelled, so a walk of "/" neither enters /proc nor runs away
// in a link loop.

#include <cstdint>
#include <functional>
#include <string>

struct TTreeSizeResult {
    uint64_t Bytes = 0;
    uint64_t Files = 0;
    bool Cancelled = false;
    uint64_t Unreadable = 0;  // folders that could not be listed whole: the total lacks them
};

// `cancelled` is asked every few hundred entries.
TTreeSizeResult TreeSize(const std::string& folder, const std::function<bool()>& cancelled = {});

// The text of the tree size box for a folder (or a drive when isDrive); with unreadable
// folders it says that the total is incomplete.
std::string TreeSizeMessage(
    const std::string& path, bool isDrive, double bytes, uint64_t unreadable = 0);
