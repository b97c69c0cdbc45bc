/*
 * The memo control keeps paragraph records in paras_ and two partitionings beside them: offsets_,
 * whose sizes are each paragraph's length plus its two break characters, and lineStore_, whose
 * sizes are display line counts per paragraph. The text-access methods convert between absolute
 * offsets, display lines and paragraphs through these. Navigators register by pointer; replacing
 * the text resets their caches and moves them to offset 0, and destroying the memo detaches them.
 * Property setters return early when the value is unchanged, then reformat, reload the text
 * through a memory-stream round trip, or just repaint. Messages go through Dispatch, and WndProc
 * first calls the registered listeners.
 */
#include "memo/SpanMemo.h"

#include <algorithm>

#include "platform/ui/Caret.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollBars.h"

TSpanMemoU::TSpanMemoU(TComponent* owner) : TCustomControl(owner)
{
    options_ = OptionBit(pmoWrapCaret) | OptionBit(pmoInsertKeyActive) |
        OptionBit(pmoWideOverwriteCaret) | OptionBit(pmoAutoScrollBars) |
        OptionBit(pmoBlockSelection);
    SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks | csFramed);
    SetBounds(Left(), Top(), 100, 60);
    SetCursor(crIBeam);
    SetTabStop(true);
    // The scratch navigator is registered before ResetToEmpty, so it is among the navigators that
    // ResetToEmpty moves to offset 0.
    scratch_ = std::make_unique<TSpanNavigatorU>(this);
    ResetToEmpty();
    linesView_ = std::make_unique<TSpanLinesStrings>(this);
    paraView_ = std::make_unique<TSpanParaStrings>(this);
    UseFontMeasurer();
    altFont_.OnChange = [this] {
        // The measurer is rebuilt only while the font-based measurer is in use; one set through
        // SetMeasurer is left as it is.
        if (fontMeasurer_) measurer_ = std::make_unique<TFontMeasurer>(Font(), altFont_);
        Reformat();
    };
    keys_.OnChange = [this] { ReApplyKeys(); };
    keywords_.OnChange = [this] { ReApplyKeys(); };
    endOfTextMark_.SetColor(clRed);
    specUnderline_.SetColor(clRed);
}

void TSpanMemoU::FreeParagraphs()
{
    ResetToEmpty();
    Invalidate();
    UpdateCaret(false);
}

void TSpanMemoU::SetBorderStyle(TBorderStyle v)
{
    if (v == borderStyle_) return;
    borderStyle_ = v;
    if (HandleAllocated()) RecreateWnd();
}

void TSpanMemoU::SetScrollBars(TScrollStyle v)
{
    if (v == scrollBars_) return;
    scrollBars_ = v;
    if (!HandleAllocated()) return;
    RecreateWnd();
    // As a new window: the view at its origin and both bars set for the text.
    ViewToOrigin();
    UpdateCaret(false);
}

void TSpanMemoU::SetJustified(bool v)
{
    if (v == justified_) return;
    ScrollToX(0);
    justified_ = v;
    if (!HandleAllocated()) return;
    UpdateCaret(false);
    Invalidate();
}

void TSpanMemoU::SetLineHeight(int32_t v)
{
    // Negative heights become 0, and 0 makes LineHeight fall back to the display's line height.
    v = std::max(v, 0);
    if (v == lineHeight_) return;
    lineHeight_ = v;
    FontChanged(false);
}

int32_t TSpanMemoU::LineHeight() const
{
    if (lineHeight_ > 0) return lineHeight_;
    // At design time a zero setting reports 0 instead of measuring.
    return (ComponentState() & csDesigning) ? 0 : DisplayLineHeight();
}

void TSpanMemoU::FontChanged(bool reformat)
{
    if (fontMeasurer_) measurer_ = std::make_unique<TFontMeasurer>(Font(), altFont_);
    chunk_ = ChunkLimit(measurer_ ? measurer_->MaxCharWidth() : 4);
    if (reformat) ResetFormatting();
    ViewToOrigin();
    if (!HandleAllocated()) return;
    Invalidate();
    FireEvent(OnVScroll, this);
    UpdateCaret(true);
}

void TSpanMemoU::SetBiDiMode(TSpanBiDiMode v)
{
    if (v == bidiMode_) return;
    bidiMode_ = v;
    Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TSpanMemoU::SetCaretWidth(int32_t v)
{
    if (v == caretWidth_) return;
    caretWidth_ = v;
    // The caret is only redrawn when it can be shown: with a handle, with focus, and when not
    // display-only.
    if (HandleAllocated() && Focused() && !displayOnly_) UpdateCaret(true);
}

void TSpanMemoU::SetOverwrite(bool v)
{
    if (v == overwrite_) return;
    overwrite_ = v;
    if (HandleAllocated() && Focused() && !displayOnly_) UpdateCaret(true);
}

void TSpanMemoU::SetDisplayOnly(bool v)
{
    if (v == displayOnly_) return;
    displayOnly_ = v;
    if (!HandleAllocated() || !Focused()) return;
    // Turning display-only on removes a visible caret; turning it off clears the flag so that
    // UpdateCaret creates the caret afresh.
    if (v && view_.caretShown) {
        DestroyCaret();
        view_.caretShown = false;
    } else if (!v) {
        view_.caretShown = false;
        UpdateCaret(true);
    }
}

void TSpanMemoU::SetHideSelection(bool v)
{
    if (v == hideSelection_) return;
    hideSelection_ = v;
    // A hidden selection only shows a difference while the control is unfocused.
    if (HandleAllocated() && !Focused()) Invalidate();
}

void TSpanMemoU::SetShowEndParSelected(bool v)
{
    if (v == showEndParSelected_) return;
    showEndParSelected_ = v;
    Invalidate();
}

void TSpanMemoU::SetSelBackColor(TColor c)
{
    if (c == selBackColor_) return;
    selBackColor_ = c;
    if (HandleAllocated()) Invalidate();
}

void TSpanMemoU::SetSelTextColor(TColor c)
{
    if (c == selTextColor_) return;
    selTextColor_ = c;
    if (HandleAllocated()) Invalidate();
}

TSpanMemoU::~TSpanMemoU()
{
    // Pending slices go with the window handle; navigators that outlive us detach.
    SetHighlighter(nullptr);
    // The scratch navigator's destructor removes it from navigators_, so it is not detached a
    // second time below.
    scratch_.reset();
    auto navs = navigators_;
    // Clearing each navigator's memo link means its later destructor does not call back into this
    // memo.
    for (auto* n : navs) n->Detach();
    navigators_.clear();
}

void TSpanMemoU::ResetToEmpty()
{
    paras_.Clear();
    TParagraph p;
    // The single empty paragraph gets its own start format, keeping the rule that startFormat is
    // never null.
    p.startFormat = std::make_shared<TFormatRun>();
    p.ResetLines();
    paras_.Add(std::move(p));
    offsets_.Reset();
    // The empty paragraph still has its two break characters and one display line.
    offsets_.AddToSize(0, 2);
    lineStore_.Reset();
    lineStore_.AddToSize(0, 1);
    ForgetReplacedText();
    // Last: the bars are set for the empty text, not for what it replaced.
    ViewToOrigin();
}

void TSpanMemoU::ForgetReplacedText()
{
    ClearUndo();
    ResetSelectionState();
    ClearChangedRange();
    lastParsed_ = -1;
    formattedPrefix_ = 0;
    matchHint_ = MatchHint{};
    DropUpperCopy();
    reusePara_ = -1;
    bgNext_ = 0;
    bgLast_ = -1;
    widest_ = 0;
    widestPara_ = -1;
    ResetNavigatorCaches();
    // ResetNavigatorCaches has already dropped the caches; every navigator is then moved to the
    // start of the new text.
    for (auto* n : navigators_) n->SetOffset(0);
}

void TSpanMemoU::ResetSelectionState()
{
    selStart_ = selEnd_ = selLength_ = 0;
    blockActive_ = false;
    extraColumns_ = 0;
    view_.rememberedX = kNoRememberedX;
    // A new text: nothing the pointer held refers to it.
    view_.hover = view_.mouseDownOffset = view_.dragAnchor = view_.wordStart = view_.wordEnd = 0;
    // Unlike the other pointer fields, this one is reset to -1, not 0.
    view_.marginAnchor = -1;
}

// ---------------------------------------------------------------- text access

int32_t TSpanMemoU::ParagraphOffset(int32_t i) const
{
    // Out-of-range indexes clamp: a negative index gives 0 and an index past the end gives the
    // total length.
    if (i < 0) return 0;
    if (i >= ParagraphCount()) return TextLength();
    return offsets_.Start(i);
}

int32_t TSpanMemoU::ParagraphFirstLine(int32_t i) const
{
    // ParagraphCount() itself is allowed, giving the total display line count.
    return lineStore_.Start(std::clamp(i, 0, ParagraphCount()));
}

int32_t TSpanMemoU::ParagraphOfOffset(int32_t offset) const
{
    if (offset <= 0) return 0;
    return offsets_.PartitionOf(offset);
}

int32_t TSpanMemoU::ParagraphOfLine(int32_t line) const
{
    if (line <= 0) return 0;
    return lineStore_.PartitionOf(line);
}

int32_t TSpanMemoU::NormalizeOffset(int32_t offset) const
{
    offset = std::clamp(offset, 0, TextLength());
    int32_t p = ParagraphOfOffset(offset);
    int32_t start = offsets_.Start(p);
    int32_t len = paras_.Get(p)->Length();
    // Offsets inside a paragraph break are moved back to the paragraph's end: in "ab" starting at
    // 0, offset 3 becomes 2.
    return std::min(offset, start + len);
}

std::u16string TSpanMemoU::GetParagraphText(int32_t i) const
{
    const TParagraph* p = paras_.Get(i);
    return p ? p->text : std::u16string();
}

std::u16string TSpanMemoU::GetTextRange(int32_t start, int32_t stop) const
{
    start = std::max(start, 0);
    stop = std::min(stop, TextLength());
    std::u16string out;
    if (start >= stop) return out;
    int32_t p = ParagraphOfOffset(start);
    int32_t pos = start;
    while (pos < stop && p < ParagraphCount()) {
        const TParagraph* para = paras_.Get(p);
        int32_t base = offsets_.Start(p);
        int32_t in = pos - base;
        int32_t len = para->Length();
        int32_t upto = std::min(stop - base, len);
        // Copies only the part of the range that lies in the stored text.
        if (in < upto) out.append(para->text, in, upto - in);
        // the break: CR at len, LF at len + 1
        if (stop - base > len && in <= len) out.push_back(kCR);
        if (stop - base > len + 1 && in <= len + 1) out.push_back(kLF);
        // The next paragraph begins after the two break characters.
        pos = base + len + 2;
        ++p;
    }
    return out;
}

char16_t TSpanMemoU::CharAt(int32_t offset) const
{
    // Offsets outside 0 to TextLength() - 1 give 0.
    if (offset < 0 || offset >= TextLength()) return 0;
    int32_t p = ParagraphOfOffset(offset);
    const TParagraph* para = paras_.Get(p);
    int32_t in = offset - offsets_.Start(p);
    if (in < para->Length()) return para->text[in];
    return in == para->Length() ? kCR : kLF;
}

const TLineRecord* TSpanMemoU::LineRecord(int32_t line)
{
    if (line < 0) return nullptr;
    FormatUpToLine(line);
    // LineCount() is checked only after FormatUpToLine has run, since formatting can change it.
    if (line >= LineCount()) return nullptr;
    int32_t p = ParagraphOfLine(line);
    TParagraph* para = paras_.Get(p);
    int32_t k = line - lineStore_.Start(p);
    if (k < 0 || k >= para->LineCount()) return nullptr;
    // The pointer goes into the paragraph's line vector and stops being valid once those lines are
    // resized.
    return &para->lines[k];
}

std::u16string TSpanMemoU::GetLineText(int32_t line)
{
    const TLineRecord* r = LineRecord(line);
    if (!r) return {};
    const TParagraph* para = paras_.Get(ParagraphOfLine(line));
    return para->text.substr(r->start, r->stop - r->start);
}

// ---------------------------------------------------------------- navigators

void TSpanMemoU::AttachNavigator(TSpanNavigatorU* nav)
{
    // A navigator that is already registered is not added again.
    if (std::find(navigators_.begin(), navigators_.end(), nav) == navigators_.end())
        navigators_.push_back(nav);
}

void TSpanMemoU::DetachNavigator(TSpanNavigatorU* nav)
{
    navigators_.erase(std::remove(navigators_.begin(), navigators_.end(), nav), navigators_.end());
}

void TSpanMemoU::ResetNavigatorCaches()
{
    for (auto* n : navigators_) {
        n->Invalidate();
        // Besides dropping caches, offsets past the new end are pulled back to it.
        if (n->Offset() > TextLength()) n->SetOffset(TextLength());
    }
}

void TSpanMemoU::ForgetNavigatorsIn(int32_t i)
{
    // Navigators whose cached index is -1 (unknown) or another paragraph keep their caches.
    for (auto* n : navigators_)
        if (n->CachedParagraphIndex() == i) n->Invalidate();
}

// ---------------------------------------------------------------- properties

void TSpanMemoU::SetWordWrap(bool v)
{
    if (v == wordWrap_) return;
    wordWrap_ = v;
    ResetFormatting();
    UpdateHScrollBar();
    ScrollInView();
}

void TSpanMemoU::SetStaticFormat(bool v)
{
    if (v == staticFormat_) return;
    TMemoryStream ms;
    // The text is saved under the current mode and loaded again under the new one; stripCodePairs_
    // keeps its value across the load.
    SaveToStream(ms);
    staticFormat_ = v;
    ms.SetPosition(0);
    bool keep = stripCodePairs_;
    LoadFromStream(ms);
    stripCodePairs_ = keep;
}

void TSpanMemoU::SetTabStops(int32_t v)
{
    v = std::max(v, 1);
    if (v == tabStops_) return;
    tabStops_ = v;
    Reformat();
}

void TSpanMemoU::SetLeftMargin(int32_t v)
{
    if (v == leftMargin_) return;
    leftMargin_ = v;
    Reformat();
}

void TSpanMemoU::SetRightMargin(int32_t v)
{
    if (v == rightMargin_) return;
    rightMargin_ = v;
    Reformat();
}

void TSpanMemoU::SetAlignment(TAlignment v)
{
    if (v == alignment_) return;
    ScrollToX(0);
    alignment_ = v;
    // Without word wrap a centred or right-aligned line breaks at the client width.
    if (!wordWrap_) {
        Reformat();
    } else if (HandleAllocated()) {
        UpdateCaret(false);
        Invalidate();
    }
}

void TSpanMemoU::Reformat()
{
    if (HandleAllocated())
        RefreshAll();
    else
        ResetFormatting();
}

void TSpanMemoU::SetUpdateMode(TUpdateMode v)
{
    if (v == updateMode_) return;
    updateMode_ = v;
    if (!HandleAllocated()) return;
    // Switching to immediate formats the pending background range at once; switching to background
    // starts posting slices.
    if (v == umImmediate && bgLast_ >= 0)
        FormatRange(bgNext_, bgLast_, false);
    else if (v == umBackground)
        PostSlice();
}

void TSpanMemoU::SetOptions(TSpanMemoOptions v)
{
    if (v == options_) return;
    // True only when the option goes from off to on.
    bool discardOn = (v & OptionBit(pmoDiscardTrailingSpaces)) &&
        !(options_ & OptionBit(pmoDiscardTrailingSpaces));
    const TSpanMemoOptions changed = options_ ^ v;
    options_ = v;
    if ((changed & (OptionBit(pmoWindowsSelColors) | OptionBit(pmoFullLineSelect))) &&
        selLength_ != 0 && HandleAllocated())
        InvalidateOffsets(selStart_, selEnd_);
    // Reloading the saved text applies the new option to it; the modified flag keeps the value it
    // had before the reload.
    if (discardOn) {
        bool modified = modified_;
        TMemoryStream ms;
        SaveToStream(ms);
        ms.SetPosition(0);
        LoadFromStream(ms);
        modified_ = modified;
    }
}

void TSpanMemoU::SetSeparators(std::u16string_view text)
{
    TSeparators s;
    s.SetText(text);
    if (s == separators_) return;
    separators_ = s;
    // The keys are unprepared because the separators they were prepared with have changed.
    keys_.Unprepare();
    ReApplyKeys();
}

void TSpanMemoU::SetApplyKeyWords(bool v)
{
    if (v == applyKeyWords_) return;
    applyKeyWords_ = v;
    ReApplyKeys();
}

void TSpanMemoU::SetApplyStartStopKeys(bool v)
{
    if (v == applyStartStop_) return;
    applyStartStop_ = v;
    ReApplyKeys();
}

void TSpanMemoU::SetUpperCaseType(TsmUpperCase v)
{
    if (v == upperCase_) return;
    upperCase_ = v;
    DropUpperCopy();
    // The change handlers are detached while both lists change, so ReApplyKeys runs once, at the
    // end, instead of once per list.
    keys_.OnChange = nullptr;
    keywords_.OnChange = nullptr;
    keys_.SetUpperCaseType(v);
    keywords_.SetUpperCaseType(v);
    keys_.OnChange = [this] { ReApplyKeys(); };
    keywords_.OnChange = [this] { ReApplyKeys(); };
    ReApplyKeys();
}

void TSpanMemoU::SetHighlighter(TSpanHighlighterU* h)
{
    if (h == highlighter_) return;
    // The highlighter's memos_ list is kept in step with the link, in both directions.
    if (highlighter_) std::erase(highlighter_->memos_, this);
    highlighter_ = h;
    if (h) h->memos_.push_back(this);
    if (ComponentState() & (csDesigning | csLoading)) ReApplyKeys();
}

void TSpanMemoU::SetHighlightColor(TColor c)
{
    if (c == highlightColor_) return;
    highlightColor_ = c;
    if (HandleAllocated()) Invalidate();
}

void TSpanMemoU::SetHighlightBackgnd(TColor c)
{
    if (c == highlightBackgnd_) return;
    highlightBackgnd_ = c;
    Invalidate();
}

void TSpanMemoU::SetMeasurer(std::unique_ptr<TTextMeasurer> measurer)
{
    measurer_ = std::move(measurer);
    // The flag is cleared so that later font changes do not replace this measurer.
    fontMeasurer_ = false;
    ResetFormatting();
}

void TSpanMemoU::UseFontMeasurer()
{
    measurer_ = std::make_unique<TFontMeasurer>(Font(), altFont_);
    fontMeasurer_ = true;
    ResetFormatting();
}

void TSpanMemoU::BoundsChanged(bool moved, bool sized)
{
    TCustomControl::BoundsChanged(moved, sized);
    if (!sized) return;
    // Only wrapped text, or text that is not left-justified, depends on the width.
    const bool rewrap = wordWrap_ || alignment_ != taLeftJustify;
    if (rewrap) ResetFormatting();
    if (!HandleAllocated()) return;
    // The bars page through the new size; the text is already laid out anew for it.
    if (rewrap) view_.layoutWidth = ClientWidth();
    UpdateVScrollBar();
    UpdateHScrollBar();
}

// ---------------------------------------------------------------- messages

void TSpanMemoU::Dispatch(TMessage& m)
{
    // DispatchView gets the first chance at every message; the cases below see only what it
    // declines.
    if (DispatchView(m)) return;
    switch (m.Msg) {
    case WM_SPANMEMO_SLICE:
        BackgroundSlice(m.WParam != 0);
        return;
    case WM_COPY:
        CopyToClipboard();
        return;
    case WM_CUT:
        CutToClipboard();
        return;
    case WM_PASTE:
        PasteFromClipboard();
        return;
    case WM_UNDO:
        Undo();
        return;
    case CM_BIDIMODECHANGED:
        TCustomControl::Dispatch(m);
        Invalidate();
        UpdateCaret(false);
        return;
    case CM_FONTCHANGED:
        TCustomControl::Dispatch(m);
        FontChanged(true);
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}

void TSpanMemoU::Loaded()
{
    TCustomControl::Loaded();
    // Whatever the loading did is not left to undo; keys are applied to every paragraph only when
    // there is something to apply.
    ClearUndo();
    if ((applyKeyWords_ && keywords_.Count() > 0) || (applyStartStop_ && keys_.Count() > 0))
        ApplyKeysUpTo(ParagraphCount() - 1);
}

void TSpanMemoU::WndProc(TMessage& m)
{
    currentMessage_ = m;
    // Empty listener entries are removed before each message.
    std::erase_if(listeners_, [](const TSpanMemoListener& l) { return !l; });
    auto listeners = listeners_;  // a listener may add or empty entries
    for (auto& l : listeners) l(this, kListenerOperation);
    TCustomControl::WndProc(m);
}

void TSpanMemoU::Change()
{
    // The listener message is sent only while a listener is registered; OnChange fires either way.
    if (!listeners_.empty()) Perform(CM_TEXTCHANGED, 0, 0);
    FireEvent(OnChange, this);
}
