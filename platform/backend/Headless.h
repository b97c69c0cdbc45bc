#pragma once
// The headless backend: top-level windows are records in memory, each with the last
// picture presented to it; input is queued by tests (through TAutomation) and
// delivered by the loop like system events. Nothing here touches a display.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Backend.h"

// A window of the headless backend: it keeps what was presented and its state.
class HeadlessWindow final : public BackendWindow {
public:
    HeadlessWindow(IWindowEvents* events, const TRect& bounds, const TWindowFlags& flags,
        const std::string& title)
        : events_(events), bounds_(bounds), flags_(flags), title_(title)
    { }
    ~HeadlessWindow() override;
    void SetBounds(const TRect& clientOnScreen) override { bounds_ = clientOnScreen; }
    void SetVisible(bool visible) override { visible_ = visible; }
    void SetTitle(const std::string& title) override { title_ = title; }
    void SetFlags(const TWindowFlags& flags) override { flags_ = flags; }
    void SetState(TWindowState state) override { state_ = state; }
    void Raise() override;
    void Present(const TBitmap& surface, const std::vector<TRect>& dirty,
        const TCaretOverlay& caret) override;

    IWindowEvents* Events() const { return events_; }
    const TRect& ClientBounds() const { return bounds_; }  // on the screen
    bool Visible() const { return visible_; }
    const std::string& Title() const { return title_; }
    const TWindowFlags& Flags() const { return flags_; }
    TWindowState State() const { return state_; }
    // What the screen would show: the presented surface with the caret inverted.
    const TBitmap& Presented() const { return presented_; }
    int PresentCount() const { return presentCount_; }
    // The rectangles the last present copied (the whole surface when its size changed).
    const std::vector<TRect>& LastDirty() const { return lastDirty_; }
    const TCaretOverlay& Caret() const { return caret_; }

private:
    IWindowEvents* events_;
    TRect bounds_;
    TWindowFlags flags_;
    std::string title_;
    bool visible_ = false;
    TWindowState state_ = wsNormal;
    TBitmap presented_;
    int presentCount_ = 0;
    std::vector<TRect> lastDirty_;
    TCaretOverlay caret_;
};

// The backend without a display: in-memory windows, synthetic input, recorded sound.
class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(TSize screen = TSize{1280, 1024}) : screen_(screen) { }

    std::unique_ptr<BackendWindow> CreateWindow(IWindowEvents* events, const TRect& clientOnScreen,
        const TWindowFlags& flags, const std::string& title) override;
    TSize ScreenSize() override { return screen_; }
    void SetScreenSize(TSize size) { screen_ = size; }
    void SetCapture(BackendWindow* window) override
    {
        capture_ = static_cast<HeadlessWindow*>(window);
    }
    void ReleaseCapture() override { capture_ = nullptr; }
    void SetCursorShape(TCursor cursor) override { cursor_ = cursor; }
    void StartTextInput(BackendWindow* window, const TRect& caretRect) override;
    void StopTextInput() override { textInput_ = false; }
    // The clipboard lives in memory, every target as it was given.
    std::string ClipboardText() override { return clipboard_.text.value_or(std::string()); }
    void SetClipboardText(const std::string& utf8) override
    {
        clipboard_ = TClipboardContents{};
        clipboard_.text = utf8;
    }
    void SetClipboard(const TClipboardContents& contents) override { clipboard_ = contents; }
    bool ClipboardHas(TClipboardTarget target) override;
    std::optional<std::string> ClipboardRichText() override { return clipboard_.richText; }
    std::optional<TBitmap> ClipboardImage() override { return clipboard_.image; }
    void Beep(uint32_t kind) override { beeps_.push_back(kind); }
    TPoint CursorPos() override { return cursorPos_; }

    bool HasPendingEvents() override { return !queue_.empty(); }
    bool DispatchEvents() override;

    // -- synthetic input (queued; the loop delivers it) --
    // The window under a screen point, topmost first (capture wins for the mouse).
    HeadlessWindow* WindowAt(TPoint screen) const;
    void MouseMove(TPoint screen);
    void MouseButton(TPoint screen, TMouseButton button, bool down);
    void MouseWheel(TPoint screen, int delta);
    void Key(uint16_t virtualKey, bool down, bool repeat = false);
    void Text(const std::string& utf8);
    void Composition(const std::string& utf8, int cursor);
    void CloseRequest(HeadlessWindow* window);
    void Activate(HeadlessWindow* window);

    // -- what the program did --
    const std::vector<HeadlessWindow*>& Windows() const { return windows_; }  // bottom to top
    TCursor CurrentCursor() const { return cursor_; }
    bool TextInputActive() const { return textInput_; }
    const TRect& TextInputRect() const { return textInputRect_; }
    const std::vector<uint32_t>& Beeps() const { return beeps_; }
    HeadlessWindow* CaptureWindow() const { return capture_; }
    TShiftState HeldState() const { return held_; }
    // Forgets input state (held keys and buttons, queue) between tests.
    void Reset();

private:
    friend class HeadlessWindow;
    void Forget(HeadlessWindow* w);
    void Raise(HeadlessWindow* w);
    HeadlessWindow* MouseTarget(TPoint screen) const;
    HeadlessWindow* KeyWindow() const;

    TSize screen_;
    std::vector<HeadlessWindow*> windows_;
    std::deque<std::function<void()>> queue_;
    HeadlessWindow* capture_ = nullptr;
    HeadlessWindow* mouseWindow_ = nullptr;
    TCursor cursor_ = crDefault;
    bool textInput_ = false;
    TRect textInputRect_{};
    TClipboardContents clipboard_;
    std::vector<uint32_t> beeps_;
    TPoint cursorPos_{};
    HeadlessWindow* keyWindow_ = nullptr;  // the window that asked for text input last
    TShiftState held_ = 0;
};

// The one headless backend of the process, installed as the current backend.
HeadlessBackend& UseHeadlessBackend();
