#pragma once
// The button with a picture (TBitBtn) and its stock kinds.

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/StdCtrls.h"

enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A push button with a picture beside its caption.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);
    // A kind sets the caption, modal result, default or cancel role and a stock picture.
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    // The picture; its bottom-left pixel's colour is transparent. With NumGlyphs 2 the
    // second half is drawn while disabled.
    TBitmap& Glyph();
    bool HasGlyph() const { return glyph_ && glyph_->Width() > 0 && glyph_->Height() > 0; }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n)
    {
        numGlyphs_ = n < 1 ? 1 : n > 4 ? 4 : n;
        Invalidate();
    }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout l)
    {
        layout_ = l;
        Invalidate();
    }
    int Margin() const { return margin_; }
    void SetMargin(int m)
    {
        margin_ = m;
        Invalidate();
    }
    int Spacing() const { return spacing_; }
    void SetSpacing(int s)
    {
        spacing_ = s;
        Invalidate();
    }

protected:
    void PaintFace(TCanvas& c, TRect r, bool down) override;

private:
    void DrawStock(TCanvas& c, TRect box);
    TBitBtnKind kind_ = bkCustom;
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;  // -1: centred with the caption
    int spacing_ = 4;
};
