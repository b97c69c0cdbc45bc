// The tests' own helpers for scratch folders and children: a test that cannot set up says
// why, whatever TMPDIR the user has, and a child that dies says how.

#include "ChildRun.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// A TMPDIR where no folder can be made: the failure names the folder and the reason, in
// the test itself and in a child that reports it.
TEST(ScratchFolder, ATmpdirWhereNothingCanBeMadeSaysWhy)
{
    TempHome home;
    Spit(home.Root() + "/a file", "x");
    const struct {
        std::string tmpdir;
        std::string reason;
    } cases[] = {
        {home.Root() + "/missing", "No such file or directory"},
        {home.Root() + "/a file", "Not a directory"},
    };
    for (const auto& c : cases) {
        home.Set("TMPDIR", c.tmpdir);
        const std::string expected =
            "cannot make a scratch folder in " + c.tmpdir + ": " + c.reason;
        try {
            TempHome unmade;
            ADD_FAILURE() << "made " << unmade.Root();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), expected);
        }
        const TChildRun run = RunInChild([] {
            TempHome unmade;
            return std::string("made ") + unmade.Root();
        });
        EXPECT_EQ(run.Report, "exception: " + expected);
    }
}

// Root's TMPDIR may be private (mode 700, as per-user temporary folders are): what root
// hands to the ordinary user still lies where that user reaches it, and a part run as that
// user makes its own home.
TEST(ScratchFolder, TheOrdinaryUserWorksWhateverTmpdirRootHas)
{
    TempHome home;
    const std::string closed = home.Root() + "/private";
    ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
    home.Set("TMPDIR", closed);

    const std::string root = OrdinaryUserTempRoot();
    EXPECT_TRUE(OrdinaryUserReaches(root)) << root;
    if (::geteuid() == 0) {
        EXPECT_NE(root, closed);
    }
    TempHome shared(root);
    GiveToOrdinaryUser(shared.Root());
    const TChildRun run = RunInChild(
        [&]() -> std::string {
            Spit(shared.Root() + "/given.txt", "given");
            TempHome own;  // under the child's TMPDIR
            Spit(own.Home() + "/own.txt", "own");
            if (Slurp(own.Home() + "/own.txt") != "own") return "own home unwritable";
            return Slurp(shared.Root() + "/given.txt") == "given" ? "" : "given home unwritable";
        },
        true);
    EXPECT_EQ(run.Report, "");
}

// A test that shuts folders and files leaves nothing behind however it ends: what it shut
// opens again when it leaves the scope, by an exception too, and a scratch folder goes
// whole even with shut folders in it. Run as the ordinary user, whom modes do stop.
TEST(ScratchFolder, ShutFoldersOpenAgainAndGoWithTheScratchFolder)
{
    const TChildRun run = RunInChild(
        []() -> std::string {
            std::string root;
            {
                const TScratchFolder folder("kestrun-shut");
                root = folder.Path();
                Spit(root + "/left/deep/file.txt", "x");
                Spit(root + "/guarded/file.txt", "x");
                struct stat before { }, after { };
                ::stat((root + "/guarded").c_str(), &before);
                try {
                    const TModeGuard shut(root + "/guarded", 0);
                    throw std::runtime_error("the test fails while the folder is shut");
                } catch (const std::runtime_error&) {
                }
                if (::stat((root + "/guarded").c_str(), &after) != 0 ||
                    after.st_mode != before.st_mode)
                    return "the guarded folder was not opened again";
                ::chmod((root + "/left/deep").c_str(), 0);
                ::chmod((root + "/left").c_str(), 0);
            }
            return ::access(root.c_str(), F_OK) != 0 ? "" : root + " stayed";
        },
        true);
    EXPECT_EQ(run.Report, "");
}

// A child that does not end normally says how: killed by a signal (as a crash is), or its
// exit status.
TEST(ChildRun, AChildThatDoesNotEndNormallySaysHow)
{
    const struct {
        std::function<std::string()> part;
        std::string report;
    } cases[] = {
        {[] {
             std::raise(SIGKILL);
             return std::string("alive");
         },
            " (the child was killed by signal 9, Killed)"},
        {[]() -> std::string { ::_exit(3); }, " (the child exited with status 3)"},
        {[] { return std::string("half done"); }, "half done"},
    };
    for (const auto& c : cases) EXPECT_EQ(RunInChild(c.part).Report, c.report);
}

}  // namespace
