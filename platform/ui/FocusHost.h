#pragma once
// What a control needs of the form at the top of its tree: whether it is active, where
// its focus is, moving the focus, and whether it sees its controls' keys first. Forms
// implement it, so that the control tree does not depend on forms.

class TControl;
class TWinControl;

// The focus side of a form, as its controls see it.
class IFocusHost {
public:
    virtual bool Active() const = 0;
    virtual TWinControl* FocusedControl() const = 0;
    // Raises EInvalidOperation when the control cannot have the focus.
    virtual void FocusControl(TWinControl* control) = 0;
    virtual bool KeyPreview() const = 0;

protected:
    ~IFocusHost() = default;
};

// The host at the top of `control`'s tree, or nullptr when that is not a form.
IFocusHost* FocusHostOf(const TControl* control);
