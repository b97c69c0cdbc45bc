#include "client/records/RecordReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "board/GoBoardState.h"
#include "board/MoveCodes.h"
#include "platform/core/StrUtils.h"
#include "platform/core/TextCodec.h"
#include "platform/sys/AtomicFile.h"

namespace {

constexpr std::string_view kDiagramSeparator = "\\!";
// EncodeNum2 writes two capital letters only up to 675.
constexpr int32_t kMaxCodeNumber = 675;
constexpr size_t kMaxDiagramLabels = GoMaxSize * GoMaxSize;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "1 move", "2 moves".
std::string Counted(int32_t n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// "1 more is not", "2 more are not".
std::string More(int32_t n)
{
    return std::to_string(n) + (n == 1 ? " more is not" : " more are not");
}

constexpr std::string_view kNote = "comment or diagram";
constexpr std::string_view kNotes = "comments and diagrams";

// A simple text (a name, a title, a date) is one line, and every other white space in it
// reads as a blank. Soft line breaks are gone by now. Bytes below 32 are never part of a
// character in the record's charsets.
std::string SimpleText(std::string_view v)
{
    std::string out = OneLine(v);
    for (char& c : out)
        if (IsSpace(c)) c = ' ';
    return out;
}

// An SGF real ("+" or "-", digits, "." and digits) with nothing but blanks around it.
std::optional<double> ParseReal(std::string_view v)
{
    while (!v.empty() && IsSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsSpace(v.back())) v.remove_suffix(1);
    size_t p = 0;
    const bool negative = !v.empty() && v[0] == '-';
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) ++p;
    double value = 0;
    int digits = 0;
    for (; p < v.size() && IsDigit(v[p]); ++p, ++digits) value = value * 10 + (v[p] - '0');
    if (p < v.size() && v[p] == '.') {
        double scale = 0.1;
        for (++p; p < v.size() && IsDigit(v[p]); ++p, ++digits, scale /= 10)
            value += (v[p] - '0') * scale;
    }
    if (digits == 0 || p != v.size()) return std::nullopt;
    return negative ? -value : value;
}

// The dialect stores whole points and writes every komi with half a point ("KO[6.5]"):
// a komi keeps its whole points, which is the nearest the dialect comes to it. A komi of
// whole points (KM[7], KM[0]) is as near to the half point below as above: it keeps its
// points too and is written above (7.5, 0.5). Below 0.5 is 0.5, beyond 255.5 is 255.5;
// anything but a number says nothing.
std::optional<uint8_t> KomiOf(std::string_view v)
{
    const std::optional<double> k = ParseReal(v);
    if (!k) return std::nullopt;
    return uint8_t(std::clamp(std::floor(*k), 0.0, 255.0));
}

// A number of seconds or periods, rounded to a whole one and bounded to what the field
// holds (never wrapped); anything but a number says nothing.
template <typename T> std::optional<T> WholeOf(std::string_view v)
{
    const std::optional<double> n = ParseReal(v);
    if (!n) return std::nullopt;
    return T(std::llround(std::clamp(*n, 0.0, double(std::numeric_limits<T>::max()))));
}

// Standard SGF's overtime text in its byo-yomi form, "5x30 byo-yomi": periods, then the
// seconds of one. Other overtime systems say nothing of byo-yomi.
bool ParseByoyomiOvertime(std::string_view v, uint8_t& seconds, uint8_t& count)
{
    auto skipBlanks = [&v] {
        while (!v.empty() && IsSpace(v.front())) v.remove_prefix(1);
    };
    auto number = [&v]() -> std::optional<double> {
        size_t n = 0;
        while (n < v.size() && IsDigit(v[n])) ++n;
        const std::optional<double> r = n ? ParseReal(v.substr(0, n)) : std::nullopt;
        v.remove_prefix(n);
        return r;
    };
    skipBlanks();
    const std::optional<double> periods = number();
    skipBlanks();
    if (!periods || v.empty() || (v[0] != 'x' && v[0] != 'X')) return false;
    v.remove_prefix(1);
    skipBlanks();
    const std::optional<double> each = number();
    skipBlanks();
    if (!each || v.size() < 3) return false;
    std::string word;
    for (char c : v.substr(0, 3)) word += char(IsUpper(c) ? c + 32 : c);
    if (word != "byo") return false;
    count = uint8_t(std::min(*periods, 255.0));
    seconds = uint8_t(std::min(*each, 255.0));
    return true;
}

// The colour of a point AE empties, among the set-up colours 0 Black and 1 White.
constexpr uint8_t kSetupEmpty = 2;

// An SGF point letter on a board of size lines (19 at most): 1..size, else 0.
int32_t SgfCoord(char c, int32_t size = GoMaxSize)
{
    return (c >= 'a' && c < 'a' + std::min<int32_t>(size, GoMaxSize)) ? c - 'a' + 1 : 0;
}

enum class TMoveValue { Point, Pass, Invalid };

// "" , "``" (how the dialect writes a pass) and "tt" are passes; two letters of the board
// a point; anything else (off the board, too short) is no move.
TMoveValue ParseMoveValue(std::string_view v, int32_t& x, int32_t& y, int32_t size = GoMaxSize)
{
    x = y = 0;
    if (v.empty() || v.starts_with("``") || v.starts_with("tt")) return TMoveValue::Pass;
    if (v.size() < 2) return TMoveValue::Invalid;
    x = SgfCoord(v[0], size);
    y = SgfCoord(v[1], size);
    if (x == 0 || y == 0) {
        x = y = 0;
        return TMoveValue::Invalid;
    }
    return TMoveValue::Point;
}

// Splits SGF text into tokens: "(", ")", ";" and properties with their unescaped values.
// Characters between tokens that start none are skipped, as they always were.
class TSgfTokenizer {
public:
    enum class TKind { Open, Close, Node, Property, End, Malformed };

    explicit TSgfTokenizer(std::string_view text, size_t pos = 0) : s_(text), pos_(pos) { }

    TKind Next()
    {
        Name.clear();
        Values.clear();
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '(') {
                ++pos_;
                return TKind::Open;
            }
            if (c == ')') {
                ++pos_;
                return TKind::Close;
            }
            if (c == ';') {
                ++pos_;
                return TKind::Node;
            }
            if (IsUpper(c)) return ReadProperty();
            ++pos_;
        }
        return TKind::End;
    }

    // After "(": does a dialect diagram (RN first, optionally after ";") follow?
    bool AtDiagramStart() const
    {
        size_t p = pos_;
        while (p < s_.size() && IsSpace(s_[p])) ++p;
        if (p < s_.size() && s_[p] == ';') ++p;
        while (p < s_.size() && IsSpace(s_[p])) ++p;
        if (s_.substr(p, 2) != "RN") return false;
        p += 2;
        return p >= s_.size() || !(IsUpper(s_[p]) || IsLower(s_[p]));
    }

    // Moves past the first "]" that closes a value (for text that starts inside one).
    void SkipIntoValue()
    {
        std::string ignored;
        ReadValueBody(ignored);
    }

    std::string Name;                 // upper-case letters of the property's name
    std::vector<std::string> Values;  // raw bytes, escapes removed
    bool Truncated = false;           // the text ended inside a value

private:
    TKind ReadProperty()
    {
        // Older records spell names with lower-case letters in between ("PlayerBlack");
        // only the capitals count.
        while (pos_ < s_.size() && (IsUpper(s_[pos_]) || IsLower(s_[pos_]))) {
            if (IsUpper(s_[pos_])) Name += s_[pos_];
            ++pos_;
        }
        SkipSpace();
        if (pos_ >= s_.size()) return TKind::End;
        if (s_[pos_] != '[') return TKind::Malformed;
        while (pos_ < s_.size() && s_[pos_] == '[') {
            ++pos_;
            std::string v;
            if (!ReadValueBody(v)) {
                Truncated = true;
                return TKind::End;
            }
            Values.push_back(std::move(v));
            SkipSpace();
        }
        return TKind::Property;
    }

    // Reads up to the closing "]"; false when the text ends first. Code page 949 never
    // uses "]" or "\" as the second byte of a character, so bytes are safe to scan.
    bool ReadValueBody(std::string& v)
    {
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == ']') return true;
            if (c == '\\') {
                if (pos_ >= s_.size()) return false;
                const char e = s_[pos_++];
                if (e == '\r' || e == '\n') {
                    // A soft line break: the escaped line end is dropped, CR LF as one.
                    if (pos_ < s_.size() && (s_[pos_] == '\r' || s_[pos_] == '\n') && s_[pos_] != e)
                        ++pos_;
                    continue;
                }
                v += e;
                continue;
            }
            v += c;
        }
        return false;
    }

    void SkipSpace()
    {
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    }

    std::string_view s_;
    size_t pos_;
};

// Collects one dialect variation: PT[start], the main-line moves before it and the
// variation's moves, labels L[xy:c] and the comment.
class TDiagramBuilder {
public:
    void Property(const std::string& name, const std::vector<std::string>& values)
    {
        const std::string_view v =
            values.empty() ? std::string_view{} : std::string_view(values.front());
        if (name == "PT") {
            int32_t n = 0;
            for (char c : v) {
                if (c < '0' || c > '9') break;
                n = std::min(n * 10 + (c - '0'), kMaxCodeNumber);
            }
            start_ = n;
        } else if (name == "B" || name == "W") {
            ++counted_;
            if (counted_ < start_ || moves_.size() >= size_t(GoMaxMoves)) return;
            int32_t x, y;
            if (ParseMoveValue(v, x, y) != TMoveValue::Invalid) moves_.push_back({x, y});
        } else if (name == "L") {
            for (const std::string& label : values) AddLabel(label);
        } else if (name == "C") {
            comment_ = v;
        }
    }

    std::string Code() const
    {
        if (moves_.empty()) return {};
        std::string code = EncodeNum2(start_) + EncodeNum2(int32_t(moves_.size()));
        for (const auto& [x, y] : moves_) {
            code += char(CoordToLetter(x));
            code += char(CoordToLetter(y));
        }
        code += kDiagramSeparator;
        code += EncodeNum2(int32_t(labels_.size()));
        for (const TLabel& l : labels_) {
            code += char(CoordToLetter(l.X));
            code += char(CoordToLetter(l.Y));
            code += EncodeNum2(l.Mark);
        }
        code += kDiagramSeparator;
        code += comment_;
        return code;
    }

private:
    struct TLabel {
        int32_t X, Y, Mark;
    };

    // "xy:c" (the colon optional): the letter c at point xy; other forms are skipped.
    void AddLabel(std::string_view v)
    {
        if (labels_.size() >= kMaxDiagramLabels || v.size() < 3) return;
        const int32_t x = SgfCoord(v[0]);
        const int32_t y = SgfCoord(v[1]);
        size_t p = 2;
        if (v[p] == ':') ++p;
        if (x == 0 || y == 0 || p >= v.size() || !IsLower(v[p])) return;
        labels_.push_back({x, y, 600 + (v[p] - 'a')});
    }

    int32_t start_ = 0;
    int32_t counted_ = 0;
    std::vector<std::pair<int32_t, int32_t>> moves_;
    std::vector<TLabel> labels_;
    std::string comment_;
};

enum class TCharset { Undeclared, Utf8, Cp949, Latin1 };

// A CA value: upper case, without the blanks, hyphens and underscores that its spellings
// differ in ("utf8", "EUC_KR", "ISO 8859-1").
TCharset CharsetOf(std::string_view ca)
{
    std::string key;
    for (char c : ca)
        if (!IsSpace(c) && c != '-' && c != '_') key += char(IsLower(c) ? c - 32 : c);
    if (key == "UTF8") return TCharset::Utf8;
    for (std::string_view k : {"EUCKR", "CSEUCKR", "CP949", "MS949", "UHC", "WINDOWS949",
             "XWINDOWS949", "KSC5601", "KSC56011987", "KSC56011989", "KOREAN"})
        if (key == k) return TCharset::Cp949;
    for (std::string_view k :
        {"ISO88591", "ISO88591:1987", "LATIN1", "L1", "ISOIR100", "CP819", "IBM819", "CSISOLATIN1"})
        if (key == k) return TCharset::Latin1;
    return TCharset::Undeclared;
}

// Every byte is the code point of its value.
std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Without CA a record is code page 949, as this client writes it, unless it is plainly
// UTF-8.
TCharset UndeclaredCharset(std::string_view bytes)
{
    return UndeclaredTextIsCp949(bytes) ? TCharset::Cp949 : TCharset::Utf8;
}

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Only white space (after a byte-order mark) may come before the game tree: a file that
// opens with other text is no record, whatever brackets it holds.
std::string StartError(std::string_view bytes)
{
    size_t p = bytes.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
    while (p < bytes.size() && IsSpace(bytes[p])) ++p;
    if (p >= bytes.size()) return "no game tree";
    if (bytes[p] != '(') return "text before the game tree";
    return {};
}

class TRecordParser {
public:
    explicit TRecordParser(std::string_view bytes) : bytes_(bytes), tokens_(bytes) { }

    TRecordReadResult Run()
    {
        TRecordReadResult result;
        result.Error = StartError(bytes_);
        if (!result.Error.empty()) return result;
        bool sawTree = false;
        for (;;) {
            const TSgfTokenizer::TKind kind = tokens_.Next();
            if (kind == TSgfTokenizer::TKind::End) break;
            if (kind == TSgfTokenizer::TKind::Malformed) {
                // Text after the first game tree is not part of the record.
                if (AtTop()) continue;
                result.Error = "a property name is not followed by a value";
                return result;
            }
            switch (kind) {
            case TSgfTokenizer::TKind::Open:
                EndNode();
                Open(sawTree);
                break;
            case TSgfTokenizer::TKind::Close:
                EndNode();
                Close();
                break;
            case TSgfTokenizer::TKind::Node:
                EndNode();
                if (Top() == TLevelKind::Main && !mainFinished_) BeginNode();
                break;
            case TSgfTokenizer::TKind::Property:
                Property();
                break;
            default:
                break;
            }
        }
        EndNode();
        if (!sawNode_) {
            result.Error = "the game tree holds no node";
            return result;
        }
        if (sizeError_) {
            result.Error = "the board is not of 2 to 19 lines";
            return result;
        }
        // The board keeps set-up stones only before its first move: shown without them,
        // the record would be another position.
        if (laterSetup_) {
            result.Error = "stones are set up after the first move";
            return result;
        }
        const bool cut = !firstTreeClosed_;
        while (!AtTop()) Close();
        KeepSetupOnTheBoard();
        // LT and LC say exactly what the dialect keeps; OT only where they are missing.
        TRecordSettings& settings = record_.Settings;
        if (overtime_ && !settings.ByoyomiSeconds) settings.ByoyomiSeconds = overtime_->first;
        if (overtime_ && !settings.ByoyomiCount) settings.ByoyomiCount = overtime_->second;
        record_.FirstColour = FirstColour();
        Decode();
        result.Warnings = Warnings(cut);
        result.Ok = true;
        result.Record = std::move(record_);
        return result;
    }

private:
    // The open levels always form Main* Diagram? Skip*: a main line opens only inside
    // a main line, a diagram only directly inside one, and everything inside a diagram
    // or a skipped variation is skipped. So counts describe them, and a record of any
    // nesting costs the same memory. Every Main level below the innermost has taken its
    // main child and is not finished.
    enum class TLevelKind { None, Main, Skip, Diagram };

    TLevelKind Top() const
    {
        if (skipDepth_ > 0) return TLevelKind::Skip;
        if (!diagrams_.empty()) return TLevelKind::Diagram;
        return mainDepth_ > 0 ? TLevelKind::Main : TLevelKind::None;
    }
    bool AtTop() const { return Top() == TLevelKind::None; }

    void Open(bool& sawTree)
    {
        const TLevelKind top = Top();
        if (top == TLevelKind::None) {
            // Only the first game of a collection is read.
            if (sawTree) {
                skipDepth_ = 1;
            } else {
                mainDepth_ = 1;
                mainChildTaken_ = mainFinished_ = false;
            }
            sawTree = true;
            return;
        }
        if (top != TLevelKind::Main || mainFinished_) {
            ++skipDepth_;
        } else if (tokens_.AtDiagramStart()) {
            diagrams_.emplace_back();
        } else if (mainChildTaken_) {
            ++skipDepth_;
        } else {
            ++mainDepth_;
            mainChildTaken_ = mainFinished_ = false;
        }
    }

    void Close()
    {
        switch (Top()) {
        case TLevelKind::Skip:
            --skipDepth_;
            break;
        case TLevelKind::Diagram:
            AddNote(diagrams_.back().Code(), RecordNoteDiagram);
            diagrams_.pop_back();
            break;
        case TLevelKind::Main:
            // The variation that continued its parent's main line has closed: the rest
            // of the parent is not main line.
            if (--mainDepth_ > 0)
                mainChildTaken_ = mainFinished_ = true;
            else
                firstTreeClosed_ = true;
            break;
        case TLevelKind::None:
            break;
        }
    }

    void Property()
    {
        const TLevelKind top = Top();
        if (top == TLevelKind::Diagram) {
            diagrams_.back().Property(tokens_.Name, tokens_.Values);
            return;
        }
        // Skipped variations, the rest of a finished line.
        if (top != TLevelKind::Main || mainFinished_) return;
        if (nodes_ == 0) BeginNode();  // the dialect's root is properties without ";"
        const std::string& name = tokens_.Name;
        const std::string value = tokens_.Values.empty() ? std::string() : tokens_.Values.front();
        if (name == "B" || name == "W") {
            AddMove(value, name == "B" ? 0 : 1);
        } else if (name == "AB" || name == "AW" || name == "AE") {
            // Set-up in the nodes before the first move (its own node too: properties
            // of a node have no order) is the position play starts from.
            const uint8_t colour = name == "AB" ? 0 : name == "AW" ? 1 : kSetupEmpty;
            for (const std::string& v : tokens_.Values) {
                if (movesBeforeNode_ == 0)
                    AddSetup(v, colour);
                else if (NamesAPoint(v))
                    laterSetup_ = true;
            }
        } else if (name == "SZ") {
            // The root's size wherever it stands in the root; a later one only before
            // play and set-up. A size that is no number is no size.
            const int32_t size = ParseCount(value);
            if (size >= 0 && (InRoot() || (MovesRead() == 0 && record_.Setup.empty()))) {
                sizeError_ = size < kRecordMinSize || size > kRecordMaxSize;
                size_ = std::clamp(size, kRecordMinSize, kRecordMaxSize);
                record_.Size = size_;
            }
        } else if (name == "HA") {
            record_.Handicap = std::clamp(ParseCount(value), 0, int32_t(GoMaxSize * GoMaxSize));
        } else if (name == "PL") {
            if (!value.empty() && (value[0] == 'W' || value[0] == 'w')) playerToMove_ = 1;
            if (!value.empty() && (value[0] == 'B' || value[0] == 'b')) playerToMove_ = 0;
        } else if (name == "C") {
            // Properties of a node have no order: the comment waits for the node's move.
            if (record_.Notes.size() + nodeComments_.size() >= size_t(kRecordMaxNotes))
                ++nodeCommentsDropped_;
            else
                nodeComments_.push_back(value);
        } else if (name == "TE" || name == "GN" || name == "GD" || name == "GH") {
            record_.Title += SimpleText(value);
        } else if (name == "RD" || name == "DT") {
            record_.Date = SimpleText(value);
        } else if (name == "PC") {
            record_.Place = SimpleText(value);
        } else if (name == "PB") {
            record_.Black = SimpleText(value);
        } else if (name == "PW") {
            record_.White = SimpleText(value);
        } else if (name == "RE") {
            record_.Result = SimpleText(value);
        } else if (name == "KO" || name == "KM") {
            // The dialect's KO, standard SGF's KM. Standard KO (a move's "play it
            // anyway", without a value) is no number and changes nothing.
            if (const auto komi = KomiOf(value)) record_.Settings.Komi = komi;
        } else if (name == "TM") {
            if (const auto time = WholeOf<uint32_t>(value)) record_.Settings.MainTime = time;
        } else if (name == "LT") {
            if (const auto seconds = WholeOf<uint8_t>(value))
                record_.Settings.ByoyomiSeconds = seconds;
        } else if (name == "LC") {
            if (const auto count = WholeOf<uint8_t>(value)) record_.Settings.ByoyomiCount = count;
        } else if (name == "OT") {
            uint8_t seconds = 0, count = 0;
            if (ParseByoyomiOvertime(value, seconds, count)) overtime_ = {seconds, count};
        } else if (name == "CA") {
            charset_ = CharsetOf(value);
        }
    }

    int32_t MovesRead() const { return int32_t(record_.Moves.size()) + record_.DroppedMoves; }

    // What the view does not show of what was read, in the numbers it shows: a record cut
    // short keeps what came before the cut (inside a diagram, that diagram too); the
    // board holds the first kRecordMaxMoves moves, and the notes of the moves beyond are
    // never shown, kept or not; the slot holds the first kRecordMaxNotes notes.
    std::vector<std::string> Warnings(bool cut) const
    {
        std::vector<std::string> warnings;
        const int32_t read = MovesRead();
        const int32_t shown = int32_t(record_.Moves.size());
        if (cut) {
            std::string line = "the file ends inside the game";
            if (read == 0)
                line += " before its first move: it opens with no moves";
            else if (shown < read)
                line += ": it opens with the first " + std::to_string(shown) + " of the " +
                    Counted(read, "move", "moves") + " before the cut";
            else
                line += ": it opens with the " + Counted(read, "move", "moves") + " before the cut";
            warnings.push_back(line);
        }
        const auto keptOfHiddenMoves = int32_t(std::count_if(record_.Notes.begin(),
            record_.Notes.end(), [shown](const TRecordNote& n) { return n.MoveNumber > shown; }));
        if (shown < read) {
            std::string line = "only the first " + std::to_string(shown) + " moves are shown; " +
                More(read - shown);
            if (notesOfHiddenMoves_ > 0)
                line += ", nor the " + Counted(notesOfHiddenMoves_, kNote, kNotes) + " on them";
            warnings.push_back(line);
        }
        const int32_t droppedOfShownMoves =
            record_.DroppedNotes - (notesOfHiddenMoves_ - keptOfHiddenMoves);
        if (droppedOfShownMoves > 0)
            warnings.push_back("only the first " +
                Counted(int32_t(record_.Notes.size()) - keptOfHiddenMoves, kNote, kNotes) +
                " are shown; " + More(droppedOfShownMoves));
        return warnings;
    }

    // A node of the main line begins.
    void BeginNode()
    {
        sawNode_ = true;
        ++nodes_;
        movesBeforeNode_ = MovesRead();
    }

    // The first node of the game tree.
    bool InRoot() const { return nodes_ == 1 && mainDepth_ == 1; }

    // A set-up value: "xy" or a rectangle "xy:zw" of points of the board; false for
    // anything else.
    bool SetupRectangle(
        std::string_view v, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const
    {
        if (ParseMoveValue(v.substr(0, 2), x1, y1, size_) != TMoveValue::Point) return false;
        x2 = x1;
        y2 = y1;
        return v.size() < 5 || v[2] != ':' ||
            ParseMoveValue(v.substr(3, 2), x2, y2, size_) == TMoveValue::Point;
    }

    bool NamesAPoint(std::string_view v) const
    {
        int32_t x1, y1, x2, y2;
        return SetupRectangle(v, x1, y1, x2, y2);
    }

    // Leading decimal digits, capped well above any board; -1 when there are none.
    static int32_t ParseCount(std::string_view v)
    {
        size_t p = 0;
        while (p < v.size() && IsSpace(v[p])) ++p;
        if (p >= v.size() || v[p] < '0' || v[p] > '9') return -1;
        int32_t n = 0;
        for (; p < v.size() && v[p] >= '0' && v[p] <= '9'; ++p)
            n = std::min(n * 10 + (v[p] - '0'), 9999);
        return n;
    }

    // "xy" or a rectangle "xy:zw" of points; off-board points are skipped, and a point
    // set twice keeps its last colour (kSetupEmpty: AE, none).
    void AddSetup(std::string_view v, uint8_t colour)
    {
        int32_t x1, y1, x2, y2;
        if (!SetupRectangle(v, x1, y1, x2, y2)) return;
        for (int32_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
            for (int32_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
                uint16_t& at = setupAt_[size_t(x - 1)][size_t(y - 1)];
                if (at == 0) {
                    if (colour == kSetupEmpty) continue;
                    record_.Setup.push_back({x, y, colour});
                    at = uint16_t(record_.Setup.size());
                } else {
                    record_.Setup[at - 1].Colour = colour;
                }
            }
        }
    }

    // Points emptied by AE, and points beyond a size the root gave after them, are no
    // stones.
    void KeepSetupOnTheBoard()
    {
        std::erase_if(record_.Setup, [this](const TRecordStone& s) {
            return s.Colour == kSetupEmpty || s.X > size_ || s.Y > size_;
        });
    }

    // A move in the colour the record gives it. Where one side moves twice, the other
    // passes in between, so that the move list alternates as the board plays it.
    void AddMove(std::string_view value, uint8_t colour)
    {
        int32_t x, y;
        if (ParseMoveValue(value, x, y, size_) == TMoveValue::Invalid) return;
        if (lastColour_ == colour) KeepMove({0, 0, uint8_t(1 - colour)});
        KeepMove({x, y, colour});
        lastColour_ = colour;
    }

    void KeepMove(const TRecordMove& move)
    {
        if (int32_t(record_.Moves.size()) >= kRecordMaxMoves) {
            ++record_.DroppedMoves;
            return;
        }
        record_.Moves.push_back(move);
    }

    // The node's comments, numbered by the moves read up to and with its own move.
    void EndNode()
    {
        std::string prefix = "[";
        prefix += std::to_string(MovesRead());
        prefix += "] ";
        for (const std::string& c : nodeComments_) AddNote(prefix + c, RecordNoteComment);
        nodeComments_.clear();
        DropNotes(std::exchange(nodeCommentsDropped_, 0));
    }

    void AddNote(std::string text, uint16_t type)
    {
        if (int32_t(record_.Notes.size()) >= kRecordMaxNotes) {
            DropNotes(1);
            return;
        }
        CountNotes(1);
        record_.Notes.push_back({std::move(text), MovesRead(), type});
    }

    void DropNotes(int32_t n)
    {
        record_.DroppedNotes += n;
        CountNotes(n);
    }

    // Notes of the move read last, kept or not: beyond the board's moves they are never
    // shown.
    void CountNotes(int32_t n)
    {
        if (MovesRead() > kRecordMaxMoves) notesOfHiddenMoves_ += n;
    }

    // Texts were collected as bytes; the charset is known only once the root is read.
    void Decode()
    {
        const TCharset charset =
            charset_ == TCharset::Undeclared ? UndeclaredCharset(bytes_) : charset_;
        auto decode = [charset](std::string& s) {
            switch (charset) {
            case TCharset::Utf8:
                if (!IsValidUtf8(s)) s = Utf16ToUtf8(Utf8ToUtf16(s));
                break;
            case TCharset::Latin1:
                s = Latin1ToUtf8(s);
                break;
            default:
                s = Cp949ToUtf8(s);
                break;
            }
        };
        for (std::string* s : {&record_.Title, &record_.Date, &record_.Place, &record_.Black,
                 &record_.White, &record_.Result})
            decode(*s);
        for (TRecordNote& n : record_.Notes) decode(n.Text);
    }

    // The first move's own colour; without moves PL when given, else the side the set-up
    // implies.
    uint8_t FirstColour() const
    {
        if (!record_.Moves.empty()) return record_.Moves.front().Colour;
        if (playerToMove_ >= 0) return uint8_t(playerToMove_);
        const bool black = std::any_of(record_.Setup.begin(), record_.Setup.end(),
            [](const TRecordStone& s) { return s.Colour == 0; });
        const bool white = std::any_of(record_.Setup.begin(), record_.Setup.end(),
            [](const TRecordStone& s) { return s.Colour == 1; });
        return ImpliedFirstColour(black, white, record_.Handicap);
    }

    std::string_view bytes_;
    TSgfTokenizer tokens_;
    int32_t size_ = GoMaxSize;
    // Position + 1 in record_.Setup of the stone set at each point; 0 for none.
    std::array<std::array<uint16_t, GoMaxSize>, GoMaxSize> setupAt_{};
    bool sizeError_ = false;
    int playerToMove_ = -1;
    size_t mainDepth_ = 0;
    bool mainChildTaken_ = false;            // of the innermost main level
    bool mainFinished_ = false;              // of the innermost main level
    std::vector<TDiagramBuilder> diagrams_;  // the open diagram, at most one
    size_t skipDepth_ = 0;
    TGameRecord record_;
    TCharset charset_ = TCharset::Undeclared;
    bool sawNode_ = false;                                 // the first game tree holds a node
    bool firstTreeClosed_ = false;                         // by its ")", before the text ended
    int32_t nodes_ = 0;                                    // nodes of the main line begun
    int32_t movesBeforeNode_ = 0;                          // moves read before the current node
    bool laterSetup_ = false;                              // set-up after the first move
    int lastColour_ = -1;                                  // of the last move read
    std::vector<std::string> nodeComments_;                // of the node being read
    int32_t nodeCommentsDropped_ = 0;                      // of the node, beyond the notes kept
    int32_t notesOfHiddenMoves_ = 0;                       // read, kept or not, beyond the moves
    std::optional<std::pair<uint8_t, uint8_t>> overtime_;  // OT's byo-yomi: seconds, periods
};

}  // namespace

TRecordReadResult ReadGameRecord(std::string_view bytes) { return TRecordParser(bytes).Run(); }

TRecordReadResult ReadGameRecordFile(const std::string& path)
{
    std::string data;
    if (!ReadFileToString(path, data, kRecordMaxFileBytes)) {
        TRecordReadResult r;
        r.Error = "the file cannot be read";
        return r;
    }
    return ReadGameRecord(data);
}

std::string ParseSgfVariation(std::string_view text)
{
    TSgfTokenizer tokens(text);
    tokens.SkipIntoValue();
    TDiagramBuilder diagram;
    for (;;) {
        const TSgfTokenizer::TKind kind = tokens.Next();
        if (kind == TSgfTokenizer::TKind::Property) {
            diagram.Property(tokens.Name, tokens.Values);
        } else if (kind != TSgfTokenizer::TKind::Node) {
            break;  // ")", a nested "(", the end or a malformed name end the variation
        }
    }
    return diagram.Code();
}
