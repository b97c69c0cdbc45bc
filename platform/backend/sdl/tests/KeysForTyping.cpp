/*
 * Gives each non-ASCII UTF-16 unit of the text a keycode of its own on the X display. It reads the
 * keyboard map once and skips units that are already mapped or were already given. Each new keysym
 * goes into the first column of a keycode whose columns are all NoSymbol. The display is synced
 * before it closes, so the changes reach the server.
 */
#include <X11/Xlib.h>

#include <set>
#include <string>

#include "platform/backend/sdl/tests/KeysForTyping.h"
#include "platform/core/TextCodec.h"

std::string GiveKeysForTyping(const std::string& utf8)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return "cannot open the display";
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    const int count = maxCode - minCode + 1;
    KeySym* map = XGetKeyboardMapping(display, KeyCode(minCode), count, &perCode);
    auto isFree = [&](int code) {
        for (int i = 0; i < perCode; ++i)
            if (map[(code - minCode) * perCode + i] != NoSymbol) return false;
        return true;
    };
    std::string problem;
    std::set<KeySym> given;
    int code = maxCode;
    for (const char16_t unit : Utf8ToUtf16(utf8)) {
        if (unit < 0x80) continue;  // the keyboard has the ASCII ones
        KeySym sym = 0x01000000 | unit;  // X's keysym for a Unicode character
        if (given.count(sym) || XKeysymToKeycode(display, sym) != 0) continue;
        while (code >= minCode && !isFree(code)) --code;
        if (code < minCode) {
            problem = "no free keycode left";
            break;
        }
        XChangeKeyboardMapping(display, code, 1, &sym, 1);
        // The local copy of the map is updated too, so isFree now rejects this keycode and the
        // next unit takes a lower one.
        map[(code - minCode) * perCode] = sym;
        given.insert(sym);
    }
    XFree(map);
    XSync(display, False);
    XCloseDisplay(display);
    return problem;
}
