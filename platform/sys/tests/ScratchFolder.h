#pragma once
// Where tests make their scratch folders. A test's own folder goes under TMPDIR (/tmp when
// it is unset). A folder that a test hands to the ordinary user (ChildRun.h) must be
// reachable by that user too, which a private TMPDIR (mode 700, as per-user temporary
// folders are) is not: such a folder goes under TMPDIR when the user reaches it, else under
// a world-writable sticky folder. A folder that cannot be made throws the reason, which
// gtest reports as the test's failure (RunInChild as the part's report).

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

// The user an unprivileged part runs as when the test runs as root ("nobody").
inline constexpr uid_t kOrdinaryUid = 65534;
inline constexpr gid_t kOrdinaryGid = 65534;

// TMPDIR, or /tmp when it is unset or empty.
inline std::string TempRoot()
{
    const char* value = std::getenv("TMPDIR");
    std::string root = value && *value ? value : "/tmp";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

// Whether the ordinary user may make folders in `folder`: enter every folder on the way and
// write in it. Root asks as that user, in a child; anyone else is the ordinary user.
inline bool OrdinaryUserReaches(const std::string& folder)
{
    if (::geteuid() != 0) return ::access(folder.c_str(), W_OK | X_OK) == 0;
    const pid_t child = ::fork();
    if (child == 0) {
        const bool reaches = ::setgroups(0, nullptr) == 0 && ::setgid(kOrdinaryGid) == 0 &&
            ::setuid(kOrdinaryUid) == 0 && ::access(folder.c_str(), W_OK | X_OK) == 0;
        ::_exit(reaches ? 0 : 1);
    }
    if (child < 0) return false;
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) { }
    return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The folder under which scratch folders for the ordinary user go: TMPDIR when that user
// reaches it, else the first world-writable sticky folder it reaches. Throws when none.
inline std::string OrdinaryUserTempRoot()
{
    static std::string checkedFor, found;  // one look per TMPDIR
    const std::string tmp = TempRoot();
    if (checkedFor == tmp && !found.empty()) return found;
    found.clear();
    if (OrdinaryUserReaches(tmp)) {
        found = tmp;
    } else {
        for (const char* open : {"/tmp", "/var/tmp", "/dev/shm"}) {
            struct stat st { };
            if (::stat(open, &st) == 0 && S_ISDIR(st.st_mode) &&
                (st.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
                OrdinaryUserReaches(open)) {
                found = open;
                break;
            }
        }
    }
    if (found.empty())
        throw std::runtime_error("no scratch folder the ordinary user can reach: not TMPDIR (" +
            tmp + "), nor a world-writable sticky /tmp, /var/tmp or /dev/shm");
    checkedFor = tmp;
    return found;
}

// Makes a new folder `prefix`-XXXXXX in `parent` (mode 700) and returns its path; throws
// the reason when it cannot.
inline std::string MakeScratchFolder(const std::string& parent, const std::string& prefix)
{
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error(
            "cannot make a scratch folder in " + parent + ": " + std::strerror(errno));
    return pattern;
}

// A scratch folder under TMPDIR, for the test's own work.
inline std::string MakeScratchFolder(const std::string& prefix)
{
    return MakeScratchFolder(TempRoot(), prefix);
}

// A scratch folder that the ordinary user reaches, for a test that hands it work (the test
// still gives the folder to that user, GiveToOrdinaryUser).
inline std::string MakeScratchFolderForOrdinaryUser(const std::string& prefix)
{
    return MakeScratchFolder(OrdinaryUserTempRoot(), prefix);
}
