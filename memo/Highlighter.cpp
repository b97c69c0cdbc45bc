/*
 * On destruction, detaches each listed memo by walking a copy of the list; the three passes do
 * nothing and report no match.
 */
#include "memo/Highlighter.h"

#include "memo/SpanMemo.h"

TSpanHighlighterU::~TSpanHighlighterU()
{
    auto memos = memos_;
    for (auto* m : memos) m->SetHighlighter(nullptr);
}

void TSpanHighlighterU::KeywordPass(TSpanMemoU*, int32_t, int32_t, int) { }

bool TSpanHighlighterU::StartPass(TSpanMemoU*, int32_t, int32_t) { return false; }

bool TSpanHighlighterU::StopPass(TSpanMemoU*, int32_t, int32_t) { return false; }
