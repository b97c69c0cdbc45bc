#pragma once
// The program itself as a child process, started as a user starts it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/tests/EndToEndTestSupport.h"
#include "platform/net/RecordRequest.h"
#include "platform/sys/tests/ScratchFolder.h"

extern char** environ;

namespace e2e {

using Clock = std::chrono::steady_clock;

inline long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// One kestrun process in a home of its own (settings, data and runtime folders), its
// output kept in the home's log.
class ClientProcess {
public:
    ClientProcess()
    {
        Home = MakeScratchFolder("kestrun-process");
        for (const char* d : {"config", "data", "run"})
            std::filesystem::create_directories(Home / d);
        ::chmod((Home / "run").c_str(), 0700);
    }
    ~ClientProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        RemoveScratchFolder(Home);
    }

    // Headless unless onDisplay: then on the display of the environment (DISPLAY).
    bool Start(
        const std::string& webHost, const std::vector<std::string>& args, bool onDisplay = false)
    {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const size_t eq = entry.find('=');
            if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        if (!onDisplay) env.erase("DISPLAY");
        env.erase("WAYLAND_DISPLAY");
        env["HOME"] = Home.string();
        env["XDG_CONFIG_HOME"] = (Home / "config").string();
        env["XDG_DATA_HOME"] = (Home / "data").string();
        env["XDG_RUNTIME_DIR"] = (Home / "run").string();
        env["KESTRUN_WEB_HOST"] = webHost;
        for (const auto& [name, value] : EnvironmentChanges) {
            if (value)
                env[name] = *value;
            else
                env.erase(name);
        }
        std::vector<std::string> envText;
        for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
        std::vector<std::string> argText = {KESTRUN_CLIENT_PROGRAM};
        argText.insert(argText.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& a : argText) argv.push_back(a.data());
        for (auto& e : envText) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);

        const std::string log = (Home / "log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, Home.c_str());
        const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }

    void Signal(int signal) const
    {
        if (pid_ > 0) ::kill(pid_, signal);
    }

    pid_t Pid() const { return pid_; }

    // The exit status once the process ends within timeoutMs; -1 when it did not end
    // normally (then it is killed).
    int Wait(int timeoutMs)
    {
        const auto start = Clock::now();
        int status = 0;
        while (pid_ > 0) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (MsSince(start) > timeoutMs) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        return -1;
    }

    std::string Log() const
    {
        std::ifstream in(Home / "log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path Home;
    // Set before Start: variables the program starts with instead (nothing unsets one).
    std::map<std::string, std::optional<std::string>> EnvironmentChanges;

private:
    pid_t pid_ = -1;
};

// A fetch that waits on a host that accepts and never answers: the server list at
// start-up, or a record asked for by number once a record is open (no login).
struct TWaitingFetch {
    const char* what;
    bool recordOpen;      // started with a record, then asked for record 7
    const char* request;  // the request line the host sees
    const char* report;   // what the client reports for a failed fetch
};

inline const TWaitingFetch kWaitingFetches[] = {
    {"the server list at start-up", false, "GET /live/progress.txt HTTP/1.1", "server list from"},
    {"a record asked for by number", true, "GET /halvorn/plexor/gibo/7.sgf HTTP/1.1",
        "record 7 from"},
};

// For a client started with HistoricalGame("1976-meijin-game1.sgf") when recordOpen:
// asks for the record through the client's socket once it listens, then waits until the
// host has the fetch's request.
inline void AwaitWaitingFetch(ClientProcess& client, TMuteHost& host, const TWaitingFetch& f)
{
    if (f.recordOpen) {
        const std::string socket = (client.Home / "run" / "kestrun.sock").string();
        const auto start = Clock::now();
        while (!std::filesystem::exists(socket) && MsSince(start) < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(SendRecordRequest(7, socket, 10000), RecordRequestResult::Accepted)
            << client.Log();
    }
    ASSERT_EQ(host.NextRequest(20000), f.request) << client.Log();
}

}  // namespace e2e
