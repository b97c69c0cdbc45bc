// Fuzz target for the settings as the program meets them at start-up: arbitrary bytes
// (up to the store's accepted 4 MiB: run with -max_len=4194304 -len_control=0) as the
// live settings file, then the live store opened over it. Whatever the bytes, start-up
// ends with a version mark, every value readable, nothing readable lost, and the file
// intact enough that the next start-up is not a first run. The live folder the bytes name
// is made only inside the run's scratch folder; anywhere else the machine is read-only
// and its "PImage" cannot be made, which must cost start-up nothing either.
#include "client/app/Settings.h"
#include "platform/sys/Registry.h"
#include "platform/sys/RegistryFormat.h"
#include "platform/sys/tests/ScratchFolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string& Home()
{
    static const TScratchFolder home = [] {
        TScratchFolder folder("kestrun-settings-fuzz");  // throws the reason; goes at exit
        const std::string& dir = folder.Path();
        ::setenv("HOME", dir.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        return folder;
    }();
    return home.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& home = Home();
    const std::string folder = RegistryStore::RootFolder(HKEY_CURRENT_USER);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    const std::string file = folder + "/software%5cdravelintessaly.reg";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // What the bytes hold that can be read, before start-up touches them.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const RegistryFormat::Hive before = RegistryFormat::Parse(text);
    const RegistryFormat::KeyData* login =
        before.Find(std::string(kLiveSettingsKey) + "\\" + kLoginInfoSection);
    const TRegValue* name = login ? login->Get("myname") : nullptr;

    const TCurrentFolder inHome(home);  // a relative live folder lands in the home
    TVeskStatus live(TVeskStore::Live, home + "/Live");
    if (!live.Healthy()) std::abort();
    if (name && name->Type == rdString && live.Login.MyName != name->Data) std::abort();
    TVeskStatus again(TVeskStore::Live, home + "/Live");
    if (again.WasFirstRun() || again.Login.MyName != live.Login.MyName) std::abort();
    return 0;
}
