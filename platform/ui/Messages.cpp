/*
 * Keeps one process-wide table that maps numeric window handles to window procedures and
 * per-handle timers, and routes send, post and timer calls through it onto the main event loop.
 * SendMessage calls the procedure at once. PostMessage queues a closure that later offers the
 * message to the posted-message hook and then, unless the hook handled it, passes it to
 * SendMessage. Timers are loop timers recorded under their handle so that freeing the handle also
 * removes them. A global modifier state, set from outside, feeds the shift-state helpers and
 * GetKeyState.
 */
#include "platform/ui/Messages.h"

#include <map>
#include <memory>

#include "platform/loop/EventLoop.h"

namespace {

// The procedure is held through a shared_ptr so SendMessage can keep its own copy alive while it
// runs, even if the entry is erased or replaced during the call.
struct HandleEntry {
    std::shared_ptr<TWndMethod> proc;
    std::map<UINT_PTR, int> timers;  // window timer id -> loop timer id
};

// next only grows from 1, so a freed handle number is not handed out again, and a stale handle
// finds no entry in later lookups.
struct HandleTable {
    std::map<HWND, HandleEntry> entries;
    HWND next = 1;
    TPostedMessageHook hook;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

TShiftState gModifiers = 0;

// Runs on the loop thread. The hook sees every posted message first, even one whose handle was
// freed meanwhile; handle 0 reaches only the hook.
void DeliverPosted(TMsg msg)
{
    auto& t = Table();
    if (t.hook) {
        auto hook = t.hook;  // the hook may replace itself
        if (hook(msg)) return;
    }
    if (msg.hwnd) SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

}  // namespace

// Alt has no MK_ bit, so it comes from the stored modifier state; e.g. keys = MK_SHIFT|MK_LBUTTON
// (0x0005) with Alt held gives ssShift|ssLeft|ssAlt = 11.
TShiftState KeysToShiftState(WPARAM keys)
{
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    if (gModifiers & ssAlt) s |= ssAlt;
    return s;
}

// The mirror of KeysToShiftState: Alt comes only from the key data, Shift and Ctrl only from the
// stored state, and mouse bits are never set.
TShiftState KeyDataToShiftState(LPARAM keyData)
{
    TShiftState s = gModifiers & (ssShift | ssCtrl);
    if (keyData & kKeyDataAltDown) s |= ssAlt;
    return s;
}

TShiftState CurrentModifierState() { return gModifiers; }
void SetCurrentModifierState(TShiftState state) { gModifiers = state; }

// Left and right variants report the same shared bit, and every other key reports 0; a down key
// gives only the high bit, so the int16_t result is negative.
int16_t GetKeyState(int vk)
{
    bool down = false;
    switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        down = gModifiers & ssShift;
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        down = gModifiers & ssCtrl;
        break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        down = gModifiers & ssAlt;
        break;
    case VK_LBUTTON:
        down = gModifiers & ssLeft;
        break;
    case VK_RBUTTON:
        down = gModifiers & ssRight;
        break;
    case VK_MBUTTON:
        down = gModifiers & ssMiddle;
        break;
    default:
        break;
    }
    return down ? static_cast<int16_t>(0x8000) : 0;
}

// operator[] creates the entry for the new handle.
HWND AllocateHWnd(TWndMethod proc)
{
    auto& t = Table();
    HWND h = t.next++;
    t.entries[h].proc = std::make_shared<TWndMethod>(std::move(proc));
    return h;
}

// Loop timers are removed before the entry is erased, so no WM_TIMER is scheduled for a handle
// that no longer exists.
void DeallocateHWnd(HWND wnd)
{
    auto& t = Table();
    auto it = t.entries.find(wnd);
    if (it == t.entries.end()) return;
    for (auto& [id, loopTimer] : it->second.timers) EventLoop::Main().RemoveTimer(loopTimer);
    t.entries.erase(it);
}

bool IsWindow(HWND wnd) { return wnd && Table().entries.count(wnd) != 0; }

void SetWindowProcedure(HWND wnd, TWndMethod proc)
{
    auto it = Table().entries.find(wnd);
    if (it != Table().entries.end())
        it->second.proc = std::make_shared<TWndMethod>(std::move(proc));
}

LRESULT SendMessage(HWND wnd, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    auto it = Table().entries.find(wnd);
    // An entry whose procedure is empty answers 0, like a missing handle.
    if (it == Table().entries.end() || !it->second.proc || !*it->second.proc) return 0;
    auto proc = it->second.proc;  // the procedure may free its own handle
    // Result starts at 0, so a procedure that ignores the message answers 0.
    TMessage m{msg, wParam, lParam, 0};
    (*proc)(m);
    return m.Result;
}

// On the loop thread a dead handle is refused with false and the time is stamped now; from another
// thread the handle table is not read, the time is stamped on the loop thread, and the call always
// returns true.
bool PostMessage(HWND wnd, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    EventLoop& loop = EventLoop::Main();
    TMsg m{wnd, msg, wParam, lParam, 0, {}};
    if (loop.IsLoopThread()) {
        if (wnd && !IsWindow(wnd)) return false;
        m.time = loop.NowMs();
        loop.Post([m] { DeliverPosted(m); });
    } else {
        loop.PostFromAnyThread([m]() mutable {
            m.time = EventLoop::Main().NowMs();
            DeliverPosted(m);
        });
    }
    return true;
}

// Setting an existing id removes its old loop timer first, so the period restarts from now. Each
// tick goes through SendMessage, which answers 0 for a handle that is gone.
UINT_PTR SetTimer(HWND wnd, UINT_PTR id, uint32_t ms)
{
    auto& t = Table();
    auto it = t.entries.find(wnd);
    if (it == t.entries.end()) return 0;
    auto& timers = it->second.timers;
    auto old = timers.find(id);
    if (old != timers.end()) EventLoop::Main().RemoveTimer(old->second);
    timers[id] = EventLoop::Main().AddTimer(ms, [wnd, id] { SendMessage(wnd, WM_TIMER, id, 0); });
    return id;
}

// Returns false for an unknown handle or an id with no timer.
bool KillTimer(HWND wnd, UINT_PTR id)
{
    auto it = Table().entries.find(wnd);
    if (it == Table().entries.end()) return false;
    auto timer = it->second.timers.find(id);
    if (timer == it->second.timers.end()) return false;
    EventLoop::Main().RemoveTimer(timer->second);
    it->second.timers.erase(timer);
    return true;
}

void SetPostedMessageHook(TPostedMessageHook hook) { Table().hook = std::move(hook); }

// next is not reset, so handle numbers keep rising across tests.
void ResetWindowHandlesForTests()
{
    auto& t = Table();
    for (auto& [h, e] : t.entries)
        for (auto& [id, loopTimer] : e.timers) EventLoop::Main().RemoveTimer(loopTimer);
    t.entries.clear();
    t.hook = nullptr;
    gModifiers = 0;
}

size_t LiveWindowHandleCount() { return Table().entries.size(); }
