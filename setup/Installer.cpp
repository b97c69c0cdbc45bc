/*
 * Carries out the install's file work and its desktop hooks. MoveShippedFiles lists the source and
 * clears dead runs' temporary copies from the target, then stops if both paths lead to the same
 * folder. Otherwise it hands each listed entry to MoveEntry, which sorts it into Moved, NotMoved
 * or CopiedButKept in the shared TInstallResult. If the listing broke off, a second listing names
 * what was missed. IdentityOf supplies the device and inode pairs used both to skip the
 * installer's own file and to detect the same folder.
 */
#include "setup/Installer.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>

#include "platform/sys/FolderListing.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"
#include "platform/sys/Registry.h"
#include "platform/sys/Shell.h"

namespace {

constexpr const char* kClientProgram = "kestrun";
constexpr const char* kUpdaterProgram = "Quorrel";

// Takes "-<digits>-<digits>" off the end of s and gives the first number.
std::optional<long> CutPidSuffix(std::string_view& s)
{
    auto cutNumber = [&s]() -> std::optional<long> {
        size_t i = s.size();
        while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
        // Rejects these cases: no digits, digits at the very start, no '-' before them, or more
        // than nine digits. The nine-digit cap keeps std::stol from overflowing. s is shortened
        // only on success.
        if (i == s.size() || i == 0 || s[i - 1] != '-' || s.size() - i > 9) return std::nullopt;
        const long n = std::stol(std::string(s.substr(i)));
        s = s.substr(0, i - 1);
        return n;
    };
    if (!cutNumber()) return std::nullopt;
    // Example: "a.copy-12-3" first loses "-3", then "-12", returning 12 and leaving "a.copy". When
    // the second cut fails, s has still lost the first suffix.
    return cutNumber();
}

// The process that made a temporary copy of the install, by its name; none for any
// other name.
std::optional<pid_t> LeftoverOwner(std::string_view name)
{
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    std::string_view s = name;
    // What earlier copies wrote through an atomic write: "..<name>.copy-P-N.tmp-P-M".
    if (std::string_view rest = s; CutPidSuffix(rest) && rest.ends_with(".tmp"))
        s = rest.substr(0, rest.size() - 4);
    std::string_view rest = s;
    const std::optional<long> pid = CutPidSuffix(rest);
    // A pid of zero or below is refused, since kill() with such a value addresses process groups
    // rather than one process.
    if (!pid || *pid <= 0) return std::nullopt;
    for (std::string_view kind : {".copy", ".install"})
        if (rest.ends_with(kind) && rest.size() > kind.size() + 1) return static_cast<pid_t>(*pid);
    return std::nullopt;
}

// Signal 0 only tests for the process. Any error other than ESRCH (such as EPERM for another
// user's process) counts as alive, so that process's leftovers are kept.
bool ProcessAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

bool SameFile(const struct stat& st, const TFileIdentity& id)
{
    // An unknown identity never matches.
    return id.Known && st.st_dev == id.Device && st.st_ino == id.Inode;
}

// Moves one entry of the source, unless it stays (a folder, the installer, an entry gone
// meanwhile); what could not be moved is named with why.
void MoveEntry(const std::string& source, const std::string& target, const std::string& name,
    const TFileIdentity& installer, TInstallResult& result)
{
    const std::string path = JoinPath(source, name);
    struct stat st { };
    // lstat judges a link as a link. An entry gone since the listing (ENOENT) is dropped silently;
    // any other failure is reported.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) result.NotMoved.push_back(name + " (" + std::strerror(errno) + ")");
        return;
    }
    if (SameFile(st, installer)) return;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return;  // folders stay
    // The source goes only while it is still what was copied: anything put in its place
    // meanwhile stays.
    const TShellResult r = MoveFileByCopy(path, JoinPath(target, name));
    if (r.Ok) {
        result.Moved.push_back(name);
    } else if (r.Copied) {
        result.CopiedButKept.push_back({name, r.Error});
    } else {
        result.NotMoved.push_back(name + " (" + r.Message + ")");
    }
}

}  // namespace

std::vector<std::string> RemoveInstallLeftovers(const std::string& target)
{
    std::vector<std::string> removed;
    // A listing that fails partway leaves some leftovers to the next install: harmless.
    for (const std::string& name : ListFolder(target).Names()) {
        const std::optional<pid_t> owner = LeftoverOwner(name);
        // This run's own temporary copies and those of live processes are kept.
        if (!owner || *owner == ::getpid() || ProcessAlive(*owner)) continue;
        const std::string path = JoinPath(target, name);
        struct stat st { };
        // Only regular files and links are unlinked. A folder with a matching name stays, and a
        // failed unlink is skipped silently.
        if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        if (::unlink(path.c_str()) == 0) removed.push_back(name);
    }
    return removed;
}

TFileIdentity IdentityOf(const std::string& path)
{
    TFileIdentity id;
    struct stat st { };
    // An empty or unreadable path leaves Known false.
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) id = {st.st_dev, st.st_ino, true};
    return id;
}

TInstallResult MoveShippedFiles(
    const std::string& source, const std::string& target, const TFileIdentity& installer)
{
    TInstallResult result;
    const TFolderListing listing = ListFolder(source);
    // If nothing was read and the listing failed, SourceOpened stays false and nothing is tried. A
    // failed listing that did read some entries still goes on.
    if (!listing.Whole() && listing.Entries.empty()) return result;
    result.SourceOpened = true;
    // Leftovers are cleared even when source and target turn out to be the same folder.
    result.LeftoversRemoved = RemoveInstallLeftovers(target);
    const TFileIdentity from = IdentityOf(source), to = IdentityOf(target);
    // Compares device and inode rather than the paths, so two spellings of one folder count as the
    // same.
    if (from.Known && to.Known && from.Device == to.Device && from.Inode == to.Inode) {
        result.SameFolder = true;
        return result;
    }
    // Each entry listed is moved on its own, whole or not at all.
    std::set<std::string> tried;
    for (const std::string& name : listing.Names()) {
        tried.insert(name);
        MoveEntry(source, target, name, installer, result);
    }
    if (listing.Whole()) return result;
    // The listing stopped partway: the files it missed are still there, and are named.
    const std::string why = std::strerror(listing.Error);
    const TFolderListing again = ListFolder(source);
    for (const std::string& name : again.Names()) {
        if (tried.count(name)) continue;
        struct stat st { };
        const bool there = ::lstat(JoinPath(source, name).c_str(), &st) == 0;
        // An entry that is there is named only if it is a regular file or link and is not the
        // installer. One that lstat cannot read is named unless it is simply gone (ENOENT).
        if (there ? !SameFile(st, installer) && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
                  : errno != ENOENT)
            result.NotMoved.push_back(name + " (the folder's listing failed: " + why + ")");
    }
    // If the second listing also breaks off, one extra entry with its error says the rest could
    // not be read.
    if (!again.Whole())
        result.NotMoved.push_back(
            std::string("(the folder could not be read: ") + std::strerror(again.Error) + ")");
    return result;
}

std::string ClientProgramIn(const std::string& folder)
{
    std::error_code ec;
    // weakly_canonical resolves the existing part of the path; on an error or an empty result the
    // plain native path is used.
    std::string dir =
        std::filesystem::weakly_canonical(std::filesystem::path(NativePath(folder)), ec);
    if (ec || dir.empty()) dir = NativePath(folder);
    return JoinPath(dir, kClientProgram);
}

bool WriteSgfAssociation(const std::string& folder)
{
    const std::string exe = ClientProgramIn(folder);
    static const uint8_t kTypeEditFlags[4] = {0x00, 0x00, 0x01, 0x00};
    static const uint8_t kOpenEditFlags[4] = {0x01, 0x00, 0x00, 0x00};
    try {
        TRegistryBatch batch;
        TRegistry reg;
        reg.SetRootKey(HKEY_CLASSES_ROOT);
        auto put = [&reg](const char* key, const char* name, const std::string& value) {
            // A key that cannot be opened or made throws, so the catch below turns it into false
            // and Commit is never reached.
            if (!reg.OpenKey(std::string("\\") + key, true))
                throw ERegistryException("cannot open key");
            reg.WriteString(name, value);
            reg.CloseKey();
        };
        auto putBinary = [&reg](const char* key, const char* name, const uint8_t* bytes) {
            if (!reg.OpenKey(std::string("\\") + key, true))
                throw ERegistryException("cannot open key");
            reg.WriteBinaryData(name, bytes, 4);
            reg.CloseKey();
        };
        put(".sgf", "", "SGFFile");
        put(".sgf", "Content Type", "application/sgfgibofile");
        put("SGFFile", "", "Live Gibo File");
        put("SGFFile\\shell\\open\\command", "", "\"" + exe + "\" %1");
        put("SGFFile\\DefaultIcon", "", exe + ",0");
        putBinary("SGFFile", "EditFlags", kTypeEditFlags);
        putBinary("SGFFile\\shell\\open", "EditFlags", kOpenEditFlags);
        batch.Commit();

        TRegistry user;
        user.SetRootKey(HKEY_CURRENT_USER);
        // The user key is opened without creating it, so a missing key is left alone; an existing
        // one has its version value emptied.
        if (user.OpenKey("\\Software\\MorvaneTessaly\\Version Info", false)) {
            user.WriteString("version", "");
            user.CloseKey();
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

int StartUpdaterIn(const std::string& folder)
{
    const std::string dir = NativePath(folder);
    const TProcessStart start = StartProcess({JoinPath(dir, kUpdaterProgram)}, dir);
    // A failed start with no error code is reported as ENOENT, so the result is nonzero whenever
    // the start failed.
    if (!start.Started) return start.Error ? start.Error : ENOENT;
    // The spawn returns once the program runs; we do not wait for it to end.
    ReleaseProcess(start.Pid);
    return 0;
}

std::string DefaultInstallFolder()
{
    return SpecialFolderPath(TSpecialFolder::InstallDefault) + "/";
}
