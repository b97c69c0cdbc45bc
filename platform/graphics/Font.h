#pragma once
// TFont: the class library's font object, and the text metrics GDI reports. Heights are
// in the Windows sense: negative = character (em) height, positive = cell height; Size
// is in points at 96 pixels per inch.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/GdiObjects.h"

using TFontStyles = uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TFontQuality {
    fqDefault,
    fqDraft,
    fqProof,
    fqNonAntialiased,
    fqAntialiased,
    fqClearType,
    fqClearTypeNatural
};

inline constexpr int kScreenPixelsPerInch = 96;

// The font of a canvas or control: face name, height, style, colour, escapement.
class TFont {
public:
    TFont() = default;
    TFont(const TFont& other) { Assign(other); }
    TFont& operator=(const TFont& other)
    {
        Assign(other);
        return *this;
    }

    const std::string& Name() const { return log_.lfFaceName; }
    void SetName(const std::string& name);
    int Height() const { return log_.lfHeight; }
    void SetHeight(int height);
    // Points: -MulDiv(Height, 72, 96); setting gives Height -MulDiv(Size, 96, 72).
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const;
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    uint8_t Charset() const { return log_.lfCharSet; }
    void SetCharset(uint8_t charset);
    TFontPitch Pitch() const;
    void SetPitch(TFontPitch pitch);
    TFontQuality Quality() const { return static_cast<TFontQuality>(log_.lfQuality); }
    void SetQuality(TFontQuality quality);
    // Escapement in tenths of a degree.
    int Orientation() const { return log_.lfEscapement; }
    void SetOrientation(int tenths);

    void Assign(const TFont& source);
    // The logical font; setting it adopts every field (as assigning a handle does).
    const TLogFont& LogFont() const { return log_; }
    void SetLogFont(const TLogFont& font);
    HFONT Handle() const { return CreateFontIndirect(log_); }
    void SetHandle(const HFONT& font)
    {
        if (font) SetLogFont(*font);
    }

    std::function<void()> OnChange;

private:
    void Changed()
    {
        if (OnChange) OnChange();
    }

    TLogFont log_{-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH,
        "MS Sans Serif"};
    TColor color_ = clWindowText;
};

// Text metrics (TEXTMETRIC) as GDI reports them for TrueType fonts.
struct TTextMetric {
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    int32_t tmWeight = 0;
    int32_t tmOverhang = 0;
    uint8_t tmItalic = 0;
    uint8_t tmUnderlined = 0;
    uint8_t tmStruckOut = 0;
    uint8_t tmPitchAndFamily = 0;  // TMPF_TRUETYPE (4) | TMPF_FIXED_PITCH (1, set when NOT fixed)
    uint8_t tmCharSet = 0;
};
inline constexpr uint8_t TMPF_FIXED_PITCH = 0x01;
inline constexpr uint8_t TMPF_VECTOR = 0x02;
inline constexpr uint8_t TMPF_TRUETYPE = 0x04;

// The font file a face name is drawn with (after our face table and fontconfig), for
// diagnostics and tests.
std::string ResolveFontFile(const std::string& faceName, bool bold, bool italic);
