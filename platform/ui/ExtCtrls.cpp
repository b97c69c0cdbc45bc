/*
 * Implements a panel, a bevel, an image, a paint box and a splitter. The panel fills its area and
 * paints an outer bevel ring, a border gap, an inner ring and a caption, and it can shrink the
 * area its children are aligned in by the same amounts. The image draws its picture stretched,
 * centred or at the origin. The paint box keeps a bitmap for drawing done outside paint passes and
 * copies it in each pass. The splitter resizes the adjacent control aligned to the same side while
 * the left button is dragged. The shared Bevel helper draws the highlight and shadow rings for the
 * panel and the bevel box.
 */
#include "platform/ui/ExtCtrls.h"

#include <algorithm>

namespace {

// Draws one bevel ring of `width` pixels and shrinks r by it.
void Bevel(TCanvas& c, TRect& r, TBevelCut cut, int width)
{
    if (cut == bvNone) return;
    // A lowered cut puts the shadow on the top-left and the highlight on the bottom-right; every
    // other cut reverses them.
    TColor tl = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor br = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    // Each ring draws its top-left edges in tl and its bottom-right edges in br, then shrinks r by
    // one pixel per side; bvSpace only shrinks, leaving a gap. For example, width 2 on a 10x10
    // rectangle leaves 6x6.
    for (int i = 0; i < width && !r.IsEmpty(); ++i) {
        if (cut != bvSpace) {
            c.Pen().SetColor(tl);
            c.MoveTo(r.Left, r.Bottom - 1);
            c.LineTo(r.Left, r.Top);
            c.LineTo(r.Right - 1, r.Top);
            c.Pen().SetColor(br);
            c.LineTo(r.Right - 1, r.Bottom - 1);
            // LineTo stops short of its end point, so ending at Left-1 still colours the pixel at
            // Left on the bottom row.
            c.LineTo(r.Left - 1, r.Bottom - 1);
        }
        r.Inflate(-1, -1);
    }
}

}  // namespace

// ============ TPanel ============

TPanel::TPanel(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque |
        csDoubleClicks | csReplicatable;
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

// Bevel and border settings change both the client inset used for alignment and the painted frame,
// so both steps are needed.
void TPanel::Changed()
{
    Realign();
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut v)
{
    if (v == bevelOuter_) return;
    bevelOuter_ = v;
    Changed();
}
void TPanel::SetBevelInner(TBevelCut v)
{
    if (v == bevelInner_) return;
    bevelInner_ = v;
    Changed();
}
void TPanel::SetBevelWidth(int v)
{
    v = std::max(1, v);
    if (v == bevelWidth_) return;
    bevelWidth_ = v;
    Changed();
}
void TPanel::SetBorderWidth(int v)
{
    v = std::max(0, v);
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Changed();
}
void TPanel::SetBorderStyle(TPanelBorderStyle v)
{
    if (v == borderStyle_) return;
    borderStyle_ = v;
    // The border is a window style set in CreateParams, so the window is recreated rather than
    // just repainted.
    RecreateWnd();
}
void TPanel::SetBevelInsetsChildren(bool v)
{
    if (v == bevelInsetsChildren_) return;
    bevelInsetsChildren_ = v;
    // This flag only affects AdjustClientRect, so a realign suffices.
    Realign();
}
void TPanel::SetAlignment(TAlignment v)
{
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TPanel::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (borderStyle_ == pbsSingle) params.Style |= WS_BORDER;
}

void TPanel::AdjustClientRect(TRect& rect)
{
    // For example, border 2, bevel width 1 and both bevels set give an inset of 4 per side.
    // Without bevelInsetsChildren_, only the border width insets.
    int inset = borderWidth_;
    if (bevelInsetsChildren_) {
        if (bevelOuter_ != bvNone) inset += bevelWidth_;
        if (bevelInner_ != bvNone) inset += bevelWidth_;
    }
    rect.Inflate(-inset, -inset);
}

void TPanel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Color());
    c->FillRect(r);
    Bevel(*c, r, bevelOuter_, bevelWidth_);
    // Painting follows the same order as AdjustClientRect: outer ring, border gap, inner ring. The
    // caption is then centred vertically in what remains.
    r.Inflate(-borderWidth_, -borderWidth_);
    Bevel(*c, r, bevelInner_, bevelWidth_);
    if (Caption().empty()) return;
    c->Font().Assign(Font());
    // A clear brush lets the panel fill show behind the text; the solid style is restored
    // afterwards.
    c->Brush().SetStyle(bsClear);
    uint32_t align = alignment_ == taLeftJustify ? DT_LEFT
        : alignment_ == taRightJustify           ? DT_RIGHT
                                                 : DT_CENTER;
    c->DrawText(Caption(), r, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | align);
    c->Brush().SetStyle(bsSolid);
}

void TPanel::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
        TCustomControl::Dispatch(m);
        // The caption drawn by Paint depends on the text and the font, so these messages also
        // repaint.
        Invalidate();
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}

// ============ TBevel ============

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 50, 50);
    controlStyle_ |= csReplicatable;
}

void TBevel::SetShape(TBevelShape v)
{
    if (v == shape_) return;
    shape_ = v;
    Invalidate();
}
void TBevel::SetStyle(TBevelStyle v)
{
    if (v == style_) return;
    style_ = v;
    Invalidate();
}

void TBevel::Paint()
{
    TCanvas* c = Canvas();
    TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    int w = Width(), h = Height();
    auto line = [&](TColor col, int x1, int y1, int x2, int y2) {
        c->Pen().SetColor(col);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    switch (shape_) {
    case bsBox: {
        TRect r = ClientRect();
        Bevel(*c, r, style_ == bsLowered ? bvLowered : bvRaised, 1);
        break;
    }
    case bsFrame: {
        // Two nested rectangles offset by one pixel: the etched frame.
        c->Brush().SetStyle(bsClear);
        c->Pen().SetColor(first);
        c->Rectangle(0, 0, w - 1, h - 1);
        c->Pen().SetColor(second);
        c->Rectangle(1, 1, w, h);
        c->Brush().SetStyle(bsSolid);
        break;
    }
    case bsTopLine:
        // Edge shapes draw two one-pixel lines, the first colour outermost. The bottom and right
        // shapes use h-2/h-1 and w-2/w-1 to stay inside the control.
        line(first, 0, 0, w, 0);
        line(second, 0, 1, w, 1);
        break;
    case bsBottomLine:
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, h);
        line(second, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(first, w - 2, 0, w - 2, h);
        line(second, w - 1, 0, w - 1, h);
        break;
    case bsSpacer:
        break;
    }
}

// ============ TImage ============

TImage::TImage(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 105, 105);
    controlStyle_ |= csReplicatable;
}

TPicture& TImage::Picture()
{
    // Invalidates on every access, since the caller may change the picture through the returned
    // reference.
    Invalidate();
    return picture_;
}

void TImage::SetStretch(bool v)
{
    if (v == stretch_) return;
    stretch_ = v;
    Invalidate();
}
void TImage::SetCenter(bool v)
{
    if (v == center_) return;
    center_ = v;
    Invalidate();
}
void TImage::SetTransparent(bool v)
{
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void TImage::Paint()
{
    TGraphic* g = picture_.Graphic();
    if (!g || g->Empty()) return;
    TCanvas* c = Canvas();
    bool wasTransparent = g->Transparent();
    // The control's transparency is applied only for this draw and restored at the end, so the
    // graphic keeps its own setting.
    if (transparent_ != wasTransparent) g->SetTransparent(transparent_);
    if (stretch_) {
        c->StretchDraw(ClientRect(), *g);
    } else {
        // The offset is negative when the graphic is larger, which crops equally on both sides.
        // For example, a control width of 105 and a graphic width of 125 give x = -10.
        int x = center_ ? (Width() - g->Width()) / 2 : 0;
        int y = center_ ? (Height() - g->Height()) / 2 : 0;
        c->Draw(x, y, *g);
    }
    if (transparent_ != wasTransparent) g->SetTransparent(wasTransparent);
}

// ============ TPaintBox ============

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 105, 105);
    controlStyle_ |= csReplicatable;
}

TPaintBox::~TPaintBox() = default;

TCanvas* TPaintBox::Canvas()
{
    // During OnPaint, callers draw directly on the control. At other times they get a canvas on a
    // retained bitmap, created at first use at the current size (at least 1x1) and filled with the
    // control's colour.
    if (painting_) return TGraphicControl::Canvas();
    int w = std::max(1, Width()), h = std::max(1, Height());
    if (!retained_) {
        retained_ = std::make_unique<TBitmap>(w, h, pf32bit);
        TCanvas fill(retained_.get());
        fill.Brush().SetColor(Color());
        fill.FillRect(TRect{0, 0, w, h});
        retainedCanvas_ = std::make_unique<TCanvas>(retained_.get());
    }
    // What is drawn now is shown by the next paint pass.
    Invalidate();
    // The font is assigned on each call so the retained canvas follows the control's font.
    retainedCanvas_->Font().Assign(Font());
    return retainedCanvas_.get();
}

void TPaintBox::BoundsChanged(bool moved, bool sized)
{
    TGraphicControl::BoundsChanged(moved, sized);
    if (!sized || !retained_) return;
    // The new bitmap takes the new size, which may also be smaller; old content is copied at the
    // origin and is cropped when shrinking.
    auto grown = std::make_unique<TBitmap>(std::max(1, Width()), std::max(1, Height()), pf32bit);
    TCanvas c(grown.get());
    c.Brush().SetColor(Color());
    c.FillRect(TRect{0, 0, grown->Width(), grown->Height()});
    c.BitBltBitmap(0, 0, retained_->Width(), retained_->Height(), *retained_, 0, 0, SRCCOPY);
    retained_ = std::move(grown);
    // Recreated because the old canvas was built on the bitmap that was just replaced.
    retainedCanvas_ = std::make_unique<TCanvas>(retained_.get());
}

void TPaintBox::Paint()
{
    TCanvas* c = TGraphicControl::Canvas();
    // The retained drawing is copied first, so OnPaint draws on top of it.
    if (retained_)
        c->BitBltBitmap(0, 0, retained_->Width(), retained_->Height(), *retained_, 0, 0, SRCCOPY);
    if (!OnPaint) return;
    painting_ = true;
    // Clears painting_ when OnPaint returns or throws, so Canvas() goes back to the retained
    // bitmap.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{painting_};
    c->Font().Assign(Font());
    c->Brush().SetColor(Color());
    OnPaint(this);
}

// ============ TSplitter ============

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner)
{
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
    SetParentColor(true);
    // Replaces the inherited style flags with mouse capture alone.
    controlStyle_ = csCaptureMouse;
}

void TSplitter::SetBeveled(bool v)
{
    if (v == beveled_) return;
    beveled_ = v;
    Invalidate();
}

void TSplitter::RequestAlign()
{
    TGraphicControl::RequestAlign();
    SetCursor(Horizontal() ? crHSplit : crVSplit);
}

TControl* TSplitter::FindNeighbour() const
{
    TWinControl* p = Parent();
    if (!p) return nullptr;
    // The neighbour touches the splitter's edge on the side it is aligned to.
    int edge = Align() == alLeft ? Left()
        : Align() == alRight     ? Left() + Width()
        : Align() == alTop       ? Top()
                                 : Top() + Height();
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        int cEdge = Align() == alLeft ? c->Left() + c->Width()
            : Align() == alRight      ? c->Left()
            : Align() == alTop        ? c->Top() + c->Height()
                                      : c->Top();
        // Returns the first visible control with the same alignment whose far edge meets the
        // splitter's near edge. For example, an alLeft splitter at Left 100 matches an alLeft
        // control at Left 0 with Width 100.
        if (cEdge == edge) return c;
    }
    return nullptr;
}

void TSplitter::SizeLimits(TControl* neighbour, int& minSize, int& maxSize) const
{
    minSize = minSize_;
    TWinControl* p = Parent();
    if (!p || !neighbour) {
        maxSize = minSize;
        return;
    }
    TRect client = p->ClientRect();
    int avail = Horizontal() ? client.Width() : client.Height();
    // avail is the parent's client extent minus every other visible control aligned on the same
    // axis, the splitter included. For example, client width 500, splitter 3 and another left
    // panel 97 give avail 400; with minSize_ 30, max is 370.
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == neighbour || !c->Visible()) continue;
        bool sameAxis = Horizontal() ? (c->Align() == alLeft || c->Align() == alRight)
                                     : (c->Align() == alTop || c->Align() == alBottom);
        if (sameAxis) avail -= Horizontal() ? c->Width() : c->Height();
    }
    maxSize = std::max(minSize, avail - minSize_);
}

void TSplitter::ApplySize(int size)
{
    if (!control_) return;
    bool accept = true;
    if (OnCanResize) OnCanResize(this, size, accept);
    // OnCanResize can veto the resize, and a size equal to the current one does nothing.
    if (!accept || size == NeighbourSize(control_)) return;
    TWinControl* p = Parent();
    // Alignment is held off while the neighbour changes, so the parent realigns once, at
    // EnableAlign.
    if (p) p->DisableAlign();
    switch (Align()) {
    case alLeft:
        control_->SetWidth(size);
        break;
    case alRight:
        // Right and bottom neighbours keep their far edge fixed. For example, Left 300 and Width
        // 100 resized to 120 move Left to 280.
        control_->SetBounds(
            control_->Left() + control_->Width() - size, control_->Top(), size, control_->Height());
        break;
    case alTop:
        control_->SetHeight(size);
        break;
    case alBottom:
        control_->SetBounds(
            control_->Left(), control_->Top() + control_->Height() - size, control_->Width(), size);
        break;
    default:
        break;
    }
    if (p) p->EnableAlign();
}

void TSplitter::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetColor(Color());
    c->FillRect(r);
    if (!beveled_) return;
    if (Horizontal())
        r.Inflate(-1, 0);
    else
        r.Inflate(0, -1);
    TRect e = r;
    c->DrawEdge(e, BDR_RAISEDINNER, BF_RECT);
}

void TSplitter::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN: {
        TGraphicControl::Dispatch(m);
        // The neighbour is fixed at the press; when none is found, the drag that follows does
        // nothing.
        control_ = FindNeighbour();
        if (!control_) return;
        // Screen coordinates are used because the splitter itself moves as the neighbour resizes,
        // so client coordinates would drift.
        downScreen_ = ClientToScreen(LParamToPoint(m.LParam));
        startSize_ = NeighbourSize(control_);
        return;
    }
    case WM_MOUSEMOVE: {
        TGraphicControl::Dispatch(m);
        if (!control_ || !(m.WParam & MK_LBUTTON)) return;
        TPoint now = ClientToScreen(LParamToPoint(m.LParam));
        int delta = Horizontal() ? now.X - downScreen_.X : now.Y - downScreen_.Y;
        // For right and bottom neighbours, moving toward them shrinks them, hence the sign flip.
        if (Align() == alRight || Align() == alBottom) delta = -delta;
        int lo = 0, hi = 0;
        SizeLimits(control_, lo, hi);
        int size = std::clamp(startSize_ + delta, lo, hi);
        if (resizeStyle_ != rsNone) ApplySize(size);
        return;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        // Releasing the capture below sends WM_CAPTURECHANGED here: take the state first.
        TControl* was = control_;
        control_ = nullptr;
        if (m.Msg == WM_LBUTTONUP) TGraphicControl::Dispatch(m);
        // OnMoved fires only on button release after a press that found a neighbour, never on loss
        // of capture.
        if (was && m.Msg == WM_LBUTTONUP && OnMoved) OnMoved(this);
        return;
    }
    default:
        TGraphicControl::Dispatch(m);
    }
}
