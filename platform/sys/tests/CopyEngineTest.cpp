// The copy and move engine at its edges: the root folder, a failed copy whose folder another
// program has moved, a move whose source folder or entry another program renames, times too
// coarse to show a rewrite, read-only folders when a removal stops, the deepest trees and
// the longest names.

#include "platform/sys/CopyEngine.h"
#include "platform/sys/FolderWalk.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TreeRemoval.h"
#include "platform/sys/testing/InjectedFaults.h"

#include "DeepChain.h"
#include "MoveFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr off_t kMiB = 1 << 20;

mode_t ModeOf(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string LinkTarget(const std::string& path)
{
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    return ec ? "" : target.string();
}

class CopyEngineTest : public MoveFixture {
protected:
    void SetUp() override
    {
        MoveFixture::SetUp();
        Clean();
    }
};

// The root folder has no folder that holds it: it is refused as the top of a copy, whatever
// path names it, and nothing is made.
TEST(WalkTop, TheRootFolderIsRefusedAsAnEntry)
{
    for (const char* path : {"/", "//", "/.", "/./", "/tmp/.."}) {
        TWalkFolder top;
        std::string name;
        EXPECT_EQ(top.OpenParentOf(path, name), kTopIsRoot) << path;
    }
    TempHome home;
    const std::string target = home.Root() + "/copy-of-root";
    const TShellResult r = CopyTree("/", target);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, EINVAL) << r.Message;
    EXPECT_NE(r.Message.find("root folder"), std::string::npos) << r.Message;
    EXPECT_FALSE(fs::exists(target));
}

// Another program moves a copy's half-made folder aside and puts a folder of its own at that
// name before the copy fails: the cleanup takes nothing of that folder, and says what stays.
TEST_F(CopyEngineTest, AFailedCopyRemovesOnlyTheFolderItMade)
{
    Spit(src + "/a", "a");
    Spit(src + "/big", std::string(3 * kMiB, 'b'));
    const std::string target = dest + "/src", aside = dest + "/aside";
    faults::TScope scope;
    faults::BeforeReadFrom(src + "/big", kMiB, [&] {
        ASSERT_EQ(::rename(target.c_str(), aside.c_str()), 0) << std::strerror(errno);
        Spit(target + "/precious", "not the copy's");
        faults::FailReadsFrom(src + "/big", kMiB);
    });
    const TFileOpResult r = ShellFileOperation(FO_COPY, {src}, dest + "/");
    EXPECT_EQ(faults::Dealt(), 2);
    faults::Clear();
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(Slurp(target + "/precious"), "not the copy's");
    EXPECT_NE(r.Error.find("no longer the folder the copy made, so nothing was removed"),
        std::string::npos)
        << r.Error;
    EXPECT_TRUE(fs::exists(aside)) << "what the copy made stays where it was moved";
}

// The folder a move copies from is renamed, and a new one made at its name, once the move
// has started: the move removes what it copied from the folder it copied it from, and
// nothing of the new one.
TEST_F(CopyEngineTest, AMoveRemovesFromTheFolderItCopiedFromWhereverItWent)
{
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "a file");
        Clean();
        const std::string entry = src + "/dir/entry", moved = other + "/entry";
        Spit(folder ? entry + "/file" : entry, "moved");
        faults::TScope scope;
        faults::AfterLook(entry, [&] {
            ASSERT_EQ(::rename((src + "/dir").c_str(), (src + "/dir-renamed").c_str()), 0);
            Spit(src + "/dir/other", "the new folder's");
        });
        const TShellResult r =
            folder ? MoveAcrossFileSystems(entry, moved) : MoveFileByCopy(entry, moved);
        EXPECT_EQ(faults::Dealt(), 1);
        faults::Clear();
        ASSERT_TRUE(r.Ok) << r.Message;
        EXPECT_FALSE(fs::exists(fs::symlink_status(src + "/dir-renamed/entry")))
            << "what was copied stays where it was copied from";
        EXPECT_EQ(Slurp(src + "/dir/other"), "the new folder's");
        EXPECT_EQ(Slurp(folder ? moved + "/file" : moved), "moved");
    }
}

// Between the removal's look at a file and its removal, another program gives the file's
// name to another entry: that entry is never taken for the file. It keeps the name, or,
// when the name has been taken again meanwhile, stays under the hidden name the failure
// names; the copy holds the file.
TEST_F(CopyEngineTest, AnEntryGivenTheNameAfterTheRemovalLookedStays)
{
    struct TCase {
        const char* What;
        std::function<void()> Meanwhile;  // just after the removal's look at src/file
        std::function<void()> Check;      // what the source holds after
    };
    // The link lies beside the source, so that neither move takes it before the exchange.
    const std::string file = src + "/file", link = home.Root() + "/link";
    const auto exchange = [&] {
        ASSERT_EQ(::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);
    };
    const TCase cases[] = {
        {"a new version saved over it",
            [&] {
                Spit(file + ".new", "new version");
                ASSERT_EQ(::rename((file + ".new").c_str(), file.c_str()), 0);
            },
            [&] { EXPECT_EQ(Slurp(file), "new version"); }},
        {"a link exchanged with it",
            exchange,
            [&] {
                EXPECT_EQ(LinkTarget(file), "elsewhere");
                EXPECT_EQ(Slurp(link), "old version");
            }},
        {"a link exchanged with it, and its name taken once the link is aside",
            [&] {
                exchange();
                faults::AfterLook(file, [&] { Spit(file, "taken"); });
            },
            [&] {
                EXPECT_EQ(Slurp(file), "taken");
                EXPECT_EQ(Slurp(link), "old version");
                int asideLinks = 0;
                for (const auto& e : fs::directory_iterator(src))
                    asideLinks += e.path().filename().string().rfind(".file.gone-", 0) == 0 &&
                        LinkTarget(e.path()) == "elsewhere";
                EXPECT_EQ(asideLinks, 1) << "the link is kept under its hidden name";
            }},
    };
    const std::pair<const char*, std::function<TShellResult()>> operations[] = {
        {"a move of the file", [&] { return MoveFileByCopy(file, other + "/file"); }},
        {"a move of its folder", [&] { return MoveResult(); }},
    };
    for (const TCase& c : cases) {
        for (const auto& [operation, move] : operations) {
            SCOPED_TRACE(std::string(operation) + ", " + c.What);
            Clean();
            std::error_code ec;
            fs::remove(link, ec);
            Spit(file, "old version");
            fs::create_symlink("elsewhere", link);
            faults::TScope scope;
            faults::AfterLook(file, c.Meanwhile, 1);
            const TShellResult r = move();
            EXPECT_GE(faults::Dealt(), 1) << "the removal never looked";
            faults::Clear();
            EXPECT_FALSE(r.Ok) << "the move says it removed what it did not copy";
            EXPECT_TRUE(r.Copied) << r.Message;
            if (std::string(c.What).find("taken") != std::string::npos) {
                EXPECT_NE(r.Message.find("which stays as"), std::string::npos) << r.Message;
            }
            c.Check();
            const std::string copy = operation == std::string("a move of the file")
                ? other + "/file"
                : other + "/src/file";
            EXPECT_EQ(Slurp(copy), "old version");
        }
    }
}

// Runs `part` in a child that has a small ext4 file system with whole-second times mounted
// at `mount`, in a mount namespace of its own: nothing is mounted for anyone else, and the
// mount goes with the child. "SKIP: why" when none can be had.
std::string WithWholeSecondTimes(
    const std::string& folder, const std::function<std::string(const std::string& mount)>& part)
{
    if (::geteuid() != 0) return "SKIP: mounting a file system needs root";
    const std::string image = folder + "/seconds.img", mount = folder + "/seconds";
    fs::create_directories(mount);
    {
        const TDescriptor made(::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!made || ::ftruncate(made.Get(), 16 * kMiB) != 0) return "SKIP: no room for an image";
    }
    // Inodes of 128 bytes have no room for fractions of a second.
    const std::string mkfs = "PATH=/usr/sbin:/sbin:$PATH mkfs.ext4 -q -F -I 128 -O ^has_journal '" +
        image + "' >/dev/null 2>&1";
    if (std::system(mkfs.c_str()) != 0) return "SKIP: mkfs.ext4 cannot make a file system";
    return RunInChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("SKIP: no mount namespace of our own: ") + std::strerror(errno);
        const std::string command = "mount -o loop '" + image + "' '" + mount + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return "SKIP: no loop device to mount on";
        Spit(mount + "/probe", "probe");
        struct stat st { };
        if (::stat((mount + "/probe").c_str(), &st) != 0 || st.st_ctim.tv_nsec != 0)
            return "SKIP: its times are not whole seconds";
        const std::string report = part(mount);
        ::umount2(mount.c_str(), MNT_DETACH);
        return report;
    }).Report;
}

// Where times are whole seconds, a rewrite in the second of the copy's look moves none of
// them: a move compares such a file with its copy before it removes it, and keeps it when
// they differ. Tried again in the rare run where a second ends between the look and the
// rewrite, since the times then show it anyway.
TEST_F(CopyEngineTest, AMoveComparesAFileWithItsCopyWhereTimesCannotShowARewrite)
{
    const std::string report = WithWholeSecondTimes(home.Root(), [](const std::string& mount) {
        const std::string from = mount + "/src", file = from + "/file";
        const std::pair<const char*, std::function<TShellResult()>> operations[] = {
            {"a move of the file", [&] { return MoveFileByCopy(file, mount + "/file"); }},
            {"a move of its folder", [&] { return MoveAcrossFileSystems(from, mount + "/moved"); }},
        };
        std::string report;
        for (const auto& [operation, move] : operations) {
            for (int attempt = 0;; ++attempt) {
                if (attempt == 20) return report + operation + ": every rewrite crossed a second; ";
                RemoveTree(mount + "/file");
                RemoveTree(mount + "/moved");
                RemoveTree(from);
                Spit(file, "old bytes");
                bool timesShowIt = false;
                faults::TScope scope;
                faults::AfterLook(file, [&] {
                    struct stat before { }, after { };
                    ::stat(file.c_str(), &before);
                    const TDescriptor out(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
                    if (::pwrite(out.Get(), "new bytes", 9, 0) != 9) std::abort();
                    ::stat(file.c_str(), &after);
                    timesShowIt = before.st_ctim.tv_sec != after.st_ctim.tv_sec ||
                        before.st_mtim.tv_sec != after.st_mtim.tv_sec;
                }, 1);
                const TShellResult r = move();
                faults::Clear();
                if (timesShowIt) continue;
                const std::string copy = operation == std::string("a move of the file")
                    ? mount + "/file"
                    : mount + "/moved/file";
                if (r.Ok || !r.Copied) report += std::string(operation) + ": reported as moved; ";
                if (Slurp(file) != "new bytes")
                    report += std::string(operation) + ": the rewritten bytes were lost; ";
                if (Slurp(copy) != "old bytes") report += std::string(operation) + ": the copy is not the old file; ";
                break;
            }
        }
        return report;
    });
    if (report.rfind("SKIP: ", 0) == 0) GTEST_SKIP() << report.substr(6);
    EXPECT_EQ(report, "");
}

// Writes `bytes` over the start of `file` and puts its modification time back: a change
// that only the time of change shows.
void RewriteWithTimesPutBack(const std::string& file, const std::string& bytes)
{
    struct stat before { };
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const TDescriptor out(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::pwrite(out.Get(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(out.Get(), times), 0);
}

// A file changed well before its move is not compared with its copy: its identity and its
// times tell a change. Each change here keeps its size and modification time.
TEST_F(CopyEngineTest, AFileChangedLongBeforeItsMoveIsToldByItsIdentityAndTimes)
{
    struct TCase {
        const char* What;
        const char* Watched;  // in the tree: what the removal has just looked at
        std::function<void(const std::string& tree)> Meanwhile;
    };
    const TCase cases[] = {
        // Removing its other name moves its time of change and link count too: neither hides
        // the write.
        {"rewritten, its time put back, as its other name is removed", "",
            [](const std::string& tree) {
                RewriteWithTimesPutBack(tree + "/file", "new bytes!");
                ASSERT_EQ(::unlink((tree + "-other-name").c_str()), 0);
            }},
        {"replaced by a file of its size and times", "/file",
            [](const std::string& tree) {
                struct stat was { };
                ASSERT_EQ(::stat((tree + "/file").c_str(), &was), 0);
                Spit(tree + "-new", "new bytes!");
                const timespec times[2] = {was.st_atim, was.st_mtim};
                ASSERT_EQ(::utimensat(AT_FDCWD, (tree + "-new").c_str(), times, 0), 0);
                ASSERT_EQ(::rename((tree + "-new").c_str(), (tree + "/file").c_str()), 0);
            }},
    };
    const auto treeOf = [this](size_t i) { return home.Root() + "/case" + std::to_string(i); };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Spit(treeOf(i) + "/file", "old bytes!");
        Spit(treeOf(i) + "/alone", "alone");
        ASSERT_EQ(::link((treeOf(i) + "/file").c_str(), (treeOf(i) + "-other-name").c_str()), 0);
    }
    // Older than any file system's times are coarse, so that no move compares them.
    const auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    for (struct stat st { }; ::stat((treeOf(0) + "/file").c_str(), &st) == 0;) {
        timespec now { };
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (ns(now) - ns(st.st_ctim) > 2500000000) break;
        ::usleep(100 * 1000);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].What);
        const std::string tree = treeOf(i), moved = other + "/case" + std::to_string(i);
        faults::TScope scope;
        faults::AfterLook(tree + cases[i].Watched, [&] { cases[i].Meanwhile(tree); }, 1);
        const TShellResult r = MoveAcrossFileSystems(tree, moved);
        EXPECT_EQ(faults::Dealt(), 1);
        faults::Clear();
        EXPECT_FALSE(r.Ok) << "reported as done";
        EXPECT_TRUE(r.Copied) << r.Message;
        EXPECT_EQ(Slurp(tree + "/file"), "new bytes!") << "the changed file is lost";
        EXPECT_EQ(Slurp(moved + "/file"), "old bytes!");
        EXPECT_FALSE(fs::exists(tree + "/alone"));
    }
}

// A removal that stops, inside read-only folders, shallow or deep below where the walk let
// folders go, gives each folder it opened to itself the mode it had.
TEST_F(CopyEngineTest, ARemovalThatStopsGivesBackEveryModeItChanged)
{
    const std::string tree = home.Root() + "/tree";
    const auto readOnly = [](const std::string& folder) {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0) << folder;
    };
    const auto expectReadOnly = [&](const std::string& top) {
        int folders = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(top, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_directory() || it->is_symlink()) continue;
            ++folders;
            EXPECT_EQ(ModeOf(it->path()), 0555u) << it->path();
        }
        EXPECT_EQ(ModeOf(top), 0555u) << top;
        return folders;
    };
    {
        SCOPED_TRACE("a listing that fails in a read-only folder");
        Spit(tree + "/ro/sub/f", "f");
        Spit(tree + "/ro/g", "g");
        for (const char* folder : {"/ro/sub", "/ro", ""}) readOnly(tree + folder);
        faults::TScope scope;
        faults::FailListing(tree + "/ro/sub", 0);
        EXPECT_EQ(RemoveTree(tree), EIO);
        faults::Clear();
        expectReadOnly(tree);
        MakeFoldersWritable(tree);
        fs::remove_all(tree);
    }
    {
        SCOPED_TRACE("a folder moved from under a deep walk of read-only folders");
        MakeChain(tree, 60);
        std::string at40 = tree, at50;
        for (int level = 1; level <= 40; ++level) at40 += "/d";
        at50 = at40 + "/d/d/d/d/d/d/d/d/d/d";
        std::string folder = tree;
        for (int level = 0; level <= 60; ++level, folder += "/d") readOnly(folder);
        faults::TScope scope;
        faults::AfterLook(at50, [&] {
            ASSERT_EQ(::rename(at40.c_str(), (home.Root() + "/moved-away").c_str()), 0);
        });
        EXPECT_EQ(RemoveTree(tree), kEntryChanged);
        EXPECT_EQ(faults::Dealt(), 1);
        faults::Clear();
        EXPECT_EQ(expectReadOnly(tree), 39) << "what is above the folder moved away stays";
        expectReadOnly(home.Root() + "/moved-away");
    }
}

// Runs `part` on a thread of its own with a stack of `bytes`.
void OnSmallStack(size_t bytes, const std::function<void()>& part)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    const auto run = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    if (pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&part)) != 0)
        std::abort();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// The deepest tree a walk takes, each name as long as a name may be, moves on a small stack
// in little memory: no call and no path per level.
TEST_F(CopyEngineTest, TheDeepestTreeOfTheLongestNamesMovesOnASmallStack)
{
    const std::string name(NAME_MAX, 'n');
    const int depth = kDeepestLevel - 1;
    {
        fs::create_directories(src);
        TDescriptor at(::open(src.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (int level = 0; level < depth; ++level) {
            ASSERT_EQ(::mkdirat(at.Get(), name.c_str(), 0700), 0) << level << ": " << std::strerror(errno);
            at.Reset(::openat(at.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            ASSERT_TRUE(at);
        }
        const TDescriptor file(::openat(at.Get(), "bottom", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_EQ(::write(file.Get(), "bottom", 6), 6);
    }
    const std::string moved = other + "/src";
    const TChildRun run = RunInChild([&]() -> std::string {
        TShellResult r;
        OnSmallStack(256 * 1024, [&] { r = MoveAcrossFileSystems(src, moved); });
        if (!r.Ok) return "not moved: " + r.Message;
        if (fs::exists(src)) return "the source stays";
        TDescriptor at(::open(moved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (int level = 0; at && level < depth; ++level)
            at.Reset(::openat(at.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        char bottom[8] = {};
        const TDescriptor file(at ? ::openat(at.Get(), "bottom", O_RDONLY | O_CLOEXEC) : -1);
        if (!file || ::read(file.Get(), bottom, sizeof bottom) != 6) return "the copy has no bottom";
        return "";
    });
    EXPECT_EQ(run.Report, "");
    // Paths kept per level took memory as the square of the depth: gigabytes here.
    EXPECT_LT(run.PeakKb, 768 * 1024) << "kB at the peak";
    for (const std::string& tree : {src, moved}) EXPECT_EQ(RemoveTree(tree), 0) << tree;
}

// An entry swapped for another kind just after a step looked at it fails that step as
// changed (EAGAIN), whatever the kind met.
TEST_F(CopyEngineTest, AnEntrySwappedAtItsStepFailsAsChanged)
{
    {
        SCOPED_TRACE("a copy meeting a link replaced by a file");
        Spit(src + "/f", "f");
        fs::create_symlink("f", src + "/link");
        faults::TScope scope;
        faults::AfterLook(src + "/link", [&] {
            ASSERT_EQ(::unlink((src + "/link").c_str()), 0);
            Spit(src + "/link", "a file now");
        });
        const TFileOpResult r = ShellFileOperation(FO_COPY, {src}, dest + "/");
        EXPECT_EQ(faults::Dealt(), 1);
        EXPECT_EQ(r.Code, EAGAIN) << r.Error;
        EXPECT_TRUE(fs::is_empty(dest));
    }
    for (const bool toFolder : {true, false}) {
        SCOPED_TRACE(toFolder ? "a removal meeting a file replaced by a folder"
                              : "a removal meeting a link replaced by a file");
        const std::string tree = home.Root() + "/tree", entry = tree + "/entry";
        fs::create_directories(tree);
        if (toFolder)
            Spit(entry, "file");
        else
            fs::create_symlink("file", entry);
        faults::TScope scope;
        faults::AfterLook(entry, [&] {
            ASSERT_EQ(::unlink(entry.c_str()), 0);
            if (toFolder)
                fs::create_directory(entry);
            else
                Spit(entry, "a file now");
        });
        EXPECT_EQ(RemoveTree(tree), kEntryChanged);
        EXPECT_EQ(faults::Dealt(), 1);
        EXPECT_TRUE(fs::exists(entry)) << "what took the name stays";
        fs::remove_all(tree);
    }
}

// A name as long as a name may be copies and moves: what is written beside it first has a
// name of its own that fits, cut at a character's start.
TEST_F(CopyEngineTest, TheLongestNamesCopyAndMove)
{
    std::string korean;
    while (korean.size() + 3 <= NAME_MAX) korean += "가";
    for (const std::string& name : {std::string(NAME_MAX, 'x'), korean}) {
        SCOPED_TRACE(name.size());
        Clean();
        Spit(src + "/" + name, "long");
        const TFileOpResult copy = ShellFileOperation(FO_COPY, {src}, dest + "/");
        ASSERT_TRUE(copy.Ok) << copy.Error;
        EXPECT_EQ(Slurp(dest + "/src/" + name), "long");
        const TShellResult move = MoveFileByCopy(src + "/" + name, other + "/" + name);
        ASSERT_TRUE(move.Ok) << move.Message;
        EXPECT_EQ(Slurp(other + "/" + name), "long");
        EXPECT_TRUE(fs::is_empty(src));
    }
}

}  // namespace
