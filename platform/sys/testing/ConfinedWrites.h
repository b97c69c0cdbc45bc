#pragma once
// A read-only machine around a scratch folder, for programs that run code on input they
// do not choose (fuzz targets, their replays, benchmarks) and for tests that show what
// the code does where nothing can be made. Linked into a program, this stands in for the
// C library's calls that change the file system (making, opening for writing, renaming,
// linking, removing, changing modes and times) for the whole process: the program's own
// code and the libraries it uses. Unarmed, every call goes straight through. Armed, a
// change inside an allowed place goes through; any other fails with EROFS, as on a
// read-only file system, so the code under test meets the failure it would meet there.
// Places are compared once resolved through links, so no relative path, "..", or link
// leads out. Reading is never refused, nor writing to a device.

#include <functional>
#include <string>

namespace confine {

// Allows changes inside `path` (a folder and everything below it, or a single file), from
// now on. Throws when the folder holding it cannot be resolved.
void Allow(const std::string& path);

// Allows new files in `folder` whose names `matches` accepts: a tool's own reports, such as
// a fuzzer's crashing inputs, which it writes whenever it needs to.
void AllowNewFiles(const std::string& folder, std::function<bool(const std::string&)> matches);

// Forgets every allowed place: an armed process may then change nothing.
void ForgetAllowed();

// Arms or disarms the stand-ins for the whole process.
void Arm(bool armed);
bool Armed();

// Changes refused since the start. The first one is also reported on stderr, so that a
// program that should have made none shows it.
int Refused();

// Armed for its life, and back to what it was after.
class TScope {
public:
    TScope() : was_(Armed()) { Arm(true); }
    ~TScope() { Arm(was_); }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

private:
    bool was_;
};

}  // namespace confine
