#pragma once
// The SDL2 backend: each top-level form is an SDL window whose software surface shows
// the form's retained bitmap; SDL's input becomes IWindowEvents calls with Windows
// virtual-key codes; text input and composition go through SDL's text input; the
// clipboard is the X selection with typed targets (XSelection.h), SDL's text clipboard
// under another video driver. Waiting: one poll() on the loop's descriptors (its wake-up
// descriptor included) and the display connection's, whose input SDL then pumps; no
// thread, and the loop sleeps until something happens.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Backend.h"

class SdlBackendImpl;
class TBitmap;

// Pictures of cursors registered from resources (TScreen::RegisterCursor): given the
// resource name, fills a 32-bit picture, whose bottom-left pixel's colour is transparent,
// and the hot spot. False when there is none: the arrow stands in.
using TCursorImageProvider =
    std::function<bool(const std::string& name, TBitmap& image, TPoint& hotSpot)>;

// The backend on SDL2: real windows, keyboard, mouse, text input and clipboard.
class SdlBackend : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;
    // False (with the reason) when SDL's video cannot start (no display).
    bool Init(std::string* error = nullptr);

    std::unique_ptr<BackendWindow> CreateWindow(IWindowEvents* events, const TRect& clientOnScreen,
        const TWindowFlags& flags, const std::string& title) override;
    TSize ScreenSize() override;
    TRect WorkArea() override;
    void SetCapture(BackendWindow* window) override;
    void ReleaseCapture() override;
    void SetCursorShape(TCursor cursor) override;
    void StartTextInput(BackendWindow* window, const TRect& caretRect) override;
    void StopTextInput() override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& utf8) override;
    void SetClipboard(const TClipboardContents& contents) override;
    bool ClipboardHas(TClipboardTarget target) override;
    std::optional<std::string> ClipboardRichText() override;
    std::optional<TBitmap> ClipboardImage() override;
    TPoint CursorPos() override;
    void Beep(uint32_t kind) override;  // through the program's sound output
    void SetCursorImageProvider(TCursorImageProvider provider);

    int Wait(pollfd* fds, size_t count, int timeoutMs) override;
    bool HasPendingEvents() override;
    bool DispatchEvents() override;
    // While a synchronous transfer blocks the loop: the display connection, and the main
    // window's close (or the quit event) taken from the queue as a pending stop.
    int BlockedWaitFd() override;
    void TakeStopRequests() override;

private:
    std::unique_ptr<SdlBackendImpl> impl_;
};

// Makes an SdlBackend the current backend and installs SDL audio as the sound output.
// Returns nullptr (and leaves the current backend) when SDL's video cannot start.
SdlBackend* UseSdlBackend(std::string* error = nullptr);

// Translates an SDL key (SDL_Keycode and SDL_Scancode values) to a Windows virtual-key
// code; 0 for keys without one.
uint16_t SdlKeyToVirtualKey(int32_t keycode, int32_t scancode);
