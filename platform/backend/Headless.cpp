/*
 * Implements in-memory windows and a queue of synthetic input closures. Each input method only
 * pushes a closure, and DispatchEvents runs them later. At that point each closure picks its
 * target window through capture, hit testing or the key window. Closures check that a window is
 * still listed before using it, because windows can be destroyed between queueing and delivery.
 * windows_ runs bottom to top, and Raise moves a window to the end. Present keeps a copy of the
 * last surface with the caret inverted into it.
 */
#include "platform/backend/Headless.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/Canvas.h"

namespace {
// Set by UseHeadlessBackend. While it is null, windows neither unregister nor raise themselves.
HeadlessBackend* gHeadless = nullptr;
}

HeadlessWindow::~HeadlessWindow()
{
    if (gHeadless) gHeadless->Forget(this);
}

void HeadlessWindow::Raise()
{
    if (gHeadless) gHeadless->Raise(this);
}

void HeadlessWindow::Present(
    const TBitmap& surface, const std::vector<TRect>& dirty, const TCaretOverlay& caret)
{
    // Copying only the dirty rectangles needs equal size and format and 32 bits per pixel, since
    // the copy below assumes 4 bytes per pixel.
    const bool same = presented_.Width() == surface.Width() &&
        presented_.Height() == surface.Height() &&
        presented_.PixelFormat() == surface.PixelFormat() && surface.BitsPerPixel() == 32;
    lastDirty_.clear();
    if (!same) {
        presented_ = surface;
        lastDirty_.push_back(TRect{0, 0, surface.Width(), surface.Height()});
    } else {
        // Only what changed is copied, and the old caret's place, to take its inversion off.
        std::vector<TRect> rects = dirty;
        // The old caret's rectangle is copied back from the surface, which removes its inversion
        // before the new caret is drawn.
        if (caret_.visible) rects.push_back(caret_.rect);
        const TRect all{0, 0, surface.Width(), surface.Height()};
        for (const TRect& r : rects) {
            TRect c;
            // Rectangles are clipped to the surface. Those wholly outside are skipped and left out
            // of lastDirty_.
            if (!IntersectRect(c, r, all)) continue;
            lastDirty_.push_back(c);
            for (int y = c.Top; y < c.Bottom; ++y)
                std::memcpy(presented_.ScanLine(y) + 4 * c.Left, surface.ScanLine(y) + 4 * c.Left,
                    size_t(c.Width()) * 4);
        }
    }
    caret_ = caret;
    if (caret.visible) {
        TCanvas c(&presented_);
        // The inversion goes onto the kept copy only, never onto the program's surface.
        c.InvertRect(caret.rect);
    }
    ++presentCount_;
}

std::unique_ptr<BackendWindow> HeadlessBackend::CreateWindow(
    IWindowEvents* events, const TRect& bounds, const TWindowFlags& flags, const std::string& title)
{
    auto w = std::make_unique<HeadlessWindow>(events, bounds, flags, title);
    windows_.push_back(w.get());
    return w;
}

void HeadlessBackend::Forget(HeadlessWindow* w)
{
    // Every entry for w is removed.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end());
    if (capture_ == w) capture_ = nullptr;
    if (mouseWindow_ == w) mouseWindow_ = nullptr;
    if (keyWindow_ == w) keyWindow_ = nullptr;
    // Queued input for a window that is gone is dropped at delivery.
}

void HeadlessBackend::Raise(HeadlessWindow* w)
{
    auto it = std::find(windows_.begin(), windows_.end(), w);
    if (it == windows_.end()) return;
    windows_.erase(it);
    windows_.push_back(w);
}

void HeadlessBackend::StartTextInput(BackendWindow* window, const TRect& caretRect)
{
    // A null window leaves the key window unchanged but still turns text input on.
    if (window) keyWindow_ = static_cast<HeadlessWindow*>(window);
    textInput_ = true;
    textInputRect_ = caretRect;
}

namespace {
bool Alive(const std::vector<HeadlessWindow*>& list, HeadlessWindow* w)
{
    return w && std::find(list.begin(), list.end(), w) != list.end();
}
TPoint ToClient(HeadlessWindow* w, TPoint screen)
{
    return TPoint{screen.X - w->ClientBounds().Left, screen.Y - w->ClientBounds().Top};
}
}  // namespace

HeadlessWindow* HeadlessBackend::WindowAt(TPoint screen) const
{
    // Stay-on-top windows first, then the others, each topmost first.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
            HeadlessWindow* w = *it;
            // Hit testing uses client bounds only. Hidden and minimized windows are skipped.
            if (w->Visible() && w->State() != wsMinimized && w->Flags().stayOnTop == (pass == 0) &&
                PtInRect(w->ClientBounds(), screen))
                return w;
        }
    return nullptr;
}

HeadlessWindow* HeadlessBackend::MouseTarget(TPoint screen) const
{
    // While a window holds capture, it gets every mouse event wherever the point is.
    return capture_ ? capture_ : WindowAt(screen);
}

bool HeadlessBackend::DispatchEvents()
{
    // Only the events queued when the call starts are run. Events queued by handlers wait for the
    // next call, so one dispatch always ends. The empty check also covers a handler that clears
    // the queue.
    size_t n = queue_.size();
    bool ran = false;
    for (size_t i = 0; i < n && !queue_.empty(); ++i) {
        auto fn = std::move(queue_.front());
        queue_.pop_front();
        fn();
        ran = true;
    }
    return ran;
}

void HeadlessBackend::MouseMove(TPoint screen)
{
    queue_.push_back([this, screen] {
        cursorPos_ = screen;
        HeadlessWindow* w = MouseTarget(screen);
        // The leave notice goes to the previous window only if it still exists.
        if (mouseWindow_ && mouseWindow_ != w && Alive(windows_, mouseWindow_))
            mouseWindow_->Events()->BackendMouseLeft();
        mouseWindow_ = w;
        // A move carries mbLeft in its button field. The buttons actually down are in held_.
        if (w) w->Events()->BackendMouse(miMove, mbLeft, ToClient(w, screen), held_, 0);
    });
}

void HeadlessBackend::MouseButton(TPoint screen, TMouseButton button, bool down)
{
    queue_.push_back([this, screen, button, down] {
        cursorPos_ = screen;
        TShiftState bit = button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
        HeadlessWindow* w = MouseTarget(screen);
        if (down) {
            held_ |= bit;
            // A press raises and activates its window, as a click would on a real system.
            if (w && w != windows_.back()) Raise(w);
            if (w) w->Events()->BackendActivated(true);
            // The activation handler may destroy the window, so it is checked again before the
            // button message goes out.
            if (!Alive(windows_, w)) return;
        } else {
            held_ &= static_cast<TShiftState>(~bit);
        }
        // The state after the change, as the system reports it with the button message.
        if (w)
            w->Events()->BackendMouse(down ? miDown : miUp, button, ToClient(w, screen), held_, 0);
    });
}

void HeadlessBackend::MouseWheel(TPoint screen, int delta)
{
    queue_.push_back([this, screen, delta] {
        HeadlessWindow* w = MouseTarget(screen);
        if (w) w->Events()->BackendMouse(miWheel, mbLeft, ToClient(w, screen), held_, delta);
    });
}

HeadlessWindow* HeadlessBackend::KeyWindow() const
{
    // The key window is used while it exists and is visible. Otherwise the topmost visible,
    // unminimized window takes the key.
    if (Alive(windows_, keyWindow_) && keyWindow_->Visible()) return keyWindow_;
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if ((*it)->Visible() && (*it)->State() != wsMinimized) return *it;
    return nullptr;
}

void HeadlessBackend::Key(uint16_t vk, bool down, bool repeat)
{
    queue_.push_back([this, vk, down, repeat] {
        TShiftState bit = 0;
        // Left and right variants share one bit, so releasing either one clears it even if the
        // other is still down.
        if (vk == VK_SHIFT || vk == VK_LSHIFT || vk == VK_RSHIFT) bit = ssShift;
        if (vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL) bit = ssCtrl;
        if (vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU) bit = ssAlt;
        if (bit) held_ = down ? (held_ | bit) : (held_ & static_cast<TShiftState>(~bit));
        if (HeadlessWindow* w = KeyWindow()) w->Events()->BackendKey(down, vk, held_, repeat);
    });
}

void HeadlessBackend::Text(const std::string& utf8)
{
    queue_.push_back([this, utf8] {
        if (HeadlessWindow* w = KeyWindow()) w->Events()->BackendText(utf8);
    });
}

void HeadlessBackend::Composition(const std::string& utf8, int cursor)
{
    queue_.push_back([this, utf8, cursor] {
        if (HeadlessWindow* w = KeyWindow()) w->Events()->BackendComposition(utf8, cursor);
    });
}

void HeadlessBackend::CloseRequest(HeadlessWindow* window)
{
    queue_.push_back([this, window] {
        if (Alive(windows_, window)) window->Events()->BackendCloseRequest();
    });
}

void HeadlessBackend::Activate(HeadlessWindow* window)
{
    queue_.push_back([this, window] {
        if (!Alive(windows_, window)) return;
        Raise(window);
        window->Events()->BackendActivated(true);
    });
}

void HeadlessBackend::Reset()
{
    // Windows and the screen size are kept. Only input state, the clipboard and the record of
    // beeps are cleared.
    queue_.clear();
    held_ = 0;
    capture_ = nullptr;
    keyWindow_ = nullptr;
    mouseWindow_ = nullptr;
    cursor_ = crDefault;
    textInput_ = false;
    beeps_.clear();
    clipboard_ = TClipboardContents{};
}

HeadlessBackend& UseHeadlessBackend()
{
    // A function-local static gives one backend per process. Each call reinstalls it as the
    // current backend.
    static HeadlessBackend backend;
    gHeadless = &backend;
    SetCurrentBackend(&backend);
    return backend;
}

bool HeadlessBackend::ClipboardHas(TClipboardTarget target)
{
    switch (target) {
    case TClipboardTarget::Text:
        // Empty text counts as no text.
        return clipboard_.text && !clipboard_.text->empty();
    case TClipboardTarget::RichText:
        return clipboard_.richText.has_value();
    case TClipboardTarget::Image:
        return clipboard_.image.has_value();
    }
    return false;
}
