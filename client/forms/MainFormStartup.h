#pragma once
// The client's program block: the options of its command line, the start-up order of
// its units and windows, the choice of backend, and the snapshots a run without a
// display leaves behind.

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

// Headless demo runs, once logged in or once a record given on the command line is open:
// every stepMs the main window shows the next view (the lobby, each open game with its
// commentary panel, the record's own view, then the evaluation of the first game once, and
// a commentators' review once when one is open) and leaves "view-<name>.png" in dir, so
// that a run without a display shows more than the lobby.
void StartViewTour(TMainForm* form, const std::string& dir, uint32_t stepMs = 3000);
