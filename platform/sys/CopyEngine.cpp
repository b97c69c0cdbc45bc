#include "platform/sys/CopyEngine.h"

#include "platform/sys/FolderListing.h"
#include "platform/sys/FolderWalk.h"
#include "platform/sys/Paths.h"
#include "platform/sys/TreeRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int64_t kSecond = 1000000000;

// Times closer than this to a copy's start may not show a rewrite made just after the copy
// looked: whole seconds, FAT's two seconds, or a clock tick.
constexpr int64_t kCoarseTimes = 2 * kSecond;

// Pieces of a file read and written at once: memory stays the same whatever the size.
constexpr size_t kPiece = 1 << 20;

TShellResult Ok() { return ShellOk(); }

// A failure: `error` is an errno, kEntryChanged or kTopIsRoot. `copied`: a move whose copy
// is whole and in place, but whose source (or the part of it that message names) stays.
TShellResult Failed(int error, const std::string& message, bool copied = false)
{
    TShellResult r;
    r.Copied = copied;
    r.Error = WalkErrno(error);
    r.Message = message + ": " +
        (error != kEntryChanged ? WalkErrorText(error)
                : copied        ? "it changed after it was copied"
                                : "it changed while it was copied");
    return r;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * kSecond + t.tv_nsec; }

int64_t Now()
{
    timespec now { };
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// What tells whether an entry changed since a copy saw it.
struct TEntryState {
    TEntryId Id;
    off_t Size = 0;
    int64_t Modified = 0, Changed = 0;  // nanoseconds
    uint32_t Links = 0;
    bool operator==(const TEntryState&) const = default;
};

TEntryState StateOf(const struct stat& st)
{
    return {IdOf(st), st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim),
        static_cast<uint32_t>(st.st_nlink)};
}

// Reads `want` bytes of `fd` at `at` into `buffer`: 0, kEntryChanged when the file ends
// first, or errno.
int ReadWhole(int fd, char* buffer, size_t want, off_t at)
{
    for (size_t got = 0; got < want;) {
        const ssize_t n = ::pread(fd, buffer + got, want - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return kEntryChanged;
        got += static_cast<size_t>(n);
    }
    return 0;
}

// 0 when the files open as `a` and `b` hold the same first `size` bytes; kEntryChanged when
// they differ or one ends early; else the errno of a read.
int SameBytes(int a, int b, off_t size)
{
    const auto piece = static_cast<size_t>(std::min<off_t>(size, kPiece));
    std::vector<char> left(piece), right(piece);
    for (off_t at = 0; at < size;) {
        const size_t want = static_cast<size_t>(std::min<off_t>(size - at, kPiece));
        if (const int e = ReadWhole(a, left.data(), want, at)) return e;
        if (const int e = ReadWhole(b, right.data(), want, at)) return e;
        if (std::memcmp(left.data(), right.data(), want) != 0) return kEntryChanged;
        at += static_cast<off_t>(want);
    }
    return 0;
}

// Watches a file while it is copied, after every piece read and at the end. A write moves
// the time of change with the modification time, and the time of change cannot be set
// back, so a file rewritten to its old size and times still shows, whatever else moved
// with it. One move is let through, once: a file losing its last name (renamed over, as
// programs save) cannot be opened by name to be written any more; LostLastName then asks
// the copy to compare what it read with what the file holds.
class TFileWatch {
public:
    explicit TFileWatch(const struct stat& opened) : first_(StateOf(opened)), last_(first_) {}

    // 0 while the file open as `fd` is as it was; kEntryChanged, or the errno of its fstat.
    int Still(int fd)
    {
        struct stat st { };
        if (::fstat(fd, &st) != 0) return errno;
        const TEntryState now = StateOf(st);
        if (now.Size != first_.Size || now.Modified != first_.Modified) return kEntryChanged;
        if (now.Changed != last_.Changed) {
            if (lostLastName_ || last_.Links == 0 || now.Links != 0) return kEntryChanged;
            lostLastName_ = true;
        }
        last_ = now;
        return 0;
    }

    bool LostLastName() const { return lostLastName_; }

private:
    const TEntryState first_;
    TEntryState last_;
    bool lostLastName_ = false;
};

// Copies `size` bytes of a file through a buffer of fixed size. Only the data is copied:
// the holes of a sparse file stay holes (the size is set at the end). 0, the errno of the
// failure, or kEntryChanged when the file ended before the size it had at the start or
// `watch` saw it change.
int CopyContents(int in, int out, off_t size, TFileWatch& watch)
{
    // No larger than the file: a folder of many small files is not a megabyte each.
    std::vector<char> buffer(static_cast<size_t>(std::min<off_t>(size, kPiece)));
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
            const size_t want = static_cast<size_t>(std::min<off_t>(hole - at, kPiece));
            const ssize_t n = ::pread(in, buffer.data(), want, at);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            // Its end came early: padding the rest would pass zeros off as the file.
            if (n == 0) return kEntryChanged;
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
    // A file of holes alone is read nowhere above: this is its only look.
    if (const int e = watch.Still(in)) return e;
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

// Removes `name` of `folder`, a hidden name the copy gave what it made, only while it holds
// `made`: what another put there meanwhile stays.
void RemoveMade(int folder, const std::string& name, const TEntryId& made)
{
    struct stat st { };
    if (LookAt(folder, name, st) == 0 && SameEntry(made, st)) ::unlinkat(folder, name.c_str(), 0);
}

// What a move copied, as the copy found it, and what the copy made of it: the move removes
// exactly this from its source, and nothing that came or changed after the copy saw it.
struct TCopiedEntry {
    std::string Name;  // in its folder
    TEntryState Seen;  // the source
    TEntryId Copy;     // what the copy made of it
    size_t FirstChild = 0, Children = 0;  // of a folder, in the record
};

// The entries a move copied, flat (a folder's children follow one another), so that even
// the deepest tree is kept and let go without a call per level. Entries[0] is the top.
struct TCopyRecord {
    std::vector<TCopiedEntry> Entries;
    int64_t Start = 0;  // when the copy started (real-time clock)
};

// Where the message of a failed step names its entry: paths made only when a step fails.
using TPathOf = std::function<std::string()>;

// A link is copied as the link it is, whatever it points to (or if it points nowhere).
// With replace it takes the place of an entry of that name (not a folder), else such an
// entry refuses it. `made` gets the link made.
TShellResult CopyLink(int fromFolder, const std::string& fromName, int toFolder,
    const std::string& toName, bool replace, const TPathOf& from, const TPathOf& to, TEntryId* made)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(fromFolder, fromName.c_str(), target.data(), target.size());
        // A link seen there, and no link there now: another entry took its place.
        if (n < 0) return Failed(errno == EINVAL ? kEntryChanged : errno, "Cannot read the link " + Quoted(from()));
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    const std::string name = replace ? HiddenName(toName, "copy") : toName;
    if (::symlinkat(target.c_str(), toFolder, name.c_str()) != 0)
        return Failed(errno, "Cannot copy " + Quoted(from()) + " to " + Quoted(to()));
    struct stat st { };
    // What was made, for the record or for removing it again; unseen, nothing is removed.
    const bool seen = (made || replace) && LookAt(toFolder, name, st) == 0;
    if (seen && made) *made = IdOf(st);
    if (replace && ::renameat(toFolder, name.c_str(), toFolder, toName.c_str()) != 0) {
        const int e = errno;
        RemoveMade(toFolder, name, IdOf(st));
        return Failed(e, "Cannot copy " + Quoted(from()) + " to " + Quoted(to()));
    }
    return Ok();
}

// Copies the regular file open as `in`, whose state as opened is `st`, to `name` in
// `folder`; an entry there is replaced unless failIfExists. `copied` gets the file's state
// as it was copied, `made` the file made.
TShellResult WriteCopy(int in, const struct stat& st, int folder, const std::string& name,
    bool failIfExists, const TPathOf& from, const TPathOf& to, TEntryState* copied, TEntryId* made)
{
    struct stat dst { };
    if (failIfExists && LookAt(folder, name, dst) == 0)
        return Failed(EEXIST, Quoted(to()) + " already exists");
    if (::fstatat(folder, name.c_str(), &dst, 0) == 0 && dst.st_dev == st.st_dev &&
        dst.st_ino == st.st_ino)
        return Failed(EINVAL, Quoted(from()) + " cannot be copied onto itself");
    // Written beside the destination first, so a failed copy never leaves half a file.
    const std::string temp = HiddenName(name, "copy");
    const TDescriptor out(::openat(folder, temp.c_str(),
        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!out) return Failed(errno, "Cannot write " + Quoted(to()));
    struct stat outState { };
    const int e = ::fstat(out.Get(), &outState);
    const TEntryId ours = IdOf(outState);
    // A file written to while it was copied (cut, grown, changed in place) would arrive
    // as a mix of its states: the copy fails, and can be tried again.
    TFileWatch watch(st);
    int error = e != 0 ? errno : CopyContents(in, out.Get(), st.st_size, watch);
    // Renamed over while it was read: what was read is taken only if it is what the file
    // holds, with no write since.
    if (error == 0 && watch.LostLastName()) {
        error = SameBytes(in, out.Get(), st.st_size);
        if (error == 0) error = watch.Still(in);
    }
    if (error == 0 && (::fchmod(out.Get(), st.st_mode & 07777) != 0 || ::fsync(out.Get()) != 0))
        error = errno;
    if (error == 0) {
        error = failIfExists ? RenameNoReplaceAt(folder, temp, folder, name)
                             : (::renameat(folder, temp.c_str(), folder, name.c_str()) == 0 ? 0 : errno);
        if (error == EEXIST) {
            RemoveMade(folder, temp, ours);
            return Failed(EEXIST, Quoted(to()) + " already exists");
        }
    }
    if (error != 0) {
        RemoveMade(folder, temp, ours);
        return Failed(error, "Cannot copy " + Quoted(from()) + " to " + Quoted(to()));
    }
    if (copied) *copied = StateOf(st);
    if (made) *made = ours;
    return Ok();
}

// Copies the regular file `fromName` of `fromFolder`, which the walk saw as `entry`: that
// very file, never a link or another file put in its place.
TShellResult CopyRegularFile(int fromFolder, const std::string& fromName, const struct stat& entry,
    int toFolder, const std::string& toName, bool failIfExists, const TPathOf& from,
    const TPathOf& to, TEntryState* copied, TEntryId* made)
{
    TDescriptor in;
    struct stat st { };
    if (const int e = OpenFileAt(fromFolder, fromName, IdOf(entry), in, st))
        return Failed(e, "Cannot copy " + Quoted(from()) + " to " + Quoted(to()));
    return WriteCopy(in.Get(), st, toFolder, toName, failIfExists, from, to, copied, made);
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
        return Failed(e, "Cannot " + verb + " " + Quoted(from));
    if (const int e = tops.To.OpenParentOf(to, tops.ToName))
        return Failed(e, "Cannot " + verb + " " + Quoted(from) + " to " + Quoted(to));
    return Ok();
}

// The copy of an entry, by one rule for every entry, at the top or inside a folder: a link
// as a link, a file with its mode, a folder with all it holds. It walks with a stack of its
// own and keeps each level's names, not its paths.
class TCopy {
public:
    TCopy(TTops& tops, const std::string& from, const std::string& to, TCopyRecord* record)
        : tops_(tops), from_(from), to_(to), record_(record)
    {
    }

    TShellResult Run()
    {
        bool entered = false;
        TShellResult r = Visit(tops_.FromName, tops_.ToName, 0, entered);
        if (!r.Ok || !entered) return r;
        while (!levels_.empty()) {
            const size_t at = levels_.size() - 1;
            TLevel& level = levels_[at];
            if (level.Next == level.Count) {
                if (r = Leave(); !r.Ok) return r;
                continue;
            }
            const size_t i = level.Next++;
            size_t node = 0;
            std::string name;
            if (record_) {
                node = record_->Entries[level.Node].FirstChild + i;
                name = record_->Entries[node].Name;
            } else {
                name = std::move(level.Entries[i].Name);
            }
            if (r = Visit(name, name, node, entered); !r.Ok) return r;
        }
        return Ok();
    }

    // The folder the copy made at the top, while it is there to be removed again.
    bool MadeTop() const { return madeTop_; }
    const TEntryId& MadeTopId() const { return madeTopId_; }

private:
    struct TLevel {
        TWalkFolder From, To;
        std::string Name;  // on both sides below the top; the top's are the tops' own
        std::vector<TFolderEntry> Entries;  // a plain copy's; a move's names are in its record
        size_t Count = 0, Next = 0;
        size_t Node = 0;  // in the record
        mode_t Mode = 0;  // the source folder's, given to the copy once filled
    };

    TTops& tops_;
    const std::string& from_;
    const std::string& to_;
    TCopyRecord* record_;
    std::vector<TLevel> levels_;
    bool madeTop_ = false;
    TEntryId madeTopId_;

    TWalkFolder& FromHere() { return levels_.empty() ? tops_.From : levels_.back().From; }
    TWalkFolder& ToHere() { return levels_.empty() ? tops_.To : levels_.back().To; }

    // The path of `name` in the folder the walk is in, on one side.
    std::string PathOf(bool source, const std::string& name) const
    {
        if (levels_.empty()) return source ? from_ : to_;
        std::string path = source ? from_ : to_;
        for (size_t i = 1; i < levels_.size(); ++i) path = JoinPath(path, levels_[i].Name);
        return JoinPath(path, name);
    }

    TShellResult Visit(const std::string& fromName, const std::string& toName, size_t node, bool& entered)
    {
        entered = false;
        const TPathOf from = [&] { return PathOf(true, fromName); };
        const TPathOf to = [&] { return PathOf(false, toName); };
        TWalkFolder& fromFolder = FromHere();
        TWalkFolder& toFolder = ToHere();
        struct stat st { };
        if (const int e = LookAt(fromFolder.Fd(), fromName, st))
            return Failed(e, "Cannot copy " + Quoted(from()));
        TCopiedEntry* copied = record_ ? &record_->Entries[node] : nullptr;
        if (copied) copied->Seen = StateOf(st);
        if (S_ISLNK(st.st_mode))
            return CopyLink(fromFolder.Fd(), fromName, toFolder.Fd(), toName, false, from, to,
                copied ? &copied->Copy : nullptr);
        if (S_ISREG(st.st_mode))
            return CopyRegularFile(fromFolder.Fd(), fromName, st, toFolder.Fd(), toName, true, from,
                to, copied ? &copied->Seen : nullptr, copied ? &copied->Copy : nullptr);
        if (!S_ISDIR(st.st_mode))
            return Failed(ENOTSUP, Quoted(from()) + " is neither a file, a folder nor a link");
        return Enter(fromName, toName, st, node, from, to, entered);
    }

    // The folder is made writable and filled, then given its mode (Leave): a read-only
    // folder could not be filled once it had it. A listing that fails partway fails the
    // copy: a shorter folder is not the folder.
    TShellResult Enter(const std::string& fromName, const std::string& toName, const struct stat& st,
        size_t node, const TPathOf& from, const TPathOf& to, bool& entered)
    {
        const int depth = static_cast<int>(levels_.size());
        // Deeper than the walk goes, no folder is made: what was made can then go again.
        if (depth >= kDeepestLevel) return Failed(ENAMETOOLONG, "Cannot copy " + Quoted(from()));
        TWalkFolder& fromFolder = FromHere();
        TWalkFolder& toFolder = ToHere();
        TLevel level;
        if (const int e = level.From.Open(fromFolder, fromName, st))
            return Failed(e, "Cannot read the folder " + Quoted(from()));
        const auto failure = [&] { return "Cannot copy " + Quoted(from()) + " to " + Quoted(to()); };
        if (::mkdirat(toFolder.Fd(), toName.c_str(), S_IRWXU) != 0) return Failed(errno, failure());
        if (const int e = level.To.OpenMade(toFolder, toName)) return Failed(e, failure());
        if (depth == 0) {
            madeTop_ = true;
            madeTopId_ = level.To.Id();
        }
        TFolderListing listing = level.From.List();
        if (!listing.Whole())
            return Failed(listing.Error, "Cannot read the folder " + Quoted(from()));
        level.Count = listing.Entries.size();
        if (record_) {
            // The record takes the names over from the listing, which needs them no more.
            TCopiedEntry& folder = record_->Entries[node];
            folder.Copy = level.To.Id();
            folder.FirstChild = record_->Entries.size();
            folder.Children = level.Count;
            for (TFolderEntry& entry : listing.Entries)
                record_->Entries.push_back({std::move(entry.Name), {}, {}, 0, 0});
        } else {
            level.Entries = std::move(listing.Entries);
        }
        if (const int e = fromFolder.Park(depth)) return Failed(e, failure());
        if (const int e = toFolder.Park(depth)) {
            fromFolder.Resume(level.From);
            return Failed(e, failure());
        }
        level.Name = fromName;
        level.Node = node;
        level.Mode = st.st_mode;
        levels_.push_back(std::move(level));
        entered = true;
        return Ok();
    }

    TShellResult Leave()
    {
        TLevel done = std::move(levels_.back());
        levels_.pop_back();
        const auto names = [&] {
            return Quoted(PathOf(true, done.Name)) + " to " + Quoted(PathOf(false, done.Name));
        };
        // A folder moved from under the walk: what the copy holds would be another's.
        const int backFrom = FromHere().Resume(done.From);
        const int backTo = ToHere().Resume(done.To);
        if (const int back = backFrom ? backFrom : backTo) return Failed(back, "Cannot copy " + names());
        if (::fchmod(done.To.Fd(), done.Mode & 07777) != 0)
            return Failed(errno, "Cannot copy the mode of " + names());
        return Ok();
    }
};

// Copies an entry whole or not at all: a failed copy removes what it made, and only that.
// `record`, when given (a move), gets what was copied.
TShellResult CopyBetween(TTops& tops, const std::string& from, const std::string& to, TCopyRecord* record)
{
    struct stat st { };
    if (LookAt(tops.To.Fd(), tops.ToName, st) == 0) return Failed(EEXIST, Quoted(to) + " already exists");
    if (record) {
        record->Entries.assign(1, {tops.FromName, {}, {}, 0, 0});
        record->Start = Now();
    }
    TCopy copy(tops, from, to, record);
    TShellResult r = copy.Run();
    if (r.Ok || !copy.MadeTop()) return r;
    TRemoveAll made(copy.MadeTopId());
    const TRemovalStop stop = RemoveTreeAt(tops.To, tops.ToName, to, made);
    if (stop.Error == kEntryChanged && stop.Path == to)
        r.Message += "; " + Quoted(to) +
            " is no longer the folder the copy made, so nothing was removed (what was copied "
            "stays where that folder went)";
    else if (stop)
        r.Message += "; what was copied stays in " + Quoted(to) + " (" + WalkErrorText(stop.Error) +
            ": " + stop.Where() + ")";
    return r;
}

// What a move removes of its source: what its record holds, as it was copied, each file
// recent enough that its times may not show a rewrite compared with its copy. The copy's
// folders are walked beside the source's, by descriptor and checked to be the ones made.
class TCopiedSource final : public TRemovalRule {
public:
    TCopiedSource(const TCopyRecord& record, TWalkFolder& copyTop, const std::string& copyName)
        : record_(record), copyTop_(copyTop), copyName_(copyName)
    {
    }

    int Children(size_t node, const TWalkFolder&, std::vector<TRemovalChild>& children) override
    {
        const TCopiedEntry& folder = record_.Entries[node];
        children.reserve(folder.Children);
        for (size_t i = folder.FirstChild; i < folder.FirstChild + folder.Children; ++i)
            children.push_back({record_.Entries[i].Name, i});
        return 0;
    }

    int MayGo(size_t node, const struct stat& st, int held) override
    {
        const TCopiedEntry& copied = record_.Entries[node];
        if (!SameEntry(copied.Seen.Id, st)) return kEntryChanged;
        // A folder's time and size change as entries come and go: what it holds is checked
        // one by one, and its removal fails if something new is left.
        if (S_ISDIR(st.st_mode)) return 0;
        const TEntryState now = StateOf(st);
        if (now.Size != copied.Seen.Size || now.Modified != copied.Seen.Modified) return kEntryChanged;
        if (held < 0) {
            // A write moves the time of change; so does the removal of another of its names,
            // which is told apart by what that removal left.
            const auto left = leftByUs_.find({now.Id.Device, now.Id.Inode});
            const bool asCopied = now.Changed == copied.Seen.Changed ||
                (left != leftByUs_.end() && left->second == now);
            return asCopied ? 0 : kEntryChanged;
        }
        // Aside, the rename moved its time of change: a file whose times may not show a
        // rewrite at all is compared with its copy.
        if (S_ISREG(st.st_mode) && copied.Seen.Changed >= record_.Start - kCoarseTimes)
            return SameAsCopy(node, held);
        return 0;
    }

    // A file with other names: removing this one moved its time of change and link count.
    // What it left is kept, so that its other names are taken as that, and as nothing else.
    void Gone(size_t, int held) override
    {
        struct stat after { };
        if (::fstat(held, &after) == 0 && after.st_nlink > 0)
            leftByUs_[{after.st_dev, after.st_ino}] = StateOf(after);
    }

    void Enter(size_t node, int depth) override
    {
        TWalkFolder& above = node == 0 ? copyTop_ : copies_.back();
        const std::string& name = node == 0 ? copyName_ : record_.Entries[node].Name;
        TWalkFolder copy;
        struct stat st { };
        // A copy that cannot be reached is left unheld: none of its files is compared, and
        // those that need it stay.
        if (above.Held() && LookAt(above.Fd(), name, st) == 0 &&
            SameEntry(record_.Entries[node].Copy, st) && copy.Open(above, name, st) == 0)
            above.Park(depth);  // no deeper than the walk beside it, which has gone there
        copies_.push_back(std::move(copy));
    }

    void Leave(size_t node) override
    {
        TWalkFolder done = std::move(copies_.back());
        copies_.pop_back();
        TWalkFolder& above = node == 0 ? copyTop_ : copies_.back();
        if (done.Held()) above.Resume(done);
    }

private:
    const TCopyRecord& record_;
    TWalkFolder& copyTop_;
    const std::string& copyName_;
    std::vector<TWalkFolder> copies_;  // the copy's folders, beside the source's being emptied
    std::map<std::pair<dev_t, ino_t>, TEntryState> leftByUs_;

    // 0 when the file held aside as `held` holds what its copy holds, and held still while
    // compared; else kEntryChanged or errno: it stays.
    int SameAsCopy(size_t node, int held) const
    {
        const TWalkFolder& folder = node == 0 ? copyTop_ : copies_.back();
        const std::string& name = node == 0 ? copyName_ : record_.Entries[node].Name;
        if (!folder.Held()) return kEntryChanged;
        TDescriptor copy;
        struct stat copyState { };
        if (OpenFileAt(folder.Fd(), name, record_.Entries[node].Copy, copy, copyState) != 0)
            return kEntryChanged;
        // Read through the hold, never by a name: it is the file checked.
        const TDescriptor source(
            ::open(("/proc/self/fd/" + std::to_string(held)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!source) return errno;
        struct stat before { }, after { };
        if (::fstat(source.Get(), &before) != 0) return errno;
        if (before.st_size != copyState.st_size) return kEntryChanged;
        if (const int e = SameBytes(source.Get(), copy.Get(), before.st_size)) return e;
        if (::fstat(source.Get(), &after) != 0) return errno;
        return StateOf(after) == StateOf(before) ? 0 : kEntryChanged;
    }
};

// The last step of a move by copy, whose copy `to` is whole: removes from the source `from`
// what the copy holds, through the folders the copy held. What stays fails the move, with
// the copy in place.
TShellResult RemoveWhatWasCopied(
    TTops& tops, const std::string& from, const std::string& to, const TCopyRecord& record)
{
    TCopiedSource copied(record, tops.To, tops.ToName);
    const TRemovalStop stop = RemoveTreeAt(tops.From, tops.FromName, from, copied);
    if (!stop) return Ok();
    return Failed(stop.Error, "Copied to " + Quoted(to) + ", but cannot remove " + stop.Where(), true);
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

TShellResult CopyTree(const std::string& from, const std::string& to)
{
    TTops tops;
    if (TShellResult r = OpenTops(from, to, tops, "copy"); !r.Ok) return r;
    return CopyBetween(tops, from, to, nullptr);
}

TShellResult CopyFile(const std::string& source, const std::string& destination, bool failIfExists)
{
    // The source is the file it names, through links; the destination's last name is not
    // followed, and what takes its name is the copy.
    const TPathOf from = [&source] { return source; }, to = [&destination] { return destination; };
    const std::string failure = "Cannot copy " + Quoted(source) + " to " + Quoted(destination);
    TDescriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in) return Failed(errno, "Cannot copy " + Quoted(source));
    struct stat st { };
    if (::fstat(in.Get(), &st) != 0) return Failed(errno, failure);
    if (!S_ISREG(st.st_mode)) return Failed(EISDIR, Quoted(source) + " is not a file");
    TWalkFolder folder;
    std::string name;
    if (const int e = folder.OpenParentOf(destination, name)) return Failed(e, failure);
    return WriteCopy(in.Get(), st, folder.Fd(), name, failIfExists, from, to, nullptr, nullptr);
}

TShellResult MoveFileByCopy(const std::string& source, const std::string& destination)
{
    TCopyRecord record;
    record.Start = Now();
    TTops tops;
    if (TShellResult r = OpenTops(source, destination, tops, "move"); !r.Ok) return r;
    struct stat st { };
    if (const int e = LookAt(tops.From.Fd(), tops.FromName, st))
        return Failed(e, "Cannot move " + Quoted(source));
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return Failed(ENOTSUP, Quoted(source) + " is neither a file nor a link");
    struct stat dst { };
    if (LookAt(tops.To.Fd(), tops.ToName, dst) == 0) {
        if (SameEntry(IdOf(st), dst))
            return Failed(EINVAL, Quoted(source) + " cannot be moved onto itself");
        // What the link leads to would be lost under it, and the link would lead nowhere.
        if (S_ISLNK(st.st_mode) && ResolvingMeets(source, dst))
            return Failed(EINVAL,
                Quoted(source) + " leads to " + Quoted(destination) + ", so it cannot take its place");
    }
    // The link or the file itself, in both steps: what is copied is what may be removed.
    record.Entries.push_back({tops.FromName, StateOf(st), {}, 0, 0});
    TCopiedEntry& copied = record.Entries[0];
    const TPathOf from = [&source] { return source; }, to = [&destination] { return destination; };
    const TShellResult r = S_ISLNK(st.st_mode)
        ? CopyLink(tops.From.Fd(), tops.FromName, tops.To.Fd(), tops.ToName, true, from, to, &copied.Copy)
        : CopyRegularFile(tops.From.Fd(), tops.FromName, st, tops.To.Fd(), tops.ToName, false, from, to,
              &copied.Seen, &copied.Copy);
    return r.Ok ? RemoveWhatWasCopied(tops, source, destination, record) : r;
}

TShellResult MoveAcrossFileSystems(const std::string& from, const std::string& to)
{
    TTops tops;
    if (TShellResult r = OpenTops(from, to, tops, "move"); !r.Ok) return r;
    TCopyRecord record;
    if (TShellResult r = CopyBetween(tops, from, to, &record); !r.Ok) return r;  // the source stays whole
    return RemoveWhatWasCopied(tops, from, to, record);
}
