#pragma once
// The memo the fuzz targets drive: on a shown form of the headless backend, so that
// painting, the caret, the scroll bars and background slices run as in the program;
// measured at 7 pixels a character, with the client's span keys, a key that ends at its
// paragraph's end and one keyword.

#include <memory>

#include "memo/SpanMemo.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

// One form for the whole run; each memo leaves it when freed.
inline TForm* FuzzForm()
{
    static TForm* form = [] {
        UseHeadlessBackend();
        TForm* f = nullptr;
        Application()->CreateForm(f);
        f->SetBorderStyle(bsNone);
        f->SetBounds(0, 0, 220, 120);  // room for the widest memo the scripts make
        f->Show();
        return f;
    }();
    return form;
}

// Frees the memo, then lets the loop drop what was posted to it and paint the form, so
// that the next input starts from the same state.
struct TFuzzMemoFree {
    void operator()(TSpanMemoU* m) const
    {
        delete m;
        EventLoop::Main().ProcessPending();
    }
};
using TFuzzMemo = std::unique_ptr<TSpanMemoU, TFuzzMemoFree>;

inline TFuzzMemo MakeFuzzMemo(int width)
{
    TFuzzMemo m(new TSpanMemoU(nullptr));
    m->SetMeasurer(std::make_unique<TFixedWidthMeasurer>(7, 16));
    m->SetParent(FuzzForm());
    m->SetBounds(0, 0, width, 100);
    m->SetFocus();
    m->StartStopKeys().Add(u"\x03\x03\x03", u"\x04\x04\x04", false, 0, -1, 0, 1, kStyleBold, 0);
    m->StartStopKeys().Add(u"[", u"]", true, 0, -1, 0, 2, kStyleItalic, kKeySeparators);
    m->Keywords().Add(u"go", kKeySeparators, kStyleBold, 3, 0, -1, 0);
    return m;
}
