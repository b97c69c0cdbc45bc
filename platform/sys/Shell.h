#pragma once
// Shell services: opening a document or address with the desktop's opener (xdg-open),
// starting a program the way the shell's execute call does, and the shell's file
// operations (copy, move, delete to the freedesktop trash, rename) with clear results.
//
// File operations never replace an existing entry: where the platform's shell would ask
// the user, we refuse with an error instead, so nothing is lost silently.

#include <sys/stat.h>

#include <string>
#include <vector>

// The outcome of a shell operation: success or the error.
struct TShellResult {
    bool Ok = false;
    int Error = 0;        // errno of the failure
    std::string Message;  // why it failed
    // A move by copy that failed after its copy: the copy is whole and in place, and the
    // source stays (or the part of it that Message names). EAGAIN: it changed after it
    // was copied.
    bool Copied = false;
};

// Opens a file or URL with xdg-open, without waiting for it; fails when xdg-open cannot
// be started.
TShellResult ShellOpen(const std::string& target);

// The shell's execute call: operation "open" (or empty) starts an executable file with
// the parameters (split like a command line) in directory, and opens anything else with
// ShellOpen (parameters are then not used). Other operations are not supported here.
TShellResult ShellExecute(const std::string& operation, const std::string& file,
    const std::string& parameters, const std::string& directory);

// Function codes of the shell's file operation.
enum TFileOperation { FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3, FO_RENAME = 4 };

// The outcome of a file operation on a list of files.
struct TFileOpResult {
    bool Ok = false;
    bool Aborted = false;  // stopped after a failure; Done lists what was done
    std::string Error;
    int Code = 0;                   // errno of the failure (EEXIST: the target is taken)
    std::string Target;             // where the item that failed was to go
    std::vector<std::string> Done;  // sources handled, in order
};

// Runs one operation on every source in turn, stopping at the first failure:
//  - FO_COPY / FO_MOVE: into the folder `to` when `to` ends in '/' or several sources are
//    given (each source keeps its name), else the one source becomes the path `to`. A
//    target that is taken by any entry, a link too, is refused (EEXIST): never entered,
//    never followed. Folders are copied recursively, each filled before it gets the
//    source's mode (so read-only folders copy too); a link, to a file, to a folder or
//    dangling, is copied as a link. A copy is whole or fails and leaves nothing: a folder
//    that cannot be listed to its end, a read that fails, or a file that changes while it
//    is copied fails it. A move across file systems copies, then removes the source only
//    after a whole copy (see MoveAcrossFileSystems);
//  - FO_DELETE: to the trash (see MoveToTrash); `to` is not used;
//  - FO_RENAME: one source to the path `to` (a bare name stays in the same folder).
TFileOpResult ShellFileOperation(
    TFileOperation operation, const std::vector<std::string>& from, const std::string& to);

// Moves a file or folder (a link itself, not what it leads to) to the freedesktop trash:
// the home trash when it is on the same file system, else `.Trash-<uid>` at the top of its
// own file system, made with mode 0700 when missing. That one, its files/ and its info/
// are used only as folders of this user, not links, that nobody else may write in; else
// the entry stays where it was and the message says why. Never deletes outright.
TShellResult MoveToTrash(const std::string& path);

// Copies one regular file with its mode; an existing destination is replaced unless
// failIfExists. The copy is written beside the destination, piece by piece (memory stays
// bounded, holes of a sparse file stay holes), and renamed into place once whole. A file
// that changes while it is copied (its size or its times of modification or change differ
// at the end, or it ends early) fails the copy (EAGAIN): never a copy that mixes its
// states or pads them.
TShellResult CopyFile(const std::string& source, const std::string& destination, bool failIfExists);

// Moves one regular file, or a link as a link (never followed), by copying it as CopyFile
// does (replacing an entry of that name, not a folder) and then removing the source, but
// only while it is still the file or link that was copied: one put in its place meanwhile,
// or one changed after the copy, stays and the move fails (EAGAIN) with the copy in place,
// as it does when the source cannot be removed (Copied tells both from a failed copy). A
// folder or any other kind of entry is refused.
TShellResult MoveFileByCopy(const std::string& source, const std::string& destination);

// What a move does where a rename cannot cross file systems: copies the entry whole (as
// ShellFileOperation copies), then removes from the source exactly what was copied; a
// failed copy leaves the source untouched. What came into the source after the copy saw
// it, or changed after it was copied, stays there with the folders that hold it, and the
// move then fails ("Copied ..., but cannot remove ...", Copied) with the copy in place.
TShellResult MoveAcrossFileSystems(const std::string& from, const std::string& to);

// Renames without replacing an existing entry.
TShellResult RenameNoReplace(const std::string& from, const std::string& to);
