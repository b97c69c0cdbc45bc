#pragma once
// A whole run of a program that runs code on input it does not choose (a fuzz target, its
// replay, a benchmark) as a guest of the machine: one scratch folder of its own, where
// whatever the code keeps by default lands, and nothing left behind.

#include <string>

// Makes the run's scratch folder `prefix`-XXXXXX under TMPDIR (once; later calls return
// it) and makes it the process's TMPDIR, with HOME and the runtime folder inside (the XDG
// folders follow HOME), so that scratch folders, settings and sockets of the code under
// test go there; changes inside it are allowed (ConfinedWrites.h: arming is the caller's).
// When the process exits normally the folder is removed, and from then on the process
// may change nothing there or anywhere not allowed on purpose (a tool's reports still go
// where ConfinedWrites allows them), so that no late writer brings it back. Throws the
// reason when the folder cannot be made.
const std::string& StartScratchRun(const std::string& prefix);
