/*
 * Tests starting, waiting for, killing and releasing child processes, reaping watched and released
 * children on the main event loop, finding programs by name, and splitting command lines. A
 * started pid is then either waited on with WaitProcess, handed to WatchProcessExit for a callback
 * from the loop, or given up with ReleaseProcess. The loop tests reset the main loop first so that
 * no earlier watches are left over.
 */
#include "platform/sys/Process.h"

#include "TempHome.h"
#include "platform/loop/EventLoop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Splits text at newlines. A trailing newline adds no empty last line, an empty line inside the
// text is kept, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

TEST(Process, ArgumentsAndWorkingFolderWithSpacesArriveIntact)
{
    TempHome home;
    const std::string folder = home.Root() + "/My Folder/한글 폴더";
    fs::create_directories(folder);
    // The program itself lies in a folder whose name has spaces.
    const std::string program = home.Root() + "/Program Files/echo args";
    fs::create_directories(fs::path(program).parent_path());
    fs::copy_file(KESTRUN_ECHO_ARGS, program);
    const std::string out = home.Root() + "/out file.txt";
    // The helper writes its working folder and then each argument after the output path, one per
    // line, and exits with the number it is given. The empty string, quotes and shell characters
    // must all arrive unchanged.
    const std::vector<std::string> argv = {
        program, out, "7", "two words", "", "\"quoted\"", "$HOME;|*", "바둑"};
    const TProcessStart start = StartProcess(argv, folder);
    ASSERT_TRUE(start.Started) << start.Message;
    const TProcessExit exit = WaitProcess(start.Pid);
    EXPECT_EQ(exit.Result, TWaitResult::Exited);
    EXPECT_EQ(exit.Code, 7);
    EXPECT_EQ(Lines(Slurp(out)),
        (std::vector<std::string>{fs::canonical(folder).string(), "7", "two words", "",
            "\"quoted\"", "$HOME;|*", "바둑"}));
}

TEST(Process, FailuresToStartAreReported)
{
    TempHome home;
    const std::string plain = home.Root() + "/not executable";
    Spit(plain, "data");
    chmod(plain.c_str(), 0644);
    // Each failure carries the errno of its cause: ENOENT for a missing program or working folder,
    // EACCES for a file without execute permission, and EINVAL for no arguments or an empty
    // program name. In each case Pid stays -1.
    struct Case {
        std::vector<std::string> argv;
        std::string workDir;
        int error;
    } cases[] = {
        {{home.Root() + "/no such program"}, "", ENOENT},
        {{"kestrun-no-such-program-anywhere"}, "", ENOENT},
        {{plain}, "", EACCES},
        {{KESTRUN_ECHO_ARGS, "/dev/null"}, home.Root() + "/missing folder", ENOENT},
        {{}, "", EINVAL},
        {{""}, "", EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv[0]);
        const TProcessStart start = StartProcess(c.argv, c.workDir);
        EXPECT_FALSE(start.Started);
        EXPECT_EQ(start.Error, c.error);
        EXPECT_EQ(start.Pid, -1);
        EXPECT_NE(start.Message.find("Cannot start"), std::string::npos) << start.Message;
    }
    // RunProcess gives -1 when the program cannot start.
    EXPECT_EQ(RunProcess({home.Root() + "/no such program"}), -1);
}

TEST(Process, WaitingWithATimeoutAndKilling)
{
    const TProcessStart start = StartProcess({"sleep", "30"});
    ASSERT_TRUE(start.Started) << start.Message;
    // A 20 ms wait on a 30 s sleep times out and leaves the child running so it can be killed.
    EXPECT_EQ(WaitProcess(start.Pid, 20).Result, TWaitResult::TimedOut);
    EXPECT_TRUE(KillProcess(start.Pid, SIGTERM));
    const TProcessExit exit = WaitProcess(start.Pid, 5000);
    EXPECT_EQ(exit.Result, TWaitResult::Signalled);
    // For a child ended by a signal, Code holds the signal number.
    EXPECT_EQ(exit.Code, SIGTERM);
    EXPECT_EQ(WaitProcess(start.Pid, 10).Result, TWaitResult::Failed);  // already reaped
}

TEST(Process, RunAndReleaseAndFind)
{
    EXPECT_EQ(RunProcess({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(RunProcess({"sleep", "30"}, {}, 20), -1);  // killed at the timeout
    const TProcessStart start = StartProcess({"true"});
    ASSERT_TRUE(start.Started);
    // Releasing gives up the pid without waiting for it. The reaping of released children is
    // checked in the next test.
    ReleaseProcess(start.Pid);
    EXPECT_FALSE(FindProgram("sh").empty());
    EXPECT_EQ(FindProgram("kestrun-no-such-program-anywhere"), "");
    // A name that already has a slash comes back as given, and an empty name finds nothing.
    EXPECT_EQ(FindProgram("/bin/sh"), "/bin/sh");
    EXPECT_EQ(FindProgram(""), "");
}

// Gone for good: a child that ended but was not reaped would still answer.
bool Reaped(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST(Process, AWatchedChildIsReapedOnTheLoopWhenItEnds)
{
    // Resetting the main loop gives the test a loop with no watches left from earlier tests.
    EventLoop::Main().ResetForTests();
    struct Case {
        std::vector<std::string> argv;
        bool kill;
        TWaitResult result;
        int code;
    } cases[] = {
        {{"sh", "-c", "exit 3"}, false, TWaitResult::Exited, 3},
        {{"sleep", "30"}, true, TWaitResult::Signalled, SIGTERM},
    };
    for (const Case& c : cases) {
        const TProcessStart start = StartProcess(c.argv);
        ASSERT_TRUE(start.Started) << start.Message;
        std::vector<TProcessExit> told;
        // The callback appends to told, captured by reference, so RunUntil can stop as soon as the
        // loop has delivered the exit.
        ASSERT_TRUE(WatchProcessExit(start.Pid, [&](const TProcessExit& e) { told.push_back(e); }));
        if (c.kill) KillProcess(start.Pid, SIGTERM);
        EXPECT_TRUE(EventLoop::Main().RunUntil([&] { return !told.empty(); }, 5000));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].Result, c.result);
        EXPECT_EQ(told[0].Code, c.code);
        // Reaped shows the loop collected the child itself rather than only reporting its end.
        EXPECT_TRUE(Reaped(start.Pid));
    }
    // A negative pid is refused.
    EXPECT_FALSE(WatchProcessExit(-1, nullptr));
    // An empty string means the loop's internal records still agree after both watches ended.
    EXPECT_EQ(EventLoop::Main().CheckConsistency(), "");
}

TEST(Process, AReleasedChildIsReapedWhenItEndsWithoutAnotherStart)
{
    EventLoop::Main().ResetForTests();
    const TProcessStart start = StartProcess({"true"});
    ASSERT_TRUE(start.Started) << start.Message;
    ReleaseProcess(start.Pid);
    // The loop reaps a released child once it has ended, without anyone waiting on it.
    EXPECT_TRUE(EventLoop::Main().RunUntil([&] { return Reaped(start.Pid); }, 5000));
    // A loop reset before the child ends hands it back to the reaping at the next start.
    const TProcessStart sleeper = StartProcess({"sleep", "0.05"});
    ASSERT_TRUE(sleeper.Started);
    ReleaseProcess(sleeper.Pid);
    EventLoop::Main().ResetForTests();
    ::usleep(200000);
    // This RunProcess call is the next start. The sleeper ended during the 200 ms pause, so after
    // the call it must be gone.
    EXPECT_EQ(RunProcess({"true"}), 0);
    EXPECT_TRUE(Reaped(sleeper.Pid));
}

TEST(Process, CommandLinesSplit)
{
    // Blanks and tabs separate arguments. Quotes group text and can join with unquoted text next
    // to them. A backslash before a quote gives a literal quote, and an unterminated quote runs to
    // the end of the line. A backslash not followed by a quote stays as it is.
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"  a  b ", {"a", "b"}},
        {"\"C:\\My Dir\\Kestrun.exe\" %1", {"C:\\My Dir\\Kestrun.exe", "%1"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"\"say \\\"hi\\\"\"", {"say \"hi\""}},
        {"\"unterminated arg", {"unterminated arg"}},
        {"tab\tseparated", {"tab", "separated"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

}  // namespace
