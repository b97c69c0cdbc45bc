#pragma once
// A read-only machine around a scratch folder, for programs that run code on input they
// do not choose (fuzz targets, their replays, benchmarks) and for tests that show what
// the code does where nothing can be made. Linked into a program, this stands in for the
// C library's calls that change the file system, for the whole process: the program's own
// code and the libraries it uses. Unarmed, every call goes straight through. Armed, a
// change inside an allowed place goes through; any other fails with EROFS, as on a
// read-only file system, so the code under test meets the failure it would meet there.
//
// What is checked, and where:
// - A name made, replaced or removed (open, creat and fopen that create; the temporary
//   file and folder makers; mkdir, mknod, mkfifo, link, symlink, rename, unlink, rmdir,
//   remove; bind of a Unix socket; shm_open and sem_open that create, shm_unlink and
//   sem_unlink, whose names are files of /dev/shm, a semaphore's after "sem."): the folder
//   that holds the name, resolved through links, so no relative path, "..", or link on the
//   way leads out.
// - A file changed by name (opened for writing or truncating, by setmntent, shm_open and
//   sem_open too; truncate, chmod, chown, the utime calls, extended attributes) or given a
//   new name (link): the file, its last link followed where the call follows it; one opened
//   for writing by handle, where it lives. A file is inside only when every name it has
//   is: one with more hard links than the allowed places hold may have a name outside, and
//   is changed through none of them; so no hard link leads out either.
// - Login records (updwtmp, updwtmpx, logwtmp, pututline, pututxline, login, logout): the
//   file they are written to, as a file opened for writing. pututline's is judged by the
//   name utmpname or utmpxname gave last (or login and logout, which may name the system's
//   own), when it writes. The system's own (/var/run/utmp, /var/log/wtmp) are judged with
//   their "x" twins, which the C library writes instead when they exist.
// - A file changed through a descriptor (fchmod, fchown, futimens, futimes, ftruncate,
//   fallocate, posix_fallocate, fsetxattr, fremovexattr, and the calls that take a
//   descriptor in place of a path): where the descriptor's file lives, as the kernel names
//   it, by the same rule, however and whenever the descriptor was opened. A pipe, a
//   socket or a file that no name leads to is in no folder and goes through.
// - A file reached by name through a link of /proc in last place (/proc/<pid>/fd/N,
//   /proc/self/fd/N, /proc/thread-self/fd/N, /dev/fd/N, /dev/stdout...): by the same rule
//   as its descriptor, for such a link names where the file was opened, a name since
//   removed perhaps, and not where it is.
// Not stood in for: bytes written through a descriptor (write, pwrite, their vector and
// copying kin, shared mappings, a semaphore's or a shared memory object's too). A
// descriptor takes them only if it was opened for writing, which armed is allowed inside
// only; one opened before arming (the program's own log, a standard stream sent to a file)
// keeps taking them. Nor calls made straight to the kernel (syscall), nor the programs the
// process starts. Nor the C library's calls not named here that change files through
// inner calls of its own (lckpwdf makes /etc/.pwd.lock; __setmntent is setmntent by
// another name), nor ioctl (a file's flags, clones of its blocks), nor message queues
// (mq_open, mq_unlink), nor mounts and the other calls only a privileged process makes
// (mount, umount, swapon, acct, quotactl).
// Reading is never refused, nor opening a device or a file of /proc for writing.

#include <functional>
#include <string>

namespace confine {

// Allows changes inside `path` (a folder and everything below it, or a single file), from
// now on, and returns it as resolved. Throws when the folder holding it cannot be resolved.
std::string Allow(const std::string& path);

// Forgets one allowed place, as Allow returned it; others stay.
void Forget(const std::string& place);

// Allows new files in `folder` whose names `matches` accepts: a tool's own reports, such as
// a fuzzer's crashing inputs, which it writes whenever it needs to. Any refusal of a file
// in such a folder is reported on stderr, so that a report never goes missing unsaid.
void AllowNewFiles(const std::string& folder, std::function<bool(const std::string&)> matches);

// Forgets every allowed place and folder of reports: an armed process may then change
// nothing.
void ForgetAllowed();

// Arms or disarms the stand-ins for the whole process.
void Arm(bool armed);
bool Armed();

// Changes refused since the start. The first one is also reported on stderr, so that a
// program that should have made none shows it.
int Refused();

// Armed for its life, and back to what it was after.
class TScope {
public:
    TScope() : was_(Armed()) { Arm(true); }
    ~TScope() { Arm(was_); }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

private:
    bool was_;
};

}  // namespace confine
