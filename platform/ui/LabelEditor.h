#pragma once
// The in-place caption editor of the tree and list views. It keeps Enter and Escape for
// itself, so they end the edit instead of pressing a dialog's buttons, and leaving it
// accepts the text.

#include <functional>

#include "platform/ui/StdCtrls.h"

class TLabelEditor : public TEdit {
public:
    explicit TLabelEditor(TComponent* owner) : TEdit(owner) { }
    // Called with true for Escape, false for Enter or when the editor loses the focus.
    std::function<void(bool cancel)> OnEnd;

    // Shows the view's editor (made on first use, parented to the view) over `bounds`
    // holding `text`, all selected and focused.
    static TLabelEditor* Open(TWinControl* view, TLabelEditor*& editor, const TRect& bounds,
        const std::string& text, std::function<void(bool cancel)> onEnd);
    // Hides the editor and gives the focus back to its view when it had it; the text typed.
    std::string Finish();

protected:
    void Dispatch(TMessage& m) override;
};
