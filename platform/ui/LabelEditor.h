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

protected:
    void Dispatch(TMessage& m) override;
};
