#pragma once
// Vertical scrolling by whole rows, shared by the tree and list views: the standard bar's
// range, page and position, and the first row a WM_VSCROLL or wheel message asks for.

#include "platform/ui/Messages.h"

// Sets the bar for `rows` rows of which `visible` show, the first shown being `top`.
void SetRowScrollBar(HWND wnd, int rows, int visible, int top);
// The first row a WM_VSCROLL message (its WParam) asks for.
int RowForScrollMessage(HWND wnd, WPARAM wParam, int rows, int visible, int top);
// Whole notches of wheel rotation as rows to scroll up (negative: down); keeps the rest.
int WheelRows(int& remainder, int delta);
