#pragma once
// What a game record holds for the client: the header texts, the main line's moves and
// the notes of each move (comments, and reference diagrams as diagram codes). The
// reader fills it from a record file; the writer produces the files from a board and
// notes. All texts are UTF-8; code page 949 exists only in the files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A move of the main line: x and y from 1 (19 lines at most); x = y = 0 is a pass.
struct TRecordMove {
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t Colour = 0;  // 0 Black, 1 White, as the record names it
    bool IsPass() const { return X == 0 && Y == 0; }
    bool operator==(const TRecordMove&) const = default;
};

constexpr uint16_t RecordNoteComment = 1;
constexpr uint16_t RecordNoteDiagram = 2;

// A comment or a reference diagram, kept with the number of moves up to it: a comment
// counts its own node's move, a diagram the moves before it.
struct TRecordNote {
    std::string Text;  // a comment's line, or a diagram's code
    int32_t MoveNumber = 0;
    uint16_t Type = RecordNoteComment;
    bool operator==(const TRecordNote&) const = default;
};

// A stone set up before play (AB, AW and AE of the nodes before the first move): x and y
// from 1.
struct TRecordStone {
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t Colour = 0;  // 0 Black, 1 White
    bool operator==(const TRecordStone&) const = default;
};

// The side to move first when neither a move nor PL names it: White once Black has
// handicap or set-up stones and White none, as a handicap game begins; else Black.
// The reader takes it and the writer leaves PL out where it holds.
constexpr uint8_t ImpliedFirstColour(bool blackStones, bool whiteStones, int32_t handicap)
{
    return !whiteStones && (blackStones || handicap >= 2) ? 1 : 0;
}

// A record's komi and time settings in the game window's units, each as near as the
// dialect writes it; unset where the record gives none, or nothing that reads as one.
struct TRecordSettings {
    std::optional<uint8_t> Komi;            // whole points: the dialect adds half a point
    std::optional<uint32_t> MainTime;       // seconds
    std::optional<uint8_t> ByoyomiSeconds;  // seconds of one period
    std::optional<uint8_t> ByoyomiCount;    // periods
    bool operator==(const TRecordSettings&) const = default;
};

constexpr int32_t kRecordMinSize = 2;
constexpr int32_t kRecordMaxSize = 19;

// A game record as read: game information, moves and notes. The header texts are simple
// texts of one line each (a line break in one reads as a blank).
struct TGameRecord {
    std::string Title;              // TE, GN, GD and GH, appended in the order read
    std::string Date;               // RD or DT
    std::string Place;              // PC
    std::string Black;              // PB
    std::string White;              // PW
    std::string Result;             // RE
    TRecordSettings Settings;       // KO or KM, TM, LT and LC (or OT)
    int32_t Size = kRecordMaxSize;  // SZ: lines of the board, 2 to 19
    int32_t Handicap = 0;           // HA, as written (0 when absent)
    // The side to move first: the first move's colour; without moves PL when given,
    // else White after Black's setup stones of a handicap game, else Black.
    uint8_t FirstColour = 0;
    std::vector<TRecordStone> Setup;  // set up before play, in the order first placed
    std::vector<TRecordMove> Moves;   // alternating from FirstColour (passes fill the gaps)
    std::vector<TRecordNote> Notes;
    // Moves and notes beyond the capacities below were not kept.
    int32_t DroppedMoves = 0;
    int32_t DroppedNotes = 0;
};

// The board records 500 moves and a slot keeps 2000 notes: the reader keeps no more.
constexpr int32_t kRecordMaxMoves = 500;
constexpr int32_t kRecordMaxNotes = 2000;
