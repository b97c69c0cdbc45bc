#pragma once
// The game-record reader: the client's own SGF dialect (as the record writer writes it) and
// standard SGF as other programs write it, into a TGameRecord.
//
// What is read: the first game tree's main line (the first variation at each branch);
// B and W as moves, each in its own colour (where one side moves twice a pass of the
// other side is put in between, so that the list alternates); TE, GN, GD and GH as the
// title, RD and DT as the date, PC, PB, PW and RE, each as one line (a line break reads
// as a blank, as in SGF's simple texts); KO or KM as the komi, TM as the main time, LT
// and LC as the byo-yomi (else OT's "5x30 byo-yomi"), each as near as the dialect writes
// it and unset when it is no number; C as a comment note "[n] text" of its node, n
// counting the moves read up to and with the node's own move; a variation
// opened by the dialect's RN property as a reference-diagram note holding its diagram
// code; SZ of the root wherever it stands there; AB, AW and AE of the nodes before the
// first move as the position play starts from. Other properties and other variations
// are skipped. Property names are read whole, so a root property such as PB is never
// taken for a move.
//
// Texts are code page 949 unless the record declares CA (UTF-8; EUC-KR or CP949;
// ISO-8859-1 and their usual aliases) or, declaring none, is UTF-8 as a whole and not
// this client's code page 949 (UndeclaredTextIsCp949). "\" escapes the next character
// in every value and ")" or "]" inside a value end nothing.

#include <string>
#include <string_view>
#include <vector>

#include "client/records/GameRecord.h"

// What reading a record gave: the record, or why it failed.
struct TRecordReadResult {
    bool Ok = false;
    std::string Error;  // why the record could not be read (English, for logs and tests)
    // What of a record read is not shown, in the numbers View5 shows: the part after a
    // cut, moves beyond the board's capacity and their notes, notes beyond the slot's
    // (English, one line each).
    std::vector<std::string> Warnings;
    TGameRecord Record;
};

// Files larger than this are not records.
constexpr size_t kRecordMaxFileBytes = 16u << 20;

// Reads a record from its bytes. Fails for text other than white space (after a UTF-8
// byte-order mark) before the first "(", a first game tree without a node, a property
// name not followed by a value, a size beyond 2 to 19 lines and stones set up (AB, AW,
// AE) in the main line after its first move, which the board cannot show; a record cut
// short keeps what came before, with a warning.
TRecordReadResult ReadGameRecord(std::string_view bytes);
TRecordReadResult ReadGameRecordFile(const std::string& path);

// The diagram code of a dialect variation, given as the text after "(RN[" up to its
// closing ")": the RN value, then PT[start], then the nodes. Empty when the variation
// keeps no move. A variation without labels gets the label count "AA", as the
// diagram window itself writes it.
std::string ParseSgfVariation(std::string_view text);
