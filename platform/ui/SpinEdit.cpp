/*
 * Implements TSpinEdit on the edit control: the value lives only in the text, read through Value
 * and written through SetValue, both passing through Clamp. Arrow keys and presses on the two
 * stacked buttons at the right edge call Step; a held button captures the mouse and repeats on a
 * window timer, first after 400 ms and then every 100 ms, until release or loss of capture. Typed
 * characters are limited to digits and signs, and losing focus rewrites the text into range.
 */
#include "platform/ui/SpinEdit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
constexpr UINT_PTR kRepeatTimer = 0x5CB2;
constexpr int kButtonWidth = 15;
}  // namespace

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner)
{
    SetText("0");
    SetWidth(121);
}

void TSpinEdit::SetMinValue(int v)
{
    min_ = v;
    // Re-clamps the current text, but not while loading, where a MinValue set before MaxValue
    // would clamp against a max of 0 and force the text to the new minimum.
    if (!Loading()) SetValue(Value());
}
void TSpinEdit::SetMaxValue(int v)
{
    max_ = v;
    if (!Loading()) SetValue(Value());
}

int TSpinEdit::Clamp(int v) const
{
    // Both limits 0 mean no limits; a max below min pins every value to min.
    if (min_ == 0 && max_ == 0) return v;
    if (max_ < min_) return min_;
    return std::clamp(v, min_, max_);
}

int TSpinEdit::Value() const
{
    const std::string& t = Text();
    char* end = nullptr;
    // strtoll reads a leading number and ignores what follows, so "12x" reads 12; the result is
    // cut to int range before Clamp, so "99999999999" becomes INT_MAX.
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (t.empty() || end == t.c_str()) v = min_;  // not a number: the lowest value
    v = std::clamp<long long>(v, INT_MIN, INT_MAX);
    return Clamp(static_cast<int>(v));
}

void TSpinEdit::SetValue(int v)
{
    std::string t = std::to_string(Clamp(v));
    // The text is written only when it differs.
    if (t != Text()) SetText(t);
}

TRect TSpinEdit::Buttons() const
{
    TRect c = ClientRect();
    // A kButtonWidth strip at the client's right edge that never reaches past its left edge.
    return TRect{std::max(c.Left, c.Right - kButtonWidth), c.Top, c.Right, c.Bottom};
}

TRect TSpinEdit::TextArea() const
{
    TRect r = TCustomEdit::TextArea();
    // The text stops one pixel short of the buttons.
    r.Right = std::max(r.Left, Buttons().Left - 1);
    return r;
}

void TSpinEdit::Step(int direction)
{
    if (ReadOnly()) return;
    // Read-only edits ignore steps. The sum is taken in 64 bits and cut to int range so a step
    // past INT_MAX does not wrap; SetValue then applies the limits.
    long long v = static_cast<long long>(Value()) + static_cast<long long>(direction) * increment_;
    SetValue(static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)));
    SelectAll();
}

void TSpinEdit::Paint()
{
    TCustomEdit::Paint();
    TCanvas* c = Canvas();
    TRect b = Buttons();
    int mid = (b.Top + b.Bottom) / 2;
    for (int i = 0; i < 2; ++i) {
        TRect r =
            i == 0 ? TRect{b.Left, b.Top, b.Right, mid} : TRect{b.Left, mid, b.Right, b.Bottom};
        // The upper half is the up button (+1) and the lower half the down button (-1); the held
        // one is drawn sunken with its glyph moved one pixel.
        bool down = pressed_ == (i == 0 ? 1 : -1);
        c->Brush().SetColor(clBtnFace);
        c->FillRect(r);
        TRect e = r;
        c->DrawEdge(e, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        int cx = (r.Left + r.Right) / 2 + (down ? 1 : 0),
            cy = (r.Top + r.Bottom) / 2 + (down ? 1 : 0);
        TColor col = Enabled() ? clBtnText : clGrayText;
        c->Pen().SetColor(col);
        c->Brush().SetColor(col);
        std::vector<TPoint> tri = i == 0
            ? std::vector<TPoint>{{cx - 3, cy + 1}, {cx + 3, cy + 1}, {cx, cy - 2}}
            : std::vector<TPoint>{{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
        c->Polygon(tri);
    }
}

void TSpinEdit::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_KEYDOWN:
        if (m.WParam == VK_UP || m.WParam == VK_DOWN) {
            // A key-down handler that returns true consumes the key, and no step is taken.
            if (DoKeyDown(m)) return;
            Step(m.WParam == VK_UP ? 1 : -1);
            return;
        }
        break;
    case WM_CHAR: {
        char16_t ch = static_cast<char16_t>(m.WParam);
        // Digits and a sign only (control characters still edit).
        if (ch >= 32 && !(ch >= u'0' && ch <= u'9') && ch != u'-' && ch != u'+') {
            // Other printable characters go to the key-press handler first, which may consume them
            // or replace the character in WParam; only a digit or sign replacement gets through.
            if (DoKeyPress(m)) return;
            ch = static_cast<char16_t>(m.WParam);
            if (!(ch >= u'0' && ch <= u'9') && ch != u'-' && ch != u'+') return;
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        TPoint p = LParamToPoint(m.LParam);
        TRect b = Buttons();
        if (b.Contains(p)) {
            if (CanFocus() && !Focused()) SetFocus();
            // The press's half of the strip picks the button; one step is taken at once, and the
            // timer first fires after 400 ms.
            pressed_ = p.Y < (b.Top + b.Bottom) / 2 ? 1 : -1;
            SetMouseCapture(true);
            Step(pressed_);
            SetTimer(Handle(), kRepeatTimer, 400);
            Invalidate();
            return;
        }
        break;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (pressed_) {
            pressed_ = 0;
            KillTimer(Handle(), kRepeatTimer);
            // Capture is released only on button-up; WM_CAPTURECHANGED means it is already gone.
            if (m.Msg == WM_LBUTTONUP) SetMouseCapture(false);
            Invalidate();
            return;
        }
        break;
    case WM_TIMER:
        if (m.WParam == kRepeatTimer) {
            // Each tick re-arms the same timer id at 100 ms, so after the first delay steps come
            // faster.
            SetTimer(Handle(), kRepeatTimer, 100);
            if (pressed_) Step(pressed_);
            return;
        }
        break;
    case WM_KILLFOCUS:
        // The edit handles focus loss first.
        TCustomEdit::Dispatch(m);
        // Leaving the edit puts a typed value into range.
        SetValue(Value());
        return;
    default:
        break;
    }
    TCustomEdit::Dispatch(m);
}
