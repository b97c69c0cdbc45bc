// The record-request line comes from any program of the user: the parser must accept
// exactly the decimal numbers that fit and nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/net/RecordRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    auto number = ParseRecordRequest(text);
    bool digits = !text.empty() && text.size() <= kMaxRecordRequestDigits &&
        text.find_first_not_of("0123456789") == std::string::npos;
    bool fits = digits && std::strtoll(text.c_str(), nullptr, 10) <= INT32_MAX;
    if (number.has_value() != fits) std::abort();
    if (number && *number != std::strtoll(text.c_str(), nullptr, 10)) std::abort();
    return 0;
}
