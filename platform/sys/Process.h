#pragma once
// Starting other programs: posix_spawn with an argument vector (no shell, so nothing in
// an argument is ever interpreted), an optional working folder, the inherited
// environment and default signal dispositions. A program that cannot be started (not
// found, not executable, missing working folder) is reported with its errno and a text.
//
// A started process is a child of ours: wait for it, watch for its end on the loop, or
// release it, after which it is reaped as soon as it ends.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// The outcome of starting a process: its id or the error.
struct TProcessStart {
    bool Started = false;
    pid_t Pid = -1;
    int Error = 0;        // errno of the failure, 0 when started
    std::string Message;  // "Cannot start "prog": No such file or directory"
};

// argv[0] is the program: a path when it holds a '/', else looked up in PATH. An empty
// workDir keeps ours.
TProcessStart StartProcess(const std::vector<std::string>& argv, const std::string& workDir = {});

enum class TWaitResult { Exited, Signalled, TimedOut, Failed };

// How a process ended: exit code or signal.
struct TProcessExit {
    TWaitResult Result = TWaitResult::Failed;
    int Code = -1;  // exit status, or the signal number
};

// Waits for a started child; timeoutMs < 0 waits without limit. After TimedOut the
// child still runs and may be waited for again or released.
TProcessExit WaitProcess(pid_t pid, int timeoutMs = -1);

// Gives up interest in a child; it is reaped once it ends, without blocking: on the loop
// when released on the loop thread (see WatchProcessExit), else at the next start or
// release.
void ReleaseProcess(pid_t pid);

// Reaps a child on the loop thread as soon as it ends and then calls onExit (may be empty)
// with how it ended: the loop watches a process descriptor, so nothing polls and no
// thread waits. Call it on the loop thread. False when the kernel gives no process
// descriptor (before Linux 5.3) or pid is not a child of ours; the caller still owns the
// child then.
bool WatchProcessExit(pid_t pid, std::function<void(const TProcessExit&)> onExit);

// Sends a signal to a child of ours (SIGTERM by default); false when it is not one.
bool KillProcess(pid_t pid, int signal = 15);

// Starts and waits; the exit status, or -1 when it could not start, ended by a signal or
// outlived the timeout (then it is killed).
int RunProcess(
    const std::vector<std::string>& argv, const std::string& workDir = {}, int timeoutMs = -1);

// The full path of a program found in PATH (or the path itself when it holds a '/' and
// is executable); empty when there is none.
std::string FindProgram(const std::string& name);

// Splits a command line the way the programs' command texts are written: blanks separate,
// double quotes group (a quote inside is written \"), nothing else is special.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
