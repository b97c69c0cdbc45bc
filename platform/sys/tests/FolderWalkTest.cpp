// The walk by descriptor that every copy, move and removal of a tree takes: deep trees with
// few descriptors, a folder moved from under the walk or swapped for a link, and trees
// deeper than any path can name.

#include "platform/sys/FolderWalk.h"
#include "platform/sys/TreeRemoval.h"
#include "platform/sys/Shell.h"
#include "platform/sys/testing/InjectedFaults.h"

#include "AccessWatch.h"
#include "DeepChain.h"
#include "TempHome.h"
#include "TreeListing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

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
// own. A copy that stops so fails and leaves nothing, though all it had made was whole.
TEST(FolderWalk, AFolderMovedFromUnderADeepWalkStopsIt)
{
    TempHome home;
    struct TCase {
        const char* What;
        // Walks `tree`, with `made` as what a copy makes: the error it ends with.
        std::function<int(const std::string& tree, const std::string& made)> Walk;
        int Error;  // the one it should end with
    };
    const TCase cases[] = {
        {"a removal", [](const std::string& tree, const std::string&) { return RemoveTree(tree); },
            kEntryChanged},
        {"a copy",
            [](const std::string& tree, const std::string& made) {
                const TFileOpResult r = ShellFileOperation(FO_COPY, {tree}, made);
                return r.Ok ? 0 : r.Code;
            },
            EAGAIN},
        {"a move by copy",
            [](const std::string& tree, const std::string& made) {
                const TShellResult r = MoveAcrossFileSystems(tree, made);
                EXPECT_FALSE(r.Copied) << r.Message;
                return r.Ok ? 0 : r.Error;
            },
            EAGAIN},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string root = home.Root() + "/" + c.What, tree = root + "/tree",
                          made = root + "/made";
        MakeChain(tree, 60);
        std::string at40 = tree, at50;
        for (int level = 1; level <= 40; ++level) at40 += "/d";
        at50 = at40 + "/d/d/d/d/d/d/d/d/d/d";
        faults::TScope scope;
        faults::AfterLook(at50, [&] {
            ASSERT_EQ(::rename(at40.c_str(), (root + "/moved-away").c_str()), 0);
        });
        const int error = c.Walk(tree, made);
        EXPECT_EQ(faults::Dealt(), 1);
        EXPECT_EQ(error, c.Error) << WalkErrorText(error);
        EXPECT_TRUE(fs::exists(tree + "/d")) << "what is above the folder moved away stays";
        EXPECT_FALSE(fs::exists(made)) << "what was copied stays";
    }
}

// A top named with a trailing '/' is what the link there leads to, as the system takes such a
// name: "link/" copies the folder, not the link, whether the copy is named or goes into a
// folder.
TEST(FolderWalk, ALinkNamedWithATrailingSlashIsTheFolderItLeadsTo)
{
    TempHome home;
    const std::string folder = home.Root() + "/folder", link = home.Root() + "/link",
                      into = home.Root() + "/into";
    Spit(folder + "/inner/file", "inside");
    Spit(folder + "/top", "top");
    fs::create_directory_symlink("folder", link);
    fs::create_directories(into);
    const std::string listing = TreeListing(folder);
    for (const auto& [to, copy] : {std::pair{home.Root() + "/named", home.Root() + "/named"},
             {into + "/", into + "/link"}}) {
        SCOPED_TRACE("to " + to);
        const TFileOpResult r = ShellFileOperation(FO_COPY, {link + "/"}, to);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(copy))) << copy << " is not a folder";
        EXPECT_EQ(TreeListing(copy), listing);
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(TreeListing(folder), listing);
}

// An entry that another program removes just after the removal looked at it is gone, as the
// removal wanted: the removal succeeds. So does one whose folder goes with it meanwhile.
TEST(FolderWalk, AnEntryGoneJustAfterTheRemovalSawItLeavesTheRemovalWhole)
{
    TempHome home;
    const std::string tree = home.Root() + "/tree";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a file",
            [&] {
                faults::AfterLook(tree + "/file", [&] {
                    ASSERT_EQ(::unlink((tree + "/file").c_str()), 0) << std::strerror(errno);
                });
            }},
        {"the only entry of a folder, with the folder",
            [&] {
                faults::AfterLook(tree + "/sub/only", [&] {
                    ASSERT_EQ(::unlink((tree + "/sub/only").c_str()), 0) << std::strerror(errno);
                    ASSERT_EQ(::rmdir((tree + "/sub").c_str()), 0) << std::strerror(errno);
                });
            }},
    };
    for (const auto& [what, arm] : cases) {
        SCOPED_TRACE(what);
        Spit(tree + "/file", "file");
        Spit(tree + "/sub/only", "only");
        Spit(tree + "/other", "other");
        faults::TScope scope;
        arm();
        EXPECT_EQ(RemoveTree(tree), 0);
        EXPECT_EQ(faults::Dealt(), 1);
        EXPECT_FALSE(fs::exists(tree));
    }
}

// A tree deeper than any path can name is not walked: its copy fails and leaves nothing,
// and no walk runs out of stack on it.
TEST(FolderWalk, ATreeDeeperThanTheWalkGoesFailsWhole)
{
    TempHome home;
    const std::string src = home.Root() + "/src", dest = home.Root() + "/dest";
    const TChainRemoval removal{src};
    MakeChain(src, kDeepestLevel + 2);
    const TFileOpResult r = ShellFileOperation(FO_COPY, {src}, dest);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Code, ENAMETOOLONG) << r.Error;
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_EQ(RemoveTree(src), ENAMETOOLONG);
}

}  // namespace
