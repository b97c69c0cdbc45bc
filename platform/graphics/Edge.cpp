// DrawEdge with the classic scheme's colours: raised outer edges light on the top-left
// and dark shadow on the bottom-right, raised inner edges highlight and shadow; sunken
// edges the reverse. BF_SOFT puts the brighter or darker colour outermost.

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace {

struct EdgeColors {
    COLORREF topLeft;
    COLORREF bottomRight;
};

}  // namespace

bool TCanvas::DrawEdge(TRect& r, uint32_t edge, uint32_t flags)
{
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const bool soft = (flags & BF_SOFT) != 0;
    std::vector<EdgeColors> rings;  // outermost first
    const uint32_t outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (outer) {
        if (outer & BDR_RAISEDOUTER)
            rings.push_back({soft ? highlight : light, dark});
        else
            rings.push_back({soft ? dark : shadow, highlight});
    }
    if (inner) {
        if (inner & BDR_RAISEDINNER)
            rings.push_back({soft ? light : highlight, shadow});
        else
            rings.push_back({soft ? shadow : dark, light});
    }
    if (flags & BF_MONO)
        for (EdgeColors& c : rings)
            c = {GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME)};
    else if (flags & BF_FLAT)
        for (EdgeColors& c : rings) c = {shadow, shadow};
    if (flags & BF_FLAT && rings.size() == 2) rings[1] = {face, face};

    TRect cur = r;
    for (const EdgeColors& c : rings) {
        if (cur.IsEmpty()) break;
        const HBRUSH tl = CreateSolidBrush(c.topLeft), br = CreateSolidBrush(c.bottomRight);
        // Top-left lines stop short of a drawn bottom-right side, which owns the corner.
        if (flags & BF_TOP)
            FillRect(Rect(cur.Left, cur.Top, (flags & BF_RIGHT) ? cur.Right - 1 : cur.Right,
                         cur.Top + 1),
                tl);
        if (flags & BF_LEFT)
            FillRect(Rect(cur.Left, cur.Top, cur.Left + 1,
                         (flags & BF_BOTTOM) ? cur.Bottom - 1 : cur.Bottom),
                tl);
        if (flags & BF_BOTTOM) FillRect(Rect(cur.Left, cur.Bottom - 1, cur.Right, cur.Bottom), br);
        if (flags & BF_RIGHT) FillRect(Rect(cur.Right - 1, cur.Top, cur.Right, cur.Bottom), br);
        if (flags & BF_LEFT) ++cur.Left;
        if (flags & BF_TOP) ++cur.Top;
        if (flags & BF_RIGHT) --cur.Right;
        if (flags & BF_BOTTOM) --cur.Bottom;
    }
    if ((flags & BF_MIDDLE) && !cur.IsEmpty()) FillRect(cur, CreateSolidBrush(face));
    if (flags & BF_ADJUST) r = cur;
    return true;
}
