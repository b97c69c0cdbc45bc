/*
 * Tests of the settings store behind TVeskStatus, each run inside a private scratch folder that
 * HOME and the XDG folders point into. A test builds TVeskStatus for the Live or Older store and
 * then checks the outcome three ways: values read back through RegistryStore, files on disk, and
 * the fields held in memory. Building a TVeskStatus is what reads the store, writes every default
 * on a first run, and registers the .sgf association when it is given a program path. LoadSave,
 * LoadSaveLoginInfo and LoadSaveMacroInfo then read or write one section at a time. Several tests
 * damage the store file and check that a ".damaged-" copy is set aside. TConfinedToScratch uses
 * the confine hooks to make writes fail outside one folder and to count those refusals.
 */
#include "client/app/Settings.h"

#include "client/app/Diagnostics.h"
#include "platform/sys/Registry.h"

#include "platform/sys/testing/ConfinedWrites.h"
#include "platform/sys/tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A read-only machine but for `folder`, for the scope's life; counts what it refused.
class TConfinedToScratch {
public:
    // before_ is declared ahead of armed_, so the global refusal count is taken before the scope
    // is armed; Refused() therefore reports only what this object's lifetime added.
    explicit TConfinedToScratch(const fs::path& folder) : before_(confine::Refused())
    {
        // Earlier allowances are dropped first, so `folder` and what lies below it is the only
        // writable place.
        confine::ForgetAllowed();
        confine::Allow(folder.string());
    }
    // The allow list is cleared in the destructor body, which runs before armed_ itself is
    // destroyed.
    ~TConfinedToScratch() { confine::ForgetAllowed(); }
    int Refused() const { return confine::Refused() - before_; }

private:
    // The global refusal count as it stood at construction.
    int before_;
    confine::TScope armed_;
};

// Points HOME and the XDG folders into a fresh temporary folder for one test, so the
// store, the exported association and the live folder all land there.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Only "home" and the live folder are created here; "config" and "data" are left for the store
    // to make, which lets a test put a plain file at root_/config before any store exists.
    void SetUp() override
    {
        root_ = MakeScratchFolder("kestrun-settings");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* v = std::getenv(name);
            // An absent variable is saved as nullopt rather than as an empty string, so TearDown
            // can unset it instead of leaving it set to empty.
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        }
        fs::create_directories(root_ / "home");
        // The final 1 overwrites any value already set, so the store never sees the real home
        // folder.
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        // The live folder exists from the start; folders a test names later, such as "Elsewhere",
        // do not.
        liveDir_ = (root_ / "Live").string();
        fs::create_directories(liveDir_);
    }

    void TearDown() override
    {
        // Variables are restored before the folder is removed, undoing SetUp in reverse.
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        RemoveScratchFolder(root_);
    }

    // Returns nullopt only when the value is absent; a value of the wrong type is reported as a
    // test failure, yet its data is still returned so the comparisons that follow can run.
    static std::optional<std::string> Text(
        HKEY root, const std::string& key, const std::string& name)
    {
        auto v = RegistryStore::ReadValue(root, key, name);
        if (!v) return std::nullopt;
        EXPECT_TRUE(v->Type == rdString) << key << "\\" << name;
        return v->Data;
    }

    // Joins key and section with a backslash under HKEY_CURRENT_USER; for example, ("K", "S", "x")
    // reads value "x" of key "K\S".
    static std::optional<std::string> Setting(
        const char* key, const char* section, const std::string& ident)
    {
        return Text(HKEY_CURRENT_USER, std::string(key) + "\\" + section, ident);
    }

    static std::string ReadFile(const fs::path& p)
    {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // An executable file standing for an installed client.
    std::string MakeProgram(const std::string& relative) const
    {
        // Parent folders are created first so nested paths such as "bin/kestrun" work.
        const fs::path p = root_ / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "#!/bin/sh\n";
        // owner_all replaces the mode bits, so the file is executable by its owner only, which is
        // enough for the store to treat it as an existing program.
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    }

    static std::string OpenCommand()
    {
        // An absent command reads as "", which lets a test assert that nothing was registered.
        return Text(HKEY_CLASSES_ROOT, "SGFFile\\shell\\open\\command", "").value_or("");
    }

    // The live store's file and the copies set aside beside it.
    static fs::path LiveStoreFile()
    {
        // The file of the live key in the current user's root folder; the backslash of the key
        // path appears percent-encoded in the file name.
        return fs::path(RegistryStore::RootFolder(HKEY_CURRENT_USER)) /
            "software%5cdravelintessaly.reg";
    }
    static std::vector<fs::path> SetAside()
    {
        std::vector<fs::path> copies;
        // Collects every file in the root folder whose name contains ".damaged-", whichever store
        // it came from.
        for (const auto& e : fs::directory_iterator(RegistryStore::RootFolder(HKEY_CURRENT_USER)))
            if (e.path().filename().string().find(".damaged-") != std::string::npos)
                copies.push_back(e.path());
        return copies;
    }

    fs::path root_;
    std::string liveDir_;
    // Pairs of variable name and prior value, filled in SetUp and replayed in TearDown.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SettingsStoreTest, FirstRunWritesEveryDefault)
{
    TVeskStatus live(TVeskStore::Live, liveDir_);
    EXPECT_TRUE(live.WasFirstRun());
    EXPECT_TRUE(live.Healthy());

    // The Live store marks its version "808A"; the Older store uses a different mark.
    EXPECT_EQ(Setting(kLiveSettingsKey, kVersionInfoSection, "version"), "808A");

    struct Case {
        const char* section;
        std::string ident;
        std::string value;
    };
    std::vector<Case> cases = {
        {kLoginInfoSection, "fntsize", "9"},
        {kLoginInfoSection, "onsave", "0"},
        {kLoginInfoSection, "myname", ""},
        {kLoginInfoSection, "mypass", ""},
        {kLoginInfoSection, "livedir", liveDir_},
        {kLoginInfoSection, "server", "0"},
        {kPrintOptionSection, "tmargin", "500"},
        {kPrintOptionSection, "lmargin", "400"},
        {kPrintOptionSection, "gogrid", "185"},
        {kPrintOptionSection, "splitno", "50"},
        {kPrintOptionSection, "perpage", "2"},
        {kPrintOptionSection, "method", "1"},
    };
    // Ten macro slots, each with a text that defaults to empty and a position that defaults to
    // "-1".
    for (int i = 0; i < 10; ++i) {
        cases.push_back({kMacroInfoSection, "mtext" + std::to_string(i), ""});
        cases.push_back({kMacroInfoSection, "mtpos" + std::to_string(i), "-1"});
    }
    // Four rows of ten give the names "omlc00" through "omlc39", all empty by default.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 10; ++j)
            cases.push_back(
                {kMacroInfoSection, "omlc" + std::to_string(i) + std::to_string(j), ""});
    // 12 fixed keys plus 20 macro pairs plus 40 omlc entries make 72; the count guards against a
    // loop bound drifting.
    ASSERT_EQ(cases.size(), 12u + 20u + 40u);
    // On failure the message names the section and ident that differ.
    for (const Case& c : cases)
        EXPECT_EQ(Setting(kLiveSettingsKey, c.section, c.ident), c.value)
            << c.section << " / " << c.ident;

    // "golevel" is read only, never written.
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "golevel"), std::nullopt);
    // The live folder gets its photo folder.
    EXPECT_TRUE(fs::is_directory(fs::path(liveDir_) / "PImage"));

    // The values in memory are the defaults.
    EXPECT_EQ(live.Login.FntSize, 9);
    // LiveDir comes from the folder passed to the constructor.
    EXPECT_EQ(live.Login.LiveDir, liveDir_);
    EXPECT_EQ(live.Login.Server, 0);
    EXPECT_EQ(live.Macro.MTPos[9], -1);
    EXPECT_EQ(live.Print.GoGrid, 185);
}

TEST_F(SettingsStoreTest, FirstRunRegistersAndExportsTheSgfAssociation)
{
    // The association names the running program, not a file in the live folder.
    const std::string exe = MakeProgram("bin/kestrun");
    // The third argument is the program path; without it the constructor registers nothing.
    TVeskStatus live(TVeskStore::Live, liveDir_, exe);

    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ".sgf", ""), "SGFFile");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ".sgf", "Content Type"), "application/sgfgibofile");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "SGFFile", ""), "Live Gibo File");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "SGFFile\\shell\\open\\command", ""), "\"" + exe + "\" %1");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "SGFFile\\DefaultIcon", ""), exe + ",0");
    auto typeFlags = RegistryStore::ReadValue(HKEY_CLASSES_ROOT, "SGFFile", "EditFlags");
    ASSERT_TRUE(typeFlags);
    EXPECT_EQ(typeFlags->Type, rdBinary);
    // EditFlags is binary and is compared byte for byte, length included.
    EXPECT_EQ(typeFlags->Data, std::string("\x00\x00\x01\x00", 4));
    auto openFlags =
        RegistryStore::ReadValue(HKEY_CLASSES_ROOT, "SGFFile\\shell\\open", "EditFlags");
    ASSERT_TRUE(openFlags);
    EXPECT_EQ(openFlags->Type, rdBinary);
    EXPECT_EQ(openFlags->Data, std::string("\x01\x00\x00\x00", 4));

    // Exported to the desktop: an entry that opens records with the client, made the
    // default application of the type.
    const fs::path desktop = root_ / "data" / "applications" / "kestrun-sgffile.desktop";
    ASSERT_TRUE(fs::exists(desktop));
    const std::string entry = ReadFile(desktop);
    EXPECT_NE(entry.find("MimeType=application/x-go-sgf"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Exec="), std::string::npos) << entry;
    EXPECT_NE(entry.find(exe), std::string::npos) << entry;
    EXPECT_NE(entry.find("%f"), std::string::npos) << entry;
    // The default-application list lands under XDG_CONFIG_HOME, that is root_/config.
    const std::string mimeapps = ReadFile(root_ / "config" / "mimeapps.list");
    EXPECT_NE(mimeapps.find("application/x-go-sgf=kestrun-sgffile.desktop"), std::string::npos)
        << mimeapps;
}

TEST_F(SettingsStoreTest, SecondRunReadsBackChangedValues)
{
    {
        // The inner block ends this instance before the second one is built; each section is
        // written explicitly rather than relying on anything done at destruction.
        TVeskStatus live(TVeskStore::Live, liveDir_, MakeProgram("bin/kestrun"));
        live.Login.FntSize = 11;
        live.Login.OnSave = true;
        live.Login.MyName = "바둑왕";
        live.Login.MyPass = "pw12";
        live.Login.Server = 3;
        live.Macro.MText[4] = "안녕하세요";
        live.Macro.MTPos[4] = 7;
        live.Macro.Omlc[3][9] = "last";
        live.Print.PerPage = 4;
        EXPECT_TRUE(live.LoadSave(kLoginInfoSection, kSettingsWrite, false));
        EXPECT_TRUE(live.LoadSave(kMacroInfoSection, kSettingsWrite, false));
        EXPECT_TRUE(live.LoadSave(kPrintOptionSection, kSettingsWrite, false));
    }
    // Without a program path (as in test programs) a lost association stays lost.
    ASSERT_TRUE(RegistryStore::DeleteKey(HKEY_CLASSES_ROOT, ".sgf"));

    const std::string otherFolder = (root_ / "Elsewhere").string();
    // The folder passed here does not exist; the stored livedir wins, and this folder is never
    // created.
    TVeskStatus again(TVeskStore::Live, otherFolder);
    EXPECT_FALSE(again.WasFirstRun());
    EXPECT_EQ(again.Login.FntSize, 11);
    EXPECT_TRUE(again.Login.OnSave);
    EXPECT_EQ(again.Login.MyName, "바둑왕");
    EXPECT_EQ(again.Login.MyPass, "pw12");
    EXPECT_EQ(again.Login.LiveDir, liveDir_);  // stored, not the new current folder
    EXPECT_EQ(again.Login.Server, 3);
    EXPECT_EQ(again.Macro.MText[4], "안녕하세요");
    EXPECT_EQ(again.Macro.MTPos[4], 7);
    EXPECT_EQ(again.Macro.Omlc[3][9], "last");
    EXPECT_EQ(again.Print.PerPage, 4);
    EXPECT_FALSE(RegistryStore::KeyExists(HKEY_CLASSES_ROOT, ".sgf"));
    EXPECT_FALSE(fs::exists(otherFolder));
}

TEST_F(SettingsStoreTest, MissingKeysReadAsTheirDefaults)
{
    {
        // A first run, so every default is on disk before the test edits the store.
        TVeskStatus live(TVeskStore::Live, liveDir_);
    }
    const std::string login = std::string(kLiveSettingsKey) + "\\" + kLoginInfoSection;
    // server loses its value, golevel gains one the store never writes itself, fntsize becomes
    // unparsable, and the whole print section is removed.
    ASSERT_TRUE(RegistryStore::DeleteValue(HKEY_CURRENT_USER, login, "server"));
    RegistryStore::WriteValue(HKEY_CURRENT_USER, login, "golevel", {rdString, "37", 0});
    RegistryStore::WriteValue(HKEY_CURRENT_USER, login, "fntsize", {rdString, "big", 0});
    ASSERT_TRUE(RegistryStore::DeleteKey(
        HKEY_CURRENT_USER, std::string(kLiveSettingsKey) + "\\" + kPrintOptionSection));

    TVeskStatus live(TVeskStore::Live, liveDir_);
    EXPECT_FALSE(live.WasFirstRun());
    EXPECT_EQ(live.Login.Server, 0);
    // golevel is read when present even though the store never writes it.
    EXPECT_EQ(live.Login.GoLevel, 37);
    EXPECT_EQ(live.Login.FntSize, 9);  // unreadable text: the default
    // A missing print section reads as its defaults, 500 and 1.
    EXPECT_EQ(live.Print.TMargin, 500);
    EXPECT_EQ(live.Print.Method, 1);
}

TEST_F(SettingsStoreTest, WritingLoginInfoWritesAllSixKeys)
{
    TVeskStatus live(TVeskStore::Live, liveDir_);
    const std::string login = std::string(kLiveSettingsKey) + "\\" + kLoginInfoSection;
    // Removes all six login values, so the following write must recreate every one, including
    // values left at their defaults.
    for (const char* ident : {"fntsize", "onsave", "myname", "mypass", "livedir", "server"})
        ASSERT_TRUE(RegistryStore::DeleteValue(HKEY_CURRENT_USER, login, ident)) << ident;

    live.Login.FntSize = 8;  // the chat's font menu
    live.Login.MyPass = "secret";
    EXPECT_TRUE(live.LoadSave(kLoginInfoSection, kSettingsWrite, false));
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "fntsize"), "8");
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "onsave"), "0");
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "myname"), "");
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "mypass"), "secret");
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "livedir"), liveDir_);
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "server"), "0");
    // The write covers exactly six keys; golevel stays absent.
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "golevel"), std::nullopt);
}

TEST_F(SettingsStoreTest, LoginInfoCreatesThePhotoFolderInBothModes)
{
    TVeskStatus live(TVeskStore::Live, liveDir_);
    // Each mode uses its own folder, "folder" followed by the mode number, so a photo folder left
    // by one pass cannot satisfy the other.
    for (int mode : {kSettingsRead, kSettingsWrite}) {
        const fs::path other = root_ / ("folder" + std::to_string(mode));
        live.Login.LiveDir = other.string();
        if (mode == kSettingsRead) {
            // Reading takes the stored folder; point the store at the new one first.
            RegistryStore::WriteValue(HKEY_CURRENT_USER,
                std::string(kLiveSettingsKey) + "\\" + kLoginInfoSection, "livedir",
                {rdString, other.string(), 0});
        }
        // In read mode LiveDir is replaced from the store, which is why the store was pointed at
        // the same folder first.
        EXPECT_TRUE(live.LoadSaveLoginInfo(mode, false));
        EXPECT_TRUE(fs::is_directory(other / "PImage")) << mode;
    }
}

TEST_F(SettingsStoreTest, LoadSaveDispatchAndReset)
{
    TVeskStatus live(TVeskStore::Live, liveDir_);
    live.Login.FntSize = 12;
    live.Print.SplitNo = 7;
    // Unknown sections and modes do nothing.
    EXPECT_TRUE(live.LoadSave("Nothing Info", kSettingsWrite, true));
    // Mode 3 is neither read nor write; FntSize stays 12 although reset was requested, and the
    // store keeps its "9".
    EXPECT_TRUE(live.LoadSave(kLoginInfoSection, 3, true));
    EXPECT_EQ(live.Login.FntSize, 12);
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "fntsize"), "9");
    // Reset first returns the section to its defaults, then the mode applies.
    EXPECT_TRUE(live.LoadSave(kPrintOptionSection, kSettingsWrite, true));
    EXPECT_EQ(live.Print.SplitNo, 50);
    EXPECT_EQ(live.Login.FntSize, 12);  // another section is untouched
    // Reading replaces the values in memory with the stored ones.
    EXPECT_TRUE(live.LoadSave(kLoginInfoSection, kSettingsRead, false));
    // The 12 was never written, so reading brings back the stored 9.
    EXPECT_EQ(live.Login.FntSize, 9);
}

TEST_F(SettingsStoreTest, OlderStoreHasNoServerPrintOptionsOrAssociation)
{
    TVeskStatus older(TVeskStore::Older, liveDir_);
    EXPECT_TRUE(older.WasFirstRun());
    // The Older store has its own key and the version mark "1000A".
    EXPECT_EQ(Setting(kOlderSettingsKey, kVersionInfoSection, "version"), "1000A");
    EXPECT_EQ(Setting(kOlderSettingsKey, kLoginInfoSection, "fntsize"), "9");
    EXPECT_EQ(Setting(kOlderSettingsKey, kLoginInfoSection, "livedir"), liveDir_);
    EXPECT_EQ(Setting(kOlderSettingsKey, kLoginInfoSection, "server"), std::nullopt);
    EXPECT_EQ(Setting(kOlderSettingsKey, kMacroInfoSection, "mtpos0"), "-1");
    EXPECT_EQ(Setting(kOlderSettingsKey, kMacroInfoSection, "omlc39"), "");
    EXPECT_FALSE(RegistryStore::KeyExists(
        HKEY_CURRENT_USER, std::string(kOlderSettingsKey) + "\\" + kPrintOptionSection));
    EXPECT_FALSE(RegistryStore::KeyExists(HKEY_CLASSES_ROOT, ".sgf"));
    // The two stores are kept apart: building the Older one leaves the Live key absent.
    EXPECT_FALSE(RegistryStore::KeyExists(HKEY_CURRENT_USER, kLiveSettingsKey));
    // Print options are not the older store's.
    older.Print.Method = 9;
    // Print options belong only to the Live store: the call returns true, yet even the reset
    // leaves Method at 9 and no key is written.
    EXPECT_TRUE(older.LoadSave(kPrintOptionSection, kSettingsWrite, true));
    EXPECT_EQ(older.Print.Method, 9);
    EXPECT_FALSE(RegistryStore::KeyExists(
        HKEY_CURRENT_USER, std::string(kOlderSettingsKey) + "\\" + kPrintOptionSection));

    // Its macro texts reach the canned-message tables through Macro.
    older.Macro.MText[0] = "수고하셨습니다";
    older.Macro.MTPos[0] = 3;
    EXPECT_TRUE(older.LoadSaveMacroInfo(kSettingsWrite, false));
    // A fresh instance reads back what LoadSaveMacroInfo wrote.
    TVeskStatus again(TVeskStore::Older, liveDir_);
    EXPECT_FALSE(again.WasFirstRun());
    EXPECT_EQ(again.Macro.MText[0], "수고하셨습니다");
    EXPECT_EQ(again.Macro.MTPos[0], 3);
}

TEST_F(SettingsStoreTest, UnusableStoreLeavesTheDefaultsInMemory)
{
    // The configuration folder is a file: nothing can be written below it.
    std::ofstream(root_ / "config") << "not a folder";
    TVeskStatus live(TVeskStore::Live, liveDir_);
    EXPECT_FALSE(live.Healthy());
    EXPECT_EQ(live.Login.FntSize, 9);
    EXPECT_EQ(live.Login.LiveDir, liveDir_);
    EXPECT_EQ(live.Macro.MTPos[0], -1);
    live.Login.FntSize = 10;
    // A failed write returns false but leaves the value in memory unchanged.
    EXPECT_FALSE(live.LoadSave(kLoginInfoSection, kSettingsWrite, false));
    EXPECT_EQ(live.Login.FntSize, 10);
}

TEST_F(SettingsStoreTest, EmptyLiveFolderCreatesNoPhotoFolder)
{
    TVeskStatus live(TVeskStore::Live, liveDir_);
    live.Login.LiveDir.clear();
    {
        // Should it try, the root's "PImage" is refused, not made, and counted.
        TConfinedToScratch confined(root_);
        EXPECT_TRUE(live.LoadSaveLoginInfo(kSettingsWrite, false));
        EXPECT_EQ(confined.Refused(), 0);
    }
    // The empty folder is still written as an empty value.
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "livedir"), "");
}

TEST_F(SettingsStoreTest, PhotoFolderThatCannotBeMadeCostsNoSettings)
{
    // Everything but the store is read-only: the live folder and its "PImage" cannot be made.
    const std::string unreachable = (root_ / "readonly" / "Live").string();
    fs::create_directories(root_ / "readonly");
    // Only the store's folder is writable, and the confinement lasts to the end of the test,
    // covering the second instance as well.
    TConfinedToScratch confined(root_ / "config");
    TVeskStatus live(TVeskStore::Live, unreachable);
    EXPECT_TRUE(live.WasFirstRun());
    EXPECT_TRUE(live.Healthy());
    // The store records the folder it was given even though that folder cannot be made.
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "livedir"), unreachable);
    live.Login.MyName = "바둑왕";
    live.Login.OnSave = true;
    // Both calls return true although the photo folder cannot be created.
    EXPECT_TRUE(live.LoadSaveLoginInfo(kSettingsWrite, false));
    EXPECT_TRUE(live.LoadSaveLoginInfo(kSettingsRead, false));

    TVeskStatus again(TVeskStore::Live, liveDir_);
    EXPECT_FALSE(again.WasFirstRun());
    EXPECT_TRUE(again.Healthy());
    EXPECT_EQ(again.Login.MyName, "바둑왕");
    EXPECT_TRUE(again.Login.OnSave);
    // The stored folder wins over the one passed to the constructor.
    EXPECT_EQ(again.Login.LiveDir, unreachable);
    // A positive count shows the folder creation was attempted and refused rather than skipped.
    EXPECT_GT(confined.Refused(), 0);
    EXPECT_FALSE(fs::exists(unreachable));
}

}  // namespace

namespace {

TEST_F(SettingsStoreTest, AssociationIsReplacedOnlyWhenItsProgramIsGone)
{
    const std::string installed = MakeProgram("installed/kestrun");
    const std::string build = MakeProgram("build/kestrun");
    {
        TVeskStatus live(TVeskStore::Live, liveDir_, installed);
    }
    EXPECT_EQ(OpenCommand(), "\"" + installed + "\" %1");
    {
        // Another copy that still exists keeps its association.
        TVeskStatus live(TVeskStore::Live, liveDir_, build);
        EXPECT_FALSE(live.WasFirstRun());
    }
    EXPECT_EQ(OpenCommand(), "\"" + installed + "\" %1");
    fs::remove(installed);
    {
        // Once the registered program is gone, the next run with a program path takes the
        // association over: command, icon and desktop entry alike.
        TVeskStatus live(TVeskStore::Live, liveDir_, build);
    }
    EXPECT_EQ(OpenCommand(), "\"" + build + "\" %1");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "SGFFile\\DefaultIcon", ""), build + ",0");
    const std::string entry = ReadFile(root_ / "data" / "applications" / "kestrun-sgffile.desktop");
    EXPECT_NE(entry.find(build), std::string::npos) << entry;
    // Without a program (a test program) nothing is registered at all.
    ASSERT_TRUE(RegistryStore::DeleteKey(HKEY_CLASSES_ROOT, "SGFFile"));
    TVeskStatus bare(TVeskStore::Live, liveDir_);
    EXPECT_EQ(OpenCommand(), "");
}

TEST_F(SettingsStoreTest, LostVersionMarkKeepsEveryReadableValue)
{
    {
        TVeskStatus live(TVeskStore::Live, liveDir_);
        live.Login.MyName = "바둑왕";
        live.Login.MyPass = "pw12";
        live.Login.OnSave = true;
        live.Macro.MText[2] = "반갑습니다";
        EXPECT_TRUE(live.LoadSave(kLoginInfoSection, kSettingsWrite, false));
        EXPECT_TRUE(live.LoadSave(kMacroInfoSection, kSettingsWrite, false));
    }
    const std::string login = std::string(kLiveSettingsKey) + "\\" + kLoginInfoSection;
    // fntsize is removed so the test can show that defaults fill only the values that are missing.
    ASSERT_TRUE(RegistryStore::DeleteValue(HKEY_CURRENT_USER, login, "fntsize"));
    // A zero byte in the version section's name: the mark can no longer be read.
    const fs::path file = LiveStoreFile();
    std::string text = ReadFile(file);
    const size_t at = text.find("[Software\\DravelinTessaly\\Version Info]");
    ASSERT_NE(at, std::string::npos) << text;
    // Inserting a zero byte 10 characters into the section header puts it inside the key name, so
    // that section no longer parses.
    text.insert(at + 10, 1, '\0');
    // Binary mode with truncation writes the zero byte as is and drops the old contents.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    TVeskStatus live(TVeskStore::Live, liveDir_);
    // An unreadable version mark counts as a first run, yet the values that can still be read are
    // kept rather than replaced by defaults.
    EXPECT_TRUE(live.WasFirstRun());
    EXPECT_EQ(Setting(kLiveSettingsKey, kVersionInfoSection, "version"), "808A");
    EXPECT_EQ(live.Login.MyName, "바둑왕");
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "myname"), "바둑왕");
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "mypass"), "pw12");
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "onsave"), "1");
    EXPECT_EQ(Setting(kLiveSettingsKey, kMacroInfoSection, "mtext2"), "반갑습니다");
    EXPECT_EQ(Setting(kLiveSettingsKey, kLoginInfoSection, "fntsize"), "9");  // was missing
    // The damaged file was kept as it was before it was rewritten.
    const auto copies = SetAside();
    ASSERT_EQ(copies.size(), 1u);
    // Exactly one copy, holding the damaged bytes as they were before the rewrite.
    EXPECT_EQ(ReadFile(copies[0]), text);
}

TEST_F(SettingsStoreTest, UnparsableStoreIsCopiedAsideThenStartsAfresh)
{
    // Both stores are covered by the same steps; copies from the first pass remain when the second
    // pass runs.
    for (TVeskStore store : {TVeskStore::Live, TVeskStore::Older}) {
        {
            TVeskStatus first(store, liveDir_);
        }
        // The file name depends on the store being tested.
        const fs::path file = LiveStoreFile().parent_path() /
            (store == TVeskStore::Live ? "software%5cdravelintessaly.reg"
                                       : "software%5ctessaly.reg");
        ASSERT_TRUE(fs::exists(file)) << file;
        std::string noise;
        // A fixed sequence of 4096 bytes with values from 0 to 250, the same on every run, that
        // does not parse as a store.
        for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << noise;

        std::vector<std::string> causes;
        // Causes reported while the store is built are collected in a list instead of going to the
        // usual output.
        SetCauseSinkForTests([&causes](const std::string& line) { causes.push_back(line); });
        TVeskStatus live(store, liveDir_);
        // The sink is reset before any assertion can return early, so a failure cannot leave it
        // pointing at this local list.
        SetCauseSinkForTests({});
        EXPECT_TRUE(live.WasFirstRun());
        EXPECT_TRUE(live.Healthy());
        // The user learns where the copy is, on one line as every cause.
        const std::string said = "the settings file could not be read whole; a copy is kept at ";
        ASSERT_EQ(causes.size(), 1u);
        ASSERT_TRUE(causes[0].starts_with(said)) << causes[0];
        // Everything after the fixed prefix is the copy's path.
        const fs::path copy = causes[0].substr(said.size());
        const auto copies = SetAside();
        // The reported path must be one of the set-aside files; searching for it rather than
        // counting allows for the first pass's copy still being there.
        EXPECT_NE(std::find(copies.begin(), copies.end(), copy), copies.end()) << copy;
        EXPECT_EQ(ReadFile(copy), noise);
        // After the fresh start each store writes its own version mark again.
        EXPECT_EQ(Setting(store == TVeskStore::Live ? kLiveSettingsKey : kOlderSettingsKey,
                      kVersionInfoSection, "version"),
            store == TVeskStore::Live ? "808A" : "1000A");
    }
}

}  // namespace
