#include "client/app/Diagnostics.h"

#include <cstdio>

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
    std::string line = cause;
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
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
