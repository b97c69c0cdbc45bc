// idle_floor [INTERVAL_MS]: a process that does nothing but wake every INTERVAL_MS
// (default 40, the ticker's pace) on the same kind of wait as the client's loop. Its CPU
// share is the floor under the idle client's: what the machine charges for the wake-ups
// themselves.
#include <poll.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    const int interval = argc > 1 ? std::atoi(argv[1]) : 40;
    if (interval <= 0) return 2;
    for (;;) ::poll(nullptr, 0, interval);
}
