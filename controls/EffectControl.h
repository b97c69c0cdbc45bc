#pragma once
// The bases of the skinned controls. Each paints its whole face into an off-screen
// bitmap one pixel wider and higher than itself (over the parent's picture when
// Transparent, else over its colour), lets the subclass draw and run pixel effects on
// it, and copies it to the screen in one step, so it never flickers. The button bases
// add a glyph strip, hot and pressed states, a strict hit test, the click and the
// hover and click sounds.

#include <memory>

#include "controls/EffectBmp.h"
#include "controls/Wave.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/BitBtn.h"
#include "platform/ui/Controls.h"

using TLayout = TButtonLayout;

struct TGlyphLayout {
    TPoint Glyph;
    TPoint Caption;
};

// Places glyph and caption inside rect; margin -1 centres the pair.
TGlyphLayout CalcGlyphLayout(TLayout layout, const TRect& rect, int glyphWidth, int glyphHeight,
    int textWidth, int textHeight, int spacing, int margin);

// With Transparent, MiddleTransparent and a gradient: averages the parent's picture in
// the off-screen bitmap with a gradient of gradColor over color.
void PaintGradientOverBackground(
    TBitmap& offscreen, int width, int height, TColor color, TColor gradColor, TGradKind kind);

// The off-screen pipeline both bases share.
class TEffectPainter {
public:
    // Paints control into its own canvas through an off-screen bitmap.
    template <class Control> static void Paint(Control& control, TCanvas* target);
    // Copies the off-screen bitmap through an effect bitmap and back.
    template <class Control> static void ApplyEffect(Control& control);
};

class TEffectGControl : public TGraphicControl {
public:
    explicit TEffectGControl(TComponent* owner);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // Repaints without invalidating the parent.
    void Redraw();

protected:
    friend class TEffectPainter;
    void Paint() override;
    virtual void PaintContent() { }
    virtual void DoEffect(TEffectBmp& effect) { (void)effect; }
    void ApplyEffect();
    void BoundsChanged(bool moved, bool sized) override;
    // The off-screen canvas, valid inside PaintContent.
    TCanvas* Offscreen() { return offscreen_ ? offscreen_->Canvas() : nullptr; }
    TBitmap* OffscreenBitmap() { return offscreen_.get(); }

private:
    bool transparent_ = false;
    std::unique_ptr<TBitmap> offscreen_;
};

class TEffectCControl : public TCustomControl {
public:
    explicit TEffectCControl(TComponent* owner);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    void Redraw() { Repaint(); }

protected:
    friend class TEffectPainter;
    void Paint() override;
    virtual void PaintContent() { }
    virtual void DoEffect(TEffectBmp& effect) { (void)effect; }
    void ApplyEffect();
    void Dispatch(TMessage& message) override;
    TCanvas* Offscreen() { return offscreen_ ? offscreen_->Canvas() : nullptr; }
    TBitmap* OffscreenBitmap() { return offscreen_.get(); }

private:
    bool transparent_ = false;
    std::unique_ptr<TBitmap> offscreen_;
};

// What the two button bases share, whatever their control base.
struct TButtonFace {
    std::unique_ptr<TBitmap> Glyph = std::make_unique<TBitmap>();
    int NumGlyphs = 1;
    TColor ActiveTextColor = clBlack;
    int Spacing = 0;
    int Margin = -1;
    TLayout Layout = blGlyphLeft;
    TepWavePlayer* ClickSound = nullptr;
    TepWavePlayer* ActiveSound = nullptr;
    TPoint CaptionPos;
    TPoint GlyphPos;
    bool Hot = false;
    bool Pressed = false;
    // Glyph index (from 1) for the state; 0 for no glyph.
    int GlyphIndex(bool enabled) const;
    void DrawGlyph(TCanvas* canvas, bool enabled) const;
};

// The button behaviour over either base.
template <class Base> class TSkinButton : public Base {
public:
    explicit TSkinButton(TComponent* owner);
    TBitmap& Glyph() { return *face_.Glyph; }
    void SetGlyph(const TBitmap& glyph);
    int NumGlyphs() const { return face_.NumGlyphs; }
    void SetNumGlyphs(int value);
    TColor ActiveTextColor() const { return face_.ActiveTextColor; }
    void SetActiveTextColor(TColor value);
    TLayout Layout() const { return face_.Layout; }
    void SetLayout(TLayout value);
    TepWavePlayer* ClickSound() const { return face_.ClickSound; }
    void SetClickSound(TepWavePlayer* player);
    TepWavePlayer* ActiveSound() const { return face_.ActiveSound; }
    void SetActiveSound(TepWavePlayer* player);
    bool Hot() const { return face_.Hot; }
    bool Pressed() const { return face_.Pressed; }
    // True only strictly inside: the outermost row and column do not count.
    virtual bool HitTest(int x, int y) const;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    void DrawGlyph() { face_.DrawGlyph(this->Offscreen(), this->Enabled()); }
    TButtonFace face_;
};

using TButtonGControl = TSkinButton<TEffectGControl>;
using TButtonCControl = TSkinButton<TEffectCControl>;
