#pragma once
// The look the shared dialogs have in common: their font, and the frame of the counted
// notice and the confirmation.

#include <string>

#include "controls/FocusButton.h"
#include "controls/VfxLabel.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// 굴림체, 12 pixels.
void DialogFont(TControl* c);

// A fixed dialog with a multi-line message label placed by `alignment` and an OK button
// at `okLeft` (focused on show, so Enter presses it).
void BuildMessageFrame(TForm& f, const char* name, const std::string& caption, int okLeft,
    TVfxAlignment alignment, TVfxLabel*& msg, TepFocusButton*& ok);

// A dialog's push button in the skinned look: a soft top-down gradient, grey ring,
// blue caption while hot.
TepFocusButton* NewDialogButton(TComponent* owner);
