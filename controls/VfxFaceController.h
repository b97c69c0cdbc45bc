#pragma once
// The face controller: per visual state, the settings objects (font, 3D caption, bevel,
// colour, flags, ...) that linked controls use. A control answers the client interfaces
// about itself; the getters pick its state and the first object of the asked class.

#include <memory>
#include <vector>

#include "controls/Vfx3DCaption.h"
#include "controls/VfxBaseController.h"
#include "controls/VfxBevel.h"
#include "controls/VfxCFCSettingObject.h"
#include "controls/VfxEffectObject.h"
#include "controls/VfxFillObject.h"
#include "controls/VfxStateList.h"
#include "platform/ui/Controls.h"

class IVfxFaceClient {
public:
    virtual ~IVfxFaceClient() = default;
    virtual bool FaceFocused() = 0;
    virtual bool FaceHot() = 0;
    virtual bool FaceDefaultTransparent() = 0;
    virtual int FaceValueA() = 0;
    virtual bool FaceDefaultCtlXP() = 0;
    virtual int FaceValueB() = 0;
    virtual bool FaceEnabled() = 0;
    virtual TColor FaceDefaultColor() = 0;
};
class IVfxFacePressedClient {
public:
    virtual ~IVfxFacePressedClient() = default;
    virtual bool FacePressed() = 0;
};
class IVfxFaceEditClient {
public:
    virtual ~IVfxFaceEditClient() = default;
    virtual bool FaceModified() = 0;
    virtual bool FaceReadOnly() = 0;
    virtual bool FaceError() = 0;
};

struct TVfxFaceEntry {
    TVfxStateSet State{};
    std::vector<std::unique_ptr<TPersistent>> Objects;  // in lookup order
};

class TVfxFaceController : public TVfxBaseController {
public:
    explicit TVfxFaceController(TComponent* owner);
    ~TVfxFaceController() override;

    TVfxFaceEntry& AddEntry(const TVfxStateSet& state);
    int EntryCount() const { return static_cast<int>(entries_.size()); }
    TVfxFaceEntry& Entry(int index) { return *entries_.at(static_cast<size_t>(index)); }
    const std::vector<TControl*>& Clients() const { return clients_; }

private:
    friend void VfxFaceAddControl(TVfxFaceController*, TControl*);
    friend void VfxFaceRemoveControl(TVfxFaceController*, TControl*);
    std::vector<std::unique_ptr<TVfxFaceEntry>> entries_;
    std::vector<TControl*> clients_;
};

TVfxFaceEntry* VfxCFCGetStateEntry(TVfxFaceController* controller, int index);
void VfxCFCGetStateSet(const TVfxFaceEntry& entry, TVfxStateSet& out);
// The control's flags as a state set (unsupported interfaces count as false; without the
// first interface the control's own Enabled counts).
TVfxStateSet VfxFaceControlFlags(TControl* control);
// The entry for the control's current state, or nullptr.
TVfxFaceEntry* VfxFaceFindEntry(TVfxFaceController* controller, TControl* control);

TFont* VfxFaceGetFont(TVfxFaceController* controller, TControl* control);
TVfx3DCaption* VfxFaceGet3DCaption(TVfxFaceController* controller, TControl* control);
TVfxBevel* VfxFaceGetBevel(TVfxFaceController* controller, TControl* control);
TVfxFillObject* VfxFaceGetFillObject(TVfxFaceController* controller, TControl* control);
TVfxBitmapEffectObject* VfxFaceGetEffects(TVfxFaceController* controller, TControl* control);
// The first object of class T in the control's entry (fill and effect objects use it).
template <class T> T* VfxFaceGetObject(TVfxFaceController* controller, TControl* control)
{
    TVfxFaceEntry* entry = VfxFaceFindEntry(controller, control);
    if (!entry) return nullptr;
    for (auto& object : entry->Objects)
        if (auto* t = dynamic_cast<T*>(object.get())) return t;
    return nullptr;
}
TColor VfxFaceGetColor(TVfxFaceController* controller, TControl* control);
bool VfxFaceGetTransparent(TVfxFaceController* controller, TControl* control);
bool VfxFaceGetCtlXP(TVfxFaceController* controller, TControl* control);
int VfxFaceQueryControlA(TControl* control);
int VfxFaceQueryControlB(TControl* control);
void VfxFaceAddControl(TVfxFaceController* controller, TControl* control);
void VfxFaceRemoveControl(TVfxFaceController* controller, TControl* control);
