// The window system behind an SDL window, kept apart so that its headers (and their
// macros) reach no other file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct SDL_Window;

// The connection's file descriptor, readable when the display has input for SDL to pump;
// -1 for a video driver without one.
int SdlDisplayDescriptor(SDL_Window* window);

// True on an X display without a window manager: nothing there hands the keyboard back to
// a window raised after another (a menu) took it and went away.
bool SdlWithoutWindowManager(SDL_Window* window);

// How often, in milliseconds, events are pumped while waiting under such a driver.
constexpr int kPumpIntervalMs = 10;

// Rows of 32-bit pixels (blue, green, red, unused) to show in a window.
struct TDirectPixels {
    const uint8_t* bits;  // the top row
    int stride;           // bytes from one row to the next
    int width;
    int height;
};

// Shows pixels straight through the X server's image transfer. SDL's own window surface
// waits for the server's reply after every update, a second wake-up per present; the
// image requests here carry their pixels and are only flushed, so nothing is read back.
class TDirectPresenter {
public:
    // Null unless the window is on X11 with a visual that takes our pixels as they are.
    static std::unique_ptr<TDirectPresenter> For(SDL_Window* window);
    ~TDirectPresenter();
    TDirectPresenter(const TDirectPresenter&) = delete;
    TDirectPresenter& operator=(const TDirectPresenter&) = delete;

    // Queues the rectangle (clipped to the pixels) for the window at the same place.
    void Put(const TDirectPixels& pixels, int left, int top, int width, int height);
    // Queues the rectangle with its colours inverted (the caret).
    void PutInverted(const TDirectPixels& pixels, int left, int top, int width, int height);
    // Sends what was queued.
    void Flush();

    struct State;

private:
    explicit TDirectPresenter(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};
