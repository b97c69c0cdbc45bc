#include "client/app/Diagnostics.h"

#include <cstdio>

namespace {

std::function<void(const std::string&)>& Sink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}

}  // namespace

void ReportCause(const std::string& line)
{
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
