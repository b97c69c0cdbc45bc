// Loads arbitrary bytes as a formatted snapshot (first byte even) or as text (odd), then
// edits, formats and round-trips the result. Any load either succeeds or leaves an
// empty memo; every invariant holds afterwards. The first byte also picks the memo the
// load meets: bit 1 lays a snapshot out anew, bit 2 turns word wrap off, bit 3 shows both
// scroll bars, bit 4 changes word wrap after the load. The loop runs after each step, so
// that the loaded lines are painted and the bars and background slices settle.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "memo/fuzz/FuzzMemo.h"
#include "platform/core/Streams.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

namespace {
void Require(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::abort();
}

// Every invariant, after the loop has run what the step queued.
void Settled(TSpanMemoU& memo, const char* step)
{
    std::string fault = memo.CheckInvariants();
    if (fault.empty()) {
        EventLoop::Main().ProcessPending();
        fault = memo.CheckInvariants();
    }
    if (!fault.empty()) std::fprintf(stderr, "invariant after %s: %s\n", step, fault.c_str());
    Require(fault.empty(), step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    auto memo = MakeFuzzMemo(120);
    if (mode & 4) memo->SetWordWrap(false);
    if (mode & 8) memo->SetScrollBars(ssBoth);
    EventLoop::Main().ProcessPending();
    TCustomMemoryStream in(data + 1, static_cast<int64_t>(size - 1));
    bool snapshot = (mode & 1) == 0;
    try {
        if (snapshot)
            memo->LoadSnapshot(in, (mode & 2) != 0);
        else
            memo->LoadFromStream(in);
    } catch (const Exception&) {
        Require(memo->TextLength() == 0 && memo->UndoCount() == 0,
            "a failed load leaves an empty memo");
    }
    Settled(*memo, "the load");
    if (mode & 16) {
        memo->SetWordWrap(!memo->WordWrap());
        Settled(*memo, "the wrap change");
    }

    memo->SetSelStart(memo->TextLength() / 2);
    memo->SetSelLength(3);
    memo->InsertTextAt(u"x\x02\r\n\x03\x03\x03y");
    memo->FormatRange(0, memo->ParagraphCount() - 1, true);
    Settled(*memo, "the insert");
    memo->Undo();
    Settled(*memo, "the undo");

    TMemoryStream saved;
    memo->SaveSnapshot(saved);
    saved.SetPosition(0);
    auto other = MakeFuzzMemo(120);
    other->LoadSnapshot(saved, false);
    Require(other->Text() == memo->Text(), "the snapshot keeps the text");
    Settled(*other, "the round trip");
    return 0;
}
