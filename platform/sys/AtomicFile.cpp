/*
 * Replaces files atomically and reads regular files with a size limit. Data is written to a
 * temporary file in the same folder, synced, and then renamed over the target, so a reader sees
 * either the old contents or the new. Temporary names carry the process id and a counter, which
 * keeps writers from colliding. RemoveStaleTemporaries deletes the temporaries whose process no
 * longer exists.
 */
#include "platform/sys/AtomicFile.h"

#include "platform/sys/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// "a.txt" gives ".", "/a" gives "/", and "x/y/z" gives "x/y".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads errno, so every caller has to keep the errno of the call that failed until it reaches
// here.
bool Fail(std::string* error, const std::string& what)
{
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

}  // namespace

bool WriteFileAtomically(
    const std::string& path, std::string_view data, std::string* error, unsigned mode)
{
    // Shared by all threads, so two writes in one process never get the same temporary name.
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(path);
    // "/d/a.json" in process 123 gives "/d/.a.json.tmp-123-0". Staying in the same folder keeps
    // the rename within one file system.
    const std::string temp = folder + "/." + BaseOf(path) + ".tmp-" + std::to_string(::getpid()) +
        "-" + std::to_string(counter++);
    // O_EXCL fails instead of reusing a file that already exists. The mode given is still reduced
    // by the umask.
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return Fail(error, "Cannot write \"" + path + "\"");
    size_t done = 0;
    bool ok = true;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The data reaches the disk before the rename, so after a crash the name never points at an
    // unwritten file.
    if (ok && ::fsync(fd) != 0) ok = false;
    // close can change errno, so the error from the write or sync is saved first.
    int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(temp.c_str());
        errno = savedErrno;
        return Fail(error, "Cannot write \"" + path + "\"");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        ::unlink(temp.c_str());
        errno = savedErrno;
        return Fail(error, "Cannot replace \"" + path + "\"");
    }
    // Syncing the folder makes the rename itself durable. A failure here is ignored because the
    // file has already been replaced.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void RemoveStaleTemporaries(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const std::string prefix = std::string(".").append(BaseOf(path)).append(".tmp-");
    // A listing that fails partway leaves some leftovers for the next sweep: nothing else
    // is removed, so the failure needs no answer.
    VisitFolder(folder, [&](const dirent& e, int dirFd) {
        const std::string name = e.d_name;
        if (name.rfind(prefix, 0) != 0) return true;
        // strtol stops at the dash before the counter, so ".a.json.tmp-123-0" gives 123.
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Only ESRCH, meaning no such process, leads to removal; a process that exists but cannot
        // be signalled keeps its file. The current process is skipped because it may be writing
        // that file right now.
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH)
            ::unlinkat(dirFd, name.c_str(), 0);
        return true;
    });
}

bool ReadFileToString(const std::string& path, std::string& data, size_t maxBytes)
{
    data.clear();
    // Opening a pipe waits for a writer and opening a device may act on it: only a regular
    // file is opened, and without blocking in case another kind took its place meanwhile.
    auto notRegular = [](const struct stat& st) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    };
    struct stat st { };
    // stat follows links, so a link to a regular file is accepted.
    if (::stat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return notRegular(st);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // The descriptor is checked again, because the path may have been replaced between the stat
    // and the open.
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        const int e = errno;
        ::close(fd);
        if (known) return notRegular(st);
        errno = e;
        return false;
    }
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            data.append(buf, static_cast<size_t>(n));
            // Checked after each read: with a limit of 10000, a 16384-byte file fails on the
            // second read of 8192.
            if (data.size() > maxBytes) {
                ::close(fd);
                data.clear();
                // The partial data is cleared and EFBIG is set, so the caller never gets a
                // truncated file.
                errno = EFBIG;
                return false;
            }
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}
