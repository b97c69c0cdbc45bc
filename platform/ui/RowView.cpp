/*
 * Row scrolling and label editing for the list and tree views. Changed and ScrollTo keep top_
 * within 0..RowCount-VisibleRowCount, set the bar and repaint. BeginUpdate and EndUpdate hold
 * Changed back while updates nest. A label edit runs OpenEditor, then the editor's close callback,
 * then EndEditing, then Edit, which fires OnEdited and sets the caption.
 */
#include "platform/ui/RowView.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/LabelEditor.h"
#include "platform/ui/RowScroll.h"
#include "platform/ui/ScrollBars.h"

template <class Item>
TRowView<Item>::TRowView(TComponent* owner, int width, int height) : TCustomControl(owner)
{
    SetBounds(Left(), Top(), width, height);
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
}

template <class Item> void TRowView<Item>::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (clientEdge_) params.ExStyle |= WS_EX_CLIENTEDGE;
    params.Style |= WS_VSCROLL;
}

template <class Item> void TRowView<Item>::SetHideSelection(bool v)
{
    hideSelection_ = v;
    Invalidate();
}

template <class Item> void TRowView<Item>::SetRowImages(TImageList* images)
{
    images_ = images;
    Changed();
}

template <class Item> TEdit* TRowView<Item>::Editor() const { return editor_; }

// RowsChanged runs even while updates are held, so the subclass's row data stays current. For
// example, 20 rows with 8 visible and top_ 15 give maxTop 12, so top_ becomes 12.
template <class Item> void TRowView<Item>::Changed()
{
    RowsChanged();
    if (updating_ > 0) return;
    const int maxTop = std::max(0, RowCount() - VisibleRowCount());
    if (top_ > maxTop) top_ = maxTop;
    if (HandleAllocated()) UpdateScrollBar();
    Invalidate();
}

template <class Item> void TRowView<Item>::EndUpdate()
{
    // A call with no open update is ignored. Only the call that brings the count to zero runs
    // Changed.
    if (updating_ > 0 && --updating_ == 0) Changed();
}

template <class Item> void TRowView<Item>::UpdateScrollBar()
{
    SetRowScrollBar(Handle(), RowCount(), VisibleRowCount(), top_);
}

template <class Item> void TRowView<Item>::ScrollTo(int row)
{
    const int maxTop = std::max(0, RowCount() - VisibleRowCount());
    row = std::clamp(row, 0, maxTop);
    if (row == top_) return;
    top_ = row;
    // An open edit is accepted, not cancelled, before the rows move under it.
    if (editing_) EndEditing(false);
    UpdateScrollBar();
    Invalidate();
}

template <class Item> bool TRowView<Item>::CanEdit(Item* item)
{
    bool allow = !readOnly_;
    if (allow && OnEditing) OnEditing(this, item, allow);
    return allow;
}

template <class Item> void TRowView<Item>::Edit(Item* item, std::string text, bool cancelled)
{
    if (cancelled) return;
    if (OnEdited) OnEdited(this, item, text);
    // OnEdited gets the text by reference and may change it; an empty result leaves the caption as
    // it was.
    if (!text.empty()) SetCaptionOf(item, text);
}

template <class Item>
void TRowView<Item>::OpenEditor(Item* item, const TRect& bounds, const std::string& text)
{
    editing_ = item;
    TLabelEditor::Open(this, editor_, bounds, text, [this](bool cancel) { EndEditing(cancel); });
}

template <class Item> void TRowView<Item>::EndEditing(bool cancel)
{
    if (!editing_ || !editor_) return;
    Item* item = editing_;
    editing_ = nullptr;  // first: hiding the editor moves the focus, which ends it again
    const std::string typed = editor_->Finish();
    Edit(item, cancel ? std::string() : typed, cancel);
    Invalidate();
}

template <class Item> TCanvas* TRowView<Item>::PaintBackground()
{
    TCanvas* c = Canvas();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
    c->Font().Assign(Font());
    return c;
}

template <class Item> void TRowView<Item>::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result =
            DLGC_WANTARROWS | DLGC_WANTCHARS | (wantAllKeys_ ? uint32_t(DLGC_WANTALLKEYS) : 0u);
        return;
    case WM_MOUSEWHEEL:
        // A positive delta turns into rows to scroll up, so it is taken off top_; ScrollTo clamps
        // the result.
        ScrollTo(top_ - WheelRows(wheelRemainder_, static_cast<int16_t>(HiWord(m.WParam))));
        m.Result = 1;
        return;
    case WM_VSCROLL:
        // SB_ENDSCROLL leaves the top row as it is.
        if (LoWord(m.WParam) != SB_ENDSCROLL)
            ScrollTo(RowForScrollMessage(Handle(), m.WParam, RowCount(), VisibleRowCount(), top_));
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SIZE:
    case CM_FONTCHANGED:
        // These messages can change how many rows fit or how the selection looks. The rows are
        // recounted and repainted, and the message still goes on to TCustomControl.
        RowsChanged();
        if (HandleAllocated()) UpdateScrollBar();
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

// The two instantiations that the header's extern template declarations rely on.
template class TRowView<TListItem>;
template class TRowView<TTreeNode>;
