// Arbitrary bytes as a registry file: parsing never fails, what it yields keeps the
// invariant, and writing it out and reading it back gives the same keys and values.
#include "platform/sys/RegistryFormat.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const RegistryFormat::Hive hive = RegistryFormat::Parse(text);
    if (!hive.CheckConsistency().empty()) std::abort();
    if (RegistryFormat::Parse(RegistryFormat::Serialize(hive)) != hive) std::abort();
    return 0;
}
