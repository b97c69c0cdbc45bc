/*
 * Implements a report-style list view. TListItems owns the items in display order. Each TListItem
 * keeps a pointer back to its list and updates the list's selected count, focused item and anchor
 * directly. TCustomListView paints the rows and the header and turns mouse and key messages into
 * selection changes. Deleting or clearing items first ends any caption edit, then drops the list's
 * pointers to those items. StartEditing opens the label editor over the first column.
 */
#include "platform/ui/ListView.h"

#include <algorithm>

#include "platform/ui/LabelEditor.h"

namespace {

// Inset of cell text from each side of its cell, in pixels.
constexpr int kCellPad = 4;

}  // namespace

// ---- TListItem ----

void TListItem::SetCaption(const std::string& caption)
{
    if (caption_ == caption) return;
    caption_ = caption;
    list_->Invalidate();
}

const std::string& TListItem::SubItem(int index) const
{
    // A reference to this static stays valid, so a missing sub-item can be returned the same way
    // as a present one.
    static const std::string empty;
    return index >= 0 && index < static_cast<int>(subItems_.size())
        ? subItems_[static_cast<size_t>(index)]
        : empty;
}

void TListItem::SetSelected(bool v)
{
    if (v == selected_) return;
    selected_ = v;
    // The early return above means setting the same state twice never counts twice in selCount_.
    list_->selCount_ += v ? 1 : -1;
    list_->Invalidate();
}

bool TListItem::Focused() const { return list_->focused_ == this; }

void TListItem::SetFocused(bool v)
{
    // Clearing the focus only acts when this item holds it, so it never takes the focus away from
    // another item.
    if (v)
        list_->SetItemFocused(this);
    else if (Focused())
        list_->SetItemFocused(nullptr);
}

int TListItem::Index() const
{
    // A linear search, so MakeVisible, GetNextSelected and the range selection all cost time in
    // proportion to the number of items.
    const auto& items = list_->items_.items_;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this) return static_cast<int>(i);
    return -1;
}

bool TListItem::EditCaption()
{
    if (!list_->CanEdit(this)) return false;
    list_->StartEditing(this);
    return true;
}

void TListItem::MakeVisible()
{
    const int row = Index();
    if (row < list_->top_)
        list_->ScrollTo(row);
    else if (row >= list_->top_ + list_->VisibleRowCount())
        list_->ScrollTo(row - list_->VisibleRowCount() + 1);
}

void TListItem::Delete()
{
    // The list pointer is kept in a local because the erase destroys this item. ItemRemoving runs
    // before the erase, so no pointer in the list outlives the item.
    TCustomListView* list = list_;
    list->ItemRemoving(this);
    auto& items = list->items_.items_;
    auto it = std::find_if(items.begin(), items.end(), [this](auto& p) { return p.get() == this; });
    if (it != items.end()) items.erase(it);  // frees this
    list->Changed();
}

// ---- TListItems ----

TListItem* TListItems::Add()
{
    items_.push_back(std::unique_ptr<TListItem>(new TListItem(list_)));
    list_->Changed();
    return items_.back().get();
}

void TListItems::Clear()
{
    // Any edit ends before the items are freed, and focused_, anchor_, selCount_ and top_ are
    // reset to match an empty list.
    list_->EndEditing(true);
    items_.clear();
    list_->focused_ = list_->anchor_ = nullptr;
    list_->selCount_ = 0;
    list_->top_ = 0;
    list_->Changed();
}

TListItem* TListItems::Item(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

void TListItems::BeginUpdate() { list_->BeginUpdate(); }

void TListItems::EndUpdate() { list_->EndUpdate(); }

// ---- TCustomListView ----

TCustomListView::TCustomListView(TComponent* owner)
    : TRowView<TListItem>(owner, 250, 150), items_(this)
{ }

TCustomListView::~TCustomListView()
{
    // editing_ is cleared before the items are freed, so it never points at a freed item.
    editing_ = nullptr;
    items_.items_.clear();
}

void TCustomListView::ColumnsChanged() { Invalidate(); }

void TCustomListView::SetShowColumnHeaders(bool v)
{
    showHeaders_ = v;
    Changed();
}

void TCustomListView::SetSmallImages(TImageList* images) { SetRowImages(images); }

int TCustomListView::ItemHeight() const
{
    // Takes the largest of the font height plus 4, the image height plus 1, and 15. A 13-pixel
    // font with 16-pixel images gives max(17, 17, 15) = 17.
    return std::max({std::abs(Font().Height()) + 4, images_ ? images_->Height() + 1 : 0, 15});
}

int TCustomListView::HeaderHeight() const
{
    return showHeaders_ ? std::abs(Font().Height()) + 8 : 0;
}

int TCustomListView::VisibleRowCount() const
{
    // Whole rows below the header, at least one.
    return std::max(1, (ClientHeight() - HeaderHeight()) / ItemHeight());
}

void TCustomListView::ItemRemoving(TListItem* item)
{
    // The edit ends while the item is still alive, before any pointer to it is dropped.
    if (editing_ == item) EndEditing(true);
    if (item->selected_) --selCount_;
    if (focused_ == item) focused_ = nullptr;
    if (anchor_ == item) anchor_ = nullptr;
}

TListItem* TCustomListView::Selected() const { return GetNextSelected(nullptr); }

TListItem* TCustomListView::GetNextSelected(const TListItem* start) const
{
    // A start item that is not in the list has index -1, so the search begins at the first item.
    int i = start ? start->Index() + 1 : 0;
    for (; i < items_.Count(); ++i)
        if (items_.items_[static_cast<size_t>(i)]->selected_)
            return items_.items_[static_cast<size_t>(i)].get();
    return nullptr;
}

void TCustomListView::ClearSelection()
{
    for (auto& it : items_.items_) it->selected_ = false;
    selCount_ = 0;
    Invalidate();
}

void TCustomListView::SelectAll()
{
    // In single-selection mode this does nothing.
    if (!multiSelect_) return;
    for (auto& it : items_.items_) it->selected_ = true;
    selCount_ = items_.Count();
    Invalidate();
}

void TCustomListView::SetItemFocused(TListItem* item)
{
    // An item from another list is ignored.
    if (item && item->list_ != this) return;
    focused_ = item;
    if (item) item->MakeVisible();
    Invalidate();
}

void TCustomListView::CustomSort(const TLVCompareEvent& compare)
{
    if (!compare) return;
    // The sort is stable, so items that compare equal keep their order. compare(a, b) < 0 puts a
    // first. The items are moved, not recreated, so focused_ and anchor_ stay valid.
    std::stable_sort(items_.items_.begin(), items_.items_.end(),
        [&compare](const auto& a, const auto& b) { return compare(a.get(), b.get()) < 0; });
    Invalidate();
}

TListItem* TCustomListView::GetItemAt(int x, int y) const
{
    (void)x;
    const int body = y - HeaderHeight();
    if (body < 0) return nullptr;
    return items_.Item(top_ + body / ItemHeight());
}

TRect TCustomListView::ItemRect(const TListItem* item) const
{
    const int row = item ? item->Index() - top_ : -1;
    // One row past the visible count is still accepted, so a partly shown last row gets a
    // rectangle. Rows above the top get an empty one.
    if (row < 0 || row >= VisibleRowCount() + 1) return TRect{};
    const int y = HeaderHeight() + row * ItemHeight();
    int width = 0;
    for (const TListColumn& c : columns_) width += c.Width;
    // The row is as wide as the columns together or the client area, whichever is wider.
    return TRect{0, y, std::max(width, ClientWidth()), y + ItemHeight()};
}

int TCustomListView::ColumnAtX(int x) const
{
    int left = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (x >= left && x < left + columns_[i].Width) return static_cast<int>(i);
        left += columns_[i].Width;
    }
    return -1;
}

void TCustomListView::ColumnClick(int column)
{
    if (OnColumnClick) OnColumnClick(this, column);
}

void TCustomListView::SetCaptionOf(TListItem* item, const std::string& text)
{
    item->SetCaption(text);
}

void TCustomListView::StartEditing(TListItem* item)
{
    // Any edit in progress ends before the item is scrolled into view and measured.
    EndEditing(false);
    item->MakeVisible();
    const TRect r = ItemRect(item);
    // The editor starts right of the image and spans the first column, at least 40 pixels wide.
    const int x = images_ ? images_->Width() + 2 : 0;
    const int w = columns_.empty() ? ClientWidth() : columns_[0].Width;
    OpenEditor(item, Bounds(x, r.Top, std::max(40, w - x), r.Height()), item->Caption());
}

void TCustomListView::MouseSelect(TListItem* item, TShiftState shift)
{
    // Ctrl toggles the item and moves the anchor there. Shift selects everything from the anchor
    // to the item and keeps the anchor. A plain click selects only the item.
    if (multiSelect_ && (shift & ssCtrl)) {
        item->SetSelected(!item->selected_);
        anchor_ = item;
    } else if (multiSelect_ && (shift & ssShift) && anchor_) {
        const int a = anchor_->Index(), b = item->Index();
        ClearSelection();
        // With the anchor at row 2 and a Shift-click on row 5, rows 2 to 5 become selected.
        for (int i = std::min(a, b); i <= std::max(a, b); ++i) items_.Item(i)->SetSelected(true);
    } else {
        ClearSelection();
        item->SetSelected(true);
        anchor_ = item;
    }
    SetItemFocused(item);
    if (OnSelectItem) OnSelectItem(this);
}

void TCustomListView::KeySelect(int index, TShiftState shift)
{
    index = std::clamp(index, 0, items_.Count() - 1);
    TListItem* item = items_.Item(index);
    if (!item) return;
    // Shift with an anchor extends the range. Ctrl only moves the focus and leaves the selection
    // as it is. Otherwise the item becomes the only selected one.
    if (multiSelect_ && (shift & ssShift) && anchor_) {
        MouseSelect(item, ssShift);
        return;
    }
    if (multiSelect_ && (shift & ssCtrl)) {
        SetItemFocused(item);
        return;
    }
    MouseSelect(item, 0);
}

void TCustomListView::Paint()
{
    TCanvas* c = PaintBackground();
    const TRect client = ClientRect();
    c->SetBkMode(TRANSPARENT);
    const int hh = HeaderHeight();
    auto cellText = [&](const TRect& cell, const std::string& text, TAlignment align) {
        TRect t{cell.Left + kCellPad, cell.Top, cell.Right - kCellPad, cell.Bottom};
        // Cells narrower than the two insets get no text.
        if (t.Right <= t.Left) return;
        const uint32_t flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
            (align == taRightJustify    ? DT_RIGHT
                    : align == taCenter ? DT_CENTER
                                        : DT_LEFT);
        // The cell's background is already painted: the text goes on it as it is.
        c->Brush().SetStyle(bsClear);
        c->DrawText(text, t, flags);
        c->Brush().SetStyle(bsSolid);
    };
    // Rows.
    const int h = ItemHeight();
    // When the list is unfocused and hideSelection_ is set, the selection is hidden. An unfocused
    // list that shows its selection paints it in clBtnFace.
    const bool showSel = Focused() || !hideSelection_;
    for (int i = top_; i < items_.Count(); ++i) {
        const int y = hh + (i - top_) * h;
        if (y >= client.Bottom) break;
        const TListItem* item = items_.Item(i);
        int left = 0;
        // At least one pass is made: with no columns, the caption cell spans the whole client
        // width.
        for (size_t col = 0; col < std::max<size_t>(1, columns_.size()); ++col) {
            const int width = columns_.empty() ? client.Width() : columns_[col].Width;
            TRect cell{left, y, left + width, y + h};
            c->Font().SetColor(Enabled() ? Font().Color() : clGrayText);
            if (col == 0) {
                int x = left + 2;
                if (images_) {
                    images_->Draw(*c, x, y + (h - images_->Height()) / 2, item->imageIndex_);
                    x += images_->Width() + 2;
                }
                TRect label{x, y,
                    std::min(cell.Right, x + c->TextWidth(item->caption_) + 2 * kCellPad), y + h};
                if (item->selected_ && showSel) {
                    c->Brush().SetColor(Focused() ? clHighlight : clBtnFace);
                    c->FillRect(label);
                    c->Font().SetColor(Focused() ? clHighlightText : Font().Color());
                }
                cellText(
                    TRect{x - kCellPad + 2, y, cell.Right, y + h}, item->caption_, taLeftJustify);
                if (item == focused_ && Focused()) c->DrawFocusRect(label);
            } else {
                // Column n shows sub-item n - 1, because column 0 holds the caption.
                cellText(cell, item->SubItem(static_cast<int>(col) - 1), columns_[col].Alignment);
            }
            left += width;
        }
    }
    // The header above the rows.
    if (showHeaders_) {
        int left = 0;
        for (const TListColumn& col : columns_) {
            TRect cell{left, 0, left + col.Width, hh};
            c->Brush().SetColor(clBtnFace);
            c->FillRect(cell);
            TRect edge = cell;
            c->DrawEdge(edge, BDR_RAISEDINNER, BF_RECT);
            c->Font().SetColor(clBtnText);
            TRect text = cell;
            if (col.Bitmap && col.Bitmap->Width() > 0) {
                const int bw = col.Bitmap->Width();
                const int tw = c->TextWidth(col.Caption);
                // Right-aligned columns put the bitmap at the right edge and shrink the text by
                // the bitmap width plus 4. Other alignments place it 6 pixels after the caption,
                // but no further than 2 pixels inside the right edge of the cell.
                int bx = col.Alignment == taRightJustify
                    ? cell.Right - kCellPad - bw
                    : std::min(cell.Left + kCellPad + tw + 6, cell.Right - bw - 2);
                if (col.Alignment == taRightJustify) text.Right -= bw + 4;
                c->Draw(bx, (hh - col.Bitmap->Height()) / 2, *col.Bitmap);
            }
            cellText(text, col.Caption, col.Alignment);
            left += col.Width;
        }
        // Header space right of the last column is filled as an empty raised cell.
        if (left < client.Right) {
            c->Brush().SetColor(clBtnFace);
            TRect rest{left, 0, client.Right, hh};
            c->FillRect(rest);
            c->DrawEdge(rest, BDR_RAISEDINNER, BF_RECT);
        }
    }
    c->SetBkMode(OPAQUE);
}

void TCustomListView::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A click anywhere ends an edit in progress first.
        if (editing_) EndEditing(false);
        if (CanFocus() && !Focused()) SetFocus();
        const TPoint p = LParamToPoint(m.LParam);
        // Clicks in the header never reach the rows or the base class. Only the left button
        // reports a column click.
        if (p.Y < HeaderHeight()) {
            const int col = ColumnAtX(p.X);
            if (m.Msg != WM_RBUTTONDOWN && col >= 0) ColumnClick(col);
            return;
        }
        TListItem* item = GetItemAt(p.X, p.Y);
        const TShiftState shift = KeysToShiftState(m.WParam);
        if (item) {
            // A right click keeps a selection it falls into, as the shell's lists do.
            if (m.Msg != WM_RBUTTONDOWN || !item->selected_) MouseSelect(item, shift);
        } else if (m.Msg != WM_RBUTTONDOWN && !(shift & (ssCtrl | ssShift))) {
            ClearSelection();
        }
        break;
    }
    case WM_KEYDOWN: {
        if (DoKeyDown(m)) return;
        const TShiftState shift = CurrentModifierState();
        // With no focused item, i is -1: Down goes to row 0, and Up gives -2, which KeySelect
        // clamps to 0.
        const int i = focused_ ? focused_->Index() : -1;
        switch (m.WParam) {
        case VK_UP:
            KeySelect(i - 1, shift);
            break;
        case VK_DOWN:
            KeySelect(i + 1, shift);
            break;
        case VK_HOME:
            KeySelect(0, shift);
            break;
        case VK_END:
            KeySelect(items_.Count() - 1, shift);
            break;
        case VK_PRIOR:
            KeySelect(i - VisibleRowCount() + 1, shift);
            break;
        case VK_NEXT:
            KeySelect(std::max(0, i) + VisibleRowCount() - 1, shift);
            break;
        case VK_SPACE:
            // Ctrl+Space toggles the focused item without moving the anchor.
            if (focused_ && multiSelect_ && (shift & ssCtrl))
                focused_->SetSelected(!focused_->selected_);
            break;
        default:
            break;
        }
        // Key-down messages never reach the base class, handled or not.
        return;
    }
    default:
        break;
    }
    TRowView<TListItem>::Dispatch(m);
}

std::vector<std::string> TCustomListView::AutomationItems() const
{
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(items_.Count()));
    for (const auto& item : items_.items_) {
        std::string line = item->caption_;
        // The caption and the sub-items are joined by tabs, one line per item.
        for (const std::string& s : item->subItems_) line += "\t" + s;
        out.push_back(std::move(line));
    }
    return out;
}

std::string TCustomListView::CheckConsistency() const
{
    if (std::string problem = TCustomControl::CheckConsistency(); !problem.empty()) return problem;
    int selected = 0;
    // The selected items are counted, and the focused and edited items are checked to be in the
    // list, in a single pass.
    bool focusFound = focused_ == nullptr, editFound = editing_ == nullptr;
    for (const auto& item : items_.items_) {
        if (item->list_ != this) return "an item belongs to another list";
        selected += item->selected_ ? 1 : 0;
        focusFound = focusFound || item.get() == focused_;
        editFound = editFound || item.get() == editing_;
    }
    if (selected != selCount_) return "the selected count differs from the selected items";
    if (!focusFound) return "the focused item is not an item";
    if (!editFound) return "the item being edited is not an item";
    return "";
}
