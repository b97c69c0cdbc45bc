/*
 * Text, rich text and images are read from and written to the current backend's system clipboard.
 * Any other format is kept in this process in a map of raw bytes. That map counts only while this
 * process owns the clipboard and the system text still equals the text recorded when the bytes
 * were stored. If other text replaces it, the private formats read as absent. Registered format
 * ids are handed out from 0xC000 upward, one per distinct name.
 */
#include "platform/ui/Clipboard.h"

#include <map>

#include "platform/ui/Backend.h"
#include "platform/ui/UiInternal.h"

namespace {

struct ClipboardState {
    std::map<uint32_t, std::string> formats;
    std::string textWhenSet;
    bool owned = false;
    std::map<std::string, uint32_t> registeredFormats;
};

ClipboardState& Clip()
{
    static ClipboardState s;
    return s;
}

}  // namespace

namespace ui_detail {
// Registered formats are kept, so ids stay the same across tests. With owned false, the stored
// text no longer matters.
void ResetClipboardForTests()
{
    Clip().formats.clear();
    Clip().owned = false;
}
}  // namespace ui_detail

uint32_t CF_RTF()
{
    // The format is registered on first call and the same id is returned afterwards.
    static const uint32_t format = RegisterClipboardFormat("Rich Text Format");
    return format;
}

std::string TClipboard::AsText() const { return CurrentBackend().ClipboardText(); }

void TClipboard::SetContents(const TClipboardContents& contents)
{
    Clip().formats.clear();
    CurrentBackend().SetClipboard(contents);
    // The recorded text is read back from the backend rather than taken from contents, so later
    // comparisons match what the backend reports.
    Clip().textWhenSet = AsText();
    Clip().owned = true;
}

std::string TClipboard::AsRichText() const
{
    return CurrentBackend().ClipboardRichText().value_or(std::string());
}

std::optional<TBitmap> TClipboard::AsImage() const { return CurrentBackend().ClipboardImage(); }

void TClipboard::SetAsText(const std::string& utf8)
{
    Clip().formats.clear();
    CurrentBackend().SetClipboardText(utf8);
    Clip().textWhenSet = utf8;
    Clip().owned = true;
}

bool TClipboard::HasFormat(uint32_t format) const
{
    if (format == CF_TEXT || format == CF_UNICODETEXT)
        return CurrentBackend().ClipboardHas(TClipboardTarget::Text);
    if (format == CF_RTF()) return CurrentBackend().ClipboardHas(TClipboardTarget::RichText);
    if (format == CF_BITMAP) return CurrentBackend().ClipboardHas(TClipboardTarget::Image);
    // A private format is present only while this process owns the clipboard and its text is
    // unchanged since the bytes were stored.
    return Clip().owned && Clip().textWhenSet == AsText() && Clip().formats.count(format) != 0;
}

void TClipboard::SetBuffer(uint32_t format, const std::string& bytes)
{
    // Standard text and image formats cannot be set as raw bytes and are ignored.
    if (format == CF_TEXT || format == CF_UNICODETEXT || format == CF_BITMAP) return;
    if (format == CF_RTF()) {
        // Rich text joins what the system clipboard offers now; the text stays.
        TClipboardContents contents;
        // Rebuilding the contents keeps the current text and image beside the new rich text.
        // Setting them clears the private formats.
        if (HasFormat(CF_TEXT)) contents.text = AsText();
        contents.image = AsImage();
        contents.richText = bytes;
        SetContents(contents);
        return;
    }
    // Private formats stored under a different text are stale and dropped before the new bytes are
    // added.
    if (!Clip().owned || Clip().textWhenSet != AsText()) {
        Clip().formats.clear();
        Clip().textWhenSet = AsText();
        Clip().owned = true;
    }
    Clip().formats[format] = bytes;
}

std::string TClipboard::GetBuffer(uint32_t format) const
{
    if (format == CF_TEXT || format == CF_UNICODETEXT) return AsText();
    if (format == CF_RTF()) return AsRichText();
    if (!HasFormat(format)) return {};
    auto it = Clip().formats.find(format);
    return it == Clip().formats.end() ? std::string() : it->second;
}

void TClipboard::Clear()
{
    Clip().formats.clear();
    CurrentBackend().SetClipboardText("");
    Clip().textWhenSet.clear();
    // Clearing counts as owning an empty clipboard, so private formats stored afterwards stay
    // readable while the text stays empty.
    Clip().owned = true;
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}

uint32_t RegisterClipboardFormat(const std::string& name)
{
    auto& m = Clip().registeredFormats;
    auto it = m.find(name);
    if (it != m.end()) return it->second;
    // Ids follow registration order: the first name gets 0xC000, the second 0xC001.
    uint32_t id = 0xC000 + static_cast<uint32_t>(m.size());
    m[name] = id;
    return id;
}
