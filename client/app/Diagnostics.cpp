#include "client/app/Diagnostics.h"

#include <cstdio>

#include "platform/core/StrUtils.h"

namespace {

std::function<void(const std::string&)>& Sink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}

}  // namespace

void ReportCause(const std::string& cause)
{
    // One cause, one line, whatever a path or a peer's text holds.
    const std::string line = OneLine(cause);
    if (Sink()) {
        Sink()(line);
        return;
    }
    std::fprintf(stderr, "kestrun: %s\n", line.c_str());
}

void SetCauseSinkForTests(std::function<void(const std::string&)> sink)
{
    Sink() = std::move(sink);
}
