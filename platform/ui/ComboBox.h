#pragma once
// The drop-down list (TComboBox).

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ListBox.h"

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// A drop-down list: a face showing the chosen item and a list that drops below it in a
// window of its own. (Only the list style: the edit part of the system's editable combo
// box was not needed.)
class TComboBox : public TCustomControl {
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;
    TStringList& Items() { return *items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);  // by code: no OnChange
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle s) { style_ = s; }
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int n) { dropDownCount_ = n < 1 ? 1 : n; }
    bool DroppedDown() const { return dropForm_ != nullptr; }
    void SetDroppedDown(bool v);
    std::vector<std::string> AutomationItems() const override;

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void SelectByUser(int index);
    void CloseUp(bool accept);
    void ItemsChanged();
    std::unique_ptr<TStringList> items_;
    int itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDownList;
    int dropDownCount_ = 8;
    TCustomForm* dropForm_ = nullptr;
    TCustomListBox* dropList_ = nullptr;
    // Cleared when the combo box is freed, for code that runs after the drop-down's loop.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
