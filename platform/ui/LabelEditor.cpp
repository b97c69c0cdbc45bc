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
        if (m.WParam == '\r' || m.WParam == 0x1B) return;
        break;
    case WM_KILLFOCUS:
        TEdit::Dispatch(m);
        if (Visible() && OnEnd) OnEnd(false);
        return;
    default:
        break;
    }
    TEdit::Dispatch(m);
}
