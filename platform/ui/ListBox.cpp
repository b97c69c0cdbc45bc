// The list box.

#include "platform/ui/StdCtrls.h"

#include <algorithm>


TCustomListBox::TCustomListBox(TComponent* owner)
    : TCustomControl(owner), items_(std::make_unique<TStringList>())
{
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
    controlStyle_ = csSetCaption | csClickEvents | csCaptureMouse | csDoubleClicks;
    // Every change to Items() comes back here, so ItemsChanged can check the selection and the top
    // row again after any edit of the list.
    items_->OnChange = [this](TStringList*) { ItemsChanged(); };
}

// items_ is destroyed after this body runs. Detaching the callback first keeps the string list's
// teardown from calling ItemsChanged on a box that is being destroyed.
TCustomListBox::~TCustomListBox() { items_->OnChange = nullptr; }

void TCustomListBox::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (borderStyle_ == ebsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
    params.Style |= WS_VSCROLL;
}

void TCustomListBox::SetBorderStyle(TEditBorderStyle s)
{
    if (s == borderStyle_) return;
    borderStyle_ = s;
    RecreateWnd();
}

void TCustomListBox::SetItemHeight(int h)
{
    // Heights below one are raised to one, so the divisions in VisibleCount and ItemAtPos never
    // divide by zero for owner-drawn lists.
    if (h < 1) h = 1;
    if (h == itemHeight_) return;
    itemHeight_ = h;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::ItemsChanged()
{
    // A selection past the new end is dropped. The top row is clamped so the last page stays full:
    // with 20 items and 8 visible rows, topIndex_ is at most 12.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    topIndex_ = std::clamp(topIndex_, 0, std::max(0, items_->Count() - VisibleCount()));
    UpdateScrollBar();
    Invalidate();
}

int TCustomListBox::ItemHeight() const
{
    // Owner-drawn lists return the stored height. Standard lists measure the current font on a new
    // canvas each call, so a font change takes effect at once.
    if (style_ != lbStandard) return itemHeight_;
    TCanvas c(nullptr);
    c.Font().Assign(Font());
    // Two pixels of leading keep the glyphs of the Korean faces apart.
    return std::max(1, c.GetTextMetrics().tmHeight + 2);
}

// Only whole rows count, and the result is at least one. A 100-pixel area with 15-pixel rows gives
// 6.
int TCustomListBox::VisibleCount() const { return std::max(1, ListArea().Height() / ItemHeight()); }

TRect TCustomListBox::ListArea() const { return ClientRect(); }

void TCustomListBox::UpdateScrollBar()
{
    SCROLLINFO i;
    i.fMask = SIF_ALL;
    i.nMin = 0;
    // nMax is the last item index and nPage the number of rows shown, so the thumb covers the
    // visible share of the list. An empty list gets the range 0..0.
    i.nMax = std::max(0, items_->Count() - 1);
    i.nPage = static_cast<uint32_t>(VisibleCount());
    i.nPos = topIndex_;
    SetScrollInfo(Handle(), SB_VERT, i, true);
}

void TCustomListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= items_->Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    if (index >= 0) MakeVisible(index);
    Invalidate();
}

void TCustomListBox::SetTopIndex(int index)
{
    index = std::clamp(index, 0, std::max(0, items_->Count() - VisibleCount()));
    if (index == topIndex_) return;
    topIndex_ = index;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::MakeVisible(int index)
{
    // Scrolls as little as possible. An item above the page becomes the top row, and one below
    // becomes the bottom row: index 15 with 8 visible rows sets the top to 8.
    if (index < topIndex_)
        SetTopIndex(index);
    else if (index >= topIndex_ + VisibleCount())
        SetTopIndex(index - VisibleCount() + 1);
}

int TCustomListBox::ItemAtPos(TPoint p, bool existing) const
{
    TRect area = ListArea();
    // With existing false, a point outside the area or past the last item gives Count(), the slot
    // after the end. With existing true it gives -1.
    if (!area.Contains(p)) return existing ? -1 : items_->Count();
    int i = topIndex_ + p.Y / ItemHeight();
    if (i >= items_->Count()) return existing ? -1 : items_->Count();
    return i;
}

TRect TCustomListBox::ItemRect(int index) const
{
    TRect area = ListArea();
    int h = ItemHeight();
    // Rows above the top get a negative y. The rectangle is not clipped to the area.
    int y = (index - topIndex_) * h;
    return TRect{area.Left, y, area.Right, y + h};
}

std::vector<std::string> TCustomListBox::AutomationItems() const
{
    std::vector<std::string> out;
    for (int i = 0; i < items_->Count(); ++i) out.push_back(items_->Get(i));
    return out;
}

void TCustomListBox::Paint()
{
    TCanvas* c = Canvas();
    // The bar is set again on every paint, so it matches the items and rows even after changes
    // that did not call UpdateScrollBar.
    UpdateScrollBar();
    TRect client = ClientRect();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Color());
    c->FillRect(client);
    c->Font().Assign(Font());
    for (int i = topIndex_; i < items_->Count(); ++i) {
        TRect r = ItemRect(i);
        if (r.Top >= client.Bottom) break;
        bool sel = i == itemIndex_;
        TOwnerDrawState st =
            (sel ? uint32_t(odSelected) : 0u) | (sel && Focused() ? uint32_t(odFocused) : 0u);
        c->Brush().SetColor(sel ? clHighlight : Color());
        c->Font().SetColor(sel ? clHighlightText : Enabled() ? Font().Color() : clGrayText);
        if (style_ == lbOwnerDrawFixed && OnDrawItem) {
            // The handler draws inside a clip of its own row. SaveDC and RestoreDC undo that clip,
            // and any other DC changes the handler makes, before the next row.
            c->SaveDC();
            c->IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
            OnDrawItem(this, i, r, st);
            c->RestoreDC(-1);
        } else {
            c->FillRect(r);
            c->SetBkMode(TRANSPARENT);
            TRect t = r;
            t.Left += 2;
            c->DrawText(items_->Get(i), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            c->SetBkMode(OPAQUE);
        }
        if (sel && Focused()) c->DrawFocusRect(r);
    }
}

void TCustomListBox::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        TPoint p = LParamToPoint(m.LParam);
        if (CanFocus() && !Focused()) SetFocus();
        int i = ItemAtPos(p, true);
        if (i >= 0) SetItemIndex(i);
        // While tracking_ is set, dragging with the left button held moves the selection to the
        // row under the mouse.
        tracking_ = true;
        break;
    }
    case WM_MOUSEMOVE:
        if (tracking_ && (m.WParam & MK_LBUTTON)) {
            int i = ItemAtPos(LParamToPoint(m.LParam), true);
            if (i >= 0) SetItemIndex(i);
        }
        break;
    case WM_LBUTTONUP:
        tracking_ = false;
        break;
    case WM_KEYDOWN: {
        // When the key-down handler reports the key as handled, the list skips its own navigation.
        if (DoKeyDown(m)) return;
        int n = items_->Count();
        if (n == 0) return;
        int i = itemIndex_;
        switch (m.WParam) {
        case VK_UP:
            i = std::max(0, i - 1);
            break;
        case VK_DOWN:
            i = std::min(n - 1, i + 1);
            break;
        case VK_PRIOR:
            // Page Up moves one row less than a page: from index 10 with 8 visible rows it goes to
            // 3. With no selection (-1) the result is 0.
            i = std::max(0, i - VisibleCount() + 1);
            break;
        case VK_NEXT:
            // Page Down counts from row 0 when nothing is selected, so it lands on VisibleCount()
            // - 1.
            i = std::min(n - 1, std::max(0, i) + VisibleCount() - 1);
            break;
        case VK_HOME:
            i = 0;
            break;
        case VK_END:
            i = n - 1;
            break;
        default:
            return;
        }
        // UserSelected, and through it Click, fires only when the key really moved the selection.
        if (i != itemIndex_) {
            SetItemIndex(i);
            UserSelected();
        }
        return;
    }
    case WM_MOUSEWHEEL: {
        int delta = static_cast<int16_t>(HiWord(m.WParam));
        bool handled = false;
        if (OnMouseWheel)
            OnMouseWheel(
                this, KeysToShiftState(LoWord(m.WParam)), delta, LParamToPoint(m.LParam), handled);
        if (!handled) {
            // Deltas smaller than a notch carry over until they add up to a whole one. Division
            // truncates toward zero, so turns in both directions keep their remainder. A positive
            // delta lowers the top index.
            wheelRemainder_ += delta;
            int notches = wheelRemainder_ / kWheelDelta;
            wheelRemainder_ -= notches * kWheelDelta;
            SetTopIndex(topIndex_ - notches * kWheelScrollLines);
        }
        m.Result = 1;
        return;
    }
    case WM_VSCROLL: {
        uint16_t code = LoWord(m.WParam);
        if (code == SB_ENDSCROLL) return;
        // The model gets the same range, page and position as UpdateScrollBar sets, so each scroll
        // code maps onto rows in the same way.
        TScrollModel model;
        SCROLLINFO i;
        i.fMask = SIF_ALL;
        i.nMax = std::max(0, items_->Count() - 1);
        i.nPage = static_cast<uint32_t>(VisibleCount());
        i.nPos = topIndex_;
        model.SetInfo(i);
        SCROLLINFO t;
        t.fMask = SIF_TRACKPOS;
        // The message carries only a 16-bit thumb position. While the thumb is being dragged, the
        // bar's own track position replaces it when it can be read.
        int thumb = static_cast<int16_t>(HiWord(m.WParam));
        if (ui_detail::ScrollBarTracking() && GetScrollInfo(Handle(), SB_VERT, t))
            thumb = t.nTrackPos;
        SetTopIndex(model.PositionFor(code, 1, thumb));
        return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SIZE:
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
        // These change the rows that fit, their height or their colours, so both the bar and the
        // painting are refreshed.
        UpdateScrollBar();
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

std::string TCustomListBox::CheckConsistency() const
{
    // Returns the first problem found, the base class's first, and "" when there is none.
    if (std::string problem = TCustomControl::CheckConsistency(); !problem.empty()) return problem;
    if (itemIndex_ < -1 || itemIndex_ >= items_->Count())
        return "the item index is outside the items";
    if (topIndex_ < 0) return "a negative top index";
    return "";
}
