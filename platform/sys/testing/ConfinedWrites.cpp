#include "platform/sys/testing/ConfinedWrites.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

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

// The folder `dirfd` names, or the current folder for AT_FDCWD; empty when unknown.
std::string FolderOf(int dirfd)
{
    char buf[PATH_MAX];
    if (dirfd == AT_FDCWD) return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
    const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    return n > 0 && size_t(n) < sizeof buf ? std::string(buf, size_t(n)) : std::string();
}

// Where a change to `path` (relative to `dirfd`) lands: the folder holding its last name,
// resolved through links, then that name; with `followLast` a link in last place is
// followed too, as open follows it. Nothing, with errno set, when the folder cannot be
// resolved: the call itself would then fail without making anything.
std::optional<std::string> Place(int dirfd, const char* path, bool followLast)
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
        char target[PATH_MAX];
        const ssize_t n = ::readlink(place.c_str(), target, sizeof target);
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

bool Exists(const std::string& place, bool followLast)
{
    struct stat st { };
    return (followLast ? ::stat(place.c_str(), &st) : ::lstat(place.c_str(), &st)) == 0;
}

bool Refuse(const char* call, const std::string& place)
{
    if (State().Refused.fetch_add(1) == 0)
        std::fprintf(stderr,
            "confined: %s of %s refused, outside the scratch folder (later refusals are not "
            "reported)\n",
            call, place.c_str());
    errno = EROFS;
    return false;
}

// What a change does to the name it is given.
enum class TChange {
    Make,     // makes a new name (a folder, a link, a socket...)
    Replace,  // makes a name, or replaces the one there (a rename's target, a template's)
    Alter,    // changes or removes what the name holds
};

// Whether `call` may change `path`. Outside the allowed places a call that cannot change
// anything still goes ahead, to fail by itself as it would anywhere (making a name that
// exists, altering one that does not); any other is refused with EROFS, as a read-only
// file system refuses it.
bool May(const char* call, TChange change, int dirfd, const char* path, bool followLast)
{
    if (!Armed()) return true;
    const std::optional<std::string> place = Place(dirfd, path, followLast);
    if (!place) return false;
    if (Inside(*place)) return true;
    const bool exists = Exists(*place, followLast);
    if ((change == TChange::Make && exists) || (change == TChange::Alter && !exists)) return true;
    return Refuse(call, *place);
}

// Whether an open with `flags` may go ahead, by the same rule: reading always does.
bool MayOpen(const char* call, int dirfd, const char* path, int flags)
{
    if (!Armed()) return true;
    const bool tmpfile = (flags & O_TMPFILE) == O_TMPFILE;
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) || tmpfile;
    const bool creates = (flags & O_CREAT) && !tmpfile;
    if (!writes && !creates) return true;
    const bool exclusive = creates && (flags & O_EXCL);
    const bool followLast = !(flags & O_NOFOLLOW) && !exclusive;
    const std::optional<std::string> place = Place(dirfd, path, followLast);
    if (!place) return false;
    if (Inside(*place)) return true;
    if (tmpfile) return Refuse(call, *place);
    struct stat st { };
    if ((followLast ? ::stat(place->c_str(), &st) : ::lstat(place->c_str(), &st)) != 0)
        return !creates || NewFileAllowed(*place) || Refuse(call, *place);
    if (exclusive || !writes) return true;
    // Devices and the kernel's own files are not part of the file system that holds files.
    if ((!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) || place->rfind("/proc/", 0) == 0)
        return true;
    return Refuse(call, *place);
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

mode_t ModeArgument(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

}  // namespace

namespace confine {

void Allow(const std::string& path)
{
    const std::optional<std::string> place = Place(AT_FDCWD, path.c_str(), true);
    if (!place)
        throw std::runtime_error("cannot allow " + path + ": " + std::strerror(errno));
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Allowed.push_back(*place);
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
    return May("link", TChange::Make, AT_FDCWD, to, false) ? real(from, to) : -1;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    KESTRUN_REAL(linkat);
    return May("linkat", TChange::Make, toDir, to, false) ? real(fromDir, from, toDir, to, flags)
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
    return May("rename", TChange::Alter, AT_FDCWD, from, false) &&
            May("rename", TChange::Replace, AT_FDCWD, to, false)
        ? real(from, to)
        : -1;
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    KESTRUN_REAL(renameat);
    return May("renameat", TChange::Alter, fromDir, from, false) &&
            May("renameat", TChange::Replace, toDir, to, false)
        ? real(fromDir, from, toDir, to)
        : -1;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    KESTRUN_REAL(renameat2);
    return May("renameat2", TChange::Alter, fromDir, from, false) &&
            May("renameat2", TChange::Replace, toDir, to, false)
        ? real(fromDir, from, toDir, to, flags)
        : -1;
}

int unlink(const char* path)
{
    KESTRUN_REAL(unlink);
    return May("unlink", TChange::Alter, AT_FDCWD, path, false) ? real(path) : -1;
}

int unlinkat(int dirfd, const char* path, int flags)
{
    KESTRUN_REAL(unlinkat);
    return May("unlinkat", TChange::Alter, dirfd, path, false) ? real(dirfd, path, flags) : -1;
}

int rmdir(const char* path)
{
    KESTRUN_REAL(rmdir);
    return May("rmdir", TChange::Alter, AT_FDCWD, path, false) ? real(path) : -1;
}

int remove(const char* path)
{
    KESTRUN_REAL(remove);
    return May("remove", TChange::Alter, AT_FDCWD, path, false) ? real(path) : -1;
}

int truncate(const char* path, off_t length)
{
    KESTRUN_REAL(truncate);
    return May("truncate", TChange::Alter, AT_FDCWD, path, true) ? real(path, length) : -1;
}

int truncate64(const char* path, off64_t length)
{
    KESTRUN_REAL(truncate64);
    return May("truncate", TChange::Alter, AT_FDCWD, path, true) ? real(path, length) : -1;
}

int chmod(const char* path, mode_t mode)
{
    KESTRUN_REAL(chmod);
    return May("chmod", TChange::Alter, AT_FDCWD, path, true) ? real(path, mode) : -1;
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags)
{
    KESTRUN_REAL(fchmodat);
    return May("fchmodat", TChange::Alter, dirfd, path, !(flags & AT_SYMLINK_NOFOLLOW))
        ? real(dirfd, path, mode, flags)
        : -1;
}

int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags)
{
    KESTRUN_REAL(utimensat);
    return May("utimensat", TChange::Alter, dirfd, path, !(flags & AT_SYMLINK_NOFOLLOW))
        ? real(dirfd, path, times, flags)
        : -1;
}

int utimes(const char* path, const struct timeval times[2])
{
    KESTRUN_REAL(utimes);
    return May("utimes", TChange::Alter, AT_FDCWD, path, true) ? real(path, times) : -1;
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

#undef KESTRUN_REAL

}  // extern "C"
