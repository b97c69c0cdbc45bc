/*
 * Parses tab-separated tables of ids and texts and keeps one for Korean and one shared by every
 * other language in a registry built on first use. Parse reads line by line, skipping blank and
 * '#' lines and reporting unreadable ones, a later line for an id replacing an earlier one. The
 * language comes from LC_ALL, LC_MESSAGES or LANG on first use unless selected, and LoadResString
 * looks in the selected table, then the Korean one, then gives an empty string.
 */
#include "platform/sys/StringTable.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <optional>

namespace {

// Returned by reference for unknown ids, so it has static lifetime.
const std::string kEmpty;

std::string Unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            switch (s[i + 1]) {
            case 't':
                out += '\t';
                ++i;
                continue;
            case 'n':
                out += '\n';
                ++i;
                continue;
            case 'r':
                out += '\r';
                ++i;
                continue;
            case '\\':
                out += '\\';
                ++i;
                continue;
            default:
                break;
            }
        }
        out += c;
    }
    return out;
}

struct TRegistry {
    std::array<std::optional<TStringTable>, 2> Tables;
    std::optional<TStringLanguage> Selected;
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

// Slot 0 is Korean; every other language shares slot 1.
size_t Slot(TStringLanguage language) { return language == TStringLanguage::Korean ? 0 : 1; }

bool IsNeutralLocaleName(std::string_view v)
{
    // "C.UTF-8" and the like say only which encoding to use, not the user's language.
    return v == "C" || v == "POSIX" || v.starts_with("C.") || v.starts_with("POSIX.");
}

}  // namespace

TStringTable TStringTable::Parse(std::string_view text, std::vector<TParseIssue>* issues)
{
    TStringTable table;
    auto report = [&](int line, std::string what) {
        if (issues) issues->push_back({line, std::move(what)});
    };

    // Counts every line, skipped ones too, so reported numbers match the text from 1.
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Accepts CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            report(lineNo, "no tab after the id");
            continue;
        }
        std::string_view idText = line.substr(0, tab);
        int id = -1;
        auto [ptr, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        // from_chars also refuses "+5" or " 5"; the ptr check refuses "12a".
        if (ec != std::errc() || ptr != idText.data() + idText.size() || idText.empty()) {
            report(lineNo, "id is not a decimal number");
            continue;
        }
        // The bound caps how far texts_ can grow.
        if (id < 0 || id > kMaxStringId) {
            report(lineNo, "id out of range");
            continue;
        }
        // Ids skipped in between become empty strings.
        if (static_cast<size_t>(id) >= table.texts_.size())
            table.texts_.resize(static_cast<size_t>(id) + 1);
        // Everything after the first tab, further tabs included, is the text.
        table.texts_[static_cast<size_t>(id)] = Unescape(line.substr(tab + 1));
    }
    return table;
}

const std::string& TStringTable::Text(int id) const
{
    if (id < 0 || static_cast<size_t>(id) >= texts_.size()) return kEmpty;
    return texts_[static_cast<size_t>(id)];
}

TStringLanguage StringLanguageFromLocale(
    const char* lcAll, const char* lcMessages, const char* lang)
{
    const char* chosen = nullptr;
    // The first non-empty of LC_ALL, LC_MESSAGES and LANG wins, in that order.
    for (const char* v : {lcAll, lcMessages, lang}) {
        if (v && *v) {
            chosen = v;
            break;
        }
    }
    if (!chosen) return TStringLanguage::Korean;
    std::string_view v(chosen);
    if (IsNeutralLocaleName(v)) return TStringLanguage::Korean;
    // "ko_KR.UTF-8" gives Korean, "en_US.UTF-8" Neutral, and "C.UTF-8" or no locale Korean.
    if (v.starts_with("ko")) return TStringLanguage::Korean;
    return TStringLanguage::Neutral;
}

TStringLanguage UserStringLanguage()
{
    return StringLanguageFromLocale(
        std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

void RegisterStringTable(TStringLanguage language, std::string_view text)
{
    // Replaces any table already there; parse issues are dropped.
    Registry().Tables[Slot(language)] = TStringTable::Parse(text);
}

bool IsStringTableRegistered(TStringLanguage language)
{
    return Registry().Tables[Slot(language)].has_value();
}

TStringLanguage SelectedStringLanguage()
{
    TRegistry& r = Registry();
    // Read once and kept, so later changes to the environment are not seen.
    if (!r.Selected) r.Selected = UserStringLanguage();
    return *r.Selected;
}

void SelectStringLanguage(TStringLanguage language) { Registry().Selected = language; }

std::string LoadResString(int id)
{
    TRegistry& r = Registry();
    const auto& selected = r.Tables[Slot(SelectedStringLanguage())];
    if (selected) return selected->Text(id);
    // Falls back to the Korean table when the selected one is not registered.
    const auto& korean = r.Tables[Slot(TStringLanguage::Korean)];
    if (korean) return korean->Text(id);
    return {};
}
