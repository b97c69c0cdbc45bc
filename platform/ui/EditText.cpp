/*
 * Implements the line-based text model. Static helpers move or snap a UTF-16 column so that it
 * never lands between a high and a low surrogate, split text at CR LF, CR or LF, and join lines
 * back with CR LF. The member functions convert between (line, column) positions and flat offsets,
 * in which every line break counts as two units, and they read ranges and the text around them.
 * ReplaceRange is the only function here that changes lines_: it rebuilds the affected lines from
 * the head, the inserted lines and the tail. CheckConsistency tests the invariant on caret_ and
 * anchor_.
 */
#include "platform/ui/EditText.h"

#include <algorithm>

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// True when col sits on a low half whose high half is at col-1. A col equal to the string size
// never splits, so end-of-line columns always pass.
bool SplitsPair(const std::u16string& s, int col)
{
    return col > 0 && col < static_cast<int>(s.size()) && IsLowSurrogate(s[col]) &&
        IsHighSurrogate(s[col - 1]);
}

}  // namespace

int TEditText::PrevCol(const std::u16string& s, int col)
{
    if (col <= 0) return 0;
    --col;
    // Stepping back onto the low half of a pair moves back once more, so the pair counts as one
    // character.
    if (SplitsPair(s, col)) --col;
    return col;
}

int TEditText::NextCol(const std::u16string& s, int col)
{
    int n = static_cast<int>(s.size());
    if (col >= n) return n;
    ++col;
    // For example, s = {A, high, low} and col 1: the increment gives 2, which splits the pair, so
    // the result is 3.
    if (SplitsPair(s, col)) ++col;
    return col;
}

int TEditText::SnapCol(const std::u16string& s, int col)
{
    col = std::clamp(col, 0, static_cast<int>(s.size()));
    // Snapping goes backward, so a column inside a pair lands before the pair.
    if (SplitsPair(s, col)) --col;
    return col;
}

std::vector<std::u16string> TEditText::SplitLines(const std::u16string& text)
{
    std::vector<std::u16string> out;
    size_t start = 0;
    for (;;) {
        const size_t brk = text.find_first_of(u"\r\n", start);
        if (brk == std::u16string::npos) break;
        out.emplace_back(text, start, brk - start);
        // CR followed by LF consumes two units, and a lone CR or LF consumes one. For example,
        // "a\r\nb\nc" gives "a", "b", "c".
        start =
            brk + (text[brk] == u'\r' && brk + 1 < text.size() && text[brk + 1] == u'\n' ? 2 : 1);
    }
    // The remainder is always appended. An empty text therefore yields one empty line, and a
    // trailing break yields a final empty line, which keeps at least one line.
    out.emplace_back(text, start);
    return out;
}

std::u16string TEditText::JoinLines(const std::vector<std::u16string>& lines)
{
    std::u16string s;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) s += u"\r\n";
        s += lines[i];
    }
    return s;
}

TTextPos TEditText::EndPos() const
{
    // Relies on lines_ never being empty.
    return TTextPos{LineCount() - 1, static_cast<int>(lines_.back().size())};
}

int TEditText::OffsetOf(TTextPos p) const
{
    int off = 0;
    // Each earlier line adds its length plus 2 for CR LF. p.col is added unchecked. For lines "ab"
    // and "c", (1,1) gives 2+2+1 = 5.
    for (int i = 0; i < p.line && i < LineCount(); ++i)
        off += static_cast<int>(lines_[i].size()) + 2;
    return off + p.col;
}

TTextPos TEditText::PosOf(int offset) const
{
    offset = std::max(0, offset);
    for (int i = 0; i < LineCount(); ++i) {
        int len = static_cast<int>(lines_[i].size());
        if (offset <= len) return TTextPos{i, SnapCol(lines_[i], offset)};
        offset -= len + 2;
        // For lines "ab" and "c", offset 3 fails the first test and becomes 3-4 = -1, giving
        // (0,2). Offset 4 becomes 0 and gives (1,0) on the next pass.
        if (offset < 0) return TTextPos{i, len};  // inside the line break
    }
    return EndPos();
}

std::u16string TEditText::TextRange(TTextPos a, TTextPos b) const
{
    // The defaulted ordering compares line then column, so the two ends may come in either order.
    if (b < a) std::swap(a, b);
    if (a.line == b.line) return lines_[a.line].substr(a.col, b.col - a.col);
    std::u16string s = lines_[a.line].substr(a.col);
    for (int i = a.line + 1; i < b.line; ++i) s += u"\r\n" + lines_[i];
    s += u"\r\n" + lines_[b.line].substr(0, b.col);
    return s;
}

TTextPos TEditText::Clamp(TTextPos p) const
{
    // The line is clamped first because SnapCol indexes that line; SnapCol then clamps the column
    // into it.
    p.line = std::clamp(p.line, 0, LineCount() - 1);
    p.col = SnapCol(lines_[p.line], p.col);
    return p;
}

TTextPos TEditText::CharBefore(TTextPos p) const
{
    if (p.col > 0) return TTextPos{p.line, PrevCol(lines_[p.line], p.col)};
    // At column 0 the step crosses the line break to the end of the previous line.
    if (p.line > 0) return TTextPos{p.line - 1, static_cast<int>(lines_[p.line - 1].size())};
    return p;
}

TTextPos TEditText::CharAfter(TTextPos p) const
{
    if (p.col < static_cast<int>(lines_[p.line].size()))
        return TTextPos{p.line, NextCol(lines_[p.line], p.col)};
    if (p.line + 1 < LineCount()) return TTextPos{p.line + 1, 0};
    return p;
}

std::pair<int, int> TEditText::WordAt(TTextPos p) const
{
    const std::u16string& s = lines_[p.line];
    // Scans outward from p.col. Only U+0020 ends a word, so tabs count as word characters. When
    // both neighbours of p are spaces, the range is empty.
    int a = p.col, b = p.col;
    while (a > 0 && s[a - 1] != u' ') --a;
    while (b < static_cast<int>(s.size()) && s[b] != u' ') ++b;
    return {a, b};
}

std::u16string TEditText::TextBefore(TTextPos a) const
{
    std::u16string before =
        JoinLines(std::vector<std::u16string>(lines_.begin(), lines_.begin() + a.line));
    // The CR LF joining the earlier lines to line a.line is added only when earlier lines exist.
    if (a.line > 0) before += u"\r\n";
    before += lines_[a.line].substr(0, a.col);
    return before;
}

std::u16string TEditText::TextAfter(TTextPos b) const
{
    std::u16string after = lines_[b.line].substr(b.col);
    for (int i = b.line + 1; i < LineCount(); ++i) after += u"\r\n" + lines_[i];
    return after;
}

TTextPos TEditText::ReplaceRange(TTextPos a, TTextPos b, const std::u16string& put)
{
    std::vector<std::u16string> mid = SplitLines(put);
    // The end is computed from the bare inserted lines. For example, a = (2,3) and put "xy\r\nz"
    // gives mid {"xy","z"} and end (3,1); a single-line put ends at a.col plus its length.
    TTextPos end{a.line + static_cast<int>(mid.size()) - 1,
        static_cast<int>(mid.size() == 1 ? a.col + mid[0].size() : mid.back().size())};
    // Head and tail are copied before the erase below removes the lines they come from.
    std::u16string tail = lines_[b.line].substr(b.col);
    std::u16string head = lines_[a.line].substr(0, a.col);
    mid.front() = head + mid.front();
    mid.back() += tail;
    // Removes b.line-a.line+1 lines and inserts mid.size() lines, so LineCount changes by the
    // difference.
    lines_.erase(lines_.begin() + a.line, lines_.begin() + b.line + 1);
    lines_.insert(lines_.begin() + a.line, mid.begin(), mid.end());
    return end;
}

std::string TEditText::CheckConsistency(bool multiLine) const
{
    if (lines_.empty()) return "no line";
    if (!multiLine && lines_.size() != 1) return "a single-line text holds several lines";
    // Both the caret and the anchor must lie inside the text and on a character boundary.
    for (TTextPos p : {caret_, anchor_}) {
        if (p.line < 0 || p.line >= LineCount()) return "a position's line is outside the text";
        const std::u16string& s = lines_[p.line];
        if (p.col < 0 || p.col > static_cast<int>(s.size()))
            return "a position's column is outside its line";
        if (SplitsPair(s, p.col)) return "a position splits a surrogate pair";
    }
    return "";
}
