#pragma once
// The clipboard. Text, rich text and pictures are the system's, offered together as typed
// targets (SetContents); other formats, registered by name, are kept in process and stay
// valid while the text we put there is still the system's.

#include <cstdint>
#include <string>

#include "platform/ui/ClipboardContents.h"

enum : uint32_t { CF_TEXT = 1, CF_BITMAP = 2, CF_UNICODETEXT = 13 };
// The rich text format (RTF bytes), registered under its usual name.
uint32_t CF_RTF();

class TClipboard {
public:
    // Text alone; replaces everything the clipboard held.
    std::string AsText() const;
    void SetAsText(const std::string& utf8);
    // Replaces everything the clipboard held with all parts of `contents` at once.
    void SetContents(const TClipboardContents& contents);
    // Rich text (RTF bytes) and the picture; empty when the clipboard has none.
    std::string AsRichText() const;
    std::optional<TBitmap> AsImage() const;
    // CF_TEXT and CF_UNICODETEXT: text; CF_RTF(): rich text; CF_BITMAP: a picture; any
    // other: a registered format kept in process.
    bool HasFormat(uint32_t format) const;
    void SetBuffer(uint32_t format, const std::string& bytes);
    std::string GetBuffer(uint32_t format) const;
    void Clear();
};
TClipboard* Clipboard();
uint32_t RegisterClipboardFormat(const std::string& name);
