#include "platform/sys/testing/InjectedFaults.h"

#include <dirent.h>
#include <fcntl.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

// Device and inode together name one file, whatever path or descriptor reached it.
struct TIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const TIdentity&) const = default;
};

// Follows links, so a path through a link watches what it leads to.
std::optional<TIdentity> IdentityOfPath(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return TIdentity{st.st_dev, st.st_ino};
}

// The entry itself, a link not followed.
std::optional<TIdentity> IdentityOfEntry(const std::string& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return TIdentity{st.st_dev, st.st_ino};
}

std::optional<TIdentity> IdentityOfFd(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return TIdentity{st.st_dev, st.st_ino};
}

// Times is how many more listings are still to fail; each listing that begins on the folder claims
// one.
struct TListingFault {
    TIdentity Folder;
    size_t AfterNames = 0;
    int Error = EIO;
    int Times = 0;
};

// An Action is cleared once it has run, so at most one read ever runs it.
struct TReadFault {
    TIdentity File;
    off_t FailFrom = -1;  // >= 0: reads at or beyond this offset fail
    int Error = EIO;
    std::function<void()> Action;  // run once, before the first read at or beyond ActionFrom
    off_t ActionFrom = 0;
};

// A listing of an armed folder under way: the fault it was dealt, and how far it got.
struct TListingUnderWay {
    // Names counts the names returned so far, "." and ".." left out.
    size_t Names = 0;
    size_t AfterNames = 0;
    int Error = EIO;
    bool Failed = false;
};

// A link whose next read, or an entry whose next look, runs an action just after it; the
// first `Skip` calls that meet it are let go.
struct TAfterFault {
    TIdentity Entry;
    std::function<void()> Action;
    // Lowered each time a call meets the entry; the action runs on the first meeting that finds it
    // at zero or below.
    int Skip = 0;
};

// One slot per kind of fault. Each flag is read without the lock as a quick check, and the slot is
// checked again under the lock.
struct TState {
    std::mutex Lock;
    std::optional<TAfterFault> Look;  // an entry whose next look runs an action
    std::atomic<bool> LookArmed{false};
    std::optional<TListingFault> Listing;
    std::optional<TReadFault> Read;
    std::optional<TAfterFault> LinkRead;
    std::atomic<bool> LinkArmed{false};
    std::optional<TAfterFault> DataSearch;  // a file whose next search for data runs an action
    std::atomic<bool> DataSearchArmed{false};
    // Stays set after the action has run, until Clear, so reads of any file keep checking
    // identity.
    std::atomic<bool> ReadArmed{false};  // spares every other read the lock
    // Keyed by the DIR pointer, and erased in closedir so a later listing handed the same pointer
    // starts fresh.
    std::map<DIR*, TListingUnderWay> UnderWay;
    int Dealt = 0;
};

TState& State()
{
    static TState* state = new TState;  // outlives every static that might list a folder
    return *state;
}

template <typename F> F Next(const char* name)
{
    // Next finds the C library's own definition after this one; with none there is nothing to pass
    // a call to, so the process stops.
    void* f = ::dlsym(RTLD_NEXT, name);
    if (!f) std::abort();
    return reinterpret_cast<F>(f);
}

bool IsDots(const char* name)
{
    // Only "." and ".." count; ".a" and "..." do not.
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

// Applies an armed read fault before a read at `offset` on `fd`; false (errno set) when
// the read is to fail.
bool BeforeRead(int fd, off_t offset)
{
    TState& s = State();
    if (!s.ReadArmed.load(std::memory_order_relaxed)) return true;
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        if (!s.Read) return true;
        // Each read of an armed process pays for an fstat; a descriptor that cannot be looked at
        // goes through.
        const std::optional<TIdentity> id = IdentityOfFd(fd);
        if (!id || !(*id == s.Read->File)) return true;
        if (s.Read->Action && offset >= s.Read->ActionFrom) {
            action = std::move(s.Read->Action);
            // A moved-from std::function is left in an unspecified state, so it is emptied
            // explicitly to keep the action to one run.
            s.Read->Action = nullptr;
            ++s.Dealt;
        }
        if (s.Read->FailFrom >= 0 && offset >= s.Read->FailFrom) {
            ++s.Dealt;
            errno = s.Read->Error;
            return false;
        }
    }
    // Unlocked: the action may read files itself.
    if (action) action();
    return true;
}

}  // namespace

namespace faults {

void FailListing(const std::string& folder, size_t afterNames, int error, int times)
{
    // Resolved now, so a folder later moved or reached by another name is still matched.
    const std::optional<TIdentity> id = IdentityOfPath(folder);
    if (!id) throw std::runtime_error("no folder to fail: " + folder);
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Listing = TListingFault{*id, afterNames, error, times};
}

void ShrinkOnFirstRead(const std::string& file, off_t size)
{
    BeforeFirstRead(file, [file, size] {
        // The test cannot go on with a file of the wrong size, so a failed truncate stops the
        // process.
        if (::truncate(file.c_str(), size) != 0) std::abort();
    });
}

void BeforeFirstRead(const std::string& file, std::function<void()> action)
{
    BeforeReadFrom(file, 0, std::move(action));
}

void BeforeReadFrom(const std::string& file, off_t offset, std::function<void()> action)
{
    const std::optional<TIdentity> id = IdentityOfPath(file);
    if (!id) throw std::runtime_error("no file to watch: " + file);
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Replaces any read fault, a FailReadsFrom one included; FailFrom -1 means no read fails.
    s.Read = TReadFault{*id, -1, EIO, std::move(action), offset};
    s.ReadArmed = true;
}

void AfterLinkRead(const std::string& link, std::function<void()> action)
{
    const std::optional<TIdentity> id = IdentityOfEntry(link);
    if (!id) throw std::runtime_error("no link to watch: " + link);
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.LinkRead = TAfterFault{*id, std::move(action)};
    s.LinkArmed = true;
}

void AfterLook(const std::string& entry, std::function<void()> action, int looksBefore)
{
    const std::optional<TIdentity> id = IdentityOfEntry(entry);
    if (!id) throw std::runtime_error("no entry to watch: " + entry);
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // With looksBefore 2, Skip goes 2 to 1, then 1 to 0, and the third look at the entry runs the
    // action.
    s.Look = TAfterFault{*id, std::move(action), looksBefore};
    s.LookArmed = true;
}

void AfterDataSearch(const std::string& file, std::function<void()> action)
{
    const std::optional<TIdentity> id = IdentityOfPath(file);
    if (!id) throw std::runtime_error("no file to watch: " + file);
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.DataSearch = TAfterFault{*id, std::move(action)};
    s.DataSearchArmed = true;
}

void FailReadsFrom(const std::string& file, off_t offset, int error)
{
    const std::optional<TIdentity> id = IdentityOfPath(file);
    if (!id) throw std::runtime_error("no file to fail: " + file);
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // No action, so only the failure is dealt.
    s.Read = TReadFault{*id, offset, error, nullptr};
    s.ReadArmed = true;
}

int Dealt()
{
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    return s.Dealt;
}

void Clear()
{
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Listing.reset();
    s.Read.reset();
    s.ReadArmed = false;
    s.LinkRead.reset();
    s.LinkArmed = false;
    s.Look.reset();
    s.LookArmed = false;
    s.DataSearch.reset();
    s.DataSearchArmed = false;
    // Listings already under way stop failing.
    s.UnderWay.clear();
    s.Dealt = 0;
}

}  // namespace faults

namespace {

// Runs the action of `fault`, armed as `armed`, when `matches` says this call met it; the
// action runs unlocked, for it may touch the file system itself. errno is kept.
void RunOnce(std::optional<TAfterFault>& fault, std::atomic<bool>& armed,
    const std::function<bool(const TIdentity&)>& matches)
{
    TState& s = State();
    if (!armed.load(std::memory_order_relaxed)) return;
    // errno is saved because the matcher and the action both make calls of their own that may
    // change it.
    const int e = errno;
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        // Skip is lowered only on a match, and the comparison uses its value from before the
        // decrement.
        if (fault && matches(fault->Entry) && fault->Skip-- <= 0) {
            action = std::move(fault->Action);
            fault.reset();
            // Cleared under the lock, so unarmed calls skip the lock from then on.
            armed = false;
            ++s.Dealt;
        }
    }
    if (action) action();
    errno = e;
}

void AfterLinkRead(int dirfd, const char* path)
{
    TState& s = State();
    RunOnce(s.LinkRead, s.LinkArmed, [dirfd, path](const TIdentity& link) {
        struct stat st { };
        static const auto look = Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
        return look(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            TIdentity{st.st_dev, st.st_ino} == link;
    });
}

void AfterLook(const TIdentity& seen)
{
    TState& s = State();
    RunOnce(s.Look, s.LookArmed, [seen](const TIdentity& entry) { return seen == entry; });
}

void AfterDataSearch(int fd)
{
    TState& s = State();
    // An fd that cannot be looked at gives nullopt, which equals no identity.
    RunOnce(s.DataSearch, s.DataSearchArmed,
        [fd](const TIdentity& file) { return IdentityOfFd(fd) == file; });
}

}  // namespace

// The stand-ins. They keep the C library's contracts, so code that does not check errors
// behaves as it would on a real failing disk.
extern "C" {

struct dirent* readdir(DIR* d)
{
    static const auto real = Next<struct dirent* (*)(DIR*)>("readdir");
    TState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        auto it = s.UnderWay.find(d);
        // Only the first readdir of a DIR on the folder claims a listing; later calls find it
        // under way.
        if (it == s.UnderWay.end() && s.Listing && s.Listing->Times > 0) {
            const std::optional<TIdentity> id = IdentityOfFd(::dirfd(d));
            if (id && *id == s.Listing->Folder) {
                it = s.UnderWay
                         .emplace(d, TListingUnderWay{0, s.Listing->AfterNames, s.Listing->Error})
                         .first;
                --s.Listing->Times;
            }
        }
        // With afterNames 0 the first call fails. Every later call fails the same way, but Dealt
        // counts the listing once.
        if (it != s.UnderWay.end() && it->second.Names >= it->second.AfterNames) {
            if (!it->second.Failed) ++s.Dealt;
            it->second.Failed = true;
            errno = it->second.Error;
            return nullptr;
        }
    }
    // Called outside the lock, as the C library may take locks of its own.
    struct dirent* e = real(d);
    if (e && !IsDots(e->d_name)) {
        std::lock_guard<std::mutex> lock(s.Lock);
        auto it = s.UnderWay.find(d);
        // Counted after the name is returned: with afterNames 2, two names come back and the third
        // call fails.
        if (it != s.UnderWay.end()) ++it->second.Names;
    }
    return e;
}

int closedir(DIR* d)
{
    static const auto real = Next<int (*)(DIR*)>("closedir");
    {
        TState& s = State();
        std::lock_guard<std::mutex> lock(s.Lock);
        // Erased before the real close, so a DIR allocated later at the same address is not taken
        // for this listing.
        s.UnderWay.erase(d);
    }
    return real(d);
}

ssize_t pread(int fd, void* buf, size_t count, off_t offset)
{
    static const auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    if (!BeforeRead(fd, offset)) return -1;
    return real(fd, buf, count, offset);
}

ssize_t read(int fd, void* buf, size_t count)
{
    static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
    // Only a file that is armed pays for the position.
    if (State().ReadArmed.load(std::memory_order_relaxed)) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= 0 && !BeforeRead(fd, at)) return -1;
    }
    return real(fd, buf, count);
}

ssize_t readlink(const char* path, char* buf, size_t size)
{
    static const auto real = Next<ssize_t (*)(const char*, char*, size_t)>("readlink");
    const ssize_t n = real(path, buf, size);
    // Runs whether or not the read succeeded; the result, and errno through RunOnce, are returned
    // as the C library left them.
    AfterLinkRead(AT_FDCWD, path);
    return n;
}

ssize_t readlinkat(int dirfd, const char* path, char* buf, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, const char*, char*, size_t)>("readlinkat");
    const ssize_t n = real(dirfd, path, buf, size);
    AfterLinkRead(dirfd, path);
    return n;
}

int fstatat(int dirfd, const char* path, struct stat* st, int flags)
{
    static const auto real = Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
    const int r = real(dirfd, path, st, flags);
    // Only a successful look that does not follow links counts, for that is what sees the entry
    // itself.
    if (r == 0 && (flags & AT_SYMLINK_NOFOLLOW)) AfterLook(TIdentity{st->st_dev, st->st_ino});
    return r;
}

int fstatat64(int dirfd, const char* path, struct stat64* st, int flags)
{
    static const auto real = Next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
    const int r = real(dirfd, path, st, flags);
    if (r == 0 && (flags & AT_SYMLINK_NOFOLLOW)) AfterLook(TIdentity{st->st_dev, st->st_ino});
    return r;
}

off_t lseek(int fd, off_t offset, int whence)
{
    static const auto real = Next<off_t (*)(int, off_t, int)>("lseek");
    const off_t r = real(fd, offset, whence);
    // Runs on success and on failure alike, so a file of holes only, which ends the search with
    // ENXIO, still deals the fault.
    if (whence == SEEK_DATA) AfterDataSearch(fd);
    return r;
}

off64_t lseek64(int fd, off64_t offset, int whence)
{
    static const auto real = Next<off64_t (*)(int, off64_t, int)>("lseek64");
    const off64_t r = real(fd, offset, whence);
    if (whence == SEEK_DATA) AfterDataSearch(fd);
    return r;
}

}  // extern "C"
