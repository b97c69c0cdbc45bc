// Reads bytes as a script of edits on a memo with keys and keywords, on a shown form:
// selections, inserts of short texts, undo, redo, width and option changes, loads and line
// access, the editing keys with their modifiers (block selection by Shift+Alt with arrows
// among them), typed characters, pointer presses, moves, releases and double clicks, and
// the view (update modes, scroll bars, scrolling, the font). The loop runs once after
// every step (a background slice, due timers, painting). Every invariant must hold after
// each step.
#include <cstdint>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <memory>

#include "memo/fuzz/FuzzMemo.h"
#include "platform/core/TextCodec.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Messages.h"

namespace {
void Require(const std::string& fault)
{
    if (fault.empty()) return;
    std::fprintf(stderr, "invariant: %s\n", fault.c_str());
    std::abort();
}

std::string Shown(const std::u16string& t)
{
    std::string out;
    for (char16_t c : t) {
        if (c < 32) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        } else {
            out += Utf16ToUtf8(std::u16string(1, c));
        }
    }
    return out;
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
        const int32_t op = s.Small(17);
        // EDITFUZZ_TRACE=1 follows a failing input step by step on stderr.
        if (std::getenv("EDITFUZZ_TRACE")) {
            std::fprintf(stderr, "case %d at byte %zu: [%s] selection %d %+d, undo %d of %d\n",
                op, s.at, Shown(m->Text()).c_str(), m->SelStart(), m->SelLength(),
                m->UndoLevel(), m->UndoCount());
            for (int32_t i = 0; i < m->UndoCount(); ++i)
                std::fprintf(stderr, "  undo %d: %d..%d%s [%s]\n", i, m->UndoRecordAt(i).start,
                    m->UndoRecordAt(i).stop, m->UndoRecordAt(i).chained ? " chained" : "",
                    Shown(m->UndoRecordAt(i).text).c_str());
        }
        switch (op) {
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
        case 12:
        case 13: {
            static const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END,
                VK_PRIOR, VK_NEXT, VK_BACK, VK_DELETE, VK_INSERT, VK_TAB};
            const uint16_t vk = keys[s.Small(12)];
            const uint8_t mods = s.Byte();
            TShiftState shift = 0;
            if (mods & 1) shift |= ssShift;
            if (mods & 2) shift |= ssCtrl;
            SetCurrentModifierState(shift);
            // Alt comes with the key's data; Shift+Alt with an arrow starts a block.
            m->Perform(WM_KEYDOWN, vk, (mods & 4) ? 0x20000000 : 0);
            SetCurrentModifierState(0);
            break;
        }
        case 14: {
            static const char16_t typed[] = {u' ', u'a', u'\r', u'\t', u'\x02', u'가'};
            m->Perform(WM_CHAR, typed[s.Small(6)], 0);
            break;
        }
        case 15: {
            static const TSpanMemoOption options[] = {pmoBackIndent, pmoAutoIndent,
                pmoDiscardTrailingSpaces, pmoKeepColumnPos, pmoBlockSelection, pmoNoFineScroll,
                pmoPutExtraSpaces, pmoWrapCaret};
            constexpr int kOptions = sizeof options / sizeof options[0];
            const uint8_t pick = s.Byte();
            if (pick < kOptions * 28)
                m->SetOptions(m->Options() ^ OptionBit(options[pick % kOptions]));
            else if (pick < 240)
                m->SetOverwrite(!m->Overwrite());
            else
                m->SetBiDiMode(m->RightToLeft() ? sbdLeftToRight : sbdRightToLeft);
            break;
        }
        case 16: {
            // The pointer: a press, moves and a release anywhere, the margin included, with
            // edits between them from the other cases.
            static const uint32_t kinds[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
            const uint32_t kind = kinds[s.Small(3)];
            const int x = s.Small(120) - 10, y = s.Small(140) - 20;
            SetCurrentModifierState(s.Small(4) == 0 ? TShiftState(ssAlt) : TShiftState(0));
            m->Perform(kind, kind == WM_LBUTTONUP ? WPARAM{0} : WPARAM{MK_LBUTTON},
                static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | (static_cast<uint16_t>(x))));
            SetCurrentModifierState(0);
            break;
        }
        case 11:
            switch (s.Small(8)) {
            case 0:
                m->SetUpdateMode(static_cast<TUpdateMode>(s.Small(3)));
                break;
            case 1:
                m->SetScrollBars(static_cast<TScrollStyle>(s.Small(4)));
                break;
            case 2:
            case 3: {
                // Line, page, thumb and end codes, the thumb anywhere.
                const WPARAM code = s.Small(9), thumb = s.Byte() * 4;
                m->Perform(s.Small(2) ? WM_VSCROLL : WM_HSCROLL, code | (thumb << 16), 0);
                break;
            }
            case 4: {
                const int16_t delta = static_cast<int16_t>((s.Small(9) - 4) * 60);
                m->Perform(
                    WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16, 0);
                break;
            }
            case 5:
                m->Font().SetHeight(-(8 + s.Small(16)));
                break;
            case 6: {
                const int x = s.Small(120) - 10, y = s.Small(140) - 20;
                m->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON,
                    static_cast<LPARAM>(
                        (static_cast<uint32_t>(y) << 16) | (static_cast<uint16_t>(x))));
                break;
            }
            default:
                // The loop until what is queued is done: slices, the bars, painting.
                EventLoop::Main().ProcessPending();
                break;
            }
            break;
        default: {
            const int32_t a = s.Small(len + 1), l = s.Small(9), c1 = s.Small(6), c2 = s.Small(6);
            const bool empty = s.Small(2);
            m->SetSelStart(a);
            m->SetSelLength(l);
            m->SetBlockSelection(c1, c2);
            m->InsertTextAt(empty ? u"" : u"z");
            break;
        }
        }
        EventLoop::Main().RunOnce(0);
        Require(m->CheckInvariants());
        Require(m->CheckKeyRuns());
    }
    m->FormatRange(0, m->ParagraphCount() - 1, false);
    Require(m->CheckInvariants());
    return 0;
}
