#include "platform/sys/testing/ConfinedWrites.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <mntent.h>
#include <semaphore.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>
#include <utmp.h>
#include <utmpx.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

struct TState {
    std::mutex Lock;
    std::vector<std::string> Allowed;  // resolved, without a trailing '/'
    std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> NewFiles;
    std::atomic<bool> Armed{false};
    std::atomic<int> Refused{0};
    // The files pututline may write (see LoginRecords), under Lock.
    std::vector<std::string> LoginRecords{_PATH_UTMP};
};

TState& State()
{
    static TState* state = new TState;  // outlives every static that might write at exit
    return *state;
}

bool Armed() { return State().Armed.load(std::memory_order_relaxed); }

template <typename F> F Next(const char* name)
{
    void* f = ::dlsym(RTLD_NEXT, name);
    if (!f) std::abort();
    return reinterpret_cast<F>(f);
}

// What the kernel says a descriptor names ("/folder/file", "pipe:[...]", a name followed
// by " (deleted)"); empty when unknown. Straight to the kernel, so that no other stand-in
// for readlink (a test's fault seam) is entered from inside this one.
std::string NameOf(int fd)
{
    char buf[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const long n = ::syscall(SYS_readlinkat, AT_FDCWD, link.c_str(), buf, sizeof buf);
    return n > 0 && size_t(n) < sizeof buf ? std::string(buf, size_t(n)) : std::string();
}

// The folder `dirfd` names, or the current folder for AT_FDCWD; empty when unknown.
std::string FolderOf(int dirfd)
{
    char buf[PATH_MAX];
    if (dirfd == AT_FDCWD) return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
    const std::string name = NameOf(dirfd);
    return name.rfind('/', 0) == 0 ? name : std::string();
}

// Whether `folder` is of the kernel's own file system (/proc), whose links lead to files
// their text may not name.
bool OfTheKernel(const std::string& folder)
{
    struct statfs fs { };
    return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Where a change to `path` (relative to `dirfd`) lands: the folder holding its last name,
// resolved through links, then that name; with `followLast` a link in last place is
// followed too, as open follows it. Nothing, with errno set, when the folder cannot be
// resolved: the call itself would then fail without making anything.
// A link of /proc in last place (/proc/self/fd/N, /dev/fd/N...) names where its file was
// opened, a name since removed perhaps (" (deleted)") while the file keeps another: given
// `kernelLink`, it is not followed but is the place, and *kernelLink is set.
std::optional<std::string> Place(
    int dirfd, const char* path, bool followLast, bool* kernelLink = nullptr)
{
    if (!path) {
        errno = EFAULT;
        return std::nullopt;
    }
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        const std::string base = FolderOf(dirfd);
        if (base.empty()) {
            errno = EBADF;
            return std::nullopt;
        }
        full = full.empty() ? base : base + "/" + full;
    }
    for (int links = 0; links < 40; ++links) {
        while (full.size() > 1 && full.back() == '/') full.pop_back();
        const size_t slash = full.rfind('/');
        const std::string folder = slash == 0 ? "/" : full.substr(0, slash);
        const std::string name = full.substr(slash + 1);
        char resolved[PATH_MAX];
        if (name.empty() || name == "." || name == "..") {
            // The call names a folder by a way into it: that folder is the place.
            if (!::realpath(full.c_str(), resolved)) return std::nullopt;
            return std::string(resolved);
        }
        if (!::realpath(folder.c_str(), resolved)) return std::nullopt;
        const std::string holder = resolved;
        std::string place = (holder == "/" ? std::string() : holder) + "/" + name;
        struct stat st { };
        if (!followLast || ::lstat(place.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return place;
        if (kernelLink && OfTheKernel(holder)) {
            *kernelLink = true;
            return place;
        }
        char target[PATH_MAX];
        const long n = ::syscall(SYS_readlinkat, AT_FDCWD, place.c_str(), target, sizeof target);
        if (n <= 0 || size_t(n) >= sizeof target) return std::nullopt;
        full = target[0] == '/' ? std::string(target, size_t(n))
                                : holder + "/" + std::string(target, size_t(n));
    }
    errno = ELOOP;
    return std::nullopt;
}

bool Inside(const std::string& place)
{
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    for (const std::string& root : s.Allowed) {
        if (root == "/") return true;
        if (place.compare(0, root.size(), root) == 0 &&
            (place.size() == root.size() || place[root.size()] == '/'))
            return true;
    }
    return false;
}

struct TIdentity {
    dev_t Dev;
    ino_t Ino;
};

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Deep enough for any tree a run makes; a deeper one only hides names, which refuses.
constexpr int kMaxDepth = 128;

// Adds to `count` the names of `file` in the folder open at `fd` and below, up to `enough`.
// Straight to the kernel (getdents64, openat), so that no stand-in for the directory
// stream or for open (a test's fault seam, this file's own) is entered from inside one.
void CountNames(int fd, const TIdentity& file, int depth, nlink_t enough, nlink_t& count)
{
    alignas(8) char buf[8192];
    std::vector<std::string> folders;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buf + at);
            at += e->d_reclen;
            const char* name = e->d_name;
            if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
            if (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN) folders.emplace_back(name);
            if (e->d_type == DT_DIR || e->d_ino != file.Ino) continue;
            struct stat st { };
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == file.Dev &&
                st.st_ino == file.Ino && ++count >= enough)
                return;
        }
    }
    if (depth >= kMaxDepth) return;
    for (const std::string& name : folders) {
        const int sub = int(::syscall(SYS_openat, fd, name.c_str(),
            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
        if (sub < 0) continue;
        CountNames(sub, file, depth + 1, enough, count);
        ::close(sub);
        if (count >= enough) return;
    }
}

// Whether the allowed places hold every name of the file `st` (a file that is not a
// folder): its names are counted there until they make its link count. A name that is not
// found (in a folder that cannot be read, say) counts as one outside.
bool AllNamesInside(const struct stat& st)
{
    std::vector<std::string> roots;
    {
        TState& s = State();
        std::lock_guard<std::mutex> lock(s.Lock);
        roots = s.Allowed;
    }
    const TIdentity file{st.st_dev, st.st_ino};
    nlink_t count = 0;
    for (size_t i = 0; i < roots.size() && count < st.st_nlink; ++i) {
        const std::string& root = roots[i];
        if (root == "/") return true;
        // A place below another, or allowed twice, is counted with it.
        bool counted = false;
        for (size_t j = 0; j < roots.size() && !counted; ++j) {
            const std::string& other = roots[j];
            counted = j != i && (other == "/" ||
                (other == root ? j < i
                               : root.compare(0, other.size(), other) == 0 &&
                        root[other.size()] == '/'));
        }
        if (counted) continue;
        struct stat rootSt { };
        if (::lstat(root.c_str(), &rootSt) != 0) continue;
        if (!S_ISDIR(rootSt.st_mode)) {
            count += SameFile(rootSt, st);
            continue;
        }
        const int fd = int(::syscall(SYS_openat, AT_FDCWD, root.c_str(),
            O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
        if (fd < 0) continue;
        CountNames(fd, file, 0, st.st_nlink, count);
        ::close(fd);
    }
    return count >= st.st_nlink;
}

// Whether the file `st`, whose name `place` is known to be, lies wholly in the allowed
// places. A folder has that one name; any other file, every name it has (hard links).
bool FileInside(const struct stat& st, const std::string& place)
{
    if (!Inside(place)) return false;
    return S_ISDIR(st.st_mode) || st.st_nlink <= 1 || AllNamesInside(st);
}

// Whether `place` is a new file allowed by name in its folder.
bool NewFileAllowed(const std::string& place)
{
    const size_t slash = place.rfind('/');
    const std::string folder = slash == 0 ? "/" : place.substr(0, slash);
    const std::string name = place.substr(slash + 1);
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    for (const auto& [allowed, matches] : s.NewFiles)
        if (allowed == folder && matches(name)) return true;
    return false;
}

// Whether `place` is in a folder that takes a tool's reports.
bool InReportFolder(const std::string& place)
{
    const size_t slash = place.rfind('/');
    const std::string folder = slash == 0 ? "/" : place.substr(0, slash);
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    for (const auto& entry : s.NewFiles)
        if (entry.first == folder) return true;
    return false;
}

bool Exists(const std::string& place, bool followLast)
{
    struct stat st { };
    return (followLast ? ::stat(place.c_str(), &st) : ::lstat(place.c_str(), &st)) == 0;
}

bool Refuse(const char* call, const std::string& place)
{
    // A tool's report that cannot be written is always said: the tool itself may not check.
    if (State().Refused.fetch_add(1) == 0)
        std::fprintf(stderr,
            "confined: %s of %s refused, outside the scratch folder (later refusals are not "
            "reported, but for a tool's reports)\n",
            call, place.c_str());
    else if (InReportFolder(place))
        std::fprintf(stderr, "confined: %s of %s refused, outside the scratch folder\n", call,
            place.c_str());
    errno = EROFS;
    return false;
}

// What a change does to the name it is given.
enum class TChange {
    Make,     // makes a new name (a folder, a link, a socket...)
    Replace,  // makes a name, or replaces the one there (a rename's target, a template's)
    Remove,   // removes the name, or moves it away
};

// Whether `call` may change the name `path`. Outside the allowed places a call that
// cannot change anything still goes ahead, to fail by itself as it would anywhere (making
// a name that exists, removing one that does not); any other is refused with EROFS, as a
// read-only file system refuses it.
bool May(const char* call, TChange change, int dirfd, const char* path, bool followLast)
{
    if (!Armed()) return true;
    const std::optional<std::string> place = Place(dirfd, path, followLast);
    if (!place) return false;
    if (Inside(*place)) return true;
    const bool exists = Exists(*place, followLast);
    if ((change == TChange::Make && exists) || (change == TChange::Remove && !exists)) return true;
    return Refuse(call, *place);
}

// Whether `call` may change the file open at `fd`, wherever and whenever it was opened:
// where its file lives is what the kernel names for the descriptor.
bool MayChangeFileOf(const char* call, int fd)
{
    if (!Armed()) return true;
    struct stat st { };
    if (::fstat(fd, &st) != 0) return true;  // no such descriptor: fails by itself
    const std::string name = NameOf(fd);
    // A pipe, a socket: no place in the file system.
    if (!name.empty() && name[0] != '/') return true;
    // A file with no name left (removed, or never named) is seen by no one else.
    if (st.st_nlink == 0 && !S_ISDIR(st.st_mode)) return true;
    struct stat named { };
    if (!name.empty() && ::lstat(name.c_str(), &named) == 0 && SameFile(named, st))
        return FileInside(st, name) || Refuse(call, name);
    // The name it was opened by is gone, or is another file's now: its other names decide.
    if (!S_ISDIR(st.st_mode) && AllNamesInside(st)) return true;
    return Refuse(call, name.empty() ? "descriptor " + std::to_string(fd) : name);
}

// A descriptor of the file `path` leads to, following every link, one of /proc too, that
// can change nothing; -1 when it leads nowhere. Straight to the kernel, as NameOf.
int Probe(int dirfd, const char* path)
{
    return int(::syscall(SYS_openat, dirfd, path, O_PATH | O_CLOEXEC, 0));
}

void CloseKeepingErrno(int fd)
{
    const int error = errno;
    ::close(fd);
    errno = error;
}

// Whether `call` may change the file `path` names (its bytes, modes, owner, times or
// attributes), by the same rule: a file that does not exist goes ahead, to fail by itself.
bool MayChangeFile(const char* call, int dirfd, const char* path, bool followLast)
{
    if (!Armed()) return true;
    bool kernelLink = false;
    const std::optional<std::string> place = Place(dirfd, path, followLast, &kernelLink);
    if (!place) return false;
    if (kernelLink) {
        // Judged as its descriptor would be.
        const int probe = Probe(dirfd, path);
        if (probe < 0) return true;
        const bool may = MayChangeFileOf(call, probe);
        CloseKeepingErrno(probe);
        return may;
    }
    struct stat st { };
    // The place's own links are resolved already, but for one that leads nowhere.
    if (::lstat(place->c_str(), &st) != 0) return true;
    return FileInside(st, *place) || Refuse(call, *place);
}

// The same for a call that takes a folder descriptor and a path, or with `emptyPath` (an
// empty path and AT_EMPTY_PATH, or no path at all) the descriptor's own file.
bool MayChangeFileAt(const char* call, int dirfd, const char* path, bool followLast, bool emptyPath)
{
    return emptyPath ? MayChangeFileOf(call, dirfd) : MayChangeFile(call, dirfd, path, followLast);
}

// The C library declares some paths never null that the kernel takes null, for the
// descriptor's own file: the compiler must not take its word for it.
bool NoPath(const char* path)
{
    asm("" : "+r"(path));
    return !path;
}

bool EmptyPath(const char* path, int flags)
{
    return (flags & AT_EMPTY_PATH) && path && !*path;
}

// Whether an open through a link of /proc may go ahead: the file it leads to decides, as
// for a descriptor, but for a device or a file of /proc, which take writes anywhere. A
// folder takes a new file (O_TMPFILE) when it lies inside.
bool MayOpenThrough(const char* call, int dirfd, const char* path, bool writes, bool tmpfile)
{
    const int probe = Probe(dirfd, path);
    if (probe < 0) return true;
    struct stat st { };
    struct statfs fs { };
    bool may = true;
    if (::fstat(probe, &st) != 0) {
        // Gone meanwhile: the call fails by itself.
    } else if (S_ISDIR(st.st_mode)) {
        const std::string name = NameOf(probe);
        if (tmpfile && !(name.rfind('/', 0) == 0 && Inside(name)))
            may = Refuse(call, name.empty() ? "descriptor of " + std::string(path) : name);
    } else if (writes && S_ISREG(st.st_mode) &&
        !(::fstatfs(probe, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC)) {
        may = MayChangeFileOf(call, probe);
    }
    CloseKeepingErrno(probe);
    return may;
}

// Whether an open with `flags` may go ahead, by the same rules: reading always does.
bool MayOpen(const char* call, int dirfd, const char* path, int flags)
{
    if (!Armed()) return true;
    const bool tmpfile = (flags & O_TMPFILE) == O_TMPFILE;
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) || tmpfile;
    const bool creates = (flags & O_CREAT) && !tmpfile;
    if (!writes && !creates) return true;
    const bool exclusive = creates && (flags & O_EXCL);
    const bool followLast = !(flags & O_NOFOLLOW) && !exclusive;
    bool kernelLink = false;
    const std::optional<std::string> place = Place(dirfd, path, followLast, &kernelLink);
    if (!place) return false;
    if (kernelLink) return MayOpenThrough(call, dirfd, path, writes, tmpfile);
    struct stat st { };
    const bool exists =
        (followLast ? ::stat(place->c_str(), &st) : ::lstat(place->c_str(), &st)) == 0;
    if (Inside(*place)) {
        // A file inside with a name outside is not written through either.
        if (!exists || exclusive || !writes || !S_ISREG(st.st_mode) || FileInside(st, *place))
            return true;
        return Refuse(call, *place);
    }
    if (tmpfile) return Refuse(call, *place);
    if (!exists) return !creates || NewFileAllowed(*place) || Refuse(call, *place);
    if (exclusive || !writes) return true;
    // Devices and the kernel's own files are not part of the file system that holds files.
    if ((!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) || place->rfind("/proc/", 0) == 0)
        return true;
    return Refuse(call, *place);
}

// A new name for an existing file: the name must be allowed, and so must the file, or it
// could be changed through the new name. A name that exists fails by itself.
bool MayLink(const char* call, int fromDir, const char* from, int toDir, const char* to, int flags)
{
    if (!Armed()) return true;
    if (!May(call, TChange::Make, toDir, to, false)) return false;
    const std::optional<std::string> place = Place(toDir, to, false);
    if (place && Exists(*place, false)) return true;
    return MayChangeFileAt(
        call, fromDir, from, flags & AT_SYMLINK_FOLLOW, EmptyPath(from, flags));
}

// The open flags an fopen mode stands for.
int FlagsOfMode(const char* mode)
{
    if (!mode) return O_RDONLY;
    const bool plus = std::strchr(mode, '+') != nullptr;
    int flags = plus ? O_RDWR : O_RDONLY;
    if (mode[0] == 'w') flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    if (mode[0] == 'a') flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    if (std::strchr(mode, 'x')) flags |= O_EXCL;
    return flags;
}

// A template "folder/nameXXXXXX" makes its file or folder in that folder.
bool MayMakeFromTemplate(const char* call, const char* pattern)
{
    return May(call, TChange::Replace, AT_FDCWD, pattern, false);
}

// The file the C library keeps the shared memory object or semaphore `name` in: a name in
// its folder /dev/shm, after `prefix`. Nothing for a name it refuses by itself (empty, with
// a '/' past its leading ones, too long for a file name, or a way out of the folder).
std::optional<std::string> SharedFile(const char* name, const char* prefix)
{
    if (!name) return std::nullopt;
    while (*name == '/') ++name;
    const std::string file = std::string(prefix) + name;
    if (!*name || std::strchr(name, '/') || file.size() > NAME_MAX || file == "." || file == "..")
        return std::nullopt;
    return "/dev/shm/" + file;
}

// The files pututline may write: the one utmpname (or utmpxname) named last, or the
// system's own, which login names only when it finds a terminal, and logout always.
std::vector<std::string> LoginRecords()
{
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    return s.LoginRecords;
}

void SetLoginRecords(const char* path, bool orAsBefore = false)
{
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (!orAsBefore) s.LoginRecords.clear();
    if (std::find(s.LoginRecords.begin(), s.LoginRecords.end(), path) == s.LoginRecords.end())
        s.LoginRecords.emplace_back(path);
}

// Whether `call` may write login records to `path`, an existing file it opens for writing.
// The system's own files are written to their "x" twins when those exist (and back), by
// the C library's choice: both must be allowed.
bool MayWriteLoginRecords(const char* call, const char* path)
{
    if (!MayOpen(call, AT_FDCWD, path, O_RDWR)) return false;
    if (!path) return true;  // armed, MayOpen refused it
    static const std::pair<const char*, const char*> kTwins[] = {
        {_PATH_UTMP, _PATH_UTMP "x"}, {_PATH_WTMP, _PATH_WTMP "x"}};
    for (const auto& [plain, x] : kTwins) {
        if (!std::strcmp(path, plain)) return MayOpen(call, AT_FDCWD, x, O_RDWR);
        if (!std::strcmp(path, x)) return MayOpen(call, AT_FDCWD, plain, O_RDWR);
    }
    return true;
}

bool MayWriteLoginRecords(const char* call, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (!MayWriteLoginRecords(call, path.c_str())) return false;
    return true;
}

mode_t ModeArgument(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

}  // namespace

namespace confine {

std::string Allow(const std::string& path)
{
    const std::optional<std::string> place = Place(AT_FDCWD, path.c_str(), true);
    if (!place)
        throw std::runtime_error("cannot allow " + path + ": " + std::strerror(errno));
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Allowed.push_back(*place);
    return *place;
}

void Forget(const std::string& place)
{
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    std::erase(s.Allowed, place);
}

void AllowNewFiles(const std::string& folder, std::function<bool(const std::string&)> matches)
{
    const std::optional<std::string> place = Place(AT_FDCWD, folder.c_str(), true);
    if (!place)
        throw std::runtime_error("cannot allow files in " + folder + ": " + std::strerror(errno));
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.NewFiles.emplace_back(*place, std::move(matches));
}

void ForgetAllowed()
{
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Allowed.clear();
    s.NewFiles.clear();
}

void Arm(bool armed) { State().Armed = armed; }

bool Armed() { return ::Armed(); }

int Refused() { return State().Refused.load(); }

}  // namespace confine

// The stand-ins. Each keeps its call's contract; a refused call fails as it would on a
// read-only file system.
extern "C" {

#define KESTRUN_REAL(name) static const auto real = Next<decltype(&::name)>(#name)

int open(const char* path, int flags, ...)
{
    KESTRUN_REAL(open);
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return MayOpen("open", AT_FDCWD, path, flags) ? real(path, flags, mode) : -1;
}

int open64(const char* path, int flags, ...)
{
    KESTRUN_REAL(open64);
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return MayOpen("open", AT_FDCWD, path, flags) ? real(path, flags, mode) : -1;
}

int openat(int dirfd, const char* path, int flags, ...)
{
    KESTRUN_REAL(openat);
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return MayOpen("openat", dirfd, path, flags) ? real(dirfd, path, flags, mode) : -1;
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    KESTRUN_REAL(openat64);
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return MayOpen("openat", dirfd, path, flags) ? real(dirfd, path, flags, mode) : -1;
}

// The checked forms a fortified build calls; they never create (O_CREAT needs the mode).
int __open_2(const char* path, int flags)
{
    static const auto real = Next<int (*)(const char*, int)>("__open_2");
    return MayOpen("open", AT_FDCWD, path, flags) ? real(path, flags) : -1;
}

int __open64_2(const char* path, int flags)
{
    static const auto real = Next<int (*)(const char*, int)>("__open64_2");
    return MayOpen("open", AT_FDCWD, path, flags) ? real(path, flags) : -1;
}

int __openat_2(int dirfd, const char* path, int flags)
{
    static const auto real = Next<int (*)(int, const char*, int)>("__openat_2");
    return MayOpen("openat", dirfd, path, flags) ? real(dirfd, path, flags) : -1;
}

int __openat64_2(int dirfd, const char* path, int flags)
{
    static const auto real = Next<int (*)(int, const char*, int)>("__openat64_2");
    return MayOpen("openat", dirfd, path, flags) ? real(dirfd, path, flags) : -1;
}

int creat(const char* path, mode_t mode)
{
    KESTRUN_REAL(creat);
    return MayOpen("creat", AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC) ? real(path, mode) : -1;
}

int creat64(const char* path, mode_t mode)
{
    KESTRUN_REAL(creat64);
    return MayOpen("creat", AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC) ? real(path, mode) : -1;
}

FILE* fopen(const char* path, const char* mode)
{
    KESTRUN_REAL(fopen);
    return MayOpen("fopen", AT_FDCWD, path, FlagsOfMode(mode)) ? real(path, mode) : nullptr;
}

FILE* fopen64(const char* path, const char* mode)
{
    KESTRUN_REAL(fopen64);
    return MayOpen("fopen", AT_FDCWD, path, FlagsOfMode(mode)) ? real(path, mode) : nullptr;
}

FILE* freopen(const char* path, const char* mode, FILE* stream)
{
    KESTRUN_REAL(freopen);
    // Without a path the stream keeps its file and only changes its mode.
    return !path || MayOpen("freopen", AT_FDCWD, path, FlagsOfMode(mode))
        ? real(path, mode, stream)
        : nullptr;
}

FILE* freopen64(const char* path, const char* mode, FILE* stream)
{
    KESTRUN_REAL(freopen64);
    return !path || MayOpen("freopen", AT_FDCWD, path, FlagsOfMode(mode))
        ? real(path, mode, stream)
        : nullptr;
}

int mkdir(const char* path, mode_t mode)
{
    KESTRUN_REAL(mkdir);
    return May("mkdir", TChange::Make, AT_FDCWD, path, false) ? real(path, mode) : -1;
}

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    KESTRUN_REAL(mkdirat);
    return May("mkdirat", TChange::Make, dirfd, path, false) ? real(dirfd, path, mode) : -1;
}

int mknod(const char* path, mode_t mode, dev_t dev)
{
    KESTRUN_REAL(mknod);
    return May("mknod", TChange::Make, AT_FDCWD, path, false) ? real(path, mode, dev) : -1;
}

int mknodat(int dirfd, const char* path, mode_t mode, dev_t dev)
{
    KESTRUN_REAL(mknodat);
    return May("mknodat", TChange::Make, dirfd, path, false) ? real(dirfd, path, mode, dev) : -1;
}

int mkfifo(const char* path, mode_t mode)
{
    KESTRUN_REAL(mkfifo);
    return May("mkfifo", TChange::Make, AT_FDCWD, path, false) ? real(path, mode) : -1;
}

int mkfifoat(int dirfd, const char* path, mode_t mode)
{
    KESTRUN_REAL(mkfifoat);
    return May("mkfifoat", TChange::Make, dirfd, path, false) ? real(dirfd, path, mode) : -1;
}

int mkstemp(char* pattern)
{
    KESTRUN_REAL(mkstemp);
    return MayMakeFromTemplate("mkstemp", pattern) ? real(pattern) : -1;
}

int mkstemp64(char* pattern)
{
    KESTRUN_REAL(mkstemp64);
    return MayMakeFromTemplate("mkstemp", pattern) ? real(pattern) : -1;
}

int mkostemp(char* pattern, int flags)
{
    KESTRUN_REAL(mkostemp);
    return MayMakeFromTemplate("mkostemp", pattern) ? real(pattern, flags) : -1;
}

int mkostemp64(char* pattern, int flags)
{
    KESTRUN_REAL(mkostemp64);
    return MayMakeFromTemplate("mkostemp", pattern) ? real(pattern, flags) : -1;
}

int mkstemps(char* pattern, int suffixLength)
{
    KESTRUN_REAL(mkstemps);
    return MayMakeFromTemplate("mkstemps", pattern) ? real(pattern, suffixLength) : -1;
}

int mkstemps64(char* pattern, int suffixLength)
{
    KESTRUN_REAL(mkstemps64);
    return MayMakeFromTemplate("mkstemps", pattern) ? real(pattern, suffixLength) : -1;
}

int mkostemps(char* pattern, int suffixLength, int flags)
{
    KESTRUN_REAL(mkostemps);
    return MayMakeFromTemplate("mkostemps", pattern) ? real(pattern, suffixLength, flags) : -1;
}

int mkostemps64(char* pattern, int suffixLength, int flags)
{
    KESTRUN_REAL(mkostemps64);
    return MayMakeFromTemplate("mkostemps", pattern) ? real(pattern, suffixLength, flags) : -1;
}

char* mkdtemp(char* pattern)
{
    KESTRUN_REAL(mkdtemp);
    return MayMakeFromTemplate("mkdtemp", pattern) ? real(pattern) : nullptr;
}

int link(const char* from, const char* to)
{
    KESTRUN_REAL(link);
    return MayLink("link", AT_FDCWD, from, AT_FDCWD, to, 0) ? real(from, to) : -1;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    KESTRUN_REAL(linkat);
    return MayLink("linkat", fromDir, from, toDir, to, flags)
        ? real(fromDir, from, toDir, to, flags)
        : -1;
}

int symlink(const char* target, const char* path)
{
    KESTRUN_REAL(symlink);
    return May("symlink", TChange::Make, AT_FDCWD, path, false) ? real(target, path) : -1;
}

int symlinkat(const char* target, int dirfd, const char* path)
{
    KESTRUN_REAL(symlinkat);
    return May("symlinkat", TChange::Make, dirfd, path, false) ? real(target, dirfd, path) : -1;
}

// A rename takes the name from one folder and puts it in another: both must be allowed.
int rename(const char* from, const char* to)
{
    KESTRUN_REAL(rename);
    return May("rename", TChange::Remove, AT_FDCWD, from, false) &&
            May("rename", TChange::Replace, AT_FDCWD, to, false)
        ? real(from, to)
        : -1;
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    KESTRUN_REAL(renameat);
    return May("renameat", TChange::Remove, fromDir, from, false) &&
            May("renameat", TChange::Replace, toDir, to, false)
        ? real(fromDir, from, toDir, to)
        : -1;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    KESTRUN_REAL(renameat2);
    return May("renameat2", TChange::Remove, fromDir, from, false) &&
            May("renameat2", TChange::Replace, toDir, to, false)
        ? real(fromDir, from, toDir, to, flags)
        : -1;
}

int unlink(const char* path)
{
    KESTRUN_REAL(unlink);
    return May("unlink", TChange::Remove, AT_FDCWD, path, false) ? real(path) : -1;
}

int unlinkat(int dirfd, const char* path, int flags)
{
    KESTRUN_REAL(unlinkat);
    return May("unlinkat", TChange::Remove, dirfd, path, false) ? real(dirfd, path, flags) : -1;
}

int rmdir(const char* path)
{
    KESTRUN_REAL(rmdir);
    return May("rmdir", TChange::Remove, AT_FDCWD, path, false) ? real(path) : -1;
}

int remove(const char* path)
{
    KESTRUN_REAL(remove);
    return May("remove", TChange::Remove, AT_FDCWD, path, false) ? real(path) : -1;
}

int truncate(const char* path, off_t length)
{
    KESTRUN_REAL(truncate);
    return MayChangeFile("truncate", AT_FDCWD, path, true) ? real(path, length) : -1;
}

int truncate64(const char* path, off64_t length)
{
    KESTRUN_REAL(truncate64);
    return MayChangeFile("truncate", AT_FDCWD, path, true) ? real(path, length) : -1;
}

int chmod(const char* path, mode_t mode)
{
    KESTRUN_REAL(chmod);
    return MayChangeFile("chmod", AT_FDCWD, path, true) ? real(path, mode) : -1;
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags)
{
    KESTRUN_REAL(fchmodat);
    return MayChangeFile("fchmodat", dirfd, path, !(flags & AT_SYMLINK_NOFOLLOW))
        ? real(dirfd, path, mode, flags)
        : -1;
}

int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags)
{
    KESTRUN_REAL(utimensat);
    // Without a path it changes the descriptor's own file.
    return MayChangeFileAt("utimensat", dirfd, path, !(flags & AT_SYMLINK_NOFOLLOW), NoPath(path))
        ? real(dirfd, path, times, flags)
        : -1;
}

int utimes(const char* path, const struct timeval times[2])
{
    KESTRUN_REAL(utimes);
    return MayChangeFile("utimes", AT_FDCWD, path, true) ? real(path, times) : -1;
}

int lchmod(const char* path, mode_t mode)
{
    KESTRUN_REAL(lchmod);
    return MayChangeFile("lchmod", AT_FDCWD, path, false) ? real(path, mode) : -1;
}

int fchmod(int fd, mode_t mode)
{
    KESTRUN_REAL(fchmod);
    return MayChangeFileOf("fchmod", fd) ? real(fd, mode) : -1;
}

int chown(const char* path, uid_t owner, gid_t group)
{
    KESTRUN_REAL(chown);
    return MayChangeFile("chown", AT_FDCWD, path, true) ? real(path, owner, group) : -1;
}

int lchown(const char* path, uid_t owner, gid_t group)
{
    KESTRUN_REAL(lchown);
    return MayChangeFile("lchown", AT_FDCWD, path, false) ? real(path, owner, group) : -1;
}

int fchown(int fd, uid_t owner, gid_t group)
{
    KESTRUN_REAL(fchown);
    return MayChangeFileOf("fchown", fd) ? real(fd, owner, group) : -1;
}

int fchownat(int dirfd, const char* path, uid_t owner, gid_t group, int flags)
{
    KESTRUN_REAL(fchownat);
    return MayChangeFileAt("fchownat", dirfd, path, !(flags & AT_SYMLINK_NOFOLLOW),
               EmptyPath(path, flags))
        ? real(dirfd, path, owner, group, flags)
        : -1;
}

int futimens(int fd, const struct timespec times[2])
{
    KESTRUN_REAL(futimens);
    return MayChangeFileOf("futimens", fd) ? real(fd, times) : -1;
}

int futimes(int fd, const struct timeval times[2])
{
    KESTRUN_REAL(futimes);
    return MayChangeFileOf("futimes", fd) ? real(fd, times) : -1;
}

int futimesat(int dirfd, const char* path, const struct timeval times[2])
{
    KESTRUN_REAL(futimesat);
    return MayChangeFileAt("futimesat", dirfd, path, true, NoPath(path)) ? real(dirfd, path, times)
                                                                         : -1;
}

int lutimes(const char* path, const struct timeval times[2])
{
    KESTRUN_REAL(lutimes);
    return MayChangeFile("lutimes", AT_FDCWD, path, false) ? real(path, times) : -1;
}

int utime(const char* path, const struct utimbuf* times)
{
    KESTRUN_REAL(utime);
    return MayChangeFile("utime", AT_FDCWD, path, true) ? real(path, times) : -1;
}

int ftruncate(int fd, off_t length)
{
    KESTRUN_REAL(ftruncate);
    return MayChangeFileOf("ftruncate", fd) ? real(fd, length) : -1;
}

int ftruncate64(int fd, off64_t length)
{
    KESTRUN_REAL(ftruncate64);
    return MayChangeFileOf("ftruncate", fd) ? real(fd, length) : -1;
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    KESTRUN_REAL(fallocate);
    return MayChangeFileOf("fallocate", fd) ? real(fd, mode, offset, length) : -1;
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length)
{
    KESTRUN_REAL(fallocate64);
    return MayChangeFileOf("fallocate", fd) ? real(fd, mode, offset, length) : -1;
}

// These return the error instead of setting errno.
int posix_fallocate(int fd, off_t offset, off_t length)
{
    KESTRUN_REAL(posix_fallocate);
    return MayChangeFileOf("posix_fallocate", fd) ? real(fd, offset, length) : EROFS;
}

int posix_fallocate64(int fd, off64_t offset, off64_t length)
{
    KESTRUN_REAL(posix_fallocate64);
    return MayChangeFileOf("posix_fallocate", fd) ? real(fd, offset, length) : EROFS;
}

int setxattr(const char* path, const char* name, const void* value, size_t size, int flags)
{
    KESTRUN_REAL(setxattr);
    return MayChangeFile("setxattr", AT_FDCWD, path, true) ? real(path, name, value, size, flags)
                                                           : -1;
}

int lsetxattr(const char* path, const char* name, const void* value, size_t size, int flags)
{
    KESTRUN_REAL(lsetxattr);
    return MayChangeFile("lsetxattr", AT_FDCWD, path, false)
        ? real(path, name, value, size, flags)
        : -1;
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    KESTRUN_REAL(fsetxattr);
    return MayChangeFileOf("fsetxattr", fd) ? real(fd, name, value, size, flags) : -1;
}

int removexattr(const char* path, const char* name)
{
    KESTRUN_REAL(removexattr);
    return MayChangeFile("removexattr", AT_FDCWD, path, true) ? real(path, name) : -1;
}

int lremovexattr(const char* path, const char* name)
{
    KESTRUN_REAL(lremovexattr);
    return MayChangeFile("lremovexattr", AT_FDCWD, path, false) ? real(path, name) : -1;
}

int fremovexattr(int fd, const char* name)
{
    KESTRUN_REAL(fremovexattr);
    return MayChangeFileOf("fremovexattr", fd) ? real(fd, name) : -1;
}

// An unnamed file of the C library's own temporary folder, whatever TMPDIR says.
FILE* tmpfile()
{
    KESTRUN_REAL(tmpfile);
    return MayOpen("tmpfile", AT_FDCWD, P_tmpdir, O_TMPFILE | O_RDWR) ? real() : nullptr;
}

FILE* tmpfile64()
{
    KESTRUN_REAL(tmpfile64);
    return MayOpen("tmpfile", AT_FDCWD, P_tmpdir, O_TMPFILE | O_RDWR) ? real() : nullptr;
}

// A handle names no place: the file it opens is looked at first, through a descriptor
// that cannot change it.
int open_by_handle_at(int mountFd, struct file_handle* handle, int flags)
{
    KESTRUN_REAL(open_by_handle_at);
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC);
    if (Armed() && writes) {
        const int probe = real(mountFd, handle, O_PATH | O_CLOEXEC);
        if (probe < 0) return -1;
        const bool may = MayChangeFileOf("open_by_handle_at", probe);
        const int error = errno;
        ::close(probe);
        errno = error;
        if (!may) return -1;
    }
    return real(mountFd, handle, flags);
}

// A Unix socket bound to a path makes that name.
int bind(int fd, const struct sockaddr* address, socklen_t length)
{
    KESTRUN_REAL(bind);
    if (address && address->sa_family == AF_UNIX && length > offsetof(sockaddr_un, sun_path)) {
        const auto* unixAddress = reinterpret_cast<const sockaddr_un*>(address);
        const size_t room = length - offsetof(sockaddr_un, sun_path);
        // An abstract name (a leading NUL) is not in the file system.
        if (room > 0 && unixAddress->sun_path[0] != '\0') {
            const std::string path(unixAddress->sun_path, strnlen(unixAddress->sun_path, room));
            if (!May("bind", TChange::Make, AT_FDCWD, path.c_str(), false)) return -1;
        }
    }
    return real(fd, address, length);
}

// A mount table opened for writing is a file like any other.
FILE* setmntent(const char* path, const char* mode)
{
    KESTRUN_REAL(setmntent);
    return MayOpen("setmntent", AT_FDCWD, path, FlagsOfMode(mode)) ? real(path, mode) : nullptr;
}

// Shared memory objects and named semaphores are files of /dev/shm, which the C library
// opens, makes and removes by calls of its own. A name it refuses goes through, to fail.
int shm_open(const char* name, int flags, mode_t mode)
{
    KESTRUN_REAL(shm_open);
    const std::optional<std::string> file = SharedFile(name, "");
    if (file && !MayOpen("shm_open", AT_FDCWD, file->c_str(), flags | O_NOFOLLOW)) return -1;
    return real(name, flags, mode);
}

int shm_unlink(const char* name)
{
    KESTRUN_REAL(shm_unlink);
    const std::optional<std::string> file = SharedFile(name, "");
    if (file && !May("shm_unlink", TChange::Remove, AT_FDCWD, file->c_str(), false)) return -1;
    return real(name);
}

// A semaphore is opened for reading and writing, an existing one too; a new one is made
// under a temporary name beside it and then linked to its own.
sem_t* sem_open(const char* name, int flags, ...)
{
    KESTRUN_REAL(sem_open);
    mode_t mode = 0;
    unsigned value = 0;
    if (flags & O_CREAT) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        value = va_arg(args, unsigned);
        va_end(args);
    }
    const std::optional<std::string> file = SharedFile(name, "sem.");
    const int opens = (flags & (O_CREAT | O_EXCL)) | O_RDWR | O_NOFOLLOW;
    if (file && !MayOpen("sem_open", AT_FDCWD, file->c_str(), opens)) return SEM_FAILED;
    return real(name, flags, mode, value);
}

int sem_unlink(const char* name)
{
    KESTRUN_REAL(sem_unlink);
    const std::optional<std::string> file = SharedFile(name, "sem.");
    if (file && !May("sem_unlink", TChange::Remove, AT_FDCWD, file->c_str(), false)) return -1;
    return real(name);
}

// Login records: the file pututline writes is the one utmpname named last, which the
// library opens by name when it first writes; login and logout may name the system's own.
int utmpname(const char* path)
{
    KESTRUN_REAL(utmpname);
    const int result = real(path);
    if (result == 0) SetLoginRecords(path);
    return result;
}

int utmpxname(const char* path)
{
    KESTRUN_REAL(utmpxname);
    const int result = real(path);
    if (result == 0) SetLoginRecords(path);
    return result;
}

struct utmp* pututline(const struct utmp* record)
{
    KESTRUN_REAL(pututline);
    return MayWriteLoginRecords("pututline", LoginRecords()) ? real(record) : nullptr;
}

struct utmpx* pututxline(const struct utmpx* record)
{
    KESTRUN_REAL(pututxline);
    return MayWriteLoginRecords("pututxline", LoginRecords()) ? real(record) : nullptr;
}

// These report nothing: a refused one writes nothing, and says so only through errno.
void updwtmp(const char* path, const struct utmp* record)
{
    KESTRUN_REAL(updwtmp);
    if (MayWriteLoginRecords("updwtmp", path)) real(path, record);
}

void updwtmpx(const char* path, const struct utmpx* record)
{
    KESTRUN_REAL(updwtmpx);
    if (MayWriteLoginRecords("updwtmpx", path)) real(path, record);
}

void logwtmp(const char* line, const char* name, const char* host)
{
    KESTRUN_REAL(logwtmp);
    if (MayWriteLoginRecords("logwtmp", _PATH_WTMP)) real(line, name, host);
}

void login(const struct utmp* record)
{
    KESTRUN_REAL(login);
    if (!MayWriteLoginRecords("login", _PATH_UTMP) || !MayWriteLoginRecords("login", _PATH_WTMP))
        return;
    real(record);
    SetLoginRecords(_PATH_UTMP, true);
}

int logout(const char* line)
{
    KESTRUN_REAL(logout);
    if (!MayWriteLoginRecords("logout", _PATH_UTMP)) return 0;
    const int result = real(line);
    SetLoginRecords(_PATH_UTMP);
    return result;
}

#undef KESTRUN_REAL

}  // extern "C"
