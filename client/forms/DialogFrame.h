#pragma once
// The look the shared dialogs have in common: their font, and the frame of the counted
// notice and the confirmation.

#include <string>

#include "controls/VfxLabel.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// 굴림체, 12 pixels.
void DialogFont(TControl* c);

// A fixed dialog with a multi-line message label placed by `alignment` and a default OK
// button at `okLeft`.
void BuildMessageFrame(TForm& f, const char* name, const std::string& caption, int okLeft,
    TVfxAlignment alignment, TVfxLabel*& msg, TButton*& ok);
