#pragma once
// A position in a memo's text that finds, lazily and incrementally, its paragraph,
// display line, column, format run and style. Invariant: whatever is known agrees with
// the offset; an unknown value is kUnknown (paragraph index -1). Offsets from a
// paragraph's start to start + length + 1 (the two characters of its break) belong to it.

#include <cstdint>
#include <functional>

#include "memo/ParagraphStore.h"
#include "platform/ui/Component.h"

class TSpanMemoU;

class TSpanNavigatorU : public TObject {
public:
    static constexpr int32_t kUnknown = INT32_MAX;

    // A memo (or nullptr); registers with it so that its edits reset this cache.
    explicit TSpanNavigatorU(TObject* memo);
    ~TSpanNavigatorU() override;

    TSpanMemoU* Memo() const { return memo_; }
    void Detach();  // the memo goes away; the navigator stays usable on nothing

    int32_t Offset() const { return offset_; }
    void SetOffset(int32_t offset);
    void Assign(const TSpanNavigatorU& other);
    void Invalidate();

    int32_t ParagraphIndex();
    TParagraph* Paragraph();
    int32_t OffsetInParagraph();
    int32_t RunIndex();
    int32_t LineInParagraph();
    int32_t Line();
    int32_t Column();
    int32_t SetColumn(int32_t column);
    // Moves to the start of display line n (clamped to the last line).
    const TLineRecord* GoToLine(int32_t n);
    char16_t CharAt();
    const TFormatRun& CurrentRun();
    TStyleByte StyleAt();
    void SkipRunsHere();
    bool NextRun(int32_t limit);
    bool PrevRun(int32_t limit);
    void InsertRun(const TFormatRun& run);
    // The run at the run index must begin here; otherwise ESpanMemoError "Internal SpanMemo error".
    void DeleteRun();
    TLinesList& LinesView() { return lines_; }
    // Cached values as they stand (for invariant checks).
    int32_t CachedParagraphIndex() const { return paraIndex_; }

    std::function<void(TSpanNavigatorU*)> OnDestroy;

private:
    void FindParagraph();
    TSpanMemoU* memo_ = nullptr;
    int32_t offset_ = 0;
    TParagraph* para_ = nullptr;
    int32_t paraIndex_ = -1;
    int32_t inPara_ = kUnknown;
    int32_t run_ = kUnknown;
    int32_t line_ = kUnknown;
    TLinesList lines_;
};
