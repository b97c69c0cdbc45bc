#pragma once
// The client's program block: the options of its command line, the start-up order of
// its units and windows, the choice of backend, and the snapshots a run without a
// display leaves behind.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TMainForm;

// The program's command line, parsed.
struct TClientOptions {
    bool Headless = false;    // --headless
    std::string SnapshotDir;  // --snapshot-dir DIR (headless runs)
    std::string AutoLogin;    // --auto-login NICK (headless runs): answers the login dialog
    std::vector<std::string> RecordArgs;  // everything else: a record path, maybe in pieces
    bool Help = false;                    // --help
    std::string Error;                    // why the command line was refused; empty when fine
};

TClientOptions ParseClientOptions(const std::vector<std::string>& args);
std::string ClientUsage();

// Unit start-up in order: the older settings store, the session variables and string
// cache, the live settings store (first run: defaults and the .sgf association).
void InitializeClientUnits();

// The application, the main window (given the record arguments) and the lobby panel,
// in the program's order. Returns the main window.
TMainForm* CreateClientForms(const std::vector<std::string>& recordArgs);

// Answers every login dialog with the nickname and Connect, as a user would (headless
// demo runs, where nobody can type). An empty nickname removes the answer.
void SetAutoLogin(const std::string& nickname);

// Writes a PNG of every shown top-level form into dir as "<form name>.png"; returns the
// number written. Problems (a missing folder, a full disk) are reported, never thrown.
int WriteFormSnapshots(const std::string& dir, std::string* error = nullptr);

// How the view tour paces itself, and who hears of its pictures.
struct TViewTourOptions {
    // A view stays shown at least this long before the tour shows another.
    uint32_t StepMs = 1000;
    // How long a view waits for what it is there to show before its picture is taken as
    // it stands; a later picture replaces that one once the view shows it.
    uint32_t WaitMs = 20000;
    // After each picture: its file name ("view-game1.png") and whether the view showed
    // what it waited for.
    std::function<void(const std::string& file, bool complete)> OnPicture;
};

// Headless demo runs, once logged in or once a record given on the command line is open:
// the main window shows one view after another and leaves "view-<name>.png" in dir, so
// that a run without a display shows more than the lobby. Each picture is taken when its
// view shows what it is there for: the lobby once other people talk in its chat, each open
// game (view-game1 to view-game4) while its commentary panel shows the shown move's
// comment, the record opened from a file at once, a commentators' review (view-review)
// once its moves are on the board and again as more are played, and the first game's
// evaluation (view-evaluation, view-evaluation-popup) once, after the other pictures.
// Views that show their state are taken again in later laps.
void StartViewTour(TMainForm* form, const std::string& dir, TViewTourOptions options = {});
