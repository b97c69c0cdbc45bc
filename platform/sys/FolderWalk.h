#pragma once
// Walking a tree by descriptor, as rm -r does, so that nothing outside the tree is ever
// reached. Each folder is opened relative to its parent, which the walk has already
// checked, without following a link, and checked with fstat to be the very folder the walk
// saw; it is listed through that descriptor, and its entries are looked at, opened, made
// and removed relative to it. A folder or file swapped for a link or for another entry
// while the walk is under way is never entered: the step answers kEntryChanged. Only the
// path to the top is resolved by name, as the caller gave it. Every copy, move and removal
// of a tree walks this way.

#include "platform/sys/FolderListing.h"

#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>

// In place of an errno: the entry is not, or no longer, the one the walk saw.
constexpr int kEntryChanged = -1;

// Levels below its top that a walk goes down to: as deep as the longest path can name.
constexpr int kDeepestLevel = 2048;

// strerror's text, and one for kEntryChanged.
std::string WalkErrorText(int error);

// A descriptor, closed when it goes.
class TDescriptor {
public:
    TDescriptor() = default;
    explicit TDescriptor(int fd) : fd_(fd) {}
    TDescriptor(TDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TDescriptor& operator=(TDescriptor&& other) noexcept;
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() { Reset(); }

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

// Whether `is` is the entry seen as `seen`: the same device, inode and kind.
bool SameEntry(const struct stat& seen, const struct stat& is);

// What `name` in the folder open as `folder` is, a link not followed: 0 or errno.
int LookAt(int folder, const std::string& name, struct stat& st);

// Opens the regular file `name` in `folder` that the walk saw as `seen`, for reading,
// without following a link and without blocking (a pipe may have taken its name): 0,
// errno, or kEntryChanged. `opened` gets the file's state as opened.
int OpenFileAt(int folder, const std::string& name, const struct stat& seen, TDescriptor& file,
    struct stat& opened);

// A folder of a walk, held by its descriptor.
class TWalkFolder {
public:
    // The folder that holds `path`, the top of a walk, reached by name (links on the way
    // are followed: the caller named them); `name` gets the last name of `path`. A trailing
    // '/' names what a link there leads to, as it does for the system. It serves the *at
    // calls, not a listing. 0 or errno.
    int OpenParentOf(const std::string& path, std::string& name);

    // The folder `name` of `parent` that the walk saw as `seen`, for listing and for the
    // *at calls: 0, errno, or kEntryChanged. With openToOwner, a folder of ours that we may
    // not list, enter or change (a read-only one) is given those rights first, through a
    // descriptor that does not follow a link; State() keeps the mode it had.
    int Open(const TWalkFolder& parent, const std::string& name, const struct stat& seen,
        bool openToOwner = false);

    // The folder `name` that the walk has just made in `parent`: 0 or errno.
    int OpenMade(const TWalkFolder& parent, const std::string& name);

    int Fd() const { return fd_.Get(); }
    const struct stat& State() const { return state_; }
    // openToOwner gave it rights it did not have.
    bool Opened() const { return opened_; }

    TFolderListing List() const { return ListOpenFolder(fd_.Get()); }

    // Runs `below` while the walk is in `child`, a folder of this one, `depth` levels under
    // the top. Deep in a tree this folder's descriptor is let go meanwhile and taken back
    // after through the child's "..", checked to be this folder, so a walk holds few
    // descriptors whatever its depth. 0, or why this folder could not be taken back
    // (kEntryChanged: the child was moved elsewhere meanwhile).
    int Below(int depth, const TWalkFolder& child, const std::function<void()>& below);

    // The two halves of Below, for a walk that keeps its own stack of folders: Park as the
    // walk goes into a folder of this one, `depth` levels under the top; Resume when it
    // comes back from `child`. The walk goes no deeper than kDeepestLevel: Park says
    // ENAMETOOLONG below it, as a path to such an entry would be too long to name.
    int Park(int depth);
    int Resume(const TWalkFolder& child);

private:
    TDescriptor fd_;
    struct stat state_ { };
    int flags_ = 0;
    bool opened_ = false;
};

// Removes `name` from `folder` with all it holds, links not followed; a folder of ours that
// we may not change (a read-only one) is given the right first. An entry that is not what
// the walk saw, or a folder that cannot be listed whole, stops it: 0, errno, or
// kEntryChanged. `depth` is the folder's own under the top of a walk.
int RemoveTreeAt(TWalkFolder& folder, const std::string& name, int depth = 0);

// The same for the entry at `path` (the folders on the way to it are followed, the entry
// is not).
int RemoveTree(const std::string& path);
