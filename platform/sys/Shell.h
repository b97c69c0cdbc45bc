#pragma once
// Shell services: opening a document or address with the desktop's opener (xdg-open),
// starting a program the way the shell's execute call does, and the shell's file
// operations (copy, move, delete to the freedesktop trash, rename) with clear results.
//
// File operations never replace an existing entry: where the platform's shell would ask
// the user, we refuse with an error instead, so nothing is lost silently.

#include "platform/sys/CopyEngine.h"
#include "platform/sys/ShellResult.h"

#include <string>
#include <vector>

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
//    never followed. Entries are copied as CopyTree copies them (see CopyEngine.h: whole or
//    not at all); a move across file systems copies, then removes from the source only
//    what its whole copy holds (see MoveAcrossFileSystems);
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

// Renames without replacing an existing entry.
TShellResult RenameNoReplace(const std::string& from, const std::string& to);
