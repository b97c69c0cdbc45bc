#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/Types.h"
#include "platform/ui/Messages.h"

class TFont;

// The caret, drawn by the platform by inverting its rectangle, blinking.
bool CreateCaret(HWND wnd, int width, int height);
bool DestroyCaret();
bool ShowCaret(HWND wnd);
bool HideCaret(HWND wnd);
bool SetCaretPos(int x, int y);
bool GetCaretPos(TPoint& p);
constexpr uint32_t kCaretBlinkMs = 530;
// Where an input method shows its composition (client coordinates of wnd) and in
// which font; without a window it shows at the caret of the focused control. The
// platform draws the text being composed there, over the form.
void SetCompositionWindow(HWND wnd, TPoint p);
void SetCompositionFont(HWND wnd, const TFont& font);
// The text being composed (UTF-16), empty when none.
std::u16string ImeCompositionString();
