#pragma once
// Fill settings: how to fill an area with a brush, a brush bitmap, a bitmap, a bitmap
// taken from an image list, or a gradient, with tiling and alignment.

#include <cstdint>
#include <memory>
#include <string>

#include "controls/VfxDrawTypes.h"
#include "controls/VfxGradient.h"
#include "controls/VfxObject.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

enum TVfxFillStyle { sfNone, sfBrushBitmap, sfBrush, sfBitmap, sfBitmapList, sfGradient };
enum TVfxTileMode { tmNone, tmCenter, tmStretch, tmTile };

// TVfxFillOptions: a set of these bits.
enum : uint8_t {
    foFillInner = 0x01,
    foQuickDraw = 0x02,
    foGrUseBitmap = 0x04,
};
using TVfxFillOptions = uint8_t;

class TVfxShapeFill : public TVfxObject {
public:
    TVfxShapeFill();
    ~TVfxShapeFill() override;

    TBitmap& Bitmap() { return *bitmap_; }
    const TBitmap& Bitmap() const { return *bitmap_; }
    void SetBitmap(const TBitmap* value);  // a copy; nullptr empties it
    // Set by the alpha object from an image list; not published.
    TBitmap& ListBitmap() { return *listBitmap_; }
    const TBitmap& ListBitmap() const { return *listBitmap_; }
    TVfxGradient& Gradient() { return *gradient_; }
    const TVfxGradient& Gradient() const { return *gradient_; }
    void SetGradient(TVfxGradient* value);  // assigns
    TVfxFillStyle Style() const { return style_; }
    void SetStyle(TVfxFillStyle value) { SetAndChange(style_, value); }
    TVfxTileMode TileMode() const { return tileMode_; }
    void SetTileMode(TVfxTileMode value) { SetAndChange(tileMode_, value); }

    // From another shape fill: bitmap, list bitmap, gradient, style and tile mode, one Change.
    void Assign(TPersistent* source) override;
    // "{" + the style's name ("Disabled", "BitmapBrush", "Brush", "Bitmap", "BitmapList",
    // "Gradient") + "}".
    std::string GetDescription() const override;

protected:
    void CopyShape(const TVfxShapeFill& source);

    std::unique_ptr<TBitmap> bitmap_;
    std::unique_ptr<TBitmap> listBitmap_;
    std::unique_ptr<TVfxGradient> gradient_;
    TVfxFillStyle style_ = sfBrush;
    TVfxTileMode tileMode_ = tmTile;
};

class TVfxFillObject : public TVfxShapeFill {
public:
    TVfxFillObject();

    TVfxAlignment Alignment() const { return alignment_; }
    void SetAlignment(TVfxAlignment value);
    TBrush& Brush() { return brush_; }
    const TBrush& Brush() const { return brush_; }
    void SetBrush(const TBrush& value);  // assigns
    int32_t OffsetX() const { return offsetX_; }
    void SetOffsetX(int32_t value);
    int32_t OffsetY() const { return offsetY_; }
    void SetOffsetY(int32_t value);
    TVfxFillOptions Options() const { return options_; }
    void SetOptions(TVfxFillOptions value) { SetAndChange(options_, value); }

    // From another fill object: brush, options, bitmap, list bitmap, gradient, style and
    // tile mode (not alignment and offsets), one Change; from a shape fill as the base.
    void Assign(TPersistent* source) override;

    // Fills rect by Style; colour fills around a bitmap (foFillInner). True when something
    // was painted: False for sfNone and for an empty bitmap.
    bool FillCanvas(TCanvas& canvas, const TRect& rect, TColor color);

private:
    // Alignment and offsets show only for an untiled bitmap.
    bool PlacementShows() const;
    void FillColor(TCanvas& canvas, const TRect& rect, TColor color) const;

    TVfxAlignment alignment_ = agTopLeft;
    TBrush brush_;
    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
    TVfxFillOptions options_ = foFillInner | foGrUseBitmap;
};
