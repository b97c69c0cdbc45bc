#pragma once
// The install itself, apart from its window: moving the shipped files from the
// installer's folder into the installation folder, the ".sgf" association and the
// updater's start.

#include <sys/types.h>

#include <string>
#include <vector>

// A file copied into the target that stays in the source as well.
struct TKeptFile {
    std::string Name;
    int Error = 0;  // why it stays: EAGAIN, it changed after it was copied; else an errno
};

struct TInstallResult {
    bool SourceOpened = false;  // false: nothing of the source could be read, nothing was tried
    bool SameFolder = false;    // the target is the source folder: nothing to move
    std::vector<std::string> Moved;
    std::vector<std::string> NotMoved;          // names left in the source, with why
    std::vector<TKeptFile> CopiedButKept;       // installed, yet left in the source too
    std::vector<std::string> LeftoversRemoved;  // earlier runs' temporary copies
};

// The installer's own identity, so that it stays behind whatever its file is called.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Known = false;
};
TFileIdentity IdentityOf(const std::string& path);

// Removes from `target` the temporary copies that earlier installs left when they were
// killed: hidden files and links named ".<name>.copy-PID-N" (or, from earlier versions,
// with an atomic write's own ".tmp-PID-M" suffix, or ".<name>.install-PID-N") whose
// process is no longer alive.
std::vector<std::string> RemoveInstallLeftovers(const std::string& target);

// Moves every file and symbolic link of `source` (not its folders, not the installer)
// into `target`, which must exist, after removing earlier runs' leftovers there. Each
// copy is written under a temporary name in the target with the file's mode and renamed
// into place, replacing an entry of that name; the source is removed only after that, and
// only while it is still what was copied (else it is named in CopiedButKept). Links are
// moved as links, never followed. When the source's listing fails partway, what it read is
// moved and every file it missed is named in NotMoved.
TInstallResult MoveShippedFiles(
    const std::string& source, const std::string& target, const TFileIdentity& installer);

// The client's program in an installation folder.
std::string ClientProgramIn(const std::string& folder);

// Writes the ".sgf" association for the client in `folder` (exported the freedesktop
// way by the store) and clears the version mark of "Software\MorvaneTessaly" when that
// key exists. False when the store could not be written.
bool WriteSgfAssociation(const std::string& folder);

// Starts "Quorrel" in `folder`, with no arguments and `folder` as its working folder;
// returns once it runs. 0 on success, else the errno of the failure.
int StartUpdaterIn(const std::string& folder);

// The default installation folder, with its trailing '/'.
std::string DefaultInstallFolder();
