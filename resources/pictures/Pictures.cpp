/*
 * Serves the named pictures. A name is lower-cased, GeneratorFor maps it to a function that draws
 * it, and the drawn bitmap is kept in a process-wide map guarded by a mutex, so each name is drawn
 * at most once. HasResourceBitmap only asks whether such a function exists. SharedResourceBitmap
 * looks up or fills the map and returns the kept bitmap, and the copy and load functions all go
 * through it. ResourceBitmapNames rebuilds the accepted names from the same rules, and
 * LoadResourceBitmap3D recolours the caller's copy while leaving the kept picture untouched.
 */
#include "resources/pictures/Pictures.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/graphics/Canvas.h"
#include "resources/pictures/PicturesInternal.h"

namespace {

// Only ASCII A-Z are folded and every other byte passes through, so "WallBar" becomes "wallbar"
// whatever the locale.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A decimal number without sign or leading zeros, else nothing.
std::optional<int> ParseNumber(std::string_view digits)
{
    // Three digits at most keeps the result within 0..999, so it cannot overflow.
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    // Rejecting leading zeros gives each number one spelling: "img05" is refused and only "img5"
    // reaches glyph 5, matching the names ResourceBitmapNames lists.
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The generator of a name, or an empty function when the name is not ours.
std::function<TBitmap()> GeneratorFor(const std::string& name)
{
    using pictures::StoneKind;
    if (name == "based") return [] { return pictures::MakeBoardTexture(); };
    if (name == "bedge") return [] { return pictures::MakeEdgeStrip(false); };
    if (name == "gedge") return [] { return pictures::MakeEdgeStrip(true); };
    if (name == "wallbar") return [] { return pictures::MakeBarWallpaper(); };
    if (name == "wallpanel") return [] { return pictures::MakePanelWallpaper(); };
    // The lambda captures its own copy of the name because it outlives this call.
    for (const std::string& glyph : pictures::ExplorerGlyphNames())
        if (name == glyph) return [name] { return pictures::MakeExplorerGlyph(name); };
    // Once the "img" prefix matches, the function returns here and never tries the sprite rule, so
    // "img1" is only ever treated as a glyph.
    if (name.size() > 3 && name.compare(0, 3, "img") == 0) {
        const auto n = ParseNumber(std::string_view(name).substr(3));
        if (n && pictures::HasGlyph(*n)) return [g = *n] { return pictures::MakeGlyph(g); };
        return {};
    }
    // This takes a two-letter kind and then a two-digit cell. For example, "bs19" gives kind "bs"
    // and cell 19, which yields a black sprite 19 pixels square. Two digits without a leading zero
    // span 10..99, and the range check cuts that to 10..59, so "bs60" is refused.
    if (name.size() == 4) {
        const auto cell = ParseNumber(std::string_view(name).substr(2));
        if (!cell || *cell < kSpriteMinCell || *cell > kSpriteMaxCell) return {};
        const std::string kind = name.substr(0, 2);
        const int c = *cell;
        if (kind == "bs") return [c] { return pictures::MakeStoneSprite(StoneKind::Black, c); };
        if (kind == "ws") return [c] { return pictures::MakeStoneSprite(StoneKind::White, c); };
        if (kind == "ts")
            return [c] { return pictures::MakeStoneSprite(StoneKind::Translucent, c); };
        if (kind == "bm") return [c] { return pictures::MakeStoneMask(StoneKind::Black, c); };
        if (kind == "wm") return [c] { return pictures::MakeStoneMask(StoneKind::White, c); };
        if (kind == "tm") return [c] { return pictures::MakeStoneMask(StoneKind::Translucent, c); };
    }
    // An empty function reads as false in HasResourceBitmap and becomes EResNotFound in
    // SharedResourceBitmap.
    return {};
}

// The map owns each bitmap through a unique_ptr and only ever grows, so references handed out stay
// valid as entries are added.
struct Cache {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<TBitmap>> pictures;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

}  // namespace

bool HasResourceBitmap(std::string_view name)
{
    return static_cast<bool>(GeneratorFor(Lower(name)));
}

const TBitmap& SharedResourceBitmap(std::string_view name)
{
    const std::string key = Lower(name);
    Cache& cache = TheCache();
    // The lock is held while a picture is drawn, so two first requests for one name draw it only
    // once, and other lookups wait meanwhile.
    std::lock_guard guard(cache.lock);
    auto it = cache.pictures.find(key);
    if (it != cache.pictures.end()) return *it->second;
    auto make = GeneratorFor(key);
    // The message quotes the caller's spelling, not the lower-cased key.
    if (!make) throw EResNotFound("Resource " + std::string(name) + " not found");
    // The bitmap is stored only after the generator returns, so a throwing generator leaves
    // nothing cached.
    auto picture = std::make_unique<TBitmap>(make());
    // The key was just found absent under the same lock, so emplace always inserts here.
    return *cache.pictures.emplace(key, std::move(picture)).first->second;
}

TBitmap ResourceBitmap(std::string_view name) { return SharedResourceBitmap(name); }

void LoadResourceBitmap(TBitmap& bitmap, std::string_view name)
{
    bitmap.Assign(SharedResourceBitmap(name));
}

std::vector<std::string> ResourceBitmapNames()
{
    // This list must stay in step with GeneratorFor's rules, or names would load without being
    // listed, or be listed without loading.
    std::vector<std::string> names{"based", "bedge", "gedge", "wallbar", "wallpanel"};
    for (const char* kind : {"bs", "ws", "ts", "bm", "wm", "tm"})
        for (int cell = kSpriteMinCell; cell <= kSpriteMaxCell; ++cell)
            names.push_back(kind + std::to_string(cell));
    // Glyph numbers are probed through HasGlyph for 0..99 only.
    for (int n = 0; n < 100; ++n)
        if (pictures::HasGlyph(n)) names.push_back("img" + std::to_string(n));
    for (const std::string& glyph : pictures::ExplorerGlyphNames()) names.push_back(glyph);
    return names;
}

void LoadResourceBitmap3D(TBitmap& bitmap, std::string_view name)
{
    // Only the caller's bitmap is recoloured; the kept picture keeps its greys.
    bitmap.Assign(SharedResourceBitmap(name));
    const COLORREF shadow = ColorToRgbValue(clBtnShadow);
    const COLORREF face = ColorToRgbValue(clBtnFace);
    const COLORREF light = ColorToRgbValue(cl3DLight);
    TCanvas& c = *bitmap.Canvas();
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            // Masking to the low 24 bits keeps the fourth byte out of the comparison.
            const COLORREF p = c.Pixels(x, y) & 0xFFFFFF;
            // Each pixel is read once and replaced at most once, so a system colour that equals
            // another grey is not remapped again. Near greys such as (129, 128, 128) stay
            // unchanged.
            if (p == RGB(128, 128, 128))
                c.SetPixels(x, y, static_cast<TColor>(shadow));
            else if (p == RGB(192, 192, 192))
                c.SetPixels(x, y, static_cast<TColor>(face));
            else if (p == RGB(223, 223, 223))
                c.SetPixels(x, y, static_cast<TColor>(light));
        }
}
