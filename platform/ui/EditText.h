#pragma once
// The text model of the edit and the memo: lines of UTF-16 units, a caret and a selection
// anchor given as (line, column). Columns count UTF-16 units; offsets from the start of
// the text count a line break as two (CR LF), as the system's edit does.
// Invariant: at least one line; the caret and the anchor lie within the text and never
// between the halves of a surrogate pair. Nothing here knows about screens or fonts.

#include <string>
#include <utility>
#include <vector>

// A place in the text: line and column (UTF-16 units).
struct TTextPos {
    int line = 0;
    int col = 0;
    friend bool operator==(const TTextPos&, const TTextPos&) = default;
    friend auto operator<=>(const TTextPos&, const TTextPos&) = default;
};

// The lines, caret and anchor of an edit, and the operations on them.
class TEditText {
public:
    // A column moved back or forward over whole characters, or snapped back onto one.
    static int PrevCol(const std::u16string& s, int col);
    static int NextCol(const std::u16string& s, int col);
    static int SnapCol(const std::u16string& s, int col);
    // A text cut at CR LF, CR or LF; lines joined back with CR LF.
    static std::vector<std::u16string> SplitLines(const std::u16string& text);
    static std::u16string JoinLines(const std::vector<std::u16string>& lines);

    int LineCount() const { return static_cast<int>(lines_.size()); }
    std::u16string Joined() const { return JoinLines(lines_); }
    // The position after the last character.
    TTextPos EndPos() const;
    int OffsetOf(TTextPos p) const;
    // The position of an offset; one inside a line break is the end of its line.
    TTextPos PosOf(int offset) const;
    std::u16string TextRange(TTextPos a, TTextPos b) const;
    // A position clamped into the text and snapped onto a character.
    TTextPos Clamp(TTextPos p) const;
    // One character back or forward, across line ends; `p` itself at either end of the text.
    TTextPos CharBefore(TTextPos p) const;
    TTextPos CharAfter(TTextPos p) const;
    // The columns [first, second) of the word (run of non-spaces) around `p` on its line.
    std::pair<int, int> WordAt(TTextPos p) const;
    // What stays before `a` and after `b` when the range between them is replaced.
    std::u16string TextBefore(TTextPos a) const;
    std::u16string TextAfter(TTextPos b) const;
    // Replaces the range between a and b (a <= b) by `put`, whose line breaks are CR LF;
    // returns the position after the inserted text. Caret and anchor are left alone.
    TTextPos ReplaceRange(TTextPos a, TTextPos b, const std::u16string& put);
    // Empty when the invariant holds (`multiLine` false: exactly one line), else what broke.
    std::string CheckConsistency(bool multiLine) const;

    std::vector<std::u16string> lines_{u""};
    TTextPos caret_{};
    TTextPos anchor_{};
};
