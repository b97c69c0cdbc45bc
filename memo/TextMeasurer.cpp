/*
 * Measures text widths for layout. The base class takes advances from TextWidth one character at a
 * time, and the fixed-width measurer computes them arithmetically. The font measurer measures each
 * character once on a 1×1 bitmap's canvas and caches the advance by masked style, high byte and
 * low byte. Metrics come from the main font only, read once.
 */
#include "memo/TextMeasurer.h"

#include <algorithm>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

int32_t TTextMeasurer::AddAdvances(std::u16string_view text, TStyleByte style, int64_t stopAt,
    int32_t& width, int32_t& lastAdvance)
{
    // The first character is always taken, even when width already reaches stopAt; empty text
    // returns 0 and leaves lastAdvance unchanged.
    int32_t taken = 0;
    for (char16_t c : text) {
        lastAdvance = TextWidth(std::u16string_view(&c, 1), style);
        width += lastAdvance;
        ++taken;
        if (width >= stopAt) break;
    }
    return taken;
}

int32_t TFixedWidthMeasurer::AddAdvances(
    std::u16string_view text, TStyleByte, int64_t stopAt, int32_t& width, int32_t& lastAdvance)
{
    if (text.empty()) return 0;
    // With width 10, stopAt 30 and charWidth 7, room 20 gives (20+6)/7 = 3 characters and width
    // 31, where two would leave 24. A room of zero or less still takes one, and a charWidth of 0
    // or less takes the whole text.
    int64_t room = stopAt - width;
    // The characters that still leave width below stopAt, then the one that reaches it.
    int64_t taken = charWidth_ > 0 ? std::max<int64_t>(1, (room + charWidth_ - 1) / charWidth_)
                                   : static_cast<int64_t>(text.size());
    taken = std::min<int64_t>(taken, static_cast<int64_t>(text.size()));
    width += static_cast<int32_t>(taken * charWidth_);
    lastAdvance = charWidth_;
    return static_cast<int32_t>(taken);
}

TFontMeasurer::TFontMeasurer(const TFont& font, const TFont& altFont)
    : font_(font), altFont_(altFont), bitmap_(std::make_unique<TBitmap>(1, 1))
{ }

TFontMeasurer::~TFontMeasurer() = default;

int32_t* TFontMeasurer::AdvancePage(char16_t c, TStyleByte style)
{
    // Styles are masked to 0..63 and the page is chosen by the character's high byte. A page is
    // never replaced once made, so pointers into it stay valid.
    auto& pages = advances_[style & kStyleMask];
    if (!pages) pages = std::make_unique<TStyleAdvances>();
    auto& page = (*pages)[c >> 8];
    if (!page) {
        page = std::make_unique<TAdvancePage>();
        page->fill(-1);
    }
    return page->data();
}

int TFontMeasurer::Advance(char16_t c, TStyleByte style)
{
    style &= kStyleMask;
    int32_t& cached = AdvancePage(c, style)[c & 0xFF];
    if (cached >= 0) return cached;
    TCanvas* canvas = bitmap_->Canvas();
    // The canvas font is reselected only when the style changes, choosing the alternative font by
    // its bit and applying the low four bits as font styles.
    if (selected_ != style) {
        TFont f = (style & kStyleAltFont) ? altFont_ : font_;
        f.SetStyle(static_cast<TFontStyles>(style & 0x0F));
        canvas->Font().Assign(f);
        selected_ = style;
    }
    int w = canvas->GetTextExtentPoint32W(std::u16string_view(&c, 1)).cx;
    // A negative extent is stored as 0, so -1 stays the only unmeasured mark.
    cached = w < 0 ? 0 : w;
    return cached;
}

int TFontMeasurer::TextWidth(std::u16string_view text, TStyleByte style)
{
    int w = 0;
    for (char16_t c : text) w += Advance(c, style);
    return w;
}

int32_t TFontMeasurer::AddAdvances(std::u16string_view text, TStyleByte style, int64_t stopAt,
    int32_t& width, int32_t& lastAdvance)
{
    // Characters of one page (most text) are looked up without the page's search.
    const char16_t* p = text.data();
    const size_t n = text.size();
    int64_t w = width;
    size_t i = 0;
    int32_t last = lastAdvance;
    while (i < n) {
        // One page look-up serves the whole run of characters sharing this high byte; unmeasured
        // entries are filled by Advance, which writes into the same page.
        const int32_t* page = AdvancePage(p[i], style);
        const char16_t high = static_cast<char16_t>(p[i] & 0xFF00);
        for (; i < n && (p[i] & 0xFF00) == high; ++i) {
            int32_t a = page[p[i] & 0xFF];
            if (a < 0) a = Advance(p[i], style);
            last = a;
            w += a;
            if (w >= stopAt) {
                // The character that reached stopAt is counted.
                ++i;
                width = static_cast<int32_t>(w);
                lastAdvance = last;
                return static_cast<int32_t>(i);
            }
        }
    }
    width = static_cast<int32_t>(w);
    lastAdvance = last;
    return static_cast<int32_t>(n);
}

const TTextMetric& TFontMeasurer::Metrics()
{
    if (!haveMetrics_) {
        TCanvas* canvas = bitmap_->Canvas();
        canvas->Font().Assign(font_);
        // The canvas now holds the unstyled main font; 0xFF matches no masked style, so the next
        // Advance reselects.
        selected_ = 0xFF;
        metrics_ = canvas->GetTextMetrics();
        haveMetrics_ = true;
    }
    return metrics_;
}

// Never below 1, even for a font reporting 0.
int TFontMeasurer::AverageCharWidth() { return std::max(1, Metrics().tmAveCharWidth); }

int TFontMeasurer::MaxCharWidth() { return std::max(1, Metrics().tmMaxCharWidth); }

// A pixel of leading below the font's height, as the memo's lines are spaced.
int TFontMeasurer::LineHeight() { return std::max(1, Metrics().tmHeight + 1); }
