#pragma once
// Where things live: the freedesktop base folders, the special folders the programs use,
// and the mapping of backslash paths (as stored settings and records write them) to ours. Every answer is computed from
// the environment at the time of the call, so tests can point HOME and XDG_* elsewhere.

#include <string>
#include <string_view>
#include <vector>

// $HOME, else the password database's home folder, else "/".
std::string HomeDir();
// $XDG_CONFIG_HOME when set to an absolute path, else ~/.config; likewise for the others.
std::string XdgConfigHome();
std::string XdgDataHome();
std::string XdgCacheHome();
// $XDG_RUNTIME_DIR when set to an absolute path, else empty.
std::string XdgRuntimeDir();
// The folder for this user's sockets and locks, which nobody else may enter or change:
// $XDG_RUNTIME_DIR when it is such a folder of this user, else kestrun-<uid> in the
// temporary folder ($TMPDIR when absolute, else /tmp), made with mode 0700 when missing.
// Empty when neither is safe to use (a folder of that name owned by someone else, open to
// others or a link; a temporary folder where nothing can be made).
std::string PrivateRuntimeFolder();

// Why the fallback folder kestrun-<uid> was refused.
enum class TRuntimeFolderRefusal {
    None,
    CannotMake,      // the temporary folder lets nothing be made or looked at in it
    NotAFolder,      // a file of another kind holds the name
    Link,            // a link, wherever it leads
    OwnedByAnother,  // a folder of another user
    OpenToOthers,    // a folder that others may enter, list or change
};

struct TRuntimeFolder {
    std::string Path;  // as PrivateRuntimeFolder answers it
    TRuntimeFolderRefusal Refusal = TRuntimeFolderRefusal::None;
    std::string Why;  // the refusal in words, naming the folder; "" when there is a folder
};

// PrivateRuntimeFolder, with the reason when there is none.
TRuntimeFolder FindPrivateRuntimeFolder();
// $XDG_DATA_DIRS split at ':', else /usr/local/share and /usr/share.
std::vector<std::string> XdgDataDirs();

enum class TSpecialFolder {
    Home,
    Desktop,  // XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop
    Data,     // $XDG_DATA_HOME
    Config,   // $XDG_CONFIG_HOME
    SendTo,   // the Send To folder of the explorer components: $XDG_DATA_HOME/Vesk2000/SendTo
    InstallDefault,  // the installation folder's default: $XDG_DATA_HOME/Vesk2000/MorvaneLive
    Trash,           // the home trash: $XDG_DATA_HOME/Trash
};

std::string SpecialFolderPath(TSpecialFolder folder);

// Stored paths use '\'; ours use '/'. Every backslash becomes a slash; nothing else
// changes (a doubled separator is harmless on POSIX).
std::string NativePath(std::string_view path);

// The running program's full file name (from /proc/self/exe); "" when unknown.
std::string ExecutablePath();

// Joins a folder and a name with exactly one '/' between them.
std::string JoinPath(std::string_view dir, std::string_view name);

// The last name of a path, and the folder that holds it ("." for a bare name), trailing
// '/'s aside: "a/b/" is "b" in "a".
std::string PathBaseName(std::string path);
// `path` made absolute against the current folder and tidied ("." and ".." taken out by
// name, links not resolved); `path` itself when the current folder is unknown.
std::string AbsolutePath(const std::string& path);
std::string PathParent(std::string path);

// Creates a folder and its missing parents with the given mode (less the umask). True
// when the folder exists afterwards.
bool ForceDirectories(const std::string& path, unsigned mode = 0777);
