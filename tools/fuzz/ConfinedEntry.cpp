// Every fuzz target's entry, linked in front of its own (the linker's --wrap): the first
// input starts the run's scratch folder (ScratchRun.h), and each input runs on a
// read-only machine but for that folder (ConfinedWrites.h), so that no input, whatever
// paths it names, makes anything elsewhere. Between inputs the fuzzer writes its corpus
// freely; while an input runs, and at exit once the run's folder is gone (LeakSanitizer's
// last check), its own reports of a crash, timeout or leak still reach the folder its
// -artifact_prefix names (or -exact_artifact_path), and one refused there is said.
#include "platform/sys/testing/ConfinedWrites.h"
#include "platform/sys/testing/ScratchRun.h"

#include <limits.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The fuzzer's arguments as it parsed them, once LLVMFuzzerInitialize has run.
std::vector<std::string>& GivenArguments()
{
    static std::vector<std::string>* args = new std::vector<std::string>;
    return *args;
}

// The program's arguments: as the fuzzer parsed them, else as the kernel keeps them.
std::vector<std::string> Arguments()
{
    if (!GivenArguments().empty()) return GivenArguments();
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\0', at);
        args.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    return args;
}

// "name-" then forty hexadecimal digits: the fuzzer's names for what it reports.
bool IsReportName(const std::string& name)
{
    const size_t dash = name.rfind('-');
    if (dash == std::string::npos || dash == 0 || name.size() - dash - 1 != 40) return false;
    for (size_t i = dash + 1; i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

void AllowTheFuzzersReports()
{
    std::string prefix, exact;
    for (const std::string& arg : Arguments()) {
        if (arg.rfind("-artifact_prefix=", 0) == 0) prefix = arg.substr(17);
        if (arg.rfind("-exact_artifact_path=", 0) == 0) exact = arg.substr(21);
    }
    const size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : prefix.substr(0, slash + 1);
    const std::string namePrefix = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    try {
        confine::AllowNewFiles(folder, [namePrefix](const std::string& name) {
            return name.rfind(namePrefix, 0) == 0 && IsReportName(name.substr(namePrefix.size()));
        });
        if (!exact.empty()) confine::Allow(exact);
    } catch (const std::exception&) {
        // A folder that does not exist takes no reports anyway.
    }
}

// `value` made absolute from the current folder.
std::string Absolute(const std::string& value, const std::string& current)
{
    return value.empty() || value[0] != '/' ? current + "/" + value : value;
}

}  // namespace

// The fuzzer calls this before it parses its flags. Its reports go to paths relative to the
// current folder at the moment it writes them, and an input may run in a folder of its own
// (a scratch home inside the run's folder): a crash's report would land there, left in
// TMPDIR, while the fuzzer names it "./crash-...". The report folder and file are made
// absolute from the folder the run started in, which is the default one.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return 0;
    const std::string current = buf;
    static std::vector<std::string>* kept = new std::vector<std::string>;
    kept->assign(*argv, *argv + *argc);
    bool prefixGiven = false;
    for (std::string& arg : *kept) {
        for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
            const std::string name = flag;
            if (arg.rfind(name, 0) != 0) continue;
            arg = name + Absolute(arg.substr(name.size()), current);
            prefixGiven = prefixGiven || name == "-artifact_prefix=";
        }
    }
    if (!prefixGiven) kept->insert(kept->begin() + 1, "-artifact_prefix=" + current + "/");
    static std::vector<char*>* pointers = new std::vector<char*>;
    for (std::string& arg : *kept) pointers->push_back(arg.data());
    pointers->push_back(nullptr);
    *argc = int(kept->size());
    *argv = pointers->data();
    GivenArguments() = *kept;
    return 0;
}

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A run without its scratch folder throws the reason to the caller: the replay names
    // it with the input, the fuzzer with the stack.
    static const bool started = [] {
        StartScratchRun("kestrun-fuzz");
        AllowTheFuzzersReports();
        return true;
    }();
    (void)started;
    confine::TScope confined;
    return __real_LLVMFuzzerTestOneInput(data, size);
}
