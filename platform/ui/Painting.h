#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Types.h"
#include "platform/ui/Messages.h"

// Painting a windowed control: in its WM_PAINT without a context, BeginPaint gives the
// paint pass's context (clipped to what needs painting, origin at the client area).
// Outside a paint pass it gives a context that draws nothing and an empty rcPaint.
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;
    TRect rcPaint{};
};
HDC BeginPaint(HWND wnd, PAINTSTRUCT& ps);
bool EndPaint(HWND wnd, const PAINTSTRUCT& ps);
// A context on a control's client area in its form's retained surface (drawing outside
// painting, shown by the next present); 0 gives a screen context for measuring only.
HDC GetDC(HWND wnd);
// As GetDC over the whole window rectangle (borders included), origin at its corner.
HDC GetWindowDC(HWND wnd);
int ReleaseDC(HWND wnd, HDC dc);
// Scrolls a control's client area (or `scroll` within it): here the area is repainted.
bool ScrollWindow(HWND wnd, int dx, int dy, const TRect* scroll, const TRect* clip);
bool InvalidateRect(HWND wnd, const TRect* rect, bool erase);
bool UpdateWindow(HWND wnd);
