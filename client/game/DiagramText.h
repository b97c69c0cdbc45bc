#pragma once
// The text of a reference diagram as message 55000 and the diagram notes carry it:
// variation code, "\!", label code, "\!", comment. And its reading back into moves,
// labels and comment, with every count and point checked before the board sees it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/painter/MarkValues.h"

// The separator of the three sections.
inline constexpr std::string_view kDiagramSeparator = "\\!";
// The longest text a 55000 carries (CP949 bytes, its zero byte not counted).
inline constexpr size_t kMaxDiagramText = 2048;

// variation + "\!" + labels + "\!" + comment, with only the comment cut (whole
// characters) so that the CP949 form fits kMaxDiagramText; nothing when the two codes
// alone do not fit.
std::optional<std::string> ComposeDiagramText(
    std::string_view variation, std::string_view labels, std::string_view comment);

// The label code of a mark grid's letters (600..625) and symbols, rows first: the count,
// then column, row and value codes of each.
std::string LabelCodeOf(const TMarkGrid& marks, int32_t lines);

struct TDiagramMove {
    int32_t X = 0;  // 0 with Y 0: a pass
    int32_t Y = 0;
};
struct TDiagramLabel {
    int32_t X = 0, Y = 0, Mark = 0;
};

// A diagram code read back. Valid only when the move section is exactly 2n letters
// with points 0..19 (0, 0 a pass) and s >= 1; labels are kept only when their section
// is exactly 4m characters, each with a point 1..19 and a letter mark 600..625.
struct TDiagramCode {
    bool Valid = false;
    int32_t First = 0;  // s, the number of the first variation move
    std::vector<TDiagramMove> Moves;
    bool HasLabels = false;  // a label section was present and well formed
    std::vector<TDiagramLabel> Labels;
    bool HasComment = false;
    std::string Comment;
};
TDiagramCode ParseDiagramCode(std::string_view code);
