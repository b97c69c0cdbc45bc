#pragma once
// The outcome of a shell operation on one entry.

#include <string>

struct TShellResult {
    bool Ok = false;
    int Error = 0;        // errno of the failure
    std::string Message;  // why it failed
    // A move by copy that failed after its copy: the copy is whole and in place, and the
    // source stays (or the part of it that Message names). EAGAIN: it changed after it
    // was copied.
    bool Copied = false;
};
