/*
 * Holds the separator set and the two match lists. The separator set is a 256-bit table indexed by
 * character code modulo 256. Each list keeps the texts as given and rebuilds derived data
 * (case-converted texts, twins, first characters, maximum lengths) after every change, then calls
 * OnChange. Rebuild clears prepared_, so Prepare must run again before matching reads the word
 * flags. DefineProperties streams both lists, adding entries with notification suspended and
 * notifying once at the end.
 */
#include "memo/Keys.h"

#include <algorithm>
#include <cwctype>

#include "memo/ParagraphStore.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/Filer.h"

TSeparators::TSeparators() { SetText(u"\t $%&,./:;<=>"); }

void TSeparators::SetText(std::u16string_view text)
{
    bits_.reset();
    // Codes fold modulo 256: U+0120 sets the same bit as a space.
    for (char16_t c : text) bits_.set(c % 256);
}

// Lists the set bits as characters 0..255, so a folded character comes back in its low-byte form.
std::u16string TSeparators::Text() const
{
    std::u16string s;
    for (int c = 0; c < 256; ++c)
        if (bits_[c]) s.push_back(static_cast<char16_t>(c));
    return s;
}

int TStartStopKeyList::Add(std::u16string_view start, std::u16string_view stop, bool paragraphStop,
    int32_t foreground, int32_t background, int16_t cursor, int16_t context, uint8_t style,
    uint8_t options)
{
    // Empty or overlong texts throw before anything is stored.
    if (start.empty() || stop.empty()) throw EListError("Empty key text");
    if (start.size() > kMaxStartKeyLength || stop.size() > kMaxStopKeyLength)
        throw EListError("Key text too long");
    TStartStopKey k;
    k.options = options;
    k.style = style & kStyleMask;
    k.context = context;
    k.cursor = cursor;
    k.background = background;
    k.foreground = foreground;
    k.startGiven = start;
    k.stopGiven = stop;
    k.paragraphStop = paragraphStop;
    keys_.push_back(std::move(k));
    Rebuild();
    if (OnChange) OnChange();
    return Count() - 1;
}

void TStartStopKeyList::Clear()
{
    keys_.clear();
    Rebuild();
    if (OnChange) OnChange();
}

const TStartStopKey& TStartStopKeyList::Get(int i) const
{
    if (i < 0 || i >= Count()) throw ERangeError("List index out of bounds");
    return keys_[i];
}

void TStartStopKeyList::SetUpperCaseType(TsmUpperCase kind)
{
    if (kind == upperCase_) return;
    upperCase_ = kind;
    Rebuild();
    if (OnChange) OnChange();
}

void TStartStopKeyList::Rebuild()
{
    maxStart_ = maxStop_ = 0;
    firsts_.clear();
    for (size_t i = 0; i < keys_.size(); ++i) {
        auto& k = keys_[i];
        // Case-insensitive keys are matched in upper-cased form; the given texts are kept for
        // streaming.
        k.start = k.CaseSensitive() ? k.startGiven : UpperCased(upperCase_, k.startGiven);
        k.stop = k.CaseSensitive() ? k.stopGiven : UpperCased(upperCase_, k.stopGiven);
        auto letterless = [](const std::u16string& t) {
            return std::none_of(
                t.begin(), t.end(), [](char16_t c) { return std::iswalpha(c) != 0; });
        };
        // True when neither text contains a letter.
        k.caseless = letterless(k.startGiven) && letterless(k.stopGiven);
        k.twin = -1;
        // A key's twin is the earliest earlier key with the same options and matched start. With
        // three such keys 0, 2 and 5, keys 2 and 5 both have twin 0, so NextTwin(0) is 2 and
        // NextTwin(2) is -1.
        for (size_t j = 0; j < i; ++j)
            if (keys_[j].options == k.options && keys_[j].start == k.start) {
                k.twin = static_cast<int16_t>(j);
                break;
            }
        // start is never empty (Add rejects that), so front() is valid.
        if (firsts_.find(k.start.front()) == std::u16string::npos)
            firsts_.push_back(k.start.front());
        maxStart_ = std::max<int>(maxStart_, static_cast<int>(k.start.size()));
        maxStop_ = std::max<int>(maxStop_, static_cast<int>(k.stop.size()));
        // A paragraph stop counts as two characters toward the longest stop.
        if (k.paragraphStop) maxStop_ = std::max(maxStop_, 2);
    }
    prepared_ = false;
}

void TStartStopKeyList::Prepare(const TSeparators& sep)
{
    for (auto& k : keys_) {
        bool rule = k.UsesSeparators();
        // Under the separator rule, an edge of a key needs a separator beside it only when its own
        // edge character is not a separator. Example: start "<b" with '<' a separator gives
        // startBeginsWord false and startEndsWord true.
        k.startBeginsWord = rule && !sep.Has(k.start.front());
        k.startEndsWord = rule && !sep.Has(k.start.back());
        k.stopBeginsWord = rule && !sep.Has(k.stop.front());
        k.stopEndsWord = rule && !sep.Has(k.stop.back());
    }
    prepared_ = true;
}

// Finds the first later key whose twin is i, or -1.
int TStartStopKeyList::NextTwin(int i) const
{
    for (int j = i + 1; j < Count(); ++j)
        if (keys_[j].twin == i) return j;
    return -1;
}

int TKeywordList::Add(std::u16string_view keyword, uint8_t options, uint8_t style, int16_t context,
    int16_t cursor, int32_t background, int32_t foreground)
{
    if (keyword.empty()) throw EListError("Empty keyword");
    // Keywords share the stop key's length limit.
    if (keyword.size() > kMaxStopKeyLength) throw EListError("Keyword too long");
    TKeywordAttributes a;
    a.options = options;
    a.keyword = keyword;
    a.style = style & kStyleMask;
    a.context = context;
    a.cursor = cursor;
    a.background = background;
    a.foreground = foreground;
    a.length = static_cast<int32_t>(keyword.size());
    items_.push_back(std::move(a));
    Rebuild();
    if (OnChange) OnChange();
    return Count() - 1;
}

void TKeywordList::Delete(int i)
{
    if (i < 0 || i >= Count()) throw ERangeError("List index out of bounds");
    items_.erase(items_.begin() + i);
    Rebuild();
    if (OnChange) OnChange();
}

void TKeywordList::Clear()
{
    items_.clear();
    Rebuild();
    if (OnChange) OnChange();
}

const TKeywordAttributes& TKeywordList::Get(int i) const
{
    if (i < 0 || i >= Count()) throw ERangeError("List index out of bounds");
    return items_[i];
}

void TKeywordList::SetUpperCaseType(TsmUpperCase kind)
{
    if (kind == upperCase_) return;
    upperCase_ = kind;
    Rebuild();
    if (OnChange) OnChange();
}

void TKeywordList::Rebuild()
{
    patterns_.clear();
    anyInsensitive_ = false;
    maxLength_ = 0;
    for (auto& a : items_) {
        bool sensitive = a.options & kKeyCaseSensitive;
        // patterns_ stays index-aligned with items_.
        patterns_.push_back(sensitive ? a.keyword : UpperCased(upperCase_, a.keyword));
        anyInsensitive_ |= !sensitive;
        maxLength_ = std::max(maxLength_, a.length);
    }
}

namespace {
// A wide string, or a code page 949 string converted.
std::u16string ReadAnyString(TReader& r)
{
    // Reads whichever of the two string encodings the stream holds next.
    if (r.NextValue() == vaWString) return r.ReadWideString();
    return Cp949ToUtf16(r.ReadString());
}
}  // namespace

void TStartStopKeyList::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        "Keys",
        [this](TReader& r) {
            // OnChange is held aside so each Add does not notify; it is restored and fired once
            // after the list is read.
            auto notify = std::move(OnChange);
            OnChange = nullptr;
            keys_.clear();
            r.ReadListBegin();
            while (!r.EndOfList()) {
                // Reads fields in the order the writer below emits them: start, stop, six
                // integers, then the paragraph-stop flag.
                std::u16string start = ReadAnyString(r), stop = ReadAnyString(r);
                int64_t options = r.ReadInteger(), style = r.ReadInteger();
                int64_t context = r.ReadInteger(), cursor = r.ReadInteger();
                int64_t background = r.ReadInteger(), foreground = r.ReadInteger();
                bool paragraphStop = r.ReadBoolean();
                Add(start, stop, paragraphStop, static_cast<int32_t>(foreground),
                    static_cast<int32_t>(background), static_cast<int16_t>(cursor),
                    static_cast<int16_t>(context), static_cast<uint8_t>(style),
                    static_cast<uint8_t>(options));
            }
            r.ReadListEnd();
            OnChange = std::move(notify);
            if (OnChange) OnChange();
        },
        [this](TWriter& w) {
            w.WriteListBegin();
            for (const auto& k : keys_) {
                w.WriteWideString(k.startGiven);
                w.WriteWideString(k.stopGiven);
                for (int64_t v : {int64_t(k.options), int64_t(k.style), int64_t(k.context),
                         int64_t(k.cursor), int64_t(k.background), int64_t(k.foreground)})
                    w.WriteInteger(v);
                w.WriteBoolean(k.paragraphStop);
            }
            w.WriteListEnd();
        },
        !keys_.empty());
}

void TKeywordList::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        "Strings",
        [this](TReader& r) {
            // Same suspension of OnChange as for the key list.
            auto notify = std::move(OnChange);
            OnChange = nullptr;
            items_.clear();
            r.ReadListBegin();
            while (!r.EndOfList()) {
                std::u16string word = ReadAnyString(r);
                int64_t v[6];
                // The six integers come in the writer's order: options, style, context, cursor,
                // background, foreground.
                for (auto& x : v) x = r.ReadInteger();
                Add(word, static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                    static_cast<int16_t>(v[2]), static_cast<int16_t>(v[3]),
                    static_cast<int32_t>(v[4]), static_cast<int32_t>(v[5]));
            }
            r.ReadListEnd();
            Rebuild();
            OnChange = std::move(notify);
            if (OnChange) OnChange();
        },
        [this](TWriter& w) {
            w.WriteListBegin();
            for (const auto& a : items_) {
                w.WriteWideString(a.keyword);
                for (int64_t v : {int64_t(a.options), int64_t(a.style), int64_t(a.context),
                         int64_t(a.cursor), int64_t(a.background), int64_t(a.foreground)})
                    w.WriteInteger(v);
            }
            w.WriteListEnd();
        },
        !items_.empty());
}
