/*
 * Implements the simple label: the caption is painted through a caption-effects object, and a jump
 * mode turns the label into a link. Changing the mode recolours the font, adds or removes the
 * underline and switches the cursor. A click opens the target through Opener, and a left press
 * shows the active colour. The legacy stored "UseAsJump" flag is read by DefineProperties and
 * turned into an internet link in Loaded, after the base class has finished loading.
 */
#include "controls/VfxSimpleLabel.h"

#include "controls/VfxDrawText.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Filer.h"

namespace {
// True for an empty string or one made only of spaces and tabs, so a Jump of "  " counts as no
// target and the caption is used instead.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }
}  // namespace

TVfxSimpleLabel::TVfxSimpleLabel(TComponent* owner)
    : TVfxBaseLabel(owner), font3D_(std::make_unique<TVfx3DCaption>())
{
    // The destructor clears this hook again before font3D_ itself is destroyed.
    font3D_->OnChange = [this](TObject* sender) { FontChanged(sender); };
}

TVfxSimpleLabel::~TVfxSimpleLabel() { font3D_->OnChange = nullptr; }

void TVfxSimpleLabel::SetJumpMode(TVfxJumpMode value)
{
    if (value == jumpMode_) return;
    jumpMode_ = value;
    // While loading, setting jmNone only stores the mode and leaves the font and cursor as they
    // were loaded; every other mode applies at once.
    if (Loading() && value == jmNone) return;
    const bool designing = ComponentState() & csDesigning;
    // A switch from one link mode to another also runs this branch, so the click count is reset
    // each time.
    if (IsJump()) {
        clickCount_ = 0;
        Font().SetColor(inActiveColor_);
        if (jumpUnderline_) Font().SetStyle(Font().Style() | fsUnderline);
        if (!designing) SetCursor(crHandPoint);
    } else {
        if (!designing) SetCursor(crDefault);
        // Leaving link mode always sets the font colour to 0, whatever colour the font had before
        // it became a link.
        Font().SetColor(0);
        if (jumpUnderline_) Font().SetStyle(Font().Style() & ~fsUnderline);
    }
    Redraw();
}

void TVfxSimpleLabel::SetInActiveColor(TColor value)
{
    if (value == inActiveColor_) return;
    inActiveColor_ = value;
    // Only a label made a link by the legacy "UseAsJump" follows at once; any other link
    // takes the colour when its mode is next set.
    if (useAsJump_) Font().SetColor(value);
}

void TVfxSimpleLabel::SetJumpUnderline(bool value)
{
    if (value == jumpUnderline_) return;
    jumpUnderline_ = value;
    // Only turning the underline on touches the font now, and only for a "UseAsJump" label.
    if (value && useAsJump_) Font().SetStyle(Font().Style() | fsUnderline);
}

std::string TVfxSimpleLabel::JumpTarget() const
{
    if (!Blank(jump_)) return jump_;
    if (jumpMode_ == jmInternet && Caption().find('@') != std::string::npos)
        return "mailto:" + Caption();
    return Caption();
}

void TVfxSimpleLabel::Click()
{
    // Internet and application links consume the click: the base class's Click is not called for
    // them, while jmCustom and jmNone fall through to it.
    if (jumpMode_ == jmInternet || jumpMode_ == jmApplication) {
        const TShellResult result = Opener ? Opener(JumpTarget()) : TShellResult{};
        // Only an internet link is downgraded on failure; a failed application link keeps its mode
        // and stays enabled.
        if (jumpMode_ == jmInternet && !result.Ok) {
            // A link that cannot be opened becomes a disabled plain label.
            SetJumpMode(jmNone);
            SetEnabled(false);
        }
        return;
    }
    TVfxBaseLabel::Click();
}

void TVfxSimpleLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && IsJump()) {
        // Each left press on a link is counted, and the font keeps activeColor_ until something
        // sets the colour again.
        ++clickCount_;
        Font().SetColor(activeColor_);
        Redraw();
    }
    TVfxBaseLabel::MouseDown(button, shift, x, y);
}

void TVfxSimpleLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // A followed link keeps its active colour; only a label made a link by the legacy
    // "UseAsJump" takes its inactive colour back.
    if (button == mbLeft && useAsJump_) {
        Font().SetColor(inActiveColor_);
        Redraw();
    }
    TVfxBaseLabel::MouseUp(button, shift, x, y);
}

void TVfxSimpleLabel::DefineProperties(TFiler& filer)
{
    TVfxBaseLabel::DefineProperties(filer);
    filer.DefineProperty(
        "UseAsJump", [this](TReader& reader) { useAsJump_ = reader.ReadBoolean(); }, nullptr,
        false);
}

void TVfxSimpleLabel::Loaded()
{
    TVfxBaseLabel::Loaded();
    if (useAsJump_) SetJumpMode(jmInternet);
}

void TVfxSimpleLabel::AdjustSize() { FitToCaption(font3D_.get(), 0); }

void TVfxSimpleLabel::Paint()
{
    // painting_ stops a nested Paint while a caption is being drawn.
    if (painting_ || Loading()) return;
    if (ContentEmpty()) {
        TVfxBaseGraphicControl::Paint();
        return;
    }
    painting_ = true;
    TCanvas& canvas = *Canvas();
    FillUnlessTransparent(canvas);
    TRect rect = ClientRect();
    const uint32_t format = TextFormat(!MultiLine());
    // Only a multi-line caption whose alignment is agCenterLeft or later in the enum gets its rect
    // measured and placed within the client area; every other caption draws in the whole client
    // rect.
    if (MultiLine() && Alignment() >= agCenterLeft) {
        const TRect bounds = rect;
        VfxCalcTextRect3D(Alignment(), Caption(), font3D_.get(), rect, format, ShowAccelChar(),
            MultiLine(), Font(), bounds);
    }
    DrawCaption(
        canvas, font3D_.get(), nullptr, Enabled() ? uint32_t{kVfxTextEnabled} : 0u, format, rect);
    painting_ = false;
}
