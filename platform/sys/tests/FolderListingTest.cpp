/*
 * Tests folder listing and visiting, and the injected faults used to test them. ListFolder returns
 * the names it read and an errno, with 0 when the listing is whole. A faults::TScope arms faults
 * keyed by path, and faults::Dealt counts those that struck. Each test works in its own TempHome.
 */
#include "platform/sys/FolderListing.h"
#include "platform/sys/testing/InjectedFaults.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace {

// Takes its copy by value and sorts it, so the order a listing returns does not matter.
std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(FolderListing, ReadsEveryNameOrSaysWhyNot)
{
    TempHome home;
    const std::string dir = home.Root() + "/eight";
    std::filesystem::create_directories(dir + "/sub");
    // Seven files plus "sub" give eight entries.
    for (int i = 1; i <= 7; ++i) Spit(dir + "/f" + std::to_string(i), "x");
    const TFolderListing whole = ListFolder(dir);
    EXPECT_TRUE(whole.Whole());
    EXPECT_EQ(Sorted(whole.Names()),
        (std::vector<std::string>{"f1", "f2", "f3", "f4", "f5", "f6", "f7", "sub"}));

    EXPECT_EQ(ListFolder(home.Root() + "/missing").Error, ENOENT);
    EXPECT_EQ(ListFolder(dir + "/f1").Error, ENOTDIR);
    std::filesystem::create_directory_symlink(dir, home.Root() + "/link");
    // With false the link at the top is not followed and the listing fails; by default it is
    // followed.
    EXPECT_NE(ListFolder(home.Root() + "/link", false).Error, 0);
    EXPECT_TRUE(ListFolder(home.Root() + "/link").Whole());

    faults::TScope scope;
    // The listing of `dir` fails with EIO after two names have been read.
    faults::FailListing(dir, 2);
    const TFolderListing cut = ListFolder(dir);
    EXPECT_EQ(cut.Error, EIO);
    EXPECT_EQ(cut.Entries.size(), 2u) << "the names read before the failure are kept";
    EXPECT_EQ(faults::Dealt(), 1);
    EXPECT_TRUE(ListFolder(dir).Whole()) << "the fault was for one listing";

    // A visit that stops early is not a failure.
    size_t seen = 0;
    // A visitor that returns false stops the visit. It is called three times, since the third call
    // returns false.
    EXPECT_EQ(VisitFolder(dir, [&](const dirent&, int) { return ++seen < 3; }), 0);
    EXPECT_EQ(seen, 3u);
}

// A visitor that throws leaves no folder open behind it.
TEST(FolderListing, AVisitThatThrowsClosesTheFolder)
{
    TempHome home;
    Spit(home.Root() + "/folder/f", "x");
    // Starts at -1, so the check after it shows that the visitor ran.
    int dirFd = -1;
    EXPECT_THROW(VisitFolder(home.Root() + "/folder",
                     [&dirFd](const dirent&, int fd) -> bool {
                         dirFd = fd;
                         throw std::runtime_error("the visitor gives up");
                     }),
        std::runtime_error);
    ASSERT_GE(dirFd, 0);
    errno = 0;
    // F_GETFD fails with EBADF only on a descriptor that is no longer open.
    EXPECT_EQ(::fcntl(dirFd, F_GETFD), -1) << "the folder's descriptor is still open";
    EXPECT_EQ(errno, EBADF);
}

TEST(InjectedFaults, AFileShrinksOrFailsAsItIsRead)
{
    TempHome home;
    const std::string file = home.Root() + "/data";
    Spit(file, std::string(1000, 'a'));
    faults::TScope scope;
    // The first read cuts the file on disk to 10 bytes and returns only those.
    faults::ShrinkOnFirstRead(file, 10);
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buf[2000];
    EXPECT_EQ(::pread(fd, buf, sizeof buf, 0), 10);
    EXPECT_EQ(std::filesystem::file_size(file), 10u);

    faults::FailReadsFrom(file, 4);
    // Reads from offset 4 on fail, so a read that ends at 4 still succeeds.
    EXPECT_EQ(::pread(fd, buf, 4, 0), 4);
    errno = 0;
    EXPECT_EQ(::pread(fd, buf, 4, 4), -1);
    EXPECT_EQ(errno, EIO);
    ASSERT_EQ(::lseek(fd, 6, SEEK_SET), 6);
    // A plain read from offset 6 fails too.
    EXPECT_EQ(::read(fd, buf, 4), -1);
    ::close(fd);
    // The shrink and the two failed reads make three.
    EXPECT_EQ(faults::Dealt(), 3);
}
