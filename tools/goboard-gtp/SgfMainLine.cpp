/*
 * Reads an SGF record in one pass over its characters, keeping a stack with one entry per open '('
 * that marks whether the branch lies on the main line. Property values are always read, with
 * escapes resolved, but only those on main-line branches are applied: size, handicap and first
 * player while still in the root node, setup points from any node, and moves. Reading stops at the
 * ')' that closes the first game tree.
 */
#include "tools/goboard-gtp/SgfMainLine.h"

#include <algorithm>
#include <cctype>

namespace {

// Main tells whether the branch is on the main line; ChildTaken is set once a '(' opens inside it,
// so only its first child can be main.
struct TBranch {
    bool Main;
    bool ChildTaken;
};

// An empty value is a pass, and so is "tt" up to 19 lines, where t, the 20th letter, lies off the
// board.
bool IsSgfPass(std::string_view v, int32_t size) { return v.empty() || (v == "tt" && size <= 19); }

bool DecodePoint(std::string_view v, int32_t size, int32_t& x, int32_t& y)
{
    if (v.size() != 2 || v[0] < 'a' || v[0] > 'z' || v[1] < 'a' || v[1] > 'z') {
        return false;
    }
    x = v[0] - 'a' + 1;
    y = v[1] - 'a' + 1;
    return x <= size && y <= size;
}

// Leading spaces are skipped and reading stops at the first non-digit, so "19x" reads as 19; at
// least one digit is needed, and the guard above 100000 keeps n far from int32 overflow.
bool ParseInt(std::string_view v, int32_t& out)
{
    int32_t n = 0;
    size_t i = 0;
    while (i < v.size() && v[i] == ' ') {
        ++i;
    }
    const size_t start = i;
    for (; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i) {
        if (n > 100000) {
            return false;
        }
        n = n * 10 + (v[i] - '0');
    }
    if (i == start) {
        return false;
    }
    out = n;
    return true;
}

}  // namespace

bool ReadSgfMainLine(std::string_view text, TSgfGame& game, std::string& error)
{
    game = TSgfGame{};
    size_t pos = text.find('(');
    if (pos == std::string_view::npos) {
        error = "no game tree";
        return false;
    }
    std::vector<TBranch> branches;
    bool sawNode = false;
    bool inRoot = true;
    std::string ident;
    bool inIdent = false;  // the last character read was a letter of an identifier
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '(') {
            // A branch is main when it is the outermost tree or the first child of a main branch:
            // in "(;B[aa](;W[bb])(;W[cc]))" the W[bb] branch is main and W[cc] is not.
            const bool main =
                branches.empty() || (branches.back().Main && !branches.back().ChildTaken);
            if (!branches.empty()) {
                branches.back().ChildTaken = true;
            }
            branches.push_back({main, false});
            ++pos;
        } else if (c == ')') {
            if (branches.empty()) {
                error = "unbalanced ')'";
                return false;
            }
            branches.pop_back();
            ++pos;
            // Closing the outermost tree ends reading, so later games of a collection are never
            // looked at.
            if (branches.empty()) {
                break;
            }
        } else if (c == ';') {
            if (branches.empty()) {
                error = "node outside a game tree";
                return false;
            }
            // The second node met on a main branch ends the root, after which SZ, HA and PL are no
            // longer applied.
            if (sawNode && branches.back().Main) {
                inRoot = false;
            }
            sawNode = true;
            ident.clear();
            inIdent = false;
            ++pos;
        } else if (std::isupper(static_cast<unsigned char>(c))) {
            // Upper-case letters build the identifier and lower-case ones only continue it, so
            // "AddBlack" reads as "AB"; a letter after anything else starts a new identifier.
            if (!inIdent) {
                ident.clear();
            }
            ident += c;
            inIdent = true;
            ++pos;
        } else if (std::islower(static_cast<unsigned char>(c))) {
            inIdent = true;  // lower-case letters of old-style identifiers carry no meaning
            ++pos;
        } else if (c == '[') {
            // The identifier is kept past the value, so "AB[aa][bb]" applies AB to both values.
            inIdent = false;
            if (branches.empty() || !sawNode || ident.empty()) {
                error = "property value without a property";
                return false;
            }
            std::string value;
            ++pos;
            bool closed = false;
            while (pos < text.size()) {
                const char v = text[pos++];
                if (v == '\\' && pos < text.size()) {
                    value += text[pos++];
                } else if (v == ']') {
                    closed = true;
                    break;
                } else {
                    value += v;
                }
            }
            if (!closed) {
                error = "unterminated property value";
                return false;
            }
            // Values of side branches were read to keep the scan in step, then dropped.
            if (!branches.back().Main) {
                continue;
            }
            // A size outside 1 to 19 fails the whole read, while an unreadable HA below is simply
            // ignored.
            if (ident == "SZ" && inRoot) {
                int32_t size = 0;
                if (!ParseInt(value, size) || size < 1 || size > 19) {
                    error = "unsupported board size";
                    return false;
                }
                game.Size = size;
            } else if (ident == "HA" && inRoot) {
                int32_t h = 0;
                if (ParseInt(value, h)) {
                    game.Handicap = h;
                }
            } else if (ident == "PL" && inRoot && !value.empty()) {
                game.FirstPlayer = (value[0] == 'W' || value[0] == 'w') ? 2 : 1;
            } else if (ident == "AB" || ident == "AW") {
                const uint8_t colour = ident == "AB" ? 1 : 2;
                // A compressed list "aa:cc" names every point of the rectangle.
                int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                const size_t colon = value.find(':');
                const std::string_view v(value);
                // A single point is decoded into both corners, giving one stone; "aa:cc" gives the
                // nine points of columns 1 to 3 and rows 1 to 3, row by row, whichever corner
                // comes first.
                const bool ok = colon == std::string::npos
                    ? DecodePoint(v, game.Size, x1, y1) && DecodePoint(v, game.Size, x2, y2)
                    : DecodePoint(v.substr(0, colon), game.Size, x1, y1) &&
                        DecodePoint(v.substr(colon + 1), game.Size, x2, y2);
                if (!ok) {
                    error = "bad setup point [" + value + "]";
                    return false;
                }
                for (int32_t yy = std::min(y1, y2); yy <= std::max(y1, y2); ++yy) {
                    for (int32_t xx = std::min(x1, x2); xx <= std::max(x1, x2); ++xx) {
                        game.Setup.push_back({colour, xx, yy});
                    }
                }
            } else if (ident == "B" || ident == "W") {
                TSgfMove m;
                m.Colour = ident == "B" ? 1 : 2;
                // A pass keeps the TSgfMove defaults, X and Y 0.
                if (!IsSgfPass(value, game.Size) && !DecodePoint(value, game.Size, m.X, m.Y)) {
                    error = "bad move [" + value + "]";
                    return false;
                }
                game.Moves.push_back(m);
            }
        } else {
            inIdent = false;
            ++pos;  // white space between tokens
        }
    }
    if (!branches.empty()) {
        error = "unterminated game tree";
        return false;
    }
    // A tree with no node, such as "()", is refused.
    if (!sawNode) {
        error = "empty game tree";
        return false;
    }
    return true;
}
