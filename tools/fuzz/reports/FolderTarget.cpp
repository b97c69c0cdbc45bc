// A fuzz target that runs each input in a folder of its own inside the run's (as the
// client's targets run theirs in a scratch home) and aborts on the input "crash".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const char* temp = std::getenv("TMPDIR");
    if (!temp) return 0;
    const std::filesystem::path back = std::filesystem::current_path();
    const std::filesystem::path home = std::filesystem::path(temp) / "home";
    std::filesystem::create_directories(home);
    std::filesystem::current_path(home);
    if (input == "crash") std::abort();
    std::filesystem::current_path(back);
    return 0;
}
