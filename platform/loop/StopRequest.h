#pragma once
// A polite request to end the program: SIGTERM or SIGINT (a desktop's logout sends the
// first), the window system's quit event, or a close of the main window where the main
// form cannot take it itself. It reaches the program's handler on the loop thread whatever
// the loop is busy with (a flood, a modal loop): the signal itself only writes to a pipe
// that the loop watches.

#include <functional>

// The program's answer to the request; unset, the main loop is told to quit.
void SetStopRequestHandler(std::function<void()> handler);
// Routes SIGTERM and SIGINT to the handler from now on (once per program).
void WatchStopSignals();
// The request itself, on the loop thread (a backend's quit event calls it).
void RequestStop();

// A request to end that the loop has not handed to the handler yet. A wait that blocks
// the loop thread (a synchronous transfer) watches StopWatchFds() and gives up as soon as
// StopPending() holds, so that the program ends at once instead of after the wait. Asking
// lets the loop's event source look at what has arrived first (a close of the main
// window, LoopEventSource::TakeStopRequests), so a request from the window system counts
// as a signal does.
bool StopPending();
// The descriptors such a wait watches: the stop pipe and the event source's own
// (LoopEventSource::BlockedWaitFd). Fills fds, which holds kStopWatchFds, and returns how
// many it wrote.
inline constexpr int kStopWatchFds = 2;
int StopWatchFds(int* fds);
// Makes a request to end pending, as a signal does: a blocked wait gives up, and the loop
// hands the request to the handler once it runs again. For a request found while the loop
// thread is blocked and cannot run the handler.
void PostStopRequest();
