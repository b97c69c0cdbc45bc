// The home that fuzz targets and benchmarks give the client: its web host fails at once,
// before any connection, so that no input reaches anything that listens on this machine.

#include "client/fuzz/ScratchMainWindow.h"
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The variables a scratch home sets, as they were before, and again after.
class TSavedEnvironment {
public:
    TSavedEnvironment()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                 "KESTRUN_WEB_HOST"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
    }
    ~TSavedEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(ScratchHome, ItsWebHostFailsBeforeAnyConnection)
{
    const TSavedEnvironment saved;
    const TScratchFolder home = MakeScratchHome("kestrun-scratch-home");
    const HttpResult result = HttpGet(WebHostUrl("/live/progress.txt"));
    EXPECT_FALSE(result.Ok());
    // Said before a name server or a socket is asked anything.
    EXPECT_TRUE(result.Error.starts_with("Could not resolve host: ")) << result.Error;
}

}  // namespace
