// The program itself, started as a user starts it (headless, each in a home of its own):
// clients started in the same second log in to the broadcast simulator with login IDs of
// their own, a polite request to end (SIGTERM) ends a client at once while a fetch
// waits on a web host that accepts and never answers, a record that opens without
// all of its game says so on stderr, and so does a private folder for the client's
// sockets and locks that cannot be had; the record socket goes when its client ends, and
// only its own.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/tests/ClientProcessSupport.h"
#include "client/tests/EndToEndTestSupport.h"
#include "platform/net/RecordRequest.h"
#include "platform/sys/tests/TreeListing.h"

namespace {

namespace fs = std::filesystem;
using e2e::ClientProcess;
using e2e::Clock;
using e2e::MsSince;

// Waits (within a bound) until the client has said `line`, has it end as asked, and gives
// its whole log; `kept` gets the lines of it that `keep` takes.
std::string StopOnceSaid(ClientProcess& client, const std::string& line,
    const std::function<bool(const std::string&)>& keep, std::vector<std::string>& kept)
{
    const auto start = Clock::now();
    while (client.Log().find(line + "\n") == std::string::npos && MsSince(start) < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(20000), 0);
    const std::string log = client.Log();
    std::istringstream lines(log);
    for (std::string said; std::getline(lines, said);)
        if (keep(said)) kept.push_back(said);
    return log;
}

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
    for (const e2e::TWaitingFetch& f : e2e::kWaitingFetches) {
        SCOPED_TRACE(f.what);
        e2e::TMuteHost host;
        ClientProcess client;
        std::vector<std::string> args = {"--headless"};
        if (f.recordOpen) args.push_back(e2e::HistoricalGame("1976-meijin-game1.sgf"));
        ASSERT_TRUE(client.Start(host.Url(), args));
        ASSERT_NO_FATAL_FAILURE(e2e::AwaitWaitingFetch(client, host, f));

        const auto asked = Clock::now();
        client.Signal(SIGTERM);
        const int status = client.Wait(40000);
        const long long tookMs = MsSince(asked);
        const std::string log = client.Log();
        EXPECT_EQ(status, 0) << log;
        EXPECT_LT(tookMs, 5000) << "the client waited for the fetch";
        EXPECT_EQ(log.find(f.report), std::string::npos) << log;
    }
}

// The record socket of a running client, once it is there; nullopt when it did not come.
std::optional<ino_t> AwaitRecordSocket(const fs::path& socket)
{
    const auto start = Clock::now();
    struct stat st { };
    while (MsSince(start) < 20000) {
        if (::lstat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return st.st_ino;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// However a client is asked to end (SIGTERM, as the demo's time limit and its stop once a
// record is pictured send it), its record socket goes with it. A second client in the same
// runtime folder finds the first listening and leaves its socket alone when it ends.
TEST(ClientProcess, TheRecordSocketGoesWithItsClientAndOnlyItsOwn)
{
    const struct {
        const char* what;
        bool recordOpen;
        bool snapshots;
    } endings[] = {
        {"while the server list is fetched", false, false},
        {"with a record open and its pictures taken", true, true},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.what);
        e2e::TMuteHost host;
        ClientProcess client;
        std::vector<std::string> args = {"--headless"};
        if (e.snapshots)
            args.insert(args.end(), {"--snapshot-dir", (client.Home / "shots").string()});
        if (e.recordOpen) args.push_back(e2e::HistoricalGame("1976-meijin-game1.sgf"));
        ASSERT_TRUE(client.Start(host.Url(), args));
        const fs::path socket = client.Home / "run" / "kestrun.sock";
        ASSERT_TRUE(AwaitRecordSocket(socket)) << client.Log();
        if (e.snapshots) {
            const fs::path picture = client.Home / "shots" / "view-record.png";
            const auto start = Clock::now();
            while (!fs::exists(picture) && MsSince(start) < 20000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_TRUE(fs::exists(picture)) << client.Log();
        }
        client.Signal(SIGTERM);
        EXPECT_EQ(client.Wait(20000), 0) << client.Log();
        EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << "the socket stayed behind";
    }

    e2e::TMuteHost firstHost, secondHost;
    ClientProcess first, second;
    ASSERT_TRUE(
        first.Start(firstHost.Url(), {"--headless", e2e::HistoricalGame("1976-meijin-game1.sgf")}));
    const fs::path socket = first.Home / "run" / "kestrun.sock";
    const std::optional<ino_t> listening = AwaitRecordSocket(socket);
    ASSERT_TRUE(listening) << first.Log();
    second.EnvironmentChanges = {{"XDG_RUNTIME_DIR", (first.Home / "run").string()}};
    ASSERT_TRUE(second.Start(secondHost.Url(), {"--headless"}));
    // Its server list is fetched once its main window is made, and with it the endpoint.
    ASSERT_EQ(secondHost.NextRequest(20000), "GET /live/progress.txt HTTP/1.1") << second.Log();
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(20000), 0) << second.Log();
    struct stat st { };
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0) << "the second client took the first one's socket";
    EXPECT_EQ(st.st_ino, *listening);
    // The first one still takes requests there.
    ASSERT_NO_FATAL_FAILURE(e2e::AwaitWaitingFetch(first, firstHost, e2e::kWaitingFetches[1]));
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(20000), 0) << first.Log();
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << "the socket stayed behind";
}

// `kestrun record.sgf` with a record cut short, or longer than a board keeps: View5 opens
// with what it can show, and stderr says what it does not in the numbers View5 shows
// (at most 500 moves, the notes of those moves only), one line a cause, as for the other
// failures.
TEST(ClientProcess, ARecordOpenedWithoutAllItsGameSaysSoOnStderr)
{
    auto moves = [](int n) {
        std::string text = "(;GM[1]FF[4]";
        for (int i = 0; i < n; ++i) text += i % 2 ? ";W[]" : ";B[]";
        return text;
    };
    auto comments = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "C[n]";
        return text;
    };
    const std::string beyond = "only the first 500 moves are shown; ";
    const struct {
        const char* what;
        const char* name;
        const char* shownName;  // in the line on stderr
        std::string record;
        std::vector<std::string> causes;  // after "kestrun: record <path>: "
    } cases[] = {
        {"cut inside a value", "cut.sgf", "cut.sgf", "(;GM[1]FF[4]PB[Kim];B[pd];W[dp];B[pp",
            {"the file ends inside the game: it opens with the 2 moves before the cut"}},
        {"cut before its closing, a line break in its name", "cut\nshort.sgf", "cut short.sgf",
            "(;GM[1]FF[4];B[pd](RN[1]PT[2];B[pd];W[dd]",
            {"the file ends inside the game: it opens with the 1 move before the cut"}},
        {"CR LF in its name is one line break", "cut\r\nshort.sgf", "cut short.sgf",
            "(;GM[1]FF[4];B[pd]",
            {"the file ends inside the game: it opens with the 1 move before the cut"}},
        {"cut inside its root", "root.sgf", "root.sgf", "(;GM[1]FF[4]PB[Kim",
            {"the file ends inside the game before its first move: it opens with no moves"}},
        {"beyond the board's moves", "long.sgf", "long.sgf", moves(503) + ")",
            {beyond + "3 more are not"}},
        {"one move beyond the board's", "501.sgf", "501.sgf", moves(501) + ")",
            {beyond + "1 more is not"}},
        {"cut beyond the board's moves", "long-cut.sgf", "long-cut.sgf", moves(503),
            {"the file ends inside the game: it opens with the first 500 of the 503 moves "
             "before the cut",
                beyond + "3 more are not"}},
        {"comments of moves beyond the board's", "long-notes.sgf", "long-notes.sgf",
            moves(502) + "C[a]C[b];B[])",
            {beyond + "3 more are not, nor the 2 comments and diagrams on them"}},
        {"one comment beyond the slot's", "notes.sgf", "notes.sgf", moves(1) + comments(2001) + ")",
            {"only the first 2000 comments and diagrams are shown; 1 more is not"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::TMuteHost host;
        ClientProcess client;
        const fs::path record = fs::canonical(client.Home) / c.name;
        {
            std::ofstream out(record, std::ios::binary);
            out << c.record;
        }
        ASSERT_TRUE(client.Start(host.Url(), {"--headless", record.string()}));
        const std::string prefix =
            "kestrun: record " + (fs::canonical(client.Home) / c.shownName).string() + ": ";
        std::vector<std::string> expected;
        for (const std::string& cause : c.causes) expected.push_back(prefix + cause);
        // Each cause on a line of its own, and no other line about the record.
        std::vector<std::string> reported;
        const std::string log = StopOnceSaid(client, expected.back(),
            [](const std::string& line) { return line.starts_with("kestrun: record "); },
            reported);
        EXPECT_EQ(reported, expected) << log;
        // Opened: no notice of a record that is none, and no login.
        EXPECT_EQ(log.find("no record"), std::string::npos) << log;
        EXPECT_FALSE(host.WasContacted());
    }
}

// Without $XDG_RUNTIME_DIR, a fallback kestrun-<uid> in $TMPDIR that is not private is
// refused, and with it the record socket and the lock that tells a second client apart:
// stderr says so once, naming the folder and what is wrong with it, and nothing is made in
// the folder or through the link.
TEST(ClientProcess, ARefusedRuntimeFolderIsSaidOnceOnStderr)
{
    const struct {
        const char* what;
        std::string says;  // after the folder's path
        bool asRoot;       // only root can set it up
        void (*setUp)(const fs::path& dir);
    } cases[] = {
        {"a link to a private folder of this user", "is a link", false,
            [](const fs::path& dir) {
                fs::create_directory(dir.parent_path() / "elsewhere");
                fs::permissions(dir.parent_path() / "elsewhere", fs::perms::owner_all);
                fs::create_symlink("elsewhere", dir);
            }},
        {"a folder open to others", "is open to others (mode 0755)", false,
            [](const fs::path& dir) {
                fs::create_directory(dir);
                fs::permissions(dir, fs::perms(0755));
            }},
        {"a folder of another user", "belongs to another user (uid 65534)", true,
            [](const fs::path& dir) {
                fs::create_directory(dir);
                fs::permissions(dir, fs::perms::owner_all);
                if (::chown(dir.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "cannot chown";
            }},
    };
    for (const auto& c : cases) {
        if (c.asRoot && ::geteuid() != 0) continue;  // PathsTest says why it is skipped
        SCOPED_TRACE(c.what);
        e2e::TMuteHost host;
        ClientProcess client;
        const fs::path temp = fs::canonical(client.Home) / "temp";
        fs::create_directory(temp);
        const fs::path dir = temp / ("kestrun-" + std::to_string(::geteuid()));
        c.setUp(dir);
        const std::string before = TreeListing(temp);
        client.EnvironmentChanges = {{"TMPDIR", temp.string()}, {"XDG_RUNTIME_DIR", std::nullopt}};
        ASSERT_TRUE(client.Start(host.Url(), {"--headless"}));
        const std::string expected = "kestrun: records asked for by other programs are not taken: "
                                     "no private folder for sockets and locks: " +
            dir.string() + " " + c.says;
        std::vector<std::string> reported;
        const std::string log = StopOnceSaid(client, expected,
            [&dir](const std::string& line) { return line.find(dir.string()) != std::string::npos; },
            reported);
        EXPECT_EQ(reported, std::vector<std::string>{expected}) << log;
        EXPECT_EQ(TreeListing(temp), before);
    }
}

}  // namespace
