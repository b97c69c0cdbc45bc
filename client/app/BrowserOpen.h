#pragma once
// Pages go to the desktop's browser through its opener (xdg-open), started without
// waiting for it. The opener is reaped once it ends, so no finished child lingers; when
// it cannot be started, or ends saying no program could take the page, the user sees
// the platform's reason in a message box.

#include <string>
#include <sys/types.h>

#include "platform/sys/Shell.h"

// Starts the opener for url; its process id, or 0 when it could not be started (the
// user has been told). The result says whether the opener started.
TShellResult OpenInBrowser(const std::string& url, pid_t* pid = nullptr);
