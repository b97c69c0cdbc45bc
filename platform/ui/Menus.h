#pragma once
// Pop-up menus: a tree of TMenuItem under a TPopupMenu, shown by Popup(x, y) in a
// window of its own. Popup returns once the menu has closed, and the chosen item's
// OnClick runs after that (as the system's menus deliver their command afterwards).
// Invariant: an item is in exactly its parent's list; a menu's root item has no parent.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Component.h"
#include "platform/ui/Forms.h"

// One item of a menu: caption, check, shortcut, sub-items and its click.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    // "-" makes a separator; "&" marks the accelerator letter.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& c) { caption_ = c; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v) { radioItem_ = v; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v) { groupIndex_ = v; }
    bool Default() const { return default_; }
    void SetDefault(bool v) { default_ = v; }
    // A picture drawn left of the caption (empty: none).
    TBitmap& Bitmap();
    bool HasBitmap() const { return bitmap_ && bitmap_->Width() > 0 && bitmap_->Height() > 0; }
    bool IsLine() const { return caption_ == "-"; }

    // -- sub-items --
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;  // EListError out of range
    TMenuItem* Parent() const { return parent_; }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);  // the item is not freed
    void Delete(int index);        // the item is freed
    void Clear();                  // every sub-item is freed
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Find(const std::string& caption) const;  // without "&", ignoring case

    TNotifyEvent OnClick;
    // Runs OnClick (and checks a radio item).
    virtual void Click();

private:
    std::string caption_;
    bool visible_ = true;
    bool enabled_ = true;
    bool checked_ = false;
    bool radioItem_ = false;
    int groupIndex_ = 0;
    bool default_ = false;
    std::unique_ptr<TBitmap> bitmap_;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };
struct TMenuSession;

// A menu that pops up at a point, over a control or on right click.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    TMenuItem* Items() const { return items_; }
    // Shows the menu with its top-left at the screen point (kept on the screen) and
    // returns when it closed; the chosen item's OnClick has run by then.
    virtual void Popup(int x, int y);
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment a) { alignment_ = a; }
    // The control the menu was last shown for (the program sets it before Popup, or the
    // control whose PopupMenu it is when shown by a right click).
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c);
    // True while the menu is open.
    bool IsOpen() const { return open_; }

    TNotifyEvent OnPopup;
    TNotifyEvent OnClose;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TMenuItem* items_;
    bool autoPopup_ = true;
    TPopupAlignment alignment_ = paLeft;
    TComponent* popupComponent_ = nullptr;
    bool open_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // cleared when freed
    TMenuSession* session_ = nullptr;                             // while open
};

class TControl;
// Shows the pop-up menu of `control` (or of the nearest parent that has one) at a screen
// point, as a right click does (WM_CONTEXTMENU): only a TPopupMenu with AutoPopup, with
// the control whose menu it is as its PopupComponent. False when there was none to show.
bool ShowContextMenu(TControl* control, TPoint screen);

// Item layout of a menu window, for painting and hit testing.
constexpr int kMenuItemHeight = 19;
constexpr int kMenuLineHeight = 8;
