#include "platform/sys/Shell.h"

#include "platform/core/StrUtils.h"
#include "platform/sys/FolderListing.h"
#include "platform/sys/FolderWalk.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace {

TShellResult Ok()
{
    TShellResult r;
    r.Ok = true;
    return r;
}

// What the steps of a copy or a move answer in place of an errno for an entry that changed
// while it was copied, or after, before a move removed it. It is told as EAGAIN: the
// operation may be tried again.
constexpr int kChanged = kEntryChanged;

// A failure: `error` is an errno or kChanged. `copied`: a move whose copy is whole and in
// place, but whose source (or the part of it that message names) stays.
TShellResult Failed(int error, const std::string& message, bool copied = false)
{
    TShellResult r;
    r.Copied = copied;
    r.Error = error == kChanged ? EAGAIN : error;
    r.Message = message + ": " +
        (error != kChanged ? std::strerror(error)
                : copied   ? "it changed after it was copied"
                           : "it changed while it was copied");
    return r;
}

bool Exists(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder itself, not a link to one.
bool IsRealDirectory(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Absolute(const std::string& path)
{
    std::error_code ec;
    const fs::path p = fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// The absolute path with the links on the way to it resolved; its last name is kept, so a
// link stands for itself (unless a trailing '/' names what it points to).
std::string Resolved(const std::string& path)
{
    const std::string absolute = Absolute(path);
    std::error_code ec;
    if (absolute.size() > 1 && absolute.back() == '/') {
        const fs::path whole = fs::weakly_canonical(absolute, ec);
        return ec ? absolute : whole.string();
    }
    const fs::path parent = fs::weakly_canonical(PathParent(absolute), ec);
    return ec ? absolute : JoinPath(parent.string(), PathBaseName(absolute));
}

// What identifies an entry, and what tells whether it changed since a copy saw it.
struct TEntryState {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    int64_t Modified = 0, Changed = 0;  // nanoseconds
    mode_t Type = 0;                    // the S_IFMT bits
    uint32_t Links = 0;
    bool operator==(const TEntryState&) const = default;
};

TEntryState StateOf(const struct stat& st)
{
    const auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    return {st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim), st.st_mode & S_IFMT,
        static_cast<uint32_t>(st.st_nlink)};
}

// The same entry, whatever happened to it.
bool SameEntry(const TEntryState& was, const struct stat& is)
{
    return was.Device == is.st_dev && was.Inode == is.st_ino && was.Type == (is.st_mode & S_IFMT);
}

// Watches a file while it is copied, after every piece read and at the end. A write moves
// the time of change with the modification time, and the time of change cannot be set
// back, so a file rewritten to its old size and times still shows, whatever else moved
// with it: a copy never takes a file whose time of change moved while it was read, but in
// one case. A file that loses its last name (removed, or renamed over as programs save)
// moves it too, and then nobody can open it by name to write it: that one move, with none
// after it, leaves the bytes read as they were.
class TFileWatch {
public:
    explicit TFileWatch(const struct stat& opened) : first_(StateOf(opened)), last_(first_) {}

    // 0 while the file open as `fd` is as it was; kChanged, or the errno of its fstat.
    int Still(int fd)
    {
        struct stat st { };
        if (::fstat(fd, &st) != 0) return errno;
        const TEntryState now = StateOf(st);
        if (now.Size != first_.Size || now.Modified != first_.Modified) return kChanged;
        if (now.Changed != last_.Changed && !(last_.Links > 0 && now.Links == 0)) return kChanged;
        last_ = now;
        return 0;
    }

private:
    const TEntryState first_;
    TEntryState last_;
};

// Copies `size` bytes of a file through a buffer of fixed size, so that memory stays the
// same whatever the size. Only the data is copied: the holes of a sparse file stay holes
// (the size is set at the end). 0, the errno of the failure, or kChanged when the file
// ended before the size it had at the start or `watch` saw it change.
int CopyContents(int in, int out, off_t size, TFileWatch& watch)
{
    constexpr size_t kChunk = 1 << 20;
    std::vector<char> buffer(kChunk);
    off_t at = 0;
    while (at < size) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) break;  // nothing but a hole up to the end (or a cut file)
            if (errno != EINVAL) return errno;
            data = at;  // a file system that does not tell holes: all of it is data
        }
        if (data >= size) break;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > size) hole = size;
        for (at = data; at < hole;) {
            const size_t want = static_cast<size_t>(std::min<off_t>(hole - at, kChunk));
            const ssize_t n = ::pread(in, buffer.data(), want, at);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            // Its end came early: padding the rest would pass zeros off as the file.
            if (n == 0) return kChanged;
            if (const int e = watch.Still(in)) return e;
            for (ssize_t done = 0; done < n;) {
                const ssize_t w =
                    ::pwrite(out, buffer.data() + done, static_cast<size_t>(n - done), at + done);
                if (w < 0) {
                    if (errno == EINTR) continue;
                    return errno;
                }
                done += w;
            }
            at += n;
        }
    }
    if (const int e = watch.Still(in)) return e;
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

// What a move copied, as the copy found it: the move removes exactly this from its source,
// and nothing that came or changed after the copy saw it. It names and identifies each
// entry, no more; a plain copy keeps none.
struct TCopied {
    std::string Name;  // in its folder
    TEntryState Seen;
    std::vector<TCopied> Children;  // of a folder
};

// The removal of a moved source: the first entry that stayed, and why; and what the
// removal itself did to files with several names.
struct TRemoval {
    std::string StopPath;
    int StopError = 0;  // errno, or kChanged
    // A file with another name in the source: removing one name moves its time of change
    // and link count. What the file was once the removal took a name from it, so that its
    // other names are taken as that left them, and as nothing else.
    std::map<std::pair<dev_t, ino_t>, TEntryState> LeftByUs;
};

// Removes one file or link of a moved source, `seen` by the copy as `copied`, while it is
// still that. A write after its copy moves its time of change; so does the removal of
// another of its names, which is told apart by what that removal left.
bool RemoveCopiedFile(int folder, const std::string& name, const struct stat& st,
    const TEntryState& copied, TRemoval& removal, const std::function<bool(int)>& stays)
{
    const TEntryState now = StateOf(st);
    const auto left = removal.LeftByUs.find({now.Device, now.Inode});
    const bool asCopied = SameEntry(copied, st) && now.Size == copied.Size &&
        now.Modified == copied.Modified &&
        (now.Changed == copied.Changed || (left != removal.LeftByUs.end() && left->second == now));
    if (!asCopied) return stays(kChanged);
    // A file with other names: held, so that what this removal leaves of it can be seen.
    TDescriptor held;
    if (now.Links > 1) {
        held.Reset(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat again { };
        if (!held || ::fstat(held.Get(), &again) != 0 || !SameEntry(copied, again))
            return stays(kChanged);
    }
    if (::unlinkat(folder, name.c_str(), 0) != 0) return stays(errno);
    struct stat after { };
    if (held && ::fstat(held.Get(), &after) == 0) removal.LeftByUs[{now.Device, now.Inode}] = StateOf(after);
    return true;
}

// Removes what `copied` records as `name` in `folder` (at `path`), children first; true when
// it is gone. Anything else (an entry made since, one that changed after it was copied,
// one that cannot go, a folder swapped for a link) stays, and so do the folders that hold
// it; the rest goes.
bool RemoveCopied(TWalkFolder& folder, const std::string& name, const std::string& path,
    const TCopied& copied, TRemoval& removal, int depth)
{
    const auto stays = [&removal, &path](int error) {
        if (removal.StopPath.empty()) {
            removal.StopPath = path;
            removal.StopError = error;
        }
        return false;
    };
    struct stat st { };
    if (const int e = LookAt(folder.Fd(), name, st))
        return e == ENOENT ? true : stays(e);  // gone already: the copy holds it
    if (!S_ISDIR(st.st_mode)) return RemoveCopiedFile(folder.Fd(), name, st, copied.Seen, removal, stays);
    // A folder's time and size change as entries come and go: what it holds is checked
    // one by one, and its removal fails if something new is left.
    if (!SameEntry(copied.Seen, st)) return stays(kChanged);
    TWalkFolder sub;
    if (const int e = sub.Open(folder, name, st, true)) return stays(e);
    bool emptied = true;
    const int back = folder.Below(depth, sub, [&] {
        for (const TCopied& child : copied.Children)
            emptied = RemoveCopied(sub, child.Name, JoinPath(path, child.Name), child, removal,
                          depth + 1) &&
                emptied;
    });
    if (back) return stays(back);
    if (emptied && ::unlinkat(folder.Fd(), name.c_str(), AT_REMOVEDIR) == 0) return true;
    if (emptied) stays(errno);
    if (sub.Opened()) ::fchmod(sub.Fd(), sub.State().st_mode & 07777);  // as it was
    return false;
}

// The last step of a move by copy, whose copy `to` is whole: removes from the source `from`
// what the copy holds. What stays fails the move, with the copy in place.
TShellResult RemoveWhatWasCopied(
    const std::string& from, const std::string& to, const TCopied& copied)
{
    TRemoval removal;
    TWalkFolder top;
    std::string name;
    if (const int e = top.OpenParentOf(from, name)) {
        removal.StopPath = from;
        removal.StopError = e;
    } else if (RemoveCopied(top, name, from, copied, removal, 0)) {
        return Ok();
    }
    return Failed(removal.StopError,
        "Copied to \"" + to + "\", but cannot remove \"" + removal.StopPath + "\"", true);
}

// A name beside the entry `name` for what is written before it takes that name, so that a
// failed copy never leaves half of one there.
std::string TemporaryName(const std::string& name)
{
    static int counter = 0;
    return "." + name + ".copy-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Renames `from` to `to`, both in the folder `folder`, unless `to` is taken: 0 or errno.
int RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the no-replace flag: check, then rename (a small race remains
    // only there).
    struct stat st { };
    if (::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

// Where an entry of a copy comes from or goes to: a name in a folder the walk holds, and
// its path, to name it in messages.
struct TPlace {
    TWalkFolder& Folder;
    const std::string& Name;
    const std::string& Path;
};

// A link is copied as the link it is, whatever it points to (or if it points nowhere).
// With replace it takes the place of an entry of that name (not a folder), else such an
// entry refuses it.
TShellResult CopyLink(const TPlace& from, const TPlace& to, bool replace)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n =
            ::readlinkat(from.Folder.Fd(), from.Name.c_str(), target.data(), target.size());
        if (n < 0) return Failed(errno, "Cannot read the link \"" + from.Path + "\"");
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    const std::string made = replace ? TemporaryName(to.Name) : to.Name;
    const int folder = to.Folder.Fd();
    if (::symlinkat(target.c_str(), folder, made.c_str()) != 0)
        return Failed(errno, "Cannot copy \"" + from.Path + "\" to \"" + to.Path + "\"");
    if (replace && ::renameat(folder, made.c_str(), folder, to.Name.c_str()) != 0) {
        const int e = errno;
        ::unlinkat(folder, made.c_str(), 0);
        return Failed(e, "Cannot copy \"" + from.Path + "\" to \"" + to.Path + "\"");
    }
    return Ok();
}

// Copies the regular file open as `in`, whose state as opened is `st`, to `to`; an entry
// there is replaced unless failIfExists. `copied` gets the file's state as it was copied.
TShellResult WriteCopy(int in, const struct stat& st, const std::string& source, const TPlace& to,
    bool failIfExists, TEntryState* copied)
{
    const int folder = to.Folder.Fd();
    struct stat dst { };
    if (failIfExists && LookAt(folder, to.Name, dst) == 0)
        return Failed(EEXIST, "\"" + to.Path + "\" already exists");
    if (::fstatat(folder, to.Name.c_str(), &dst, 0) == 0 && dst.st_dev == st.st_dev &&
        dst.st_ino == st.st_ino)
        return Failed(EINVAL, "\"" + source + "\" cannot be copied onto itself");
    const std::string failure = "Cannot copy \"" + source + "\" to \"" + to.Path + "\"";
    // Written beside the destination first, so a failed copy never leaves half a file.
    const std::string temp = TemporaryName(to.Name);
    const TDescriptor out(::openat(folder, temp.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!out) return Failed(errno, "Cannot write \"" + to.Path + "\"");
    // A file written to while it was copied (cut, grown, changed in place) would arrive
    // as a mix of its states: the copy fails, and can be tried again.
    TFileWatch watch(st);
    int error = CopyContents(in, out.Get(), st.st_size, watch);
    if (error == 0 && (::fchmod(out.Get(), st.st_mode & 07777) != 0 || ::fsync(out.Get()) != 0))
        error = errno;
    if (error == 0) {
        error = failIfExists
            ? RenameNoReplaceAt(folder, temp.c_str(), folder, to.Name.c_str())
            : (::renameat(folder, temp.c_str(), folder, to.Name.c_str()) == 0 ? 0 : errno);
        if (error == EEXIST) {
            ::unlinkat(folder, temp.c_str(), 0);
            return Failed(EEXIST, "\"" + to.Path + "\" already exists");
        }
    }
    if (error != 0) {
        ::unlinkat(folder, temp.c_str(), 0);
        return Failed(error, failure);
    }
    if (copied) *copied = StateOf(st);
    return Ok();
}

// Copies the regular file `from`, which the walk saw as `entry`: that very file, never a
// link or another file put in its place.
TShellResult CopyRegularFile(const TPlace& from, const struct stat& entry, const TPlace& to,
    bool failIfExists, TEntryState* copied)
{
    TDescriptor in;
    struct stat st { };
    if (const int e = OpenFileAt(from.Folder.Fd(), from.Name, entry, in, st))
        return Failed(e, "Cannot copy \"" + from.Path + "\" to \"" + to.Path + "\"");
    return WriteCopy(in.Get(), st, from.Path, to, failIfExists, copied);
}

TShellResult CopyEntry(const TPlace& from, const TPlace& to, bool& madeFolder, TCopied* record,
    int depth);

// The folder is made writable and filled, then given its mode: a read-only folder could
// not be filled once it had it. A listing that fails partway fails the copy: a shorter
// folder is not the folder.
TShellResult CopyFolder(const TPlace& from, const struct stat& entry, const TPlace& to,
    bool& madeFolder, TCopied* record, int depth)
{
    // Deeper than the walk goes, no folder is made: what was made can then go again.
    if (depth >= kDeepestLevel) return Failed(ENAMETOOLONG, "Cannot copy \"" + from.Path + "\"");
    TWalkFolder source, copy;
    if (const int e = source.Open(from.Folder, from.Name, entry))
        return Failed(e, "Cannot read the folder \"" + from.Path + "\"");
    const std::string failure = "Cannot copy \"" + from.Path + "\" to \"" + to.Path + "\"";
    if (::mkdirat(to.Folder.Fd(), to.Name.c_str(), S_IRWXU) != 0) return Failed(errno, failure);
    madeFolder = true;
    if (const int e = copy.OpenMade(to.Folder, to.Name)) return Failed(e, failure);
    TFolderListing listing = source.List();
    if (!listing.Whole())
        return Failed(listing.Error, "Cannot read the folder \"" + from.Path + "\"");
    if (record) record->Children.reserve(listing.Entries.size());
    TShellResult r = Ok();
    int backTo = 0;
    const int backFrom = from.Folder.Below(depth, source, [&] {
        backTo = to.Folder.Below(depth, copy, [&] {
            for (TFolderEntry& entry : listing.Entries) {
                // A move's record takes the name over from the listing, which needs it no more.
                TCopied* child = record
                    ? &record->Children.emplace_back(TCopied{std::move(entry.Name), {}, {}})
                    : nullptr;
                const std::string& name = child ? child->Name : entry.Name;
                const std::string fromPath = JoinPath(from.Path, name), toPath = JoinPath(to.Path, name);
                r = CopyEntry({source, name, fromPath}, {copy, name, toPath}, madeFolder, child,
                    depth + 1);
                if (!r.Ok) return;
            }
        });
    });
    if (!r.Ok) return r;
    if (const int back = backFrom ? backFrom : backTo) return Failed(back, failure);
    if (::fchmod(copy.Fd(), entry.st_mode & 07777) != 0)
        return Failed(errno, "Cannot copy the mode of \"" + from.Path + "\" to \"" + to.Path + "\"");
    return Ok();
}

// One rule for every entry, at the top or inside a folder: a link as a link, a file with
// its mode, a folder with all it holds. `record`, for a move, gets what was copied.
TShellResult CopyEntry(const TPlace& from, const TPlace& to, bool& madeFolder, TCopied* record,
    int depth)
{
    struct stat st { };
    if (const int e = LookAt(from.Folder.Fd(), from.Name, st))
        return Failed(e, "Cannot copy \"" + from.Path + "\"");
    if (record) record->Seen = StateOf(st);
    if (S_ISLNK(st.st_mode)) return CopyLink(from, to, false);
    if (S_ISDIR(st.st_mode)) return CopyFolder(from, st, to, madeFolder, record, depth);
    if (S_ISREG(st.st_mode))
        return CopyRegularFile(from, st, to, true, record ? &record->Seen : nullptr);
    return Failed(ENOTSUP, "\"" + from.Path + "\" is neither a file, a folder nor a link");
}

// The tops of a copy: the folders holding `from` and `to`, and their last names.
struct TTops {
    TWalkFolder From, To;
    std::string FromName, ToName;
};

TShellResult OpenTops(
    const std::string& from, const std::string& to, TTops& tops, const std::string& verb)
{
    if (const int e = tops.From.OpenParentOf(from, tops.FromName))
        return Failed(e, "Cannot " + verb + " \"" + from + "\"");
    if (const int e = tops.To.OpenParentOf(to, tops.ToName))
        return Failed(e, "Cannot " + verb + " \"" + from + "\" to \"" + to + "\"");
    return Ok();
}

// Copies an entry whole or not at all: a failed copy removes what it made. `record`, when
// given (a move), gets what was copied.
TShellResult CopyTree(const std::string& from, const std::string& to, TCopied* record = nullptr)
{
    TTops tops;
    if (TShellResult r = OpenTops(from, to, tops, "copy"); !r.Ok) return r;
    struct stat st { };
    if (LookAt(tops.To.Fd(), tops.ToName, st) == 0)
        return Failed(EEXIST, "\"" + to + "\" already exists");
    bool madeFolder = false;
    TShellResult r = CopyEntry(
        {tops.From, tops.FromName, from}, {tops.To, tops.ToName, to}, madeFolder, record, 0);
    if (!r.Ok && madeFolder) {
        if (const int e = RemoveTreeAt(tops.To, tops.ToName))
            r.Message += "; what was copied stays in \"" + to + "\" (" + WalkErrorText(e) + ")";
    }
    return r;
}

TShellResult MoveOne(const std::string& from, const std::string& to)
{
    if (Exists(to)) return Failed(EEXIST, "\"" + to + "\" already exists");
    TShellResult r = RenameNoReplace(from, to);
    if (r.Ok || r.Error != EXDEV) return r;
    return MoveAcrossFileSystems(from, to);
}

// Whether resolving `path` as the system does meets `entry` on the way: at its end, or as a
// link or folder it passes through. A link put in the place of an entry it meets would lead
// to itself, and what stood there would be lost.
bool ResolvingMeets(const std::string& path, const struct stat& entry)
{
    std::deque<std::string> names;
    const auto prepend = [&names](const std::string& text) {
        std::vector<std::string> parts;
        for (size_t at = 0; at <= text.size();) {
            size_t end = text.find('/', at);
            if (end == std::string::npos) end = text.size();
            parts.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        names.insert(names.begin(), parts.begin(), parts.end());
    };
    std::string at = "/";  // what is resolved so far: never a link, so ".." is its parent
    if (path.empty() || path[0] != '/') {
        std::error_code ec;
        at = fs::current_path(ec).string();
        if (ec) return false;
    }
    prepend(path);
    for (int links = 0; !names.empty();) {
        const std::string name = std::move(names.front());
        names.pop_front();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            at = PathParent(at);
            continue;
        }
        const std::string next = JoinPath(at, name);
        struct stat st { };
        if (::lstat(next.c_str(), &st) != 0) return false;
        if (st.st_dev == entry.st_dev && st.st_ino == entry.st_ino) return true;
        if (!S_ISLNK(st.st_mode)) {
            at = next;
            continue;
        }
        if (++links > 40) return false;  // a loop already: it leads nowhere
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return false;
        target.resize(static_cast<size_t>(n));
        if (target[0] == '/') at = "/";
        prepend(target);
    }
    return false;
}

}  // namespace

TShellResult ShellOpen(const std::string& target)
{
    if (target.empty()) return Failed(EINVAL, "Nothing to open");
    const TProcessStart start = StartProcess({"xdg-open", target});
    if (!start.Started) {
        TShellResult r;
        r.Error = start.Error;
        r.Message = start.Message;
        return r;
    }
    ReleaseProcess(start.Pid);
    return Ok();
}

TShellResult ShellExecute(const std::string& operation, const std::string& file,
    const std::string& parameters, const std::string& directory)
{
    if (!operation.empty() && !SameText(operation, "open")) {
        TShellResult r;
        r.Error = ENOTSUP;
        r.Message = "The operation \"" + operation + "\" is not supported";
        return r;
    }
    struct stat st { };
    const bool executable = file.find('/') != std::string::npos && ::stat(file.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
    if (!executable) return ShellOpen(file);
    std::vector<std::string> argv = {file};
    for (auto& a : SplitCommandLine(parameters)) argv.push_back(a);
    const TProcessStart start = StartProcess(argv, directory);
    if (!start.Started) {
        TShellResult r;
        r.Error = start.Error;
        r.Message = start.Message;
        return r;
    }
    ReleaseProcess(start.Pid);
    return Ok();
}

TShellResult RenameNoReplace(const std::string& from, const std::string& to)
{
    if (!Exists(from)) return Failed(ENOENT, "\"" + from + "\" does not exist");
    if (const int e = RenameNoReplaceAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str()))
        return e == EEXIST ? Failed(EEXIST, "\"" + to + "\" already exists")
                           : Failed(e, "Cannot rename \"" + from + "\" to \"" + to + "\"");
    return Ok();
}

TShellResult CopyFile(const std::string& source, const std::string& destination, bool failIfExists)
{
    // The source is the file it names, through links; the destination's last name is not
    // followed, and what takes its name is the copy.
    const std::string failure = "Cannot copy \"" + source + "\" to \"" + destination + "\"";
    TDescriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in) return Failed(errno, "Cannot copy \"" + source + "\"");
    struct stat st { };
    if (::fstat(in.Get(), &st) != 0) return Failed(errno, failure);
    if (!S_ISREG(st.st_mode)) return Failed(EISDIR, "\"" + source + "\" is not a file");
    TWalkFolder folder;
    std::string name;
    if (const int e = folder.OpenParentOf(destination, name)) return Failed(e, failure);
    return WriteCopy(in.Get(), st, source, {folder, name, destination}, failIfExists, nullptr);
}

TShellResult MoveFileByCopy(const std::string& source, const std::string& destination)
{
    TTops tops;
    if (TShellResult r = OpenTops(source, destination, tops, "move"); !r.Ok) return r;
    struct stat st { };
    if (const int e = LookAt(tops.From.Fd(), tops.FromName, st))
        return Failed(e, "Cannot move \"" + source + "\"");
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return Failed(ENOTSUP, "\"" + source + "\" is neither a file nor a link");
    struct stat dst { };
    if (LookAt(tops.To.Fd(), tops.ToName, dst) == 0) {
        if (SameEntry(st, dst))
            return Failed(EINVAL, "\"" + source + "\" cannot be moved onto itself");
        // What the link leads to would be lost under it, and the link would lead nowhere.
        if (S_ISLNK(st.st_mode) && ResolvingMeets(source, dst))
            return Failed(EINVAL,
                "\"" + source + "\" leads to \"" + destination + "\", so it cannot take its place");
    }
    // The link or the file itself, in both steps: what is copied is what may be removed.
    TCopied copied{tops.FromName, StateOf(st), {}};
    const TPlace from{tops.From, tops.FromName, source}, to{tops.To, tops.ToName, destination};
    const TShellResult r = S_ISLNK(st.st_mode)
        ? CopyLink(from, to, true)
        : CopyRegularFile(from, st, to, false, &copied.Seen);
    return r.Ok ? RemoveWhatWasCopied(source, destination, copied) : r;
}

TShellResult MoveAcrossFileSystems(const std::string& from, const std::string& to)
{
    TCopied copied;
    const TShellResult r = CopyTree(from, to, &copied);
    if (!r.Ok) return r;  // the source stays whole
    return RemoveWhatWasCopied(from, to, copied);
}

TFileOpResult ShellFileOperation(
    TFileOperation operation, const std::vector<std::string>& from, const std::string& to)
{
    TFileOpResult result;
    if (from.empty()) {
        result.Error = "No files given";
        return result;
    }
    if (operation != FO_DELETE && to.empty()) {
        result.Error = "No destination given";
        return result;
    }
    const bool copyOrMove = operation == FO_COPY || operation == FO_MOVE;
    const bool intoFolder = copyOrMove && (to.back() == '/' || from.size() > 1);
    if (operation == FO_RENAME && from.size() != 1) {
        result.Error = "Several files need a destination folder";
        return result;
    }
    if (intoFolder && !IsDirectory(to)) {
        result.Error = "\"" + to + "\" is not a folder";
        result.Code = ENOTDIR;
        return result;
    }
    for (const auto& source : from) {
        TShellResult r;
        std::string target;
        switch (operation) {
        case FO_COPY:
        case FO_MOVE: {
            // An explicit target is the item's own new path: whatever holds that name (a
            // folder, a link to one) is refused below, never gone into.
            target = intoFolder ? JoinPath(to, PathBaseName(source)) : to;
            // Compared where they really are, so that no link on the way hides either.
            const std::string whereTo = Resolved(target), whereFrom = Resolved(source);
            if (whereTo == whereFrom) {
                r = Failed(EINVAL, "\"" + source + "\" is already there");
                break;
            }
            // A link goes as a link: only a folder itself could end up inside itself.
            if (IsRealDirectory(source) && (whereTo + "/").rfind(whereFrom + "/", 0) == 0) {
                r = Failed(EINVAL, "\"" + source + "\" cannot go into itself");
                break;
            }
            r = operation == FO_COPY ? CopyTree(source, target) : MoveOne(source, target);
            break;
        }
        case FO_DELETE:
            r = MoveToTrash(source);
            break;
        case FO_RENAME: {
            target = to.find('/') == std::string::npos ? JoinPath(PathParent(source), to) : to;
            r = RenameNoReplace(source, target);
            break;
        }
        default:
            r = Failed(EINVAL, "Unknown file operation");
            break;
        }
        if (!r.Ok) {
            result.Error = r.Message;
            result.Code = r.Error;
            result.Target = target;
            result.Aborted = !result.Done.empty();
            return result;
        }
        result.Done.push_back(source);
    }
    result.Ok = true;
    return result;
}
