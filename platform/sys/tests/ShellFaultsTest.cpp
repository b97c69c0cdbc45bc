// Copies and moves that meet a failing disk or another program at work: a copy is whole
// or fails and leaves nothing, and a move never removes from its source anything that
// its copy does not hold.

#include "platform/sys/FolderListing.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Shell.h"
#include "platform/sys/testing/InjectedFaults.h"

#include "MoveFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr off_t kMiB = 1 << 20;

class ShellFaultsTest : public MoveFixture {
protected:
    // Nine entries at the top, a nested folder, a link, a file of 3 MiB whose bytes all
    // differ from zero and one of 3 MiB that holds nothing but holes.
    void MakeSource() const
    {
        std::string big(3 * kMiB, '\0');
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
        Spit(src + "/big", big);
        Spit(src + "/holes", "");
        ASSERT_EQ(::truncate((src + "/holes").c_str(), 3 * kMiB), 0) << std::strerror(errno);
        for (int i = 1; i <= 5; ++i)
            Spit(src + "/f" + std::to_string(i), "file " + std::to_string(i));
        Spit(src + "/sub/s1", "one");
        Spit(src + "/sub/s2", "two");
        Spit(src + "/sub/deep/d1", "deep");
        fs::create_symlink("f1", src + "/link");
        std::error_code ec;
        fs::remove_all(expected, ec);
        fs::copy(src, expected, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
};

// Another program rewrites a file in place with as many other bytes ('z'), until its
// times show it. With putTimeBack it then sets the modification time back, as a program
// that hides its writes does; with `link` it first gives the file a second name there, as a
// backup that links files does, which moves the time of change by itself.
void RewriteInPlace(const std::string& file, bool putTimeBack, const std::string& link = "")
{
    struct stat before { };
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    if (!link.empty()) {
        ::unlink(link.c_str());
        ASSERT_EQ(::link(file.c_str(), link.c_str()), 0) << std::strerror(errno);
    }
    const std::string bytes(static_cast<size_t>(before.st_size), 'z');
    for (int writes = 0;; ++writes) {
        ASSERT_LT(writes, 1000) << "the times of " << file << " never move";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), before.st_size);
        ::close(fd);
        if (putTimeBack) {
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        }
        struct stat now { };
        ASSERT_EQ(::stat(file.c_str(), &now), 0);
        // A clock that ticks coarsely may need a second write before the times move.
        const timespec& was = putTimeBack ? before.st_ctim : before.st_mtim;
        const timespec& is = putTimeBack ? now.st_ctim : now.st_mtim;
        if (was.tv_sec != is.tv_sec || was.tv_nsec != is.tv_nsec) break;
    }
}

// Another program writes `bytes` into `file` at `offset`, its size kept.
void WriteAt(const std::string& file, off_t offset, const std::string& bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

struct TFault {
    const char* What;
    std::function<void(const std::string& src)> Arm;
    // What the fault itself does to the source, done to the tree it should then match.
    std::function<void(const std::string& tree)> Effect;
};

// Every fault fails the copy and the move: the source is as the fault left it, byte for
// byte, and nothing is left where the copy was going.
TEST_F(ShellFaultsTest, AFaultFailsTheCopyAndTheMoveAndLosesNothing)
{
    const TFault faultsToMeet[] = {
        {"a listing that fails partway at the top",
            [](const std::string& s) { faults::FailListing(s, 2); }, nullptr},
        {"a listing that fails partway in a nested folder",
            [](const std::string& s) { faults::FailListing(s + "/sub", 1); }, nullptr},
        {"a file cut short as its copy starts",
            [](const std::string& s) { faults::ShrinkOnFirstRead(s + "/big", kMiB); },
            [](const std::string& t) { ASSERT_EQ(::truncate((t + "/big").c_str(), kMiB), 0); }},
        {"a file that grows as its copy starts",
            [](const std::string& s) { faults::ShrinkOnFirstRead(s + "/big", 4 * kMiB); },
            [](const std::string& t) { ASSERT_EQ(::truncate((t + "/big").c_str(), 4 * kMiB), 0); }},
        {"a read that fails partway",
            [](const std::string& s) { faults::FailReadsFrom(s + "/big", kMiB); }, nullptr},
        // A third of the file is copied when it is rewritten: the copy would mix the two.
        {"a file rewritten in place to its size as its copy is under way",
            [](const std::string& s) {
                faults::BeforeReadFrom(
                    s + "/big", kMiB, [s] { RewriteInPlace(s + "/big", false); });
            },
            [](const std::string& t) { Spit(t + "/big", std::string(3 * kMiB, 'z')); }},
        {"a file rewritten in place, its modification time set back",
            [](const std::string& s) {
                faults::BeforeReadFrom(s + "/big", kMiB, [s] { RewriteInPlace(s + "/big", true); });
            },
            [](const std::string& t) { Spit(t + "/big", std::string(3 * kMiB, 'z')); }},
        {"a file rewritten in place as a second name is made for it",
            [](const std::string& s) {
                faults::BeforeReadFrom(
                    s + "/big", kMiB, [s] { RewriteInPlace(s + "/big", false, s + "-big-link"); });
            },
            [](const std::string& t) { Spit(t + "/big", std::string(3 * kMiB, 'z')); }},
        // A name made or removed moves the time of change by itself: the write still shows.
        {"a file rewritten in place, its time set back, as a second name is made for it",
            [](const std::string& s) {
                faults::BeforeReadFrom(
                    s + "/big", kMiB, [s] { RewriteInPlace(s + "/big", true, s + "-big-link"); });
            },
            [](const std::string& t) { Spit(t + "/big", std::string(3 * kMiB, 'z')); }},
        {"a file rewritten in place, its time set back, as its second name is removed",
            [](const std::string& s) {
                ::unlink((s + "-big-second").c_str());
                ASSERT_EQ(::link((s + "/big").c_str(), (s + "-big-second").c_str()), 0);
                faults::BeforeReadFrom(s + "/big", kMiB, [s] {
                    RewriteInPlace(s + "/big", true);
                    ASSERT_EQ(::unlink((s + "-big-second").c_str()), 0);
                });
            },
            [](const std::string& t) { Spit(t + "/big", std::string(3 * kMiB, 'z')); }},
        // Read on, the copy would next meet the loss of its last name, which alone leaves
        // the bytes read as they were: it must stop at the write, before that comes.
        {"a file rewritten in place, its time set back, that would then lose its last name",
            [](const std::string& s) {
                faults::BeforeReadFrom(s + "/big", kMiB, [s] {
                    RewriteInPlace(s + "/big", true);
                    faults::BeforeReadFrom(s + "/big", 2 * kMiB, [s] {
                        ASSERT_EQ(::unlink((s + "/big").c_str()), 0) << std::strerror(errno);
                    });
                });
            },
            [](const std::string& t) { Spit(t + "/big", std::string(3 * kMiB, 'z')); }},
        {"a file rewritten in place, its time set back, that another file would then be renamed over",
            [](const std::string& s) {
                faults::BeforeReadFrom(s + "/big", kMiB, [s] {
                    RewriteInPlace(s + "/big", true);
                    faults::BeforeReadFrom(s + "/big", 2 * kMiB, [s] {
                        Spit(s + "-saved", "saved");
                        ASSERT_EQ(::rename((s + "-saved").c_str(), (s + "/big").c_str()), 0)
                            << std::strerror(errno);
                    });
                });
            },
            [](const std::string& t) { Spit(t + "/big", std::string(3 * kMiB, 'z')); }},
        // Both between two reads: its time of change moves once, with no name left, as when
        // it is only renamed over; what was read must then be what it holds.
        {"a file rewritten in place, its time set back, and its last name removed, between two reads",
            [](const std::string& s) {
                faults::BeforeReadFrom(s + "/big", kMiB, [s] {
                    RewriteInPlace(s + "/big", true);
                    ASSERT_EQ(::unlink((s + "/big").c_str()), 0) << std::strerror(errno);
                });
            },
            [](const std::string& t) { ASSERT_EQ(::unlink((t + "/big").c_str()), 0); }},
        // Nothing of it is read: only the end of its copy can tell.
        {"a file of holes only, written to as its copy finds no data in it",
            [](const std::string& s) {
                faults::AfterDataSearch(s + "/holes", [s] { WriteAt(s + "/holes", kMiB, "z"); });
            },
            [](const std::string& t) { WriteAt(t + "/holes", kMiB, "z"); }},
    };
    const std::pair<const char*, std::function<std::string()>> operations[] = {
        {"copy", [this] { return Copy(); }},
        {"move", [this] { return Move(); }},
    };
    for (const TFault& fault : faultsToMeet) {
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(std::string(name) + " meeting " + fault.What);
            Clean();
            MakeSource();
            faults::TScope scope;
            fault.Arm(src);
            const std::string error = operation();
            const int dealt = faults::Dealt();
            faults::Clear();  // the checks below list and read freely
            EXPECT_NE(error, "") << "reported as done";
            EXPECT_GE(dealt, 1) << "the fault was never met";
            if (fault.Effect) fault.Effect(expected);
            EXPECT_EQ(error.find("Copied"), std::string::npos) << "a failed copy: " << error;
            EXPECT_TRUE(SameTree(src, expected)) << "the source lost something";
            EXPECT_TRUE(fs::is_empty(dest)) << "left: " << Brief(TreeListing(dest));
            EXPECT_TRUE(fs::is_empty(other)) << "left: " << Brief(TreeListing(other));
        }
    }
}

// While a move copies, another program makes a file in the source and changes a file the
// copy has already copied: both stay in the source, everything else goes, the copy holds
// the source as the copy saw it, and the move says it could not remove everything.
TEST_F(ShellFaultsTest, AMoveRemovesOnlyWhatItCopied)
{
    Spit(src + "/a", "alpha");
    Spit(src + "/b", "beta");
    Spit(src + "/c", "gamma");
    Spit(src + "/sub/x", "inner");
    std::vector<std::string> files;  // in the order the copy takes them
    for (const TFolderEntry& e : ListFolder(src).Entries)
        if (e.Name != "sub") files.push_back(e.Name);
    ASSERT_EQ(files.size(), 3u);
    const std::string before = TreeListing(src);

    faults::TScope scope;
    faults::BeforeFirstRead(src + "/" + files.back(), [&] {
        Spit(src + "/new", "made during the move");
        Spit(src + "/" + files.front(), "changed after it was copied");
    });
    const std::string error = Move();
    EXPECT_EQ(faults::Dealt(), 1);
    EXPECT_NE(error.find("cannot remove"), std::string::npos) << error;
    EXPECT_NE(error.find(files.front()), std::string::npos) << error;
    EXPECT_EQ(TreeListing(other + "/src"), before);
    Spit(expected + "/" + files.front(), "changed after it was copied");
    Spit(expected + "/new", "made during the move");
    EXPECT_TRUE(SameTree(src, expected));
}

// Files with several names in the source: removing one name moves the time of change of
// the others, which is no change of theirs. The folder moves whole, every name with its
// bytes, and a name outside the folder keeps the file there.
TEST_F(ShellFaultsTest, AFolderHoldingHardLinksMovesWhole)
{
    Spit(src + "/a", "shared");
    Spit(src + "/alone", "alone");
    Spit(home.Root() + "/kept-outside", "linked from outside");
    for (const auto& [file, name] : {std::pair{"/a", "/sub/b"}, {"/a", "/c"},
             {"/../kept-outside", "/sub/d"}}) {
        fs::create_directories(src + "/sub");
        ASSERT_EQ(::link((src + file).c_str(), (src + name).c_str()), 0) << std::strerror(errno);
    }
    const std::string before = TreeListing(src);
    const TShellResult r = MoveResult();
    ASSERT_TRUE(r.Ok) << r.Message;
    EXPECT_FALSE(fs::exists(src));
    EXPECT_EQ(TreeListing(other + "/src"), before);
    EXPECT_EQ(Slurp(home.Root() + "/kept-outside"), "linked from outside");
}

// A file of the source with a second name outside it, changed after its copy: the move's
// removal leaves it, with what it holds, and says so; the copy is whole, as the file was.
TEST_F(ShellFaultsTest, AMoveLeavesAFileWithASecondNameThatChangedAfterItsCopy)
{
    const std::string file = src + "/file", second = home.Root() + "/second-name",
                      replacement = home.Root() + "/replacement";
    struct TCase {
        const char* What;
        std::function<void()> Arm;
        const char* Stays;  // what the file holds after
    };
    const TCase cases[] = {
        // The removal of a name moves the time of change as a write does, and the link count
        // with it: neither hides the other.
        {"rewritten, its time set back, as its second name is removed",
            [&] {
                // The removal's look at the source: its copy is done by then.
                faults::AfterLook(src, [&] {
                    RewriteInPlace(file, true);
                    ASSERT_EQ(::unlink(second.c_str()), 0) << std::strerror(errno);
                }, 1);
            },
            "zzzzzzzzz"},
        {"replaced by another file just after the removal looked at it",
            [&] {
                faults::AfterLook(file, [&] {
                    Spit(replacement, "replacement");
                    ASSERT_EQ(::rename(replacement.c_str(), file.c_str()), 0) << std::strerror(errno);
                }, 1);
            },
            "replacement"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Clean();
        Spit(file, "as copied");
        Spit(src + "/alone", "alone");
        ::unlink(second.c_str());
        ASSERT_EQ(::link(file.c_str(), second.c_str()), 0) << std::strerror(errno);
        const std::string before = TreeListing(src);
        faults::TScope scope;
        c.Arm();
        const TShellResult r = MoveResult();
        const int dealt = faults::Dealt();
        faults::Clear();
        EXPECT_EQ(dealt, 1) << "the change never came";
        EXPECT_FALSE(r.Ok) << "reported as done";
        EXPECT_TRUE(r.Copied) << r.Message;
        EXPECT_NE(r.Message.find(file), std::string::npos) << r.Message;
        EXPECT_EQ(TreeListing(other + "/src"), before) << "the copy is not whole";
        EXPECT_EQ(Slurp(file), c.Stays) << "the changed file is lost";
    }
}

// A failed copy whose partial result cannot be removed either (its folder cannot be
// listed whole) says what stays, and why.
TEST_F(ShellFaultsTest, AFailedCopyThatCannotCleanUpSaysWhatStays)
{
    Clean();
    MakeSource();
    const std::string target = dest + "/src";
    faults::TScope scope;
    faults::BeforeFirstRead(src + "/big", [&] {
        // The copy has made its folder by now, and fails at the next read of the file.
        faults::FailListing(target, 1);
        faults::FailReadsFrom(src + "/big", kMiB);
    });
    const TFileOpResult r = ShellFileOperation(FO_COPY, {src}, dest + "/");
    faults::Clear();
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find("what was copied stays in \"" + target + "\" (" + std::strerror(EIO)),
        std::string::npos)
        << r.Error;
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(SameTree(src, expected));
}

}  // namespace
