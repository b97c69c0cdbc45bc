#pragma once
// Internal: fonts as FreeType faces. A logical font resolves through our face table and
// fontconfig to font files; one instance per logical font keeps its metrics and a glyph
// cache. Characters a face lacks come from fallback faces (NanumGothic for Korean,
// DejaVu Sans for the rest), as GDI's font linking does.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/Shapes.h"

namespace detail {

// One rendered glyph: its advance, placement and coverage bitmap.
struct Glyph {
    int advance = 0;  // whole pixels along the baseline
    int left = 0;     // bitmap offset from the pen, x to the right
    int top = 0;      // bitmap offset from the pen, y upward
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;  // width x rows, 0..255
};

// A face at one size and style, with GDI's metrics and a glyph cache.
class FontInstance {
public:
    // The shared instance for a logical font (cached; at most a bounded number live).
    static std::shared_ptr<FontInstance> Get(const TLogFont& font);
    ~FontInstance();

    const TTextMetric& Metrics() const { return tm_; }
    int Advance(char32_t c);
    // mono: a two-level bitmap (for 1-bit targets and non-antialiased quality).
    const Glyph& GetGlyph(char32_t c, bool mono);
    // Adds the outline of c with its origin at (x, y) (device space, y down) to contours.
    void AddOutline(char32_t c, double x, double y, std::vector<std::vector<PointF>>& contours);
    bool Antialiased() const { return antialiased_; }
    double Escapement() const { return escapement_; }        // radians, counter-clockwise
    int UnderlinePosition() const { return underlinePos_; }  // pixels below the baseline
    int UnderlineThickness() const { return underlineThick_; }
    int StrikeoutPosition() const { return strikePos_; }  // pixels above the baseline
    int StrikeoutThickness() const { return strikeThick_; }
    const std::string& FileName() const { return file_; }

private:
    struct Face;
    FontInstance() = default;
    void Load(const TLogFont& font);
    Face* FaceFor(char32_t c, unsigned& glyphIndex);
    Glyph Render(char32_t c, bool mono);

    TLogFont log_;
    std::string file_;
    std::unique_ptr<Face> primary_;
    std::vector<std::unique_ptr<Face>> fallbacks_;
    bool fallbacksLoaded_ = false;
    TTextMetric tm_;
    int ppem_ = 12;
    bool antialiased_ = true;
    bool synthBold_ = false;
    bool synthItalic_ = false;
    double escapement_ = 0;
    int underlinePos_ = 1, underlineThick_ = 1, strikePos_ = 3, strikeThick_ = 1;
    std::unordered_map<char32_t, int> advances_;
    std::unordered_map<char32_t, Glyph> gray_;
    std::unordered_map<char32_t, Glyph> mono_;
    size_t cachedBytes_ = 0;
};

// Our face table: the installed family a Windows face name is drawn with.
std::string MapFaceName(const std::string& faceName, bool& forceBold);

}  // namespace detail
