#pragma once
// A source to copy and move, a destination, and another file system for moves that cannot
// be renames, for the tests of copies and moves that meet another program at work.

#include "platform/sys/Shell.h"

#include "ChildRun.h"
#include "TempHome.h"
#include "TreeListing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

class MoveFixture : public ::testing::Test {
protected:
    TempHome home;
    const std::string src = home.Root() + "/src";
    const std::string expected = home.Root() + "/expected";  // what src should hold after
    const std::string dest = home.Root() + "/dest";
    std::optional<TScratchFolder> otherFolder;
    std::string other;  // on another file system, when there is one
    bool seam = false;

    void SetUp() override
    {
        otherFolder.emplace(ScratchOnAnotherFileSystem(home.Root()));
        other = otherFolder->Path();
        seam = other.empty();
        // No second file system to be had: the move's copy-then-remove step is run
        // directly, as a rename that fails with EXDEV would run it.
        if (seam) other = home.Root() + "/other";
        std::filesystem::create_directories(other);
    }
    void TearDown() override { otherFolder.reset(); }

    // Moves src into `other` through the shell's file operation; "" when it went.
    std::string Move() const { return MoveResult().Message; }

    TShellResult MoveResult() const
    {
        TShellResult r;
        if (seam) return MoveAcrossFileSystems(src, other + "/src");
        const TFileOpResult op = ShellFileOperation(FO_MOVE, {src}, other + "/");
        r.Ok = op.Ok;
        r.Error = op.Code;
        r.Message = op.Error;
        r.Copied = op.Error.rfind("Copied", 0) == 0;
        return r;
    }

    std::string Copy() const
    {
        const TFileOpResult r = ShellFileOperation(FO_COPY, {src}, dest + "/");
        return r.Ok ? "" : r.Error;
    }

    // An empty destination and another file system, and no source yet.
    void Clean() const
    {
        std::error_code ec;
        for (const std::string& folder : {src, expected, dest, other})
            std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(dest);
        std::filesystem::create_directories(other);
    }
};

// A tree's listing with each line cut short, for a failure message that stays readable.
inline std::string Brief(const std::string& listing)
{
    std::string out;
    for (size_t at = 0; at < listing.size();) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos) end = listing.size();
        out += listing.substr(at, std::min<size_t>(end - at, 60)) + "\n";
        at = end + 1;
    }
    return out;
}

// Two trees hold the same; else what each holds, in brief.
inline ::testing::AssertionResult SameTree(const std::string& a, const std::string& b)
{
    const std::string la = TreeListing(a), lb = TreeListing(b);
    if (la == lb) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " holds:\n"
                                         << Brief(la) << b << " holds:\n"
                                         << Brief(lb);
}
