// Loads arbitrary bytes as a formatted snapshot (first byte even) or as text (odd), then
// edits, formats and round-trips the result. Any load either succeeds or leaves an
// empty memo; every invariant holds afterwards.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "memo/fuzz/FuzzMemo.h"
#include "platform/core/Streams.h"
#include "platform/ui/Forms.h"

namespace {
void Require(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    auto memo = MakeFuzzMemo(120);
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
    auto other = MakeFuzzMemo(120);
    other->LoadSnapshot(saved, false);
    Require(other->Text() == memo->Text());
    Require(other->CheckInvariants().empty());
    return 0;
}
