#include "platform/sys/Shell.h"

#include "platform/core/StrUtils.h"
#include "platform/sys/FolderListing.h"
#include "platform/sys/Mounts.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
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
constexpr int kChanged = -1;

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

std::string BaseName(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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
    const fs::path parent = fs::weakly_canonical(ParentOf(absolute), ec);
    return ec ? absolute : JoinPath(parent.string(), BaseName(absolute));
}

// Percent-encodes a path for a .trashinfo file (RFC 2396 escaping, '/' kept).
std::string EncodePath(const std::string& path)
{
    std::string out;
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::strchr("/-_.!~*'()", ch)) {
            out += ch;
        } else {
            out += '%';
            out += IntToHex(c, 2);
        }
    }
    return out;
}

std::string DeletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

dev_t DeviceOf(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 ? st.st_dev : static_cast<dev_t>(-1);
}

// Moves path into trash folder `trash` (with files/ and info/), recording originalPath.
TShellResult TrashInto(
    const std::string& trash, const std::string& path, const std::string& originalPath)
{
    const std::string files = trash + "/files", info = trash + "/info";
    if (!ForceDirectories(files, 0700) || !ForceDirectories(info, 0700))
        return Failed(errno ? errno : EACCES, "Cannot create the trash \"" + trash + "\"");
    const std::string base = BaseName(path);
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::string infoPath = info + "/" + name + ".trashinfo";
        // Claiming the info file first reserves the name, as the trash format asks.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Failed(errno, "Cannot write \"" + infoPath + "\"");
        }
        if (Exists(files + "/" + name)) {
            ::close(fd);
            ::unlink(infoPath.c_str());
            continue;
        }
        const std::string text = "[Trash Info]\nPath=" + EncodePath(originalPath) +
            "\nDeletionDate=" + DeletionDate() + "\n";
        const bool written =
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fsync(fd) == 0;
        const int e = errno;
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.c_str());
            return Failed(e, "Cannot write \"" + infoPath + "\"");
        }
        if (::rename(path.c_str(), (files + "/" + name).c_str()) != 0) {
            const int re = errno;
            ::unlink(infoPath.c_str());
            return Failed(re, "Cannot move \"" + path + "\" to the trash");
        }
        return Ok();
    }
    return Failed(EEXIST, "No free name in the trash for \"" + path + "\"");
}

// Copies `size` bytes of a file through a buffer of fixed size, so that memory stays the
// same whatever the size. Only the data is copied: the holes of a sparse file stay holes
// (the size is set at the end). 0, the errno of the failure, or kChanged when the file
// ended before the size it had at the start.
int CopyContents(int in, int out, off_t size)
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
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

// What identifies an entry, and what tells whether it changed since a copy saw it.
struct TEntryState {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    int64_t Modified = 0, Changed = 0;  // nanoseconds
    mode_t Type = 0;                    // the S_IFMT bits
    uint32_t Links = 0;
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

// The same entry, as it was: what a copy saw of it is still what is there. A write moves
// the time of change with the modification time, and the time of change cannot be set
// back, so a file rewritten to its old size and time still shows. A link made or removed
// (the file renamed over, say) moves it too without touching the data: then the
// modification time tells alone.
bool Unchanged(const TEntryState& was, const struct stat& is)
{
    const TEntryState now = StateOf(is);
    return SameEntry(was, is) && was.Size == now.Size && was.Modified == now.Modified &&
        (was.Changed == now.Changed || was.Links != now.Links);
}

// Removes an entry and all it holds without following links (what is left of a failed
// copy). A folder of ours that we may not write (a read-only one) is made writable first,
// or what it holds could not go. A folder that cannot be listed whole stops it.
int RemoveTree(const std::string& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 ? 0 : errno;
    if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid())
        ::chmod(path.c_str(), (st.st_mode | S_IRWXU) & 07777);
    const TFolderListing listing = ListFolder(path, false);
    if (!listing.Whole()) return listing.Error;
    for (const TFolderEntry& entry : listing.Entries)
        if (const int e = RemoveTree(JoinPath(path, entry.Name))) return e;
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

// What a move copied, as the copy found it: the move removes exactly this from its source,
// and nothing that came or changed after the copy saw it. It names and identifies each
// entry, no more; a plain copy keeps none.
struct TCopied {
    std::string Name;  // in its folder
    TEntryState Seen;
    std::vector<TCopied> Children;  // of a folder
};

// The first entry that a removal of a moved source left, and why.
struct TRemovalStop {
    std::string Path;
    int Error = 0;  // errno, or kChanged
};

// Removes what `copied` records at `path`, children first; true when it is gone. Anything
// else (an entry made since, one that changed after it was copied, one that cannot go)
// stays, and so do the folders that hold it; the rest goes.
bool RemoveCopied(const std::string& path, const TCopied& copied, TRemovalStop& stop)
{
    const auto stays = [&stop, &path](int error) {
        if (stop.Path.empty()) stop = {path, error};
        return false;
    };
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? true : stays(errno);  // gone already: the copy holds it
    const bool folder = S_ISDIR(st.st_mode);
    // A folder's time and size change as entries come and go: what it holds is checked
    // one by one, and its rmdir fails if something new is left.
    if (folder ? !SameEntry(copied.Seen, st) : !Unchanged(copied.Seen, st)) return stays(kChanged);
    if (!folder) return ::unlink(path.c_str()) == 0 || stays(errno);
    const bool opened = (st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid() &&
        ::chmod(path.c_str(), (st.st_mode | S_IRWXU) & 07777) == 0;
    bool emptied = true;
    for (const TCopied& child : copied.Children)
        emptied = RemoveCopied(JoinPath(path, child.Name), child, stop) && emptied;
    if (emptied && ::rmdir(path.c_str()) == 0) return true;
    if (emptied) stays(errno);
    if (opened) ::chmod(path.c_str(), st.st_mode & 07777);  // as it was
    return false;
}

// The last step of a move by copy, whose copy `to` is whole: removes from the source `from`
// what the copy holds. What stays fails the move, with the copy in place.
TShellResult RemoveWhatWasCopied(
    const std::string& from, const std::string& to, const TCopied& copied)
{
    TRemovalStop stop;
    if (RemoveCopied(from, copied, stop)) return Ok();
    return Failed(
        stop.Error, "Copied to \"" + to + "\", but cannot remove \"" + stop.Path + "\"", true);
}

// A name beside `destination` for what is written before it takes that name, so that a
// failed copy never leaves half of one there.
std::string TemporaryBeside(const std::string& destination)
{
    static int counter = 0;
    return JoinPath(ParentOf(destination),
        std::string(".").append(BaseName(destination)).append(".copy-") +
            std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

// A link is copied as the link it is, whatever it points to (or if it points nowhere).
// With replace it takes the place of an entry of that name (not a folder), else such an
// entry refuses it.
TShellResult CopyLink(const std::string& from, const std::string& to, bool replace)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0) return Failed(errno, "Cannot read the link \"" + from + "\"");
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    const std::string made = replace ? TemporaryBeside(to) : to;
    if (::symlink(target.c_str(), made.c_str()) != 0)
        return Failed(errno, "Cannot copy \"" + from + "\" to \"" + to + "\"");
    if (replace && ::rename(made.c_str(), to.c_str()) != 0) {
        const int e = errno;
        ::unlink(made.c_str());
        return Failed(e, "Cannot copy \"" + from + "\" to \"" + to + "\"");
    }
    return Ok();
}

// CopyFile. `entry`, when given, is what lstat found at the source: the copy is of that
// very file, never of a link or another file put in its place, and `copied` gets the
// file's state as it was copied.
TShellResult CopyRegularFile(const std::string& source, const std::string& destination,
    bool failIfExists, const struct stat* entry = nullptr, TEntryState* copied = nullptr)
{
    struct stat st { };
    if (entry) {
        st = *entry;
    } else if (::stat(source.c_str(), &st) != 0) {
        return Failed(errno, "Cannot copy \"" + source + "\"");
    }
    if (!S_ISREG(st.st_mode)) return Failed(EISDIR, "\"" + source + "\" is not a file");
    if (failIfExists && Exists(destination))
        return Failed(EEXIST, "\"" + destination + "\" already exists");
    struct stat dst { };
    if (::stat(destination.c_str(), &dst) == 0 && dst.st_dev == st.st_dev &&
        dst.st_ino == st.st_ino)
        return Failed(EINVAL, "\"" + source + "\" cannot be copied onto itself");
    const std::string failure = "Cannot copy \"" + source + "\" to \"" + destination + "\"";
    // Not blocking, in case something other than the file took its name meanwhile.
    const int in =
        ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (entry ? O_NOFOLLOW : 0));
    if (in < 0) return Failed(entry && errno == ELOOP ? kChanged : errno, failure);
    const TEntryState found = StateOf(st);
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || (entry && !SameEntry(found, st))) {
        ::close(in);
        return entry ? Failed(kChanged, failure)
                     : Failed(EINVAL, "\"" + source + "\" is not a file");
    }
    // Written beside the destination first, so a failed copy never leaves half a file.
    const std::string temp = TemporaryBeside(destination);
    const int out =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return Failed(e, "Cannot write \"" + destination + "\"");
    }
    int error = CopyContents(in, out, st.st_size);
    // A file written to while it was copied (cut, grown, changed in place) would arrive
    // as a mix of its states: the copy fails, and can be tried again.
    struct stat after { };
    if (error == 0 && ::fstat(in, &after) != 0) error = errno;
    if (error == 0 && !Unchanged(StateOf(st), after)) error = kChanged;
    const bool written = error == 0 && ::fchmod(out, st.st_mode & 07777) == 0 && ::fsync(out) == 0;
    const int e = error ? error : errno;
    ::close(in);
    ::close(out);
    if (!written) {
        ::unlink(temp.c_str());
        return Failed(e, failure);
    }
    if (copied) *copied = StateOf(st);
    if (failIfExists) {
        TShellResult r = RenameNoReplace(temp, destination);
        if (!r.Ok) ::unlink(temp.c_str());
        return r;
    }
    if (::rename(temp.c_str(), destination.c_str()) != 0) {
        const int re = errno;
        ::unlink(temp.c_str());
        return Failed(re, "Cannot write \"" + destination + "\"");
    }
    return Ok();
}

TShellResult CopyEntry(
    const std::string& from, const std::string& to, bool& madeFolder, TCopied* record);

// The folder is made writable and filled, then given its mode: a read-only folder could
// not be filled once it had it. A listing that fails partway fails the copy: a shorter
// folder is not the folder.
TShellResult CopyFolder(
    const std::string& from, const std::string& to, mode_t mode, bool& madeFolder, TCopied* record)
{
    if (::mkdir(to.c_str(), S_IRWXU) != 0)
        return Failed(errno, "Cannot copy \"" + from + "\" to \"" + to + "\"");
    madeFolder = true;
    TFolderListing listing = ListFolder(from, false);
    if (!listing.Whole()) return Failed(listing.Error, "Cannot read the folder \"" + from + "\"");
    if (record) record->Children.reserve(listing.Entries.size());
    for (TFolderEntry& entry : listing.Entries) {
        // A move's record takes the name over from the listing, which needs it no more.
        TCopied* child = record
            ? &record->Children.emplace_back(TCopied{std::move(entry.Name), {}, {}})
            : nullptr;
        const std::string& name = child ? child->Name : entry.Name;
        TShellResult r = CopyEntry(JoinPath(from, name), JoinPath(to, name), madeFolder, child);
        if (!r.Ok) return r;
    }
    if (::chmod(to.c_str(), mode) != 0)
        return Failed(errno, "Cannot copy the mode of \"" + from + "\" to \"" + to + "\"");
    return Ok();
}

// One rule for every entry, at the top or inside a folder: a link as a link, a file with
// its mode, a folder with all it holds. `record`, for a move, gets what was copied.
TShellResult CopyEntry(
    const std::string& from, const std::string& to, bool& madeFolder, TCopied* record)
{
    struct stat st { };
    if (::lstat(from.c_str(), &st) != 0) return Failed(errno, "Cannot copy \"" + from + "\"");
    if (record) record->Seen = StateOf(st);
    if (S_ISLNK(st.st_mode)) return CopyLink(from, to, false);
    if (S_ISDIR(st.st_mode)) return CopyFolder(from, to, st.st_mode & 07777, madeFolder, record);
    if (S_ISREG(st.st_mode))
        return CopyRegularFile(from, to, true, &st, record ? &record->Seen : nullptr);
    return Failed(ENOTSUP, "\"" + from + "\" is neither a file, a folder nor a link");
}

// Copies an entry whole or not at all: a failed copy removes what it made. `record`, when
// given (a move), gets what was copied.
TShellResult CopyTree(const std::string& from, const std::string& to, TCopied* record = nullptr)
{
    if (Exists(to)) return Failed(EEXIST, "\"" + to + "\" already exists");
    bool madeFolder = false;
    TShellResult r = CopyEntry(from, to, madeFolder, record);
    if (!r.Ok && madeFolder) {
        if (const int e = RemoveTree(to))
            r.Message += "; what was copied stays in \"" + to + "\" (" + std::strerror(e) + ")";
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
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Ok();
    if (errno == EINVAL || errno == ENOSYS) {
        // File systems without the no-replace flag: check, then rename (a small race
        // remains only there).
        if (Exists(to)) return Failed(EEXIST, "\"" + to + "\" already exists");
        if (::rename(from.c_str(), to.c_str()) == 0) return Ok();
    }
    return Failed(errno, "Cannot rename \"" + from + "\" to \"" + to + "\"");
}

TShellResult CopyFile(const std::string& source, const std::string& destination, bool failIfExists)
{
    return CopyRegularFile(source, destination, failIfExists);
}

TShellResult MoveFileByCopy(const std::string& source, const std::string& destination)
{
    struct stat st { };
    if (::lstat(source.c_str(), &st) != 0) return Failed(errno, "Cannot move \"" + source + "\"");
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return Failed(ENOTSUP, "\"" + source + "\" is neither a file nor a link");
    struct stat dst { };
    if (::lstat(destination.c_str(), &dst) == 0 && dst.st_dev == st.st_dev &&
        dst.st_ino == st.st_ino)
        return Failed(EINVAL, "\"" + source + "\" cannot be moved onto itself");
    // The link or the file itself, in both steps: what is copied is what may be removed.
    TCopied copied{BaseName(source), StateOf(st), {}};
    const TShellResult r = S_ISLNK(st.st_mode)
        ? CopyLink(source, destination, true)
        : CopyRegularFile(source, destination, false, &st, &copied.Seen);
    return r.Ok ? RemoveWhatWasCopied(source, destination, copied) : r;
}

TShellResult MoveAcrossFileSystems(const std::string& from, const std::string& to)
{
    TCopied copied;
    const TShellResult r = CopyTree(from, to, &copied);
    if (!r.Ok) return r;  // the source stays whole
    return RemoveWhatWasCopied(from, to, copied);
}

TShellResult MoveToTrash(const std::string& path)
{
    if (path.empty() || !Exists(path)) return Failed(ENOENT, "\"" + path + "\" does not exist");
    const std::string absolute = Absolute(path);
    const std::string homeTrash = SpecialFolderPath(TSpecialFolder::Trash);
    ForceDirectories(homeTrash, 0700);
    if (DeviceOf(homeTrash) == DeviceOf(absolute)) return TrashInto(homeTrash, absolute, absolute);
    // Another file system: its own top-level trash, with paths relative to its top.
    const std::string top = MountPointOf(absolute);
    if (top.empty()) return Failed(EXDEV, "No trash for \"" + path + "\"");
    const std::string trash = JoinPath(top, ".Trash-" + std::to_string(::getuid()));
    std::string relative = absolute.substr(top == "/" ? 1 : top.size());
    while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
    return TrashInto(trash, absolute, relative);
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
            target = intoFolder ? JoinPath(to, BaseName(source)) : to;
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
            target = to.find('/') == std::string::npos ? JoinPath(ParentOf(source), to) : to;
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
