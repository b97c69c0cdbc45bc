#pragma once
// Faults of the file system on demand, for tests of what file operations do when a
// folder's listing or a file's read goes wrong partway. Linked into a test program, this
// stands in for readdir, closedir, read, pread, readlink, readlinkat, fstatat and lseek of
// the whole process (the program's own code and the libraries it uses); unarmed, every call
// goes straight through. Faults are matched by the identity (device and inode) of the
// folder, file or link, so any path or descriptor that reaches it is caught.

#include <sys/types.h>

#include <cerrno>
#include <functional>
#include <string>

namespace faults {

// The next `times` listings of `folder` end with `error` after `afterNames` names ("." and
// ".." not counted), as readdir reports a failure: a null entry with errno set.
void FailListing(const std::string& folder, size_t afterNames, int error = EIO, int times = 1);

// The first read of `file` finds it cut to `size` bytes just before it runs: the file
// really shrinks, as when another program truncates it while it is copied (a larger size
// makes it grow, as when another program writes to it).
void ShrinkOnFirstRead(const std::string& file, off_t size);

// The first read of `file` runs `action` just before it: another program at work on the
// file system (making, changing files) while an operation is under way.
void BeforeFirstRead(const std::string& file, std::function<void()> action);

// The same before the first read of `file` at or beyond `offset`: another program at work
// on a file that is being copied, part of it copied already.
void BeforeReadFrom(const std::string& file, off_t offset, std::function<void()> action);

// The next read of the link `link` (readlink, readlinkat) runs `action` just after it:
// another program replacing a link that has just been copied.
void AfterLinkRead(const std::string& link, std::function<void()> action);

// The look at the entry `entry` itself (fstatat, a link not followed) that comes after
// `looksBefore` others runs `action` just after it: another program replacing an entry that
// an operation has just seen, before it opens or removes it.
void AfterLook(const std::string& entry, std::function<void()> action, int looksBefore = 0);

// The next search of `file` for its data (lseek with SEEK_DATA) runs `action` just after
// it: another program writing to a file whose copy has just found where its data is, or
// that it holds none (a file of holes only is never read).
void AfterDataSearch(const std::string& file, std::function<void()> action);

// Reads of `file` at or beyond `offset` fail with `error`.
void FailReadsFrom(const std::string& file, off_t offset, int error = EIO);

// How many faults have been dealt since the last Clear: a test that injects one checks
// that its path really met it.
int Dealt();

// Disarms everything.
void Clear();

// Disarms everything when it goes away.
struct TScope {
    TScope() { Clear(); }
    ~TScope() { Clear(); }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;
};

}  // namespace faults
