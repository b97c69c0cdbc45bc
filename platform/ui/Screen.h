#pragma once
// The screen: its size and work area, the forms in creation order, the active form, the
// cursor that overrides every control's, and the control under the pointer.

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Controls.h"

class TCustomForm;

// The screen: size, forms, active form, cursor override.
class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner) : TComponent(owner) { }
    int Width() const { return CurrentBackend().ScreenSize().cx; }
    int Height() const { return CurrentBackend().ScreenSize().cy; }
    TRect WorkAreaRect() const { return CurrentBackend().WorkArea(); }
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const;  // in creation order
    TCustomForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const;
    // A cursor that overrides every control's while not crDefault (an hourglass).
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    // Cursors loaded from resources by name ("SMURIGHTARROW"): the id to use as a
    // control's Cursor, and the name a backend draws for it (empty for built-in ones).
    TCursor RegisterCursor(const std::string& resourceName);
    std::string CursorResource(TCursor cursor) const;
    // The control under the pointer, as the last input reported it.
    TControl* ControlUnderMouse() const { return mouseControl_; }
    TPoint CursorPos() const { return CurrentBackend().CursorPos(); }

private:
    friend class TCustomForm;
    friend struct UiInput;
    friend struct Painter;
    friend class TApplication;
    friend void ResetApplicationForTests();
    std::vector<TCustomForm*> forms_;
    // Forms in the order they were last activated, the most recent first: a form that
    // goes away gives the keyboard back to the one that had it before.
    std::vector<TCustomForm*> activations_;
    TCustomForm* activeForm_ = nullptr;
    TControl* mouseControl_ = nullptr;
    TCursor cursor_ = crDefault;
    std::vector<std::string> cursorResources_;
};
