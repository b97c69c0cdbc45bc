#pragma once
// Listing a folder. A listing decides what is done to files (copied, moved, removed,
// counted, shown), so a listing that fails partway is an error, never a shorter folder:
// readdir's end and its failure look alike unless errno is checked around each call.

#include <dirent.h>

#include <functional>
#include <string>
#include <vector>

struct TFolderEntry {
    std::string Name;
    unsigned char Type = DT_UNKNOWN;  // d_type: what the folder says the entry is, if it says
};

struct TFolderListing {
    std::vector<TFolderEntry> Entries;  // "." and ".." left out, in the folder's own order
    int Error = 0;  // 0 when the whole folder was read; else why it could not be (errno)
    bool Whole() const { return Error == 0; }
    std::vector<std::string> Names() const;
};

// Every entry of the folder at `path`. With followLink false a link is not followed
// (ELOOP or ENOTDIR, as open(2) gives them).
TFolderListing ListFolder(const std::string& path, bool followLink = true);

// Visits the entries of a folder one by one ("." and ".." left out) until `visit` returns
// false. 0 when every entry was visited or the visit stopped; else the errno of the open or
// of the read that failed, after the entries read before it were visited. `dirFd` is the
// folder's descriptor, valid during the visit, for the *at calls.
int VisitFolder(const std::string& path,
    const std::function<bool(const dirent& entry, int dirFd)>& visit, bool followLink = true);

// The same for a folder already open for reading as `folder`, from its start; `folder`
// stays open.
int VisitOpenFolder(int folder, const std::function<bool(const dirent& entry, int dirFd)>& visit);

// Every entry of the folder open as `folder`.
TFolderListing ListOpenFolder(int folder);
