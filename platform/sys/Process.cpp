/*
 * Starts child programs with posix_spawn and follows them until they end. StartProcess checks the
 * working folder and resolves argv[0] through FindProgram before spawning, so a missing program or
 * folder comes back as an errno and a readable text. A started child is then waited for
 * (WaitProcess, blocking or with a deadline), watched on the main event loop through a process
 * descriptor (WatchProcessExit), or released. Released pids wait in a mutex-guarded list that
 * ReapReleased empties with non-blocking waits at each start and release. RunProcess chains start,
 * wait and, on timeout, kill.
 */
#include "platform/sys/Process.h"

#include "platform/loop/EventLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

// Handed to posix_spawn, so the child gets this process's environment as it stands at spawn time.
extern char** environ;

namespace {

// Guards g_released, which Release and ReapReleased may touch from any thread.
std::mutex g_releasedMutex;
// Pids given up by callers and not yet reaped.
std::vector<pid_t> g_released;

// Polls each released pid with WNOHANG, so it never blocks. A pid leaves the list once it is
// reaped here, or once waitpid answers ECHILD, for example after another waiter reaped it. A child
// that is still running stays for the next call.
void ReapReleased()
{
    std::lock_guard lock(g_releasedMutex);
    std::erase_if(g_released, [](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

// S_ISREG rejects folders, whose execute bit would otherwise pass the access check.
bool IsExecutableFile(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(path.c_str(), X_OK) == 0;
}

// The message ends with strerror(error) unless a detail text replaces it. For example,
// Failure("ls", ENOENT) gives "Cannot start \"ls\": " followed by the system text for ENOENT.
// Started stays false and Pid stays -1.
TProcessStart Failure(const std::string& program, int error, const std::string& detail = {})
{
    TProcessStart r;
    r.Error = error;
    r.Message =
        "Cannot start \"" + program + "\": " + (detail.empty() ? std::strerror(error) : detail);
    return r;
}

// A normal exit yields Exited with the exit code, and a fatal signal yields Signalled with the
// signal number. Any other status reads as Failed with code -1.
TProcessExit Decode(int status)
{
    if (WIFEXITED(status)) return {TWaitResult::Exited, WEXITSTATUS(status)};
    if (WIFSIGNALED(status)) return {TWaitResult::Signalled, WTERMSIG(status)};
    return {TWaitResult::Failed, -1};
}

}  // namespace

// An empty PATH entry stands for the current folder. Because the loop runs while pos <= size, a
// trailing colon also counts. For example, PATH "/bin:" tries "/bin", and then, with pos 5 equal
// to the size, it tries ".".
std::string FindProgram(const std::string& name)
{
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* pathEnv = std::getenv("PATH");
    // Used only when PATH is unset.
    const std::string path = pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find(':', pos);
        if (end == std::string::npos) end = path.size();
        const std::string dir = end > pos ? path.substr(pos, end - pos) : std::string(".");
        const std::string candidate = dir + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
        pos = end + 1;
    }
    return {};
}

TProcessStart StartProcess(const std::vector<std::string>& argv, const std::string& workDir)
{
    // Reaping here keeps released children from lingering as zombies between releases.
    ReapReleased();
    if (argv.empty() || argv[0].empty()) return Failure("", EINVAL, "no program given");
    const std::string& program = argv[0];
    // The folder is checked before spawning, so the message can name it instead of giving a bare
    // errno from the spawn.
    if (!workDir.empty()) {
        struct stat st { };
        if (::stat(workDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Failure(
                program, ENOENT, "the working folder \"" + workDir + "\" does not exist");
    }
    const std::string resolved = FindProgram(program);
    // Tells the two cases apart only for a name with a '/'. A path that exists but is not an
    // executable regular file gives EACCES. Everything else, including a bare name missing from
    // PATH, gives ENOENT.
    if (resolved.empty()) {
        struct stat st { };
        const bool exists =
            program.find('/') != std::string::npos && ::stat(program.c_str(), &st) == 0;
        return Failure(program, exists ? EACCES : ENOENT);
    }

    // Pointers into argv's own strings, which outlive the spawn call. The const_cast only fits the
    // char* const[] signature, and the trailing nullptr is the terminator that execve requires.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    // The child starts with no signal blocked and every catchable signal at its default. Signals
    // that this process ignores or blocks are therefore not passed on. SIGKILL and SIGSTOP are
    // left out because their dispositions cannot be changed.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // Runs the resolved path, while argv[0] stays as given for the child to see. posix_spawn
    // returns its error number instead of setting errno.
    const int rc = ::posix_spawn(&pid, resolved.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return Failure(program, rc);
    TProcessStart r;
    r.Started = true;
    r.Pid = pid;
    return r;
}

// pid <= 0 yields the default Failed result. With a negative timeout, a blocking waitpid is
// retried after each EINTR.
TProcessExit WaitProcess(pid_t pid, int timeoutMs)
{
    if (pid <= 0) return {};
    int status = 0;
    if (timeoutMs < 0) {
        for (;;) {
            const pid_t r = ::waitpid(pid, &status, 0);
            if (r == pid) return Decode(status);
            if (r < 0 && errno != EINTR) return {};
        }
    }
    // A steady clock keeps the deadline apart from changes to the wall clock. With timeoutMs 0,
    // one WNOHANG check runs and then TimedOut is returned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
#ifdef SYS_pidfd_open
    // The descriptor becomes readable when the process ends, so poll can sleep until the end or
    // the deadline. If it cannot be opened, short sleeps are used instead.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    const int pidfd = -1;
#endif
    for (;;) {
        // waitpid runs before each sleep, so a child that has already ended is decoded at once.
        // The descriptor only shortens the wait, while waitpid still does the reaping.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (pidfd >= 0) ::close(pidfd);
            return Decode(status);
        }
        if (r < 0 && errno != EINTR) {
            if (pidfd >= 0) ::close(pidfd);
            return {};
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now())
                              .count();
        // Every return closes the descriptor.
        if (left <= 0) {
            if (pidfd >= 0) ::close(pidfd);
            return {TWaitResult::TimedOut, -1};
        }
        if (pidfd >= 0) {
            // The result of poll is ignored, because the next pass checks again with waitpid,
            // which also covers EINTR and spurious wake-ups.
            pollfd p{pidfd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        } else {
            // Without pidfd (old kernels) a short sleep between checks.
            const timespec ts{0, static_cast<long>(std::min<long long>(left, 5)) * 1000000L};
            ::nanosleep(&ts, nullptr);
        }
    }
}

namespace {

// Queues the pid and then tries to reap at once, so a child that has already ended does not wait
// for a later start.
void Release(pid_t pid)
{
    {
        std::lock_guard lock(g_releasedMutex);
        g_released.push_back(pid);
    }
    ReapReleased();
}

// A watched child's process descriptor and its watch. Dropped without the child reaped
// (the loop was reset), the child is released instead.
struct TExitWatch {
    TExitWatch(pid_t pid, int fd, std::function<void(const TProcessExit&)> onExit)
        : Pid(pid), Fd(fd), OnExit(std::move(onExit))
    { }
    TExitWatch(const TExitWatch&) = delete;
    TExitWatch& operator=(const TExitWatch&) = delete;
    // Runs when the last shared owner goes. After WatchProcessExit returns, that owner is the
    // loop's callback.
    ~TExitWatch()
    {
        ::close(Fd);
        if (!Reaped) Release(Pid);
    }
    pid_t Pid;
    // Owned: closed by the destructor.
    int Fd;
    // Set once WatchFd returns. The callback uses it to stop its own watch.
    int WatchId = 0;
    // Set by the callback before it unwatches, so the destructor does not queue a pid that has
    // already been reaped.
    bool Reaped = false;
    std::function<void(const TProcessExit&)> OnExit;
};

}  // namespace

bool WatchProcessExit(pid_t pid, std::function<void(const TProcessExit&)> onExit)
{
    if (pid <= 0) return false;
#ifdef SYS_pidfd_open
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    const int fd = -1;
#endif
    // Returns false without a descriptor, and the caller keeps responsibility for the child.
    if (fd < 0) return false;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Shared, so the struct lives exactly as long as the loop keeps the callback.
    auto watch = std::make_shared<TExitWatch>(pid, fd, std::move(onExit));
    watch->WatchId = EventLoop::Main().WatchFd(fd, kFdRead, [watch](unsigned) {
        int status = 0;
        const pid_t r = ::waitpid(watch->Pid, &status, WNOHANG);
        if (r == 0 || (r < 0 && errno == EINTR)) return;  // not ended yet
        watch->Reaped = true;
        EventLoop::Main().UnwatchFd(watch->WatchId);
        // ECHILD: someone else reaped it; nothing is known of how it ended.
        const TProcessExit exit = r == watch->Pid ? Decode(status) : TProcessExit{};
        // Moving the function out makes it run at most once. An empty one is skipped, which is the
        // case that ReleaseProcess relies on.
        if (auto onExit = std::move(watch->OnExit)) onExit(exit);
    });
    return true;
}

void ReleaseProcess(pid_t pid)
{
    if (pid <= 0) return;
    // On the loop thread, a descriptor watch reaps the child the moment it ends. Otherwise the pid
    // joins the released list.
    if (EventLoop::Main().IsLoopThread() && WatchProcessExit(pid, nullptr)) return;
    Release(pid);
}

// pid <= 0 is refused, because kill with 0 or a negative pid signals whole process groups.
bool KillProcess(pid_t pid, int signal) { return pid > 0 && ::kill(pid, signal) == 0; }

int RunProcess(const std::vector<std::string>& argv, const std::string& workDir, int timeoutMs)
{
    const TProcessStart start = StartProcess(argv, workDir);
    if (!start.Started) return -1;
    TProcessExit exit = WaitProcess(start.Pid, timeoutMs);
    // After a timeout the child is killed and then reaped with a blocking wait, so it never stays
    // as a zombie.
    if (exit.Result == TWaitResult::TimedOut) {
        KillProcess(start.Pid, SIGKILL);
        WaitProcess(start.Pid, -1);
        return -1;
    }
    return exit.Result == TWaitResult::Exited ? exit.Code : -1;
}

// Example: `cp "my file" "" "say \"hi\""` gives cp, my file, an empty argument, and say "hi". A
// backslash outside quotes is plain text. A quote that opens mid-token joins that token, so x"y z"
// becomes xy z. An unclosed quote takes the rest of the line.
std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> out;
    std::string current;
    bool inToken = false, quoted = false;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (quoted) {
            if (c == '\\' && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                current += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            quoted = true;
            // Set on the opening quote, so "" still yields an empty argument.
            inToken = true;
        } else if (c == ' ' || c == '\t') {
            if (inToken) out.push_back(current);
            current.clear();
            inToken = false;
        } else {
            current += c;
            inToken = true;
        }
    }
    if (inToken) out.push_back(current);
    return out;
}
