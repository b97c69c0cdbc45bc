/*
 * Connects the program's window layer to SDL: it creates SDL windows, turns SDL events into calls
 * on each window's IWindowEvents, and copies 32-bit bitmaps to the screen through a direct
 * presenter when one exists, or through the window surface otherwise. SdlBackendImpl holds the
 * state that the backend and every SdlWindow share: windows by SDL id, the captured window, cursor
 * caches, the display descriptor and the X selection, which opens on first use. The loop calls
 * Wait to sleep on its own descriptors plus the display and selection, HasPendingEvents to pump,
 * and DispatchEvents to drain the queue through Translate; TakeStopRequests pulls out only the
 * events that end the program. Init must succeed first, since the ready flag turns most methods
 * into no-ops. The clipboard goes through the X selection on the x11 driver and through SDL's text
 * clipboard otherwise.
 */
#include "platform/backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/backend/sdl/SdlDisplay.h"
#include "platform/backend/sdl/SdlSound.h"
#include "platform/backend/sdl/XSelection.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/loop/StopRequest.h"
#include "platform/ui/Forms.h"

// Returns a Windows-style virtual key, or 0 when there is none, and Translate then drops the key.
// The keycode is tried first for ASCII letters and digits, then the scancode, so a layout whose
// keycode is not Latin still yields the key's position, then the named keys.
uint16_t SdlKeyToVirtualKey(int32_t key, int32_t scan)
{
    // Lowercase keycodes become the uppercase virtual key: 'q' gives 'Q'.
    if (key >= 'a' && key <= 'z') return static_cast<uint16_t>(key - 'a' + 'A');
    if (key >= '0' && key <= '9') return static_cast<uint16_t>(key);
    // Letters of other layouts: the key's place on the keyboard, as Windows reports it.
    if (scan >= SDL_SCANCODE_A && scan <= SDL_SCANCODE_Z)
        return static_cast<uint16_t>('A' + scan - SDL_SCANCODE_A);
    // This range covers 1 to 9 only; the scancode for 0 is matched on its own on the next line.
    if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_9)
        return static_cast<uint16_t>('1' + scan - SDL_SCANCODE_1);
    if (scan == SDL_SCANCODE_0) return '0';
    // F1 to F12 are consecutive on both sides: SDLK_F5 gives VK_F1 + 4.
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint16_t>(VK_F1 + (key - SDLK_F1));
    // Keypad 1 to 9 map to VK_NUMPAD1 to VK_NUMPAD9, so KP_3 gives VK_NUMPAD0 + 3; keypad 0 lies
    // outside this range and is matched in the switch.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<uint16_t>(VK_NUMPAD0 + 1 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_LGUI:
        return VK_LWIN;
    case SDLK_RGUI:
        return VK_RWIN;
    case SDLK_APPLICATION:
        return VK_APPS;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        break;
    }
    // Language keys carry no usable keycode and are matched by scancode; any other key gives 0.
    switch (scan) {
    case SDL_SCANCODE_LANG1:
        return VK_HANGUL;
    case SDL_SCANCODE_LANG2:
        return VK_HANJA;
    default:
        return 0;
    }
}

namespace {

// Reads the modifier and button state that SDL holds at the moment of the call. It is not taken
// from the event being translated.
TShiftState ShiftNow()
{
    TShiftState s = 0;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) s |= ssShift;
    if (mod & KMOD_CTRL) s |= ssCtrl;
    if (mod & KMOD_ALT) s |= ssAlt;
    Uint32 b = SDL_GetMouseState(nullptr, nullptr);
    if (b & SDL_BUTTON_LMASK) s |= ssLeft;
    if (b & SDL_BUTTON_RMASK) s |= ssRight;
    if (b & SDL_BUTTON_MMASK) s |= ssMiddle;
    return s;
}

// Only left, right and middle map; other buttons return false, and Translate ignores them.
bool ToButton(uint8_t sdl, TMouseButton& out)
{
    switch (sdl) {
    case SDL_BUTTON_LEFT:
        out = mbLeft;
        return true;
    case SDL_BUTTON_RIGHT:
        out = mbRight;
        return true;
    case SDL_BUTTON_MIDDLE:
        out = mbMiddle;
        return true;
    default:
        return false;
    }
}

// Every window starts hidden and appears only through SetVisible; a tool window is also kept off
// the taskbar.
Uint32 WindowFlagsFor(const TWindowFlags& f)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (f.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (f.stayOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (f.toolWindow) flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY;
    return flags;
}

}  // namespace

// Wraps one SDL_Window. CreateWindow enters it in owner_->windows under its SDL id, and the
// destructor removes it, so Translate can find it only while it lives.
class SdlWindow final : public BackendWindow {
public:
    SdlWindow(SdlBackendImpl* owner, IWindowEvents* events, SDL_Window* w)
        : owner_(owner), events_(events), w_(w)
    { }
    ~SdlWindow() override;
    // The position is remembered before the move so that the MOVED event SDL sends back is
    // recognised as an echo. A zero or negative width or height becomes 1.
    void SetBounds(const TRect& r) override
    {
        Remember(TPoint{r.Left, r.Top});
        SDL_SetWindowPosition(w_, r.Left, r.Top);
        SDL_SetWindowSize(w_, std::max(1, r.Width()), std::max(1, r.Height()));
    }
    void SetVisible(bool visible) override
    {
        if (visible)
            SDL_ShowWindow(w_);
        else
            SDL_HideWindow(w_);
    }
    void SetTitle(const std::string& title) override { SDL_SetWindowTitle(w_, title.c_str()); }
    // Changes only the border and the always-on-top setting; the tool-window setting is applied at
    // creation through WindowFlagsFor.
    void SetFlags(const TWindowFlags& f) override
    {
        SDL_SetWindowBordered(w_, f.borderless ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowAlwaysOnTop(w_, f.stayOnTop ? SDL_TRUE : SDL_FALSE);
    }
    void SetState(TWindowState s) override
    {
        switch (s) {
        case wsMinimized:
            SDL_MinimizeWindow(w_);
            break;
        case wsMaximized:
            SDL_MaximizeWindow(w_);
            break;
        case wsNormal:
            SDL_RestoreWindow(w_);
            break;
        }
    }
    void Raise() override
    {
        SDL_RaiseWindow(w_);
        // A window manager gives a raised window the keyboard; without one it is ours to do.
        if (SdlWithoutWindowManager(w_)) SDL_SetWindowInputFocus(w_);
    }
    void Present(const TBitmap& surface, const std::vector<TRect>& dirty,
        const TCaretOverlay& caret) override;

    // A move we asked for comes back as an event; those echoes are not moves by the user.
    bool IsEcho(TPoint p)
    {
        // The first match and every older request are dropped: with asked_ = [A, B, C], an event
        // at B leaves [C] and returns true.
        auto it = std::find(asked_.begin(), asked_.end(), p);
        if (it == asked_.end()) return false;
        asked_.erase(asked_.begin(), it + 1);
        return true;
    }
    IWindowEvents* Events() const { return events_; }
    SDL_Window* Sdl() const { return w_; }
    // The bitmap most recently presented, set by both present paths; it is not owned.
    const TBitmap* last = nullptr;

private:
    // Keeps at most 16 requests, dropping the oldest, so requests that get no event do not pile
    // up.
    void Remember(TPoint p)
    {
        asked_.push_back(p);
        if (asked_.size() > 16) asked_.pop_front();
    }
    SdlBackendImpl* owner_;
    IWindowEvents* events_;
    SDL_Window* w_;
    std::deque<TPoint> asked_;
    // The caret as the last present drew it, so the next present can restore those pixels from the
    // bitmap.
    TCaretOverlay shownCaret_{};
    std::unique_ptr<TDirectPresenter> direct_;
    // Set on the first direct present, so that a null presenter is not asked for again.
    bool directAsked_ = false;
    bool PresentDirect(const TBitmap& bitmap, const std::vector<TRect>& dirty,
        const TCaretOverlay& caret);
};

// State shared by SdlBackend and all its SdlWindows; the windows reach it through their owner_
// pointer.
class SdlBackendImpl {
public:
    bool ready = false;
    // The display connection's descriptor: -1 for a driver without one, -2 until a
    // window exists to ask for it.
    int displayFd = -2;
    std::vector<pollfd> waitFds;  // kept so that a wait does not allocate
    // The last wait pumped, then slept without the display becoming readable: until
    // something calls SDL again there is nothing new to pump.
    bool quiet = false;

    // The typed clipboard, opened on first use when SDL runs on X.
    std::unique_ptr<TXSelection> selection;
    // Set only once the video subsystem is ready, so a call before Init does not stop a later
    // attempt.
    bool selectionAsked = false;
    // Opens the X selection once, and only when the current video driver is "x11". Otherwise it
    // stays null and every clipboard call falls back to SDL.
    TXSelection* Selection()
    {
        if (!selectionAsked && ready) {
            selectionAsked = true;
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver && std::strcmp(driver, "x11") == 0) selection = TXSelection::Open();
        }
        return selection.get();
    }

    // Stays -2 and is asked again while no window exists; once the first window has answered, the
    // result is cached.
    int DisplayFd()
    {
        if (displayFd != -2 || windows.empty()) return displayFd;
        displayFd = SdlDisplayDescriptor(windows.begin()->second->Sdl());
        return displayFd;
    }
    // Windows by SDL window id. The pointers are not owned: the caller of CreateWindow owns each
    // SdlWindow.
    std::map<Uint32, SdlWindow*> windows;
    // While set, mouse motion and button events go to this window whatever window SDL names.
    SdlWindow* capture = nullptr;
    std::map<int, SDL_Cursor*> cursors;       // system cursors by SDL id
    std::map<int, SDL_Cursor*> imageCursors;  // resource cursors by our id (null: none)
    TCursorImageProvider provider;
    TCursor cursor = crDefault;

    // Results are cached by id, null included, so a cursor that failed to load is not built again.
    // The pixel at the image's bottom-left is taken as the transparent color; every other pixel
    // becomes fully opaque.
    SDL_Cursor* ResourceCursor(TCursor id)
    {
        auto it = imageCursors.find(id);
        if (it != imageCursors.end()) return it->second;
        SDL_Cursor* made = nullptr;
        std::string name = Screen()->CursorResource(id);
        TBitmap image;
        TPoint hot{};
        if (provider && !name.empty() && provider(name, image, hot) && image.Width() > 0 &&
            image.Height() > 0) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
                0, image.Width(), image.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
            if (s) {
                COLORREF clear = image.GetPixel(0, image.Height() - 1);
                for (int y = 0; y < image.Height(); ++y) {
                    auto* row = reinterpret_cast<uint32_t*>(
                        static_cast<uint8_t*>(s->pixels) + y * s->pitch);
                    for (int x = 0; x < image.Width(); ++x) {
                        COLORREF c = image.GetPixel(x, y);
                        // A pixel equal to the clear color gets alpha 0; red 0x12, green 0x34 and
                        // blue 0x56 become 0xFF123456.
                        row[x] = c == clear ? 0u
                                            : 0xFF000000u | (uint32_t(GetRValue(c)) << 16) |
                                (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
                    }
                }
                // The hot spot is clamped into the image: (40, -3) on a 32x32 image becomes (31,
                // 0).
                made = SDL_CreateColorCursor(s, std::clamp(hot.X, 0, image.Width() - 1),
                    std::clamp(hot.Y, 0, image.Height() - 1));
                SDL_FreeSurface(s);
            }
        }
        imageCursors[id] = made;
        return made;
    }

    // Null for ids of windows not made here or already destroyed; events for them are dropped.
    SdlWindow* Find(Uint32 id)
    {
        auto it = windows.find(id);
        return it == windows.end() ? nullptr : it->second;
    }

    // Routes one SDL event to the IWindowEvents of the window it concerns; events for unknown
    // windows and unlisted event types are dropped.
    void Translate(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_WINDOWEVENT: {
            SdlWindow* w = Find(e.window.windowID);
            if (!w) return;
            IWindowEvents* ev = w->Events();
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                ev->BackendCloseRequest();
                break;
            case SDL_WINDOWEVENT_MOVED: {
                TPoint p{e.window.data1, e.window.data2};
                // Moves caused by SetBounds are swallowed here, so the window hears only moves it
                // did not ask for.
                if (!w->IsEcho(p)) ev->BackendMoved(p);
                break;
            }
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                ev->BackendResized(e.window.data1, e.window.data2);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                ev->BackendActivated(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                ev->BackendActivated(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                ev->BackendStateChanged(wsMinimized);
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                ev->BackendStateChanged(wsMaximized);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                ev->BackendStateChanged(wsNormal);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                ev->BackendExposed();
                break;
            case SDL_WINDOWEVENT_LEAVE:
                ev->BackendMouseLeft();
                break;
            default:
                break;
            }
            return;
        }
        case SDL_MOUSEMOTION: {
            // A captured pointer reports to the captured window even when it is over another
            // window or outside all of them.
            SdlWindow* w = capture ? capture : Find(e.motion.windowID);
            if (!w) return;
            TPoint p = Client(w, e.motion.windowID, e.motion.x, e.motion.y);
            w->Events()->BackendMouse(miMove, mbLeft, p, ShiftNow(), 0);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            SdlWindow* w = capture ? capture : Find(e.button.windowID);
            TMouseButton b;
            if (!w || !ToButton(e.button.button, b)) return;
            TPoint p = Client(w, e.button.windowID, e.button.x, e.button.y);
            w->Events()->BackendMouse(
                e.type == SDL_MOUSEBUTTONDOWN ? miDown : miUp, b, p, ShiftNow(), 0);
            return;
        }
        // The wheel is not redirected by capture, and its position is the current mouse state
        // rather than the event's. A purely horizontal scroll (y == 0) is ignored.
        case SDL_MOUSEWHEEL: {
            SdlWindow* w = Find(e.wheel.windowID);
            if (!w || e.wheel.y == 0) return;
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            // A flipped direction reports inverted values, and negating them restores the usual
            // sign; one notch is 120, so y == 2 sends 240.
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            w->Events()->BackendMouse(miWheel, mbLeft, TPoint{x, y}, ShiftNow(), notches * 120);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SdlWindow* w = Find(e.key.windowID);
            if (!w) return;
            // Keys without a virtual key are dropped; repeat is passed on so auto-repeat can be
            // told apart from a fresh press.
            uint16_t vk = SdlKeyToVirtualKey(e.key.keysym.sym, e.key.keysym.scancode);
            if (!vk) return;
            w->Events()->BackendKey(e.type == SDL_KEYDOWN, vk, ShiftNow(), e.key.repeat != 0);
            return;
        }
        case SDL_TEXTINPUT: {
            SdlWindow* w = Find(e.text.windowID);
            if (w) w->Events()->BackendText(e.text.text);
            return;
        }
        case SDL_TEXTEDITING: {
            SdlWindow* w = Find(e.edit.windowID);
            // The text being composed in the input method, with its cursor position.
            if (w) w->Events()->BackendComposition(e.edit.text, e.edit.start);
            return;
        }
        case SDL_QUIT:
            RequestStop();
            return;
        default:
            return;
        }
    }

    // Event coordinates are relative to the window SDL names; a captured pointer may be
    // reported against another of our windows.
    TPoint Client(SdlWindow* target, Uint32 fromId, int x, int y)
    {
        if (SDL_GetWindowID(target->Sdl()) == fromId) return TPoint{x, y};
        SdlWindow* from = Find(fromId);
        if (!from) {
            int gx = 0, gy = 0, wx = 0, wy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            SDL_GetWindowPosition(target->Sdl(), &wx, &wy);
            return TPoint{gx - wx, gy - wy};
        }
        int fx = 0, fy = 0, tx = 0, ty = 0;
        SDL_GetWindowPosition(from->Sdl(), &fx, &fy);
        SDL_GetWindowPosition(target->Sdl(), &tx, &ty);
        return TPoint{x + fx - tx, y + fy - ty};
    }
};

// The id is removed first so later events for it are dropped; capture is released if this window
// held it; the presenter made for this window goes before the window itself.
SdlWindow::~SdlWindow()
{
    owner_->windows.erase(SDL_GetWindowID(w_));
    if (owner_->capture == this) {
        owner_->capture = nullptr;
        SDL_CaptureMouse(SDL_FALSE);
    }
    direct_.reset();
    SDL_DestroyWindow(w_);
}

// Returns false whenever the direct path cannot be used, and Present then draws through the window
// surface. The bitmap's rows must lie one after another in memory at Stride apart, because the
// presenter is given only the top row and the stride.
bool SdlWindow::PresentDirect(
    const TBitmap& bitmap, const std::vector<TRect>& dirty, const TCaretOverlay& caret)
{
    if (!directAsked_) {
        directAsked_ = true;
        direct_ = TDirectPresenter::For(w_);
    }
    if (!direct_ || bitmap.Width() <= 0 || bitmap.Height() <= 0) return false;
    const uint8_t* top = bitmap.ScanLine(0);
    // Checks that row 1 directly follows row 0; a bitmap stored bottom-up or with gaps between
    // rows fails this test.
    if (bitmap.Height() > 1 && bitmap.ScanLine(1) != top + bitmap.Stride()) return false;
    const TDirectPixels pixels{top, bitmap.Stride(), bitmap.Width(), bitmap.Height()};
    for (const TRect& r : dirty) direct_->Put(pixels, r.Left, r.Top, r.Width(), r.Height());
    // The caret's old place is shown again from the surface; its new place is inverted.
    if (shownCaret_.visible) {
        const TRect& r = shownCaret_.rect;
        direct_->Put(pixels, r.Left, r.Top, r.Width(), r.Height());
    }
    if (caret.visible) {
        const TRect& r = caret.rect;
        direct_->PutInverted(pixels, r.Left, r.Top, r.Width(), r.Height());
    }
    // The caret is remembered only after the flush, so the next call restores exactly what this
    // one inverted.
    direct_->Flush();
    shownCaret_ = caret;
    last = &bitmap;
    return true;
}

// Only 32-bit bitmaps are shown; others are ignored. The fallback copies the dirty rectangles plus
// the old and new caret rectangles from the bitmap into the window surface, inverts the caret, and
// updates only the rectangles it touched.
void SdlWindow::Present(
    const TBitmap& bitmap, const std::vector<TRect>& dirty, const TCaretOverlay& caret)
{
    if (bitmap.BitsPerPixel() != 32) return;
    if (PresentDirect(bitmap, dirty, caret)) return;
    SDL_Surface* s = SDL_GetWindowSurface(w_);
    if (!s) return;
    std::vector<TRect> rects = dirty;
    // The caret's old place is shown again from the surface; its new place is inverted.
    if (shownCaret_.visible) rects.push_back(shownCaret_.rect);
    if (caret.visible) rects.push_back(caret.rect);
    // Clips to the smaller of bitmap and surface, so a window whose size differs from the bitmap
    // is never read or written out of range.
    TRect all{0, 0, std::min(bitmap.Width(), s->w), std::min(bitmap.Height(), s->h)};
    std::vector<SDL_Rect> out;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (TRect r : rects) {
        TRect c;
        if (!IntersectRect(c, r, all)) continue;
        for (int y = c.Top; y < c.Bottom; ++y) {
            const uint8_t* src = bitmap.ScanLine(y) + c.Left * 4;
            uint8_t* dst =
                static_cast<uint8_t*>(s->pixels) + y * s->pitch + c.Left * s->format->BytesPerPixel;
            // Each row is converted from ARGB8888 to the surface's own pixel format, one row per
            // call.
            SDL_ConvertPixels(c.Width(), 1, SDL_PIXELFORMAT_ARGB8888, src, c.Width() * 4,
                s->format->format, dst, s->pitch);
        }
        out.push_back(SDL_Rect{c.Left, c.Top, c.Width(), c.Height()});
    }
    TRect cr;
    // The new caret rectangle was copied fresh above, so its pixels are inverted exactly once. XOR
    // with the color masks flips red, green and blue and leaves the other bits; this runs only on
    // 4-byte surfaces.
    if (caret.visible && IntersectRect(cr, caret.rect, all) && s->format->BytesPerPixel == 4) {
        for (int y = cr.Top; y < cr.Bottom; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = cr.Left; x < cr.Right; ++x)
                row[x] ^= (s->format->Rmask | s->format->Gmask | s->format->Bmask);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    shownCaret_ = caret;
    if (!out.empty()) SDL_UpdateWindowSurfaceRects(w_, out.data(), static_cast<int>(out.size()));
    last = &bitmap;
}

// ============ SdlBackend ============

SdlBackend::SdlBackend() : impl_(std::make_unique<SdlBackendImpl>()) { }

// Frees every cached cursor, then shuts SDL's video only if Init succeeded.
SdlBackend::~SdlBackend()
{
    for (auto& [id, c] : impl_->cursors) SDL_FreeCursor(c);
    for (auto& [id, c] : impl_->imageCursors)
        if (c) SDL_FreeCursor(c);
    if (impl_->ready) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Calling it again after success does nothing. The hints are set before SDL_InitSubSystem because
// they are read while the subsystem starts.
bool SdlBackend::Init(std::string* error)
{
    if (impl_->ready) return true;
    // X input methods (and so text beyond Latin-1) need a character-set locale.
    const char* ctype = std::setlocale(LC_CTYPE, "");
    // Only an unset, "C" or "POSIX" character locale is replaced; any locale the user chose is
    // kept.
    if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A window's close button goes to that window's own close path; the quit event then
    // means only a request to end from outside (a signal, the session's logout).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Our surfaces are drawn in memory: the window system's own image transfer shows them
    // without a GL context, whose worker threads would wake on every present.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // Text input stays off until StartTextInput asks for it, so the input method is active only
    // while an edit has focus.
    SDL_StopTextInput();
    impl_->ready = true;
    return true;
}

// Throws when SDL cannot create the window. The returned object owns the SDL window, while the
// backend keeps only a raw pointer in its map.
std::unique_ptr<BackendWindow> SdlBackend::CreateWindow(
    IWindowEvents* events, const TRect& r, const TWindowFlags& flags, const std::string& title)
{
    SDL_Window* w = SDL_CreateWindow(title.c_str(), r.Left, r.Top, std::max(1, r.Width()),
        std::max(1, r.Height()), WindowFlagsFor(flags));
    if (!w) throw EInvalidOperation(std::string("Cannot create a window: ") + SDL_GetError());
    auto win = std::make_unique<SdlWindow>(impl_.get(), events, w);
    impl_->windows[SDL_GetWindowID(w)] = win.get();
    return win;
}

// Uses display 0 only; if SDL cannot give its bounds, the result is 1024x768.
TSize SdlBackend::ScreenSize()
{
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(0, &r) != 0) return TSize{1024, 768};
    return TSize{r.w, r.h};
}

TRect SdlBackend::WorkArea()
{
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return Backend::WorkArea();
    // SDL gives origin and size; the rectangle wants right and bottom: x 0, y 30, w 1920, h 1050
    // gives {0, 30, 1920, 1080}.
    return TRect{r.x, r.y, r.x + r.w, r.y + r.h};
}

// Passing null sets no window and turns SDL's capture off, the same as ReleaseCapture.
void SdlBackend::SetCapture(BackendWindow* window)
{
    impl_->capture = static_cast<SdlWindow*>(window);
    SDL_CaptureMouse(window ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::ReleaseCapture()
{
    impl_->capture = nullptr;
    SDL_CaptureMouse(SDL_FALSE);
}

// The same id twice in a row does nothing. crNone hides the pointer, and positive ids first try a
// resource cursor from the provider. Anything else maps to an SDL system cursor, each created once
// and cached by SDL id.
void SdlBackend::SetCursorShape(TCursor cursor)
{
    if (cursor == impl_->cursor) return;
    impl_->cursor = cursor;
    if (cursor == crNone) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    if (cursor > 0) {
        if (SDL_Cursor* c = impl_->ResourceCursor(cursor)) {
            SDL_SetCursor(c);
            return;
        }
    }
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (cursor) {
    case crIBeam:
        id = SDL_SYSTEM_CURSOR_IBEAM;
        break;
    case crCross:
        id = SDL_SYSTEM_CURSOR_CROSSHAIR;
        break;
    case crHandPoint:
        id = SDL_SYSTEM_CURSOR_HAND;
        break;
    case crHSplit:
    case crSizeWE:
        id = SDL_SYSTEM_CURSOR_SIZEWE;
        break;
    case crVSplit:
    case crSizeNS:
        id = SDL_SYSTEM_CURSOR_SIZENS;
        break;
    case crSizeNWSE:
        id = SDL_SYSTEM_CURSOR_SIZENWSE;
        break;
    case crSizeNESW:
        id = SDL_SYSTEM_CURSOR_SIZENESW;
        break;
    case crSizeAll:
        id = SDL_SYSTEM_CURSOR_SIZEALL;
        break;
    case crHourGlass:
    case crSQLWait:
        id = SDL_SYSTEM_CURSOR_WAIT;
        break;
    case crAppStart:
        id = SDL_SYSTEM_CURSOR_WAITARROW;
        break;
    case crNoDrop:
    case crNo:
        id = SDL_SYSTEM_CURSOR_NO;
        break;
    case crDrag:
    case crMultiDrag:
        id = SDL_SYSTEM_CURSOR_HAND;
        break;
    default:
        id = SDL_SYSTEM_CURSOR_ARROW;
        break;
    }
    // A reference into the map, so a created cursor is stored there; if creation fails the entry
    // stays null and is tried again next time.
    SDL_Cursor*& c = impl_->cursors[id];
    if (!c) c = SDL_CreateSystemCursor(id);
    if (c) SDL_SetCursor(c);
}

// The rectangle tells the input method where to place its candidate window, with at least 1x1
// size; the rectangle is updated on every call, but input is started only if it is off.
void SdlBackend::StartTextInput(BackendWindow*, const TRect& caretRect)
{
    SDL_Rect r{caretRect.Left, caretRect.Top, std::max(1, caretRect.Width()),
        std::max(1, caretRect.Height())};
    SDL_SetTextInputRect(&r);
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}

void SdlBackend::StopTextInput() { SDL_StopTextInput(); }

// While we own the selection, our own contents are returned without going through SDL.
std::string SdlBackend::ClipboardText()
{
    if (TXSelection* x = impl_->Selection()) {
        // Ours is answered here: SDL would ask the server, which would ask us.
        if (const TClipboardContents* own = x->Owned()) return own->text.value_or(std::string());
    }
    char* t = SDL_GetClipboardText();
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
}

void SdlBackend::SetClipboardText(const std::string& utf8)
{
    TClipboardContents contents;
    contents.text = utf8;
    SetClipboard(contents);
}

// When X takes the offer, every format is kept; otherwise only the text reaches SDL's clipboard.
void SdlBackend::SetClipboard(const TClipboardContents& contents)
{
    if (TXSelection* x = impl_->Selection(); x && x->Offer(contents)) return;
    SDL_SetClipboardText(contents.text.value_or(std::string()).c_str());
}

// Our own contents are answered from memory, and empty text counts as none. Otherwise text is
// asked of SDL, and rich text or images of the X selection's offered targets; without X they are
// never reported.
bool SdlBackend::ClipboardHas(TClipboardTarget target)
{
    TXSelection* x = impl_->Selection();
    if (const TClipboardContents* own = x ? x->Owned() : nullptr) {
        switch (target) {
        case TClipboardTarget::Text:
            return own->text && !own->text->empty();
        case TClipboardTarget::RichText:
            return own->richText.has_value();
        case TClipboardTarget::Image:
            return own->image.has_value();
        }
        return false;
    }
    if (target == TClipboardTarget::Text) return SDL_HasClipboardText() == SDL_TRUE;
    if (!x) return false;
    const std::vector<std::string> offered = x->Targets();
    const auto& wanted = target == TClipboardTarget::RichText ? XRichTextTargets() : XImageTargets();
    return std::any_of(wanted.begin(), wanted.end(), [&](const std::string& t) {
        return std::find(offered.begin(), offered.end(), t) != offered.end();
    });
}

// Needs the X selection; our own rich text is returned directly, another program's is read through
// the rich-text targets.
std::optional<std::string> SdlBackend::ClipboardRichText()
{
    TXSelection* x = impl_->Selection();
    if (!x) return std::nullopt;
    if (const TClipboardContents* own = x->Owned()) return own->richText;
    return x->Read(XRichTextTargets());
}

// Needs the X selection. For another program's image, PNG is tried before BMP, and any exception
// while reading or decoding yields no image.
std::optional<TBitmap> SdlBackend::ClipboardImage()
{
    TXSelection* x = impl_->Selection();
    if (!x) return std::nullopt;
    if (const TClipboardContents* own = x->Owned()) return own->image;
    const std::vector<std::string> offered = x->Targets();
    auto has = [&](const char* t) {
        return std::find(offered.begin(), offered.end(), t) != offered.end();
    };
    // Another program's picture: a malformed one is no picture.
    try {
        if (has("image/png")) {
            std::optional<std::string> png = x->Read({"image/png"});
            if (png)
                return DecodePng(std::span<const uint8_t>(
                    reinterpret_cast<const uint8_t*>(png->data()), png->size()));
        }
        if (has("image/bmp")) {
            std::optional<std::string> bmp = x->Read({"image/bmp"});
            if (bmp) {
                TStringStream stream(*bmp);
                TBitmap image;
                image.LoadFromStream(stream);
                return image;
            }
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Does nothing when no sound output is set.
void SdlBackend::Beep(uint32_t kind)
{
    if (auto out = GetSoundOutput()) out->Beep(kind);
}

// Cursors built through the old provider are freed and forgotten, and the remembered shape is
// reset so that the same-shape check in SetCursorShape does not skip the next call.
void SdlBackend::SetCursorImageProvider(TCursorImageProvider provider)
{
    impl_->provider = std::move(provider);
    for (auto& [id, c] : impl_->imageCursors)
        if (c) SDL_FreeCursor(c);
    impl_->imageCursors.clear();
    impl_->cursor = crDefault;
}

TPoint SdlBackend::CursorPos()
{
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return TPoint{x, y};
}

// One pump is skipped right after a quiet wait; quiet is cleared here, so the following call pumps
// again.
bool SdlBackend::HasPendingEvents()
{
    if (!impl_->ready) return false;
    // Each pump reads the display connection a few times: the loop asks right after a
    // quiet wait, and that answer is known.
    if (!impl_->quiet) SDL_PumpEvents();
    impl_->quiet = false;
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

// Serves pending selection requests first, then drains SDL's queue through Translate; the result
// tells whether any SDL event was handled.
bool SdlBackend::DispatchEvents()
{
    if (!impl_->ready) return false;
    if (impl_->selection) impl_->selection->Pump();
    bool any = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        any = true;
        impl_->Translate(e);
    }
    return any;
}

// -1 before Init; otherwise the display descriptor, or -2 while no window exists.
int SdlBackend::BlockedWaitFd() { return impl_->ready ? impl_->DisplayFd() : -1; }

// SDL_QUIT, and any close of a window whose close ends the program, are removed and each posts a
// stop request. Every other event stays queued for DispatchEvents.
void SdlBackend::TakeStopRequests()
{
    if (!impl_->ready) return;
    SDL_PumpEvents();
    impl_->quiet = false;
    // Only these events leave the queue; the rest wait for the loop. A filter that
    // returns 0 drops the event.
    SDL_FilterEvents(
        [](void* user, SDL_Event* e) -> int {
            bool ends = e->type == SDL_QUIT;
            if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_CLOSE) {
                SdlWindow* w = static_cast<SdlBackendImpl*>(user)->Find(e->window.windowID);
                ends = w && w->Events()->BackendCloseEndsProgram();
            }
            if (!ends) return 1;
            PostStopRequest();
            return 0;
        },
        impl_.get());
}

// Returns how many of the caller's descriptors became ready, copying their revents back. Readiness
// of the display or the selection alone returns 0, and a wait interrupted by a signal also returns
// 0.
int SdlBackend::Wait(pollfd* fds, size_t count, int timeoutMs)
{
    if (!impl_->ready) return Backend::Wait(fds, count, timeoutMs);
    // Pumping (in HasPendingEvents) also empties what the display connection has already
    // read, so nothing waits unseen in its queue while we sleep on its descriptor.
    impl_->quiet = false;
    // Events already queued mean no sleep: the caller's descriptors are only checked without
    // waiting.
    if (HasPendingEvents()) return count ? std::max(poll(fds, count, 0), 0) : 0;
    std::vector<pollfd>& all = impl_->waitFds;
    all.assign(fds, fds + count);
    // Other programs' requests for what we put on the clipboard wake us too.
    TXSelection* selection = impl_->selection.get();
    if (selection) {
        selection->Pump();
        // The selection's entry sits at index count, directly after the caller's descriptors; the
        // check after poll relies on that.
        all.push_back(pollfd{selection->Descriptor(), POLLIN, 0});
    }
    const int display = impl_->DisplayFd();
    int slice = timeoutMs;
    if (display >= 0)
        all.push_back(pollfd{display, POLLIN, 0});
    else if (!impl_->windows.empty() && (timeoutMs < 0 || timeoutMs > kPumpIntervalMs))
        slice = kPumpIntervalMs;  // a video driver without a descriptor is pumped instead
    // A zero timeout stays zero. Example: timeoutMs -1 with a driver that has no descriptor and at
    // least one window sleeps only kPumpIntervalMs, so the loop comes back to pump.
    const int woke = poll(all.data(), all.size(), timeoutMs == 0 ? 0 : slice);
    if (woke < 0) return 0;  // a signal
    // The display, when it has a descriptor, is the last entry; if it stayed unreadable, the next
    // HasPendingEvents may skip its pump.
    impl_->quiet = display >= 0 && all.back().revents == 0;
    if (selection && all[count].revents) selection->Pump();
    if (woke == 0) return 0;
    int n = 0;
    for (size_t i = 0; i < count; ++i) {
        fds[i].revents = all[i].revents;
        n += fds[i].revents != 0;
    }
    // Readiness of the display alone returns 0: the loop then pumps and dispatches.
    return n;
}

// Makes the backend once and reuses it; if Init fails the object is deleted and nullptr returned,
// so a later call tries again. Every successful call makes it the current backend.
SdlBackend* UseSdlBackend(std::string* error)
{
    static SdlBackend* backend = nullptr;
    if (!backend) {
        auto* b = new SdlBackend();
        if (!b->Init(error)) {
            delete b;
            return nullptr;
        }
        backend = b;  // lives for the program: windows may outlive any owner we could name
        SetSoundOutput(std::make_shared<SdlSoundOutput>());
    }
    SetCurrentBackend(backend);
    return backend;
}
