// The registry's root folder met by a listing that fails partway.

#include "platform/sys/Registry.h"
#include "platform/sys/testing/InjectedFaults.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

// Deleting "Software" must reach the file of every program under it: a listing that
// fails partway fails the deletion instead of leaving the keys it did not see, and
// reading sees what it can.
TEST(RegistryListing, ADeletionThatCannotSeeEveryFileRaises)
{
    TempHome home;
    const char* const keys[] = {
        "Software\\One\\Settings", "Software\\Two\\Settings", "Software\\Three\\Settings"};
    for (const char* key : keys)
        RegistryStore::WriteValue(HKEY_CURRENT_USER, key, "v", {rdString, "x"});
    faults::TScope scope;
    // The next two listings of the folder (the existence check, then the deletion) end
    // after two names: one of the three files at least, and the lock file, are not seen.
    faults::FailListing(RegistryStore::RootFolder(HKEY_CURRENT_USER), 2, EIO, 2);
    EXPECT_THROW(RegistryStore::DeleteKey(HKEY_CURRENT_USER, "Software"), ERegistryException);
    EXPECT_EQ(faults::Dealt(), 2);
    faults::Clear();
    for (const char* key : keys)
        EXPECT_TRUE(RegistryStore::KeyExists(HKEY_CURRENT_USER, key)) << key;
    EXPECT_TRUE(RegistryStore::DeleteKey(HKEY_CURRENT_USER, "Software"));
    for (const char* key : keys)
        EXPECT_FALSE(RegistryStore::KeyExists(HKEY_CURRENT_USER, key)) << key;
}

}  // namespace
