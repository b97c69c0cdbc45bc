/*
 * Keeps, per owner control, a chain of hook components in a process-wide map. The first hook saves
 * the owner's WindowProc, and each Hook installs a dispatcher that sends every message to the most
 * recently added hook. Each hook's WndProc passes the message on through CallPrevious to the hook
 * added before it, and the oldest hook to the saved handler. Unhook removes only its own entry and
 * restores the saved handler once the chain is empty.
 */
#include "controls/VfxWndProcComponent.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace {

// The hooks of one owner, innermost first, and the handler they all stand in front of.
struct HookChain {
    TWndMethod original;
    std::vector<TVfxWndProcComponent*> hooks;
};

std::map<TControl*, HookChain>& Chains()
{
    // The map is never destroyed, so unhooking from destructors that run late in shutdown still
    // finds it.
    static auto* chains = new std::map<TControl*, HookChain>();
    return *chains;
}

}  // namespace

// Reaches the protected WndProc of a hook from the chain's dispatcher.
struct VfxHookAccess {
    static void Dispatch(TVfxWndProcComponent* hook, TMessage& m) { hook->WndProc(m); }
};

namespace {

void Install(TControl* owner)
{
    // The dispatcher looks the chain up on each message, so it follows hooks as they come and go;
    // with no chain left it drops the message.
    owner->WindowProc = [owner](TMessage& m) {
        auto it = Chains().find(owner);
        if (it == Chains().end() || it->second.hooks.empty()) return;
        VfxHookAccess::Dispatch(it->second.hooks.back(), m);
    };
}

}  // namespace

TVfxWndProcComponent::TVfxWndProcComponent(TComponent* owner) : TVfxCustomComponent(owner)
{
    if (auto* form = dynamic_cast<TCustomForm*>(owner)) {
        if (form->FormStyle() == fsMDIChild) ownerKind_ = okMDIChild;
        if (form->FormStyle() == fsMDIForm) ownerKind_ = okMDIParent;
    }
}

TVfxWndProcComponent::~TVfxWndProcComponent() { Unhook(); }

TControl* TVfxWndProcComponent::HookedWindow() const { return dynamic_cast<TControl*>(Owner()); }

bool TVfxWndProcComponent::MainWindowHook(TMessage& /*message*/) { return true; }

bool TVfxWndProcComponent::Hook()
{
    TControl* owner = HookedWindow();
    if (!owner || hooked_ || owner->IsDestroying()) return false;
    // A windowed control must already have its handle; a non-windowed control is hooked without
    // one.
    if (auto* win = dynamic_cast<TWinControl*>(owner); win && !win->HandleAllocated()) return false;
    if ((ComponentState() & csDesigning) && !HookDesign) return false;
    auto& chain = Chains()[owner];
    // Only the first hook saves the handler; a later one would save the dispatcher itself.
    if (chain.hooks.empty()) chain.original = owner->WindowProc;
    chain.hooks.push_back(this);
    Install(owner);
    hooked_ = true;
    hookedOwner_ = owner;
    mainHooked_ = HookMainWindow;
    return true;
}

bool TVfxWndProcComponent::Unhook()
{
    mainHooked_ = false;
    if (!hooked_) return true;
    hooked_ = false;
    TControl* owner = hookedOwner_;
    hookedOwner_ = nullptr;
    auto it = Chains().find(owner);
    if (it == Chains().end()) return true;
    auto& hooks = it->second.hooks;
    hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
    if (hooks.empty()) {
        // An owner on its way out keeps whatever handler it has: it is no longer whole.
        if (!owner->IsDestroying()) owner->WindowProc = it->second.original;
        Chains().erase(it);
    }
    return true;
}

void TVfxWndProcComponent::CallPrevious(TMessage& message)
{
    // Falls back to the current owner when not hooked, as after an MDI child has unhooked.
    TControl* owner = hookedOwner_ ? hookedOwner_ : HookedWindow();
    auto it = Chains().find(owner);
    if (it == Chains().end()) return;
    auto& hooks = it->second.hooks;
    auto self = std::find(hooks.begin(), hooks.end(), this);
    // A component missing from the chain passes the message straight to the saved handler.
    if (self == hooks.end()) {
        if (it->second.original) it->second.original(message);
        return;
    }
    if (self == hooks.begin()) {
        // Copied out of the map entry before the call, since a handler that unhooks the last hook
        // erases that entry.
        TWndMethod original = it->second.original;
        if (original) original(message);
        return;
    }
    // The hook added just before this one gets the message next.
    VfxHookAccess::Dispatch(*(self - 1), message);
}

void TVfxWndProcComponent::WndProc(TMessage& message)
{
    if (message.Msg == WM_DESTROY && ownerKind_ == okMDIChild) {
        // The MDI child's window sees its own WM_DESTROY before the hook leaves the chain.
        CallPrevious(message);
        Unhook();
        return;
    }
    CallPrevious(message);
    if (message.Msg == CM_RECREATEWND && !hooked_) Hook();
}

void TVfxWndProcComponent::Loaded()
{
    TVfxCustomComponent::Loaded();
    if ((ComponentState() & csDesigning) && !HookDesign) return;
    if (AutoHook) Hook();
}

void TVfxWndProcComponent::Notification(TComponent* component, TOperation operation)
{
    TVfxCustomComponent::Notification(component, operation);
    // Removing this component unhooks it at once.
    if (component == this && operation == opRemove) Unhook();
}
