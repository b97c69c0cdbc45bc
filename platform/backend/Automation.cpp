/*
 * Turns test calls into queued headless input and runs the main event loop to deliver it, so the
 * program's handlers have run by the time each action returns. The constructor installs two
 * process-wide hooks. One gives each modal form to the next queued WhenModal action. The other
 * answers message boxes from a queue. The destructor removes both. Lookups match a form by Name,
 * then by class name, and then follow owned components along a dot-separated path. Failures that
 * do not throw, such as unexpected dialogs, missing controls or invisible targets, are added to
 * problems_ instead of stopping the test.
 */
#include "platform/backend/Automation.h"

#include <exception>
#include <sstream>

#include "platform/core/TextCodec.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/UiInternal.h"

namespace {

// Empty segments are dropped, so "A..B." gives {"A", "B"} and an empty path gives no parts.
std::vector<std::string> Split(const std::string& path)
{
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '.'))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// A component owned directly by owner wins first. Otherwise each owned component's subtree is
// searched in order, depth first, so when a name repeats at several depths the first one found
// this way is returned.
TComponent* FindOwned(TComponent* owner, const std::string& name)
{
    if (TComponent* c = owner->FindComponent(name)) return c;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (TComponent* c = FindOwned(owner->Components(i), name)) return c;
    return nullptr;
}

}  // namespace

// backend_ binds to the single headless backend of the process, and UseHeadlessBackend also makes
// it the current backend, so constructing a TAutomation switches the program to headless.
TAutomation::TAutomation() : backend_(UseHeadlessBackend())
{
    // Runs as each modal loop starts. One queued action is used per modal form, in the order
    // WhenModal received them.
    SetModalStartHook([this](TCustomForm* form) {
        if (!modalActions_.empty()) {
            // The action is popped before it runs, so a nested modal form it opens re-enters this
            // hook and gets the following action.
            auto action = std::move(modalActions_.front());
            modalActions_.pop_front();
            try {
                action(form);
            } catch (const std::exception& e) {
                // The dialog stays open: the watchdog below cancels it, as for any action
                // that leaves it so.
                problems_.push_back(std::string("the action for a modal form threw: ") + e.what());
            }
            // An action that leaves its dialog open would hold the test for ever (a blinking
            // caret keeps even virtual time running): give it a while, then cancel it.
            auto still = [form] {
                // The form pointer is compared against the screen's list before IsModal or
                // ModalResult is read, so a form that is gone by now counts as closed.
                TScreen* screen = Screen();
                for (int i = 0; i < screen->FormCount(); ++i)
                    if (screen->Forms(i) == form)
                        return form->IsModal() && form->ModalResult() == mrNone;
                return false;
            };
            if (still()) {
                // The timer id is kept in a shared_ptr because the callback must remove its own
                // timer, and the id is only known after AddTimer returns.
                auto timer = std::make_shared<int>(0);
                *timer = EventLoop::Main().AddTimer(kModalWatchdogMs, [this, form, still, timer] {
                    // The timer is removed on its first firing, so the watchdog acts at most once.
                    EventLoop::Main().RemoveTimer(*timer);
                    // A dialog that closed within the watchdog period is not reported.
                    if (!still()) return;
                    problems_.push_back("modal form " +
                        (form->Name().empty() ? form->ClassName() : form->Name()) +
                        " still open after its action");
                    // Cancelling ends the modal loop, so the call that opened the dialog can
                    // return.
                    form->SetModalResult(mrCancel);
                });
            }
            return;
        }
        // No action was queued for this form, so it is reported and cancelled at once.
        problems_.push_back(
            "unexpected modal form " + (form->Name().empty() ? form->ClassName() : form->Name()));
        form->SetModalResult(mrCancel);
    });
    Application()->SetMessageBoxHandler(
        [this](const std::string& text, const std::string& caption, uint32_t flags) {
            // Every box is logged, answered or not.
            messageBoxes_.push_back(text);
            if (answers_.empty()) {
                problems_.push_back("unanswered message box: " + text);
                (void)caption;
                // The low four bits of flags select the button set. An OK-only box answers IDOK,
                // and any other set answers IDCANCEL.
                return (flags & 0xF) == MB_OK ? static_cast<int>(IDOK) : static_cast<int>(IDCANCEL);
            }
            // Answers are used in the order they were given, one per box.
            int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
}

TAutomation::~TAutomation()
{
    // Both hooks capture this, so they must be removed before the object is destroyed.
    SetModalStartHook(nullptr);
    Application()->SetMessageBoxHandler(nullptr);
}

// Pass 0 matches Name and pass 1 matches class name. A showing match returns at once, so a showing
// form matched by class name beats a hidden form matched by Name. Among hidden matches, the first
// one seen is kept.
TCustomForm* TAutomation::Form(const std::string& nameOrClass) const
{
    TScreen* screen = Screen();
    TCustomForm* hidden = nullptr;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < screen->FormCount(); ++i) {
            TCustomForm* f = screen->Forms(i);
            bool match = pass == 0 ? f->Name() == nameOrClass : f->ClassName() == nameOrClass;
            if (!match) continue;
            if (f->Showing()) return f;
            if (!hidden) hidden = f;
        }
    return hidden;
}

TControl* TAutomation::Find(TCustomForm* form, const std::string& name) const
{
    if (!form) return nullptr;
    TComponent* c = form;
    // Each part is searched in the subtree owned by the component the previous part found.
    for (const std::string& part : Split(name)) {
        c = FindOwned(c, part);
        if (!c) return nullptr;
    }
    // A path that ends on a component that is not a TControl gives nullptr.
    return dynamic_cast<TControl*>(c);
}

TControl* TAutomation::Find(const std::string& path) const
{
    auto parts = Split(path);
    if (parts.empty()) return nullptr;
    TCustomForm* form = Form(parts[0]);
    // A single part yields the form itself.
    if (parts.size() == 1) return form;
    // The text after the first dot is passed on: "MainForm.Panel.Btn" finds form "MainForm", then
    // "Panel.Btn" within it.
    return Find(form, path.substr(path.find('.') + 1));
}

TPoint TAutomation::ScreenPoint(TControl* control, TPoint p) const
{
    return control->ClientToScreen(p);
}

void TAutomation::Deliver()
{
    EventLoop& loop = EventLoop::Main();
    // Handlers may queue more input, so the loop repeats while events remain. The 1000-pass cap
    // keeps input that keeps feeding itself from hanging the test. The loop's pending work is then
    // processed once more.
    for (int i = 0; i < 1000 && backend_.HasPendingEvents(); ++i) loop.RunOnce(0);
    loop.ProcessPending();
}

void TAutomation::Settle() { Deliver(); }

void TAutomation::MoveTo(TControl* control, TPoint p)
{
    // push_back returns void, so this reports the problem and returns in one statement.
    if (!control) return problems_.push_back("MoveTo: no control");
    backend_.MouseMove(ScreenPoint(control, p));
    Deliver();
}

void TAutomation::Press(TControl* control, TPoint p, TMouseButton button)
{
    if (!control) return problems_.push_back("Press: no control");
    TPoint s = ScreenPoint(control, p);
    backend_.MouseMove(s);
    backend_.MouseButton(s, button, true);
    Deliver();
}

void TAutomation::PressInPlace(TControl* control, TPoint p, TMouseButton button)
{
    if (!control) return problems_.push_back("PressInPlace: no control");
    // No move is queued, so the backend's hover window (mouseWindow_) stays as it was, even though
    // the press itself is hit-tested at the given point.
    backend_.MouseButton(ScreenPoint(control, p), button, true);
    Deliver();
}

void TAutomation::Release(TControl* control, TPoint p, TMouseButton button)
{
    if (!control) return problems_.push_back("Release: no control");
    TPoint s = ScreenPoint(control, p);
    backend_.MouseMove(s);
    backend_.MouseButton(s, button, false);
    Deliver();
}

void TAutomation::ClickAt(TControl* control, TPoint p, TMouseButton button)
{
    if (!control) return problems_.push_back("Click: no control");
    TPoint s = ScreenPoint(control, p);
    backend_.MouseMove(s);
    backend_.MouseButton(s, button, true);
    // Down and up are queued together before delivery, so both arrive at the same point with
    // nothing in between.
    backend_.MouseButton(s, button, false);
    Deliver();
}

void TAutomation::Click(TControl* control, TMouseButton button)
{
    if (!control) return problems_.push_back("Click: no control");
    // vis and o are both in form coordinates. Subtracting o turns the centre back into control
    // client coordinates. With vis {40,30,140,70} and o (40,30), the centre is (50,20).
    TRect vis = ui_detail::VisibleClientInForm(control);
    TPoint o = ui_detail::ClientOriginInForm(control);
    if (vis.IsEmpty()) {
        problems_.push_back("Click: control " + control->Name() + " is not visible");
        return;
    }
    TPoint centre{(vis.Left + vis.Right) / 2 - o.X, (vis.Top + vis.Bottom) / 2 - o.Y};
    ClickAt(control, centre, button);
}

void TAutomation::DoubleClick(TControl* control)
{
    if (!control) return problems_.push_back("DoubleClick: no control");
    // Two separate clicks at the centre. This code queues no dedicated double-click event.
    Click(control);
    Click(control);
}

void TAutomation::Drag(TControl* control, TPoint from, TPoint to, int steps)
{
    if (!control) return problems_.push_back("Drag: no control");
    // steps below 1 become 1, which keeps the division below valid. From (0,0) to (10,6) in 4
    // steps, the moves go to (2,1), (5,3), (7,4) and (10,6), so the last one always lands exactly
    // on b.
    steps = std::max(steps, 1);
    TPoint a = ScreenPoint(control, from), b = ScreenPoint(control, to);
    backend_.MouseMove(a);
    backend_.MouseButton(a, mbLeft, true);
    for (int i = 1; i <= steps; ++i)
        backend_.MouseMove(TPoint{a.X + (b.X - a.X) * i / steps, a.Y + (b.Y - a.Y) * i / steps});
    backend_.MouseButton(b, mbLeft, false);
    // All moves and both button events are queued before one delivery.
    Deliver();
}

void TAutomation::Wheel(TControl* control, int delta)
{
    if (!control) return problems_.push_back("Wheel: no control");
    // The wheel event is placed at the centre of the control's client area.
    backend_.MouseWheel(
        ScreenPoint(control, TPoint{control->ClientWidth() / 2, control->ClientHeight() / 2}),
        delta);
    Deliver();
}

void TAutomation::KeyDown(uint16_t vk)
{
    backend_.Key(vk, true);
    Deliver();
}

void TAutomation::KeyUp(uint16_t vk)
{
    backend_.Key(vk, false);
    Deliver();
}

void TAutomation::PressKey(uint16_t vk, TShiftState shift)
{
    // Modifiers go down in the order Shift, Ctrl, Alt and come up in reverse, so all requested
    // modifiers are held while the key is pressed.
    if (shift & ssShift) backend_.Key(VK_SHIFT, true);
    if (shift & ssCtrl) backend_.Key(VK_CONTROL, true);
    if (shift & ssAlt) backend_.Key(VK_MENU, true);
    backend_.Key(vk, true);
    backend_.Key(vk, false);
    if (shift & ssAlt) backend_.Key(VK_MENU, false);
    if (shift & ssCtrl) backend_.Key(VK_CONTROL, false);
    if (shift & ssShift) backend_.Key(VK_SHIFT, false);
    Deliver();
}

void TAutomation::TypeText(const std::string& utf8)
{
    std::string run;
    auto flush = [&] {
        // The bytes between special characters are sent as one Text event, so "ab\tc" gives
        // Text("ab"), then Tab down and up, then Text("c").
        if (!run.empty()) backend_.Text(run), run.clear();
    };
    // The loop walks bytes. UTF-8 continuation bytes are never these ASCII codes, so multibyte
    // characters stay whole inside runs.
    for (size_t i = 0; i < utf8.size(); ++i) {
        char ch = utf8[i];
        // The CR is skipped here and the following LF produces the single Enter.
        if (ch == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
            continue;  // CR LF is one Enter
        uint16_t vk = 0;
        switch (ch) {
        case '\r':
        case '\n':
            vk = VK_RETURN;
            break;
        case '\t':
            vk = VK_TAB;
            break;
        case '\b':
            vk = VK_BACK;
            break;
        case '\x1b':
            vk = VK_ESCAPE;
            break;
        default:
            break;
        }
        if (!vk) {
            run.push_back(ch);
            continue;
        }
        flush();
        backend_.Key(vk, true);
        backend_.Key(vk, false);
    }
    flush();
    // Everything is queued first and delivered once.
    Deliver();
}

std::string TAutomation::Caption(const TControl* control) const
{
    // A null control gives an empty string.
    return control ? control->Caption() : std::string();
}

std::vector<std::string> TAutomation::Items(const TControl* control) const
{
    // A null control gives an empty list.
    return control ? control->AutomationItems() : std::vector<std::string>{};
}

bool TAutomation::RunUntil(const std::function<bool()>& cond, int timeoutMs)
{
    // Queued input is delivered first, so cond sees its effects.
    Deliver();
    bool ok = EventLoop::Main().RunUntil(cond, timeoutMs);
    // One more pass so that what the handlers drew is painted and presented.
    EventLoop::Main().RunOnce(0);
    return ok;
}

void TAutomation::RunFor(int ms)
{
    // A condition that never holds runs the loop for the full ms.
    EventLoop::Main().RunUntil([] { return false; }, ms);
    EventLoop::Main().RunOnce(0);
}

TBitmap TAutomation::Snapshot(TCustomForm* form)
{
    Deliver();
    // On failure an empty bitmap is returned, and callers treat width 0 as already reported.
    if (!form || !form->Surface()) {
        problems_.push_back("Snapshot: the form has no surface (not shown, or docked)");
        return TBitmap();
    }
    // Pending painting is done first, so the copy shows the current state.
    form->Update();
    return *form->Surface();
}

void TAutomation::SnapshotPng(TCustomForm* form, const std::string& fileName)
{
    TBitmap b = Snapshot(form);
    // An empty result was already reported, so no file is written.
    if (b.Width() > 0) SavePngFile(b, fileName);
}

TBitmap TAutomation::Snapshot(TControl* control)
{
    if (!control) {
        problems_.push_back("Snapshot: no control");
        return TBitmap();
    }
    // A form with its own surface is taken whole.
    if (auto* form = dynamic_cast<TCustomForm*>(control); form && form->Surface())
        return Snapshot(form);
    // Otherwise the picture is cut from the form whose surface holds the control, using the
    // visible client rectangle in that form's coordinates as the source.
    TCustomForm* form = ui_detail::SurfaceForm(control);
    TRect vis = ui_detail::VisibleClientInForm(control);
    if (!form || vis.IsEmpty() || !control->Showing()) {
        problems_.push_back("Snapshot: control " + control->Name() + " is not showing");
        return TBitmap();
    }
    // This call delivers input and paints again before the cut.
    TBitmap whole = Snapshot(form);
    TBitmap part(vis.Width(), vis.Height(), pf32bit);
    part.Canvas()->BitBltBitmap(0, 0, vis.Width(), vis.Height(), whole, vis.Left, vis.Top, SRCCOPY);
    return part;
}

void TAutomation::SnapshotPng(TControl* control, const std::string& fileName)
{
    TBitmap b = Snapshot(control);
    if (b.Width() > 0) SavePngFile(b, fileName);
}

void TAutomation::WhenModal(std::function<void(TCustomForm*)> action)
{
    // Actions wait in a queue and are used in order by the modal hook.
    modalActions_.push_back(std::move(action));
}

void TAutomation::AnswerMessageBoxes(std::deque<int> answers)
{
    // New answers are appended after any still unused, rather than replacing them.
    for (int a : answers) answers_.push_back(a);
}
