/*
 * Resizes the neighbouring control along the splitter's alignment. A left press finds that
 * control, bounds the new size by MinSize and the room left in the parent, and draws an inverted
 * line on the parent. Each move erases and redraws that line at the clamped offset, and the
 * release applies the size. StopSizing undoes the line, the key hook and the free notifications.
 * Escape, loss of capture, and the target's removal end sizing without applying it.
 */
#include "controls/Splitter.h"

#include "controls/ImagePanel.h"
#include "platform/ui/Forms.h"

TepSplitter::TepSplitter(TComponent* owner)
    : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>())
{
    controlStyle_ |= csOpaque;
    SetAlign(alLeft);
    SetWidth(3);
    SetCursor(crHSplit);
    SetParentColor(true);
}

TepSplitter::~TepSplitter()
{
    // Freed in the middle of a drag: the key handler and the line go back first.
    if (Sizing()) {
        // Cleared so that StopSizing fires no OnMoved handler for an object being destroyed.
        OnMoved = nullptr;
        StopSizing();
    }
}

void TepSplitter::SetUseGlyph(bool v)
{
    useGlyph_ = v;
    Invalidate();
}

void TepSplitter::SetSplitterGlyph(const TBitmap& glyph)
{
    glyph_->Assign(glyph);
    Invalidate();
}

void TepSplitter::SetInnerColor(TColor v)
{
    innerColor_ = v;
    Invalidate();
}

void TepSplitter::SetOuterColor(TColor v)
{
    outerColor_ = v;
    Invalidate();
}

void TepSplitter::SetBeveled(bool v)
{
    beveled_ = v;
    Invalidate();
}

void TepSplitter::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Color());
    c->FillRect(r);
    // A non-empty glyph replaces the bevel entirely.
    if (useGlyph_ && glyph_->Width() > 0 && glyph_->Height() > 0) {
        TileGraphic(c, *glyph_, Width(), Height());
        return;
    }
    if (!beveled_) return;
    // Across the splitter the rectangle shrinks one pixel per side; along it it grows two. The two
    // offsets then draw the inner ring one pixel down-right and the outer ring one pixel up-left.
    // For a left splitter 3 wide and 100 high, the inner ring is at (2,-1)-(3,101) and the outer
    // at (0,-3)-(1,99).
    if (Align() != alLeft && Align() != alRight)
        r.Inflate(2, -1);
    else
        r.Inflate(-1, 2);
    r.Offset(1, 1);
    c->Brush().SetColor(innerColor_);
    c->FrameRect(r);
    r.Offset(-2, -2);
    c->Brush().SetColor(outerColor_);
    c->FrameRect(r);
}

TControl* TepSplitter::FindControl() const
{
    TWinControl* parent = Parent();
    if (!parent) return nullptr;
    TPoint p;
    // Probes the first pixel outside the splitter on the side of its neighbour. A non-edge
    // alignment finds nothing, so no sizing starts.
    switch (Align()) {
    case alTop:
        p = TPoint{Left(), Top() - 1};
        break;
    case alBottom:
        p = TPoint{Left(), Top() + Height()};
        break;
    case alLeft:
        p = TPoint{Left() - 1, Top()};
        break;
    case alRight:
        p = TPoint{Left() + Width(), Top()};
        break;
    default:
        return nullptr;
    }
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        // The first control in the parent's order whose bounds contain the probe wins.
        if (c != this && PtInRect(c->BoundsRect(), p)) return c;
    }
    return nullptr;
}

void TepSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || Sizing()) return;
    control_ = FindControl();
    down_ = TPoint{x, y};
    if (!control_) return;
    control_->FreeNotification(this);
    TWinControl* parent = Parent();
    const bool vertical = Align() == alTop || Align() == alBottom;
    int taken = 0;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible()) continue;
        // Sums every visible control stacked on the same axis, including this splitter and the
        // target. The target's own size is added back below, so only the others count.
        if (vertical && (c->Align() == alTop || c->Align() == alBottom)) taken += c->Height();
        if (!vertical && (c->Align() == alLeft || c->Align() == alRight)) taken += c->Width();
    }
    const int room = vertical ? parent->ClientHeight() : parent->ClientWidth();
    // With parent width 500, a left panel of 150, this splitter of 3, a right panel of 100 and
    // MinSize 30: taken is 253 and maxSize_ is 500 - 30 - 253 + 150 = 367.
    maxSize_ = room - minSize_ - taken + (vertical ? control_->Height() : control_->Width());
    CalcSplitSize(x, y);
    lineDC_ = std::make_unique<TControlCanvas>(parent);
    if (TCustomForm* form = GetParentForm(this)) {
        if (TWinControl* active = form->ActiveControl()) {
            hooked_ = active;
            savedKeyDown_ = active->OnKeyDown;
            active->FreeNotification(this);
            // Escape cancels the drag; every other key goes on to the handler that was replaced.
            active->OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState s) {
                if (key == VK_ESCAPE) {
                    StopSizing();
                    return;
                }
                FireEvent(savedKeyDown_, sender, key, s);
            };
        }
    }
    DrawLine();
}

void TepSplitter::CalcSplitSize(int x, int y)
{
    const bool vertical = Align() == alTop || Align() == alBottom;
    // split_ is the pointer's offset from the press point. For bottom and right alignment a
    // positive offset shrinks the control, because its far edge stays fixed.
    split_ = vertical ? y - down_.Y : x - down_.X;
    int size = 0;
    switch (Align()) {
    case alTop:
        size = control_->Height() + split_;
        break;
    case alBottom:
        size = control_->Height() - split_;
        break;
    case alLeft:
        size = control_->Width() + split_;
        break;
    case alRight:
        size = control_->Width() - split_;
        break;
    default:
        break;
    }
    newSize_ = size;
    // MinSize is checked first, so it wins when it exceeds maxSize_.
    if (size < minSize_)
        newSize_ = minSize_;
    else if (size > maxSize_)
        newSize_ = maxSize_;
    // Moves split_ back so that the line stops at the clamped size. For a left control 100 wide
    // with MinSize 30, down_.X 1 and x -90: split_ is -91 and size 9; newSize_ becomes 30, fix is
    // 21, and split_ becomes -70.
    if (size != newSize_) {
        const int fix = newSize_ - size;
        split_ += (Align() == alRight || Align() == alBottom) ? -fix : fix;
    }
}

void TepSplitter::DrawLine()
{
    if (!lineDC_) return;
    // PATINVERT is its own inverse, so the same call draws and erases the line; lineVisible_
    // tracks which one happened last.
    lineVisible_ = !lineVisible_;
    lineDC_->AdoptRetained();
    const bool vertical = Align() == alTop || Align() == alBottom;
    const int x = Left() + (vertical ? 0 : split_);
    const int y = Top() + (vertical ? split_ : 0);
    lineDC_->Brush().SetColor(clWhite);
    lineDC_->PatBlt(x, y, Width(), Height(), PATINVERT);
}

void TepSplitter::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!Sizing()) return;
    DrawLine();
    CalcSplitSize(x, y);
    DrawLine();
}

void TepSplitter::ApplySize()
{
    TWinControl* parent = Parent();
    switch (Align()) {
    case alTop:
        // Top and left controls keep their origin, so only the size changes.
        control_->SetHeight(newSize_);
        break;
    case alLeft:
        control_->SetWidth(newSize_);
        break;
    case alBottom:
    case alRight: {
        // Bottom and right controls move their origin so that the far edge stays put; for example
        // top 200 and height 100 become top 150 and height 150. Alignment is suspended around the
        // change and resumed even when SetBounds throws.
        parent->DisableAlign();
        try {
            if (Align() == alBottom)
                control_->SetBounds(control_->Left(),
                    control_->Top() + control_->Height() - newSize_, control_->Width(), newSize_);
            else
                control_->SetBounds(control_->Left() + control_->Width() - newSize_,
                    control_->Top(), newSize_, control_->Height());
        } catch (...) {
            parent->EnableAlign();
            throw;
        }
        parent->EnableAlign();
        break;
    }
    default:
        break;
    }
}

void TepSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!Sizing()) return;
    // The line is erased before the resize so that the inverted pixels do not remain over the new
    // layout.
    if (lineVisible_) DrawLine();
    ApplySize();
    StopSizing();
}

void TepSplitter::Unhook()
{
    if (!hooked_) return;
    hooked_->OnKeyDown = savedKeyDown_;
    hooked_->RemoveFreeNotification(this);
    hooked_ = nullptr;
    savedKeyDown_ = nullptr;
}

void TepSplitter::StopSizing()
{
    if (Sizing()) {
        if (lineVisible_) DrawLine();
        control_->RemoveFreeNotification(this);
        control_ = nullptr;
        lineDC_.reset();
        lineVisible_ = false;
        Unhook();
    }
    // OnMoved fires on every call, including Escape and capture loss, where no size was applied.
    FireEvent(OnMoved, this);
}

void TepSplitter::Dispatch(TMessage& m)
{
    // Losing the mouse in the middle of a drag ends the sizing without applying it.
    // (A release lets go of the capture too, after the button state is cleared.)
    if ((m.Msg == WM_CAPTURECHANGED || m.Msg == WM_CANCELMODE) && Sizing() &&
        (ControlState() & csLButtonDown)) {
        TGraphicControl::Dispatch(m);
        StopSizing();
        return;
    }
    TGraphicControl::Dispatch(m);
}

void TepSplitter::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == hooked_) {
        // The hooked control is going away, so its handler is dropped rather than restored.
        hooked_ = nullptr;
        savedKeyDown_ = nullptr;
    }
    if (component == control_) {
        // The target is gone: the line is erased and the hook undone without applying a size or
        // firing OnMoved.
        if (lineVisible_) DrawLine();
        control_ = nullptr;
        lineDC_.reset();
        lineVisible_ = false;
        Unhook();
    }
}
