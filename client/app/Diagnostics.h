#pragma once
// Why something failed, for the user or packager who reads stderr: the notices the
// user sees are short and alike, so each failure also leaves one line there,
// "kestrun: <what>: <cause>".

#include <functional>
#include <string>

// Writes "kestrun: " + line + "\n" to stderr (or to the sink tests put in place), the line
// on one line as OneLine makes it, whatever a path or a peer's text in it holds.
void ReportCause(const std::string& line);
// Tests take the lines instead of stderr; an empty sink restores stderr.
void SetCauseSinkForTests(std::function<void(const std::string&)> sink);
