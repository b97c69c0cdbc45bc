#pragma once
// Where tests make their scratch folders. A test's own folder goes under TMPDIR (/tmp when
// it is unset). A folder that a test hands to the ordinary user (ChildRun.h) must be
// reachable by that user too, which a private TMPDIR (mode 700, as per-user temporary
// folders are) is not: such a folder goes under TMPDIR when the user reaches it, else under
// a world-writable sticky folder. A folder that cannot be made throws the reason, which
// gtest reports as the test's failure (RunInChild as the part's report). A folder goes
// again whole, whatever modes a test left inside it (RemoveScratchFolder), and a test that
// shuts a file or folder opens it again however it ends (TModeGuard).

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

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

// Gives the owner full access to every folder of a tree again (not following links), so
// that a test's scratch folder can go even when it holds shut folders and the test runs
// as a user. A folder is opened before the walk enters it.
inline void MakeFoldersWritable(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(root, ec)))
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
}

// Removes a scratch folder whole, shut folders inside it included; never throws. An
// empty path (a folder that was never made) does nothing.
inline void RemoveScratchFolder(const std::filesystem::path& folder)
{
    if (folder.empty()) return;
    MakeFoldersWritable(folder);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A scratch folder that goes when the object does (RemoveScratchFolder). Made under TMPDIR
// or under `parent`, or taken over when made elsewhere ("" owns nothing).
class TScratchFolder {
public:
    explicit TScratchFolder(const std::string& prefix) : path_(MakeScratchFolder(prefix)) { }
    TScratchFolder(const std::string& parent, const std::string& prefix)
        : path_(MakeScratchFolder(parent, prefix))
    {
    }
    static TScratchFolder Adopt(std::string path) { return TScratchFolder(std::move(path), 0); }
    TScratchFolder(TScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) { }
    TScratchFolder& operator=(TScratchFolder&&) = delete;
    ~TScratchFolder() { RemoveScratchFolder(path_); }
    const std::string& Path() const { return path_; }

private:
    TScratchFolder(std::string path, int) : path_(std::move(path)) { }
    std::string path_;
};

// Gives a file or folder a mode until the object goes away, and then the mode it had, so
// that a test that fails while a folder is shut leaves nothing undeletable behind. Throws
// the reason when the mode cannot be read or set.
class TModeGuard {
public:
    TModeGuard(std::string path, mode_t mode) : path_(std::move(path))
    {
        struct stat st { };
        if (::stat(path_.c_str(), &st) != 0 || ::chmod(path_.c_str(), mode) != 0) {
            const int err = errno;
            throw std::runtime_error(
                "cannot change the mode of " + path_ + ": " + std::strerror(err));
        }
        old_ = st.st_mode & 07777;
    }
    TModeGuard(const TModeGuard&) = delete;
    TModeGuard& operator=(const TModeGuard&) = delete;
    ~TModeGuard() { ::chmod(path_.c_str(), old_); }

private:
    std::string path_;
    mode_t old_ = 0;
};

// Makes a folder the current one for the object's life, and the previous one again after.
// Throws the reason when it cannot.
class TCurrentFolder {
public:
    explicit TCurrentFolder(const std::string& folder)
        : saved_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (saved_ < 0 || ::chdir(folder.c_str()) != 0) {
            const int err = errno;
            if (saved_ >= 0) ::close(saved_);
            throw std::runtime_error("cannot work in " + folder + ": " + std::strerror(err));
        }
    }
    ~TCurrentFolder()
    {
        if (::fchdir(saved_) != 0) std::abort();  // nothing after could trust a relative path
        ::close(saved_);
    }
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;

private:
    int saved_;
};
