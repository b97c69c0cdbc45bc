// The program in real windows (run under run_under_xvfb.sh): a window manager's close of
// the main window (WM_DELETE_WINDOW) is a request to end, as SIGTERM is. While a fetch
// waits on a web host that accepts and never answers, it ends the fetch at once, shows no
// notice and ends the program with status 0; so it does while the modal login dialog is up.
// Its record socket goes with it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "client/tests/ClientProcessSupport.h"
#include "client/tests/EndToEndTestSupport.h"
#include "platform/net/RecordRequest.h"

namespace {

namespace fs = std::filesystem;
using e2e::ClientProcess;
using e2e::Clock;
using e2e::MsSince;

// The lines a shell command prints.
std::vector<std::string> Lines(const std::string& command)
{
    std::vector<std::string> lines;
    if (FILE* out = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, out)) {
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (!text.empty()) lines.push_back(text);
        }
        ::pclose(out);
    }
    return lines;
}

// Waits (bounded) until the client shows at least `count` windows, one of them its main
// window, and returns the main window's id ("" when it did not show).
std::string MainWindow(const ClientProcess& client, size_t count)
{
    const auto start = Clock::now();
    while (MsSince(start) < 20000) {
        const std::vector<std::string> shown =
            Lines("xdotool search --onlyvisible --pid " + std::to_string(client.Pid()));
        if (shown.size() >= count) {
            for (const std::string& id : shown) {
                const std::vector<std::string> name = Lines("xdotool getwindowname " + id);
                if (!name.empty() && name.front() == "MorvaneLive") return id;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// The client's end after the window manager closed its main window: status 0, within a
// few seconds, with no fetch reported as failed and its record socket gone.
void ExpectEndsAtOnce(ClientProcess& client, const std::string& window, const char* report)
{
    const fs::path socket = client.Home / "run" / "kestrun.sock";
    ASSERT_TRUE(fs::exists(socket)) << "the client does not listen for records\n" << client.Log();
    const auto asked = Clock::now();
    ASSERT_EQ(std::system((std::string(KESTRUN_WM_CLOSE) + " " + window).c_str()), 0);
    const int status = client.Wait(20000);
    const long long tookMs = MsSince(asked);
    const std::string log = client.Log();
    EXPECT_EQ(status, 0) << log;
    EXPECT_LT(tookMs, 5000) << "the client did not end at once";
    if (report) {
        EXPECT_EQ(log.find(report), std::string::npos) << log;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << "the socket stayed behind";
}

TEST(WindowClose, TheMainWindowsCloseStopsAWaitingFetch)
{
    for (const e2e::TWaitingFetch& f : e2e::kWaitingFetches) {
        SCOPED_TRACE(f.what);
        e2e::TMuteHost host;
        ClientProcess client;
        std::vector<std::string> args;
        if (f.recordOpen) args.push_back(e2e::HistoricalGame("1976-meijin-game1.sgf"));
        ASSERT_TRUE(client.Start(host.Url(), args, true));
        const std::string window = MainWindow(client, 1);
        ASSERT_FALSE(window.empty()) << "no main window\n" << client.Log();
        ASSERT_NO_FATAL_FAILURE(e2e::AwaitWaitingFetch(client, host, f));
        ExpectEndsAtOnce(client, window, f.report);
    }
}

// The login dialog is modal above the main window: the main window's close still ends
// the program.
TEST(WindowClose, TheMainWindowsCloseEndsTheProgramBehindTheLoginDialog)
{
    e2e::TSimulator sim;
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started";
    ClientProcess client;
    ASSERT_TRUE(client.Start("http://127.0.0.1:" + std::to_string(sim.WebPort), {}, true));
    const std::string window = MainWindow(client, 2);
    ASSERT_FALSE(window.empty()) << "no login dialog above the main window\n" << client.Log();
    ExpectEndsAtOnce(client, window, nullptr);
}

}  // namespace
