#pragma once
// One read turn at a time for a socket's read handler. A message handler reached from
// the turn may run a nested loop (a modal box) in which the read notice comes again; a
// nested turn would handle newer messages before the one still running, so the notice is
// refused. It is not forgotten: the socket gives no other notice until a receive, so the
// turn learns, when it ends, that it owes the socket another turn.

#include <utility>

class TReadTurnGuard {
public:
    // False when a turn is already running; the notice is then remembered.
    bool Enter()
    {
        if (running_) {
            refused_ = true;
            return false;
        }
        running_ = true;
        return true;
    }
    // Ends the turn. True when a notice was refused during it: another turn is owed.
    bool Leave()
    {
        running_ = false;
        return std::exchange(refused_, false);
    }
    // For a connection that ended inside a turn: the next one starts clean.
    void Reset() { running_ = refused_ = false; }
    bool Running() const { return running_; }

private:
    bool running_ = false;
    bool refused_ = false;
};
