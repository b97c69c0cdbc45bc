#pragma once
// Walking a tree by descriptor, as rm -r does, so that nothing outside the tree is ever
// reached. Each folder is opened relative to its parent, which the walk has already
// checked, without following a link, and checked with fstat to be the very folder the walk
// saw; it is listed through that descriptor, and its entries are looked at, opened, made
// and removed relative to it. A folder or file swapped for a link or for another entry
// while the walk is under way is never entered: the step answers kEntryChanged. Only the
// path to the top is resolved by name, as the caller gave it. Every copy, move and removal
// of a tree walks this way, each with a stack of its own (no call per level), so neither
// the stack nor the memory a level takes grows with the depth.

#include "platform/sys/FolderListing.h"

#include <sys/stat.h>

#include <string>
#include <utility>

// In place of an errno: the entry is not, or no longer, the one the walk saw.
constexpr int kEntryChanged = -1;
// In place of an errno: the top of a walk is the root folder, which no folder holds, so it
// cannot be copied, moved or removed as an entry.
constexpr int kTopIsRoot = -2;

// Levels below its top that a walk goes down to: as deep as the longest path can name.
constexpr int kDeepestLevel = 2048;

// strerror's text, or the text of kEntryChanged or kTopIsRoot.
std::string WalkErrorText(int error);

// The errno that tells a walk's error to a caller: EAGAIN for kEntryChanged (the operation
// may be tried again), EINVAL for kTopIsRoot.
int WalkErrno(int error);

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

// What makes an entry itself, whatever is done to it: its device, inode and kind.
struct TEntryId {
    dev_t Device = 0;
    ino_t Inode = 0;
    mode_t Type = 0;  // the S_IFMT bits
    bool operator==(const TEntryId&) const = default;
};

TEntryId IdOf(const struct stat& st);

// Whether `is` is the entry `id`.
inline bool SameEntry(const TEntryId& id, const struct stat& is) { return id == IdOf(is); }

// What `name` in the folder open as `folder` is, a link not followed: 0 or errno.
int LookAt(int folder, const std::string& name, struct stat& st);

// Opens the regular file `name` in `folder` that the walk saw as `seen`, for reading,
// without following a link and without blocking (a pipe may have taken its name): 0,
// errno, or kEntryChanged. `opened` gets the file's state as opened.
int OpenFileAt(int folder, const std::string& name, const TEntryId& seen, TDescriptor& file,
    struct stat& opened);

// A hidden name beside `name` in its folder for an entry on its way in or out (`purpose`:
// "copy", "gone"), unique to this process and call, and never longer than a name may be.
std::string HiddenName(const std::string& name, const char* purpose);

// Renames `from` in `fromFolder` to `to` in `toFolder` unless `to` is taken: 0 or errno
// (EEXIST when taken).
int RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to);

// A folder of a walk, held by its descriptor.
class TWalkFolder {
public:
    // The folder that holds `path`, the top of a walk, reached by name (links on the way
    // are followed: the caller named them); `name` gets the last name of `path`. A path
    // that ends in '/', ".", or ".." names the folder it leads to, as it does for the
    // system; the root folder, which nothing holds, answers kTopIsRoot. It serves the *at
    // calls, not a listing. 0, errno or kTopIsRoot.
    int OpenParentOf(const std::string& path, std::string& name);

    // The folder `path` itself, the root folder too, for a walk that only reads below it
    // (links on the way are followed: the caller named them; one at its end only with
    // followLink or a trailing '/'): 0 or errno (ENOTDIR or ELOOP: not a folder).
    int OpenTop(const std::string& path, bool followLink = true);

    // The folder `name` of `parent` that the walk saw as `seen`, for listing and for the
    // *at calls: 0, errno, or kEntryChanged. With openToOwner, a folder of ours that we may
    // not list, enter or change (a read-only one) is given those rights, once it is held
    // and checked to be `seen`, never by name; GiveBackMode gives back what it had.
    int Open(const TWalkFolder& parent, const std::string& name, const struct stat& seen,
        bool openToOwner = false);

    // The folder `name` that the walk has just made in `parent`: 0 or errno.
    int OpenMade(const TWalkFolder& parent, const std::string& name);

    // Gives the folder back the mode it had before Open gave it rights: 0 or errno. Nothing
    // to do for one that was given none, or whose mode is given back already.
    int GiveBackMode();

    int Fd() const { return fd_.Get(); }
    bool Held() const { return static_cast<bool>(fd_); }
    // The folder's state as the walk checked it (its mode before Open gave it rights).
    const struct stat& State() const { return state_; }
    TEntryId Id() const { return IdOf(state_); }

    TFolderListing List() const { return ListOpenFolder(fd_.Get()); }

    // A walk keeps its own stack of folders. Park as it goes into a folder of this one,
    // `depth` levels under the top: deep in a tree this folder's descriptor is let go, so
    // that a walk holds few descriptors whatever its depth. Resume when it comes back from
    // `child`: a folder let go is taken back through the child's "..", checked to be this
    // folder (kEntryChanged: the child was moved elsewhere meanwhile). Park says
    // ENAMETOOLONG below kDeepestLevel, as a path to such an entry would be too long.
    int Park(int depth);
    int Resume(const TWalkFolder& child);

    // Takes back a folder let go when its child cannot give it (a Resume failed below it):
    // from its own parent, by `name`, checked to be this folder. 0, errno or kEntryChanged.
    int Reopen(const TWalkFolder& parent, const std::string& name);

private:
    TDescriptor fd_;
    struct stat state_ { };
    int flags_ = 0;
    bool modeToGiveBack_ = false;
};
