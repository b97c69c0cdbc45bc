// The drop-down list and the list window it drops.

#include "platform/ui/StdCtrls.h"

#include <algorithm>

#include "platform/core/StrUtils.h"
#include "platform/core/TextCodec.h"

namespace {

// The list that drops down: a choice by mouse release or Enter closes it; Escape or a
// press outside cancels.
class TDropList : public TCustomListBox {
public:
    // The `done_` callback gets true to accept the list's current item and false to cancel. The
    // combo box passes a lambda that calls CloseUp only while the box is still alive.
    TDropList(TComponent* owner, std::function<void(bool)> done)
        : TCustomListBox(owner), done_(std::move(done))
    {
        // There is no border of its own: the list is later inset one pixel inside a form coloured
        // clWindowFrame, and that form's background shows as the frame.
        SetBorderStyle(ebsNone);
        SetTabStop(true);
    }

protected:
    // Selection changes inside the open list do nothing by themselves. The choice is read from
    // ItemIndex by CloseUp once `done_` fires.
    void UserSelected() override { }
    void Dispatch(TMessage& m) override
    {
        switch (m.Msg) {
        // Asks for every key, so Enter, Escape, F4 and the arrows reach this Dispatch instead of
        // being taken as dialog keys.
        case WM_GETDLGCODE:
            m.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS;
            return;
        case WM_KEYDOWN:
            if (m.WParam == VK_RETURN) {
                done_(true);
                return;
            }
            if (m.WParam == VK_ESCAPE) {
                done_(false);
                return;
            }
            // F4 and Alt+Up, the keys that open the box, also close it, accepting the highlighted
            // item.
            if (m.WParam == VK_F4 ||
                (m.WParam == VK_UP && (KeyDataToShiftState(m.LParam) & ssAlt))) {
                done_(true);
                return;
            }
            break;
        // The list holds the mouse capture (set in the form's OnShow), so presses outside it
        // arrive here and cancel. A press inside goes on to the base list box and moves the
        // selection.
        case WM_LBUTTONDOWN: {
            TPoint p = LParamToPoint(m.LParam);
            if (!PtInRect(ClientRect(), p)) {
                done_(false);
                return;
            }
            break;
        }
        // The base runs first so that the item under the pointer is selected. A release inside
        // with an item selected then accepts it. Returning here keeps the base from seeing the
        // message twice.
        case WM_LBUTTONUP: {
            TCustomListBox::Dispatch(m);
            if (PtInRect(ClientRect(), LParamToPoint(m.LParam)) && ItemIndex() >= 0) done_(true);
            return;
        }
        default:
            break;
        }
        TCustomListBox::Dispatch(m);
    }

private:
    std::function<void(bool)> done_;
};

}  // namespace

// Items changes keep the face text and the index in step through ItemsChanged.
TComboBox::TComboBox(TComponent* owner)
    : TCustomControl(owner), items_(std::make_unique<TStringList>())
{
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    SetColor(clWindow);
    controlStyle_ = csSetCaption | csClickEvents | csCaptureMouse;
    items_->OnChange = [this](TStringList*) { ItemsChanged(); };
}

// Clears the shared flag first: posted calls and the drop list's callback each hold a copy of it
// and do nothing once it is false. The item list is unhooked so that its changes no longer reach
// ItemsChanged, and an open list is closed as cancelled.
TComboBox::~TComboBox()
{
    *alive_ = false;
    items_->OnChange = nullptr;
    if (dropForm_) CloseUp(false);
}

// The client edge adds 2 pixels on each side (see NonClientInsets), so the client area is 4 pixels
// narrower and shorter than the control.
void TComboBox::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

// Drops an index that fell past the end: index 5 after the list shrank to 3 items becomes -1. The
// face text is refreshed even when the index is kept, because the string at that index may have
// changed.
void TComboBox::ItemsChanged()
{
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    SetText(itemIndex_ >= 0 ? items_->Get(itemIndex_) : std::string());
    Invalidate();
}

// Any out-of-range value, -2 included, becomes -1 (no selection). OnChange is not fired.
void TComboBox::SetItemIndex(int index)
{
    if (index < -1 || index >= items_->Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    SetText(index >= 0 ? items_->Get(index) : std::string());
    Invalidate();
}

// Unlike SetItemIndex, an out-of-range index leaves the selection alone. OnChange fires only when
// the index really changes.
void TComboBox::SelectByUser(int index)
{
    if (index < -1 || index >= items_->Count()) return;
    if (index == itemIndex_) return;
    SetItemIndex(index);
    if (OnChange) OnChange(this);
}

std::vector<std::string> TComboBox::AutomationItems() const
{
    std::vector<std::string> out;
    for (int i = 0; i < items_->Count(); ++i) out.push_back(items_->Get(i));
    return out;
}

// The drop form is watched through FreeNotification. If it is freed elsewhere, both pointers are
// cleared, DroppedDown() turns false and CloseUp does nothing.
void TComboBox::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == dropForm_) {
        dropForm_ = nullptr;
        dropList_ = nullptr;
    }
}

// Opening builds a borderless, stay-on-top form holding a TDropList with a copy of the items,
// places it under the face and runs it modally. The call returns only after the list closes.
// Nothing happens when already in the requested state, or when the box is hidden or disabled.
void TComboBox::SetDroppedDown(bool v)
{
    if (v == DroppedDown()) return;
    if (!v) {
        CloseUp(false);
        return;
    }
    if (!Showing() || !Enabled()) return;
    if (OnDropDown) OnDropDown(this);
    auto* form = new TForm(nullptr);
    dropForm_ = form;
    form->FreeNotification(this);
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    // The callbacks capture this copy so that, after the modal loop, they can tell whether `this`
    // still exists.
    std::shared_ptr<bool> alive = alive_;
    auto* list = new TDropList(form, [this, alive](bool accept) {
        if (*alive) CloseUp(accept);
    });
    dropList_ = list;
    list->SetParent(form);
    list->SetAlign(alClient);
    list->Font().Assign(Font());
    list->Items().Assign(*items_);
    // Between one row and dropDownCount_ rows. With 20 items and the default 8, eight rows show;
    // an empty list still shows one row. The setter keeps dropDownCount_ at least 1, so clamp's
    // bounds stay ordered.
    int rows = std::clamp(items_->Count(), 1, dropDownCount_);
    // The client area starts 2 pixels inside the client edge. The point (-2, ClientHeight()+2) is
    // therefore the control's outer bottom-left corner, and the form starts exactly below the
    // face.
    TPoint origin = ClientToScreen(TPoint{-2, ClientHeight() + 2});
    // The 2 extra pixels are the one-pixel frame at the top and bottom: 8 rows of 16 pixels give
    // 130.
    int height = rows * list->ItemHeight() + 2;
    form->SetBounds(origin.X, origin.Y, Width(), height);
    form->SetColor(clWindowFrame);
    form->SetActiveControl(list);
    list->SetItemIndex(itemIndex_);
    // The list is first laid out client-wide, then inset by one pixel on each side with alignment
    // off, so the form's clWindowFrame colour shows as a frame.
    list->SetBounds(1, 1, Width() - 2, height - 2);
    list->SetAlign(alNone);
    form->OnShow = [list, form](TObject*) {
        // Presses anywhere come to the list while it is open, so that one outside closes it.
        SetCaptureControl(list);
        if (form->Window()) CurrentBackend().SetCapture(form->Window());
    };
    // Losing activation (another window clicked) closes the list through a posted call, not at
    // once. The posted call checks that the box lives and that the same form is still open, so it
    // cannot close a later drop-down.
    form->OnDeactivate = [this, alive](TObject*) {
        if (*alive && dropForm_)
            EventLoop::Main().Post([this, alive, f = dropForm_] {
                if (*alive && dropForm_ == f) CloseUp(false);
            });
    };
    // Repaints the face so that its button is drawn pressed while the list is open.
    Invalidate();
    // Blocks until CloseUp sets a modal result.
    form->ShowModal();
    // The modal loop ended: CloseUp has read the choice (unless the box was freed meanwhile).
    if (*alive && dropForm_ == form) CloseUp(false);
}

// Reads the list's choice before anything is torn down. It then detaches from the form, drops the
// capture, ends the modal loop with mrOk or mrCancel, and hides and releases the form. During
// destruction it stops before the events; otherwise an accepted choice goes through SelectByUser,
// and OnCloseUp fires on both accept and cancel.
void TComboBox::CloseUp(bool accept)
{
    if (!dropForm_) return;
    TCustomForm* form = dropForm_;
    int chosen = dropList_ ? dropList_->ItemIndex() : -1;
    // With the pointers cleared first, re-entrant calls return at the first line. Such calls come
    // from the posted deactivate close or the check after ShowModal.
    dropForm_ = nullptr;
    dropList_ = nullptr;
    form->RemoveFreeNotification(this);
    // Only a capture held by a control inside the drop form is cleared.
    if (GetCaptureControl() && form->ContainsControl(GetCaptureControl()))
        SetCaptureControl(nullptr);
    CurrentBackend().ReleaseCapture();
    if (form->IsModal()) form->SetModalResult(accept ? mrOk : mrCancel);
    form->Hide();
    form->Release();
    Invalidate();
    if (IsDestroying()) return;
    if (accept) SelectByUser(chosen);
    if (OnCloseUp) OnCloseUp(this);
}

// The button square is kScrollBarSize wide at the right. It is drawn flat and framed while dropped
// and raised otherwise, and its arrow moves one pixel down and right when pressed. The text area
// between the left edge and the button is highlighted only when the box is focused and closed.
void TComboBox::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Enabled() ? Color() : clBtnFace);
    c->FillRect(r);
    // The max keeps the button from starting left of the client area when the control is narrower
    // than kScrollBarSize.
    TRect button{std::max(r.Left, r.Right - kScrollBarSize), r.Top, r.Right, r.Bottom};
    c->Brush().SetColor(clBtnFace);
    c->FillRect(button);
    TRect e = button;
    bool down = DroppedDown();
    if (down)
        c->FrameRect(e, CreateSolidBrush(ColorToRgbValue(clBtnShadow)));
    else
        c->DrawEdge(e, EDGE_RAISED, BF_RECT);
    int cx = (button.Left + button.Right) / 2 + (down ? 1 : 0),
        cy = (button.Top + button.Bottom) / 2 + (down ? 1 : 0);
    TColor arrow = Enabled() ? clBtnText : clGrayText;
    c->Pen().SetColor(arrow);
    c->Brush().SetColor(arrow);
    // A downward triangle, 7 pixels wide and 3 tall, around (cx, cy).
    std::vector<TPoint> tri{{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    c->Polygon(tri);
    TRect text{r.Left + 1, r.Top + 1, button.Left - 1, r.Bottom - 1};
    bool focus = Focused() && !down;
    c->Brush().SetColor(focus ? clHighlight : Enabled() ? Color() : clBtnFace);
    c->FillRect(text);
    c->Font().Assign(Font());
    c->Font().SetColor(focus ? clHighlightText : Enabled() ? Font().Color() : clGrayText);
    c->SetBkMode(TRANSPARENT);
    TRect t = text;
    t.Left += 2;
    // DT_NOPREFIX shows '&' in item text as it is, not as an underline marker.
    c->DrawText(Text(), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    c->SetBkMode(OPAQUE);
    if (focus) {
        c->Brush().SetColor(clHighlight);
        c->SetTextColor(ColorToRgbValue(clHighlightText));
        c->SetBkColor(ColorToRgbValue(clHighlight));
        c->DrawFocusRect(text);
    }
}

void TComboBox::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (CanFocus() && !Focused()) SetFocus();
        TCustomControl::Dispatch(m);
        // The press that opens the list must not also count as a click on the face.
        controlState_ &= ~(csClicked | csLButtonDown);
        // The base handler took the capture (csCaptureMouse); it is released here so that the drop
        // list can take it.
        SetMouseCapture(false);
        if (DroppedDown())
            CloseUp(false);
        else
            EventLoop::Main().Post([this, alive = alive_] {
                if (*alive && Showing() && !DroppedDown()) SetDroppedDown(true);
            });
        return;
    case WM_KEYDOWN: {
        // True when OnKeyDown (or the form's key preview) zeroed the key, meaning the key is
        // handled.
        if (DoKeyDown(m)) return;
        bool alt = KeyDataToShiftState(m.LParam) & ssAlt;
        int n = items_->Count();
        switch (m.WParam) {
        case VK_F4:
            SetDroppedDown(true);
            return;
        case VK_DOWN:
            if (alt)
                SetDroppedDown(true);
            else if (n)
                SelectByUser(std::min(n - 1, itemIndex_ + 1));
            return;
        case VK_UP:
            // Up from -1 gives max(0, -2) = 0, the first item. At item 0 it stays put, and
            // SelectByUser then does nothing.
            if (n) SelectByUser(std::max(0, itemIndex_ - 1));
            return;
        case VK_HOME:
            if (n) SelectByUser(0);
            return;
        case VK_END:
            if (n) SelectByUser(n - 1);
            return;
        default:
            return;
        }
    }
    case WM_CHAR: {
        if (DoKeyPress(m)) return;
        // A typed letter picks the next item starting with it.
        char16_t ch = static_cast<char16_t>(m.WParam);
        // Control characters such as Backspace or Tab pick nothing.
        if (ch < 32) return;
        std::string key = Utf16ToUtf8(std::u16string(1, ch));
        int n = items_->Count();
        // The search starts after the current item and wraps. With Apple, Banana, Avocado, index 0
        // and 'a' typed: k=1 gives Banana, no match; k=2 gives Avocado, which is chosen. From
        // index -1 the first item is tried first. With no items the loop never runs, so there is
        // no modulo by zero.
        for (int k = 1; k <= n; ++k) {
            int i = (itemIndex_ + k + n) % n;
            std::string s = items_->Get(i);
            if (s.size() >= key.size() && SameText(s.substr(0, key.size()), key)) {
                SelectByUser(i);
                return;
            }
        }
        return;
    }
    // Repaints, so that the focus highlight and the disabled colours follow, then falls through to
    // the base.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}
