/*
 * Implements the base label's text format, accelerator keys, font smoothing and twinkling, and the
 * 3D label that paints its caption inside a bevel with optional rotation. Setters funnel into
 * GetChange, which resizes through AdjustSize before the base reacts. Font changes arrive as
 * CM_FONTCHANGED and pass through ApplyFontSmoothing and FontChanged. Either may change the font
 * again, which sends the message round a second time. Twinkling flips visiblePhase_ on a timer
 * whose interval alternates between the visible and invisible times.
 */
#include "controls/VfxLabel.h"

#include <algorithm>

#include "controls/VfxApplication.h"
#include "controls/VfxCustomStatusBar.h"
#include "controls/VfxDrawText.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/StdCtrls.h"

namespace {

constexpr uint32_t kWordBreakExpandTabs = DT_WORDBREAK | DT_EXPANDTABS;

uint32_t ClampInterval(int32_t ms)
{
    // Keeps timer intervals within 1 to 65535 ms: 0 or a negative time becomes 1, and 100000
    // becomes 65535.
    return static_cast<uint32_t>(std::clamp<int32_t>(ms, 1, 0xFFFF));
}

// The alignments run top row first, so any value from agCenterLeft on lies in the centre or bottom
// row.
bool CentreOrBottomRow(TVfxAlignment a) { return a >= agCenterLeft; }

}  // namespace

uint32_t VfxAlignmentFlags(TVfxAlignment alignment)
{
    // Indexed in row order: the top row has no vertical flag, the centre row DT_VCENTER, the
    // bottom row DT_BOTTOM, each with left, centre and right; index 5 gives DT_VCENTER | DT_RIGHT.
    static constexpr uint32_t kFlags[] = {0, DT_CENTER, DT_RIGHT, DT_VCENTER,
        DT_VCENTER | DT_CENTER, DT_VCENTER | DT_RIGHT, DT_BOTTOM, DT_BOTTOM | DT_CENTER,
        DT_BOTTOM | DT_RIGHT};
    return kFlags[alignment];
}

uint32_t VfxLabelOptionFlags(TVfxLabelOptions options)
{
    uint32_t flags = 0;
    if (options & loPathEllipsis) flags |= DT_PATH_ELLIPSIS;
    if (options & loEndEllipsis) flags |= DT_END_ELLIPSIS;
    if (options & loEditControl) flags |= DT_EDITCONTROL;
    return flags;
}

TVfxBaseLabel::TVfxBaseLabel(TComponent* owner) : TVfxBaseGraphicControl(owner) { }

TVfxBaseLabel::~TVfxBaseLabel()
{
    // The timer goes first so PhaseChange cannot run during teardown; clearing the focus control
    // removes the free notification registered on it.
    twinkleTimer_.reset();
    SetFocusControl(nullptr);
}

uint32_t TVfxBaseLabel::TextFormat(bool singleLine) const
{
    uint32_t format = singleLine ? uint32_t{DT_SINGLELINE} : 0u;
    format |= kWordBreakExpandTabs | VfxAlignmentFlags(alignment_) | VfxLabelOptionFlags(options_);
    // With the accelerator hidden, DT_NOPREFIX draws "&" as a plain character.
    if (!showAccelChar_) format |= DT_NOPREFIX;
    return format;
}

void TVfxBaseLabel::GetChange(TObject* sender)
{
    AdjustSize();
    TVfxBaseGraphicControl::GetChange(sender);
}

void TVfxBaseLabel::Loaded()
{
    TVfxBaseGraphicControl::Loaded();
    // The canvas font is copied here because FontChanged skips everything while csLoading is set.
    Canvas()->Font().Assign(Font());
    AdjustSize();
}

void TVfxBaseLabel::FontChanged(TObject* sender)
{
    if (ComponentState() & csLoading) return;
    // While reading, the canvas keeps its font, but GetChange still runs.
    if (!(ComponentState() & csReading)) Canvas()->Font().Assign(Font());
    GetChange(sender);
}

void TVfxBaseLabel::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_DIALOGCHAR:
        // The key is taken only when the label shows accelerators, has a focus control and is
        // enabled; Result 1 marks it handled even when that control cannot take focus.
        if (showAccelChar_ && focusControl_ && Enabled() &&
            IsAccel(static_cast<char16_t>(m.WParam), Caption())) {
            if (focusControl_->CanFocus()) focusControl_->SetFocus();
            m.Result = 1;
            return;
        }
        TVfxBaseGraphicControl::Dispatch(m);
        return;
    case CM_FONTCHANGED:
        // If smoothing alters the font, SetLogFont raises a second CM_FONTCHANGED, and on that
        // pass ApplyFontSmoothing finds the quality already right and returns.
        ApplyFontSmoothing();
        TVfxBaseGraphicControl::Dispatch(m);
        FontChanged(nullptr);
        return;
    default:
        TVfxBaseGraphicControl::Dispatch(m);
    }
}

void TVfxBaseLabel::Notification(TComponent* component, TOperation operation)
{
    TVfxBaseGraphicControl::Notification(component, operation);
    // Only the pointer is cleared; the control is being freed, so its notification is not removed.
    if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TVfxBaseLabel::SetFocusControl(TWinControl* value)
{
    if (value == focusControl_) return;
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = value;
    if (value) value->FreeNotification(this);
}

void TVfxBaseLabel::SetFontSmoothing(bool value)
{
    if (value == fontSmoothing_) return;
    fontSmoothing_ = value;
    ApplyFontSmoothing();
}

void TVfxBaseLabel::ApplyFontSmoothing()
{
    TLogFont description = Font().LogFont();
    // Example: with smoothing on and lfQuality already ANTIALIASED_QUALITY nothing changes; this
    // early return ends the CM_FONTCHANGED round trip.
    if ((description.lfQuality == ANTIALIASED_QUALITY) == fontSmoothing_) return;
    description.lfQuality = fontSmoothing_ ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
    Font().SetLogFont(description);  // comes back through CM_FONTCHANGED
}

void TVfxBaseLabel::SetText(const std::string& text)
{
    if (text == Caption()) return;
    TVfxBaseGraphicControl::SetText(text);
    AdjustSize();
    Redraw();
}

void TVfxBaseLabel::SetAlignment(TVfxAlignment value)
{
    if (value == alignment_) return;
    alignment_ = value;
    GetChange(this);
}

void TVfxBaseLabel::SetOptions(TVfxLabelOptions value)
{
    if (value == options_) return;
    options_ = value;
    GetChange(this);
}

void TVfxBaseLabel::SetMultiLine(bool value)
{
    if (value == multiLine_) return;
    multiLine_ = value;
    GetChange(this);
}

void TVfxBaseLabel::SetAutoSize(bool value)
{
    if (value == autoSize_) return;
    autoSize_ = value;
    AdjustSize();
}

void TVfxBaseLabel::SetShowAccelChar(bool value)
{
    if (value == showAccelChar_) return;
    showAccelChar_ = value;
    Redraw();
}

void TVfxBaseLabel::SetTwinkle(bool value)
{
    if (value == twinkle_) return;
    twinkle_ = value;
    if (value) {
        // In the designer twinkle_ is set but no timer is made, so the caption stays steady there.
        if (ComponentState() & csDesigning) return;
        // The timer starts with the visible interval and is enabled only if the label is.
        twinkleTimer_ = std::make_unique<TVfxTimer>(
            ClampInterval(twinkleVisible_), [this](TObject*) { PhaseChange(); }, Enabled(),
            useGlobalTimer_);
        return;
    }
    twinkleTimer_.reset();
    // Turning twinkling off returns to the visible phase so the caption is not left hidden.
    visiblePhase_ = true;
    Redraw();
}

void TVfxBaseLabel::FitToCaption(TVfx3DCaption* caption, int margin, int extraWidth)
{
    if (Align() != alNone || !AutoSize() || Loading()) return;
    TRect r = ClientRect();
    // DT_CALCRECT measures instead of drawing; r.Right then serves as the width, plus extraWidth,
    // and r.Bottom as the height.
    VfxDrawText3D(*Canvas(), Caption(), caption, TextFormat(!MultiLine()) | DT_CALCRECT, margin,
        ShowAccelChar(), MultiLine(), Font(), r);
    SetBounds(Left(), Top(), r.Right + extraWidth, r.Bottom);
}

void TVfxBaseLabel::FillUnlessTransparent(TCanvas& canvas)
{
    if (Transparent()) return;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ClientRect());
}

void TVfxBaseLabel::DrawCaption(TCanvas& canvas, TVfx3DCaption* caption, const TRect* clip,
    uint32_t options, uint32_t format, const TRect& rect)
{
    canvas.Font().Assign(Font());
    canvas.Brush().SetStyle(bsClear);
    // In the hidden phase the caption is skipped when twinkleColor_ is clNone, and otherwise drawn
    // in that colour.
    if (!visiblePhase_) {
        if (twinkleColor_ == clNone) return;
        canvas.Font().SetColor(twinkleColor_);
    }
    VfxDrawTextExt(canvas, Caption(), caption, clip, options, format, rect);
}

void TVfxBaseLabel::PhaseChange()
{
    // A tick that arrives after the timer is gone does nothing.
    if (!twinkleTimer_) return;
    visiblePhase_ = !visiblePhase_;
    // The new interval belongs to the phase just entered.
    twinkleTimer_->SetInterval(ClampInterval(visiblePhase_ ? twinkleVisible_ : twinkleInVisible_));
    if (Visible()) Redraw();
}

TVfxLabel::TVfxLabel(TComponent* owner)
    : TVfxBaseLabel(owner), bevel_(std::make_unique<TVfxBevel>()),
      fontFX_(std::make_unique<TVfxFxCaption>())
{
    // Bevel changes resize and repaint through GetChange; caption-effect changes go through
    // FontChanged, which checks the font against the angle.
    bevel_->OnChange = [this](TObject* sender) { GetChange(sender); };
    fontFX_->OnChange = [this](TObject* sender) { FontChanged(sender); };
}

TVfxLabel::~TVfxLabel()
{
    bevel_->OnChange = nullptr;
    fontFX_->OnChange = nullptr;
}

namespace {

// Labels on a status bar leave its label offset free at their left.
int StatusBarLabelOffset(TControl* label)
{
    auto* bar = dynamic_cast<TVfxCustomStatusBar*>(label->Parent());
    return bar ? bar->GetLabelOffset() : 0;
}

}  // namespace

void TVfxLabel::FontChanged(TObject* sender)
{
    // Only a rotated caption needs a TrueType font.
    if (!(ComponentState() & csLoading) && fontFX_->Angle() != 0) {
        TCanvas& canvas = *Canvas();
        canvas.Font().Assign(Font());
        if (!VfxIsTrueTypeFont(canvas)) {
            // When the effect itself changed, the font switches to Arial and the resulting message
            // does the rest; when the font changed instead, the rotation is dropped to 0.
            if (sender == fontFX_.get()) {
                Font().SetName("Arial");  // the font change comes back through CM_FONTCHANGED
                return;
            }
            fontFX_->SetAngle(0);
        }
    }
    TVfxBaseLabel::FontChanged(sender);
}

void TVfxLabel::AdjustSize()
{
    FitToCaption(fontFX_.get(), bevel_->TotalWidth(), StatusBarLabelOffset(this));
}

void TVfxLabel::Paint()
{
    // painting_ stops a repaint requested while drawing from starting a second paint.
    if (painting_ || Loading()) return;
    // With no caption content and no bevel, the base graphic control paints instead.
    if (ContentEmpty() && bevel_->TotalWidth() == 0) {
        TVfxBaseGraphicControl::Paint();
        return;
    }
    painting_ = true;
    TCanvas& canvas = *Canvas();
    FillUnlessTransparent(canvas);
    TRect rect = ClientRect();
    rect.Left += StatusBarLabelOffset(this);
    uint32_t options = Enabled() ? uint32_t{kVfxTextEnabled} : 0u;
    if (bevel_->TotalWidth() > 0) {
        // PaintBevel returns the area left inside the bevel, and the caption is clipped to it.
        rect = bevel_->PaintBevel(canvas, rect, Transparent() || bevel_->BorderColor() == Color());
        options |= kVfxTextClip;
    }
    const bool rotated = fontFX_->Angle() != 0;
    // Rotated text is always drawn as a single line.
    const bool singleLine = !MultiLine() || rotated;
    const uint32_t format = TextFormat(singleLine);
    // Without AutoSize the box can be larger than the text; a rotated caption not at top-left, or
    // multi-line text in the centre or bottom row, gets its rect computed within the bounds rather
    // than relying on DT_ alignment flags alone.
    if (!AutoSize() &&
        ((rotated && Alignment() != agTopLeft) ||
            (!singleLine && CentreOrBottomRow(Alignment())))) {
        const TRect bounds = rect;
        VfxCalcTextRect3D(Alignment(), Caption(), fontFX_.get(), rect, format, ShowAccelChar(),
            MultiLine(), Font(), bounds);
    }
    const TRect clip = rect;
    DrawCaption(canvas, fontFX_.get(), &clip, options, format, rect);
    painting_ = false;
}
