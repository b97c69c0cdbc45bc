// Runs a fuzz target over files and folders given on the command line, so that the seed
// corpus and every input that once crashed are replayed by an ordinary build. An exception
// that leaves the target (one that cannot set up its scratch home, say) fails the replay
// with its reason and the input's name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
void Run(const std::string& name, const uint8_t* data, size_t size)
{
    try {
        LLVMFuzzerTestOneInput(data, size);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: exception: %s\n", name.c_str(), e.what());
        std::exit(1);
    }
}

int RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Run(path.string(), bytes.data(), bytes.size());
    return 1;
}
}  // namespace

int main(int argc, char** argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) count += RunFile(entry.path());
        } else if (std::filesystem::exists(arg)) {
            count += RunFile(arg);
        }
    }
    // An empty input always runs too: every parser must survive it.
    Run("the empty input", nullptr, 0);
    std::printf("replayed %d inputs\n", count + 1);
    return 0;
}
