#pragma once
// The resource bitmaps of the client, looked up by name as the class library loads them
// from the executable: stone sprites "bs", "ws", "ts" and their masks "bm", "wm", "tm"
// followed by the cell size 10..59; the board texture "based"; the edge strips "bedge"
// (normal look) and "gedge" (review look); the glyphs "img0" .. "img55" that the
// windows name; the wallpapers "wallbar" and "wallpanel" of the skinned panels; the
// installer's explorer menu pictures ("NewFolder28" ... "DeskTop28") and the folder
// combo's arrow "ComboArrow". Every picture is drawn by code on first use and kept; all
// are 32-bit.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"

KESTRUN_DECLARE_EXCEPTION(EResNotFound, Exception);

// True when `name` (case-insensitive, as resource names are) is a picture we provide.
bool HasResourceBitmap(std::string_view name);
// A copy of the named picture; EResNotFound ("Resource <name> not found") otherwise.
TBitmap ResourceBitmap(std::string_view name);
// The kept picture itself, for callers that only read it; EResNotFound as above.
const TBitmap& SharedResourceBitmap(std::string_view name);
// Loads the named picture into bitmap (size, format and pixels); EResNotFound as above.
void LoadResourceBitmap(TBitmap& bitmap, std::string_view name);
// Loads the named picture with its 3D greys mapped to the system's colours: (128, 128,
// 128) to the button shadow, (192, 192, 192) to the button face, (223, 223, 223) to the 3D
// light, so that its background matches the menus and buttons it is drawn on.
void LoadResourceBitmap3D(TBitmap& bitmap, std::string_view name);
// Every name HasResourceBitmap accepts, in lower case.
std::vector<std::string> ResourceBitmapNames();

// Cell sizes that have stone sprites.
inline constexpr int kSpriteMinCell = 10;
inline constexpr int kSpriteMaxCell = 59;

// Panel colours the edge strips are drawn over (the board's surroundings in the normal
// and in the review look), so that the strips blend into the window.
inline constexpr TColor kNormalSurround = 0x9B9695;
inline constexpr TColor kReviewSurround = 0x808040;
