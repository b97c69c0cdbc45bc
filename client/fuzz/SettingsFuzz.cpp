// Fuzz target for the settings as the program meets them at start-up: arbitrary bytes
// (up to the store's accepted 4 MiB: run with -max_len=4194304) as the live settings
// file, then the live store opened over it. Whatever the bytes, start-up ends with a
// version mark, every value readable, nothing readable lost, and the file intact
// enough that the next start-up is not a first run.
#include "client/app/Settings.h"
#include "platform/sys/Registry.h"
#include "platform/sys/Paths.h"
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

// Whether the live folder the bytes name, if any, lies in the home: start-up makes its
// photo folder there, and a guest of the machine writes nowhere else. A relative one is
// taken from the current folder, which is the home while the store opens.
bool LiveFolderStaysHome(const RegistryFormat::KeyData* login, const std::string& home)
{
    const TRegValue* dir = login ? login->Get("livedir") : nullptr;
    if (!dir) return true;
    const std::string normal =
        (std::filesystem::path(home) / NativePath(dir->Data)).lexically_normal().string();
    return normal == home || normal.rfind(home + "/", 0) == 0;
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
    if (!LiveFolderStaysHome(login, home)) return 0;

    const TCurrentFolder inHome(home);
    TVeskStatus live(TVeskStore::Live, home + "/Live");
    if (!live.Healthy()) std::abort();
    if (name && name->Type == rdString && live.Login.MyName != name->Data) std::abort();
    TVeskStatus again(TVeskStore::Live, home + "/Live");
    if (again.WasFirstRun() || again.Login.MyName != live.Login.MyName) std::abort();
    return 0;
}
