/*
 * Keeps per-state entries of settings objects and a list of linked controls. A control's flags
 * come from whichever client interfaces it implements, and VfxCFCPickState reduces them to one
 * state. The first entry whose state matches supplies the objects, and the typed getters return
 * the first object of the asked class there. Colour, transparency and CtlXP fall back to the
 * control's own defaults when no such object is found, then to fixed values.
 */
#include "controls/VfxFaceController.h"

#include <algorithm>

TVfxFaceController::TVfxFaceController(TComponent* owner) : TVfxBaseController(owner) { }

TVfxFaceController::~TVfxFaceController() { Destroying(); }

TVfxFaceEntry& TVfxFaceController::AddEntry(const TVfxStateSet& state)
{
    // Entries are held by pointer, so the reference returned here and those from Entry stay valid
    // when later additions grow the vector.
    entries_.push_back(std::make_unique<TVfxFaceEntry>());
    entries_.back()->State = state;
    return *entries_.back();
}

TVfxFaceEntry* VfxCFCGetStateEntry(TVfxFaceController* controller, int index)
{
    // Out-of-range indices give nullptr here instead of reaching the bounds-checked Entry.
    if (!controller || index < 0 || index >= controller->EntryCount()) return nullptr;
    return &controller->Entry(index);
}

void VfxCFCGetStateSet(const TVfxFaceEntry& entry, TVfxStateSet& out) { out = entry.State; }

TVfxStateSet VfxFaceControlFlags(TControl* control)
{
    // A null control counts as disabled, and every flag the control has no interface for stays
    // false.
    bool enabled = control && control->Enabled(), focused = false, hot = false;
    bool pressed = false, modified = false, readOnly = false, error = false;
    if (auto* c = dynamic_cast<IVfxFaceClient*>(control)) {
        enabled = c->FaceEnabled();
        focused = c->FaceFocused();
        hot = c->FaceHot();
    }
    if (auto* c = dynamic_cast<IVfxFacePressedClient*>(control)) pressed = c->FacePressed();
    if (auto* c = dynamic_cast<IVfxFaceEditClient*>(control)) {
        modified = c->FaceModified();
        readOnly = c->FaceReadOnly();
        error = c->FaceError();
    }
    TVfxStateSet flags;
    VfxCFCMakeStateSet(!enabled, error, focused, readOnly, hot, pressed, modified, flags);
    return flags;
}

TVfxFaceEntry* VfxFaceFindEntry(TVfxFaceController* controller, TControl* control)
{
    if (!controller || !control) return nullptr;
    // Entries are tried in the order they were added, so an earlier entry wins when several match.
    const TVfxStateSet& state = VfxCFCPickState(VfxFaceControlFlags(control)).Set;
    for (int i = 0; i < controller->EntryCount(); ++i)
        if (VfxCFCStateMatches(controller->Entry(i).State, state)) return &controller->Entry(i);
    return nullptr;
}

TFont* VfxFaceGetFont(TVfxFaceController* controller, TControl* control)
{
    auto* holder = VfxFaceGetObject<TVfxFontSetting>(controller, control);
    return holder ? &holder->Font : nullptr;
}

TVfx3DCaption* VfxFaceGet3DCaption(TVfxFaceController* controller, TControl* control)
{
    return VfxFaceGetObject<TVfx3DCaption>(controller, control);
}

TVfxBevel* VfxFaceGetBevel(TVfxFaceController* controller, TControl* control)
{
    return VfxFaceGetObject<TVfxBevel>(controller, control);
}

TVfxFillObject* VfxFaceGetFillObject(TVfxFaceController* controller, TControl* control)
{
    return VfxFaceGetObject<TVfxFillObject>(controller, control);
}

TVfxBitmapEffectObject* VfxFaceGetEffects(TVfxFaceController* controller, TControl* control)
{
    return VfxFaceGetObject<TVfxBitmapEffectObject>(controller, control);
}

TColor VfxFaceGetColor(TVfxFaceController* controller, TControl* control)
{
    if (auto* c = VfxFaceGetObject<TVfxColorObject>(controller, control)) return c->Color();
    if (auto* client = dynamic_cast<IVfxFaceClient*>(control)) return client->FaceDefaultColor();
    // Fixed colour used when neither an entry object nor the client interface answers.
    return static_cast<TColor>(0x80000001u);
}

bool VfxFaceGetTransparent(TVfxFaceController* controller, TControl* control)
{
    // Settings object first, then the client's default, then false; VfxFaceGetCtlXP below keeps
    // the same order.
    if (auto* s = VfxFaceGetObject<TVfxCtlSettings>(controller, control)) return s->Transparent();
    if (auto* client = dynamic_cast<IVfxFaceClient*>(control))
        return client->FaceDefaultTransparent();
    return false;
}

bool VfxFaceGetCtlXP(TVfxFaceController* controller, TControl* control)
{
    if (auto* s = VfxFaceGetObject<TVfxCtlSettings>(controller, control)) return s->CtlXP();
    if (auto* client = dynamic_cast<IVfxFaceClient*>(control)) return client->FaceDefaultCtlXP();
    return false;
}

int VfxFaceQueryControlA(TControl* control)
{
    auto* client = dynamic_cast<IVfxFaceClient*>(control);
    // Controls without IVfxFaceClient answer 0, as they do in VfxFaceQueryControlB.
    return client ? client->FaceValueA() : 0;
}

int VfxFaceQueryControlB(TControl* control)
{
    auto* client = dynamic_cast<IVfxFaceClient*>(control);
    return client ? client->FaceValueB() : 0;
}

void VfxFaceAddControl(TVfxFaceController* controller, TControl* control)
{
    // There is no duplicate check, so adding a control twice lists it twice.
    if (controller && control) controller->clients_.push_back(control);
}

void VfxFaceRemoveControl(TVfxFaceController* controller, TControl* control)
{
    // Skipped once the controller is destroying, so controls unlinking during teardown leave
    // clients_ untouched; erase-remove drops every copy of the control.
    if (!controller || controller->IsDestroying()) return;
    auto& c = controller->clients_;
    c.erase(std::remove(c.begin(), c.end(), control), c.end());
}
