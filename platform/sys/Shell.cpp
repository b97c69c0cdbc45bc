/*
 * Implements the shell services: opening a target through xdg-open, running an executable file or
 * else opening it, renaming without replacing, and copying, moving, trashing or renaming a list of
 * sources. ShellFileOperation checks its arguments once, then hands each source in turn to
 * CopyTree, MoveOne, MoveToTrash or RenameNoReplace, and stops at the first failure, reporting
 * what was already done. Paths are compared after Resolved, so the same place reached through
 * different links is recognised. MoveOne falls back to a copy-based move only when a plain rename
 * fails with EXDEV.
 */
#include "platform/sys/Shell.h"

#include "platform/core/StrUtils.h"
#include "platform/sys/FolderListing.h"
#include "platform/sys/FolderWalk.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Local shorthands for the shared constructors; Failed appends the errno's text to the message.
TShellResult Ok() { return ShellOk(); }

TShellResult Failed(int error, const std::string& message) { return ShellFailed(error, message); }

// lstat, so a link counts as present even when it dangles: a name taken by a link is refused,
// never followed.
bool Exists(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

// stat follows links, so a link to a folder counts as a folder here.
bool IsDirectory(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder itself, not a link to one.
bool IsRealDirectory(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The absolute path with the links on the way to it resolved; its last name is kept, so a
// link stands for itself (unless a trailing '/' names what it points to).
std::string Resolved(const std::string& path)
{
    const std::string absolute = AbsolutePath(path);
    std::error_code ec;
    // With a trailing '/' (except the root itself) the whole path is resolved, its last link
    // included; weakly_canonical keeps a missing tail as written.
    if (absolute.size() > 1 && absolute.back() == '/') {
        const fs::path whole = fs::weakly_canonical(absolute, ec);
        return ec ? absolute : whole.string();
    }
    // Otherwise only the parent is resolved, so a link in the last name stands for itself: with /a
    // linking to /b, "/a/x" becomes "/b/x" whatever x is. On any filesystem error the plain
    // absolute path is returned.
    const fs::path parent = fs::weakly_canonical(PathParent(absolute), ec);
    return ec ? absolute : JoinPath(parent.string(), PathBaseName(absolute));
}

TShellResult MoveOne(const std::string& from, const std::string& to)
{
    // Refuses early with EEXIST so the caller's message names the taken target.
    if (Exists(to)) return Failed(EEXIST, "\"" + to + "\" already exists");
    TShellResult r = RenameNoReplace(from, to);
    // EXDEV, two file systems, is the only failure handed to the copy-based move; any other is
    // returned unchanged.
    if (r.Ok || r.Error != EXDEV) return r;
    return MoveAcrossFileSystems(from, to);
}

}  // namespace

TShellResult ShellOpen(const std::string& target)
{
    if (target.empty()) return Failed(EINVAL, "Nothing to open");
    const TProcessStart start = StartProcess({"xdg-open", target});
    // The starter's error and message are passed through as they are, so no errno text is
    // appended.
    if (!start.Started) {
        TShellResult r;
        r.Error = start.Error;
        r.Message = start.Message;
        return r;
    }
    ReleaseProcess(start.Pid);
    return Ok();
}

TShellResult ShellExecute(const std::string& operation, const std::string& file,
    const std::string& parameters, const std::string& directory)
{
    // An empty operation counts as "open", and case is ignored.
    if (!operation.empty() && !SameText(operation, "open")) {
        TShellResult r;
        r.Error = ENOTSUP;
        r.Message = "The operation \"" + operation + "\" is not supported";
        return r;
    }
    struct stat st { };
    // Only a path containing '/' that names a regular file this process may execute is run; a bare
    // name, a folder or a non-executable file is opened instead, and parameters and directory are
    // then dropped.
    const bool executable = file.find('/') != std::string::npos && ::stat(file.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
    if (!executable) return ShellOpen(file);
    // The file itself becomes argv[0], ahead of the split parameters.
    std::vector<std::string> argv = {file};
    for (auto& a : SplitCommandLine(parameters)) argv.push_back(a);
    const TProcessStart start = StartProcess(argv, directory);
    if (!start.Started) {
        TShellResult r;
        r.Error = start.Error;
        r.Message = start.Message;
        return r;
    }
    ReleaseProcess(start.Pid);
    return Ok();
}

TShellResult RenameNoReplace(const std::string& from, const std::string& to)
{
    if (!Exists(from)) return Failed(ENOENT, "\"" + from + "\" does not exist");
    // A nonzero result is the errno; both paths are taken relative to the current directory.
    if (const int e = RenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to))
        return e == EEXIST ? Failed(EEXIST, "\"" + to + "\" already exists")
                           : Failed(e, "Cannot rename \"" + from + "\" to \"" + to + "\"");
    return Ok();
}

TFileOpResult ShellFileOperation(
    TFileOperation operation, const std::vector<std::string>& from, const std::string& to)
{
    TFileOpResult result;
    if (from.empty()) {
        result.Error = "No files given";
        return result;
    }
    if (operation != FO_DELETE && to.empty()) {
        result.Error = "No destination given";
        return result;
    }
    const bool copyOrMove = operation == FO_COPY || operation == FO_MOVE;
    // to is non-empty here for copy and move, so back() is valid. With several sources {"a","b"}
    // and to "/d" the targets are /d/a and /d/b; one source with "/d" becomes /d itself.
    const bool intoFolder = copyOrMove && (to.back() == '/' || from.size() > 1);
    // This failure leaves Code at 0.
    if (operation == FO_RENAME && from.size() != 1) {
        result.Error = "Several files need a destination folder";
        return result;
    }
    if (intoFolder && !IsDirectory(to)) {
        result.Error = "\"" + to + "\" is not a folder";
        result.Code = ENOTDIR;
        return result;
    }
    for (const auto& source : from) {
        TShellResult r;
        std::string target;
        switch (operation) {
        case FO_COPY:
        case FO_MOVE: {
            // An explicit target is the item's own new path: whatever holds that name (a
            // folder, a link to one) is refused below, never gone into.
            target = intoFolder ? JoinPath(to, PathBaseName(source)) : to;
            // Compared where they really are, so that no link on the way hides either.
            const std::string whereTo = Resolved(target), whereFrom = Resolved(source);
            if (whereTo == whereFrom) {
                r = Failed(EINVAL, "\"" + source + "\" is already there");
                break;
            }
            // A link goes as a link: only a folder itself could end up inside itself.
            if (IsRealDirectory(source) && (whereTo + "/").rfind(whereFrom + "/", 0) == 0) {
                r = Failed(EINVAL, "\"" + source + "\" cannot go into itself");
                break;
            }
            r = operation == FO_COPY ? CopyTree(source, target) : MoveOne(source, target);
            break;
        }
        case FO_DELETE:
            r = MoveToTrash(source);
            break;
        case FO_RENAME: {
            // A bare name stays beside the source: "/x/old" with "new" gives "/x/new".
            target = to.find('/') == std::string::npos ? JoinPath(PathParent(source), to) : to;
            r = RenameNoReplace(source, target);
            break;
        }
        default:
            r = Failed(EINVAL, "Unknown file operation");
            break;
        }
        if (!r.Ok) {
            result.Error = r.Message;
            result.Code = r.Error;
            result.Target = target;
            // Aborted only when earlier sources were handled; a failure on the first leaves a
            // plain failure with Done empty. Target stays empty for delete.
            result.Aborted = !result.Done.empty();
            return result;
        }
        result.Done.push_back(source);
    }
    result.Ok = true;
    return result;
}
