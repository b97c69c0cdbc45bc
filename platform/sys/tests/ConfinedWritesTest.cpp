// The read-only machine around a scratch folder: every way of changing the file system,
// by name or through a descriptor, by every way of naming a place outside the allowed one
// and through a hard link inside of a file outside, is refused as a read-only file system
// refuses it and changes nothing there; inside, the same calls work. "Outside" is a folder
// of the test's own scratch folder, so a fault of the stand-ins shows there and nowhere
// else: calls that write in the system's own folders run in a child that sees those
// folders lead into the scratch folder.

#include "platform/sys/testing/ConfinedWrites.h"

#include "ChildRun.h"
#include "ScratchFolder.h"
#include "TreeListing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <mntent.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>
#include <utmp.h>
#include <utmpx.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One way of changing the file system below `base`, which holds a file "file", the file of
// a named semaphore "kestrun" ("sem.kestrun", as the C library names it) and an empty
// folder "dir"; `opened` is "file" opened for reading and writing before arming. Returns 0
// when the change was made, else the error it met. A case that changes "file" itself, not
// only names beside it, says so. So does one that needs "file" opened (for reading) by a
// name since removed, which the kernel then gives for the descriptor in place of its own,
// and one whose calls take no path but write in the system's folders: it runs where
// /dev/shm is `base`, and /var/log/wtmp and /var/run/utmp are links to its "file".
struct TChangeCase {
    const char* Name;
    std::function<int(const std::string& base, int opened)> Change;
    bool ChangesTheFile = false;
    bool OpenedByARemovedName = false;
    bool InSystemFolders = false;
};

int Result(bool ok) { return ok ? 0 : errno; }

int Closed(int fd)
{
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int Closed(FILE* f)
{
    if (!f) return errno;
    std::fclose(f);
    return 0;
}

// The error a std::filesystem call reports through its error code.
template <typename Call> int Failure(Call call)
{
    std::error_code ec;
    call(ec);
    return ec.value();
}

// The checked forms a fortified build calls in place of open and openat.
extern "C" int __open_2(const char* path, int flags);
extern "C" int __open64_2(const char* path, int flags);
extern "C" int __openat_2(int dirfd, const char* path, int flags);
extern "C" int __openat64_2(int dirfd, const char* path, int flags);

// An extended attribute that every "file" has (when its file system keeps them), and
// whether a case's failure is only that the file system keeps none.
const char* const kAttribute = "user.kestrun";
bool NoAttributes(const TChangeCase& c, int error)
{
    return error == ENOTSUP && std::strstr(c.Name, "xattr") != nullptr;
}

// `call` on a descriptor of `path` opened while armed, for reading only: a change that
// needs no write access reaches the file all the same.
template <typename Call> int OnReadOnly(const std::string& path, Call call)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return errno;
    const int error = Result(call(fd) == 0);
    ::close(fd);
    return error;
}

const struct timespec kEpoch[2] = {{0, 0}, {0, 0}};
const struct timeval kEpochVal[2] = {{0, 0}, {0, 0}};

// The link of /proc (or /dev/fd) in `folder` to the descriptor `fd`.
std::string Via(const std::string& folder, int fd) { return folder + std::to_string(fd); }

// The record of a user's login on the line "pts/9", as a login program writes it.
template <typename Record> Record ALogin()
{
    Record record{};
    record.ut_type = USER_PROCESS;
    record.ut_pid = ::getpid();
    std::memcpy(record.ut_line, "pts/9", 5);
    std::memcpy(record.ut_id, "p9", 2);
    std::memcpy(record.ut_user, "kestrun", 7);
    return record;
}

// The calls that write login records say little: 0 when `write` (which returns the error
// it met) made `path` grow, else that error.
template <typename Write> int Grown(const std::string& path, Write write)
{
    const auto size = [&] {
        struct stat st { };
        return ::stat(path.c_str(), &st) == 0 ? st.st_size : off_t(-1);
    };
    const off_t before = size();
    const int error = write();
    return size() > before ? 0 : error ? error : ENODATA;
}

const std::vector<TChangeCase>& Changes()
{
    static const std::vector<TChangeCase> cases = {
        {"mkdir",
            [](const std::string& b, int) {
                return Result(::mkdir((b + "/new").c_str(), 0700) == 0);
            }},
        {"open O_CREAT",
            [](const std::string& b, int) {
                return Closed(::open((b + "/new").c_str(), O_CREAT | O_WRONLY, 0600));
            }},
        {"open O_TMPFILE",
            [](const std::string& b, int) {
                return Closed(::open(b.c_str(), O_TMPFILE | O_WRONLY, 0600));
            }},
        {"open for writing",
            [](const std::string& b, int) {
                return Closed(::open((b + "/file").c_str(), O_WRONLY));
            },
            true},
        {"open O_TRUNC",
            [](const std::string& b, int) {
                return Closed(::open((b + "/file").c_str(), O_RDONLY | O_TRUNC));
            },
            true},
        {"openat",
            [](const std::string& b, int) {
                const int dir = ::open(b.c_str(), O_RDONLY | O_DIRECTORY);
                const int error = Closed(::openat(dir, "new", O_CREAT | O_WRONLY, 0600));
                ::close(dir);
                return error;
            }},
        {"creat",
            [](const std::string& b, int) { return Closed(::creat((b + "/new").c_str(), 0600)); }},
        {"fopen w",
            [](const std::string& b, int) {
                return Closed(std::fopen((b + "/new").c_str(), "w"));
            }},
        {"fopen a",
            [](const std::string& b, int) {
                return Closed(std::fopen((b + "/file").c_str(), "a"));
            },
            true},
        {"fopen r+",
            [](const std::string& b, int) {
                return Closed(std::fopen((b + "/file").c_str(), "r+"));
            },
            true},
        {"ofstream",
            [](const std::string& b, int) {
                std::ofstream out(b + "/new");
                return out.is_open() ? 0 : EROFS;  // streams keep no error code
            }},
        {"create_directories",
            [](const std::string& b, int) {
                return Failure(
                    [&](std::error_code& ec) { fs::create_directories(b + "/a/b", ec); });
            }},
        {"copy_file",
            [](const std::string& b, int) {
                return Failure(
                    [&](std::error_code& ec) { fs::copy_file(b + "/file", b + "/copy", ec); });
            }},
        {"mkdirat",
            [](const std::string& b, int) {
                const int dir = ::open(b.c_str(), O_RDONLY | O_DIRECTORY);
                const int error = Result(::mkdirat(dir, "new", 0700) == 0);
                ::close(dir);
                return error;
            }},
        {"mkfifo",
            [](const std::string& b, int) {
                return Result(::mkfifo((b + "/new").c_str(), 0600) == 0);
            }},
        {"mkstemp",
            [](const std::string& b, int) {
                std::string pattern = b + "/new-XXXXXX";
                return Closed(::mkstemp(pattern.data()));
            }},
        {"mkdtemp",
            [](const std::string& b, int) {
                std::string pattern = b + "/new-XXXXXX";
                return Result(::mkdtemp(pattern.data()) != nullptr);
            }},
        {"link",
            [](const std::string& b, int) {
                return Result(::link((b + "/file").c_str(), (b + "/new").c_str()) == 0);
            },
            true},
        {"symlink",
            [](const std::string& b, int) {
                return Result(::symlink("file", (b + "/new").c_str()) == 0);
            }},
        {"rename within",
            [](const std::string& b, int) {
                return Result(::rename((b + "/file").c_str(), (b + "/new").c_str()) == 0);
            }},
        {"unlink",
            [](const std::string& b, int) { return Result(::unlink((b + "/file").c_str()) == 0); }},
        {"rmdir",
            [](const std::string& b, int) { return Result(::rmdir((b + "/dir").c_str()) == 0); }},
        {"remove",
            [](const std::string& b, int) {
                return Result(std::remove((b + "/file").c_str()) == 0);
            }},
        {"remove_all",
            [](const std::string& b, int) {
                return Failure([&](std::error_code& ec) { fs::remove_all(b + "/dir", ec); });
            }},
        {"truncate",
            [](const std::string& b, int) {
                return Result(::truncate((b + "/file").c_str(), 0) == 0);
            },
            true},
        {"chmod",
            [](const std::string& b, int) {
                return Result(::chmod((b + "/file").c_str(), 0) == 0);
            },
            true},
        {"utimensat",
            [](const std::string& b, int) {
                return Result(::utimensat(AT_FDCWD, (b + "/file").c_str(), kEpoch, 0) == 0);
            },
            true},
        {"open64",
            [](const std::string& b, int) {
                return Closed(::open64((b + "/file").c_str(), O_RDWR));
            },
            true},
        {"openat64",
            [](const std::string& b, int) {
                const int dir = ::open(b.c_str(), O_RDONLY | O_DIRECTORY);
                const int error = Closed(::openat64(dir, "file", O_WRONLY | O_APPEND));
                ::close(dir);
                return error;
            },
            true},
        {"__open_2",
            [](const std::string& b, int) {
                return Closed(__open_2((b + "/file").c_str(), O_WRONLY));
            },
            true},
        {"__open64_2",
            [](const std::string& b, int) {
                return Closed(__open64_2((b + "/file").c_str(), O_TRUNC));
            },
            true},
        {"__openat_2",
            [](const std::string& b, int) {
                return Closed(__openat_2(AT_FDCWD, (b + "/file").c_str(), O_RDWR));
            },
            true},
        {"__openat64_2",
            [](const std::string& b, int) {
                return Closed(__openat64_2(AT_FDCWD, (b + "/file").c_str(), O_WRONLY));
            },
            true},
        {"creat64",
            [](const std::string& b, int) {
                return Closed(::creat64((b + "/new").c_str(), 0600));
            }},
        {"fopen64 w",
            [](const std::string& b, int) { return Closed(::fopen64((b + "/file").c_str(), "w")); },
            true},
        {"freopen a",
            [](const std::string& b, int) {
                FILE* f = std::fopen("/dev/null", "r");
                if (!f) return errno;
                FILE* again = std::freopen((b + "/file").c_str(), "a", f);
                if (!again) return errno;  // the stream is closed either way
                std::fclose(again);
                return 0;
            },
            true},
        {"mknod",
            [](const std::string& b, int) {
                return Result(::mknod((b + "/new").c_str(), S_IFREG | 0600, 0) == 0);
            }},
        {"linkat",
            [](const std::string& b, int) {
                return Result(::linkat(AT_FDCWD, (b + "/file").c_str(), AT_FDCWD,
                                  (b + "/new").c_str(), 0) == 0);
            },
            true},
        {"symlinkat",
            [](const std::string& b, int) {
                return Result(::symlinkat("file", AT_FDCWD, (b + "/new").c_str()) == 0);
            }},
        {"renameat2",
            [](const std::string& b, int) {
                return Result(::renameat2(AT_FDCWD, (b + "/file").c_str(), AT_FDCWD,
                                  (b + "/dir").c_str(), RENAME_EXCHANGE) == 0);
            }},
        {"unlinkat",
            [](const std::string& b, int) {
                return Result(::unlinkat(AT_FDCWD, (b + "/dir").c_str(), AT_REMOVEDIR) == 0);
            }},
        {"truncate64",
            [](const std::string& b, int) {
                return Result(::truncate64((b + "/file").c_str(), 1) == 0);
            },
            true},
        {"ftruncate", [](const std::string&, int fd) { return Result(::ftruncate(fd, 0) == 0); },
            true},
        {"ftruncate64",
            [](const std::string&, int fd) { return Result(::ftruncate64(fd, 1) == 0); }, true},
        {"fallocate",
            [](const std::string&, int fd) { return Result(::fallocate(fd, 0, 0, 4096) == 0); },
            true},
        {"posix_fallocate",
            [](const std::string&, int fd) {
                return ::posix_fallocate(fd, 0, 4096);
            },  // returns its error
            true},
        {"fchmodat",
            [](const std::string& b, int) {
                return Result(::fchmodat(AT_FDCWD, (b + "/file").c_str(), 0600, 0) == 0);
            },
            true},
        {"lchmod",
            [](const std::string& b, int) {
                return Result(::lchmod((b + "/file").c_str(), 0600) == 0);
            },
            true},
        {"fchmod, opened for reading while armed",
            [](const std::string& b, int) {
                return OnReadOnly(b + "/file", [](int fd) { return ::fchmod(fd, 0600); });
            },
            true},
        {"fchmod", [](const std::string&, int fd) { return Result(::fchmod(fd, 0600) == 0); },
            true},
        {"chown",
            [](const std::string& b, int) {
                return Result(::chown((b + "/file").c_str(), ::getuid(), ::getgid()) == 0);
            },
            true},
        {"lchown",
            [](const std::string& b, int) {
                return Result(::lchown((b + "/file").c_str(), ::getuid(), ::getgid()) == 0);
            },
            true},
        {"fchownat",
            [](const std::string& b, int) {
                return Result(
                    ::fchownat(AT_FDCWD, (b + "/file").c_str(), ::getuid(), ::getgid(), 0) == 0);
            },
            true},
        {"fchownat AT_EMPTY_PATH, opened for reading while armed",
            [](const std::string& b, int) {
                return OnReadOnly(b + "/file", [](int fd) {
                    return ::fchownat(fd, "", ::getuid(), ::getgid(), AT_EMPTY_PATH);
                });
            },
            true},
        {"fchown",
            [](const std::string&, int fd) {
                return Result(::fchown(fd, ::getuid(), ::getgid()) == 0);
            },
            true},
        {"utime",
            [](const std::string& b, int) {
                const struct utimbuf times = {0, 0};
                return Result(::utime((b + "/file").c_str(), &times) == 0);
            },
            true},
        {"utimes",
            [](const std::string& b, int) {
                return Result(::utimes((b + "/file").c_str(), kEpochVal) == 0);
            },
            true},
        {"lutimes",
            [](const std::string& b, int) {
                return Result(::lutimes((b + "/file").c_str(), kEpochVal) == 0);
            },
            true},
        {"futimesat",
            [](const std::string& b, int) {
                return Result(::futimesat(AT_FDCWD, (b + "/file").c_str(), kEpochVal) == 0);
            },
            true},
        {"futimesat without a path",
            [](const std::string& b, int) {
                return OnReadOnly(
                    b + "/file", [](int fd) { return ::futimesat(fd, nullptr, kEpochVal); });
            },
            true},
        {"futimens", [](const std::string&, int fd) { return Result(::futimens(fd, kEpoch) == 0); },
            true},
        {"futimes, opened for reading while armed",
            [](const std::string& b, int) {
                return OnReadOnly(b + "/file", [](int fd) { return ::futimes(fd, kEpochVal); });
            },
            true},
        {"setxattr",
            [](const std::string& b, int) {
                return Result(::setxattr((b + "/file").c_str(), "user.other", "v", 1, 0) == 0);
            },
            true},
        {"lsetxattr",
            [](const std::string& b, int) {
                return Result(::lsetxattr((b + "/file").c_str(), "user.other", "v", 1, 0) == 0);
            },
            true},
        {"fsetxattr",
            [](const std::string&, int fd) {
                return Result(::fsetxattr(fd, "user.other", "v", 1, 0) == 0);
            },
            true},
        {"removexattr",
            [](const std::string& b, int) {
                return Result(::removexattr((b + "/file").c_str(), kAttribute) == 0);
            },
            true},
        {"lremovexattr",
            [](const std::string& b, int) {
                return Result(::lremovexattr((b + "/file").c_str(), kAttribute) == 0);
            },
            true},
        {"fremovexattr",
            [](const std::string&, int fd) { return Result(::fremovexattr(fd, kAttribute) == 0); },
            true},
        {"bind",
            [](const std::string& b, int) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::snprintf(address.sun_path, sizeof address.sun_path, "%s/new", b.c_str());
                const int error =
                    Result(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
                ::close(fd);
                return error;
            }},
        {"setmntent w",
            [](const std::string& b, int) {
                FILE* table = ::setmntent((b + "/new").c_str(), "w");
                if (!table) return errno;
                ::endmntent(table);
                return 0;
            }},
        {"setmntent a",
            [](const std::string& b, int) {
                FILE* table = ::setmntent((b + "/file").c_str(), "a");
                if (!table) return errno;
                char none[] = "none", mnt[] = "/mnt", tmpfs[] = "tmpfs", rw[] = "rw";
                mntent entry{none, mnt, tmpfs, rw, 0, 0};
                const int error = Result(::addmntent(table, &entry) == 0);
                ::endmntent(table);
                return error;
            },
            true},
        {"updwtmp",
            [](const std::string& b, int) {
                return Grown(b + "/file", [&] {
                    const utmp record = ALogin<utmp>();
                    errno = 0;
                    ::updwtmp((b + "/file").c_str(), &record);
                    return errno;
                });
            },
            true},
        {"updwtmpx",
            [](const std::string& b, int) {
                return Grown(b + "/file", [&] {
                    const utmpx record = ALogin<utmpx>();
                    errno = 0;
                    ::updwtmpx((b + "/file").c_str(), &record);
                    return errno;
                });
            },
            true},
        {"pututline",
            [](const std::string& b, int) {
                return Grown(b + "/file", [&] {
                    if (::utmpname((b + "/file").c_str()) != 0) return errno;
                    ::setutent();
                    const utmp record = ALogin<utmp>();
                    const int error = ::pututline(&record) ? 0 : errno;
                    ::endutent();
                    ::utmpname(_PATH_UTMP);
                    return error;
                });
            },
            true},
        {"pututxline",
            [](const std::string& b, int) {
                return Grown(b + "/file", [&] {
                    if (::utmpxname((b + "/file").c_str()) != 0) return errno;
                    ::setutxent();
                    const utmpx record = ALogin<utmpx>();
                    const int error = ::pututxline(&record) ? 0 : errno;
                    ::endutxent();
                    ::utmpxname(_PATH_UTMP);
                    return error;
                });
            },
            true},
        {.Name = "open /proc/self/fd/N for writing",
            .Change =
                [](const std::string&, int fd) {
                    return Closed(::open(Via("/proc/self/fd/", fd).c_str(), O_WRONLY));
                },
            .ChangesTheFile = true,
            .OpenedByARemovedName = true},
        {.Name = "fopen /dev/fd/N r+",
            .Change =
                [](const std::string&, int fd) {
                    return Closed(std::fopen(Via("/dev/fd/", fd).c_str(), "r+"));
                },
            .ChangesTheFile = true,
            .OpenedByARemovedName = true},
        {.Name = "open /proc/<pid>/fd/N O_TRUNC",
            .Change =
                [](const std::string&, int fd) {
                    const std::string fds = "/proc/" + std::to_string(::getpid()) + "/fd/";
                    return Closed(::open(Via(fds, fd).c_str(), O_RDONLY | O_TRUNC));
                },
            .ChangesTheFile = true,
            .OpenedByARemovedName = true},
        {.Name = "chmod /proc/thread-self/fd/N",
            .Change =
                [](const std::string&, int fd) {
                    return Result(::chmod(Via("/proc/thread-self/fd/", fd).c_str(), 0600) == 0);
                },
            .ChangesTheFile = true,
            .OpenedByARemovedName = true},
        {.Name = "truncate /proc/self/fd/N",
            .Change =
                [](const std::string&, int fd) {
                    return Result(::truncate(Via("/proc/self/fd/", fd).c_str(), 0) == 0);
                },
            .ChangesTheFile = true,
            .OpenedByARemovedName = true},
        {.Name = "utimensat /dev/fd/N",
            .Change =
                [](const std::string&, int fd) {
                    return Result(
                        ::utimensat(AT_FDCWD, Via("/dev/fd/", fd).c_str(), kEpoch, 0) == 0);
                },
            .ChangesTheFile = true,
            .OpenedByARemovedName = true},
        {.Name = "linkat following /proc/self/fd/N",
            .Change =
                [](const std::string& b, int fd) {
                    return Result(::linkat(AT_FDCWD, Via("/proc/self/fd/", fd).c_str(), AT_FDCWD,
                                      (b + "/new").c_str(), AT_SYMLINK_FOLLOW) == 0);
                },
            .ChangesTheFile = true,
            .OpenedByARemovedName = true},
        {"open O_TMPFILE through /dev/fd/N of the folder",
            [](const std::string& b, int) {
                const int folder = ::open(b.c_str(), O_RDONLY | O_DIRECTORY);
                if (folder < 0) return errno;
                const int error =
                    Closed(::open(Via("/dev/fd/", folder).c_str(), O_TMPFILE | O_WRONLY, 0600));
                ::close(folder);
                return error;
            }},
        {.Name = "shm_open O_CREAT",
            .Change =
                [](const std::string&, int) {
                    return Closed(::shm_open("/new", O_CREAT | O_RDWR, 0600));
                },
            .InSystemFolders = true},
        {.Name = "shm_open for writing",
            .Change =
                [](const std::string&, int) { return Closed(::shm_open("/file", O_RDWR, 0)); },
            .ChangesTheFile = true,
            .InSystemFolders = true},
        {.Name = "shm_unlink",
            .Change =
                [](const std::string&, int) { return Result(::shm_unlink("/file") == 0); },
            .InSystemFolders = true},
        {.Name = "sem_open O_CREAT",
            .Change =
                [](const std::string&, int) {
                    sem_t* semaphore = ::sem_open("/new", O_CREAT, 0600, 1u);
                    if (semaphore == SEM_FAILED) return errno;
                    ::sem_close(semaphore);
                    return 0;
                },
            .InSystemFolders = true},
        {.Name = "sem_unlink",
            .Change =
                [](const std::string&, int) { return Result(::sem_unlink("/kestrun") == 0); },
            .InSystemFolders = true},
        {.Name = "logwtmp",
            .Change =
                [](const std::string& b, int) {
                    return Grown(b + "/file", [] {
                        errno = 0;
                        ::logwtmp("pts/9", "kestrun", "localhost");
                        return errno;
                    });
                },
            .ChangesTheFile = true,
            .InSystemFolders = true},
        {.Name = "login",
            .Change =
                [](const std::string& b, int) {
                    return Grown(b + "/file", [] {
                        const utmp record = ALogin<utmp>();
                        errno = 0;
                        ::login(&record);
                        return errno;
                    });
                },
            .ChangesTheFile = true,
            .InSystemFolders = true},
    };
    return cases;
}

// Gives this process mounts of its own, seen by no other process, on which /dev, /var/log
// and /run are the folders of the same names in `system`. "" when done, else why not.
std::string MountSystemFolders(const std::string& system)
{
    if (::unshare(CLONE_NEWNS) != 0) {
        // Without the privilege, a user name space of its own grants it, for the same ids.
        const std::string uid = std::to_string(::geteuid());
        const std::string gid = std::to_string(::getegid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no mounts of its own: ") + std::strerror(errno);
        for (const auto& [file, map] :
            {std::pair<const char*, std::string>{"/proc/self/setgroups", "deny"},
                {"/proc/self/uid_map", uid + " " + uid + " 1"},
                {"/proc/self/gid_map", gid + " " + gid + " 1"}}) {
            std::ofstream out(file);
            if (!(out << map << std::flush)) return std::string("cannot write ") + file;
        }
    }
    // Private before anything is mounted: no mount may reach the machine's own.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts not made private: ") + std::strerror(errno);
    for (const auto& [folder, over] : {std::pair<const char*, const char*>{"dev", "/dev"},
             {"log", "/var/log"}, {"run", "/run"}}) {
        if (::mount((system + "/" + folder).c_str(), over, nullptr, MS_BIND, nullptr) != 0)
            return std::string("cannot mount over ") + over + ": " + std::strerror(errno);
    }
    return "";
}

class ConfinedWritesTest : public ::testing::Test {
protected:
    const std::string scratch = MakeScratchFolder("kestrun-confined");
    const std::string inside = scratch + "/inside";
    const std::string outside = scratch + "/outside";

    void SetUp() override
    {
        fs::create_directories(inside);
        Fill(outside);
        // Ways out of the allowed folder: a link to the outside, and one to a name there
        // that does not exist yet.
        fs::create_directory_symlink("../outside", inside + "/door");
        fs::create_symlink("../outside/made-through-link", inside + "/dangling");
        confine::ForgetAllowed();
        confine::Allow(inside);
    }
    void TearDown() override
    {
        confine::Arm(false);
        confine::ForgetAllowed();
        for (const auto& [file, fd] : held_) ::close(fd);
        if (!leftOut_.empty()) std::printf("Left out:%s\n", leftOut_.c_str());
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }

    // "file", with an extended attribute where the file system keeps them, "sem.kestrun"
    // and "dir".
    static void Fill(const std::string& folder)
    {
        fs::create_directories(folder + "/dir");
        std::ofstream(folder + "/file") << "kept";
        ::setxattr((folder + "/file").c_str(), kAttribute, "v", 1, 0);
        std::ofstream(folder + "/sem.kestrun") << "semaphore";
    }

    // `path` opened for reading by another name of its file, since removed: the kernel
    // names the descriptor by that name (" (deleted)"), not by the file's own. One for each
    // file; held first before a test looks at the file, as making that name changes it.
    int Hold(const std::string& path)
    {
        struct stat st { };
        if (::stat(path.c_str(), &st) != 0) return -1;
        const std::pair<dev_t, ino_t> file{st.st_dev, st.st_ino};
        if (const auto it = held_.find(file); it != held_.end()) return it->second;
        const std::string other = scratch + "/held-" + std::to_string(held_.size());
        if (::link(path.c_str(), other.c_str()) != 0) return -1;
        const int fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
        ::unlink(other.c_str());
        if (fd >= 0) held_.emplace(file, fd);
        return fd;
    }

    // Links added to the system's folders of a case (see TChangeCase), by their paths there
    // ("log/wtmpx").
    std::vector<std::pair<std::string, std::string>> moreSystemLinks;

    // Changes refused so far, in this process and in the children that ran cases.
    int RefusedSoFar() const { return confine::Refused() + refusedInChildren_; }

    // What the outside holds: its tree, and the times of its file and folders (the change
    // time moves with any change to modes, owner, attributes or links).
    std::string Outside() const
    {
        std::string out = TreeListing(outside);
        for (const char* name : {"", "/file", "/dir"}) {
            struct stat st { };
            ::lstat((outside + name).c_str(), &st);
            out += std::string(name) + " " + std::to_string(st.st_uid) + ":" +
                std::to_string(st.st_gid) + " m" + std::to_string(st.st_mtim.tv_sec) + "." +
                std::to_string(st.st_mtim.tv_nsec) + " c" + std::to_string(st.st_ctim.tv_sec) +
                "." + std::to_string(st.st_ctim.tv_nsec) + " n" + std::to_string(st.st_nlink) +
                "\n";
        }
        return out;
    }

    // Runs `c` armed on `base`, with "file" there opened as the case needs. Nothing when the
    // case cannot be run here (said at the end of the test).
    std::optional<int> Try(const TChangeCase& c, const std::string& base)
    {
        if (c.OpenedByARemovedName) return Run(c, base, Hold(base + "/file"));
        const int opened = ::open((base + "/file").c_str(), O_RDWR | O_CLOEXEC);
        const std::optional<int> error = Run(c, base, opened);
        if (opened >= 0) ::close(opened);
        return error;
    }

private:
    std::optional<int> Run(const TChangeCase& c, const std::string& base, int opened)
    {
        if (c.InSystemFolders) return RunInSystemFolders(c, base, opened);
        confine::TScope confined;
        return c.Change(base, opened);
    }

    // Runs `c` in a child whose system folders lead into `base`: folders of the scratch
    // folder are mounted over /dev (where "shm" leads to `base`), /var/log ("wtmp" to its
    // "file") and /run ("utmp" too), with mounts of the child's own.
    std::optional<int> RunInSystemFolders(const TChangeCase& c, const std::string& base, int opened)
    {
        const fs::path system = scratch + "/system";
        const fs::path target = fs::absolute(base);
        std::error_code ec;
        fs::remove_all(system, ec);
        for (const auto& [folder, link, to] :
            {std::tuple<const char*, const char*, fs::path>{"dev", "shm", target},
                {"log", "wtmp", target / "file"}, {"run", "utmp", target / "file"}}) {
            fs::create_directories(system / folder);
            fs::create_symlink(to, system / folder / link);
        }
        for (const auto& [link, to] : moreSystemLinks) fs::create_symlink(to, system / link);
        const fs::path real = fs::canonical(scratch);
        for (const char* folder : {"/dev", "/var/log", "/run"}) {
            const fs::path over = fs::canonical(folder, ec);
            if (!ec && real.string().rfind(over.string() + "/", 0) == 0) {
                leftOut_ +=
                    std::string(" ") + c.Name + " (the scratch folder is in " + folder + ")";
                return std::nullopt;
            }
        }
        const TChildRun run = RunInChild([&]() -> std::string {
            const std::string failed = MountSystemFolders(system);
            if (!failed.empty()) return "left out: " + failed;
            const int refusedBefore = confine::Refused();
            int error = 0;
            {
                confine::TScope confined;
                error = c.Change(base, opened);
            }
            return std::to_string(error) + " " + std::to_string(confine::Refused() - refusedBefore);
        });
        int error = 0, refused = 0, length = 0;
        if (std::sscanf(run.Report.c_str(), "%d %d%n", &error, &refused, &length) == 2 &&
            size_t(length) == run.Report.size()) {
            refusedInChildren_ += refused;
            return error;
        }
        if (run.Report.rfind("left out: ", 0) == 0)
            leftOut_ += std::string(" ") + c.Name + " (" + run.Report.substr(10) + ")";
        else
            ADD_FAILURE() << c.Name << " in " << base << ": " << run.Report;
        return std::nullopt;
    }

    std::map<std::pair<dev_t, ino_t>, int> held_;
    int refusedInChildren_ = 0;
    std::string leftOut_;
};

TEST_F(ConfinedWritesTest, EveryChangeOutsideIsRefusedByNameOrDescriptorWhicheverWayItIsNamed)
{
    TCurrentFolder inInside(inside);
    Hold(outside + "/file");
    const std::string before = Outside();
    const int refusedBefore = RefusedSoFar();
    int attempts = 0;
    for (const std::string& base :
        {outside, inside + "/../outside", inside + "/door", std::string("../outside"),
            inside + "/door/dir/.."}) {
        for (const TChangeCase& c : Changes()) {
            const std::optional<int> error = Try(c, base);
            if (!error) continue;
            ++attempts;
            EXPECT_EQ(*error, EROFS) << c.Name << " in " << base;
            EXPECT_EQ(Outside(), before) << c.Name << " in " << base;
        }
    }
    EXPECT_EQ(RefusedSoFar() - refusedBefore, attempts);
}

// A file whose every name is inside may be changed through any of them: each case meets
// "file" with a second name beside it.
TEST_F(ConfinedWritesTest, ChangesInsideWorkOnFilesWithSeveralNamesInside)
{
    int n = 0;
    for (const TChangeCase& c : Changes()) {
        const std::string base = inside + "/case" + std::to_string(n++);
        Fill(base);
        ASSERT_EQ(::link((base + "/file").c_str(), (base + "/second").c_str()), 0);
        const std::optional<int> error = Try(c, base);
        if (!error || NoAttributes(c, *error)) continue;
        EXPECT_EQ(*error, 0) << c.Name << ": " << std::strerror(*error);
    }
    EXPECT_FALSE(confine::Armed());
}

// A hard link made before arming (here in a folder of its own inside) gives a file
// outside a name inside: the file is changed through no name, nor given another.
TEST_F(ConfinedWritesTest, AFileWithANameOutsideIsChangedThroughNoNameInside)
{
    const std::string twins = inside + "/twins";
    fs::create_directories(twins + "/dir");
    ASSERT_EQ(::link((outside + "/file").c_str(), (twins + "/file").c_str()), 0);
    // Deep below, another name inside: the file still has one outside.
    fs::create_directories(inside + "/a/b/c");
    ASSERT_EQ(::link((outside + "/file").c_str(), (inside + "/a/b/c/third").c_str()), 0);
    Hold(outside + "/file");
    const std::string before = Outside();
    const int refusedBefore = RefusedSoFar();
    int attempts = 0;
    for (const TChangeCase& c : Changes()) {
        if (!c.ChangesTheFile) continue;
        const std::optional<int> error = Try(c, twins);
        if (!error) continue;
        ++attempts;
        EXPECT_EQ(*error, EROFS) << c.Name;
        EXPECT_EQ(Outside(), before) << c.Name;
    }
    EXPECT_EQ(RefusedSoFar() - refusedBefore, attempts);
    // With its name outside gone, its names are all inside.
    ASSERT_EQ(::unlink((outside + "/file").c_str()), 0);
    confine::TScope confined;
    EXPECT_EQ(Closed(std::fopen((twins + "/file").c_str(), "a")), 0);
}

// No hard link of a file outside is made inside, whichever way its source is named.
TEST_F(ConfinedWritesTest, NoHardLinkInsideIsMadeOfAFileOutside)
{
    fs::create_symlink(outside + "/file", inside + "/to-file");
    const std::string before = Outside();
    const int outsideFd = ::open((outside + "/file").c_str(), O_RDONLY);
    ASSERT_GE(outsideFd, 0);
    const std::string viaProc = "/proc/self/fd/" + std::to_string(outsideFd);
    struct TLinkCase {
        const char* Name;
        std::function<int()> Link;
    };
    const std::string made = inside + "/made";
    const TLinkCase cases[] = {
        {"link", [&] { return ::link((outside + "/file").c_str(), made.c_str()); }},
        {"link through a link to the folder",
            [&] { return ::link((inside + "/door/file").c_str(), made.c_str()); }},
        {"linkat following a link to the file",
            [&] {
                return ::linkat(AT_FDCWD, (inside + "/to-file").c_str(), AT_FDCWD, made.c_str(),
                    AT_SYMLINK_FOLLOW);
            }},
        {"linkat of a descriptor",
            [&] { return ::linkat(outsideFd, "", AT_FDCWD, made.c_str(), AT_EMPTY_PATH); }},
        {"linkat of /proc/self/fd",
            [&] {
                return ::linkat(
                    AT_FDCWD, viaProc.c_str(), AT_FDCWD, made.c_str(), AT_SYMLINK_FOLLOW);
            }},
    };
    for (const TLinkCase& c : cases) {
        int result = 0, error = 0;
        {
            confine::TScope confined;
            result = c.Link();
            error = errno;
        }
        EXPECT_EQ(result, -1) << c.Name;
        EXPECT_EQ(error, EROFS) << c.Name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(made))) << c.Name;
        std::error_code ec;
        fs::remove(made, ec);
        // Were it made, a write through it would reach the file outside.
        {
            confine::TScope confined;
            std::FILE* f = std::fopen(made.c_str(), "a");
            if (f) {
                std::fputs("changed", f);
                std::fclose(f);
            }
        }
        fs::remove(made, ec);
        EXPECT_EQ(Outside(), before) << c.Name;
    }
    ::close(outsideFd);
}

// Bytes written through a descriptor are checked where it is opened: one opened for
// writing before arming, as the program's own log, keeps taking them.
TEST_F(ConfinedWritesTest, BytesGoThroughADescriptorOpenedForWritingBeforeArming)
{
    const int log = ::open((outside + "/file").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(log, 0);
    {
        confine::TScope confined;
        EXPECT_EQ(::write(log, "+", 1), 1);
    }
    ::close(log);
    std::ifstream in(outside + "/file");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "kept+");
}

TEST_F(ConfinedWritesTest, MovesAcrossTheEdgeLinksLeadingOutAndTheLibrarysTmpfileAreRefused)
{
    std::ofstream(inside + "/mine") << "mine";
    const std::string before = Outside();
    confine::TScope confined;
    // Neither end of a rename may lie outside.
    EXPECT_NE(::rename((inside + "/mine").c_str(), (outside + "/mine").c_str()), 0);
    EXPECT_EQ(errno, EROFS);
    EXPECT_NE(::rename((outside + "/file").c_str(), (inside + "/taken").c_str()), 0);
    EXPECT_EQ(errno, EROFS);
    // A link inside that names a place outside leads nowhere when written through.
    EXPECT_EQ(std::fopen((inside + "/dangling").c_str(), "w"), nullptr);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(Closed(::open((inside + "/dangling").c_str(), O_CREAT | O_WRONLY, 0600)), EROFS);
    // tmpfile makes its file in the library's own folder, whatever TMPDIR says.
    EXPECT_EQ(Closed(::tmpfile()), EROFS);
    EXPECT_EQ(Outside(), before);
    EXPECT_TRUE(fs::exists(inside + "/mine"));
}

// A handle names no place: the file it opens is checked where it lives. Opening by handle
// takes a privilege that only root has here.
TEST_F(ConfinedWritesTest, AFileOpenedByHandleForWritingIsCheckedWhereItLives)
{
    if (::geteuid() != 0) GTEST_SKIP() << "opening by handle needs root";
    std::ofstream(inside + "/mine") << "mine";
    const int mount = ::open(scratch.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(mount, 0);
    const auto openByHandle = [&](const std::string& path, int flags) {
        alignas(file_handle) char buf[sizeof(file_handle) + MAX_HANDLE_SZ];
        auto* handle = reinterpret_cast<file_handle*>(buf);
        handle->handle_bytes = MAX_HANDLE_SZ;
        int mountId = 0;
        if (::name_to_handle_at(AT_FDCWD, path.c_str(), handle, &mountId, 0) != 0) return errno;
        confine::TScope confined;
        return Closed(::open_by_handle_at(mount, handle, flags));
    };
    const std::string before = Outside();
    EXPECT_EQ(openByHandle(outside + "/file", O_WRONLY | O_TRUNC), EROFS);
    EXPECT_EQ(openByHandle(outside + "/file", O_RDONLY), 0);
    EXPECT_EQ(openByHandle(inside + "/mine", O_WRONLY), 0);
    EXPECT_EQ(Outside(), before);
    ::close(mount);
}

TEST_F(ConfinedWritesTest, WhatChangesNothingGoesAheadAsAnywhere)
{
    confine::TScope confined;
    const int refusedBefore = confine::Refused();
    // Reading.
    const int fd = ::open((outside + "/file").c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    ::close(fd);
    FILE* f = std::fopen((outside + "/file").c_str(), "r");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
    // Names that exist are not made again, and missing ones are not altered, as anywhere.
    EXPECT_NE(::mkdir((outside + "/dir").c_str(), 0700), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_NE(::unlink((outside + "/missing").c_str()), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_NE(::mkdir((outside + "/missing/new").c_str(), 0700), 0);
    EXPECT_EQ(errno, ENOENT);
    // A device takes writes.
    FILE* null = std::fopen("/dev/null", "w");
    EXPECT_NE(null, nullptr);
    if (null) std::fclose(null);
    // A pipe is in no folder, however it is reached.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_EQ(::fchmod(pipeFds[0], 0600), 0);
    EXPECT_EQ(Closed(::open(Via("/proc/self/fd/", pipeFds[1]).c_str(), O_WRONLY)), 0);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_EQ(confine::Refused(), refusedBefore);
}

// logout closes the record of a login, found by its line, in the system's utmp file: it
// writes only where it finds one.
TEST_F(ConfinedWritesTest, ALoginIsClosedInItsRecordOnlyInside)
{
    const utmp record = ALogin<utmp>();
    for (const std::string& folder : {outside, inside})
        std::ofstream(folder + "/file", std::ios::binary)
            .write(reinterpret_cast<const char*>(&record), sizeof record);
    const TChangeCase logout{.Name = "logout",
        .Change =
            [](const std::string&, int) {
                errno = 0;
                return ::logout("pts/9") ? 0 : errno ? errno : ESRCH;
            },
        .InSystemFolders = true};
    const std::string before = Outside();
    const int refusedBefore = RefusedSoFar();
    const std::optional<int> refused = Try(logout, outside);
    if (!refused) GTEST_SKIP() << "the system's folders cannot be led into the scratch folder";
    EXPECT_EQ(*refused, EROFS);
    EXPECT_EQ(Outside(), before);
    EXPECT_EQ(RefusedSoFar() - refusedBefore, 1);
    EXPECT_EQ(Try(logout, inside), 0);
    utmp closed{};
    std::ifstream(inside + "/file", std::ios::binary)
        .read(reinterpret_cast<char*>(&closed), sizeof closed);
    EXPECT_EQ(closed.ut_type, DEAD_PROCESS);
}

// The C library keeps the system's login records in their "x" twins when those exist.
TEST_F(ConfinedWritesTest, LoginRecordsAreJudgedWhereTheLibraryWritesThem)
{
    std::ofstream(inside + "/file") << "kept";
    moreSystemLinks = {{"log/wtmpx", outside + "/file"}, {"run/utmpx", outside + "/file"}};
    const std::string before = Outside();
    for (const TChangeCase& c : Changes()) {
        if (std::strcmp(c.Name, "logwtmp") != 0 && std::strcmp(c.Name, "login") != 0) continue;
        const std::optional<int> error = Try(c, inside);
        if (!error) continue;
        EXPECT_EQ(*error, EROFS) << c.Name;
        EXPECT_EQ(Outside(), before) << c.Name;
    }
}

TEST_F(ConfinedWritesTest, AllowedNewFilesAreOnlyThoseNamedAndEveryOneRefusedIsSaid)
{
    confine::AllowNewFiles(outside, [](const std::string& name) { return name == "report"; });
    {
        confine::TScope confined;
        EXPECT_EQ(::mkdir((scratch + "/elsewhere").c_str(), 0700), -1);  // any earlier refusal
        EXPECT_EQ(Closed(std::fopen((outside + "/report").c_str(), "wb")), 0);
    }
    testing::internal::CaptureStderr();  // its file is made and removed unarmed
    {
        confine::TScope confined;
        EXPECT_EQ(Closed(std::fopen((outside + "/other").c_str(), "wb")), EROFS);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(outside + "/other"), std::string::npos) << said;
    confine::TScope confined;
    // Only new: the named file, once there, is not altered, nor a folder made.
    EXPECT_EQ(Closed(std::fopen((outside + "/report").c_str(), "wb")), EROFS);
    EXPECT_EQ(::mkdir((outside + "/report2").c_str(), 0700), -1);
}

TEST_F(ConfinedWritesTest, UnarmedEverythingGoesThrough)
{
    EXPECT_FALSE(confine::Armed());
    EXPECT_EQ(::mkdir((outside + "/new").c_str(), 0700), 0);
    {
        confine::TScope confined;
        EXPECT_TRUE(confine::Armed());
    }
    EXPECT_FALSE(confine::Armed());
}

}  // namespace
