/*
 * Checks that each sound is a WAV image whose RIFF and data sizes agree with its length, that an
 * unknown sound gives an empty image, and that the wallpapers load by name regardless of case,
 * with the expected sizes and a lighter top.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "resources/pictures/Pictures.h"
#include "resources/sounds/Sounds.h"

namespace {

// Reads four bytes little-endian, the order WavImage writes.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
        uint32_t(b[at + 3]) << 24;
}

TEST(SkinResources, SoundsAreCompleteWavImages)
{
    for (const char* name : {"hover", "click"}) {
        ASSERT_TRUE(HasResourceSound(name));
        const auto& wav = ResourceSound(name);
        ASSERT_GT(wav.size(), 44u) << name;
        EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
        // The RIFF size excludes the 8-byte "RIFF" tag and size field.
        EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
        EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
        // The data length at offset 40 equals everything after the 44-byte header.
        EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
    }
    EXPECT_FALSE(HasResourceSound("boom"));
    EXPECT_TRUE(ResourceSound("boom").empty());
}

TEST(SkinResources, WallpapersAreNamedPictures)
{
    const TBitmap& bar = SharedResourceBitmap("WallBar");
    EXPECT_EQ(bar.Height(), 25);
    EXPECT_GT(bar.Width(), 0);
    const TBitmap& panel = SharedResourceBitmap("wallpanel");
    EXPECT_EQ(panel.Width(), 64);
    // Lighter at the top than at the bottom, as a lit bar is.
    const COLORREF top = bar.GetPixel(0, 3), bottom = bar.GetPixel(0, 24);
    EXPECT_GT(GetRValue(top), GetRValue(bottom));
}

}  // namespace
