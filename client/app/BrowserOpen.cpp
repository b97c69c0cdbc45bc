#include "client/app/BrowserOpen.h"

#include "platform/sys/Process.h"
#include "platform/ui/Forms.h"

#include <string>

namespace {

void TellUser(const std::string& text)
{
    Application()->MessageBox(text, "", MB_OK | MB_ICONERROR);
}

// Reaps the opener when it ends, and says so when it could not open the page. It
// normally hands the page over and ends within a second; a browser run in its place may
// take as long as the user keeps it.
void WatchOpener(pid_t pid, const std::string& url)
{
    const bool watched = WatchProcessExit(pid, [url](const TProcessExit& exit) {
        // Failed: the child is no longer ours to ask about; nothing is known of it.
        if (exit.Result == TWaitResult::Failed) return;
        if (exit.Result == TWaitResult::Exited && exit.Code == 0) return;
        TellUser("No program could open \"" + url + "\" (xdg-open " +
            (exit.Result == TWaitResult::Exited ? "ended with status " + std::to_string(exit.Code)
                                                : "ended by signal " + std::to_string(exit.Code)) +
            ").");
    });
    // Without process descriptors the opener is still reaped, at the next start.
    if (!watched) ReleaseProcess(pid);
}

}  // namespace

TShellResult OpenInBrowser(const std::string& url, pid_t* pid)
{
    if (pid) *pid = 0;
    TShellResult result;
    if (url.empty()) {
        result.Error = EINVAL;
        result.Message = "Nothing to open";
        return result;
    }
    const TProcessStart start = StartProcess({"xdg-open", url});
    if (!start.Started) {
        result.Error = start.Error;
        result.Message = start.Message;
        TellUser(start.Message);
        return result;
    }
    if (pid) *pid = start.Pid;
    WatchOpener(start.Pid, url);
    result.Ok = true;
    return result;
}
