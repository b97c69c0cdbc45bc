#pragma once
// A small Go Text Protocol engine over TGoBoard, for differential tests against other Go
// programs. Commands live in a table that any source file of the tool adds to with
// GTP_COMMAND, so each family of commands (board, reader, estimator) has its own file.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "board/GoBoard.h"

struct TGtpReply {
    bool Ok = true;
    std::string Text;
    static TGtpReply Success(std::string text = {}) { return {true, std::move(text)}; }
    static TGtpReply Failure(std::string text) { return {false, std::move(text)}; }
};

class TGtpEngine;
using TGtpArgs = std::vector<std::string>;
using TGtpCommand = std::function<TGtpReply(TGtpEngine& engine, const TGtpArgs& args)>;

// The command table, by name. Filled before main runs by GTP_COMMAND.
std::map<std::string, TGtpCommand>& GtpCommands();
bool RegisterGtpCommand(const std::string& name, TGtpCommand command);

// Told after every move the board took through PlayFor and after every fresh board, with
// the position serial from before, so that a command family can keep its own copy of
// the position up to date move by move instead of converting the board for each query.
struct TGtpPositionListener {
    void (*Cleared)(const TGtpEngine& engine);
    void (*Played)(
        const TGtpEngine& engine, uint64_t serialBefore, uint8_t colour, int32_t x, int32_t y);
};
bool RegisterGtpPositionListener(TGtpPositionListener listener);

#define GTP_CONCAT2(a, b) a##b
#define GTP_CONCAT(a, b) GTP_CONCAT2(a, b)
// GTP_COMMAND("name") { ...; return TGtpReply::Success(...); }  with `engine` and `args`.
#define GTP_COMMAND(name)                                                                          \
    static TGtpReply GTP_CONCAT(GtpCommand_, __LINE__)(TGtpEngine & engine, const TGtpArgs& args); \
    static const bool GTP_CONCAT(GtpRegistered_, __LINE__) =                                       \
        RegisterGtpCommand(name, GTP_CONCAT(GtpCommand_, __LINE__));                               \
    static TGtpReply GTP_CONCAT(GtpCommand_, __LINE__)(                                            \
        [[maybe_unused]] TGtpEngine & engine, [[maybe_unused]] const TGtpArgs& args)

class TGtpEngine {
public:
    TGtpEngine();

    // Mutable access counts as a change of position: callers may alter the board through it.
    TGoBoard& Board();
    const TGoBoard& Board() const { return FBoard; }
    // Changes whenever the board may have changed, unique across engines, so that queries
    // on one position can keep what they derived from it without comparing the stones.
    uint64_t PositionSerial() const { return FPositionSerial; }
    int32_t BoardSize() const { return FBoard.BoardSize(); }

    // A fresh empty board of `size` lines (1..19).
    void Reset(int32_t size);
    // Plays for `colour` whoever is to move, as GTP allows; (0, 0) is a pass. Returns
    // whether the board took the move; a refused move leaves the turn as it was.
    bool PlayFor(uint8_t colour, int32_t x, int32_t y);
    // Legality for `colour` at (x, y), leaving the turn as it was.
    bool IsLegalFor(uint8_t colour, int32_t x, int32_t y);
    // Takes back the last move played through PlayFor, restoring the turn it found.
    bool UndoMove();

    // "b", "black", "w", "white" (any case).
    static bool ParseColour(const std::string& text, uint8_t& colour);
    // GTP vertex ("D4", "pass") to board point: column letters skip I, rows count from the
    // bottom while the board's y counts from the top. A pass is (0, 0).
    bool ParseVertex(const std::string& text, int32_t& x, int32_t& y) const;
    std::string FormatVertex(int32_t x, int32_t y) const;

    // One command line to its full response ("= ...\n\n" or "? ...\n\n"); empty for a line
    // that holds no command.
    std::string Execute(const std::string& line);
    // Reads commands until quit or end of input.
    void Run(std::istream& in, std::ostream& out);

    bool QuitRequested() const { return FQuit; }
    void RequestQuit() { FQuit = true; }
    double Komi = 0.0;

private:
    void PositionChanged();

    TGoBoard FBoard;
    uint64_t FPositionSerial;
    // For each move on the board: whether the turn was swapped so that it could be played.
    std::vector<bool> FSwapped;
    bool FQuit = false;
};
