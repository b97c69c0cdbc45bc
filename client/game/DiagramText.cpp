/*
 * Writes and reads the text a reference diagram travels as. ComposeDiagramText joins the variation
 * and label codes with the separator and cuts only the comment to the CP949 byte limit.
 * LabelCodeOf turns a mark grid into the label section. ParseDiagramCode reads a code back: two
 * characters for s, two for the move count n, 2n move letters, then an optional label section and
 * comment. Anything that does not fit the expected shape leaves Valid, HasLabels or HasComment
 * false instead of passing bad points on to the board.
 */
#include "client/game/DiagramText.h"

#include "board/MoveCodes.h"
#include "platform/core/TextCodec.h"

// The limit is in CP949 bytes, so the head is measured in that encoding too. With a 40-byte head
// the comment may take 2008 bytes. A head of exactly 2048 bytes still returns, with an empty
// comment; one byte more returns nothing.
std::optional<std::string> ComposeDiagramText(
    std::string_view variation, std::string_view labels, std::string_view comment)
{
    std::string head(variation);
    head += kDiagramSeparator;
    head += labels;
    head += kDiagramSeparator;
    const size_t headBytes = Cp949Length(head);
    if (headBytes > kMaxDiagramText) return std::nullopt;
    return head + Utf8CutToCp949Bytes(comment, kMaxDiagramText - headBytes);
}

// The outer loop runs over rows, so labels come out by row and then by column. Each label is four
// characters: the column letter, the row letter and the two-character mark code. The count is put
// in front only once the loop has finished counting.
std::string LabelCodeOf(const TMarkGrid& marks, int32_t lines)
{
    std::string labels;
    int32_t count = 0;
    for (int32_t y = 1; y <= lines; ++y)
        for (int32_t x = 1; x <= lines; ++x)
            if (IsLabelMark(marks[size_t(y)][size_t(x)])) {
                labels += static_cast<char>(CoordToLetter(x));
                labels += static_cast<char>(CoordToLetter(y));
                labels += EncodeNum2(marks[size_t(y)][size_t(x)]);
                ++count;
            }
    return EncodeNum2(count) + labels;
}

namespace {

// Points are always checked against 19 lines, whatever the size of the board shown.
constexpr int32_t kLines = 19;

// The cast keeps bytes above 0x7F positive before 'A' is subtracted: 'C' gives 2, and '@' gives
// -1, which the range checks then reject.
int32_t Coord(char c) { return int32_t(static_cast<unsigned char>(c)) - 'A'; }

}  // namespace

TDiagramCode ParseDiagramCode(std::string_view code)
{
    TDiagramCode d;
    // A code of three characters or fewer cannot hold both two-character numbers and is returned
    // invalid.
    if (code.size() <= 3) return d;
    d.First = DecodeNum2(code.substr(0, 2));
    const int32_t n = DecodeNum2(code.substr(2, 2));
    // The search starts after the two numbers, so their characters are never taken for a
    // separator.
    const size_t sep = code.find(kDiagramSeparator, 4);
    const std::string_view moves =
        code.substr(4, sep == std::string_view::npos ? code.npos : sep - 4);
    // The length must match exactly: with n = 3 there must be six move letters, and one more or
    // one fewer leaves the code invalid. First is already set at this point, but Valid stays
    // false.
    if (d.First < 1 || n < 0 || moves.size() != size_t(n) * 2) return d;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = Coord(moves[size_t(2 * i)]), y = Coord(moves[size_t(2 * i + 1)]);
        // Only (0, 0) is a pass; a move with just one coordinate at 0 makes the whole code
        // invalid.
        const bool pass = x == 0 && y == 0;
        if (!pass && (x < 1 || x > kLines || y < 1 || y > kLines)) return d;
        d.Moves.push_back({x, y});
    }
    // Valid is settled here, so a broken label section or comment below never undoes it.
    d.Valid = true;
    if (sep == std::string_view::npos) return d;
    const std::string_view rest = code.substr(sep + kDiagramSeparator.size());
    // A section this short counts as neither labels nor comment; both flags stay false.
    if (rest.size() <= 3) return d;
    const int32_t m = DecodeNum2(rest.substr(0, 2));
    const size_t sep2 = rest.find(kDiagramSeparator, 2);
    const std::string_view labels =
        rest.substr(2, sep2 == std::string_view::npos ? rest.npos : sep2 - 2);
    // HasComment is set as soon as the section passes the length check, even when no second
    // separator follows and Comment stays empty.
    d.HasComment = true;
    if (sep2 != std::string_view::npos) d.Comment = rest.substr(sep2 + kDiagramSeparator.size());
    // A label count that disagrees with the section's length drops every label but keeps the
    // comment already read; HasLabels stays false.
    if (m < 0 || labels.size() != size_t(m) * 4) return d;
    for (int32_t i = 0; i < m; ++i) {
        const std::string_view l = labels.substr(size_t(4 * i), 4);
        const TDiagramLabel label{Coord(l[0]), Coord(l[1]), DecodeNum2(l.substr(2, 2))};
        // A label with a bad point or a mark outside the letters is dropped alone; the others are
        // kept and HasLabels is still set.
        if (label.X < 1 || label.X > kLines || label.Y < 1 || label.Y > kLines ||
            !IsLetterMark(label.Mark))
            continue;
        d.Labels.push_back(label);
    }
    d.HasLabels = true;
    return d;
}
