/*
 * Funnels every request to end the program through one nonblocking self-pipe. A signal handler or
 * PostStopRequest writes a byte, and the loop's watch on the read end drains it and calls
 * RequestStop on the loop thread, which runs the installed handler or, with none, quits the main
 * loop. Until that watch drains it the byte stays readable, so StopPending and a blocked wait see
 * the request by polling, without taking it, after the event source's TakeStopRequests has run.
 */
#include "platform/loop/StopRequest.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/loop/EventLoop.h"

namespace {

int stopPipe[2] = {-1, -1};
int stopWatch = 0;

std::function<void()>& Handler()
{
    static std::function<void()> handler;
    return handler;
}

// Only what is safe in a signal handler: wake the loop through the pipe.
void OnStopSignal(int)
{
    // write() may change errno under whatever code the signal interrupted, so the handler saves
    // and restores it.
    const int saved = errno;
    const char byte = 1;
    if (stopPipe[1] >= 0) (void)!::write(stopPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void SetStopRequestHandler(std::function<void()> handler) { Handler() = std::move(handler); }

void RequestStop()
{
    if (auto handler = Handler())
        handler();
    else
        EventLoop::Main().Quit();
}

bool StopPending()
{
    EventLoop::Main().EventSource()->TakeStopRequests();
    if (stopPipe[0] < 0) return false;
    pollfd p{stopPipe[0], POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

int StopWatchFds(int* fds)
{
    int n = 0;
    if (stopPipe[0] >= 0) fds[n++] = stopPipe[0];
    const int source = EventLoop::Main().EventSource()->BlockedWaitFd();
    if (source >= 0) fds[n++] = source;
    return n;
}

namespace {

// The pipe and its watch on the loop, which hands what arrives to the handler.
bool WatchStopPipe()
{
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    if (stopWatch) EventLoop::Main().UnwatchFd(stopWatch);
    stopWatch = EventLoop::Main().WatchFd(stopPipe[0], kFdRead, [](unsigned) {
        char buf[64];
        bool asked = false;
        while (::read(stopPipe[0], buf, sizeof buf) > 0) asked = true;
        if (asked) RequestStop();
    });
    return true;
}

}  // namespace

void PostStopRequest()
{
    if (stopPipe[0] < 0 && !WatchStopPipe()) return;
    OnStopSignal(0);
}

void WatchStopSignals()
{
    if (!WatchStopPipe()) return;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}
