#pragma once
// A polite request to end the program: SIGTERM or SIGINT (a desktop's logout sends the
// first), or the window system's quit event. It reaches the program's handler on the loop
// thread whatever the loop is busy with (a flood, a modal loop): the signal itself only
// writes to a pipe that the loop watches.

#include <functional>

// The program's answer to the request; unset, the main loop is told to quit.
void SetStopRequestHandler(std::function<void()> handler);
// Routes SIGTERM and SIGINT to the handler from now on (once per program).
void WatchStopSignals();
// The request itself, on the loop thread (a backend's quit event calls it).
void RequestStop();

// A stop signal that the loop has not handed to the handler yet. A wait that blocks the
// loop thread (a synchronous transfer) watches StopPendingFd() and gives up as soon as
// StopPending() holds, so that the program ends at once instead of after the wait.
bool StopPending();
// Readable exactly while a stop is pending; -1 before WatchStopSignals.
int StopPendingFd();
