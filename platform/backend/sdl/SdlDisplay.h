// The descriptor of the display connection behind an SDL window, kept apart so that the
// window system's headers (and their macros) reach no other file.
#pragma once

struct SDL_Window;

// The connection's file descriptor, readable when the display has input for SDL to pump;
// -1 for a video driver without one.
int SdlDisplayDescriptor(SDL_Window* window);

// How often, in milliseconds, events are pumped while waiting under such a driver.
constexpr int kPumpIntervalMs = 10;
