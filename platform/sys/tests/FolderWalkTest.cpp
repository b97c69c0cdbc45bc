// The walk by descriptor that every copy, move and removal of a tree takes: deep trees with
// few descriptors, a folder moved from under the walk or swapped for a link, and trees
// deeper than any path can name.

#include "platform/sys/FolderWalk.h"
#include "platform/sys/TreeRemoval.h"
#include "platform/sys/Shell.h"
#include "platform/sys/testing/InjectedFaults.h"

#include "AccessWatch.h"
#include "TempHome.h"
#include "TreeListing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A chain of `depth` folders named "d" under `root`, made by descriptor, so that it may be
// deeper than a path can name; "bottom" holds "bottom" at its end.
void MakeChain(const std::string& root, int depth)
{
    fs::create_directories(root);
    TDescriptor at(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(at) << std::strerror(errno);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(at.Get(), "d", 0700), 0) << "level " << level << ": " << std::strerror(errno);
        at.Reset(::openat(at.Get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(at) << std::strerror(errno);
    }
    const TDescriptor file(::openat(at.Get(), "bottom", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(file);
    ASSERT_EQ(::write(file.Get(), "bottom", 6), 6);
}

// Removes a chain of any depth: its lower parts are moved up beside it until each can be
// named by a path.
void RemoveChain(const std::string& root)
{
    constexpr int kPiece = 1000;
    for (int piece = 0;; ++piece) {
        const TDescriptor top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(top) << std::strerror(errno);
        TDescriptor at(::dup(top.Get()));
        int level = 0;
        for (; level < kPiece; ++level) {
            TDescriptor next(::openat(at.Get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!next) break;
            at = std::move(next);
        }
        const std::string name = "piece" + std::to_string(piece);
        if (level < kPiece || ::renameat(at.Get(), "d", top.Get(), name.c_str()) != 0) break;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    ASSERT_FALSE(ec) << ec.message();
}

// The open files limit lowered while it lives.
struct TFewDescriptors {
    rlimit was{};
    explicit TFewDescriptors(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &was);
        const rlimit low{limit, was.rlim_max};
        ::setrlimit(RLIMIT_NOFILE, &low);
    }
    ~TFewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &was); }
};

// Open files, to count them.
int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& fd : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// A tree ten times deeper than the walk keeps descriptors for is copied, moved and removed
// whole, with no more descriptors than the shallow walk takes.
TEST(FolderWalk, DeepTreesNeedFewDescriptors)
{
    TempHome home;
    const std::string src = home.Root() + "/src", copy = home.Root() + "/copy",
                      moved = home.Root() + "/moved";
    MakeChain(src, 320);
    const std::string listing = TreeListing(src);
    {
        const TFewDescriptors few(OpenDescriptors() + 80);
        const TFileOpResult r = ShellFileOperation(FO_COPY, {src}, copy);
        ASSERT_TRUE(r.Ok) << r.Error;
        const TShellResult m = MoveAcrossFileSystems(copy, moved);
        ASSERT_TRUE(m.Ok) << m.Message;
    }
    EXPECT_EQ(TreeListing(moved), listing);
    EXPECT_FALSE(fs::exists(copy));
    {
        const TFewDescriptors few(OpenDescriptors() + 80);
        EXPECT_EQ(RemoveTree(moved), 0);
    }
    EXPECT_FALSE(fs::exists(moved));
}

// A removal that meets a folder swapped for a link stops there: nothing it leads to goes.
TEST(FolderWalk, ARemovalNeverFollowsAFolderSwappedForALink)
{
    TempHome home;
    const std::string tree = home.Root() + "/tree", outside = home.Root() + "/outside",
                      link = home.Root() + "/link";
    Spit(tree + "/sub/inner/file", "inside");
    Spit(tree + "/top", "top");
    Spit(outside + "/inner/file", "outside");
    fs::create_directory_symlink(outside, link);
    const std::string outsideListing = TreeListing(outside);
    TAccessWatch watch;
    for (const char* entry : {"", "/inner", "/inner/file"}) watch.Watch(outside + entry);
    watch.Forget();
    faults::TScope scope;
    faults::AfterLook(tree + "/sub", [&] {
        ASSERT_EQ(::renameat2(AT_FDCWD, (tree + "/sub").c_str(), AT_FDCWD, link.c_str(),
                      RENAME_EXCHANGE),
            0);
    });
    EXPECT_EQ(RemoveTree(tree), kEntryChanged);
    EXPECT_EQ(faults::Dealt(), 1);
    faults::Clear();
    EXPECT_EQ(watch.Events(), std::vector<std::string>{});
    EXPECT_EQ(TreeListing(outside), outsideListing);
    EXPECT_EQ(Slurp(link + "/inner/file"), "inside") << "the folder swapped out is whole";
}

// A folder moved out of the tree while the walk is deep below it: coming back up, the walk
// finds another folder above the one it left, and stops there instead of taking it for its
// own.
TEST(FolderWalk, AFolderMovedFromUnderADeepWalkStopsIt)
{
    TempHome home;
    const std::string tree = home.Root() + "/tree";
    MakeChain(tree, 60);
    std::string at40 = tree, at50;
    for (int level = 1; level <= 40; ++level) at40 += "/d";
    at50 = at40 + "/d/d/d/d/d/d/d/d/d/d";
    faults::TScope scope;
    faults::AfterLook(at50, [&] {
        ASSERT_EQ(::rename(at40.c_str(), (home.Root() + "/moved-away").c_str()), 0);
    });
    EXPECT_EQ(RemoveTree(tree), kEntryChanged);
    EXPECT_EQ(faults::Dealt(), 1);
    EXPECT_TRUE(fs::exists(tree + "/d")) << "what is above the folder moved away stays";
}

// A tree deeper than any path can name is not walked: its copy fails and leaves nothing,
// and no walk runs out of stack on it.
TEST(FolderWalk, ATreeDeeperThanTheWalkGoesFailsWhole)
{
    TempHome home;
    const std::string src = home.Root() + "/src", dest = home.Root() + "/dest";
    MakeChain(src, kDeepestLevel + 2);
    const TFileOpResult r = ShellFileOperation(FO_COPY, {src}, dest);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Code, ENAMETOOLONG) << r.Error;
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_EQ(RemoveTree(src), ENAMETOOLONG);
    RemoveChain(src);
}

}  // namespace
