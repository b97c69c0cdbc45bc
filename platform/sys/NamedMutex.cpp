/*
 * Implements the named mutex as a flock on a per-name file in the private runtime folder. The
 * constructor escapes the name into a file name, opens or creates the file, and probes with a
 * non-blocking exclusive lock to learn whether another holder exists. It then holds a shared lock
 * until the destructor closes the descriptor.
 */
#include "platform/sys/NamedMutex.h"

#include "platform/core/StrUtils.h"
#include "platform/sys/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Keeps letters, digits, '.', '-' and '_', and writes every other byte as '%' and two hex digits,
// so '/' can never reach the path.
std::string SafeName(const std::string& name)
{
    std::string out;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += IntToHex(c, 2);
        }
    }
    return out;
}

int LockRetrying(int fd, int op)
{
    int rc;
    do {
        // Retries only when a signal interrupts the call; any other failure is returned.
        rc = ::flock(fd, op);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

}  // namespace

TNamedMutex::TNamedMutex(const std::string& name)
{
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty()) return;
    path_ = folder + "/kestrun-mutex-" + SafeName(name) + ".lock";
    // O_NOFOLLOW refuses a link planted at the lock's name; O_CLOEXEC keeps child programs from
    // inheriting the lock.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    // Every holder keeps a shared lock; an exclusive one is possible only for the first.
    if (LockRetrying(fd_, LOCK_EX | LOCK_NB) == 0) {
        alreadyExisted_ = false;
        // Converting the exclusive lock to shared lets later openers see a holder without being
        // blocked by it.
        LockRetrying(fd_, LOCK_SH);
    } else {
        alreadyExisted_ = true;
        LockRetrying(fd_, LOCK_SH);
    }
}

TNamedMutex::~TNamedMutex()
{
    // Closing the descriptor drops the flock; the file itself is left in place.
    if (fd_ >= 0) ::close(fd_);
}
