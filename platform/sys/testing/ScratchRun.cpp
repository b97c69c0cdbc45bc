#include "platform/sys/testing/ScratchRun.h"

#include "platform/sys/testing/ConfinedWrites.h"
#include "platform/sys/tests/ScratchFolder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string& RunFolder()
{
    static std::string* folder = new std::string;  // read by the exit handler
    return *folder;
}

// The run folder as allowed, which is forgotten with it.
std::string& AllowedRunFolder()
{
    static std::string* place = new std::string;
    return *place;
}

// Only the folder goes: a tool's reports (a fuzzer's, written by its own handlers at exit,
// after this one) and any other place allowed on purpose stay allowed.
void RemoveRunFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(RunFolder(), ec);
    confine::Forget(AllowedRunFolder());
    confine::Arm(true);
}

}  // namespace

const std::string& StartScratchRun(const std::string& prefix)
{
    std::string& folder = RunFolder();
    if (!folder.empty()) return folder;
    const std::string made = MakeScratchFolder(prefix);  // throws the reason
    for (const char* sub : {"/home", "/run"}) ::mkdir((made + sub).c_str(), 0700);
    AllowedRunFolder() = confine::Allow(made);
    ::setenv("TMPDIR", made.c_str(), 1);
    ::setenv("HOME", (made + "/home").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (made + "/run").c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        ::unsetenv(name);
    folder = made;
    std::atexit(RemoveRunFolder);
    return folder;
}
