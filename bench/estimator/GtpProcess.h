// A Go Text Protocol engine run as a child process over pipes, with the CPU time its
// threads have used, for benchmarks that compare engines command for command.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class TGtpProcess {
public:
    // Starts argv[0] with its arguments; Running() tells whether it started.
    explicit TGtpProcess(const std::vector<std::string>& argv);
    ~TGtpProcess();
    TGtpProcess(const TGtpProcess&) = delete;
    TGtpProcess& operator=(const TGtpProcess&) = delete;

    bool Running() const { return pid_ > 0; }

    // Sends every command at once, then reads one reply per command: the reply texts
    // without "= " or "? "; false when the engine failed or ended. With a settle time the
    // replies are read only after that pause.
    bool Batch(const std::vector<std::string>& commands, std::vector<std::string>* replies,
        int settleMicroseconds = 0);
    bool Ask(const std::string& command, std::string* reply = nullptr);

    // CPU time of all the engine's threads so far, from /proc/PID/task/*/schedstat.
    uint64_t CpuNanoseconds() const;

private:
    bool ReadReply(std::string* reply, bool* ok);

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string buffer_;
};
