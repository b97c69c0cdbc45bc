#pragma once
// The interface every backend fills in (headless for tests, SDL for the screen). The
// control tree never asks which backend runs. A backend owns the top-level windows of
// the system, shows each form's surface (a 32-bit bitmap of the form's client area),
// and turns the system's input into calls on the window's IWindowEvents, which the UI
// layer implements. Waiting: a backend is the loop's event source (LoopEventSource),
// so it waits on the loop's descriptors and its own events together.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Types.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/ClipboardContents.h"
#include "platform/ui/Messages.h"

// Cursor shapes (negative: built-in; positive: registered resources).
using TCursor = int16_t;
enum : TCursor {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crSQLWait = -17,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
    crSize = -22,
};

// How a top-level window is framed and stacked.
struct TWindowFlags {
    bool borderless = false;  // no system caption or frame
    bool stayOnTop = false;
    bool toolWindow = false;  // no taskbar entry, small caption
    friend bool operator==(const TWindowFlags&, const TWindowFlags&) = default;
};

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

enum TMouseInputKind { miMove, miDown, miUp, miWheel };

// The caret as the platform draws it: a rectangle inverted over the surface while
// `visible` and in the "on" phase of its blink.
struct TCaretOverlay {
    bool visible = false;
    TRect rect{};  // client coordinates of the form
};

// The UI layer's side of one top-level window. Coordinates are client coordinates of
// the window; shift states carry the modifier keys and mouse buttons held.
class IWindowEvents {
public:
    virtual ~IWindowEvents() = default;
    virtual void BackendMouse(TMouseInputKind kind, TMouseButton button, TPoint client,
        TShiftState shift, int wheelDelta) = 0;
    virtual void BackendMouseLeft() = 0;  // the pointer left the window
    // A key went down or up (virtual-key code); repeated downs while held say so.
    virtual void BackendKey(bool down, uint16_t virtualKey, TShiftState shift, bool repeat) = 0;
    // Committed text (UTF-8): delivered as character messages of UTF-16 units.
    virtual void BackendText(const std::string& utf8) = 0;
    // Text being composed by an input method; empty ends the composition.
    virtual void BackendComposition(const std::string& utf8, int cursor) = 0;
    virtual void BackendCloseRequest() = 0;
    // Whether closing this window asks the program to end (the main window): such a close
    // is taken even while the loop thread waits on a synchronous transfer.
    virtual bool BackendCloseEndsProgram() = 0;
    virtual void BackendMoved(TPoint clientOriginOnScreen) = 0;
    virtual void BackendResized(int clientWidth, int clientHeight) = 0;
    virtual void BackendActivated(bool active) = 0;
    virtual void BackendStateChanged(TWindowState state) = 0;
    virtual void BackendExposed() = 0;  // the whole surface must be shown again
};

// A top-level window of a backend, as forms drive it.
class BackendWindow {
public:
    virtual ~BackendWindow() = default;
    virtual void SetBounds(const TRect& clientOnScreen) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetFlags(const TWindowFlags& flags) = 0;
    virtual void SetState(TWindowState state) = 0;
    virtual void Raise() = 0;
    // Shows the surface; only `dirty` (client rectangles) changed since the last present.
    virtual void Present(
        const TBitmap& surface, const std::vector<TRect>& dirty, const TCaretOverlay& caret) = 0;
};

// What a backend gives the UI layer: windows, screen, capture, cursor, text input, clipboard.
class Backend : public LoopEventSource {
public:
    virtual std::unique_ptr<BackendWindow> CreateWindow(IWindowEvents* events,
        const TRect& clientOnScreen, const TWindowFlags& flags, const std::string& title) = 0;
    virtual TSize ScreenSize() = 0;
    virtual TRect WorkArea()
    {
        TSize s = ScreenSize();
        return TRect{0, 0, s.cx, s.cy};
    }
    // Mouse capture at system level, so that a drag outside the window still reports.
    virtual void SetCapture(BackendWindow* window) = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetCursorShape(TCursor cursor) = 0;
    // Text input with composition, near `caretRect` (client coordinates of `window`).
    virtual void StartTextInput(BackendWindow* window, const TRect& caretRect) = 0;
    virtual void StopTextInput() = 0;
    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& utf8) = 0;
    // The clipboard's typed targets. A backend that knows only text offers the text part
    // and reads nothing else.
    virtual void SetClipboard(const TClipboardContents& contents)
    {
        SetClipboardText(contents.text.value_or(std::string()));
    }
    virtual bool ClipboardHas(TClipboardTarget target)
    {
        return target == TClipboardTarget::Text && !ClipboardText().empty();
    }
    virtual std::optional<std::string> ClipboardRichText() { return std::nullopt; }
    virtual std::optional<TBitmap> ClipboardImage() { return std::nullopt; }
    virtual void Beep(uint32_t kind) { (void)kind; }
    // Pointer position on the screen as last reported.
    virtual TPoint CursorPos() = 0;
};

// The backend the UI layer uses. The program installs one at start (the headless one
// in tests); until then a built-in backend without windows answers, so that control
// trees can be built and painted in memory.
Backend& CurrentBackend();
// Installs `backend` and makes it the main loop's event source; nullptr restores the
// built-in one. The backend must outlive its use; windows made by the old one remain
// its own.
void SetCurrentBackend(Backend* backend);
