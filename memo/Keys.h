#pragma once
// The rules that style text without codes in it: start/stop keys (a pair of texts that
// open and close a span) and keywords (words styled wherever they stand), with the
// separator set both use.

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "memo/WideText.h"
#include "platform/ui/Component.h"

enum : uint8_t { kKeyCaseSensitive = 1, kKeySeparators = 2 };

// The run stores matched lengths in a byte (255 is kept free for the separator step).
constexpr int kMaxStartKeyLength = 254;
constexpr int kMaxStopKeyLength = 255;

// Character codes below 256 that separate words; a character from 256 up counts as 255.
class TSeparators {
public:
    TSeparators();
    bool Has(char16_t c) const { return bits_[ByteClass(c)]; }
    void SetText(std::u16string_view text);
    std::u16string Text() const;
    bool operator==(const TSeparators&) const = default;

private:
    std::bitset<256> bits_;
};

// One start/stop key. Invariant: start and stop are the given texts, upper-cased unless
// the key is case sensitive; twin is -1 or an earlier key with the same start.
struct TStartStopKey {
    uint8_t options = 0;
    uint8_t style = 0;
    int16_t context = 0;
    int16_t cursor = 0;
    int32_t background = -1;
    int32_t foreground = 0;
    std::u16string start, stop;
    std::u16string startGiven, stopGiven;
    bool paragraphStop = false;
    int16_t twin = -1;
    // Computed by Prepare under the separators rule.
    bool startBeginsWord = false, startEndsWord = false;
    bool stopEndsWord = false, stopBeginsWord = false;

    // No letters in either text: case cannot matter, so the raw text is compared.
    bool caseless = false;

    bool CaseSensitive() const { return options & kKeyCaseSensitive; }
    bool NeedsUpperCopy() const { return !CaseSensitive() && !caseless; }
    bool UsesSeparators() const { return options & kKeySeparators; }
};

class TStartStopKeyList : public TPersistent {
public:
    // "Keys": each key's start and stop texts, options, style, context, cursor,
    // background, foreground and paragraph stop; stored when there are keys.
    void DefineProperties(TFiler& filer) override;
    // Refuses (EListError) an empty start or stop text and texts longer than a run can record.
    int Add(std::u16string_view start, std::u16string_view stop, bool paragraphStop,
        int32_t foreground, int32_t background, int16_t cursor, int16_t context, uint8_t style,
        uint8_t options);
    void Clear();
    int Count() const { return static_cast<int>(keys_.size()); }
    // Raises ERangeError "List index out of bounds" outside the list.
    const TStartStopKey& Get(int i) const;
    TsmUpperCase UpperCaseType() const { return upperCase_; }
    void SetUpperCaseType(TsmUpperCase kind);
    int MaxStartLength() const { return maxStart_; }
    int MaxStopLength() const { return maxStop_; }
    bool Prepared() const { return prepared_; }
    void Unprepare() { prepared_ = false; }
    void Prepare(const TSeparators& separators);
    // The index of the first later key whose twin is i, or -1.
    int NextTwin(int i) const;
    const std::vector<TStartStopKey>& Keys() const { return keys_; }
    // The first characters of the start texts as matched, each once.
    const std::u16string& StartFirsts() const { return firsts_; }

    std::function<void()> OnChange;

private:
    void Rebuild();
    std::vector<TStartStopKey> keys_;
    std::u16string firsts_;
    TsmUpperCase upperCase_ = smuAscii;
    int maxStart_ = 0, maxStop_ = 0;
    bool prepared_ = false;
};

struct TKeywordAttributes {
    uint8_t options = 0;
    std::u16string keyword;
    uint8_t style = 0;
    int16_t context = 0;
    int16_t cursor = 0;
    int32_t background = -1;
    int32_t foreground = 0;
    int32_t length = 0;
};

class TKeywordList : public TPersistent {
public:
    // "Strings": each keyword with options, style, context, cursor, background and
    // foreground; stored when there are keywords.
    void DefineProperties(TFiler& filer) override;
    // Refuses (EListError) an empty keyword and one longer than a run can record.
    int Add(std::u16string_view keyword, uint8_t options, uint8_t style, int16_t context,
        int16_t cursor, int32_t background, int32_t foreground);
    void Delete(int i);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    const TKeywordAttributes& Get(int i) const;
    // The keyword as it is searched for (upper-cased unless case sensitive).
    const std::u16string& Pattern(int i) const { return patterns_[i]; }
    TsmUpperCase UpperCaseType() const { return upperCase_; }
    void SetUpperCaseType(TsmUpperCase kind);
    bool AnyCaseInsensitive() const { return anyInsensitive_; }
    int MaxLength() const { return maxLength_; }

    std::function<void()> OnChange;

private:
    void Rebuild();
    std::vector<TKeywordAttributes> items_;
    std::vector<std::u16string> patterns_;
    TsmUpperCase upperCase_ = smuAscii;
    bool anyInsensitive_ = false;
    int maxLength_ = 0;
};
