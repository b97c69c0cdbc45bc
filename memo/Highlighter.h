#pragma once
// A component that memos may consult while matching keys: its three passes do nothing
// here and report no match; descendants add their own matching.

#include <cstdint>
#include <vector>

#include "platform/ui/Component.h"

class TSpanMemoU;

class TSpanHighlighterU : public TComponent {
public:
    explicit TSpanHighlighterU(TComponent* owner) : TComponent(owner) { }
    ~TSpanHighlighterU() override;
    // Called before keywords are applied to paragraphs first..last.
    virtual void KeywordPass(TSpanMemoU* memo, int32_t first, int32_t last, int keywordCount);
    // Asked after the start/stop keys at a position; true reports a match.
    virtual bool StartPass(TSpanMemoU* memo, int32_t paragraph, int32_t position);
    // Asked to close a span whose key is not one of the memo's keys; true ends it.
    virtual bool StopPass(TSpanMemoU* memo, int32_t paragraph, int32_t position);
    const std::vector<TSpanMemoU*>& Memos() const { return memos_; }

private:
    friend class TSpanMemoU;
    std::vector<TSpanMemoU*> memos_;
};
