// Reads bytes as a script of edits on a memo with keys and keywords: selections, inserts
// of short texts, undo, redo, width and option changes, loads and line access. Every
// invariant must hold after each step.
#include <cstdint>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <memory>

#include "memo/fuzz/FuzzMemo.h"

namespace {
void Require(const std::string& fault)
{
    if (fault.empty()) return;
    std::fprintf(stderr, "invariant: %s\n", fault.c_str());
    std::abort();
}

struct Script {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    bool More() const { return at < n; }
    uint8_t Byte() { return at < n ? p[at++] : 0; }
    int32_t Small(int32_t range) { return range > 0 ? Byte() % range : 0; }
    std::u16string Text()
    {
        // The last pick is the terminating zero: inserts cut there.
        static const char16_t alphabet[] = u"ab \t\r\n\x01\x02\x03\x04\x15<>[]가go";
        std::u16string s;
        int len = Small(12);
        for (int i = 0; i < len; ++i) s.push_back(alphabet[Small(19)]);
        return s;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto m = MakeFuzzMemo(90);
    m->SetUpdateMode(umImmediate);
    m->StartStopKeys().Add(u"<", u">", false, 0, -1, 0, 4, kStyleBold, 0);
    m->SetUndoMaxSpace(300);
    Script s{data, size};
    // Without keywords, edits match keys again from near the change only.
    if (s.Small(2)) m->Keywords().Clear();
    int steps = 0;
    while (s.More() && steps++ < 400) {
        int32_t len = m->TextLength();
        switch (s.Small(12)) {
        case 0:
        case 1:
        case 2:
            m->SetSelStart(s.Small(len + 1));
            m->SetSelLength(s.Small(17) - 8);
            m->InsertTextAt(s.Text());
            break;
        case 3:
            m->Undo();
            break;
        case 4:
            m->Redo();
            break;
        case 5:
            m->SetBounds(0, 0, 7 + s.Small(200), 100);
            break;
        case 6:
            m->SetWordWrap(s.Small(2));
            break;
        case 7:
            m->SetStaticFormat(s.Small(2));
            break;
        case 8:
            m->SetTextBuf(s.Text() + s.Text());
            break;
        case 9:
            m->Lines().BeginUpdate();
            m->Lines().Add("<name> hello");
            if (s.Small(2)) m->Lines().Delete(s.Small(4));
            m->Lines().EndUpdate();
            break;
        case 10:
            (void)m->GetLineText(s.Small(m->LineCount() + 2));
            (void)m->FormatAt(s.Small(len + 1));
            break;
        default:
            m->SetSelStart(s.Small(len + 1));
            m->SetSelLength(s.Small(9));
            m->SetBlockSelection(s.Small(6), s.Small(6));
            m->InsertTextAt(s.Small(2) ? u"" : u"z");
            break;
        }
        Require(m->CheckInvariants());
        Require(m->CheckKeyRuns());
    }
    m->FormatRange(0, m->ParagraphCount() - 1, false);
    Require(m->CheckInvariants());
    return 0;
}
