// The registry's root folder and files met by a listing or a read that fails.

#include "platform/sys/Registry.h"
#include "platform/sys/testing/InjectedFaults.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <functional>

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

}  // namespace
