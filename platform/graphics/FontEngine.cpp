/*
 * Turns a TLogFont into FreeType faces and serves metrics, glyph bitmaps and outlines from them.
 * FontInstance::Get caches instances by font fields, and Load maps the face name to a family with
 * MapFaceName, asks fontconfig for a file through ResolveFamily, opens it at the requested pixel
 * size and derives GDI-style text metrics. For each character, FaceFor picks the primary face or a
 * fallback face loaded on first need. Advance, GetGlyph and AddOutline all load the glyph through
 * LoadOutline, which applies synthetic bold and italic. Those three methods and Get hold the one
 * FontMutex while they touch the shared caches. The TFont setters at the end edit the stored
 * logical font and call Changed only when a value really changes.
 */
#include "platform/graphics/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <list>
#include <map>
#include <mutex>

namespace detail {

namespace {

// One mutex guards every FontInstance cache and the FreeType faces. FaceFor and Render do not
// lock, so they depend on their callers holding this mutex.
std::mutex& FontMutex()
{
    static std::mutex m;
    return m;
}

FT_Library Library()
{
    // The library is started once, on first use, under the language's thread-safe static
    // initialisation. A failure throws EOutOfResources on every call until a start succeeds, and
    // the library is never freed.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) throw EOutOfResources("FreeType could not be started");
        return l;
    }();
    return lib;
}

std::string Lower(const std::string& s)
{
    std::string r = s;
    // The cast to unsigned char keeps tolower defined for bytes of 0x80 and above, which are left
    // unchanged in the default C locale, so UTF-8 names pass through intact.
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Our own fontconfig configuration, released at exit so that leak checks stay quiet.
FcConfig* Config()
{
    struct Holder {
        FcConfig* config = FcInitLoadConfigAndFonts();
        ~Holder()
        {
            if (config) FcConfigDestroy(config);
        }
    };
    static Holder holder;
    return holder.config;
}

// file is empty when nothing matched, and index selects a face inside a collection file. bold and
// italic describe the matched font, not the request, and Load compares them to decide on
// synthesis.
struct Resolved {
    std::string file;
    int index = 0;
    bool bold = false;
    bool italic = false;
};

// Exact file for a family and style through fontconfig, cached.
Resolved ResolveFamily(const std::string& family, bool bold, bool italic)
{
    // Failed lookups are cached too, with an empty file, so a missing family is not queried again.
    // The cache has no lock of its own and is reached only from code that holds FontMutex.
    static std::map<std::tuple<std::string, bool, bool>, Resolved> cache;
    const auto key = std::make_tuple(family, bold, italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    Resolved res;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only scalable fonts are requested, because the glyph code needs outlines.
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // The configuration substitutions must run before the default ones, and both must run before
    // FcFontMatch, so the match sees a complete pattern.
    FcConfigSubstitute(Config(), pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(Config(), pat, &result);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            res.file = reinterpret_cast<char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        res.index = index;
        // Any weight of demibold or above counts as real bold, and any slant other than roman,
        // including oblique, counts as real italic. Only the remaining cases are synthesised.
        res.bold = weight >= FC_WEIGHT_DEMIBOLD;
        res.italic = slant != FC_SLANT_ROMAN;
        FcPatternDestroy(match);
    }
    // The match has already been freed above. Freeing the request here means both patterns are
    // released whether or not a match was found.
    FcPatternDestroy(pat);
    cache[key] = res;
    return res;
}

}  // namespace

// Compares the lowercased name for exact equality with each table entry, so "Arial" and "ARIAL"
// both hit "arial". Lowercasing leaves the non-ASCII names unchanged. forceBold is reset first and
// is set only by an entry flagged bold, so a font can be drawn bold even when its weight is
// normal.
std::string MapFaceName(const std::string& faceName, bool& forceBold)
{
    forceBold = false;
    struct Entry {
        const char* name;
        const char* family;
        bool bold;
    };
    static const Entry table[] = {
        {"굴림체", "NanumGothicCoding", false},
        {"gulimche", "NanumGothicCoding", false},
        {"돋움체", "NanumGothicCoding", false},
        {"dotumche", "NanumGothicCoding", false},
        {"궁서체", "NanumGothicCoding", false},
        {"gungsuhche", "NanumGothicCoding", false},
        {"바탕체", "NanumMyeongjo", false},
        {"batangche", "NanumMyeongjo", false},
        {"굴림", "NanumGothic", false},
        {"gulim", "NanumGothic", false},
        {"돋움", "NanumGothic", false},
        {"dotum", "NanumGothic", false},
        {"새굴림", "NanumGothic", false},
        {"맑은 고딕", "NanumGothic", false},
        {"malgun gothic", "NanumGothic", false},
        {"바탕", "NanumMyeongjo", false},
        {"batang", "NanumMyeongjo", false},
        {"궁서", "NanumMyeongjo", false},
        {"gungsuh", "NanumMyeongjo", false},
        {"arial", "Liberation Sans", false},
        {"ms sans serif", "Liberation Sans", false},
        {"microsoft sans serif", "Liberation Sans", false},
        {"ms shell dlg", "Liberation Sans", false},
        {"ms shell dlg 2", "Liberation Sans", false},
        {"tahoma", "Liberation Sans", false},
        {"helvetica", "Liberation Sans", false},
        {"system", "Liberation Sans", false},
        {"segoe ui", "Liberation Sans", false},
        {"verdana", "DejaVu Sans", false},
        {"times new roman", "Liberation Serif", false},
        {"ms serif", "Liberation Serif", false},
        {"times", "Liberation Serif", false},
        {"georgia", "Liberation Serif", false},
        {"courier new", "Liberation Mono", false},
        {"courier", "Liberation Mono", false},
        {"fixedsys", "Liberation Mono", false},
        {"terminal", "Liberation Mono", false},
        {"lucida console", "Liberation Mono", false},
        {"impact", "Liberation Sans Narrow", true},
        {"arial narrow", "Liberation Sans Narrow", false},
    };
    const std::string key = Lower(faceName);
    for (const Entry& e : table) {
        if (key == e.name) {
            forceBold = e.bold;
            return e.family;
        }
    }
    // A name with no table entry falls back on its bytes. All ASCII gives the Latin sans family,
    // and any higher byte gives the family used for most non-ASCII entries.
    const bool ascii = std::all_of(faceName.begin(), faceName.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? "Liberation Sans" : "NanumGothic";
}

// Owns one FreeType face and frees it when the unique_ptr holding it is destroyed.
struct FontInstance::Face {
    FT_Face face = nullptr;
    ~Face()
    {
        if (face) FT_Done_Face(face);
    }
};

// The destructor is defined here, where Face is complete, so the unique_ptr members can delete it.
FontInstance::~FontInstance() = default;

std::shared_ptr<FontInstance> FontInstance::Get(const TLogFont& font)
{
    // Only these fields decide cache identity. Fonts that differ only in lfCharSet, lfOrientation
    // or lfPitchAndFamily share one instance and its metrics.
    struct Key {
        TLogFont f;
        bool operator<(const Key& o) const
        {
            auto tie = [](const TLogFont& l) {
                return std::tie(l.lfHeight, l.lfWidth, l.lfEscapement, l.lfWeight, l.lfItalic,
                    l.lfUnderline, l.lfStrikeOut, l.lfQuality, l.lfFaceName);
            };
            return tie(f) < tie(o.f);
        }
    };
    static std::map<Key, std::shared_ptr<FontInstance>> cache;
    // Eviction goes by creation order, since a cache hit does not move its key. An evicted
    // instance lives on as long as callers still hold its shared_ptr.
    static std::list<Key> order;  // least recently made first
    std::lock_guard<std::mutex> lock(FontMutex());
    Key key{font};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<FontInstance> inst(new FontInstance());
    // Load throws before the insert when no font file opens, so a failed font is not cached and
    // the next call tries again.
    inst->Load(font);
    cache[key] = inst;
    order.push_back(key);
    while (order.size() > 96) {
        cache.erase(order.front());
        order.pop_front();
    }
    return inst;
}

void FontInstance::Load(const TLogFont& font)
{
    log_ = font;
    bool forceBold = false;
    const std::string family = MapFaceName(font.lfFaceName, forceBold);
    // Weight 600 is the bold threshold, the same one TFont::Style uses.
    const bool wantBold = font.lfWeight >= 600 || forceBold;
    const bool wantItalic = font.lfItalic != 0;
    const Resolved res = ResolveFamily(family, wantBold, wantItalic);
    file_ = res.file;
    primary_ = std::make_unique<Face>();
    if (res.file.empty() ||
        FT_New_Face(Library(), res.file.c_str(), res.index, &primary_->face) != 0)
        throw EOutOfResources("No font file for \"" + font.lfFaceName + "\"");
    FT_Face f = primary_->face;
    // Bold and italic are synthesised only when they were requested and the matched file lacks
    // them.
    synthBold_ = wantBold && !res.bold;
    synthItalic_ = wantItalic && !res.italic;
    antialiased_ = font.lfQuality != NONANTIALIASED_QUALITY;
    // Converts tenths of a degree to radians. For example, 900 gives 90 degrees, which is pi/2.
    escapement_ = font.lfEscapement / 10.0 * M_PI / 180.0;

    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    const TT_HoriHeader* hhea =
        static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    const TT_Postscript* post =
        static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
    const int upem = f->units_per_EM > 0 ? f->units_per_EM : 1000;
    // FreeType reports version 0xFFFF when the OS/2 table is missing. In that case the face's
    // ascender and negated descender are used.
    int winAscent = os2 && os2->version != 0xFFFF ? os2->usWinAscent : f->ascender;
    int winDescent = os2 && os2->version != 0xFFFF ? os2->usWinDescent : -f->descender;
    // A face with no usable vertical extent is split 80/20 over its em. For example, upem 2048
    // gives 1638 and 409.
    if (winAscent + winDescent <= 0) {
        winAscent = upem * 4 / 5;
        winDescent = upem / 5;
    }
    int height = font.lfHeight;
    // Zero means the default size, 12 pixels per em.
    if (height == 0) height = -12;
    // Heights far beyond any screen are capped so that a bad value cannot exhaust memory.
    height = std::clamp(height, -2048, 2048);
    // A negative height is the em size itself, so -16 gives ppem 16. A positive height is the
    // whole cell. For example, 20 with upem 2048 and Win metrics 1854 + 434 gives 20 * 2048 /
    // 2288, about 17.9, rounded to 18.
    if (height < 0)
        ppem_ = -height;
    else
        ppem_ = std::max(1, int(std::lround(double(height) * upem / (winAscent + winDescent))));
    FT_Set_Pixel_Sizes(f, 0, FT_UInt(ppem_));
    const double scale = double(ppem_) / upem;
    // Continuing the example at ppem 18: the ascent is 1854 * 18 / 2048, about 16.3, so 16. For a
    // positive height the descent is then forced to 20 - 16 = 4, so tmHeight equals the requested
    // 20.
    tm_.tmAscent = int(std::lround(winAscent * scale));
    tm_.tmDescent = int(std::lround(winDescent * scale));
    if (height > 0) tm_.tmDescent = std::max(0, height - tm_.tmAscent);
    tm_.tmHeight = tm_.tmAscent + tm_.tmDescent;
    // Internal leading is the part of the cell above the em, 20 - 18 = 2 in the example.
    tm_.tmInternalLeading = std::max(0, tm_.tmHeight - ppem_);
    const int lineGap = hhea ? hhea->Line_Gap : 0;
    tm_.tmExternalLeading = std::max(0, int(std::lround(lineGap * scale)));
    const int avg =
        os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    tm_.tmAveCharWidth = std::max(1, int(std::lround(avg * scale)));
    tm_.tmMaxCharWidth = std::max(1, int(std::lround((f->bbox.xMax - f->bbox.xMin) * scale)));
    tm_.tmWeight = wantBold ? int(FW_BOLD) : (font.lfWeight > 0 ? font.lfWeight : int(FW_NORMAL));
    tm_.tmItalic = wantItalic;
    tm_.tmUnderlined = font.lfUnderline != 0;
    tm_.tmStruckOut = font.lfStrikeOut != 0;
    const bool fixed = FT_IS_FIXED_WIDTH(f) || (post && post->isFixedPitch);
    // TMPF_FIXED_PITCH is set for proportional fonts and cleared for fixed ones, as the
    // TTTextMetric field comment describes.
    tm_.tmPitchAndFamily = uint8_t(TMPF_TRUETYPE | TMPF_VECTOR | (fixed ? 0 : TMPF_FIXED_PITCH));
    // DEFAULT_CHARSET is reported as HANGEUL_CHARSET.
    tm_.tmCharSet = font.lfCharSet == DEFAULT_CHARSET ? uint8_t(HANGEUL_CHARSET) : font.lfCharSet;
    if (post) {
        // The post table measures the underline upward from the baseline, so negating it gives a
        // distance below the baseline. It is clamped to at least one pixel. Without the post
        // table, these members are left unchanged.
        underlinePos_ = std::max(1, int(std::lround(-post->underlinePosition * scale)));
        underlineThick_ = std::max(1, int(std::lround(post->underlineThickness * scale)));
    }
    if (os2 && os2->version != 0xFFFF) {
        strikePos_ = std::max(1, int(std::lround(os2->yStrikeoutPosition * scale)));
        strikeThick_ = std::max(1, int(std::lround(os2->yStrikeoutSize * scale)));
    } else {
        // Without an OS/2 table, the strikeout sits at a third of the ascent and its thickness is
        // left unchanged.
        strikePos_ = std::max(1, tm_.tmAscent / 3);
    }
    // Keeps the underline inside the descent. For example, with a descent of 4, a post position of
    // 6 becomes 4.
    underlinePos_ = std::min(underlinePos_, std::max(1, tm_.tmDescent));
}

// The primary face answers first. Characters below 0x20 never reach the fallbacks, and when no
// face has the glyph the primary face is returned with glyphIndex 0, its missing-glyph shape.
FontInstance::Face* FontInstance::FaceFor(char32_t c, unsigned& glyphIndex)
{
    glyphIndex = FT_Get_Char_Index(primary_->face, c);
    if (glyphIndex != 0 || c < 0x20) return primary_.get();
    if (!fallbacksLoaded_) {
        // The flag is set before the loop, so a fallback that fails to open is not tried again.
        // Fallbacks take their bold only from lfWeight, never from forceBold, and are never
        // italic.
        fallbacksLoaded_ = true;
        for (const char* family : {"NanumGothic", "DejaVu Sans"}) {
            const Resolved res = ResolveFamily(family, log_.lfWeight >= 600, false);
            if (res.file.empty() || res.file == file_) continue;
            auto face = std::make_unique<Face>();
            if (FT_New_Face(Library(), res.file.c_str(), res.index, &face->face) != 0) continue;
            // The fallback gets the primary's pixel size so mixed glyphs line up.
            FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(ppem_));
            fallbacks_.push_back(std::move(face));
        }
    }
    for (auto& fb : fallbacks_) {
        const unsigned gi = FT_Get_Char_Index(fb->face, c);
        if (gi != 0) {
            glyphIndex = gi;
            return fb.get();
        }
    }
    return primary_.get();
}

namespace {

// Loads a glyph's hinted outline with the synthetic styles applied; false on failure.
bool LoadOutline(FT_Face face, unsigned gi, bool bold, bool italic, int ppem, int& advance)
{
    // Embedded bitmaps are skipped so that every glyph arrives as an outline that emboldening and
    // the transforms can change.
    if (FT_Load_Glyph(face, gi, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    // The advance is 26.6 fixed point, rounded to whole pixels. For example, 600 (9.375 px)
    // becomes (600 + 32) >> 6 = 9.
    advance = int((slot->advance.x + 32) >> 6);
    // A glyph that is not an outline keeps its advance but gets no synthetic style.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
    if (bold) {
        // The strength is in 26.6 units: at least one pixel, otherwise ppem/24. For example, ppem
        // 48 gives 128, and the advance grows by 2 pixels.
        const FT_Pos strength = std::max<FT_Pos>(64, FT_Pos(ppem) * 64 / 24);
        FT_Outline_Embolden(&slot->outline, strength);
        advance += int((strength + 32) >> 6);
    }
    if (italic) {
        // A 16.16 matrix that adds a fixed multiple of y to x and leaves y unchanged, so the top
        // of each glyph leans right without changing the advance.
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    return true;
}

}  // namespace

int FontInstance::Advance(char32_t c)
{
    std::lock_guard<std::mutex> lock(FontMutex());
    // Advances are cached per character and never evicted. A failed load is cached as 0.
    if (auto it = advances_.find(c); it != advances_.end()) return it->second;
    unsigned gi;
    Face* face = FaceFor(c, gi);
    int adv = 0;
    // Italic is left off, since the shear does not change the advance.
    if (!LoadOutline(face->face, gi, synthBold_, false, ppem_, adv)) adv = 0;
    advances_[c] = adv;
    return adv;
}

// Returns an empty Glyph when the glyph cannot be loaded or rendered. It runs only under
// GetGlyph's lock.
Glyph FontInstance::Render(char32_t c, bool mono)
{
    Glyph g;
    unsigned gi;
    Face* face = FaceFor(c, gi);
    if (!LoadOutline(face->face, gi, synthBold_, synthItalic_, ppem_, g.advance)) return g;
    FT_GlyphSlot slot = face->face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && escapement_ != 0) {
        const double cs = std::cos(escapement_), sn = std::sin(escapement_);
        // Rotates counterclockwise in FreeType's y-up space by the escapement, using 16.16
        // fixed-point entries.
        FT_Matrix rot{FT_Fixed(cs * 0x10000), FT_Fixed(-sn * 0x10000), FT_Fixed(sn * 0x10000),
            FT_Fixed(cs * 0x10000)};
        FT_Outline_Transform(&slot->outline, &rot);
    }
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.rows = int(bm.rows);
    g.coverage.assign(size_t(g.width) * size_t(g.rows), 0);
    for (int y = 0; y < g.rows; ++y) {
        // The pitch can be negative for bottom-up FreeType bitmaps, so the row offset is computed
        // in signed arithmetic.
        const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
        uint8_t* dst = g.coverage.data() + size_t(y) * g.width;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Mono rows pack the leftmost pixel in the high bit. For example, x = 10 reads byte 1,
            // bit 5.
            for (int x = 0; x < g.width; ++x)
                dst[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Gray rows already hold one coverage byte per pixel. Any other pixel mode leaves
            // zeros.
            std::copy(src, src + g.width, dst);
        }
    }
    return g;
}

const Glyph& FontInstance::GetGlyph(char32_t c, bool mono)
{
    std::lock_guard<std::mutex> lock(FontMutex());
    // A font without antialiasing always renders mono, so only that cache fills.
    mono = mono || !antialiased_;
    auto& cache = mono ? mono_ : gray_;
    if (auto it = cache.find(c); it != cache.end()) return it->second;
    // Bounded by glyph count and bytes, so that huge sizes cannot grow it without end.
    if (cache.size() > 4096 || cachedBytes_ > (size_t(4) << 20)) {
        gray_.clear();
        mono_.clear();
        cachedBytes_ = 0;
    }
    Glyph g = Render(c, mono);
    // The byte count includes the coverage buffer and the Glyph itself, so many small glyphs still
    // count toward the 4 MiB limit.
    cachedBytes_ += g.coverage.size() + sizeof(Glyph);
    return cache.emplace(c, std::move(g)).first->second;
}

// Appends one contour per outline contour, in device coordinates, with the glyph origin at the pen
// position (x, y).
void FontInstance::AddOutline(
    char32_t c, double x, double y, std::vector<std::vector<PointF>>& contours)
{
    std::lock_guard<std::mutex> lock(FontMutex());
    unsigned gi;
    Face* face = FaceFor(c, gi);
    int adv;
    if (!LoadOutline(face->face, gi, synthBold_, synthItalic_, ppem_, adv)) return;
    FT_GlyphSlot slot = face->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    const double cs = std::cos(escapement_), sn = std::sin(escapement_);
    // Outline units are 26.6 pixels, y up; the lattice of our fills samples pixel centres.
    auto map = [&](double ox, double oy) {
        const double rx = ox * cs - oy * sn, ry = ox * sn + oy * cs;
        return PointF{x + rx - 0.5, y - ry - 0.5};
    };
    // Callbacks without captures become the plain function pointers FreeType takes, so the output,
    // the mapper and the current point travel through the user pointer.
    struct Ctx {
        std::vector<std::vector<PointF>>* out;
        decltype(map)* m;
        double cx = 0, cy = 0;
    } ctx{&contours, &map};
    FT_Outline_Funcs funcs{};
    // Each move_to starts a new contour, so line_to and the curves always have a current contour
    // to extend.
    funcs.move_to = [](const FT_Vector* to, void* u) {
        auto* c = static_cast<Ctx*>(u);
        c->out->push_back({});
        c->cx = to->x / 64.0;
        c->cy = to->y / 64.0;
        c->out->back().push_back((*c->m)(c->cx, c->cy));
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* u) {
        auto* c = static_cast<Ctx*>(u);
        c->cx = to->x / 64.0;
        c->cy = to->y / 64.0;
        c->out->back().push_back((*c->m)(c->cx, c->cy));
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* ctl, const FT_Vector* to, void* u) {
        auto* c = static_cast<Ctx*>(u);
        const double x0 = c->cx, y0 = c->cy, x1 = ctl->x / 64.0, y1 = ctl->y / 64.0,
                     x2 = to->x / 64.0, y2 = to->y / 64.0;
        // Quadratic curves are flattened into 8 chords. Sampling starts at i = 1 because the start
        // point is already in the contour.
        for (int i = 1; i <= 8; ++i) {
            const double t = i / 8.0, a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, d = t * t;
            c->out->back().push_back((*c->m)(a * x0 + b * x1 + d * x2, a * y0 + b * y1 + d * y2));
        }
        c->cx = x2;
        c->cy = y2;
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        auto* c = static_cast<Ctx*>(u);
        const double x0 = c->cx, y0 = c->cy, x1 = c1->x / 64.0, y1 = c1->y / 64.0,
                     x2 = c2->x / 64.0, y2 = c2->y / 64.0, x3 = to->x / 64.0, y3 = to->y / 64.0;
        // Cubic curves are flattened into 10 chords in the same way.
        for (int i = 1; i <= 10; ++i) {
            const double t = i / 10.0, s = 1 - t;
            c->out->back().push_back(
                (*c->m)(s * s * s * x0 + 3 * s * s * t * x1 + 3 * s * t * t * x2 + t * t * t * x3,
                    s * s * s * y0 + 3 * s * s * t * y1 + 3 * s * t * t * y2 + t * t * t * y3));
        }
        c->cx = x3;
        c->cy = y3;
        return 0;
    };
    FT_Outline_Decompose(&slot->outline, &funcs, &ctx);
}

}  // namespace detail

// ---- TFont ----

#include "platform/graphics/Font.h"

namespace {
// Rounds half away from zero. Example: -11 * 72 = -792, and (-792 - 48) / 96 = -8, so Size gives
// 8. A zero divisor returns -1.
int MulDivRound(int a, int b, int c)
{
    if (c == 0) return -1;
    const int64_t p = int64_t(a) * b;
    const int64_t q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    return int(q);
}
}  // namespace

void TFont::SetName(const std::string& name)
{
    // An empty name is ignored. Each setter returns early when nothing changes, so OnChange fires
    // only on real changes.
    if (name.empty() || name == log_.lfFaceName) return;
    log_.lfFaceName = name;
    Changed();
}

void TFont::SetHeight(int height)
{
    if (height == log_.lfHeight) return;
    log_.lfHeight = height;
    Changed();
}

// A positive cell height gives a negative size. For example, height 16 gives -12.
int TFont::Size() const { return -MulDivRound(log_.lfHeight, 72, kScreenPixelsPerInch); }

// Example: SetSize(8) computes (768 + 36) / 72 = 11 and stores height -11.
void TFont::SetSize(int points) { SetHeight(-MulDivRound(points, kScreenPixelsPerInch, 72)); }

TFontStyles TFont::Style() const
{
    TFontStyles s = 0;
    if (log_.lfWeight >= 600) s |= fsBold;
    if (log_.lfItalic) s |= fsItalic;
    if (log_.lfUnderline) s |= fsUnderline;
    if (log_.lfStrikeOut) s |= fsStrikeOut;
    return s;
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == Style()) return;
    // Bold maps only to FW_BOLD or FW_NORMAL, so any other weight set earlier is replaced.
    log_.lfWeight = (style & fsBold) ? FW_BOLD : FW_NORMAL;
    log_.lfItalic = (style & fsItalic) ? 1 : 0;
    log_.lfUnderline = (style & fsUnderline) ? 1 : 0;
    log_.lfStrikeOut = (style & fsStrikeOut) ? 1 : 0;
    Changed();
}

void TFont::SetColor(TColor color)
{
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::SetCharset(uint8_t charset)
{
    if (charset == log_.lfCharSet) return;
    log_.lfCharSet = charset;
    Changed();
}

TFontPitch TFont::Pitch() const
{
    // The low two bits of lfPitchAndFamily hold the pitch.
    switch (log_.lfPitchAndFamily & 3) {
    case FIXED_PITCH:
        return fpFixed;
    case VARIABLE_PITCH:
        return fpVariable;
    default:
        return fpDefault;
    }
}

void TFont::SetPitch(TFontPitch pitch)
{
    const uint8_t p = pitch == fpFixed ? FIXED_PITCH
        : pitch == fpVariable          ? VARIABLE_PITCH
                                       : DEFAULT_PITCH;
    if (p == (log_.lfPitchAndFamily & 3)) return;
    // The family bits above the pitch are kept.
    log_.lfPitchAndFamily = uint8_t((log_.lfPitchAndFamily & ~3) | p);
    Changed();
}

void TFont::SetQuality(TFontQuality quality)
{
    static const uint8_t map[] = {DEFAULT_QUALITY, DRAFT_QUALITY, PROOF_QUALITY,
        NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY, CLEARTYPE_QUALITY, CLEARTYPE_NATURAL_QUALITY};
    // The table follows the order of TFontQuality, so the enum value indexes it directly.
    const uint8_t q = map[int(quality)];
    if (q == log_.lfQuality) return;
    log_.lfQuality = q;
    Changed();
}

void TFont::SetOrientation(int tenths)
{
    if (tenths == log_.lfEscapement) return;
    log_.lfEscapement = tenths;
    // Escapement and orientation are always set together.
    log_.lfOrientation = tenths;
    Changed();
}

void TFont::Assign(const TFont& source)
{
    // Assigning from a different font fires Changed even when every value is already equal.
    if (this == &source) return;
    log_ = source.log_;
    color_ = source.color_;
    Changed();
}

void TFont::SetLogFont(const TLogFont& font)
{
    if (font == log_) return;
    log_ = font;
    Changed();
}

std::string ResolveFontFile(const std::string& faceName, bool bold, bool italic)
{
    // The other fields keep their TLogFont defaults.
    TLogFont lf;
    lf.lfFaceName = faceName;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic;
    // Goes through the same instance cache as drawing, so it loads the font and throws
    // EOutOfResources when no file can be opened.
    return detail::FontInstance::Get(lf)->FileName();
}
