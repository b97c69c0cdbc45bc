// A run's end: its scratch folder goes, and from then on nothing is changed but what was
// allowed on purpose. A fuzzer reports what it finds at exit (LeakSanitizer's check runs
// after every exit handler) through handlers of its own that run after the run's: the
// report is written, or the run says it could not.

#include "platform/sys/testing/ConfinedWrites.h"
#include "platform/sys/testing/ScratchRun.h"

#include "ScratchFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Where the child's exit handler writes, as a fuzzer's death callback writes its reports.
std::string gReports;

void WriteReportsAtExit()
{
    const auto write = [](const std::string& name) {
        if (std::FILE* f = std::fopen((gReports + "/" + name).c_str(), "wb")) {
            std::fputs("input", f);
            std::fclose(f);
        }
    };
    write("crash-da39a3ee5e6b4b0d3255bfef95601890afd80709");
    write("elsewhere");
    write("../beside-the-reports");
    ::_exit(0);  // the test program's own handlers are not the child's to run
}

TEST(ScratchRun, AtExitTheFolderGoesAndAReportWrittenAfterIsWrittenOrSaidToBeRefused)
{
    const TScratchFolder scratch("kestrun-scratch-run");
    const std::string temp = scratch.Path() + "/tmp";
    gReports = scratch.Path() + "/reports";
    fs::create_directories(temp);
    fs::create_directories(gReports);
    const std::string said = scratch.Path() + "/stderr";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int err = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || ::dup2(err, 2) < 0) ::_exit(2);
        ::setenv("TMPDIR", temp.c_str(), 1);
        std::atexit(WriteReportsAtExit);  // before the run's own, so it runs after
        const std::string run = StartScratchRun("kestrun-exit");
        confine::AllowNewFiles(gReports,
            [](const std::string& name) { return name.rfind("crash-", 0) == 0; });
        confine::Arm(true);
        std::ofstream(run + "/made") << "made";
        ::mkdir((scratch.Path() + "/refused").c_str(), 0700);  // the first refusal is said
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The run's folder is gone, and nothing was made beside the reports.
    EXPECT_TRUE(fs::is_empty(temp));
    EXPECT_FALSE(fs::exists(scratch.Path() + "/refused"));
    EXPECT_FALSE(fs::exists(scratch.Path() + "/beside-the-reports"));
    // The report is there; what was refused after the first refusal is said all the same.
    EXPECT_TRUE(fs::exists(gReports + "/crash-da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_FALSE(fs::exists(gReports + "/elsewhere"));
    std::ifstream in(said);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(gReports + "/elsewhere refused"), std::string::npos) << text.str();
}

}  // namespace
