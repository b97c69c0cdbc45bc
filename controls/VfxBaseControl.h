#pragma once
// TVfxBaseControl: what every label and ticker of the family inherits from its base: an
// optional image list followed through a change link (and forgotten when the list is
// freed), the bitmap-effect settings whose changes repaint the control, a
// background-change rule and the "Internal" reference to a global list.

#include <memory>

#include "controls/VfxControl.h"
#include "controls/VfxEffectObject.h"
#include "controls/VfxImageListLink.h"

class TVfxBaseControl : public TVfxControl {
public:
    explicit TVfxBaseControl(TComponent* owner);
    ~TVfxBaseControl() override;

    TVfxCustomImageList* ImageList() const { return imageList_.List(); }
    // Moves the change link and free notification to the new list, then ImageListChanged.
    void SetImageList(TVfxCustomImageList* list);
    const TVfxChangeLink& ImageListChangeLink() const { return imageList_.ChangeLink(); }
    TVfxBitmapEffectObject& Effects() { return *effects_; }

    // Whether a change of the background behind the control must repaint it.
    virtual bool UsesBackground() { return false; }
    virtual void ImageListChanged(TObject* sender) { GetChange(sender); }
    // Only while visible: repaints when the background matters, drops the effects' buffer.
    void BackChanged() override;

    void DefineProperties(TFiler& filer) override;
    void ClientToScreenRect(const TRect& rect, TRect& result) const;

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TVfxImageListLink imageList_;
    int32_t reserved_[2] = {0, 0};
    std::unique_ptr<TVfxBitmapEffectObject> effects_;
};

// The control's part of a component's removal from its effects: an alpha overlay's list
// that is freed is cleared (unless the control itself is going).
void VfxEffectsListRemoved(
    TComponent* control, TVfxBitmapEffectObject& effects, TComponent* component);
