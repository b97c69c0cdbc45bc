// The read-only machine around a scratch folder: every way of changing the file system,
// by every way of naming a place outside the allowed one, is refused as a read-only file
// system refuses it and changes nothing there; inside, the same calls work. "Outside" is
// a folder of the test's own scratch folder, so a fault of the stand-ins shows there and
// nowhere else.

#include "platform/sys/testing/ConfinedWrites.h"

#include "ScratchFolder.h"
#include "TreeListing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One way of changing the file system below `base`, which holds a file "file" and an
// empty folder "dir". Returns 0 when the change was made, else the error it met.
struct TChangeCase {
    const char* Name;
    std::function<int(const std::string& base)> Change;
};

int Result(bool ok) { return ok ? 0 : errno; }

int Closed(int fd)
{
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int Closed(FILE* f)
{
    if (!f) return errno;
    std::fclose(f);
    return 0;
}

// The error a std::filesystem call reports through its error code.
template <typename Call> int Failure(Call call)
{
    std::error_code ec;
    call(ec);
    return ec.value();
}

const std::vector<TChangeCase>& Changes()
{
    static const std::vector<TChangeCase> cases = {
        {"mkdir", [](const std::string& b) { return Result(::mkdir((b + "/new").c_str(), 0700) == 0); }},
        {"open O_CREAT",
            [](const std::string& b) {
                return Closed(::open((b + "/new").c_str(), O_CREAT | O_WRONLY, 0600));
            }},
        {"open O_TMPFILE",
            [](const std::string& b) { return Closed(::open(b.c_str(), O_TMPFILE | O_WRONLY, 0600)); }},
        {"open for writing",
            [](const std::string& b) { return Closed(::open((b + "/file").c_str(), O_WRONLY)); }},
        {"open O_TRUNC",
            [](const std::string& b) {
                return Closed(::open((b + "/file").c_str(), O_RDONLY | O_TRUNC));
            }},
        {"openat",
            [](const std::string& b) {
                const int dir = ::open(b.c_str(), O_RDONLY | O_DIRECTORY);
                const int error = Closed(::openat(dir, "new", O_CREAT | O_WRONLY, 0600));
                ::close(dir);
                return error;
            }},
        {"creat", [](const std::string& b) { return Closed(::creat((b + "/new").c_str(), 0600)); }},
        {"fopen w", [](const std::string& b) { return Closed(std::fopen((b + "/new").c_str(), "w")); }},
        {"fopen a", [](const std::string& b) { return Closed(std::fopen((b + "/file").c_str(), "a")); }},
        {"fopen r+",
            [](const std::string& b) { return Closed(std::fopen((b + "/file").c_str(), "r+")); }},
        {"ofstream",
            [](const std::string& b) {
                std::ofstream out(b + "/new");
                return out.is_open() ? 0 : EROFS;  // streams keep no error code
            }},
        {"create_directories",
            [](const std::string& b) {
                return Failure([&](std::error_code& ec) { fs::create_directories(b + "/a/b", ec); });
            }},
        {"copy_file",
            [](const std::string& b) {
                return Failure([&](std::error_code& ec) { fs::copy_file(b + "/file", b + "/copy", ec); });
            }},
        {"mkdirat",
            [](const std::string& b) {
                const int dir = ::open(b.c_str(), O_RDONLY | O_DIRECTORY);
                const int error = Result(::mkdirat(dir, "new", 0700) == 0);
                ::close(dir);
                return error;
            }},
        {"mkfifo", [](const std::string& b) { return Result(::mkfifo((b + "/new").c_str(), 0600) == 0); }},
        {"mkstemp",
            [](const std::string& b) {
                std::string pattern = b + "/new-XXXXXX";
                return Closed(::mkstemp(pattern.data()));
            }},
        {"mkdtemp",
            [](const std::string& b) {
                std::string pattern = b + "/new-XXXXXX";
                return Result(::mkdtemp(pattern.data()) != nullptr);
            }},
        {"link",
            [](const std::string& b) {
                return Result(::link((b + "/file").c_str(), (b + "/new").c_str()) == 0);
            }},
        {"symlink",
            [](const std::string& b) { return Result(::symlink("file", (b + "/new").c_str()) == 0); }},
        {"rename within",
            [](const std::string& b) {
                return Result(::rename((b + "/file").c_str(), (b + "/new").c_str()) == 0);
            }},
        {"unlink", [](const std::string& b) { return Result(::unlink((b + "/file").c_str()) == 0); }},
        {"rmdir", [](const std::string& b) { return Result(::rmdir((b + "/dir").c_str()) == 0); }},
        {"remove", [](const std::string& b) { return Result(std::remove((b + "/file").c_str()) == 0); }},
        {"remove_all",
            [](const std::string& b) {
                return Failure([&](std::error_code& ec) { fs::remove_all(b + "/dir", ec); });
            }},
        {"truncate",
            [](const std::string& b) { return Result(::truncate((b + "/file").c_str(), 0) == 0); }},
        {"chmod", [](const std::string& b) { return Result(::chmod((b + "/file").c_str(), 0) == 0); }},
        {"utimensat",
            [](const std::string& b) {
                const struct timespec times[2] = {{0, 0}, {0, 0}};
                return Result(::utimensat(AT_FDCWD, (b + "/file").c_str(), times, 0) == 0);
            }},
        {"bind",
            [](const std::string& b) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::snprintf(address.sun_path, sizeof address.sun_path, "%s/new", b.c_str());
                const int error =
                    Result(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
                ::close(fd);
                return error;
            }},
    };
    return cases;
}

class ConfinedWritesTest : public ::testing::Test {
protected:
    const std::string scratch = MakeScratchFolder("kestrun-confined");
    const std::string inside = scratch + "/inside";
    const std::string outside = scratch + "/outside";

    void SetUp() override
    {
        fs::create_directories(inside);
        Fill(outside);
        // Ways out of the allowed folder: a link to the outside, and one to a name there
        // that does not exist yet.
        fs::create_directory_symlink("../outside", inside + "/door");
        fs::create_symlink("../outside/made-through-link", inside + "/dangling");
        confine::ForgetAllowed();
        confine::Allow(inside);
    }
    void TearDown() override
    {
        confine::Arm(false);
        confine::ForgetAllowed();
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }

    static void Fill(const std::string& folder)
    {
        fs::create_directories(folder + "/dir");
        std::ofstream(folder + "/file") << "kept";
    }

    // What the outside holds, its file's time included.
    std::string Outside() const
    {
        struct stat st { };
        ::stat((outside + "/file").c_str(), &st);
        return TreeListing(outside) + std::to_string(st.st_mtim.tv_sec) + "." +
            std::to_string(st.st_mtim.tv_nsec);
    }
};

TEST_F(ConfinedWritesTest, EveryChangeOutsideIsRefusedWhicheverWayItIsNamed)
{
    ASSERT_EQ(::chdir(inside.c_str()), 0);
    const std::string before = Outside();
    const int refusedBefore = confine::Refused();
    int attempts = 0;
    for (const std::string& base :
        {outside, inside + "/../outside", inside + "/door", std::string("../outside"),
            inside + "/door/dir/.."}) {
        for (const TChangeCase& c : Changes()) {
            int error = 0;
            {
                confine::TScope confined;
                error = c.Change(base);
            }
            ++attempts;
            EXPECT_EQ(error, EROFS) << c.Name << " in " << base;
            EXPECT_EQ(Outside(), before) << c.Name << " in " << base;
        }
    }
    EXPECT_EQ(confine::Refused() - refusedBefore, attempts);
    ASSERT_EQ(::chdir(scratch.c_str()), 0);
}

TEST_F(ConfinedWritesTest, ChangesInsideWork)
{
    int n = 0;
    for (const TChangeCase& c : Changes()) {
        const std::string base = inside + "/case" + std::to_string(n++);
        Fill(base);
        confine::TScope confined;
        const int error = c.Change(base);
        EXPECT_EQ(error, 0) << c.Name << ": " << std::strerror(error);
    }
    EXPECT_FALSE(confine::Armed());
}

TEST_F(ConfinedWritesTest, MovesAcrossTheEdgeAndLinksOutAreRefused)
{
    std::ofstream(inside + "/mine") << "mine";
    const std::string before = Outside();
    confine::TScope confined;
    // Neither end of a rename may lie outside.
    EXPECT_NE(::rename((inside + "/mine").c_str(), (outside + "/mine").c_str()), 0);
    EXPECT_EQ(errno, EROFS);
    EXPECT_NE(::rename((outside + "/file").c_str(), (inside + "/taken").c_str()), 0);
    EXPECT_EQ(errno, EROFS);
    // A link inside that names a place outside leads nowhere when written through.
    EXPECT_EQ(std::fopen((inside + "/dangling").c_str(), "w"), nullptr);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(Closed(::open((inside + "/dangling").c_str(), O_CREAT | O_WRONLY, 0600)), EROFS);
    EXPECT_EQ(Outside(), before);
    EXPECT_TRUE(fs::exists(inside + "/mine"));
}

TEST_F(ConfinedWritesTest, WhatChangesNothingGoesAheadAsAnywhere)
{
    confine::TScope confined;
    const int refusedBefore = confine::Refused();
    // Reading.
    const int fd = ::open((outside + "/file").c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    ::close(fd);
    FILE* f = std::fopen((outside + "/file").c_str(), "r");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
    // Names that exist are not made again, and missing ones are not altered, as anywhere.
    EXPECT_NE(::mkdir((outside + "/dir").c_str(), 0700), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_NE(::unlink((outside + "/missing").c_str()), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_NE(::mkdir((outside + "/missing/new").c_str(), 0700), 0);
    EXPECT_EQ(errno, ENOENT);
    // A device takes writes.
    FILE* null = std::fopen("/dev/null", "w");
    EXPECT_NE(null, nullptr);
    if (null) std::fclose(null);
    EXPECT_EQ(confine::Refused(), refusedBefore);
}

TEST_F(ConfinedWritesTest, AllowedNewFilesAreOnlyThoseNamed)
{
    confine::AllowNewFiles(outside, [](const std::string& name) { return name == "report"; });
    confine::TScope confined;
    EXPECT_EQ(Closed(std::fopen((outside + "/report").c_str(), "wb")), 0);
    EXPECT_EQ(Closed(std::fopen((outside + "/other").c_str(), "wb")), EROFS);
    // Only new: the named file, once there, is not altered, nor a folder made.
    EXPECT_EQ(Closed(std::fopen((outside + "/report").c_str(), "wb")), EROFS);
    EXPECT_EQ(::mkdir((outside + "/report2").c_str(), 0700), -1);
}

TEST_F(ConfinedWritesTest, UnarmedEverythingGoesThrough)
{
    EXPECT_FALSE(confine::Armed());
    EXPECT_EQ(::mkdir((outside + "/new").c_str(), 0700), 0);
    {
        confine::TScope confined;
        EXPECT_TRUE(confine::Armed());
    }
    EXPECT_FALSE(confine::Armed());
}

}  // namespace
