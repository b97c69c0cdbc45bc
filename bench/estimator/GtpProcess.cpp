/*
 * Starts a Go Text Protocol engine as a child whose standard input and output are two pipes, then
 * talks to it by writing commands ended by a newline and reading replies ended by a blank line.
 * The constructor keeps the child only if it answers protocol_version. Batch writes every command
 * before it reads any reply, and ReadReply keeps unread bytes in buffer_ between calls, so a later
 * reply is never lost. Ask is a one-command Batch, and the destructor sends quit and reaps the
 * child. CpuNanoseconds adds up the on-CPU time of the child's threads from /proc.
 */
#include "bench/estimator/GtpProcess.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

// Passed to posix_spawnp so the engine gets this process's environment.
extern char** environ;

TGtpProcess::TGtpProcess(const std::vector<std::string>& argv)
{
    int in[2], out[2];
    // On any failure pid_ stays -1, so Running() is false and Batch refuses to send.
    if (argv.empty() || pipe(in) != 0) return;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, in[0] becomes standard input and out[1] standard output; the ends the parent
    // keeps are closed there, so the engine sees end of input once toChild_ is closed.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    // posix_spawnp takes char* arrays; the strings of argv outlive the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends so that read on fromChild_ returns 0 once the engine
    // exits.
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    // A reply proves the program started and speaks the protocol.
    if (pid_ > 0 && !Ask("protocol_version")) {
        // waitpid after SIGKILL reaps the child so it does not stay a zombie.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

TGtpProcess::~TGtpProcess()
{
    if (pid_ > 0) {
        Ask("quit");
        waitpid(pid_, nullptr, 0);
    }
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
}

// A reply ends at the first "\n\n"; ok is whether it starts with '='. The text skips the
// two-character prefix: for "= 2\n\n" end is 3 and the reply is "2"; for "=\n\n" end is 1, the
// start is clamped to 1 and the reply is empty. Returns false on end of file or a read error.
bool TGtpProcess::ReadReply(std::string* reply, bool* ok)
{
    for (;;) {
        const size_t end = buffer_.find("\n\n");
        if (end != std::string::npos) {
            *ok = buffer_.compare(0, 1, "=") == 0;
            if (reply)
                *reply = buffer_.substr(std::min<size_t>(2, end), end - std::min<size_t>(2, end));
            buffer_.erase(0, end + 2);
            return true;
        }
        char chunk[4096];
        const ssize_t n = read(fromChild_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

bool TGtpProcess::Batch(const std::vector<std::string>& commands, std::vector<std::string>* replies,
    int settleMicroseconds)
{
    if (pid_ <= 0) return false;
    std::string text;
    for (const std::string& c : commands) text += c + "\n";
    // Replies are small, so the engine never blocks on a full pipe before we read.
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(toChild_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    // Waiting before reading lets the engine answer the whole batch without waking us
    // reply by reply, which would put our scheduling noise into its CPU time.
    if (settleMicroseconds > 0) usleep(static_cast<useconds_t>(settleMicroseconds));
    if (replies) replies->clear();
    bool all = true;
    // A '?' reply makes the result false but reading goes on, so later replies stay matched to
    // their commands.
    for (size_t i = 0; i < commands.size(); ++i) {
        std::string reply;
        bool ok = false;
        // On an early return, replies holds only the replies read so far.
        if (!ReadReply(&reply, &ok)) return false;
        all = all && ok;
        if (replies) replies->push_back(reply);
    }
    return all;
}

bool TGtpProcess::Ask(const std::string& command, std::string* reply)
{
    std::vector<std::string> replies;
    const bool ok = Batch({command}, &replies);
    if (reply && !replies.empty()) *reply = replies[0];
    return ok;
}

uint64_t TGtpProcess::CpuNanoseconds() const
{
    uint64_t total = 0;
    // With pid_ at -1 or after the child has exited, opendir fails and the result is 0.
    const std::string dir = "/proc/" + std::to_string(pid_) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    while (const dirent* e = readdir(d)) {
        // Skips the "." and ".." entries.
        if (e->d_name[0] == '.') continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        uint64_t onCpu = 0;
        // Only the first field of schedstat is read, the thread's time on the CPU in nanoseconds.
        if (in >> onCpu) total += onCpu;
    }
    closedir(d);
    return total;
}
