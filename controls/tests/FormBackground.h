#pragma once
// A non-visual background provider on a form, filled with a pattern that no control
// paints by itself, so a test can tell where the background shows through.

#include "controls/VfxBackground.h"
#include "platform/ui/Component.h"

class TestFormBackground : public TComponent, public IVfxBackground {
public:
    explicit TestFormBackground(TComponent* owner, int width = 400, int height = 300)
        : TComponent(owner), bitmap(width, height, pf24bit)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) bitmap.Canvas()->SetPixels(x, y, Pattern(x, y));
    }
    static TColor Pattern(int x, int y)
    {
        return RGB(40 + x % 200, 90 + (x / 4 + y / 4) % 2 * 60, 120 + y % 120);
    }
    TBitmap bitmap;
    TBitmap* GetBackBitmap() override { return &bitmap; }
    bool BackActive() override { return true; }
    bool DrawBackArea(TCanvas*, const TRect&, TPoint) override { return false; }
    bool UsesParentBack() override { return false; }
    TPoint BackOffset(TPoint p) override { return p; }
    HPALETTE GetBackPalette() override { return nullptr; }
    void BackChanged() override { }
    TControl* GetBackControl(int) override { return nullptr; }
    int GetBackControlCount() override { return 0; }
};
