/*
 * Paints an area from fill settings. The shape fill holds the bitmap, the image-list bitmap, the
 * gradient, the style and the tile mode. The fill object adds brush, alignment, offsets and
 * options, and does the painting in FillCanvas. Changes to the owned bitmap, brush and gradient
 * feed into the object's own change notification, while the placement setters notify only when
 * placement is visible.
 */
#include "controls/VfxFillObject.h"

#include "controls/VfxDrawBitmap.h"
#include "controls/VfxGradientFill.h"

namespace {

const char* const kStyleNames[] = {
    "Disabled", "BitmapBrush", "Brush", "Bitmap", "BitmapList", "Gradient"};

}  // namespace

TVfxShapeFill::TVfxShapeFill()
    : bitmap_(std::make_unique<TBitmap>()), listBitmap_(std::make_unique<TBitmap>()),
      gradient_(std::make_unique<TVfxGradient>())
{
    // Edits to the owned bitmap report through GetChange; the destructor clears both handlers so
    // neither calls into a destroyed fill.
    bitmap_->OnChange = [this] { GetChange(nullptr); };
    gradient_->OnChange = ChangeHandler();
}

TVfxShapeFill::~TVfxShapeFill()
{
    bitmap_->OnChange = nullptr;
    gradient_->OnChange = nullptr;
}

void TVfxShapeFill::SetBitmap(const TBitmap* value)
{
    if (value)
        bitmap_->Assign(*value);
    else
        bitmap_->FreeImage();
}

void TVfxShapeFill::SetGradient(TVfxGradient* value) { gradient_->Assign(value); }

void TVfxShapeFill::CopyShape(const TVfxShapeFill& source)
{
    bitmap_->Assign(*source.bitmap_);
    listBitmap_->Assign(*source.listBitmap_);
    gradient_->Assign(source.gradient_.get());
}

void TVfxShapeFill::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TVfxShapeFill*>(source);
    if (!s) {
        TVfxObject::Assign(source);
        return;
    }
    BeginUpdate();
    CopyShape(*s);
    style_ = s->style_;
    tileMode_ = s->tileMode_;
    EndUpdate(true);
}

std::string TVfxShapeFill::GetDescription() const
{
    return std::string("{") + kStyleNames[style_] + "}";
}

TVfxFillObject::TVfxFillObject()
{
    // A fill object starts disabled, unlike the shape fill's default of sfBrush.
    style_ = sfNone;
    brush_.OnChange = [this] { GetChange(nullptr); };
}

bool TVfxFillObject::PlacementShows() const
{
    return (style_ == sfBitmap || style_ == sfBitmapList) && tileMode_ == tmNone;
}

void TVfxFillObject::SetAlignment(TVfxAlignment value)
{
    if (value == alignment_) return;
    alignment_ = value;
    // A placement change under tiling, centring, stretching or a non-bitmap style is stored but
    // sends no Change, since it does not alter what FillCanvas paints.
    if (PlacementShows()) Change();
}

void TVfxFillObject::SetOffsetX(int32_t value)
{
    if (value == offsetX_) return;
    offsetX_ = value;
    if (PlacementShows()) Change();
}

void TVfxFillObject::SetOffsetY(int32_t value)
{
    if (value == offsetY_) return;
    offsetY_ = value;
    if (PlacementShows()) Change();
}

void TVfxFillObject::SetBrush(const TBrush& value)
{
    // The handler is saved and put back so the brush keeps reporting to this fill whatever Assign
    // copies over it.
    auto handler = brush_.OnChange;
    brush_.Assign(value);
    brush_.OnChange = handler;
    Change();
}

void TVfxFillObject::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TVfxFillObject*>(source);
    if (!s) {
        TVfxShapeFill::Assign(source);
        return;
    }
    BeginUpdate();
    SetBrush(s->brush_);
    options_ = s->options_;
    CopyShape(*s);
    SetStyle(s->style_);
    SetTileMode(s->tileMode_);
    EndUpdate(true);
}

void TVfxFillObject::FillColor(TCanvas& canvas, const TRect& rect, TColor color) const
{
    // Without foFillInner nothing is painted, so the area around or under a bitmap keeps what was
    // there.
    if (!(options_ & foFillInner)) return;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FillRect(rect);
}

bool TVfxFillObject::FillCanvas(TCanvas& canvas, const TRect& rect, TColor color)
{
    switch (style_) {
    case sfBrushBitmap: {
        // Pattern brushes of any size are taken here, so the whole bitmap is the pattern;
        // it leaves the canvas brush however the fill ends.
        struct PatternScope {
            TCanvas& Canvas;
            ~PatternScope() { Canvas.Brush().SetBitmap(nullptr); }
        } scope{canvas};
        if (!bitmap_->Empty()) canvas.Brush().SetBitmap(bitmap_.get());
        canvas.FillRect(rect);
        return true;
    }
    case sfBrush:
        canvas.Brush().Assign(brush_);
        canvas.Pen().SetColor(color);
        // The background colour, as RGB, shows between the lines of a hatched brush, so it is set
        // only for non-solid styles.
        if (brush_.Style() != bsSolid) canvas.SetBkColor(ColorToRGB(color));
        canvas.FillRect(rect);
        return true;
    case sfBitmap:
    case sfBitmapList: {
        TBitmap* bitmap = style_ == sfBitmap ? bitmap_.get() : listBitmap_.get();
        // An empty bitmap paints at most the colour fill and reports false, so the caller knows no
        // image was drawn.
        if (bitmap->Empty()) {
            FillColor(canvas, rect, color);
            return false;
        }
        // foQuickDraw drops the palette flag; without it the bitmap is drawn with kVfxDrawPalette.
        const uint32_t flags = options_ & foQuickDraw ? 0u : uint32_t{kVfxDrawPalette};
        switch (tileMode_) {
        case tmNone: {
            FillColor(canvas, rect, color);
            TRect placed;
            // The bitmap's own size is aligned inside rect and then shifted, so offsets (4, 2)
            // move it 4 right and 2 down.
            VfxAlignRect(alignment_, TRect{0, 0, bitmap->Width(), bitmap->Height()}, rect, placed);
            placed.Offset(offsetX_, offsetY_);
            VfxDrawBitmap(canvas, placed, bitmap, color, 0, flags);
            break;
        }
        case tmCenter:
            // Centred bitmaps get the colour fill first; stretch and tile below draw over rect
            // without it.
            FillColor(canvas, rect, color);
            VfxDrawBitmap(canvas, rect, bitmap, color, 0, flags | kVfxDrawCenter);
            break;
        case tmStretch:
            VfxDrawBitmap(canvas, rect, bitmap, color, 0, flags | kVfxDrawStretch);
            break;
        case tmTile:
            VfxDrawBitmap(canvas, rect, bitmap, color, 0, flags | kVfxDrawTile);
            break;
        }
        return true;
    }
    case sfGradient: {
        // foGrUseBitmap requests offscreen drawing, and the palette flag follows the gradient's
        // PaletteRealize.
        uint32_t flags = options_ & foGrUseBitmap ? uint32_t{kVfxDrawOffscreen} : 0u;
        if (gradient_->PaletteRealize()) flags |= kVfxDrawPalette;
        VfxGradientFill(canvas, rect, gradient_->Style(), 0, flags, gradient_->GetPalette(),
            &gradient_->Colors());
        return true;
    }
    case sfNone:
        break;
    }
    return false;
}
