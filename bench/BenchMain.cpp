// Every benchmark's main: the run gets a scratch folder of its own, removed at its end,
// and may change nothing outside it but the report file asked for (--benchmark_out).
#include "platform/sys/testing/ConfinedWrites.h"
#include "platform/sys/testing/ScratchRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// The report file the run is asked for, by its flag or the flag's variable.
std::string ReportFile(int argc, char** argv)
{
    const char* fromEnvironment = std::getenv("BENCHMARK_OUT");
    std::string file = fromEnvironment ? fromEnvironment : "";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        for (const char* flag : {"--benchmark_out=", "-benchmark_out="})
            if (arg.rfind(flag, 0) == 0) file = arg.substr(std::string(flag).size());
    }
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::string report = ReportFile(argc, argv);
        if (!report.empty()) confine::Allow(report);
        StartScratchRun("kestrun-bench");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    confine::Arm(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
