#pragma once
// How the layout learns the width of text. Widths are additive (no kerning), so a
// line's width is the sum of its pieces; style codes never reach a measurer.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "memo/WideText.h"
#include "platform/graphics/Font.h"

class TBitmap;

class TTextMeasurer {
public:
    virtual ~TTextMeasurer() = default;
    // Width in pixels of the text drawn in the font of `style`.
    virtual int TextWidth(std::u16string_view text, TStyleByte style) = 0;
    // The pen advance of one space in the font of `style`.
    virtual int SpaceWidth(TStyleByte style) { return TextWidth(u" ", style); }
    // Adds the advances of the characters to width one at a time, stopping after the first
    // that brings it to stopAt or beyond; returns how many were taken (at least one of a
    // text that is not empty) and sets lastAdvance to the last one's advance. Line
    // breaking walks long words with it, so it costs one look-up per character.
    virtual int32_t AddAdvances(std::u16string_view text, TStyleByte style, int64_t stopAt,
        int32_t& width, int32_t& lastAdvance);
    virtual int AverageCharWidth() = 0;
    // The widest character of the font: it bounds how many characters one output may take.
    virtual int MaxCharWidth() { return AverageCharWidth(); }
    virtual int LineHeight() = 0;
};

// Every character is charWidth pixels wide: the measurer of the tests.
class TFixedWidthMeasurer final : public TTextMeasurer {
public:
    explicit TFixedWidthMeasurer(int charWidth = 7, int lineHeight = 16)
        : charWidth_(charWidth), lineHeight_(lineHeight)
    { }
    int TextWidth(std::u16string_view text, TStyleByte) override
    {
        return static_cast<int>(text.size()) * charWidth_;
    }
    int32_t AddAdvances(std::u16string_view text, TStyleByte style, int64_t stopAt, int32_t& width,
        int32_t& lastAdvance) override;
    int AverageCharWidth() override { return charWidth_; }
    int LineHeight() override { return lineHeight_; }

private:
    int charWidth_, lineHeight_;
};

// Measures with the platform's fonts: the memo's font, or its alternative font for
// styles with the alternative-font bit, with the style's four font bits applied.
// Advances are cached per style and character.
class TFontMeasurer final : public TTextMeasurer {
public:
    TFontMeasurer(const TFont& font, const TFont& altFont);
    ~TFontMeasurer() override;
    int TextWidth(std::u16string_view text, TStyleByte style) override;
    int32_t AddAdvances(std::u16string_view text, TStyleByte style, int64_t stopAt, int32_t& width,
        int32_t& lastAdvance) override;
    int AverageCharWidth() override;
    int MaxCharWidth() override;
    int LineHeight() override;

private:
    int Advance(char16_t c, TStyleByte style);
    // The cached page of a character's advances in a style (unmeasured ones are -1).
    int32_t* AdvancePage(char16_t c, TStyleByte style);
    // The metrics of the memo's font, measured once.
    const TTextMetric& Metrics();
    TTextMetric metrics_;
    bool haveMetrics_ = false;
    TFont font_, altFont_;
    std::unique_ptr<TBitmap> bitmap_;
    // Per style, pages of 256 characters made on first use; -1 marks an unmeasured one.
    using TAdvancePage = std::array<int32_t, 256>;
    using TStyleAdvances = std::array<std::unique_ptr<TAdvancePage>, 256>;
    std::array<std::unique_ptr<TStyleAdvances>, 64> advances_;
    TStyleByte selected_ = 0xFF;
};
