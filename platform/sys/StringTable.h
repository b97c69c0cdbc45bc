#pragma once
// The program's string table: texts by number, in a Korean and a neutral (partly
// English) version. The Korean table is the default; the neutral one is chosen only
// when the user's language is known and is not Korean.
//
// The texts themselves are data of `resources/` (tables written as `id<TAB>text`
// lines). This folder must not link `resources`, so the tables arrive through
// RegisterStringTable: `RegisterBuiltInStrings()` of `resources/strings` makes that
// call, and the client makes it once at start (its string cache does so on first use).
//
// Table text format, one entry a line (UTF-8, LF or CR LF line ends):
//   <id><TAB><text>      id in decimal, 0 to kMaxStringId
//   # comment            and blank lines are ignored
// In the text, \t, \n, \r and \\ stand for a tab, a line feed, a carriage return and a
// backslash; any other backslash is kept as it is. An id given twice keeps its last text.

#include <string>
#include <string_view>
#include <vector>

// Highest id a table may hold: string resources are numbered with 16 bits.
inline constexpr int kMaxStringId = 65535;

// One language's texts, indexed by id. Ids that the table does not hold read as "".
class TStringTable {
public:
    // A line that could not be read, for the tests that check the shipped tables.
    struct TParseIssue {
        int Line;          // 1-based line number in the text
        std::string What;  // what was wrong with it
    };

    TStringTable() = default;

    // Reads a table; lines that cannot be read are skipped and, when issues is given,
    // reported there. Never throws on bad input.
    static TStringTable Parse(std::string_view text, std::vector<TParseIssue>* issues = nullptr);

    // The text of id, or "" when the table does not hold it (negative ids included).
    const std::string& Text(int id) const;

    // One more than the highest id held (0 for an empty table).
    int Count() const { return static_cast<int>(texts_.size()); }

    // True when the table holds a non-empty text for id.
    bool Has(int id) const { return !Text(id).empty(); }

private:
    std::vector<std::string> texts_;
};

enum class TStringLanguage { Korean, Neutral };

// The table language for a locale setting read from the environment, taking the first
// set and non-empty of LC_ALL, LC_MESSAGES and LANG as POSIX does for messages.
// Unset, "C" and "POSIX" tell nothing about the user, so they keep the Korean default;
// a setting that begins with "ko" is Korean; any other language is neutral.
TStringLanguage StringLanguageFromLocale(
    const char* lcAll, const char* lcMessages, const char* lang);

// StringLanguageFromLocale over this process's environment.
TStringLanguage UserStringLanguage();

// Installs the table of a language, replacing one registered before.
void RegisterStringTable(TStringLanguage language, std::string_view text);

// True when a table has been registered for the language.
bool IsStringTableRegistered(TStringLanguage language);

// The language LoadResString reads. Until SelectStringLanguage is called it is
// UserStringLanguage(), decided on first use.
TStringLanguage SelectedStringLanguage();
void SelectStringLanguage(TStringLanguage language);

// The text of id in the selected language. When no table of that language is
// registered the Korean table answers; with no table at all, or for an id that the
// table does not hold, the answer is "".
std::string LoadResString(int id);
