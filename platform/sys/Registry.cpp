/*
 * Keeps a Windows-style registry as text files under XdgConfigHome(), one folder per root. Each
 * file is named from a key's first UnitDepth parts and parsed into a Hive by RegistryFormat. Reads
 * go through a cache keyed by file path and checked against the file's stamp, so a file changed by
 * another process is read again. Outside a batch, each write is committed at once under a folder
 * lock by re-reading the file, applying the operation and writing atomically. Inside a
 * TRegistryBatch, writes queue per file with a view that shows them to this process, and are
 * committed when the outermost batch ends. TRegistry and TRegIniFile resolve key paths and map
 * value types onto RegistryStore.
 */
#include "platform/sys/Registry.h"

#include "platform/core/StrUtils.h"
#include "platform/core/StringList.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileAssociation.h"
#include "platform/sys/FolderListing.h"
#include "platform/sys/Paths.h"
#include "platform/sys/RegistryFormat.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace {

using namespace RegistryFormat;

// No settings file comes near this; a larger one is not ours to read or to replace.
constexpr size_t kMaxFileBytes = 4u << 20;

// Only these three roots are accepted. Any other value raises, which is why callers also use this
// function purely to validate a root.
std::string RootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    default:
        throw ERegistryException("Invalid root key " + IntToHex(root, 8));
    }
}

// A safe, case-folded file name for a key: letters, digits, blank, '-', '_' and '.'
// (not leading) stay; everything else, '\' included, becomes %XX.
std::string FileNameForUnit(const std::string& unit)
{
    // Example: "Software\Foo.Bar" becomes "software%5cfoo.bar.reg". Case folding puts keys that
    // differ only in case into one file. A leading '.' is escaped, so no key file starts with '.',
    // the prefix that RootFiles skips and that the ".lock" file uses.
    std::string name;
    for (size_t i = 0; i < unit.size(); ++i) {
        const auto c = static_cast<unsigned char>(unit[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
            c == '-' || c == '_' || (c == '.' && i > 0);
        if (c >= 'A' && c <= 'Z') {
            name += static_cast<char>(c - 'A' + 'a');
        } else if (plain) {
            name += static_cast<char>(c);
        } else {
            name += '%';
            name += LowerCase(IntToHex(c, 2));
        }
    }
    // Example: a 200-character name keeps its first 160 characters, then "~" and 16 hex digits,
    // which gives 177 characters before ".reg".
    if (name.size() > 180) {
        // Keep names within file-system limits; the hash keeps long names apart.
        uint64_t h = 1469598103934665603ull;
        // The hash covers the whole folded name, so two names that share their first 160
        // characters still get different files.
        for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        name = name.substr(0, 160) + "~" + IntToHex(h, 16);
    }
    return name + ".reg";
}

// ---------------------------------------------------------------- files

// Only a name that leads nowhere is a missing file. Any other failure (a folder that
// cannot be entered, a loop of links, a name too long) may hide settings: the file is
// unseen, not missing.
bool Missing(int error) { return error == ENOENT || error == ENOTDIR; }

// A file's identity as stat sees it. Equal stamps let the cached parse be reused. Device and inode
// catch a file replaced under the same name, and size and nanosecond mtime catch edits in place.
struct FileStamp {
    bool exists = false;
    int unseen = 0;  // why the file could not be looked at; 0 when it exists or is missing
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// A missing file gives exists false and unseen 0. Any other stat failure is kept in unseen. A name
// held by something other than a regular file gives EISDIR or EINVAL.
FileStamp Stamp(const std::string& path)
{
    FileStamp s;
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0) {
        if (!Missing(errno)) s.unseen = errno;
        return s;
    }
    if (!S_ISREG(st.st_mode)) {
        // Something else holds the name: not ours to read, nor to replace.
        s.unseen = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return s;
    }
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

// Reads errno when called. Callers whose error came from elsewhere set errno first, as LoadHive
// does with stamp.unseen.
[[noreturn]] void ThrowSystem(const std::string& what)
{
    throw ERegistryException(what + ": " + std::strerror(errno));
}

// Makes an unlink in the folder durable. A folder that cannot be opened is skipped without an
// error.
void FsyncFolder(const std::string& folder)
{
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

// Paths built by FileForKey always hold a '/', so this yields their folder.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// ---------------------------------------------------------------- the store

using Op = std::function<void(Hive&)>;

// The writes queued for one file during a batch. The root is kept so that FlushPending knows
// whether to export file associations.
struct Pending {
    HKEY root = 0;
    std::vector<Op> ops;
    // The file with ops applied, as of the file's stamp viewBase.
    std::optional<Hive> view;
    // When the file's stamp no longer matches this one, another writer has changed the file, so
    // ViewHive rebuilds the view from disk plus every queued op.
    FileStamp viewBase;
};

struct CacheEntry {
    FileStamp stamp;
    Hive hive;
};

// Recursive, because ~TRegistryBatch holds it while FlushPending takes it again. It guards the
// cache, the pending map and the batch depth.
std::recursive_mutex g_mutex;
std::map<std::string, CacheEntry> g_cache;
std::map<std::string, Pending> g_pending;
// Nesting count of open batches in this process, across all threads. While it is above zero,
// writes queue instead of committing.
int g_batchDepth = 0;

// Lets a missing or unreadable file be returned by reference like a cached hive.
const Hive& EmptyHive()
{
    static const Hive empty;
    return empty;
}

// With strict, a file that cannot be read, or not even looked at, raises instead of
// reading as empty, so that a write never replaces settings it could not see. The answer is the
// cached hive itself: valid until the next change of the store.
const Hive& LoadHive(const std::string& path, bool strict = false)
{
    const FileStamp stamp = Stamp(path);
    if (!stamp.exists) {
        // Drops any parse of a file that is now gone, so it cannot come back if an unrelated file
        // later takes the name.
        g_cache.erase(path);
        if (strict && stamp.unseen != 0) {
            errno = stamp.unseen;
            ThrowSystem("Cannot read the registry file \"" + path + "\"");
        }
        return EmptyHive();  // unseen reads as empty, like a missing key
    }
    auto it = g_cache.find(path);
    // The stamp is taken before the read. A change in between leaves an old stamp on new text,
    // which simply mismatches on the next load and is read again.
    if (it != g_cache.end() && it->second.stamp == stamp) return it->second.hive;
    std::string text;
    // Fails for a file above kMaxFileBytes (4 MiB) as well as on read errors.
    if (!ReadFileToString(path, text, kMaxFileBytes)) {
        if (strict) ThrowSystem("Cannot read the registry file \"" + path + "\"");
        g_cache.erase(path);
        return EmptyHive();  // unreadable reads as empty, like a missing key
    }
    CacheEntry& entry = g_cache[path];
    entry = CacheEntry{stamp, Parse(text)};
    return entry.hive;
}

// The file as this process sees it: on disk, plus writes waiting in a batch. Without
// pending writes this is the cache itself; with them, a view kept with the pending
// writes and rebuilt only when the file under it changed. Strict as LoadHive.
const Hive& ViewHive(const std::string& path, bool strict = false)
{
    const Hive& disk = LoadHive(path, strict);
    auto it = g_pending.find(path);
    if (it == g_pending.end()) return disk;
    Pending& p = it->second;
    const FileStamp stamp = Stamp(path);
    // The view is built on the first read in a batch and again whenever the file changes on disk.
    // Between rebuilds, Mutate applies new ops to it directly.
    if (!p.view || !(p.viewBase == stamp)) {
        p.view = disk;
        for (const Op& op : p.ops) op(*p.view);
        p.viewBase = stamp;
    }
    return *p.view;
}

// An exclusive flock on the root folder's ".lock" file, held for a whole read-modify-write so that
// commits from different processes never interleave. Closing the descriptor releases the lock.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
    {
        fd_ = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) ThrowSystem("Cannot lock the registry folder \"" + folder + "\"");
        // Retries only after an interruption by a signal. Any other failure closes the descriptor
        // and raises.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                ThrowSystem("Cannot lock the registry folder \"" + folder + "\"");
            }
        }
    }
    ~FolderLock() { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

void CommitOps(const std::string& path, const std::vector<Op>& ops)
{
    const std::string folder = FolderOf(path);
    // The folder is created with mode 0700, so only the owner can reach the settings.
    if (!ForceDirectories(folder, 0700))
        ThrowSystem("Cannot create the registry folder \"" + folder + "\"");
    {
        FolderLock lock(folder);
        // Strict, so a file that cannot be read raises here. Otherwise it would be replaced by a
        // file holding only the new ops.
        Hive hive = LoadHive(path, true);  // a copy: the cache changes only once written
        for (const Op& op : ops) op(hive);
        RemoveStaleTemporaries(path);
        // A hive with no keys left removes its file instead of writing an empty one. A file that
        // is already gone is not an error.
        if (hive.keys.empty()) {
            g_cache.erase(path);
            if (::unlink(path.c_str()) == 0)
                FsyncFolder(folder);
            else if (!Missing(errno))
                ThrowSystem("Cannot remove the registry file \"" + path + "\"");
        } else {
            std::string error;
            if (!WriteFileAtomically(path, Serialize(hive), &error))
                throw ERegistryException(error);
            // Caches the written hive with the new stamp, so the next read does not parse the file
            // again.
            g_cache[path] = CacheEntry{Stamp(path), std::move(hive)};
        }
    }
}

// Only changes under HKEY_CLASSES_ROOT trigger an export.
void AfterCommit(HKEY root)
{
    if (root != HKEY_CLASSES_ROOT) return;
    // The store holds the truth; a failed export is reported by ExportFileAssociations
    // to callers who ask, and never undoes the write.
    try {
        ExportFileAssociations();
    } catch (...) { }
}

// In a batch the op is queued, and it is applied to the view only when one already exists.
// Otherwise ViewHive later builds the view by replaying every queued op. Outside a batch the op is
// committed at once.
void Mutate(HKEY root, const std::string& path, Op op)
{
    std::lock_guard lock(g_mutex);
    if (g_batchDepth > 0) {
        Pending& p = g_pending[path];
        p.root = root;
        if (p.view) op(*p.view);
        p.ops.push_back(std::move(op));
        return;
    }
    CommitOps(path, {op});
    AfterCommit(root);
}

// The queue is swapped out first, so each op is tried at most once and stale views vanish even
// when a commit fails. Each file commits on its own. For example, if the second of three files
// fails, the other two are still written and the second file's error is raised afterwards.
// Association files are exported once.
void FlushPending()
{
    std::lock_guard lock(g_mutex);
    std::map<std::string, Pending> pending;
    pending.swap(g_pending);
    bool classesRoot = false;
    std::string firstError;
    for (auto& [path, p] : pending) {
        try {
            CommitOps(path, p.ops);
        } catch (const ERegistryException& e) {
            if (firstError.empty()) firstError = e.Message;
        }
        classesRoot = classesRoot || p.root == HKEY_CLASSES_ROOT;
    }
    if (classesRoot) AfterCommit(HKEY_CLASSES_ROOT);
    if (!firstError.empty()) throw ERegistryException(firstError);
}

// The file holding a key is named by its first UnitDepth(parts) parts only, so deeper keys share
// their ancestor's file.
std::string FileForKey(HKEY root, const std::vector<std::string>& parts)
{
    return RegistryStore::RootFolder(root) + "/" +
        FileNameForUnit(JoinKey(parts, UnitDepth(parts)));
}

// Every file of a root (for keys above the file level). A file the listing did not reach
// reads as empty, as an unreadable file does; with strict (a change that must reach every
// file) a listing that fails, at once or partway, raises instead.
std::vector<std::string> RootFiles(HKEY root, bool strict = false)
{
    std::vector<std::string> files;
    const std::string folder = RegistryStore::RootFolder(root);
    const TFolderListing listing = ListFolder(folder);
    // A root folder that does not exist yet is not an error even in strict mode, because it simply
    // holds no files.
    if (strict && !listing.Whole() && !Missing(listing.Error)) {
        errno = listing.Error;
        ThrowSystem("Cannot list the registry folder \"" + folder + "\"");
    }
    for (const TFolderEntry& e : listing.Entries) {
        const std::string& name = e.Name;
        // Skips dot names such as ".lock" and anything that is not at least one character plus
        // ".reg".
        if (name.empty() || name[0] == '.' || name.size() < 5 ||
            name.substr(name.size() - 4) != ".reg")
            continue;
        files.push_back(folder + "/" + name);
    }
    // Adds files that exist so far only as queued batch writes, so keys created in the batch are
    // found.
    for (const auto& [path, p] : g_pending)
        if (p.root == root && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    // Sorted so that scans and commits across files run in a fixed order.
    std::sort(files.begin(), files.end());
    return files;
}

void CheckKey(const std::string& key)
{
    if (!ValidKey(key)) throw ERegistryException("Invalid registry key name");
}

}  // namespace

// ---------------------------------------------------------------- RegistryStore

namespace RegistryStore {

std::string RootFolder(HKEY root)
{
    return JoinPath(XdgConfigHome(), "kestrun/registry/" + RootName(root));
}

// The empty key is the root, which always exists. A key at or below file level is looked up in its
// own file. A key above that level is searched for in every file of the root. A lone "Software"
// key is the exception: it may have a file of its own and also be the parent of other files' keys,
// so a miss in its own file falls through to the full scan. Unreadable files read as empty here.
bool KeyExists(HKEY root, const std::string& key)
{
    if (!ValidKey(key)) return false;
    std::lock_guard lock(g_mutex);
    const auto parts = SplitKey(key);
    if (parts.empty()) return true;
    const std::string path = JoinKey(parts, parts.size());
    if (parts.size() >= UnitDepth(parts)) {
        if (ViewHive(FileForKey(root, parts)).AnyAtOrBelow(path)) return true;
        if (parts.size() > 1 || !SameText(parts[0], "Software")) return false;
    }
    for (const auto& file : RootFiles(root))
        if (ViewHive(file).AnyAtOrBelow(path)) return true;
    return false;
}

void CreateKey(HKEY root, const std::string& key)
{
    CheckKey(key);
    const auto parts = SplitKey(key);
    if (parts.empty()) return;
    const std::string path = JoinKey(parts, parts.size());
    // EnsureWithParents lets every ancestor within the file exist as well.
    Mutate(root, FileForKey(root, parts), [path](Hive& h) { h.EnsureWithParents(path); });
}

// Collects the files that may hold the key under the lock and checks presence strictly there. It
// then queues or commits an erase for each file, and Mutate takes the lock again. Keys above file
// level, and a lone "Software", reach every file of the root.
bool DeleteKey(HKEY root, const std::string& key)
{
    if (!ValidKey(key)) return false;
    const auto parts = SplitKey(key);
    if (parts.empty()) return false;  // the root itself cannot go
    const std::string path = JoinKey(parts, parts.size());
    std::vector<std::string> files;
    {
        std::lock_guard lock(g_mutex);
        if (parts.size() >= UnitDepth(parts) &&
            !(parts.size() == 1 && SameText(parts[0], "Software"))) {
            files.push_back(FileForKey(root, parts));
        } else {
            files = RootFiles(root, true);
        }
        // Whether the key is there is read as strictly as it is removed: a listing or a
        // file that cannot be read raises, and never passes the key off as missing.
        if (std::none_of(files.begin(), files.end(), [&path](const std::string& file) {
                return ViewHive(file, true).AnyAtOrBelow(path);
            }))
            return false;
    }
    const auto erase = [path](Hive& h) { h.EraseAtOrBelow(path); };
    for (const auto& file : files) Mutate(root, file, erase);
    return true;
}

// Not strict: a file that cannot be read gives no value instead of raising.
std::optional<TRegValue> ReadValue(HKEY root, const std::string& key, const std::string& name)
{
    if (!ValidKey(key)) return std::nullopt;
    const auto parts = SplitKey(key);
    if (parts.empty()) return std::nullopt;  // the roots hold no values of their own here
    std::lock_guard lock(g_mutex);
    const KeyData* k = ViewHive(FileForKey(root, parts)).Find(JoinKey(parts, parts.size()));
    if (!k) return std::nullopt;
    if (const TRegValue* v = k->Get(name)) return *v;
    return std::nullopt;
}

// A write to the root itself raises, because the root holds no values here.
void WriteValue(HKEY root, const std::string& key, const std::string& name, const TRegValue& value)
{
    CheckKey(key);
    const auto parts = SplitKey(key);
    if (parts.empty()) throw ERegistryException("Failed to set data for '" + name + "'");
    const std::string path = JoinKey(parts, parts.size());
    Mutate(root, FileForKey(root, parts),
        [path, name, value](Hive& h) { h.SetValue(path, name, value); });
}

bool DeleteValue(HKEY root, const std::string& key, const std::string& name)
{
    if (!ValidKey(key)) return false;
    const auto parts = SplitKey(key);
    if (parts.empty()) return false;
    const std::string path = JoinKey(parts, parts.size());
    const std::string file = FileForKey(root, parts);
    {
        std::lock_guard lock(g_mutex);
        // Read as strictly as DeleteKey reads: an unreadable file raises.
        const KeyData* k = ViewHive(file, true).Find(path);
        if (!k || !k->Get(name)) return false;
    }
    // The op checks for the key again, because it may run later in a batch, after the key has
    // gone.
    Mutate(root, file, [path, name](Hive& h) {
        if (KeyData* k = h.Find(path)) k->Erase(name);
    });
    return true;
}

std::vector<std::string> ValueNames(HKEY root, const std::string& key)
{
    std::vector<std::string> names;
    if (!ValidKey(key)) return names;
    const auto parts = SplitKey(key);
    if (parts.empty()) return names;
    std::lock_guard lock(g_mutex);
    if (const KeyData* k = ViewHive(FileForKey(root, parts)).Find(JoinKey(parts, parts.size())))
        for (const auto& nv : k->values) names.push_back(nv.first);
    return names;
}

// Takes the part right below the key from every key at or below it and keeps the first spelling of
// names that differ only in case. For example, under Software, the keys Software\A\B and
// Software\a give only "A". The empty key lists the root's top-level keys across all files.
std::vector<std::string> SubKeyNames(HKEY root, const std::string& key)
{
    std::vector<std::string> names;
    if (!ValidKey(key)) return names;
    const auto parts = SplitKey(key);
    const std::string path = JoinKey(parts, parts.size());
    std::lock_guard lock(g_mutex);
    std::vector<std::string> files;
    if (!parts.empty() && parts.size() >= UnitDepth(parts) &&
        !(parts.size() == 1 && SameText(parts[0], "Software"))) {
        files.push_back(FileForKey(root, parts));
    } else {
        files = RootFiles(root);
    }
    const size_t depth = parts.size();
    for (const auto& file : files) {
        for (const auto& k : ViewHive(file).keys) {
            if (!IsSameOrBelow(k.path, path)) continue;
            const auto kp = SplitKey(k.path);
            if (kp.size() <= depth) continue;
            const std::string& child = kp[depth];
            if (std::none_of(names.begin(), names.end(),
                    [&](const std::string& n) { return SameText(n, child); }))
                names.push_back(child);
        }
    }
    return names;
}

// Returns the name of a copy of a damaged file, or an empty string when the file is missing or
// parses whole. The file counts as damaged when it is too large, cannot be read, or leaves unread
// bytes after parsing. The file itself stays in place.
std::string SetAsideIfDamaged(HKEY root, const std::string& key)
{
    if (!ValidKey(key)) return {};
    const auto parts = SplitKey(key);
    if (parts.empty()) return {};
    std::lock_guard lock(g_mutex);
    const std::string path = FileForKey(root, parts);
    const FileStamp file = Stamp(path);
    if (file.unseen != 0) {
        errno = file.unseen;
        ThrowSystem("Cannot read the registry file \"" + path + "\"");
    }
    if (!file.exists) return {};
    std::string text;
    size_t unread = 0;
    const bool whole = ReadFileToString(path, text, kMaxFileBytes);
    if (whole) Parse(text, &unread);
    if (whole && unread == 0) return {};
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    // The copy's name carries the current time in UTC.
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &tm);
    std::string copy = path + ".damaged-" + stamp;
    // Any entry holds its name, a dangling link included; a name that cannot be looked
    // at is never taken for free, as the copy would replace what holds it.
    struct stat st { };
    // lstat treats any existing entry, a dangling link included, as taken, and suffixes "-2", "-3"
    // and so on are tried until a name is free.
    for (int n = 2; ::lstat(copy.c_str(), &st) == 0; ++n)
        copy = path + ".damaged-" + stamp + "-" + std::to_string(n);
    // The loop ends on the first lstat failure. Only a name that is truly missing may be used, and
    // any other failure raises.
    if (!Missing(errno)) ThrowSystem("Cannot keep a copy of the registry file \"" + path + "\"");
    if (!whole) {
        // Too large or unreadable: keep the file itself, never a partial copy.
        if (::link(path.c_str(), copy.c_str()) != 0)
            ThrowSystem("Cannot keep a copy of the registry file \"" + path + "\"");
        return copy;
    }
    std::string error;
    // A whole but unparsable file is copied from the text already read.
    if (!WriteFileAtomically(copy, text, &error)) throw ERegistryException(error);
    return copy;
}

}  // namespace RegistryStore

// ---------------------------------------------------------------- TRegistryBatch

TRegistryBatch::TRegistryBatch()
{
    // The depth is shared by all threads, so while any batch is open, every write in the process
    // queues.
    std::lock_guard lock(g_mutex);
    ++g_batchDepth;
}

TRegistryBatch::~TRegistryBatch()
{
    std::lock_guard lock(g_mutex);
    // Only the outermost batch flushes, and its errors are dropped here.
    if (--g_batchDepth == 0) {
        try {
            FlushPending();
        } catch (...) {
            // A destructor cannot raise; callers who must know call Commit first.
        }
    }
}

// Flushes at once whatever the nesting depth, and raises the first commit error. Writes made
// afterwards inside the batch queue again.
void TRegistryBatch::Commit() { FlushPending(); }

// ---------------------------------------------------------------- TRegistry

void TRegistry::SetRootKey(HKEY root)
{
    // Raises for an unknown root before the open key is closed or the root changes.
    RootName(root);  // validates
    CloseKey();
    root_ = root;
}

// A leading backslash makes a key absolute. Otherwise the key is relative to the open key. For
// example, with "Software\A" open, Resolve("B") normalizes "Software\A\B".
std::string TRegistry::Resolve(const std::string& key) const
{
    if (!key.empty() && key[0] == '\\') return NormalizeKey(key);
    if (!open_ || path_.empty()) return NormalizeKey(key);
    return NormalizeKey(path_ + "\\" + key);
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    if (!ValidKey(key)) return false;
    const std::string path = Resolve(key);
    if (!RegistryStore::KeyExists(root_, path)) {
        // A missing key is created only when canCreate is set and the access mask holds every
        // KEY_WRITE bit.
        if (!canCreate || (access_ & KEY_WRITE) != KEY_WRITE) return false;
        RegistryStore::CreateKey(root_, path);
    }
    CloseKey();
    path_ = path;
    open_ = true;
    // Access without full KEY_WRITE leaves the opened key read-only, and DeleteValue and PutValue
    // refuse it.
    readOnly_ = (access_ & KEY_WRITE) != KEY_WRITE;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key)
{
    if (!ValidKey(key)) return false;
    const std::string path = Resolve(key);
    if (!RegistryStore::KeyExists(root_, path)) return false;
    CloseKey();
    path_ = path;
    open_ = true;
    readOnly_ = true;
    return true;
}

// With no key open, path_ is empty, so value calls act on the root, where ReadValue finds nothing.
void TRegistry::CloseKey()
{
    path_.clear();
    open_ = false;
    readOnly_ = false;
}

bool TRegistry::CreateKey(const std::string& key)
{
    if (!ValidKey(key)) return false;
    RegistryStore::CreateKey(root_, Resolve(key));
    return true;
}

bool TRegistry::DeleteKey(const std::string& key)
{
    return RegistryStore::DeleteKey(root_, Resolve(key));
}

bool TRegistry::KeyExists(const std::string& key) const
{
    return RegistryStore::KeyExists(root_, Resolve(key));
}

bool TRegistry::HasSubKeys() const { return !RegistryStore::SubKeyNames(root_, path_).empty(); }

void TRegistry::GetKeyNames(TStrings& strings) const
{
    strings.BeginUpdate();
    strings.Clear();
    for (const auto& n : RegistryStore::SubKeyNames(root_, path_)) strings.Add(n);
    strings.EndUpdate();
}

void TRegistry::GetValueNames(TStrings& strings) const
{
    strings.BeginUpdate();
    strings.Clear();
    for (const auto& n : RegistryStore::ValueNames(root_, path_)) strings.Add(n);
    strings.EndUpdate();
}

bool TRegistry::ValueExists(const std::string& name) const
{
    return RegistryStore::ReadValue(root_, path_, name).has_value();
}

TRegDataType TRegistry::GetDataType(const std::string& name) const
{
    const auto v = RegistryStore::ReadValue(root_, path_, name);
    return v ? v->Type : rdUnknown;
}

// Strings count a terminating zero, so "abc" gives 4. Integers take 4 bytes, and other types give
// their byte count. A missing value gives -1.
int TRegistry::GetDataSize(const std::string& name) const
{
    const auto v = RegistryStore::ReadValue(root_, path_, name);
    if (!v) return -1;
    switch (v->Type) {
    case rdString:
    case rdExpandString:
        return static_cast<int>(v->Data.size()) + 1;
    case rdInteger:
        return 4;
    default:
        return static_cast<int>(v->Data.size());
    }
}

bool TRegistry::DeleteValue(const std::string& name)
{
    if (readOnly_) return false;
    return RegistryStore::DeleteValue(root_, path_, name);
}

// A missing value reads as an empty string, while ReadInteger and ReadBinaryData raise on a
// missing value.
std::string TRegistry::ReadString(const std::string& name) const
{
    const auto v = RegistryStore::ReadValue(root_, path_, name);
    if (!v) return {};
    if (v->Type != rdString && v->Type != rdExpandString)
        throw ERegistryException("Invalid data type for '" + name + "'");
    return v->Data;
}

int32_t TRegistry::ReadInteger(const std::string& name) const
{
    const auto v = RegistryStore::ReadValue(root_, path_, name);
    if (!v) throw ERegistryException("Failed to get data for '" + name + "'");
    if (v->Type != rdInteger) throw ERegistryException("Invalid data type for '" + name + "'");
    return v->Integer;
}

std::vector<uint8_t> TRegistry::ReadBinaryData(const std::string& name) const
{
    const auto v = RegistryStore::ReadValue(root_, path_, name);
    if (!v) throw ERegistryException("Failed to get data for '" + name + "'");
    if (v->Type != rdBinary) throw ERegistryException("Invalid data type for '" + name + "'");
    return std::vector<uint8_t>(v->Data.begin(), v->Data.end());
}

// Raises when the buffer is smaller than the value. A value exactly size bytes long fits, and the
// byte count copied is returned.
int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int size) const
{
    const std::vector<uint8_t> data = ReadBinaryData(name);
    if (static_cast<int64_t>(data.size()) > size)
        throw ERegistryException("Failed to get data for '" + name + "'");
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    return static_cast<int>(data.size());
}

// Store errors are raised again with the value's name in front.
void TRegistry::PutValue(const std::string& name, const TRegValue& value)
{
    if (readOnly_) throw ERegistryException("Failed to set data for '" + name + "'");
    try {
        RegistryStore::WriteValue(root_, path_, name, value);
    } catch (const ERegistryException& e) {
        throw ERegistryException("Failed to set data for '" + name + "': " + e.Message);
    }
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    PutValue(name, TRegValue{rdString, value, 0});
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value)
{
    PutValue(name, TRegValue{rdExpandString, value, 0});
}

void TRegistry::WriteInteger(const std::string& name, int32_t value)
{
    PutValue(name, TRegValue{rdInteger, {}, value});
}

void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, int size)
{
    // A size of 0 with a null buffer is allowed and stores an empty binary value.
    if (size < 0 || (size > 0 && !buffer))
        throw ERegistryException("Failed to set data for '" + name + "'");
    PutValue(name,
        TRegValue{
            rdBinary, std::string(static_cast<const char*>(buffer), static_cast<size_t>(size)), 0});
}

// ---------------------------------------------------------------- TRegIniFile

TRegIniFile::TRegIniFile(const std::string& fileName, HKEY root)
    : fileName_(NormalizeKey(fileName)), root_(root)
{
    // The file key is created if missing, so a new TRegIniFile always has its key in place.
    CheckKey(fileName);
    RootName(root);
    if (!RegistryStore::KeyExists(root_, fileName_)) RegistryStore::CreateKey(root_, fileName_);
}

// An empty section stands for the file key itself.
std::string TRegIniFile::SectionPath(const std::string& section) const
{
    CheckKey(section);
    const std::string s = NormalizeKey(section);
    if (s.empty()) return fileName_;
    return fileName_.empty() ? s : fileName_ + "\\" + s;
}

// Integers come back in decimal. Binary values and unknown types give the default.
std::string TRegIniFile::ReadString(
    const std::string& section, const std::string& ident, const std::string& defaultValue) const
{
    const auto v = RegistryStore::ReadValue(root_, SectionPath(section), ident);
    if (!v) return defaultValue;
    if (v->Type == rdString || v->Type == rdExpandString) return v->Data;
    if (v->Type == rdInteger) return IntToStr(v->Integer);
    return defaultValue;
}

// Only plain strings are parsed, which is how WriteInteger's text reads back. Expand strings and
// binary values give the default.
int32_t TRegIniFile::ReadInteger(
    const std::string& section, const std::string& ident, int32_t defaultValue) const
{
    const auto v = RegistryStore::ReadValue(root_, SectionPath(section), ident);
    if (!v) return defaultValue;
    if (v->Type == rdInteger) return v->Integer;
    if (v->Type == rdString) return StrToIntDef(v->Data, defaultValue);
    return defaultValue;
}

bool TRegIniFile::ReadBool(
    const std::string& section, const std::string& ident, bool defaultValue) const
{
    // Any nonzero integer is true. A string that does not parse gives the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(
    const std::string& section, const std::string& ident, const std::string& value)
{
    RegistryStore::WriteValue(root_, SectionPath(section), ident, TRegValue{rdString, value, 0});
}

// Stored as text, so TRegistry::ReadInteger on this value raises for the wrong data type.
void TRegIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value)
{
    WriteString(section, ident, IntToStr(value));
}

void TRegIniFile::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

bool TRegIniFile::SectionExists(const std::string& section) const
{
    return RegistryStore::KeyExists(root_, SectionPath(section));
}

bool TRegIniFile::ValueExists(const std::string& section, const std::string& ident) const
{
    return RegistryStore::ReadValue(root_, SectionPath(section), ident).has_value();
}

void TRegIniFile::ReadSection(const std::string& section, TStrings& strings) const
{
    strings.BeginUpdate();
    strings.Clear();
    for (const auto& n : RegistryStore::ValueNames(root_, SectionPath(section))) strings.Add(n);
    strings.EndUpdate();
}

void TRegIniFile::ReadSections(TStrings& strings) const
{
    strings.BeginUpdate();
    strings.Clear();
    for (const auto& n : RegistryStore::SubKeyNames(root_, fileName_)) strings.Add(n);
    strings.EndUpdate();
}

void TRegIniFile::ReadSectionValues(const std::string& section, TStrings& strings) const
{
    strings.BeginUpdate();
    strings.Clear();
    const std::string path = SectionPath(section);
    for (const auto& n : RegistryStore::ValueNames(root_, path))
        strings.Add(n + "=" + ReadString(section, n, ""));
    strings.EndUpdate();
}

void TRegIniFile::EraseSection(const std::string& section)
{
    // Whether a section was there is not reported.
    RegistryStore::DeleteKey(root_, SectionPath(section));
}

void TRegIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    // Removes a single value named ident, not a key.
    RegistryStore::DeleteValue(root_, SectionPath(section), ident);
}
