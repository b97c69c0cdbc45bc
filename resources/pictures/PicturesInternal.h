#pragma once
// Generators behind Pictures.cpp; each returns a new 32-bit picture.

#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pictures {

enum class StoneKind { Black, White, Translucent };

TBitmap MakeStoneSprite(StoneKind kind, int cell);
TBitmap MakeStoneMask(StoneKind kind, int cell);
TBitmap MakeBoardTexture();
// The texture's mean colour; sprites blend their soft edges and shadows towards it.
COLORREF BoardTextureMean();
TBitmap MakeEdgeStrip(bool review);
// nullptr-like empty bitmap (0 x 0) when the glyph number is not one we draw.
TBitmap MakeGlyph(int number);
bool HasGlyph(int number);
// Wallpapers of the skinned bars and panels.
TBitmap MakeBarWallpaper();
TBitmap MakePanelWallpaper();
// The explorer components' menu pictures and the folder combo's arrow, by lower-case
// name; an empty bitmap for other names.
TBitmap MakeExplorerGlyph(const std::string& lowerName);
std::vector<std::string> ExplorerGlyphNames();

}  // namespace pictures
