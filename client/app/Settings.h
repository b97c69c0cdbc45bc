#pragma once
// The client's settings, kept in the registry store under the current user in an
// ini-like layout of sections and keys (platform/sys/Registry.h, TRegIniFile). Two
// stores of the same class exist:
//   live  "Software\DravelinTessaly": everything reads it; version mark "808A";
//         sections "Login Info", "Macro Info", "Print Option Info".
//   older "Software\Tessaly": only its macro texts are used; version mark "1000A";
//         sections "Login Info" (without "server") and "Macro Info".
// An empty or missing "Version Info"/"version" means a first run: the store then writes
// its version mark and every default, and the live store registers the client as the
// opener of ".sgf" records. Settings are written when they change, never at shutdown.
//
// A store that cannot be read or written does not stop the client: the values stay in
// memory with their defaults, and the failing call answers false.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TRegIniFile;

enum class TVeskStore { Live, Older };

inline constexpr const char* kLiveSettingsKey = "Software\\DravelinTessaly";
inline constexpr const char* kOlderSettingsKey = "Software\\Tessaly";
inline constexpr const char* kLiveVersionMark = "808A";
inline constexpr const char* kOlderVersionMark = "1000A";

inline constexpr const char* kLoginInfoSection = "Login Info";
inline constexpr const char* kMacroInfoSection = "Macro Info";
inline constexpr const char* kPrintOptionSection = "Print Option Info";
inline constexpr const char* kVersionInfoSection = "Version Info";

// The program file the ".sgf" association starts, in the live folder.
inline constexpr const char* kClientProgramName = "kestrun";

// LoadSave modes.
inline constexpr int kSettingsRead = 1;
inline constexpr int kSettingsWrite = 2;

// "Login Info".
struct TLoginInfo {
    int32_t GoLevel = 0;  // "golevel": read, never written, used nowhere
    int32_t FntSize = 9;  // "fntsize": chat and commentary font size
    bool OnSave = false;  // "onsave": keep nickname and password for the next login
    std::string MyName;   // "myname"
    std::string MyPass;   // "mypass", stored in plain text as the service's client did
    std::string LiveDir;  // "livedir": photos, sounds, advertisement bitmaps, records
    int32_t Server = 0;   // "server" (live store only): 0 or less means the first
};

// "Macro Info": "mtext0".."mtext9", "mtpos0".."mtpos9", "omlc00".."omlc39".
struct TMacroInfo {
    std::array<std::string, 10> MText{};
    std::array<int32_t, 10> MTPos{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::array<std::array<std::string, 10>, 4> Omlc{};  // [i][j] is "omlc" i j
};

// "Print Option Info": kept and never used elsewhere.
struct TPrintOptions {
    int32_t TMargin = 500;
    int32_t LMargin = 400;
    int32_t GoGrid = 185;
    int32_t SplitNo = 50;
    int32_t PerPage = 2;
    int32_t Method = 1;
};

// The client's settings, read from and written to the settings store.
class TVeskStatus {
public:
    // Opens the store's key and reads every section. On a first run (no readable
    // version mark) it writes the version mark and the defaults of the values that are
    // missing or unreadable, keeping every readable one; a store file with unreadable
    // lines is first copied aside. currentFolder is the default of "livedir" (the
    // current folder at that time). For the live store with a program path, the ".sgf"
    // association is written when none is stored or the program it names is gone.
    TVeskStatus(
        TVeskStore store, const std::string& currentFolder, const std::string& program = {});
    // With the process's current folder and the program set by SetClientProgramPath.
    explicit TVeskStatus(TVeskStore store);
    ~TVeskStatus();
    TVeskStatus(const TVeskStatus&) = delete;
    TVeskStatus& operator=(const TVeskStatus&) = delete;

    TVeskStore Store() const { return store_; }
    const char* Key() const;
    // True when this construction found no version mark and wrote the defaults.
    bool WasFirstRun() const { return firstRun_; }
    // False when the store could not be opened, read or written at construction.
    bool Healthy() const { return healthy_; }

    TLoginInfo Login;
    TMacroInfo Macro;
    TPrintOptions Print;

    // mode kSettingsRead reads, kSettingsWrite writes the named section; with reset the
    // section's values first return to their defaults. Names the store does not know,
    // and other modes, do nothing. False when the store failed.
    bool LoadSave(const std::string& section, int mode, bool reset);
    // Reading or writing "Login Info" also creates the live folder's "PImage" folder.
    bool LoadSaveLoginInfo(int mode, bool reset);
    bool LoadSaveMacroInfo(int mode, bool reset);
    bool LoadSavePrintOptions(int mode, bool reset);  // live store only

    // Writes the ".sgf" association for program, an absolute path (see the .cpp for
    // the table); the registry store exports it to the desktop. False when it failed.
    bool RegisterSgfFileType(const std::string& program);

private:
    bool Open();
    void ReadAll();
    void FirstRun();
    void EnsurePhotoFolder() const;
    bool HasVersionMark() const;
    void SetAsideDamagedStore() const;
    void RepairSgfFileType(const std::string& program);

    TVeskStore store_;
    std::string currentFolder_;
    std::unique_ptr<TRegIniFile> ini_;
    bool firstRun_ = false;
    bool healthy_ = true;
};

// The program's two stores, each created on first use and freed at exit. The start-up
// creates the older one first, then the live one.
TVeskStatus& LiniUnit();
// The running program's resolved path, named by the association; set by main before
// the stores are first used. Unset (test programs), no association is written.
void SetClientProgramPath(const std::string& program);
TVeskStatus& LiniInfo();
// Tests only: frees both stores, so that the next use reads the settings of the home the
// environment names now (a test's own), as a freshly started program does.
void ResetSettingsStoresForTests();
