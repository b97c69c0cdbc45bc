// The settings store at its limits: a file of the largest accepted size parsed and
// checked (goal: under 100 ms), and the ~75 reads of start-up from a warm cache (goal:
// under 1 ms).
#include "platform/sys/Registry.h"
#include "platform/sys/RegistryFormat.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// About 4 MiB: many keys of one value each, then one key of many values.
std::string LargestFile()
{
    std::string text;
    int n = 0;
    while (text.size() < (3u << 20)) {
        text += "[Software\\Bench\\Key " + std::to_string(n) + "]\n\"v\"=\"" + std::to_string(n) +
            "\"\n";
        ++n;
    }
    text += "[Software\\Bench\\Many]\n";
    for (int i = 0; text.size() < (4u << 20) - 64; ++i)
        text += "\"name" + std::to_string(i) + "\"=dword:0000002a\n";
    return text;
}

void BM_ParseLargestFile(benchmark::State& state)
{
    const std::string text = LargestFile();
    for (auto _ : state) {
        RegistryFormat::Hive hive = RegistryFormat::Parse(text);
        benchmark::DoNotOptimize(hive.CheckConsistency());
        benchmark::DoNotOptimize(hive);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLargestFile)->Unit(benchmark::kMillisecond);

void BM_StartupReads(benchmark::State& state)
{
    const std::string home =
        std::filesystem::temp_directory_path() / ("kestrun-bench-" + std::to_string(::getpid()));
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    TRegIniFile ini("Software\\Bench\\Startup");
    {
        TRegistryBatch batch;
        for (int i = 0; i < 75; ++i)
            ini.WriteString("Section " + std::to_string(i % 5), "ident" + std::to_string(i), "x");
    }
    for (auto _ : state)
        for (int i = 0; i < 75; ++i)
            benchmark::DoNotOptimize(ini.ReadString(
                "Section " + std::to_string(i % 5), "ident" + std::to_string(i), ""));
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_StartupReads)->Unit(benchmark::kMicrosecond);

}  // namespace
