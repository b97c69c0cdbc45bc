/*
 * Path, text, drive and message helpers shared by the explorer components, plus wrappers around
 * the platform's shell calls that report failures in the components' own boxes. The path routines
 * only handle strings with '/' separators. The drive, existence and containment checks are the
 * ones that look at the file system. ShellFileOperation first refuses to copy or move a folder
 * into itself, then calls the platform operation and, unless quiet, turns a failure into a
 * message.
 */
#include "setup/ExplorerHelpers.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

#include <filesystem>

#include "platform/core/DateTime.h"
#include "platform/core/StrUtils.h"
#include "platform/sys/Mounts.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Forms.h"
#include "setup/ItemProperties.h"
#include "setup/Language.h"

namespace fs = std::filesystem;

namespace qf {

std::string AddSlash(const std::string& s)
{
    // "/a" gives "/a/"; "/a/" and "" come back unchanged.
    if (s.empty() || s.back() == '/') return s;
    return s + '/';
}

std::string DelSlash(const std::string& s)
{
    if (s.size() > 1 && s.back() == '/') return s.substr(0, s.size() - 1);
    return s;
}

std::string JoinPath(const std::string& dir, const std::string& name)
{
    // An empty side gives "" rather than a bare name or a bare folder.
    if (dir.empty() || name.empty()) return {};
    return AddSlash(dir) + name;
}

bool HasAnyChar(const std::string& chars, const std::string& s)
{
    return s.find_first_of(chars) != std::string::npos;
}

std::string FolderOf(const std::string& path)
{
    const std::string p = DelSlash(path);
    const size_t slash = p.rfind('/');
    // "/a/b/" gives "/a/"; "b" gives "".
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const std::string p = DelSlash(path);
    const size_t slash = p.rfind('/');
    // "/a/b/" gives "b"; a path without '/' is its own name.
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string SizeText(uint64_t size, const std::string& kind)
{
    std::string upper = kind;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "DIR") return " ";
    // 1 to 1023 bytes read "1 KB", 0 stays "0 KB", and division truncates, so 1536 bytes also read
    // "1 KB".
    if (size >= 1 && size < 1024) size = 1024;
    return std::to_string(size / 1024) + " KB";
}

std::string ExtensionOf(const std::string& path)
{
    const std::string name = NameOf(path);
    const size_t dot = name.rfind('.');
    // A leading dot (".profile") counts as no extension; "a.tar.gz" gives ".gz".
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

std::string NameWithoutExt(const std::string& path)
{
    std::string name = NameOf(path);
    const std::string ext = ExtensionOf(name);
    // The first match is removed, not the last: "x.gz.gz" finds ".gz" at 1 and becomes "x.gz".
    if (!ext.empty()) name.erase(name.find(ext), ext.size());
    return name;
}

std::string FileTimeToText(
    std::time_t time, const std::string& dateFormat, const std::string& timeFormat)
{
    const TDateTimeParts parts = LocalDateTimeParts(time);
    return FormatDateTime(dateFormat, parts) + " " + FormatDateTime(timeFormat, parts);
}

uint64_t GetDriveSizeKB(const std::string& path)
{
    TDiskSpace space;
    // A failing GetDiskSpace reads as 0, the value callers take as unknown.
    return GetDiskSpace(path, space) ? space.Total / 1024 : 0;
}

uint64_t GetDriveFreeKB(const std::string& path)
{
    TDiskSpace space;
    return GetDiskSpace(path, space) ? space.Available / 1024 : 0;
}

bool CheckDriveReady(const std::string& path, bool warn)
{
    // Only a negative size counts as not ready; a size of 0 still passes.
    if (GetDiskSize(path) >= 0) return true;
    if (warn) {
        StopBeep();
        WarningBox(ExplorerTexts().DriveNotReady);
    }
    return false;
}

namespace {

void AlreadyExistsBox(const std::string& path)
{
    ErrorBox("\"" + NameOf(path) + "\" " + ExplorerTexts().AlreadyExists);
}

}  // namespace

bool CheckNameExists(const std::string& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0) return false;
    AlreadyExistsBox(path);
    return true;
}

bool ConfirmTrash(const std::vector<std::string>& paths)
{
    // Nothing to trash answers false without asking.
    if (paths.empty()) return false;
    const TExplorerTexts& t = ExplorerTexts();
    // Substituted, never used as a format: a name may hold '%'.
    const std::string question = paths.size() == 1
        ? StringReplaceAll(t.TrashOne, "%s", NameOf(paths[0]))
        : StringReplaceAll(t.TrashMany, "%d", std::to_string(paths.size()));
    return Application()->MessageBox(question, "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void ErrorBox(const std::string& text)
{
    Application()->MessageBox(text, "Error", MB_OK | MB_ICONERROR);
}

void WarningBox(const std::string& text)
{
    Application()->MessageBox(text, "Warning", MB_OK | MB_ICONWARNING);
}

void FolderNotReadBox(const std::string& folder, int error)
{
    // "\r" puts the system's description of errno on its own line after the folder text.
    ErrorBox(StringReplaceAll(ExplorerTexts().FolderNotRead, "%s", DelSlash(folder)) + "\r" +
        std::strerror(error));
}

void StopBeep() { MessageBeep(MB_ICONHAND); }

bool ShellExecuteOpen(const std::string& operation, const std::string& fileName,
    const std::string& parameters, const std::string& directory)
{
    const TShellResult r = ShellExecute(operation, fileName, parameters, directory);
    if (!r.Ok)
        ErrorBox(ExplorerTexts().CannotPrefix + operation + ExplorerTexts().FileWord + fileName);
    return r.Ok;
}

void ShowProperties(const std::string& path)
{
    RequestItemProperties(path, [](TPropertiesOutcome outcome) {
        const std::string text = PropertiesFailureText(outcome);
        if (!text.empty()) ErrorBox(text);
    });
}

bool IsSameOrInside(const std::string& inner, const std::string& outer)
{
    std::error_code ec;
    // weakly_canonical resolves the part that exists and normalizes the rest, so ".." and links
    // are compared resolved; a failure on either side answers false.
    const fs::path a = fs::weakly_canonical(fs::path(inner), ec);
    if (ec) return false;
    const fs::path b = fs::weakly_canonical(fs::path(outer), ec);
    if (ec) return false;
    auto ai = a.begin(), bi = b.begin();
    // Compares component by component over outer, so "/a/bc" is not inside "/a/b" although its
    // text starts with it.
    for (; bi != b.end(); ++ai, ++bi) {
        if (bi->empty()) continue;  // a trailing separator
        if (ai == a.end() || *ai != *bi) return false;
    }
    return true;
}

TFileOpResult ShellFileOperation(TFileOperation operation, const std::vector<std::string>& from,
    const std::string& to, bool quiet)
{
    if (operation == FO_COPY || operation == FO_MOVE) {
        // A folder copied or moved into itself would never end.
        for (const std::string& source : from) {
            std::error_code ec;
            // symlink_status looks at a link itself, so a link to a folder is not checked; a
            // source that cannot be read is skipped here too.
            if (!fs::is_directory(fs::symlink_status(source, ec))) continue;
            if (IsSameOrInside(to, source)) {
                TFileOpResult r;
                r.Error = "\"" + NameOf(source) + "\" cannot go into itself";
                if (!quiet) ErrorBox(r.Error);
                return r;
            }
        }
    }
    TFileOpResult r = ::ShellFileOperation(operation, from, to);
    if (r.Ok || quiet) return r;
    // EEXIST with a named target gets the AlreadyExists wording; any other failure shows the
    // platform's text when it has one.
    if (r.Code == EEXIST && !r.Target.empty())
        AlreadyExistsBox(r.Target);
    else if (!r.Error.empty())
        ErrorBox(r.Error);
    return r;
}

}  // namespace qf
