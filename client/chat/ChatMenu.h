#pragma once
// A small popup menu for the chat windows: items with a caption, a tag, a visible flag
// and a click handler, popped up at a screen point in a borderless window of its own,
// which a click on an item, Escape or the loss of activation closes. It holds only what
// the chat windows use.

#include <string>
#include <vector>

#include "platform/ui/Forms.h"

class TButton;
class TChatPopupMenu;

// One item of a chat popup menu.
class TChatMenuItem : public TComponent {
public:
    explicit TChatMenuItem(TChatPopupMenu* menu);
    std::string Caption;
    bool Visible = true;
    TNotifyEvent OnClick;
    // As a click on the item does (the menu closes first).
    void Click();

private:
    TChatPopupMenu* menu_;
};

// The chat windows' popup menu.
class TChatPopupMenu : public TComponent {
public:
    static constexpr int kItemHeight = 20;
    static constexpr int kWidth = 120;

    explicit TChatPopupMenu(TComponent* owner);
    // A popped window goes with the menu: its buttons call the menu's items.
    ~TChatPopupMenu() override;

    // Adds an item owned by the menu.
    TChatMenuItem* Add(
        const std::string& name, const std::string& caption, intptr_t tag, TNotifyEvent onClick);
    int Count() const { return static_cast<int>(items_.size()); }
    TChatMenuItem* Items(int i) const { return items_.at(static_cast<size_t>(i)); }

    // Shows the visible items at the screen point; nothing when none is visible.
    void Popup(int x, int y);
    void CloseUp();
    bool IsPopped() const;
    // The window while popped (named after the menu), nullptr otherwise.
    TCustomForm* PopupForm() const { return form_; }
    // How many times the menu was popped up.
    int PopupCount() const { return popups_; }
    // The captions of the visible items (what a popup shows).
    std::vector<std::string> VisibleCaptions() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::vector<TChatMenuItem*> items_;
    TCustomForm* form_ = nullptr;
    int popups_ = 0;
};
