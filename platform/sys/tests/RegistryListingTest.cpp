// The registry's root folder and files met by a listing, a look or a read that fails.

#include "platform/sys/Registry.h"
#include "platform/sys/testing/InjectedFaults.h"

#include "ChildRun.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Deleting "Software" must reach the file of every program under it: a listing that
// fails, at once or partway, fails the deletion instead of leaving the keys it did not
// see or calling them missing, and reading sees what it can.
TEST(RegistryListing, ADeletionThatCannotSeeEveryFileRaises)
{
    TempHome home;
    const char* const keys[] = {
        "Software\\One\\Settings", "Software\\Two\\Settings", "Software\\Three\\Settings"};
    for (const char* key : keys)
        RegistryStore::WriteValue(HKEY_CURRENT_USER, key, "v", {rdString, "x"});
    // At once, or after two names: one of the three files at least, and the lock file,
    // are not seen.
    for (const size_t afterNames : {size_t(0), size_t(2)}) {
        SCOPED_TRACE(afterNames);
        faults::TScope scope;
        faults::FailListing(RegistryStore::RootFolder(HKEY_CURRENT_USER), afterNames, EIO, 2);
        EXPECT_THROW(RegistryStore::DeleteKey(HKEY_CURRENT_USER, "Software"), ERegistryException);
        EXPECT_GE(faults::Dealt(), 1);
        faults::Clear();
        for (const char* key : keys)
            EXPECT_TRUE(RegistryStore::KeyExists(HKEY_CURRENT_USER, key)) << key;
    }
    EXPECT_TRUE(RegistryStore::DeleteKey(HKEY_CURRENT_USER, "Software"));
    for (const char* key : keys)
        EXPECT_FALSE(RegistryStore::KeyExists(HKEY_CURRENT_USER, key)) << key;
}

// The file that holds a key cannot be read: deleting the key or its value raises rather
// than calling it missing, and the file keeps both.
TEST(RegistryListing, ADeletionThatCannotReadTheKeysFileRaises)
{
    TempHome home;
    // Written as another program would: this one has never read it.
    const std::string file = RegistryStore::RootFolder(HKEY_CURRENT_USER) + "/software%5cone.reg";
    Spit(file, "[Software\\One\\Settings]\n\"v\"=\"x\"\n");
    const char* const key = "Software\\One\\Settings";
    const std::pair<const char*, std::function<bool()>> deletions[] = {
        {"the key", [key] { return RegistryStore::DeleteKey(HKEY_CURRENT_USER, key); }},
        {"its value", [key] { return RegistryStore::DeleteValue(HKEY_CURRENT_USER, key, "v"); }},
    };
    for (const auto& [what, deletion] : deletions) {
        SCOPED_TRACE(what);
        faults::TScope scope;
        faults::FailReadsFrom(file, 0);
        EXPECT_THROW(deletion(), ERegistryException);
        EXPECT_GE(faults::Dealt(), 1) << "the file was never read";
    }
    EXPECT_EQ(Slurp(file), "[Software\\One\\Settings]\n\"v\"=\"x\"\n");
}

const char* const kKey = "Software\\One\\Settings";

std::string KeyFile()
{
    return RegistryStore::RootFolder(HKEY_CURRENT_USER) + "/software%5cone.reg";
}

// Every change of the key: each raises ("") or answers what it did.
std::vector<std::pair<const char*, std::string>> ChangesOfTheKey()
{
    const std::pair<const char*, std::function<std::string()>> changes[] = {
        {"deleting the value",
            [] {
                return std::to_string(RegistryStore::DeleteValue(HKEY_CURRENT_USER, kKey, "v"));
            }},
        {"deleting the key",
            [] { return std::to_string(RegistryStore::DeleteKey(HKEY_CURRENT_USER, kKey)); }},
        {"deleting all of Software",
            [] { return std::to_string(RegistryStore::DeleteKey(HKEY_CURRENT_USER, "Software")); }},
        {"writing a value",
            [] {
                RegistryStore::WriteValue(HKEY_CURRENT_USER, kKey, "w", {rdString, "y"});
                return std::string("written");
            }},
        {"setting a damaged file aside",
            [] { return "\"" + RegistryStore::SetAsideIfDamaged(HKEY_CURRENT_USER, kKey) + "\""; }},
    };
    std::vector<std::pair<const char*, std::string>> outcomes;
    for (const auto& [what, change] : changes) {
        try {
            outcomes.emplace_back(what, change());
        } catch (const ERegistryException&) {
            outcomes.emplace_back(what, "");
        }
    }
    return outcomes;
}

// A key's file that is there but cannot be looked at, or is not a file, is not a missing
// key: every change raises, and whatever holds the name is left as it was. Only a name
// that leads nowhere (ENOENT, ENOTDIR) is missing. These hold for root as for anyone.
TEST(RegistryListing, AKeysFileThatCannotBeLookedAtIsNotMissing)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        int looks;  // what stat of the file's name answers: an errno, 0 when it succeeds
        // Sets the name up after the store has written and read the key; answers the path
        // of the file that keeps the key beyond reach ("" when there is none).
        std::function<std::string(TempHome&)> setUp;
    };
    const Case unseen[] = {
        {"a loop of links in the file's place", ELOOP,
            [](TempHome&) {
                fs::remove(KeyFile());
                fs::create_symlink("software%5cone.reg", KeyFile());
                return std::string();
            }},
        {"its folder beyond more links than a path may pass", ELOOP,
            [](TempHome&) {
                const fs::path folder = RegistryStore::RootFolder(HKEY_CURRENT_USER);
                const fs::path registry = folder.parent_path();
                fs::rename(folder, registry / "held");
                std::string to = "held";
                for (int hop = 0; hop < 48; ++hop) {
                    const std::string name = "hop" + std::to_string(hop);
                    fs::create_symlink(to, registry / name);
                    to = name;
                }
                fs::create_symlink(to, folder);
                return (registry / "held" / fs::path(KeyFile()).filename()).string();
            }},
        {"a name too long to look at", ENAMETOOLONG,
            [](TempHome& home) {
                home.Set("XDG_CONFIG_HOME", home.Root() + "/" + std::string(300, 'n'));
                return std::string();
            }},
        {"a pipe in the file's place", 0,
            [](TempHome&) {
                fs::remove(KeyFile());
                if (::mkfifo(KeyFile().c_str(), 0600) != 0) ADD_FAILURE() << "no pipe";
                return std::string();
            }},
    };
    for (const Case& c : unseen) {
        SCOPED_TRACE(c.what);
        TempHome home;
        RegistryStore::WriteValue(HKEY_CURRENT_USER, kKey, "v", {rdString, "x"});
        ASSERT_TRUE(RegistryStore::ReadValue(HKEY_CURRENT_USER, kKey, "v"));  // cached
        const std::string before = Slurp(KeyFile());
        const std::string held = c.setUp(home);
        struct stat st { };
        struct stat entry { };
        struct stat after { };
        EXPECT_EQ(::stat(KeyFile().c_str(), &st) == 0 ? 0 : errno, c.looks);
        const bool named = ::lstat(KeyFile().c_str(), &entry) == 0;
        for (const auto& [what, outcome] : ChangesOfTheKey())
            EXPECT_EQ(outcome, "") << what << " did not raise";
        if (!held.empty()) {
            EXPECT_EQ(Slurp(held), before);
        }
        if (named) {
            ASSERT_EQ(::lstat(KeyFile().c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, entry.st_ino) << "replaced";
            EXPECT_EQ(after.st_mode, entry.st_mode) << "replaced";
        }
    }

    const Case missing[] = {
        {"nothing there", ENOENT, [](TempHome&) { return std::string(); }},
        {"a file where a folder should be", ENOTDIR,
            [](TempHome& home) {
                Spit(home.Home() + "/.config/kestrun", "a file");
                return std::string();
            }},
    };
    for (const Case& c : missing) {
        SCOPED_TRACE(c.what);
        TempHome home;
        c.setUp(home);
        struct stat st { };
        EXPECT_EQ(::stat(KeyFile().c_str(), &st) == 0 ? 0 : errno, c.looks);
        for (const auto& [what, outcome] : ChangesOfTheKey()) {
            if (std::string(what) == "writing a value") continue;  // made, or refused
            EXPECT_EQ(outcome, std::string(what) == "setting a damaged file aside" ? "\"\"" : "0")
                << what;
        }
    }
}

// "": with the registry folder given `mode`, deleting the value and deleting its key (the
// file's last) both raised and the value is kept; else what went wrong.
std::string DeleteInAFolderOfMode(mode_t mode)
{
    TempHome home;
    RegistryStore::WriteValue(HKEY_CURRENT_USER, kKey, "v", {rdString, "x"});
    std::string outcome;
    {
        const TModeGuard shut(RegistryStore::RootFolder(HKEY_CURRENT_USER), mode);
        try {
            RegistryStore::DeleteValue(HKEY_CURRENT_USER, kKey, "v");
            outcome += "deleting the value did not raise; ";
        } catch (const ERegistryException&) { }
        try {
            RegistryStore::DeleteKey(HKEY_CURRENT_USER, "Software\\One");
            outcome += "deleting the key did not raise; ";
        } catch (const ERegistryException&) { }
    }
    const auto v = RegistryStore::ReadValue(HKEY_CURRENT_USER, kKey, "v");
    if (!v || v->Data != "x") outcome += "the value is lost";
    return outcome;
}

// A folder that cannot be entered hides the key's file; one that cannot be changed keeps
// it, a removal included.
TEST(RegistryListing, ADeletionInAFolderThatCannotBeEnteredOrChangedRaises)
{
    for (const mode_t mode : {mode_t(0), mode_t(0500)}) {
        SCOPED_TRACE(mode);
        // Root enters and changes every folder: the store is tried as the unprivileged
        // user it serves.
        EXPECT_EQ(RunInChild([mode] { return DeleteInAFolderOfMode(mode); }, true).Report, "");
    }
}

// A damaged file's copy takes a name nothing holds: an entry that cannot be looked at (a
// loop of links) holds its name as any other, and is never replaced by the copy.
TEST(RegistryListing, ACopySetAsideNeverReplacesAnEntryItCannotSee)
{
    namespace fs = std::filesystem;
    TempHome home;
    const std::string damaged = "[Software\\One\\Settings]\n\"v\"=what\n";
    Spit(KeyFile(), damaged);
    // The names of the copy for the seconds around the call.
    std::vector<std::string> taken;
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now - 1; t <= now + 3; ++t) {
        std::tm tm{};
        ::gmtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &tm);
        taken.push_back(KeyFile() + ".damaged-" + stamp);
        fs::create_symlink(fs::path(taken.back()).filename(), taken.back());
    }
    const std::string copy = RegistryStore::SetAsideIfDamaged(HKEY_CURRENT_USER, kKey);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(std::count(taken.begin(), taken.end(), copy), 0) << copy;
    EXPECT_EQ(Slurp(copy), damaged);
    for (const std::string& name : taken)
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(name))) << name << " was replaced";
}

}  // namespace
