/*
 * Resolves the user's home, base and special folders from the environment, and offers string
 * helpers for joining, splitting and normalising paths. Environment values count only when
 * absolute, so a relative XDG_* value acts as unset. FindPrivateRuntimeFolder tries
 * XDG_RUNTIME_DIR and then a per-uid folder under the temporary folder. Both candidates go through
 * the same ownership and mode checks, and the refusal reason is reported back.
 */
#include "platform/sys/Paths.h"

#include "platform/sys/AtomicFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

// Empty and relative values are both treated as unset.
std::string AbsoluteEnv(const char* name)
{
    const char* v = std::getenv(name);
    if (v && v[0] == '/') return v;
    return {};
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs: "$HOME/Desktop" or an absolute path.
std::string UserDirsDesktop()
{
    // Read as the regular file it should be: a pipe in its place is never waited on.
    std::string text;
    if (!ReadFileToString(XdgConfigHome() + "/user-dirs.dirs", text)) return {};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // "$HOME/Schreibtisch" becomes HomeDir() + "/Schreibtisch"; a value that is still not
        // absolute is skipped, and later lines are searched.
        if (v.rfind("$HOME", 0) == 0) v = HomeDir() + v.substr(5);
        if (!v.empty() && v[0] == '/') return v;
    }
    return {};
}

}  // namespace

std::string HomeDir()
{
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return home;
    // Used only when $HOME is unset or relative; a password entry without an absolute folder falls
    // through to "/".
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return "/";
}

std::string XdgConfigHome()
{
    std::string v = AbsoluteEnv("XDG_CONFIG_HOME");
    return v.empty() ? JoinPath(HomeDir(), ".config") : v;
}

std::string XdgDataHome()
{
    std::string v = AbsoluteEnv("XDG_DATA_HOME");
    return v.empty() ? JoinPath(HomeDir(), ".local/share") : v;
}

std::string XdgCacheHome()
{
    std::string v = AbsoluteEnv("XDG_CACHE_HOME");
    return v.empty() ? JoinPath(HomeDir(), ".cache") : v;
}

std::string XdgRuntimeDir() { return AbsoluteEnv("XDG_RUNTIME_DIR"); }

namespace {

// What makes dir unfit for this user's sockets and locks, and why in words: it must be a
// folder of this user that nobody else may enter or change, never a link to elsewhere.
TRuntimeFolderRefusal CheckPrivateFolder(const std::string& dir, std::string& why)
{
    struct stat st { };
    // lstat examines the name itself, so a link is reported as a link rather than as its target.
    if (::lstat(dir.c_str(), &st) != 0) {
        why = dir + " cannot be looked at: " + std::strerror(errno);
        return TRuntimeFolderRefusal::CannotMake;
    }
    if (S_ISLNK(st.st_mode)) {
        why = dir + " is a link";
        return TRuntimeFolderRefusal::Link;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = dir + " is not a folder";
        return TRuntimeFolderRefusal::NotAFolder;
    }
    if (st.st_uid != ::geteuid()) {
        why = dir + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        return TRuntimeFolderRefusal::OwnedByAnother;
    }
    // Any group or other permission bit refuses the folder; for example, 0755 yields the message
    // "mode 0755".
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        why = dir + " is open to others (mode " + mode + ")";
        return TRuntimeFolderRefusal::OpenToOthers;
    }
    why.clear();
    return TRuntimeFolderRefusal::None;
}

}  // namespace

TRuntimeFolder FindPrivateRuntimeFolder()
{
    TRuntimeFolder found;
    const std::string runtime = XdgRuntimeDir();
    // A refused XDG_RUNTIME_DIR leaves its reason in Why only briefly; every path of the fallback
    // below overwrites it, so Why and Refusal describe the fallback folder alone.
    if (!runtime.empty() && CheckPrivateFolder(runtime, found.Why) == TRuntimeFolderRefusal::None) {
        found.Path = runtime;
        return found;
    }
    // The temporary folder the user chose, as other programs' private sockets follow it,
    // so that a run confined to its own TMPDIR leaves nothing in the shared /tmp.
    std::string temp = AbsoluteEnv("TMPDIR");
    if (temp.empty()) temp = "/tmp";
    // The effective uid in the name gives each user a separate folder in a shared /tmp.
    const std::string dir = JoinPath(temp, "kestrun-" + std::to_string(::geteuid()));
    // EEXIST is accepted because mkdir does not change an existing folder; the check that follows
    // decides whether that folder is fit.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        found.Refusal = TRuntimeFolderRefusal::CannotMake;
        found.Why = dir + " cannot be made: " + std::strerror(errno);
        return found;
    }
    found.Refusal = CheckPrivateFolder(dir, found.Why);
    if (found.Refusal == TRuntimeFolderRefusal::None) found.Path = dir;
    return found;
}

std::string PrivateRuntimeFolder() { return FindPrivateRuntimeFolder().Path; }

std::vector<std::string> XdgDataDirs()
{
    std::vector<std::string> dirs;
    const char* v = std::getenv("XDG_DATA_DIRS");
    // Defaults apply only when the variable is unset or empty; if every entry is relative, the
    // result is an empty list.
    if (!v || !*v) return {"/usr/local/share", "/usr/share"};
    std::string s = v;
    size_t pos = 0;
    // Using <= lets the last segment, even an empty one after a trailing ':', be visited. For
    // example, "/a::rel:/b" gives {"/a", "/b"}.
    while (pos <= s.size()) {
        size_t end = s.find(':', pos);
        if (end == std::string::npos) end = s.size();
        const std::string dir = s.substr(pos, end - pos);
        if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
        pos = end + 1;
    }
    return dirs;
}

std::string SpecialFolderPath(TSpecialFolder folder)
{
    switch (folder) {
    case TSpecialFolder::Home:
        return HomeDir();
    case TSpecialFolder::Desktop: {
        std::string d = UserDirsDesktop();
        return d.empty() ? JoinPath(HomeDir(), "Desktop") : d;
    }
    case TSpecialFolder::Data:
        return XdgDataHome();
    case TSpecialFolder::Config:
        return XdgConfigHome();
    case TSpecialFolder::SendTo:
        return JoinPath(XdgDataHome(), "Vesk2000/SendTo");
    case TSpecialFolder::InstallDefault:
        return JoinPath(XdgDataHome(), "Vesk2000/MorvaneLive");
    case TSpecialFolder::Trash:
        return JoinPath(XdgDataHome(), "Trash");
    }
    // Reached only for a value outside the enumerators.
    return HomeDir();
}

std::string NativePath(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string ExecutablePath()
{
    char buf[4096];
    // readlink does not add a terminator, and a result filling the whole buffer may be cut off, so
    // both cases give "".
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string JoinPath(std::string_view dir, std::string_view name)
{
    std::string out(dir);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    size_t skip = 0;
    while (skip < name.size() && name[skip] == '/') ++skip;
    // An empty folder returns name unchanged, leading slashes included.
    if (out.empty()) return std::string(name);
    // JoinPath("/usr/", "/share") gives "/usr/share", and JoinPath("/", "etc") gives "/etc".
    if (out != "/") out += '/';
    out.append(name.substr(skip));
    return out;
}

std::string PathBaseName(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    // "a/b/" gives "b". "/" gives "", since its only slash is at index 0.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    // lexically_normal removes "." and ".." by name without touching the disk.
    return ec ? path : p.lexically_normal().string();
}

std::string PathParent(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/a" gives "/", "a" gives ".", and "a/b/" gives "a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool ForceDirectories(const std::string& path, unsigned mode)
{
    if (path.empty()) return false;
    struct stat st { };
    // An existing path counts as success only if it is a folder; a file of that name fails without
    // any mkdir.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string prefix;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        prefix = path.substr(0, end);
        // Each prefix up to a '/' is made in turn, so "/x/y" makes "/x" and then "/x/y". The empty
        // prefix of an absolute path is skipped, and folders that already exist are tolerated.
        if (!prefix.empty() && ::mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 &&
            errno != EEXIST)
            return false;
        pos = end + 1;
    }
    // The final stat confirms the result, since a prefix that already existed might not be a
    // folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
