#pragma once
// The broadcast simulator as a child process for end-to-end runs of the client: its
// session, web and control ports, and its JSON-lines control channel; a web host that
// never answers; and the historical records.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/net/tests/LoopbackPeer.h"
#include "platform/sys/tests/ScratchFolder.h"

extern char** environ;

namespace e2e {

inline int JsonInt(const std::string& json, const std::string& key)
{
    size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos) return 0;
    at = json.find(':', at);
    return at == std::string::npos ? 0 : std::atoi(json.c_str() + at + 1);
}

// The text value of a key ("" when missing), without unescaping beyond \" and \\.
inline std::string JsonText(const std::string& json, const std::string& key)
{
    size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos) return {};
    at = json.find(':', at);
    if (at == std::string::npos) return {};
    at = json.find('"', at);
    if (at == std::string::npos) return {};
    std::string out;
    for (size_t i = at + 1; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\' && i + 1 < json.size()) ++i;
        out += json[i];
    }
    return out;
}

// One line from fd, waiting at most timeoutMs in all.
inline std::string ReadLine(int fd, int timeoutMs)
{
    std::string line;
    char c;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return line;
        ssize_t n = read(fd, &c, 1);
        if (n <= 0 || c == '\n') return line;
        line += c;
    }
}

// A web host on loopback that takes connections and never answers: a fetch from it waits
// for its timeout. It keeps what it accepted open until it goes.
class TMuteHost {
    netpeer::Listener listener_{false, 8};  // first: Port is read from it

public:
    TMuteHost() : Port(listener_.Port()) { }
    ~TMuteHost()
    {
        for (int c : accepted_) close(c);
    }
    TMuteHost(const TMuteHost&) = delete;
    TMuteHost& operator=(const TMuteHost&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port); }

    // Whether anyone has connected (a request waits), without waiting.
    bool WasContacted() { return Accept(0) >= 0; }

    // The request line of the next request, or "" when none came within timeoutMs.
    std::string NextRequest(int timeoutMs)
    {
        const int c = Accept(timeoutMs);
        if (c < 0) return {};
        std::string request;
        char buf[512];
        while (request.find("\r\n") == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) break;
            const ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, size_t(n));
        }
        return request.substr(0, request.find("\r\n"));
    }

    int Port = 0;

private:
    int Accept(int timeoutMs)
    {
        const int c = listener_.Accept(timeoutMs);
        if (c >= 0) accepted_.push_back(c);
        return c;
    }

    std::vector<int> accepted_;
};

// The path of one of the repository's historical records (data/historical-games). A
// missing one throws, naming it: the client would take it for no record and log in, and
// the test would wait on a login dialog that nobody answers.
inline std::string HistoricalGame(const std::string& name)
{
    const std::string path = std::string(KESTRUN_HISTORICAL_GAMES) + "/" + name;
    if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("no record at " + path);
    return path;
}

class TSimulator {
public:
    // False when the simulator did not start; what it said then is on stderr.
    bool Start(std::vector<std::string> extra = {"--script"})
    {
        std::string script =
            std::string(KESTRUN_SOURCE_DIR) + "/tools/broadcast-sim/broadcast_sim.py";
        std::string games = std::string(KESTRUN_HISTORICAL_GAMES);
        std::string logName = TempRoot() + "/kestrun-sim-XXXXXX";
        const int log = mkstemp(logName.data());
        if (log < 0) {
            std::fprintf(stderr, "no log for the simulator in %s: %s\n", TempRoot().c_str(),
                std::strerror(errno));
            return false;
        }
        Log = logName;
        int out[2];
        if (pipe(out) != 0) {
            close(log);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_adddup2(&actions, log, 2);
        posix_spawn_file_actions_addclose(&actions, log);
        std::vector<std::string> args = {"python3", script, "--games", games, "--duration", "120",
            "--session-port", "0", "--web-port", "0", "--control-port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawnp(&Pid, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(log);
        if (rc != 0) {
            close(out[0]);
            Pid = -1;
            return false;
        }
        std::string first = ReadLine(out[0], 15000);
        close(out[0]);
        SessionPort = JsonInt(first, "session_port");
        WebPort = JsonInt(first, "web_port");
        int controlPort = JsonInt(first, "control_port");
        if (SessionPort <= 0 || WebPort <= 0 || controlPort <= 0) {
            Stop();  // what it said stays until the log goes
            std::ifstream said(Log);
            std::fprintf(stderr, "the broadcast simulator did not start:\n%s\n",
                std::string(std::istreambuf_iterator<char>(said), {}).c_str());
            return false;
        }
        Control = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(controlPort));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connect(Control, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }

    // One command, one answer line.
    std::string Command(const std::string& json)
    {
        if (Control < 0) return {};
        std::string line = json + "\n";
        if (write(Control, line.data(), line.size()) != ssize_t(line.size())) return {};
        return ReadLine(Control, 10000);
    }

    // Asks the simulator to quit and waits (bounded) for the process to end.
    void Stop()
    {
        if (Control >= 0) {
            Command(R"({"cmd": "quit"})");
            close(Control);
            Control = -1;
        }
        if (Pid > 0) {
            for (int i = 0; i < 100; ++i) {
                if (waitpid(Pid, nullptr, WNOHANG) == Pid) {
                    Pid = -1;
                    return;
                }
                usleep(50000);
            }
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
            Pid = -1;
        }
    }

    ~TSimulator()
    {
        Stop();
        if (!Log.empty()) unlink(Log.c_str());
    }

    pid_t Pid = -1;
    std::string Log;  // the simulator's stderr
    int SessionPort = 0;
    int WebPort = 0;
    int Control = -1;
};

}  // namespace e2e
