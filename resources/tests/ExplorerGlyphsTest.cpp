// The installer's explorer menu pictures and the combo arrow: every name loads, each is
// a picture of its own, and the 3D greys become the system's colours on loading.
#include <gtest/gtest.h>

#include <set>

#include "platform/graphics/Color.h"
#include "resources/pictures/Pictures.h"

namespace {

// Mixed-case spellings check that lookups ignore case. ComboArrow is 11 pixels square; the rest
// are 16.
const char* const kNames[] = {"NewFolder28", "EditFolder28", "DelFolder28", "Cut28", "Copy28",
    "Paste28", "TreeSize28", "DirContents28", "NetConnect28", "NetDisConnect28", "Attributes28",
    "Open28", "View28", "SendTo28", "ReName28", "Delete28", "AnyFolder28", "ClipBoard28",
    "DeskTop28", "ComboArrow"};

// Serialises the RGB values so that two pictures compare equal only when every pixel matches.
std::string Pixels(const TBitmap& b)
{
    std::string out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out += std::to_string(b.GetPixel(x, y) & 0xFFFFFF) + ",";
    return out;
}

TEST(ExplorerGlyphs, EveryNameIsAPictureOfItsOwn)
{
    std::set<std::string> seen;
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(HasResourceBitmap(name));
        const TBitmap& b = SharedResourceBitmap(name);
        const int size = std::string(name) == "ComboArrow" ? 11 : 16;
        EXPECT_EQ(b.Width(), size);
        EXPECT_EQ(b.Height(), size);
        int drawn = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                drawn += (b.GetPixel(x, y) & 0xFFFFFF) != RGB(192, 192, 192);
        EXPECT_GE(drawn, 8) << "something is drawn";
        // set::insert reports false for a duplicate, which flags two names drawing the same
        // picture.
        EXPECT_TRUE(seen.insert(Pixels(b)).second) << "the same picture as another";
    }
    const std::vector<std::string> names = ResourceBitmapNames();
    // The listed names are lower case, though the table above is mixed case.
    EXPECT_NE(std::find(names.begin(), names.end(), "dircontents28"), names.end());
}

TEST(ExplorerGlyphs, LoadingMapsTheGreysToTheSystemColours)
{
    TBitmap b;
    LoadResourceBitmap3D(b, "cut28");
    // The corner is face grey in the kept picture (checked below), so loading must turn it into
    // the button face colour.
    EXPECT_EQ(b.GetPixel(0, 0) & 0xFFFFFF, ColorToRgbValue(clBtnFace));
    const TBitmap& raw = SharedResourceBitmap("Cut28");
    EXPECT_EQ(raw.GetPixel(0, 0) & 0xFFFFFF, RGB(192, 192, 192))
        << "the kept picture stays as drawn";
    bool shadow = false;
    for (int y = 0; y < raw.Height(); ++y)
        for (int x = 0; x < raw.Width(); ++x)
            if ((raw.GetPixel(x, y) & 0xFFFFFF) == RGB(128, 128, 128)) {
                shadow = true;
                EXPECT_EQ(b.GetPixel(x, y) & 0xFFFFFF, ColorToRgbValue(clBtnShadow));
            }
    EXPECT_TRUE(shadow);
}

}  // namespace
