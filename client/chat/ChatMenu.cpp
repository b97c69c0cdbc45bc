/*
 * Keeps menu items as components owned by the menu. Each popup builds a fresh borderless window
 * with one button per visible item. The menu watches that window through free notification:
 * CloseUp hides and releases it, and a window freed elsewhere only clears form_. A click on an
 * item closes the menu before the item's handler runs.
 */
#include "client/chat/ChatMenu.h"

#include "platform/ui/StdCtrls.h"

TChatMenuItem::TChatMenuItem(TChatPopupMenu* menu) : TComponent(menu), menu_(menu) { }

void TChatMenuItem::Click()
{
    // The window is closed first, so the handler already sees IsPopped() false.
    menu_->CloseUp();
    if (OnClick) OnClick(this);
}

TChatPopupMenu::TChatPopupMenu(TComponent* owner) : TComponent(owner) { }

TChatPopupMenu::~TChatPopupMenu() { CloseUp(); }

TChatMenuItem* TChatPopupMenu::Add(
    const std::string& name, const std::string& caption, intptr_t tag, TNotifyEvent onClick)
{
    auto* item = new TChatMenuItem(this);
    item->SetName(name);
    item->Caption = caption;
    item->SetTag(tag);
    item->OnClick = std::move(onClick);
    items_.push_back(item);
    return item;
}

std::vector<std::string> TChatPopupMenu::VisibleCaptions() const
{
    std::vector<std::string> out;
    for (TChatMenuItem* item : items_)
        if (item->Visible) out.push_back(item->Caption);
    return out;
}

bool TChatPopupMenu::IsPopped() const { return form_ && form_->Visible(); }

void TChatPopupMenu::CloseUp()
{
    // form_ is cleared before Hide. If hiding deactivates the window, OnDeactivate's CloseUp then
    // finds nothing to close.
    if (!form_) return;
    TCustomForm* form = form_;
    form_ = nullptr;
    // Once released, the window's freeing no longer notifies this menu.
    form->RemoveFreeNotification(this);
    form->Hide();
    // The next popup takes the name while this one waits to be freed.
    form->SetName("");
    form->Release();
}

void TChatPopupMenu::Popup(int x, int y)
{
    CloseUp();
    std::vector<TChatMenuItem*> shown;
    for (TChatMenuItem* item : items_)
        if (item->Visible) shown.push_back(item);
    // No window is made and PopupCount stays the same when no item is visible.
    if (shown.empty()) return;
    ++popups_;
    auto* form = new TForm(Application());
    form->SetName(Name());
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    // Rows of kItemHeight plus one pixel above and below: 3 items give a height of 62.
    form->SetBounds(x, y, kWidth, kItemHeight * static_cast<int>(shown.size()) + 2);
    form->SetColor(clBtnFace);
    int top = 1;
    for (TChatMenuItem* item : shown) {
        auto* b = new TButton(form);
        b->SetName(item->Name());
        b->SetParent(form);
        b->SetBounds(1, top, kWidth - 2, kItemHeight);
        b->SetCaption(item->Caption);
        b->SetTabStop(false);
        b->OnClick = [item](TObject*) { item->Click(); };
        top += kItemHeight;
    }
    form->SetKeyPreview(true);
    form->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key == 0x1B) CloseUp();
    };
    form->OnDeactivate = [this](TObject*) { CloseUp(); };
    form->FreeNotification(this);
    form_ = form;
    form->Show();
}

void TChatPopupMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // A removed window or item is dropped, so no pointer to a freed component remains.
    if (operation == opRemove && component == form_) form_ = nullptr;
    if (operation == opRemove) {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (*it == component) {
                items_.erase(it);
                break;
            }
    }
}
