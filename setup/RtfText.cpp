#include "setup/RtfText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "platform/core/TextCodec.h"

namespace {

// Groups nested deeper than this are read as skipped: no document needs them, and the
// group stack stays small whatever the input.
constexpr size_t kMaxDepth = 256;

// Destinations whose text is not part of the body.
bool SkippedDestination(std::string_view word)
{
    // Words are compared whole, so each header and footer variant has its own entry.
    static const std::string_view kSkipped[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict",
        "object", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "footnote", "fldinst", "listtable", "listoverridetable", "rsidtbl", "generator",
        "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles", "filetbl",
        "revtbl", "pgdsctbl", "bkmkstart", "bkmkend", "template", "nonshppict", "shppict",
        "mmathPr"};
    for (std::string_view s : kSkipped)
        if (word == s) return true;
    return false;
}

// Windows-1252 bytes 0x80..0x9F; the rest above 0x7F are Latin-1.
char16_t Cp1252(uint8_t b)
{
    static const char16_t k80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019,
        0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD,
        0x017E, 0x0178};
    // Bytes below 0x80 or from 0xA0 keep their value as the code unit, for example 0xE9 gives
    // U+00E9.
    return b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : char16_t(b);
}

struct TGroupState {
    // Set by \* or a skipped destination word; nested groups copy it, so their text is skipped
    // too.
    bool skip = false;
    int ucSkip = 1;  // fallback characters after a \uN
};

class TRtfReader {
public:
    explicit TRtfReader(std::string_view rtf) : in_(rtf) { }

    std::string Read()
    {
        // The root group is never popped, so groups_.back() stays valid even with extra '}'.
        groups_.push_back({});
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            switch (c) {
            case '{':
                Flush();
                // Past the depth limit no state is pushed; overflow_ counts these groups and
                // Skipping() drops their text.
                if (groups_.size() < kMaxDepth) {
                    groups_.push_back(groups_.back());
                } else {
                    ++overflow_;
                }
                pendingSkip_ = 0;
                break;
            case '}':
                Flush();
                // Closing braces first pay off overflow groups, so the stack pops only for groups
                // that were pushed.
                if (overflow_ > 0) {
                    --overflow_;
                } else if (groups_.size() > 1) {
                    groups_.pop_back();
                }
                pendingSkip_ = 0;
                break;
            case '\\':
                ControlSymbol();
                break;
            // Raw line breaks are not text in RTF; only \par and the like give a newline.
            case '\r':
            case '\n':
                break;
            default:
                Byte(static_cast<uint8_t>(c));
                break;
            }
        }
        Flush();
        return Utf16ToUtf8(out_);
    }

private:
    bool Skipping() const { return overflow_ > 0 || groups_.back().skip; }

    // One character of the body, or one of the fallback characters a \uN skips.
    bool TakeFallback()
    {
        if (pendingSkip_ <= 0) return false;
        --pendingSkip_;
        return true;
    }

    void Byte(uint8_t b)
    {
        if (TakeFallback() || Skipping()) return;
        // Bytes wait undecoded because one code page 949 or UTF-8 character may span several
        // escapes.
        bytes_ += static_cast<char>(b);
    }

    void Text(std::u16string_view s)
    {
        if (Skipping()) return;
        // Pending bytes are decoded first so they stay ahead of this text.
        Flush();
        out_ += s;
    }

    void Flush()
    {
        if (bytes_.empty()) return;
        // Code pages 949 and 65001 have their own decoders; every other value goes byte by byte
        // through Cp1252.
        if (codePage_ == 949) {
            out_ += Cp949ToUtf16(bytes_);
        } else if (codePage_ == 65001) {
            out_ += Utf8ToUtf16(bytes_);
        } else {
            for (char b : bytes_) out_ += Cp1252(static_cast<uint8_t>(b));
        }
        bytes_.clear();
    }

    void ControlSymbol()
    {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                // Escaped backslash and braces are body bytes, and like any byte they may count as
                // a fallback character.
                Byte(static_cast<uint8_t>(c));
                return;
            case '\'': {
                // Two hex digits; a cut or bad escape is dropped.
                int value = 0, digits = 0;
                // At most two hex digits are read; "\'4" followed by a non-hex character has one
                // digit and yields nothing.
                while (digits < 2 && pos_ < in_.size() &&
                    std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
                    const char h = in_[pos_++];
                    value = value * 16 +
                        (std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                                                                     : (h | 0x20) - 'a' + 10);
                    ++digits;
                }
                if (digits == 2) Byte(static_cast<uint8_t>(value));
                return;
            }
            case '*':
                // Marks the current group, so "{\*\foo ...}" is skipped up to its closing brace.
                groups_.back().skip = true;  // an ignorable destination we do not know
                return;
            case '~':
                if (!TakeFallback()) Text(u"\u00A0");
                return;
            case '_':
                if (!TakeFallback()) Text(u"\u2011");
                return;
            case '\r':
            case '\n':
                if (!TakeFallback()) Text(u"\n");  // "\" before a line break is \par
                return;
            default:
                TakeFallback();
                return;  // \- and other symbols show nothing
            }
        }
        std::string word;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) &&
            word.size() < 32)
            word += in_[pos_++];
        bool hasParam = false, negative = false;
        long param = 0;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            // Digits past the cap still advance pos_ but no longer grow param, so it stays below
            // 10000000.
            if (param < 1000000) param = param * 10 + (in_[pos_] - '0');
            ++pos_;
            hasParam = true;
        }
        if (negative) param = -param;
        // One space after the word is consumed as its delimiter; a second space is body text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
        Word(word, hasParam, param);
    }

    void Word(const std::string& word, bool hasParam, long param)
    {
        if (word == "u" && hasParam) {
            if (TakeFallback()) return;
            // A 16-bit unit, signed or not; anything else is no character.
            if (!Skipping() && param >= -32768 && param <= 65535) {
                Flush();
                out_ += static_cast<char16_t>(param < 0 ? param + 65536 : param);
            }
            // Set even while skipping or for an out-of-range value, so the fallback is dropped
            // either way.
            pendingSkip_ = groups_.back().ucSkip;
            return;
        }
        if (word == "uc" && hasParam) {
            groups_.back().ucSkip = param < 0 ? 0 : static_cast<int>(std::min(param, 16L));
            return;
        }
        if (word == "ansicpg" && hasParam) {
            Flush();
            // Bytes already gathered are decoded in the old code page before the switch.
            codePage_ = param;
            return;
        }
        // Checked before the fallback count, so a skipped destination never counts as a fallback
        // character.
        if (SkippedDestination(word)) {
            groups_.back().skip = true;
            return;
        }
        if (TakeFallback()) return;
        static const struct {
            std::string_view word;
            std::u16string_view text;
        } kWords[] = {{"par", u"\n"}, {"line", u"\n"}, {"sect", u"\n"}, {"page", u"\n"},
            {"row", u"\n"}, {"tab", u"\t"}, {"cell", u"\t"}, {"emdash", u"\u2014"},
            {"endash", u"\u2013"}, {"bullet", u"\u2022"}, {"lquote", u"\u2018"},
            {"rquote", u"\u2019"}, {"ldblquote", u"\u201C"}, {"rdblquote", u"\u201D"}};
        for (const auto& w : kWords)
            if (word == w.word) return Text(w.text);
    }

    std::string_view in_;
    size_t pos_ = 0;
    std::vector<TGroupState> groups_;
    size_t overflow_ = 0;  // groups opened past kMaxDepth, still to close
    int pendingSkip_ = 0;
    long codePage_ = 1252;
    std::string bytes_;  // body bytes waiting to be read in the code page
    std::u16string out_;
};

}  // namespace

// On input shorter than five bytes, substr yields the whole input, so the result is false.
bool LooksLikeRtf(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

std::string RtfPlainText(std::string_view rtf) { return TRtfReader(rtf).Read(); }
