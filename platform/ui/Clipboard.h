#pragma once

#include <cstdint>
#include <string>

// The clipboard: text through the backend; other formats (registered by name) are
// kept in process and stay valid while the text we put there is still the system's.
enum : uint32_t { CF_TEXT = 1, CF_UNICODETEXT = 13 };
// The clipboard: text through the backend, other formats in process.
class TClipboard {
public:
    std::string AsText() const;
    void SetAsText(const std::string& utf8);
    bool HasFormat(uint32_t format) const;
    void SetBuffer(uint32_t format, const std::string& bytes);
    std::string GetBuffer(uint32_t format) const;
    void Clear();
};
TClipboard* Clipboard();
uint32_t RegisterClipboardFormat(const std::string& name);
