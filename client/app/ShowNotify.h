#pragma once
// The timed notice: a text shown in the small notification window, which closes itself
// after the given number of milliseconds (1500, 2000 or 3000 in the client).
//
// The window belongs to the window layer; code below it calls ShowNotify, and the
// window layer installs the handler that shows the notice (its TNotifyForm) when it
// creates its dialogs. Until then, and whenever no handler is set, a notice is only
// remembered as the last one, so that nothing is lost before the windows exist.

#include <functional>
#include <string>

using TShowNotifyHandler = std::function<void(const std::string& text, int milliseconds)>;

// Installs the handler (an empty one removes it) and returns the one it replaces.
TShowNotifyHandler SetShowNotifyHandler(TShowNotifyHandler handler);

// Shows text for the given time through the installed handler.
void ShowNotify(const std::string& text, int milliseconds);

// The text and time of the last notice asked for, shown or not ("" and 0 before any).
struct TLastNotice {
    std::string Text;
    int Milliseconds = 0;
};
const TLastNotice& LastNotice();
