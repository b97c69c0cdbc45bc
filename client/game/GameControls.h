#pragma once
// The small controls the game window is laid out with beyond platform/ui's standard
// ones: the look of its buttons, a picture box and the board's paint box, which is
// the surface the shared board painter draws on.

#include <functional>
#include <string>

#include "client/painter/BoardPainter.h"
#include "controls/SpeedButton.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Controls.h"

// A tool button in the game window's look: white, one grey ring, a warm gradient while
// hot; a graphic control, so the board and the chat line keep the focus.
TepSpeedButton* NewGameButton(TComponent* owner);

// A picture stretched over its bounds (a player's photo); empty shows its Color.
class TPhotoBox : public TGraphicControl {
public:
    explicit TPhotoBox(TComponent* owner);
    void SetPicture(TBitmap picture);
    void ClearPicture();
    bool HasPicture() const { return picture_.Width() > 0; }
    const TBitmap& Picture() const { return picture_; }

protected:
    void Paint() override;

private:
    TBitmap picture_{0, 0};
};

// The board's paint box: the surface of a board painter, which it asks to paint and
// to which it reports mouse presses and releases.
class TBoardBox : public TCustomControl, public IBoardSurface {
public:
    explicit TBoardBox(TComponent* owner);
    void SetPainter(TVeskGoPB* painter) { painter_ = painter; }
    TVeskGoPB* Painter() const { return painter_; }
    // Whole-board paints asked of the painter (OnPaint); moves must not add to it.
    int PaintCount() const { return paints_; }

    TCanvas* BoardCanvas() override;
    void SetBoardExtent(int width, int height) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TVeskGoPB* painter_ = nullptr;
    int paints_ = 0;
};
