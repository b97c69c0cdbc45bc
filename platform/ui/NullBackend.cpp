// The built-in backend (no windows: everything drawn stays in the forms' surfaces) and
// the current backend, which the loop waits on.

#include <memory>

#include "platform/loop/EventLoop.h"
#include "platform/ui/Backend.h"

namespace {

// A window that ignores every request. Present discards each frame, so whatever is drawn stays
// only in the forms' own surfaces.
class NullWindow final : public BackendWindow {
public:
    void SetBounds(const TRect&) override { }
    void SetVisible(bool) override { }
    void SetTitle(const std::string&) override { }
    void SetFlags(const TWindowFlags&) override { }
    void SetState(TWindowState) override { }
    void Raise() override { }
    void Present(const TBitmap&, const std::vector<TRect>&, const TCaretOverlay&) override { }
};

// Reports a 1280x1024 screen and a cursor at the origin. The clipboard is a string kept in this
// object, so text set here is read back only within the process.
class NullBackend final : public Backend {
public:
    std::unique_ptr<BackendWindow> CreateWindow(
        IWindowEvents*, const TRect&, const TWindowFlags&, const std::string&) override
    {
        return std::make_unique<NullWindow>();
    }
    TSize ScreenSize() override { return TSize{1280, 1024}; }
    void SetCapture(BackendWindow*) override { }
    void ReleaseCapture() override { }
    void SetCursorShape(TCursor) override { }
    void StartTextInput(BackendWindow*, const TRect&) override { }
    void StopTextInput() override { }
    std::string ClipboardText() override { return clipboard_; }
    void SetClipboardText(const std::string& t) override { clipboard_ = t; }
    TPoint CursorPos() override { return {}; }

private:
    std::string clipboard_;
};

// A function-local static, created on first use and never destroyed before the program ends.
NullBackend& BuiltInBackend()
{
    static NullBackend backend;
    return backend;
}

Backend* gBackend = nullptr;

}  // namespace

// A null gBackend selects the built-in backend.
Backend& CurrentBackend() { return gBackend ? *gBackend : BuiltInBackend(); }

// Only the pointer is stored, so the caller keeps ownership, and the backend must outlive its use.
// nullptr restores the built-in backend both as the current backend and as the loop's event
// source.
void SetCurrentBackend(Backend* backend)
{
    gBackend = backend;
    EventLoop::Main().SetEventSource(backend ? backend : &BuiltInBackend());
}
