// The X clipboard (the CLIPBOARD selection) with typed targets. SDL's own clipboard knows
// only text, so this one owns the selection from a hidden window on a display connection
// of its own and answers every target itself: text, rich text, and pictures as PNG and
// BMP, large ones in increments. Its headers (and their macros) reach no other file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ClipboardContents.h"

class TXSelection {
public:
    // Null when there is no X display to connect to (another video driver, or Xlib was
    // not there at build time).
    static std::unique_ptr<TXSelection> Open();
    ~TXSelection();
    TXSelection(const TXSelection&) = delete;
    TXSelection& operator=(const TXSelection&) = delete;

    // Readable when requests wait; Pump answers them and notes a loss of ownership.
    int Descriptor() const;
    void Pump();

    // Takes the selection and offers every part of `contents`. False when the server
    // did not make us the owner.
    bool Offer(const TClipboardContents& contents);
    // What we offer, while we still own the selection; null otherwise.
    const TClipboardContents* Owned();
    // The targets the current owner offers (asked, bounded in time); empty without one.
    std::vector<std::string> Targets();
    // The bytes of the first of `targets` the owner offers; none when it offers none of
    // them or does not answer in time.
    std::optional<std::string> Read(const std::vector<std::string>& targets);

    struct State;

private:
    explicit TXSelection(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

// The targets offered for each kind, in order of preference when reading.
const std::vector<std::string>& XTextTargets();
const std::vector<std::string>& XRichTextTargets();
const std::vector<std::string>& XImageTargets();
