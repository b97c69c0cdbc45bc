#pragma once
// The game-record writer: the Txt record and the client's SGF dialect of one game, from
// the game window's board (its moves up to the line end) and the slot's notes.
//
// The position is the board's: HA is its handicap count, stones set up otherwise than
// as HA alone places them are written as AB and AW with PL in the root, PL stands too
// where the side to move is not the one HA implies and no move names it, and every move
// (a diagram's too) has the colour it was played in.
//
// Both files have CR LF line ends and are code page 949 (as the client has always written
// them) wherever code page 949 holds every character and reads back as itself; else the
// SGF is UTF-8 with CA[UTF-8] and the Txt UTF-8 after a byte-order mark. In the SGF
// dialect every comment is a C property of its move's node and every reference diagram a
// variation opened by RN, holding PT[start], the main line before the start and the
// variation's moves, labels and comment. Texts escape "]" and "\" so that a saved record
// always reads back.
//
// Diagram code (the text of a diagram note): number code of the first variation move,
// number code of the move count, the moves as letter pairs ("AA" a pass), "\!", number
// code of the label count and four characters per label (x, y, number code of the mark,
// 600 for the letter A), "\!", the comment.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/records/GameRecord.h"

class TGoBoard;

// The game's information as the game window and the slot's information record hold it.
struct TRecordGameInfo {
    std::string Title;  // UTF-8
    std::string Black;
    std::string White;
    std::string Commentator;
    std::string Caster;
    int32_t OpenByte30 = 0;
    int32_t Komi = 0;  // whole points; the SGF writes the half point
    uint32_t BaseTime = 0;
    int32_t ByoyomiSeconds = 0;
    int32_t ByoyomiCount = 0;
    // The date written in the record; the save's date when not given.
    std::optional<std::string> Date;
};

// One SGF variation body for a diagram code: PT, the main line before the variation,
// the variation's moves, labels and comment. Empty for a code of 3 characters or fewer.
// A first move beyond the board's line end is taken as the move after it.
std::string RefDiagramToSGF(std::string_view code, const TGoBoard& board);

// The two files' texts in UTF-8 (CR LF line ends), each with its declaration of UTF-8
// where the file is to be UTF-8; RecordFileBytes turns them into what is written. date
// is the short date ("2026-12-12"), written unless the info gives the record's own. The
// game information (the Txt record's "GI" lines, the SGF's TE, PB, PW and RD) is one
// line each: a line break in a value is written as a blank.
std::string GameRecordToTxt(const TGoBoard& board, const TRecordGameInfo& info,
    const std::vector<TRecordNote>& notes, const std::string& date);
std::string GameRecordToSGF(const TGoBoard& board, const TRecordGameInfo& info,
    const std::vector<TRecordNote>& notes, const std::string& date);
std::string RecordFileBytes(std::string_view utf8);

// date without its "-" separators, "_", ownKind x 10 + slot + 1: "20261212_25".
std::string RecordFileStem(const std::string& date, int32_t ownKind, int32_t slot);

// Where and how a record is saved.
struct TSaveRecordOptions {
    std::string LiveFolder;  // the Txt record goes here
    std::string SgfFolder;   // the SGF record goes here (the current folder)
    std::string Date;        // short date
    int32_t OwnKind = 2;
    int32_t Slot = 0;
    int32_t Attempts = 5;  // tries per file while the file system refuses
};

// What saving a record gave: the paths written, or why it failed.
struct TSaveRecordResult {
    bool Ok = false;
    std::string TxtPath;
    std::string SgfPath;
    std::string Error;  // the file that could not be written, and why
};

// Writes both files, replacing files of the same names; each file is whole or as it
// was before. The SGF is not written when the Txt could not be.
TSaveRecordResult SaveGameRecordFiles(const TGoBoard& board, const TRecordGameInfo& info,
    const std::vector<TRecordNote>& notes, const TSaveRecordOptions& options);
