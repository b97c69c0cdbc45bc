// Loads arbitrary bytes as a formatted snapshot (first byte even) or as text (odd), then
// edits, formats and round-trips the result. Any load either succeeds or leaves an
// empty memo; every invariant holds afterwards.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "memo/SpanMemo.h"
#include "platform/backend/Headless.h"
#include "platform/core/Streams.h"
#include "platform/ui/Forms.h"

namespace {
void Require(bool ok)
{
    if (!ok) std::abort();
}

std::unique_ptr<TSpanMemoU> MakeMemo()
{
    auto m = std::make_unique<TSpanMemoU>(nullptr);
    m->SetMeasurer(std::make_unique<TFixedWidthMeasurer>(7, 16));
    m->SetBounds(0, 0, 120, 100);
    m->StartStopKeys().Add(u"\x03\x03\x03", u"\x04\x04\x04", false, 0, -1, 0, 1, kStyleBold, 0);
    m->StartStopKeys().Add(u"\x03\x03\x04", u"\x04\x04\x04", true, 0, -1, 0, 2, kStyleItalic, 0);
    m->Keywords().Add(u"go", kKeySeparators, kStyleBold, 3, 0, -1, 0);
    return m;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        UseHeadlessBackend();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    auto memo = MakeMemo();
    TCustomMemoryStream in(data + 1, static_cast<int64_t>(size - 1));
    bool snapshot = (data[0] & 1) == 0;
    try {
        if (snapshot)
            memo->LoadSnapshot(in, (data[0] & 2) != 0);
        else
            memo->LoadFromStream(in);
    } catch (const Exception&) {
        Require(memo->TextLength() == 0 && memo->UndoCount() == 0);
    }
    Require(memo->CheckInvariants().empty());

    memo->SetSelStart(memo->TextLength() / 2);
    memo->SetSelLength(3);
    memo->InsertTextAt(u"x\x02\r\n\x03\x03\x03y");
    memo->FormatRange(0, memo->ParagraphCount() - 1, true);
    Require(memo->CheckInvariants().empty());
    memo->Undo();
    Require(memo->CheckInvariants().empty());

    TMemoryStream saved;
    memo->SaveSnapshot(saved);
    saved.SetPosition(0);
    auto other = MakeMemo();
    other->LoadSnapshot(saved, false);
    Require(other->Text() == memo->Text());
    Require(other->CheckInvariants().empty());
    return 0;
}
