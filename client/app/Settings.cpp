/*
 * Loads and saves the two settings stores through TRegIniFile, one TVeskStatus per store, each
 * created on first use by LiniUnit or LiniInfo. Construction checks the version mark directly in
 * the registry store, sets a damaged file aside, opens the key, and then either reads every
 * section or, on a first run, reads what it can and writes everything back in one batch. Each
 * section's keys are listed once, in its LoadSave function, and TSectionIO turns that list into
 * reads or writes. Failures to open, read or write are caught and folded into healthy_ or a false
 * return.
 */
#include "client/app/Settings.h"

#include "client/app/Diagnostics.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Registry.h"

#include <unistd.h>

#include <exception>
#include <filesystem>

namespace {

// Reads or writes the values of one section, so that both directions share one list
// of keys and defaults.
class TSectionIO {
public:
    // Holds a reference to the ini file, so it lives only within one LoadSave call, inside that
    // call's batch.
    TSectionIO(TRegIniFile& ini, const char* section, bool write)
        : ini_(ini), section_(section), write_(write)
    { }

    // When writing, the default is ignored and the value is written as held.
    void Int(const char* ident, int32_t& value, int32_t defaultValue)
    {
        if (write_)
            ini_.WriteInteger(section_, ident, value);
        else
            value = ini_.ReadInteger(section_, ident, defaultValue);
    }
    void Bool(const char* ident, bool& value, bool defaultValue)
    {
        if (write_)
            ini_.WriteBool(section_, ident, value);
        else
            value = ini_.ReadBool(section_, ident, defaultValue);
    }
    void Str(const char* ident, std::string& value, const std::string& defaultValue)
    {
        if (write_)
            ini_.WriteString(section_, ident, value);
        else
            value = ini_.ReadString(section_, ident, defaultValue);
    }
    bool Writing() const { return write_; }

private:
    TRegIniFile& ini_;
    std::string section_;
    bool write_;
};

std::string ProcessCurrentFolder()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    // When the current folder cannot be determined, "." becomes the default live folder.
    return ec ? std::string(".") : p.string();
}

// Writes one value of the association under HKEY_CLASSES_ROOT.
void WriteClassString(
    TRegistry& reg, const std::string& key, const std::string& name, const std::string& value)
{
    // The leading backslash makes the path absolute from the root the caller set. Throwing makes
    // RegisterSgfFileType leave before its batch is committed.
    if (!reg.OpenKey("\\" + key, true)) throw ERegistryException("Failed to create key " + key);
    reg.WriteString(name, value);
    reg.CloseKey();
}

void WriteClassBinary(
    TRegistry& reg, const std::string& key, const std::string& name, const uint8_t (&bytes)[4])
{
    if (!reg.OpenKey("\\" + key, true)) throw ERegistryException("Failed to create key " + key);
    reg.WriteBinaryData(name, bytes, 4);
    reg.CloseKey();
}

std::string& ClientProgramPath()
{
    static std::string path;
    return path;
}

// The program named by an open command ("\"/path/kestrun\" %1"), or "".
std::string ProgramOfCommand(const std::string& command)
{
    if (command.empty()) return {};
    // Examples: "\"/opt/k/kestrun\" %1" gives "/opt/k/kestrun", "/usr/bin/kestrun %1" gives
    // "/usr/bin/kestrun", and a quote that never closes gives "".
    if (command[0] == '"') {
        const size_t close = command.find('"', 1);
        return close == std::string::npos ? std::string() : command.substr(1, close - 1);
    }
    return command.substr(0, command.find(' '));
}

}  // namespace

void SetClientProgramPath(const std::string& program) { ClientProgramPath() = program; }

// The program path is read at construction, so SetClientProgramPath must come before the first
// LiniInfo call to have any effect.
TVeskStatus::TVeskStatus(TVeskStore store)
    : TVeskStatus(store, ProcessCurrentFolder(), ClientProgramPath())
{ }

TVeskStatus::TVeskStatus(
    TVeskStore store, const std::string& currentFolder, const std::string& program)
    : store_(store), currentFolder_(currentFolder)
{
    // Set before anything can fail, so the in-memory live folder is the current folder even when
    // the store cannot be opened.
    Login.LiveDir = currentFolder_;
    // Before anything writes: opening the key may already rewrite the file.
    if (!HasVersionMark()) SetAsideDamagedStore();
    // The store cannot be opened: every value keeps its default and healthy_ is already false.
    if (!Open()) return;
    std::string version;
    try {
        version = ini_->ReadString(kVersionInfoSection, "version", "");
    } catch (const std::exception&) {
        healthy_ = false;
        return;
    }
    // An empty version, whether absent or empty in the file, is treated as a first run.
    if (!version.empty())
        ReadAll();
    else
        FirstRun();
    if (store_ == TVeskStore::Live && !program.empty()) RepairSgfFileType(program);
}

TVeskStatus::~TVeskStatus() = default;

const char* TVeskStatus::Key() const
{
    return store_ == TVeskStore::Live ? kLiveSettingsKey : kOlderSettingsKey;
}

bool TVeskStatus::Open()
{
    try {
        ini_ = std::make_unique<TRegIniFile>(Key());
        return true;
    } catch (const std::exception&) {
        healthy_ = false;
        return false;
    }
}

void TVeskStatus::ReadAll()
{
    // Putting the call before "&& ok" makes every section run even after an earlier one failed;
    // only the combined result is kept.
    bool ok = LoadSaveLoginInfo(kSettingsRead, false);
    ok = LoadSaveMacroInfo(kSettingsRead, false) && ok;
    if (store_ == TVeskStore::Live) ok = LoadSavePrintOptions(kSettingsRead, false) && ok;
    healthy_ = healthy_ && ok;
}

void TVeskStatus::FirstRun()
{
    firstRun_ = true;
    // A lost version mark must not cost the user the values that are still there: read
    // what can be read (defaults for the rest), then write it all back.
    bool ok = LoadSaveLoginInfo(kSettingsRead, true);
    ok = LoadSaveMacroInfo(kSettingsRead, true) && ok;
    if (store_ == TVeskStore::Live) ok = LoadSavePrintOptions(kSettingsRead, true) && ok;
    try {
        // One write of the file for the whole first run.
        TRegistryBatch batch;
        ini_->WriteString(kVersionInfoSection, "version",
            store_ == TVeskStore::Live ? kLiveVersionMark : kOlderVersionMark);
        // These writes join the outer batch, which commits them with the version mark as one file
        // write.
        ok = LoadSaveLoginInfo(kSettingsWrite, false) && ok;
        if (store_ == TVeskStore::Live) ok = LoadSavePrintOptions(kSettingsWrite, false) && ok;
        ok = LoadSaveMacroInfo(kSettingsWrite, false) && ok;
        batch.Commit();
    } catch (const std::exception&) {
        // A failed version write or commit also counts against health.
        ok = false;
    }
    healthy_ = healthy_ && ok;
}

bool TVeskStatus::HasVersionMark() const
{
    try {
        // Reads through RegistryStore and not ini_, because ini_ is not open yet and opening the
        // key may already rewrite the file.
        const auto v = RegistryStore::ReadValue(
            HKEY_CURRENT_USER, std::string(Key()) + "\\" + kVersionInfoSection, "version");
        // A version value that is present but empty counts as no mark.
        return v && !v->Data.empty();
    } catch (const std::exception&) {
        return false;
    }
}

void TVeskStatus::SetAsideDamagedStore() const
{
    try {
        const std::string copy = RegistryStore::SetAsideIfDamaged(HKEY_CURRENT_USER, Key());
        // An empty path means nothing had to be set aside.
        if (!copy.empty())
            ReportCause("the settings file could not be read whole; a copy is kept at " + copy);
    } catch (const std::exception& e) {
        ReportCause(std::string("cannot keep a copy of the damaged settings: ") + e.what());
    }
}

void TVeskStatus::RepairSgfFileType(const std::string& program)
{
    // Another copy of the client (an installed one, a build tree) that still exists
    // keeps its association; only a missing or dangling one is replaced.
    std::string recorded;
    try {
        TRegistry reg(KEY_READ);
        reg.SetRootKey(HKEY_CLASSES_ROOT);
        if (reg.OpenKeyReadOnly("\\SGFFile\\shell\\open\\command"))
            recorded = ProgramOfCommand(reg.ReadString(""));
    } catch (const std::exception&) {
        recorded.clear();
    }
    // A recorded program that exists and can be executed keeps the association; an unreadable key,
    // an unparsable command or a missing program leads to registering this one.
    if (!recorded.empty() && ::access(recorded.c_str(), X_OK) == 0) return;
    if (!RegisterSgfFileType(program)) healthy_ = false;
}

bool TVeskStatus::LoadSave(const std::string& section, int mode, bool reset)
{
    if (section == kLoginInfoSection) return LoadSaveLoginInfo(mode, reset);
    if (section == kMacroInfoSection) return LoadSaveMacroInfo(mode, reset);
    // The print section belongs to the live store only; unknown names and the older store's print
    // section answer true without touching anything.
    if (section == kPrintOptionSection && store_ == TVeskStore::Live)
        return LoadSavePrintOptions(mode, reset);
    return true;
}

bool TVeskStatus::LoadSaveLoginInfo(int mode, bool reset)
{
    // Modes other than read and write leave the values alone and report success.
    if (mode != kSettingsRead && mode != kSettingsWrite) return true;
    TLoginInfo defaults;
    defaults.LiveDir = currentFolder_;
    // Reset applies before the keys are handled, so in write mode it is the defaults that get
    // written.
    if (reset) Login = defaults;
    bool ok = true;
    if (ini_) {
        try {
            // A section is written as a whole: one file write, never half of it.
            TRegistryBatch batch;
            TSectionIO io(*ini_, kLoginInfoSection, mode == kSettingsWrite);
            // "golevel" is only read; writing skips it, so the stored value stays as it was.
            if (!io.Writing()) io.Int("golevel", Login.GoLevel, defaults.GoLevel);
            io.Int("fntsize", Login.FntSize, defaults.FntSize);
            io.Bool("onsave", Login.OnSave, defaults.OnSave);
            io.Str("myname", Login.MyName, defaults.MyName);
            io.Str("mypass", Login.MyPass, defaults.MyPass);
            io.Str("livedir", Login.LiveDir, defaults.LiveDir);
            if (store_ == TVeskStore::Live) io.Int("server", Login.Server, defaults.Server);
            batch.Commit();
        } catch (const std::exception&) {
            ok = false;
        }
    } else {
        ok = false;
    }
    // Runs even when the store failed, using whatever live folder is in memory.
    EnsurePhotoFolder();
    return ok;
}

bool TVeskStatus::LoadSaveMacroInfo(int mode, bool reset)
{
    if (mode != kSettingsRead && mode != kSettingsWrite) return true;
    const TMacroInfo defaults;
    if (reset) Macro = defaults;
    if (!ini_) return false;
    try {
        TRegistryBatch batch;
        TSectionIO io(*ini_, kMacroInfoSection, mode == kSettingsWrite);
        // Ten macro texts and positions, then "omlc" plus two digits, the first 0 to 3 and the
        // second 0 to 9: "omlc00" to "omlc39".
        for (size_t i = 0; i < 10; ++i) {
            const std::string digit = std::to_string(i);
            io.Str(("mtext" + digit).c_str(), Macro.MText[i], defaults.MText[i]);
            io.Int(("mtpos" + digit).c_str(), Macro.MTPos[i], defaults.MTPos[i]);
        }
        for (size_t i = 0; i < 4; ++i) {
            for (size_t j = 0; j < 10; ++j) {
                const std::string ident = "omlc" + std::to_string(i) + std::to_string(j);
                io.Str(ident.c_str(), Macro.Omlc[i][j], defaults.Omlc[i][j]);
            }
        }
        batch.Commit();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool TVeskStatus::LoadSavePrintOptions(int mode, bool reset)
{
    // For the older store Print stays untouched, even on reset, and the call reports success.
    if (store_ != TVeskStore::Live || (mode != kSettingsRead && mode != kSettingsWrite))
        return true;
    const TPrintOptions defaults;
    if (reset) Print = defaults;
    if (!ini_) return false;
    try {
        TRegistryBatch batch;
        TSectionIO io(*ini_, kPrintOptionSection, mode == kSettingsWrite);
        io.Int("tmargin", Print.TMargin, defaults.TMargin);
        io.Int("lmargin", Print.LMargin, defaults.LMargin);
        io.Int("gogrid", Print.GoGrid, defaults.GoGrid);
        io.Int("splitno", Print.SplitNo, defaults.SplitNo);
        io.Int("perpage", Print.PerPage, defaults.PerPage);
        io.Int("method", Print.Method, defaults.Method);
        batch.Commit();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TVeskStatus::EnsurePhotoFolder() const
{
    // An empty live folder would put the photos at the file system's root.
    if (Login.LiveDir.empty()) return;
    // The photo folder is "<livedir>/PImage", created along with any missing parents.
    ForceDirectories(JoinPath(NativePath(Login.LiveDir), "PImage"));
}

bool TVeskStatus::RegisterSgfFileType(const std::string& program)
{
    const std::string& exe = program;
    // Four-byte EditFlags values, written as they stand.
    static const uint8_t kTypeEditFlags[4] = {0x00, 0x00, 0x01, 0x00};
    static const uint8_t kOpenEditFlags[4] = {0x01, 0x00, 0x00, 0x00};
    try {
        TRegistryBatch batch;
        TRegistry reg;
        reg.SetRootKey(HKEY_CLASSES_ROOT);
        WriteClassString(reg, ".sgf", "", "SGFFile");
        WriteClassString(reg, ".sgf", "Content Type", "application/sgfgibofile");
        WriteClassString(reg, "SGFFile", "", "Live Gibo File");
        // The quotes keep a path with spaces whole and match the quoted form ProgramOfCommand
        // parses back.
        WriteClassString(reg, "SGFFile\\shell\\open\\command", "", "\"" + exe + "\" %1");
        WriteClassString(reg, "SGFFile\\DefaultIcon", "", exe + ",0");
        WriteClassBinary(reg, "SGFFile", "EditFlags", kTypeEditFlags);
        WriteClassBinary(reg, "SGFFile\\shell\\open", "EditFlags", kOpenEditFlags);
        batch.Commit();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

namespace {

// Each store starts empty and is built by the first LiniUnit or LiniInfo call, whose construction
// may already write a first run's defaults.
std::unique_ptr<TVeskStatus>& OlderStore()
{
    static std::unique_ptr<TVeskStatus> store;
    return store;
}

std::unique_ptr<TVeskStatus>& LiveStore()
{
    static std::unique_ptr<TVeskStatus> store;
    return store;
}

}  // namespace

TVeskStatus& LiniUnit()
{
    auto& store = OlderStore();
    if (!store) store = std::make_unique<TVeskStatus>(TVeskStore::Older);
    return *store;
}

TVeskStatus& LiniInfo()
{
    auto& store = LiveStore();
    if (!store) store = std::make_unique<TVeskStatus>(TVeskStore::Live);
    return *store;
}

void ResetSettingsStoresForTests()
{
    // After this, the next LiniUnit or LiniInfo call constructs its store anew and reads the
    // settings again.
    LiveStore().reset();
    OlderStore().reset();
}
