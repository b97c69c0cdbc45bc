/*
 * Runs a text edit in place over a view. Open makes the editor on first use, or reuses it, then
 * fills, selects and focuses it. Dispatch turns Enter, Escape and the loss of focus into calls to
 * OnEnd. Finish hides the editor and returns its text.
 */
#include "platform/ui/LabelEditor.h"

void TLabelEditor::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_KEYDOWN:
        if (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE) {
            if (OnEnd) OnEnd(m.WParam == VK_ESCAPE);
            return;
        }
        break;
    case WM_CHAR:
        // The WM_CHAR that follows Enter or Escape is swallowed too, so the text never gets a
        // character for the key that ended the edit.
        if (m.WParam == '\r' || m.WParam == 0x1B) return;
        break;
    case WM_KILLFOCUS:
        TEdit::Dispatch(m);
        // The base handles the focus change first. A hidden editor that loses the focus does not
        // call OnEnd.
        if (Visible() && OnEnd) OnEnd(false);
        return;
    default:
        break;
    }
    TEdit::Dispatch(m);
}

TLabelEditor* TLabelEditor::Open(TWinControl* view, TLabelEditor*& editor, const TRect& bounds,
    const std::string& text, std::function<void(bool cancel)> onEnd)
{
    if (!editor) {
        editor = new TLabelEditor(view);
        editor->SetParent(view);
    }
    editor->OnEnd = std::move(onEnd);
    editor->SetBoundsRect(bounds);
    editor->SetText(text);
    editor->Show();
    editor->SelectAll();
    if (editor->CanFocus()) editor->SetFocus();
    return editor;
}

std::string TLabelEditor::Finish()
{
    std::string text = Text();
    const bool hadFocus = Focused();
    Hide();
    auto* view = Parent();
    if (hadFocus && view && view->CanFocus()) view->SetFocus();
    return text;
}
