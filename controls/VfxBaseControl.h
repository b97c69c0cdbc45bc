#pragma once
// TVfxBaseControl: what every label and ticker of the family inherits from its base: an
// optional image list followed through a change link (and forgotten when the list is
// freed), a background-change rule and the "Internal" reference to a global list.

#include <cstdint>
#include <memory>

#include "controls/VfxBaseController.h"
#include "controls/VfxControl.h"
#include "controls/VfxImageList.h"

class TVfxBaseControl : public TVfxControl {
public:
    explicit TVfxBaseControl(TComponent* owner);
    ~TVfxBaseControl() override;

    TVfxCustomImageList* ImageList() const { return imageList_; }
    // Moves the change link and free notification to the new list, then ImageListChanged.
    void SetImageList(TVfxCustomImageList* list);
    const TVfxChangeLink& ChangeLink() const { return *changeLink_; }

    // Whether a change of the background behind the control must repaint it.
    virtual bool UsesBackground() { return false; }
    virtual void ImageListChanged(TObject* sender) { GetChange(sender); }
    // Only while visible: repaints when the background matters to the control.
    void BackChanged() override;

    void DefineProperties(TFiler& filer) override;
    void ClientToScreenRect(const TRect& rect, TRect& result) const;

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TVfxCustomImageList* imageList_ = nullptr;
    std::unique_ptr<TVfxChangeLink> changeLink_;
};
