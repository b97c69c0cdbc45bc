#pragma once
// The outcome of a shell operation on one entry.

#include <cstring>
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

inline TShellResult ShellOk()
{
    TShellResult r;
    r.Ok = true;
    return r;
}

// A failure: what failed, and the errno's text.
inline TShellResult ShellFailed(int error, const std::string& message)
{
    TShellResult r;
    r.Error = error;
    r.Message = message + ": " + std::strerror(error);
    return r;
}
