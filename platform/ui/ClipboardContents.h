#pragma once
// What the clipboard holds, by type: the parts given together become the targets the
// system clipboard offers at once (on X: UTF8_STRING and text/plain; text/rtf; image/png
// and image/bmp), and whoever pastes picks the one it reads.

#include <optional>
#include <string>

#include "platform/graphics/Bitmap.h"

enum class TClipboardTarget { Text, RichText, Image };

struct TClipboardContents {
    std::optional<std::string> text;      // UTF-8
    std::optional<std::string> richText;  // RTF: the bytes of an .rtf file
    std::optional<TBitmap> image;         // a picture (pixels as shown; alpha is dropped)
    bool Empty() const { return !text && !richText && !image; }
};
