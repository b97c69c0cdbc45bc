// The program itself, started as a user starts it (headless, each in a home of its own):
// clients started in the same second log in to the broadcast simulator with login IDs of
// their own, and a polite request to end (SIGTERM) ends a client at once while a fetch
// waits on a web host that accepts and never answers.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/tests/EndToEndTestSupport.h"
#include "platform/net/RecordRequest.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// One kestrun process in a home of its own (settings, data and runtime folders), its
// output kept in the home's log.
class ClientProcess {
public:
    ClientProcess()
    {
        char pattern[] = "/tmp/kestrun-process-XXXXXX";
        Home = ::mkdtemp(pattern);
        for (const char* d : {"config", "data", "run"}) fs::create_directories(Home / d);
        ::chmod((Home / "run").c_str(), 0700);
    }
    ~ClientProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(Home, ec);
    }

    bool Start(const std::string& webHost, const std::vector<std::string>& args)
    {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const size_t eq = entry.find('=');
            if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        env.erase("DISPLAY");
        env.erase("WAYLAND_DISPLAY");
        env["HOME"] = Home.string();
        env["XDG_CONFIG_HOME"] = (Home / "config").string();
        env["XDG_DATA_HOME"] = (Home / "data").string();
        env["XDG_RUNTIME_DIR"] = (Home / "run").string();
        env["KESTRUN_WEB_HOST"] = webHost;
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

    fs::path Home;

private:
    pid_t pid_ = -1;
};

// Sleeps into the first tenth of the next second of the wall clock.
void WaitForTheStartOfASecond()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto next = ceil<seconds>(now) + milliseconds(20);
    std::this_thread::sleep_until(next);
}

TEST(ClientProcess, ClientsStartedInTheSameSecondLogInWithIdsOfTheirOwn)
{
    e2e::TSimulator sim;
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started";
    const std::string web = "http://127.0.0.1:" + std::to_string(sim.WebPort);

    constexpr int kClients = 3;
    std::vector<std::unique_ptr<ClientProcess>> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(std::make_unique<ClientProcess>());
    WaitForTheStartOfASecond();
    const std::time_t startedAt = std::time(nullptr);
    for (int i = 0; i < kClients; ++i)
        ASSERT_TRUE(
            clients[i]->Start(web, {"--headless", "--auto-login", "viewer" + std::to_string(i)}));
    EXPECT_EQ(std::time(nullptr), startedAt) << "the clients did not start in one second";

    // Each logs in through its server list, its login dialog and its login message.
    std::set<std::string> ids;
    for (int i = 0; i < kClients; ++i) {
        const std::string login = sim.Command(R"({"cmd": "expect", "code": 20000, "timeout": 30})");
        const std::string id = e2e::JsonText(login, "name_a");
        ASSERT_EQ(id.size(), 10u) << login;
        EXPECT_EQ(id.substr(0, 2), "lg") << id;
        for (char c : id.substr(2)) EXPECT_TRUE(c >= 'a' && c <= 'z') << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), size_t(kClients)) << "clients started together share a login ID";

    for (auto& c : clients) {
        c->Signal(SIGTERM);
        EXPECT_EQ(c->Wait(20000), 0) << c->Log();
    }
}

// SIGTERM while a fetch waits on a host that accepts and never answers: the client ends
// at once, with status 0 and without reporting the fetch as failed. The fetches would
// wait 10 s (the server list) and 30 s (a record) for their timeouts.
TEST(ClientProcess, ARequestToEndStopsAWaitingFetch)
{
    struct Case {
        const char* what;
        bool recordOpen;      // started with a record (no login), then asked for record 7
        const char* request;  // the request line the host sees
        const char* report;   // what the client reports for a failed fetch
    };
    const Case cases[] = {
        {"the server list at start-up", false, "GET /live/progress.txt HTTP/1.1",
            "server list from"},
        {"a record asked for by number", true, "GET /halvorn/plexor/gibo/7.sgf HTTP/1.1",
            "record 7 from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::TMuteHost host;
        ClientProcess client;
        std::vector<std::string> args = {"--headless"};
        if (c.recordOpen)
            args.push_back(e2e::HistoricalGame("1976-meijin-game1.sgf"));
        ASSERT_TRUE(client.Start(host.Url(), args));
        if (c.recordOpen) {
            // Another program asks through the client's socket, once it listens.
            const std::string socket = (client.Home / "run" / "kestrun.sock").string();
            const auto start = Clock::now();
            while (!fs::exists(socket) && MsSince(start) < 20000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_EQ(SendRecordRequest(7, socket, 10000), RecordRequestResult::Accepted)
                << client.Log();
        }
        ASSERT_EQ(host.NextRequest(20000), c.request) << client.Log();

        const auto asked = Clock::now();
        client.Signal(SIGTERM);
        const int status = client.Wait(40000);
        const long long tookMs = MsSince(asked);
        const std::string log = client.Log();
        EXPECT_EQ(status, 0) << log;
        EXPECT_LT(tookMs, 5000) << "the client waited for the fetch";
        EXPECT_EQ(log.find(c.report), std::string::npos) << log;
    }
}

}  // namespace
