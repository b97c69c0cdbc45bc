#include "memo/TextMeasurer.h"

#include <algorithm>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

TFontMeasurer::TFontMeasurer(const TFont& font, const TFont& altFont)
    : font_(font), altFont_(altFont), bitmap_(std::make_unique<TBitmap>(1, 1))
{ }

TFontMeasurer::~TFontMeasurer() = default;

int TFontMeasurer::Advance(char16_t c, TStyleByte style)
{
    style &= kStyleMask;
    auto& cache = advances_[style];
    if (!cache) cache = std::make_unique<std::unordered_map<char16_t, int>>();
    auto it = cache->find(c);
    if (it != cache->end()) return it->second;
    TCanvas* canvas = bitmap_->Canvas();
    if (selected_ != style) {
        TFont f = (style & kStyleAltFont) ? altFont_ : font_;
        f.SetStyle(static_cast<TFontStyles>(style & 0x0F));
        canvas->Font().Assign(f);
        selected_ = style;
    }
    int w = canvas->GetTextExtentPoint32W(std::u16string_view(&c, 1)).cx;
    cache->emplace(c, w);
    return w;
}

int TFontMeasurer::TextWidth(std::u16string_view text, TStyleByte style)
{
    int w = 0;
    for (char16_t c : text) w += Advance(c, style);
    return w;
}

const TTextMetric& TFontMeasurer::Metrics()
{
    if (!haveMetrics_) {
        TCanvas* canvas = bitmap_->Canvas();
        canvas->Font().Assign(font_);
        selected_ = 0xFF;
        metrics_ = canvas->GetTextMetrics();
        haveMetrics_ = true;
    }
    return metrics_;
}

int TFontMeasurer::AverageCharWidth() { return std::max(1, Metrics().tmAveCharWidth); }

// A pixel of leading below the font's height, as the memo's lines are spaced.
int TFontMeasurer::LineHeight() { return std::max(1, Metrics().tmHeight + 1); }
