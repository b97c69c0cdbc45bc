// The program itself, started as a user starts it (headless, each in a home of its own):
// clients started in the same second log in to the broadcast simulator with login IDs of
// their own, and a polite request to end (SIGTERM) ends a client at once while a fetch
// waits on a web host that accepts and never answers.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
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
        if (c.recordOpen) args.push_back(e2e::HistoricalGame("1976-meijin-game1.sgf"));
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
