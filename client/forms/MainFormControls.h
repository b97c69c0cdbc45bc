#pragma once
// Controls the client's forms need that platform/ui does not offer yet: a panel, a push
// or tab button, a check box, an image, a list box without its drop-down, and the
// handle that drags a borderless window. Each paints itself with the classic look and
// nothing more; when the standard ones land, the builders switch to them.

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Forms.h"

enum TPanelBevel { pbNone, pbRaised, pbLowered };

class TFormPanel : public TCustomControl {
public:
    explicit TFormPanel(TComponent* owner);
    TPanelBevel BevelOuter = pbRaised;
    // Text alignment of the caption (DT_LEFT, DT_CENTER, DT_RIGHT).
    uint32_t Alignment = 1;
    void SetBevelOuter(TPanelBevel bevel) { BevelOuter = bevel; Invalidate(); }

protected:
    void Paint() override;
};

// A push button; with a GroupIndex it is a tab button that stays down when pressed.
class TFormButton : public TCustomControl {
public:
    explicit TFormButton(TComponent* owner);
    // Enter presses it wherever the focus is in its form (the form has no other default).
    bool Default = false;
    // Escape presses it.
    bool Cancel = false;
    bool Flat = false;
    int GroupIndex = 0;
    bool Transparent = false;
    TColor HotTextColor = clNone;
    bool Down() const { return down_; }
    void SetDown(bool down);
    void SetTransparent(bool value) { Transparent = value; Invalidate(); }

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void Click() override;

private:
    bool down_ = false;
    bool hot_ = false;
};

class TFormCheckBox : public TCustomControl {
public:
    explicit TFormCheckBox(TComponent* owner);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);

protected:
    void Paint() override;
    void Click() override;
    void Dispatch(TMessage& message) override;

private:
    bool checked_ = false;
};

class TFormImage : public TGraphicControl {
public:
    explicit TFormImage(TComponent* owner);
    // The picture drawn at the top-left (stretched when Stretch); none paints nothing.
    void SetPicture(std::unique_ptr<TBitmap> picture);
    TBitmap* Picture() const { return picture_.get(); }
    bool Stretch = false;

protected:
    void Paint() override;

private:
    std::unique_ptr<TBitmap> picture_;
};

// Items and a selected index (-1 none); shows the selected item.
class TFormComboBox : public TCustomControl {
public:
    explicit TFormComboBox(TComponent* owner);
    std::vector<std::string> Items;
    int ItemIndex = -1;
    std::vector<std::string> AutomationItems() const override { return Items; }

protected:
    void Paint() override;
};

// Dragging it moves its top-level form.
class TFormMoveHandle : public TGraphicControl {
public:
    explicit TFormMoveHandle(TComponent* owner);

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool dragging_ = false;
    TPoint start_{};       // pointer on the screen when the drag began
    TPoint formStart_{};   // the form's position then
};
