#pragma once
// TVfxCustomBevelPanel: a panel framed by its own bevel (or the face controller's). The
// bevel limits where children are aligned; a bevel change re-creates the window, which
// here means the border styles are asked again, the children realigned and the whole
// panel repainted. An optional size grip sits in the bottom-right corner.

#include <memory>

#include "controls/VfxBevel.h"
#include "controls/VfxCustomPanel.h"

class TVfxCustomBevelPanel : public TVfxCustomPanel {
public:
    explicit TVfxCustomBevelPanel(TComponent* owner);
    ~TVfxCustomBevelPanel() override;

    TVfxBevel& Bevel() { return *bevel_; }
    void SetBevel(TVfxBevel& value) { bevel_->Assign(&value); }
    // The face controller's bevel when it gives one, else the own bevel.
    TVfxBevel& EffectiveBevel();
    // When set, a change of the own bevel only repaints.
    bool RefreshOnly() const { return refreshOnly_; }
    void SetRefreshOnly(bool value) { refreshOnly_ = value; }

    bool CanUseXPTheme() override { return false; }
    // The bevel's inner rectangle cut to a scroll-bar arrow's size at the bottom right.
    TRect GetGripArea() override;

protected:
    void ThemeChanged() override;
    void BackUpdate(TObject* sender) override;
    // With nothing framing it (a zero-width bevel that is not the window border).
    bool ShowDesignFrame() override;
    void MouseEnter() override;
    void DoEnter() override;
    void DrawNormalFrame() override;
    void DrawFocusedFrame() override;
    void AlignControls(TControl* control, TRect& rect) override;
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void Dispatch(TMessage& message) override;

private:
    void PaintEffectiveBevel();

    bool refreshOnly_ = false;
    std::unique_ptr<TVfxBevel> bevel_;
};

// The classic size grip: diagonal ridges towards the bottom-right corner of rect.
void VfxDrawSizeGrip(TCanvas& canvas, const TRect& rect);
