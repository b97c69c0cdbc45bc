#pragma once
// Keys of their own for the characters a test types on its private X display. xdotool
// types a character missing from the keyboard map through a spare keycode that it maps
// for the moment and restores right after; a client busy enough to read the map once it
// is restored (a sanitizer build on a loaded machine) gets nothing. A character with a key
// of its own keeps it for the display's life, and xdotool types it with that key.

#include <string>

// Maps each character of `utf8` that the keyboard map lacks to a free keycode of the
// display named by DISPLAY. Returns "" when done, else what went wrong.
std::string GiveKeysForTyping(const std::string& utf8);
