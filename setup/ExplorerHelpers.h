#pragma once
// Plain routines of the explorer components: paths and their slashes, name checks, size
// and date texts, drive checks, and the shell's execute and file operations with the
// components' own error boxes.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/sys/Shell.h"

namespace qf {

// The characters a folder name may not hold (the tree's 14 forbidden characters).
inline constexpr const char* kForbiddenNameChars = "\\*?/=\"<>|:,;+^";

// S with a trailing '/' added when missing; an empty S stays empty.
std::string AddSlash(const std::string& s);
// S without one trailing '/' (the root "/" stays).
std::string DelSlash(const std::string& s);
// Dir with a trailing '/', then Name, when both are not empty; else "".
std::string JoinPath(const std::string& dir, const std::string& name);
bool HasAnyChar(const std::string& chars, const std::string& s);
// The folder part of a path with its trailing '/' ("/a/b" -> "/a/"); "" without a '/'.
std::string FolderOf(const std::string& path);
// The last name of a path, a trailing '/' ignored.
std::string NameOf(const std::string& path);
// Sizes from 1 to 1023 count as 1024; the kilobytes followed by " KB"; a blank for "DIR".
std::string SizeText(uint64_t size, const std::string& kind);
// The file name with the first occurrence of its extension text removed.
std::string NameWithoutExt(const std::string& path);
// The extension with its dot ("" when none): the text after the last '.' of the name.
std::string ExtensionOf(const std::string& path);
// Local time formatted with the date pattern, a blank and the time pattern.
std::string FileTimeToText(
    std::time_t time, const std::string& dateFormat, const std::string& timeFormat);

// Total size and free space of the file system holding path, in kilobytes; 0 unknown.
uint64_t GetDriveSizeKB(const std::string& path);
uint64_t GetDriveFreeKB(const std::string& path);
// Whether the file system holding path answers; when not and warn, beeps and shows the
// DriveNotReady warning.
bool CheckDriveReady(const std::string& path, bool warn);
// When path exists (any kind of entry, a dangling link too): shows the AlreadyExists error
// and returns true.
bool CheckNameExists(const std::string& path);

// Asks before moving paths to the trash, naming one item or counting several, in the
// language in force; true on Yes.
bool ConfirmTrash(const std::vector<std::string>& paths);

// The components' error box (MB_ICONERROR) and warning box (MB_ICONWARNING).
void ErrorBox(const std::string& text);
void WarningBox(const std::string& text);
// Tells that a folder could not be read whole (its listing failed with errno `error`),
// so that what is shown of it is not taken for all of it.
void FolderNotReadBox(const std::string& folder, int error);
// The hand/stop sound.
void StopBeep();

// The file manager's properties of path; when that fails, the reason in a message box
// (none for a failure the components have no text for).
void ShowProperties(const std::string& path);

// Opens a file with its desktop opener, or starts a program with parameters in directory;
// a failure shows CannotPrefix, Operation, FileWord and FileName. True when started.
bool ShellExecuteOpen(const std::string& operation, const std::string& fileName,
    const std::string& parameters, const std::string& directory);

// The components' file operation on the platform: never replaces, enters or follows an
// entry that is in the way, never puts a folder into itself, deletes to the trash. On
// failure shows the reason (unless quiet): a name in the way as the AlreadyExists error.
TFileOpResult ShellFileOperation(TFileOperation operation, const std::vector<std::string>& from,
    const std::string& to, bool quiet = false);
// True when `inner` is `outer` or lies below it (both resolved).
bool IsSameOrInside(const std::string& inner, const std::string& outer);

}  // namespace qf
