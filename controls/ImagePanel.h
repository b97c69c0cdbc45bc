#pragma once
// The skinned panel with a tiled wallpaper and two-colour bevels, and the component
// that holds a wallpaper picture for any number of panels.

#include "platform/graphics/Picture.h"
#include "platform/ui/ExtCtrls.h"

class TepBitmap : public TComponent {
public:
    explicit TepBitmap(TComponent* owner) : TComponent(owner) { }
    TPicture& Bitmap() { return picture_; }
    void SetBitmap(const TPicture& picture) { picture_.Assign(picture); }

private:
    TPicture picture_;
};

// Tiles graphic over (0, 0, width, height) from the top-left corner.
void TileGraphic(TCanvas* canvas, TGraphic& graphic, int width, int height);

class TepImagePanel : public TPanel {
public:
    explicit TepImagePanel(TComponent* owner);
    TColor BevelInnerColor() const { return innerColor_; }
    void SetBevelInnerColor(TColor v);
    TColor BevelOuterColor() const { return outerColor_; }
    void SetBevelOuterColor(TColor v);
    TepBitmap* Wallpaper() const { return wallpaper_; }
    void SetWallpaper(TepBitmap* wallpaper);

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TColor innerColor_ = clBtnHighlight;
    TColor outerColor_ = clBtnShadow;
    TepBitmap* wallpaper_ = nullptr;
};
