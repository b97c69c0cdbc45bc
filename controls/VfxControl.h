#pragma once
// TVfxControl: the root of the non-windowed label and ticker family. It adds to the
// graphic control an update counter, enter and exit events, a bounds-change hook, a
// theme-mode byte and the background interface through which it paints what a parent
// provides behind it.

#include <cstdint>
#include <functional>
#include <string>

#include "controls/VfxBackground.h"
#include "platform/ui/Controls.h"

// The library's own control messages.
inline constexpr uint32_t CM_VFXTRANSPARENTCHANGED = 0xB0CD;
inline constexpr uint32_t CM_VFXPARENTBACKCHANGED = 0xB0CE;  // sent down to children
inline constexpr uint32_t CM_VFXFOCUSGAINED = 0xB0CF;        // posted to itself
inline constexpr uint32_t CM_VFXFOCUSLOST = 0xB0D0;          // posted to itself
inline constexpr uint32_t CM_VFXBEVELCHANGED = 0xB0D1;
inline constexpr uint32_t CM_VFXBACKMOVED = 0xB0D4;

// Bounds changes: bit 0 the size, bit 1 the position.
enum : uint8_t { kVfxSizeChanged = 1, kVfxPosChanged = 2 };
using TVfxBoundsChanges = uint8_t;
using TVfxBoundsChangeEvent = std::function<void(TObject* sender, TVfxBoundsChanges changes)>;

// A control whose themed look can be switched per control.
class IVfxThemeMode {
public:
    virtual ~IVfxThemeMode() = default;
    virtual uint8_t GetThemeMode() = 0;
    virtual void SetThemeMode(uint8_t value) = 0;  // a changed value calls ThemeChanged
    virtual bool CanUseXPTheme() = 0;
};

class TVfxControl : public TGraphicControl, public IVfxThemeMode, public IVfxBackground {
public:
    explicit TVfxControl(TComponent* owner);

    std::string About;  // shown by design tools only
    // OnMouseEnter (the control's) and this fire outside design time on enabled controls.
    TNotifyEvent OnMouseExit;
    TVfxBoundsChangeEvent OnBoundsChanged;

    // Reports a change of position (kVfxPosChanged) and size (kVfxSizeChanged) through
    // BoundsChanged, except while loading.
    void SetBounds(int left, int top, int width, int height) override;
    bool IsUpdating() const { return updateCount_ > 0; }

    // The change handler settings objects call: invalidates unless updating, loading,
    // reading or being destroyed.
    virtual void GetChange(TObject* sender);
    virtual void ThemeChanged();
    // Whether the control has nothing to draw besides its background.
    virtual bool ContentEmpty() const { return true; }

    // IVfxThemeMode
    uint8_t GetThemeMode() override { return themeMode_; }
    void SetThemeMode(uint8_t value) override;
    bool CanUseXPTheme() override { return false; }

    // IVfxBackground
    TBitmap* GetBackBitmap() override;
    bool BackActive() override;
    // Copies the same-size area behind rect from the provider's bitmap; always true.
    bool DrawBackArea(TCanvas* canvas, const TRect& rect, TPoint point) override;
    bool UsesParentBack() override { return false; }
    TPoint BackOffset(TPoint point) override;
    HPALETTE GetBackPalette() override { return nullptr; }
    void BackChanged() override { }
    TControl* GetBackControl(int) override { return nullptr; }
    int GetBackControlCount() override { return 0; }

protected:
    using TGraphicControl::BoundsChanged;
    virtual void BoundsChanged(TVfxBoundsChanges changes);
    virtual void MouseEnter();
    virtual void MouseExit();
    void Dispatch(TMessage& message) override;
    // The design-time outline: black dashed rectangle over the whole control.
    void DrawDashFrame();
    void FillClientColor();

    int updateCount_ = 0;

private:
    uint8_t themeMode_ = 0;
};

// True while the component is loading, being read or being destroyed: no repaint then.
bool VfxComponentBusy(const TComponent* component);
// The design-time outline of the family: black dashed rectangle over (0, 0, width, height).
void VfxDrawDesignFrame(TCanvas& canvas, int width, int height);
