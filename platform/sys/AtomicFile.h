#pragma once
// Replacing a file so that a crash at any moment leaves either the old or the new
// content whole: write a temporary file in the same folder, fsync it, rename it over
// the file, fsync the folder. Temporary files are named ".<name>.tmp-<pid>-<n>".

#include <string>
#include <string_view>

// False with a reason in error (when given) on failure; the old file is then untouched
// and no temporary file is left behind.
bool WriteFileAtomically(const std::string& path, std::string_view data,
    std::string* error = nullptr, unsigned mode = 0600);

// Removes leftover temporary files of path whose writing process no longer runs.
void RemoveStaleTemporaries(const std::string& path);

// The whole content of a regular file, or false when it cannot be read; files larger
// than maxBytes are refused. Anything else (a pipe, a device, a folder) is refused without
// being waited on (errno EINVAL, EISDIR for a folder).
bool ReadFileToString(const std::string& path, std::string& data, size_t maxBytes = 64u << 20);
