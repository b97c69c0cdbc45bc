// Drives a fuzz target as libFuzzer does in what decides where its reports land: it reads
// its flags only after LLVMFuzzerInitialize, writes a crashing input's report from its
// signal handler while the input is still running (in whatever folder the input made
// current), and the report of LeakSanitizer's last check from an exit handler registered
// before the first input, so after the run's own. Each report goes to -artifact_prefix
// followed by its kind and a name of forty hexadecimal digits, as libFuzzer names them.
// Usage: fuzz_reports_driver [-artifact_prefix=P] INPUT...   (inputs are the bytes given)
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string gPrefix;

// Writes as libFuzzer does, without checking: whether it worked is for the run to say.
void Report(const char* kind)
{
    const std::string path = gPrefix + kind + "-0123456789abcdef0123456789abcdef01234567";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs("input", f);
        std::fclose(f);
    }
    std::printf("Test unit written to %s\n", path.c_str());
    std::fflush(stdout);
}

void OnCrash(int)
{
    Report("crash");
    ::_exit(1);
}

void AtExit() { Report("leak"); }

}  // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    std::atexit(AtExit);
    std::signal(SIGABRT, OnCrash);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-artifact_prefix=", 0) == 0) gPrefix = arg.substr(17);
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(argv[i]), std::strlen(argv[i]));
    }
    return 0;
}
