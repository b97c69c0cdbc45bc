/*
 * Turns registry file-type associations into freedesktop files in the user's data and config
 * folders. ExportFileAssociations passes each extension key to one Exporter. ExportOne resolves
 * the key's MIME type, ProgID and open command, then writes a desktop entry, a MIME package when
 * none defines the type yet, and the mimeapps.list defaults. Every write goes through Update,
 * which skips unchanged content, records the paths written and keeps the first failure in
 * `result`. RefreshCaches runs last and regenerates only the caches whose folders Update actually
 * changed.
 */
#include "platform/sys/FileAssociation.h"

#include "platform/core/StrUtils.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/FolderListing.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"
#include "platform/sys/Registry.h"

#include <dirent.h>

#include <algorithm>

namespace {

struct KnownType {
    const char* extension;
    const char* mimeType;
};

// Only extensions listed here are exported. MimeTypeForExtension matches them regardless of case.
const KnownType kKnownTypes[] = {
    {".sgf", "application/x-go-sgf"},
};

// Quotes one argument for Exec: inside double quotes, '"', '`', '$' and '\' take a
// backslash; then the whole value escapes '\' once more as every desktop string does.
std::string QuoteExecArgument(const std::string& arg)
{
    // Worked example: a"b becomes "a\"b" after the first pass, then "a\\"b" after the second. A
    // '%' passes the first pass unchanged and is only doubled in the second.
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '%') {
            out += "%%";
        } else {
            out += c;
        }
    }
    return out;
}

// An empty argument is quoted so that it still counts as an argument. Any argument holding
// whitespace, a quote, a backslash, '%' or a shell-special character goes through
// QuoteExecArgument.
bool NeedsQuoting(const std::string& arg)
{
    if (arg.empty()) return true;
    return std::any_of(arg.begin(), arg.end(), [](char c) {
        return std::string_view(" \t\n\"'\\><~|&;$*?#()`%=").find(c) != std::string_view::npos;
    });
}

// Lowercases, then turns every byte outside a-z, 0-9 and '-' into '-'. For example, "Kestrun.Game"
// becomes "kestrun-game". Each byte of a multibyte character becomes its own '-'.
std::string SafeName(const std::string& s)
{
    std::string out;
    for (char c : LowerCase(s))
        out += ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') ? c : '-';
    return out;
}

// Returns "" for a missing value and for a value that is not a string type, so callers treat "" as
// absent.
std::string ReadString(HKEY root, const std::string& key, const std::string& name)
{
    const auto v = RegistryStore::ReadValue(root, key, name);
    return v && (v->Type == rdString || v->Type == rdExpandString) ? v->Data : std::string();
}

// True when a MIME package in the user's or the system's data folders defines the type.
// A folder that cannot be listed to its end counts for what was read of it: at worst our
// own package then defines the type a second time, which does no harm.
bool MimeTypeDefined(const std::string& mimeType)
{
    // The user's folder is searched first, then each system data folder in order.
    std::vector<std::string> dirs = {XdgDataHome()};
    for (const auto& d : XdgDataDirs()) dirs.push_back(d);
    const std::string needle = "type=\"" + mimeType + "\"";
    for (const auto& d : dirs) {
        const std::string folder = JoinPath(d, "mime/packages");
        bool found = false;
        VisitFolder(folder, [&](const dirent& e, int) {
            const std::string name = e.d_name;
            // A name of fewer than 5 characters is skipped, so a file named only ".xml" is never
            // read.
            if (name.size() < 5 || name.substr(name.size() - 4) != ".xml") return true;
            std::string text;
            // A package that cannot be read, or is larger than 16 MiB, counts as not defining the
            // type. Returning false at the first match stops the listing with `found` still true.
            found = ReadFileToString(JoinPath(folder, name), text, 16u << 20) &&
                text.find(needle) != std::string::npos;
            return !found;
        });
        if (found) return true;
    }
    return false;
}

std::string XmlEscape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Sets "<type>=<desktop>;" in a group of mimeapps.list, keeping every other line.
std::string SetMimeAppsEntry(const std::string& text, const std::string& group,
    const std::string& mimeType, const std::string& desktopId)
{
    // Splits on '\n'. A final newline adds no empty line, but blank lines inside the file are
    // kept. The output ends every line with '\n'.
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    const std::string header = "[" + group + "]";
    const std::string entry = mimeType + "=" + desktopId + ";";
    // The header must match a whole line exactly. Only the first group of that name is searched.
    auto it = std::find(lines.begin(), lines.end(), header);
    if (it == lines.end()) {
        // A blank line separates the new group from the previous text, unless the file is empty or
        // already ends blank.
        if (!lines.empty() && !lines.back().empty()) lines.push_back("");
        lines.push_back(header);
        lines.push_back(entry);
    } else {
        auto line = it + 1;
        bool replaced = false;
        // The group ends at the next line that starts with '['.
        for (; line != lines.end() && !(line->size() > 0 && (*line)[0] == '['); ++line) {
            // The rfind with position 0 is a prefix test, so "type=" only matches at the start of
            // a line.
            if (line->rfind(mimeType + "=", 0) == 0) {
                if (group == "Default Applications") {
                    *line = entry;
                } else {
                    // Keep other applications the user added; ours goes first.
                    std::string rest = line->substr(mimeType.size() + 1);
                    std::string kept;
                    size_t p = 0;
                    while (p < rest.size()) {
                        size_t e = rest.find(';', p);
                        if (e == std::string::npos) e = rest.size();
                        const std::string id = rest.substr(p, e - p);
                        // Example with our id ours.desktop: "t=a.desktop;ours.desktop;b" becomes
                        // "t=ours.desktop;a.desktop;b;". Empty ids and our own are dropped from
                        // the rest of the line.
                        if (!id.empty() && id != desktopId) kept += id + ";";
                        p = e + 1;
                    }
                    *line = entry + kept;
                }
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // Insert after the group's last non-blank line.
            auto insertAt = line;
            while (insertAt != it + 1 && (insertAt - 1)->empty()) --insertAt;
            lines.insert(insertAt, entry);
        }
    }
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// One Exporter serves every extension. The two flags collect across all of them, so each cache is
// refreshed at most once.
struct Exporter {
    TAssociationExport result;
    bool desktopChanged = false;
    bool mimeChanged = false;

    void Fail(const std::string& error)
    {
        // Only the first error is kept. Ok stays false after any failure.
        if (result.Ok) result.Error = error;
        result.Ok = false;
    }

    // Writes a file when its content differs; records what was written.
    bool Update(const std::string& path, const std::string& content, unsigned mode = 0644)
    {
        std::string old;
        // When content is unchanged, Update returns false and the flags stay unset. A file that
        // cannot be read counts as different and is written.
        if (ReadFileToString(path, old) && old == content) return false;
        // The folder is everything before the last '/'. Every path given here comes from JoinPath.
        const std::string folder = path.substr(0, path.rfind('/'));
        if (!ForceDirectories(folder)) {
            Fail("Cannot create the folder \"" + folder + "\"");
            return false;
        }
        std::string error;
        if (!WriteFileAtomically(path, content, &error, mode)) {
            Fail(error);
            return false;
        }
        result.Written.push_back(path);
        return true;
    }

    void ExportOne(const std::string& extension)
    {
        const std::string mimeType = MimeTypeForExtension(extension);
        // An extension with no known type, no ProgID, or no usable open command is skipped without
        // error.
        if (mimeType.empty()) return;
        const std::string progId = ReadString(HKEY_CLASSES_ROOT, extension, "");
        if (progId.empty()) return;
        const std::string command =
            ReadString(HKEY_CLASSES_ROOT, progId + "\\shell\\open\\command", "");
        const std::string exec = DesktopExecFromCommand(command);
        if (exec.empty()) return;
        std::string name = ReadString(HKEY_CLASSES_ROOT, progId, "");
        if (name.empty()) name = progId;

        const std::string desktopId = "kestrun-" + SafeName(progId) + ".desktop";
        const std::string appsDir = JoinPath(XdgDataHome(), "applications");
        const std::string desktop = "[Desktop Entry]\n"
                                    "Type=Application\n"
                                    "Name=" +
            OneLine(name) +
            "\n"
            "Exec=" +
            exec +
            "\n"
            "MimeType=" +
            mimeType +
            ";\n"
            "NoDisplay=true\n"
            "Terminal=false\n";
        if (Update(JoinPath(appsDir, desktopId), desktop)) desktopChanged = true;

        // Once our package is written, later runs find it among the user's packages and leave it
        // as it is.
        if (!MimeTypeDefined(mimeType)) {
            const std::string xml =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                "  <mime-type type=\"" +
                mimeType +
                "\">\n"
                "    <comment>" +
                XmlEscape(OneLine(name)) +
                "</comment>\n"
                "    <glob pattern=\"*" +
                XmlEscape(LowerCase(extension)) +
                "\"/>\n"
                "  </mime-type>\n"
                "</mime-info>\n";
            const std::string file = "kestrun-" + SafeName(mimeType) + ".xml";
            if (Update(JoinPath(XdgDataHome(), "mime/packages/" + file), xml)) mimeChanged = true;
        }

        const std::string listPath = JoinPath(XdgConfigHome(), "mimeapps.list");
        std::string list;
        // A missing list leaves `list` empty, so the file is created with just the two groups.
        ReadFileToString(listPath, list);
        // The type is set in both groups: as the default in one, first among the added
        // associations in the other.
        std::string updated = SetMimeAppsEntry(list, "Default Applications", mimeType, desktopId);
        updated = SetMimeAppsEntry(updated, "Added Associations", mimeType, desktopId);
        // The result is not tracked because mimeapps.list feeds neither cache.
        Update(listPath, updated, 0644);
    }

    void RefreshCaches()
    {
        // The caches only speed up lookups; their tools are optional.
        if (desktopChanged) {
            const std::string tool = FindProgram("update-desktop-database");
            if (!tool.empty())
                RunProcess({tool, "-q", JoinPath(XdgDataHome(), "applications")}, {}, 20000);
        }
        if (mimeChanged) {
            const std::string tool = FindProgram("update-mime-database");
            if (!tool.empty()) RunProcess({tool, JoinPath(XdgDataHome(), "mime")}, {}, 20000);
        }
    }
};

}  // namespace

std::string MimeTypeForExtension(const std::string& extension)
{
    for (const auto& t : kKnownTypes)
        if (SameText(extension, t.extension)) return t.mimeType;
    return {};
}

std::string DesktopExecFromCommand(const std::string& command)
{
    // Every %1, %L or %l argument becomes %f. Other arguments pass bare unless NeedsQuoting. One
    // %f is appended only when the command had no placeholder, so "prog %1 %1" keeps two.
    std::vector<std::string> args = SplitCommandLine(command);
    if (args.empty()) return {};
    args[0] = NativePath(args[0]);
    std::string exec = QuoteExecArgument(args[0]);
    bool placeholder = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "%1" || a == "%L" || a == "%l") {
            exec += " %f";
            placeholder = true;
        } else {
            exec += " " + (NeedsQuoting(a) ? QuoteExecArgument(a) : a);
        }
    }
    if (!placeholder) exec += " %f";
    return exec;
}

TAssociationExport ExportFileAssociations()
{
    Exporter exporter;
    try {
        // Only subkeys starting with '.' are extension keys. ProgID keys are read through them.
        for (const auto& key : RegistryStore::SubKeyNames(HKEY_CLASSES_ROOT, ""))
            if (!key.empty() && key[0] == '.') exporter.ExportOne(key);
        exporter.RefreshCaches();
    } catch (const Exception& e) {
        exporter.Fail(e.Message);
    }
    return exporter.result;
}
