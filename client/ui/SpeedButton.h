#pragma once
// The flat button both windows use: the main window's tab and system buttons and the
// game window's tool, navigation and caster's buttons. With a GroupIndex it stays down
// when pressed. The main window draws it with the classic raised and sunken edges; the
// game window gives it a FrameColor for its thin framed look instead.

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Controls.h"

// A flat button of the main and game windows; with a GroupIndex it stays down.
class TSpeedButton : public TCustomControl {
public:
    explicit TSpeedButton(TComponent* owner);
    // Enter presses it wherever the focus is in its form (the form has no other default).
    bool Default = false;
    // Escape presses it.
    bool Cancel = false;
    bool Flat = false;
    int GroupIndex = 0;
    bool Transparent = false;
    TColor HotTextColor = clNone;
    // A one-pixel frame of this colour replaces the edges; clNone keeps the edges.
    TColor FrameColor = clNone;
    // The face while pressed; clNone keeps Color.
    TColor DownColor = clNone;
    bool Down() const { return down_; }
    void SetDown(bool down);
    // A picture drawn with its bottom-left colour left out: centred without a caption,
    // above the caption with one.
    void SetGlyph(const TBitmap& glyph);
    bool HasGlyph() const { return glyph_.Width() > 0; }
    void SetTransparent(bool value)
    {
        Transparent = value;
        Invalidate();
    }

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void Click() override;

private:
    void PaintFramed(bool pressed);
    // Draws the glyph into r and leaves in r the room left for the caption.
    void PaintGlyph(TCanvas& c, TRect& r, bool pressed);
    TBitmap glyph_{0, 0};
    bool down_ = false;
    bool hot_ = false;
};
