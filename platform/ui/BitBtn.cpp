/*
 * TBitBtn extends TButton with a picture beside its caption. SetKind copies a stock caption, modal
 * result and default/cancel role from a per-kind table, leaving them untouched for bkCustom.
 * PaintFace measures the caption and places the picture and text as one group according to layout,
 * margin and spacing. It draws either the user's glyph with a transparent key colour or a small
 * vector picture for the kind, and falls back to the plain button face when there is neither.
 */
#include "platform/ui/BitBtn.h"

#include <algorithm>

namespace {

struct KindSpec {
    const char* caption;
    TModalResult result;
    bool isDefault;
    bool isCancel;
};

// bkCustom and any unlisted kind get an empty caption, mrNone and no role.
KindSpec SpecOf(TBitBtnKind k)
{
    switch (k) {
    case bkOK:
        return {"확인", mrOk, true, false};
    case bkCancel:
        return {"취소", mrCancel, false, true};
    case bkHelp:
        return {"도움말", mrNone, false, false};
    case bkYes:
        return {"예", mrYes, true, false};
    case bkNo:
        return {"아니요", mrNo, false, true};
    case bkClose:
        return {"닫기", mrNone, false, false};
    case bkAbort:
        return {"중단", mrAbort, false, true};
    case bkRetry:
        return {"다시 시도", mrRetry, false, false};
    case bkIgnore:
        return {"무시", mrIgnore, false, false};
    case bkAll:
        return {"모두", mrAll, true, false};
    default:
        return {"", mrNone, false, false};
    }
}

// Stock pictures are drawn in a 16×16 box.
constexpr int kStockSize = 16;

}  // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) { }

void TBitBtn::SetKind(TBitBtnKind kind)
{
    kind_ = kind;
    // A custom kind keeps whatever caption, result and roles were set by hand and only repaints.
    if (kind == bkCustom) {
        Invalidate();
        return;
    }
    KindSpec s = SpecOf(kind);
    SetCaption(s.caption);
    SetModalResult(s.result);
    SetDefault(s.isDefault);
    SetCancel(s.isCancel);
    Invalidate();
}

TBitmap& TBitBtn::Glyph()
{
    // The bitmap is created empty on first access. Each access invalidates, because the caller may
    // change the picture through the returned reference.
    if (!glyph_) glyph_ = std::make_unique<TBitmap>();
    Invalidate();
    return *glyph_;
}

void TBitBtn::DrawStock(TCanvas& c, TRect b)
{
    // Gray when disabled, green for affirmative kinds, red for negative ones, navy for the rest.
    TColor col = !Enabled()                                      ? clGrayText
        : kind_ == bkOK || kind_ == bkYes || kind_ == bkAll      ? RGB(0, 128, 0)
        : kind_ == bkCancel || kind_ == bkNo || kind_ == bkAbort ? RGB(192, 0, 0)
                                                                 : RGB(0, 0, 128);
    c.Pen().SetColor(col);
    int x = b.Left, y = b.Top;
    switch (kind_) {
    case bkOK:
    case bkYes:
    case bkAll:
        // A check mark from (2,7) down to (6,11) and up to (14,3). It is stroked three times, one
        // pixel lower each time, for a three-pixel-thick line.
        for (int k = 0; k < 3; ++k) {
            c.MoveTo(x + 2, y + 7 + k);
            c.LineTo(x + 6, y + 11 + k);
            c.LineTo(x + 14, y + 3 + k);
        }
        break;
    case bkCancel:
    case bkNo:
    case bkAbort:
        // Two diagonals, each drawn twice one pixel apart horizontally for two-pixel width.
        for (int k = 0; k < 2; ++k) {
            c.MoveTo(x + 3 + k, y + 3);
            c.LineTo(x + 13 + k, y + 13);
            c.MoveTo(x + 12 + k, y + 3);
            c.LineTo(x + 2 + k, y + 13);
        }
        break;
    default: {
        c.Font().SetStyle(fsBold);
        c.Font().SetColor(col);
        c.Brush().SetStyle(bsClear);
        TRect r = b;
        c.DrawText(kind_ == bkHelp ? "?"
                : kind_ == bkClose ? "x"
                                   : "!",
            r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The bold style is dropped again before the caption is drawn with the same canvas font.
        c.Font().SetStyle(0);
        break;
    }
    }
}

void TBitBtn::PaintFace(TCanvas& c, TRect r, bool down)
{
    // With no glyph, a non-custom kind uses its stock picture; with neither, the plain button face
    // is painted.
    bool stock = !HasGlyph() && kind_ != bkCustom;
    if (!HasGlyph() && !stock) {
        TButton::PaintFace(c, r, down);
        return;
    }
    if (down) r.Offset(1, 1);
    // The glyph bitmap is a horizontal strip of NumGlyphs cells. For example, a 32-pixel-wide
    // bitmap with NumGlyphs 2 gives 16-pixel cells.
    int gw = stock ? kStockSize : glyph_->Width() / numGlyphs_;
    int gh = stock ? kStockSize : glyph_->Height();
    c.Font().Assign(Font());
    if (!Enabled()) c.Font().SetColor(clGrayText);
    TRect tr{0, 0, 0, 0};
    // DT_CALCRECT only measures the caption into tr; nothing is drawn.
    c.DrawText(Caption(), tr, DT_CALCRECT | DT_SINGLELINE);
    bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    // Without a caption no spacing is added, so a lone picture is centred exactly.
    int gap = Caption().empty() ? 0 : spacing_;
    int totalW = horizontal ? gw + gap + tr.Width() : std::max(gw, tr.Width());
    int totalH = horizontal ? std::max(gh, tr.Height()) : gh + gap + tr.Height();
    // A non-negative margin pins the group that distance from the edge along the layout's axis;
    // otherwise the group is centred. For example, a width of 100 with a 16-pixel glyph, a gap of
    // 4 and a 40-pixel caption gives totalW 60, so x0 = Left + 20.
    int x0 = margin_ >= 0 && horizontal ? r.Left + margin_ : r.Left + (r.Width() - totalW) / 2;
    int y0 = margin_ >= 0 && !horizontal ? r.Top + margin_ : r.Top + (r.Height() - totalH) / 2;
    TPoint g{}, t{};
    switch (layout_) {
    case blGlyphLeft:
        // In side-by-side layouts the picture and the caption are each centred vertically on their
        // own.
        g = {x0, r.Top + (r.Height() - gh) / 2};
        t = {x0 + gw + gap, r.Top + (r.Height() - tr.Height()) / 2};
        break;
    case blGlyphRight:
        t = {x0, r.Top + (r.Height() - tr.Height()) / 2};
        g = {x0 + tr.Width() + gap, r.Top + (r.Height() - gh) / 2};
        break;
    case blGlyphTop:
        g = {r.Left + (r.Width() - gw) / 2, y0};
        t = {r.Left + (r.Width() - tr.Width()) / 2, y0 + gh + gap};
        break;
    case blGlyphBottom:
        t = {r.Left + (r.Width() - tr.Width()) / 2, y0};
        g = {r.Left + (r.Width() - gw) / 2, y0 + tr.Height() + gap};
        break;
    }
    if (stock) {
        DrawStock(c, Bounds(g.X, g.Y, gw, gh));
    } else {
        // The second cell is used while disabled, but only if the strip has one.
        int index = !Enabled() && numGlyphs_ > 1 ? 1 : 0;
        // The transparent colour is the bottom-left pixel of the whole bitmap, that is, of the
        // first cell.
        TColor clear = glyph_->GetPixel(0, glyph_->Height() - 1);
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                COLORREF px = glyph_->GetPixel(index * gw + x, y);
                if (px != static_cast<COLORREF>(clear))
                    c.SetPixels(g.X + x, g.Y + y, static_cast<TColor>(px));
            }
    }
    // A clear brush keeps the caption from filling its background over the face; the brush goes
    // back to solid afterwards.
    c.Brush().SetStyle(bsClear);
    TRect text = Bounds(t.X, t.Y, tr.Width() + 1, tr.Height());
    c.DrawText(Caption(), text, DT_SINGLELINE | DT_LEFT | DT_TOP);
    c.Brush().SetStyle(bsSolid);
}
