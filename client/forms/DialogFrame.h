#pragma once
// The look the shared dialogs have in common: their font, and the frame of the counted
// notice and the confirmation.

#include <string>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// 굴림체, 12 pixels.
void DialogFont(TControl* c);

// A fixed dialog with a word-wrapped message and a default OK button at `okLeft`.
void BuildMessageFrame(
    TForm& f, const char* name, const std::string& caption, int okLeft, TLabel*& msg, TButton*& ok);
