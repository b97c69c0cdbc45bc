#pragma once
// Runs part of a test in a forked child: as an ordinary user (tests run as root in CI, and
// root may write into a read-only folder), or to measure what the part costs (its peak
// resident memory). The part reports "" when it did all it meant to, else what went wrong.
// What the ordinary user works in is made where that user reaches it (ScratchFolder.h).

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ScratchFolder.h"

struct TChildRun {
    std::string Report;  // "" when the part did all it meant to
    long PeakKb = 0;     // the child's peak resident memory
};

// As root: hands a tree (links themselves, not what they point to) to the ordinary user,
// so that a part run as that user owns it. Does nothing for anyone else.
inline void GiveToOrdinaryUser(const std::filesystem::path& root)
{
    if (::geteuid() != 0) return;
    ::lchown(root.c_str(), kOrdinaryUid, kOrdinaryGid);
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(root, ec))) return;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ::lchown(it->path().c_str(), kOrdinaryUid, kOrdinaryGid);
}

// Runs `part` in a child and waits for it. With asOrdinaryUser, a root test process lets
// the child become the ordinary user first (other users are ordinary already), and the
// child's TMPDIR is one that user reaches. A child that does not end normally says how.
inline TChildRun RunInChild(const std::function<std::string()>& part, bool asOrdinaryUser = false)
{
    TChildRun run;
    std::string userTemp;
    if (asOrdinaryUser) {
        try {
            userTemp = OrdinaryUserTempRoot();
        } catch (const std::exception&) {
            // The part says so itself if it needs a scratch folder.
        }
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.Report = "no pipe";
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string report;
        if (asOrdinaryUser && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryGid) != 0 ||
                ::setuid(kOrdinaryUid) != 0)) {
            report = "cannot become the ordinary user";
        } else {
            if (!userTemp.empty()) ::setenv("TMPDIR", userTemp.c_str(), 1);
            try {
                report = part();
            } catch (const std::exception& e) {
                report = std::string("exception: ") + e.what();
            }
        }
        for (size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        run.Report = "no child";
        return run;
    }
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        run.Report.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    pid_t ended;
    while ((ended = ::wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) { }
    if (ended != child)
        run.Report += " (the child was lost: " + std::string(std::strerror(errno)) + ")";
    else if (WIFSIGNALED(status))
        run.Report += " (the child was killed by signal " + std::to_string(WTERMSIG(status)) +
            ", " + ::strsignal(WTERMSIG(status)) + ")";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.Report += " (the child exited with status " + std::to_string(WEXITSTATUS(status)) + ")";
    run.PeakKb = usage.ru_maxrss;
    return run;
}

// This process's resident memory now, in kilobytes (0 when unknown).
inline long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// A new scratch folder on another file system than `besides` (for moves that cannot be
// renames), in a folder the ordinary user reaches and writable by that user; its path is ""
// when there is none. TMPDIR comes first; /dev/shm is a memory file system of its own on
// most machines.
inline TScratchFolder ScratchOnAnotherFileSystem(const std::string& besides)
{
    struct stat here { };
    if (::stat(besides.c_str(), &here) != 0) return TScratchFolder::Adopt({});
    for (const std::string& folder : {TempRoot(), std::string("/dev/shm"), std::string("/run/shm"),
             std::string("/var/tmp"), std::string("/tmp")}) {
        struct stat there { };
        if (::stat(folder.c_str(), &there) != 0 || there.st_dev == here.st_dev ||
            !OrdinaryUserReaches(folder))
            continue;
        std::string pattern = folder + "/kestrun-other-XXXXXX";
        if (!::mkdtemp(pattern.data())) continue;
        ::chmod(pattern.c_str(), 0777);  // the ordinary user writes here too
        return TScratchFolder::Adopt(pattern);
    }
    return TScratchFolder::Adopt({});
}

