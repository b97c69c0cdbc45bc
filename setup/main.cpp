// vesksetup: the installer of the broadcast client.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/Headless.h"
#include "platform/graphics/ImageCodecs.h"
#include "setup/DirForm.h"
#include "setup/SetUpForm.h"

#if defined(KESTRUN_HAVE_SDL)
#include "platform/backend/sdl/SdlBackend.h"
#endif

namespace {

// A display counts as present when DISPLAY or WAYLAND_DISPLAY is set and not empty. An empty value
// counts the same as unset.
bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string snapshot;
    // Only `--snapshot FILE` is accepted. Any other argument, or `--snapshot` with no file after
    // it, prints the usage and returns 2. For example, `vesksetup --snapshot` fails the i + 1 <
    // argc test.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--snapshot" && i + 1 < argc) {
            snapshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: vesksetup [--snapshot FILE.png]\n");
            return 2;
        }
    }
    bool onDisplay = false;
#if defined(KESTRUN_HAVE_SDL)
    // SDL is tried only for an interactive run on a display. A snapshot always uses the headless
    // backend.
    if (snapshot.empty() && HasDisplay()) {
        std::string error;
        onDisplay = UseSdlBackend(&error);
        if (!onDisplay)
            std::fprintf(stderr, "vesksetup: the display cannot be used (%s)\n", error.c_str());
    }
#endif
    if (!onDisplay) {
        UseHeadlessBackend();
        // Headless without a snapshot has nothing to show, so the program exits with 1.
        if (snapshot.empty()) {
            std::fputs(
                "vesksetup: no display; use --snapshot FILE.png to see the window\n", stderr);
            return 1;
        }
    }
    Application()->Initialize();
    Application()->CreateForm(SetUpForm);
    Application()->CreateForm(DirForm);
    if (!snapshot.empty()) {
        Application()->ShowMainForm();
        // Pending messages are handled and the form is updated before its surface is read for the
        // PNG.
        Application()->ProcessMessages();
        SetUpForm->Update();
        try {
            // A failed write surfaces as a std::exception; it is printed and the program exits
            // with 1.
            SavePngFile(*SetUpForm->Surface(), snapshot);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vesksetup: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    // Only the interactive path reaches Run; the snapshot path returns before it.
    Application()->EndOnStopRequests();
    Application()->Run();
    return 0;
}
