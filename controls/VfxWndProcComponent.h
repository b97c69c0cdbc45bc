#pragma once
// A non-visual component that, placed on a form, puts its own message handler in front
// of the owner's so that descendants can watch the owner's messages.
//
// Several hook components may sit on one owner. They form a chain kept per owner, so
// that any of them can unhook in any order: the rest stay in place and none is left
// calling into a freed component. There is no separate MDI client window here: an MDI
// parent form is hooked through its own handler like any other owner.

#include <cstdint>

#include "controls/VfxCustomComponent.h"
#include "platform/ui/Messages.h"

class TControl;

enum TVfxOwnerKind : uint8_t { okPlain, okMDIChild, okMDIParent };

class TVfxWndProcComponent : public TVfxCustomComponent {
public:
    explicit TVfxWndProcComponent(TComponent* owner);
    ~TVfxWndProcComponent() override;

    bool AutoHook = true;         // hook when loaded
    bool HookDesign = false;      // hook at design time too
    bool HookMainWindow = false;  // also watch the application's main window
    bool ForceMessageHook = false;

    TVfxOwnerKind OwnerKind() const { return ownerKind_; }
    // False (nothing done) for an owner that is no control or has no handle, an existing
    // hook, or design time without HookDesign.
    virtual bool Hook();
    virtual bool Unhook();
    bool IsHooked() const { return hooked_; }
    // The owner control whose messages are watched, or nullptr.
    TControl* HookedWindow() const;
    // Answers messages of the application's main window (the base lets them through).
    virtual bool MainWindowHook(TMessage& message);

protected:
    // Sees every message of the owner; the base passes it on and re-hooks after the
    // window is re-created, and an MDI child unhooks when its window goes.
    virtual void WndProc(TMessage& message);
    // Passes the message to the handler that was in place before this hook.
    void CallPrevious(TMessage& message);
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend struct VfxHookAccess;
    TVfxOwnerKind ownerKind_ = okPlain;
    TControl* hookedOwner_ = nullptr;  // kept: while the owner dies its type is gone
    bool hooked_ = false;
    bool mainHooked_ = false;
};
