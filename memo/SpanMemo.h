#pragma once
// TSpanMemoU: the rich text memo's control and data model. Text is UTF-16 paragraphs
// (ParagraphStore.h) with in-text style codes and key-made format runs (Keys.h), broken
// into display lines by the layout (Layout.cpp) behind a text measurer. Every change of
// text goes through InsertTextAt, which keeps undo, key spans, line bookkeeping and
// events in step. Offsets count a paragraph break as two characters (CR LF).
// Invariant (CheckInvariants): the offset store holds one partition of length + 2 per
// paragraph and the line store one of line count per paragraph; TextLength + 2 and
// LineCount are their totals; selection, navigators and the formatting ranges lie
// inside the text; undo records lie inside the text they apply to.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memo/Highlighter.h"
#include "memo/Keys.h"
#include "memo/Navigator.h"
#include "memo/ParagraphStore.h"
#include "memo/Partitioning.h"
#include "memo/SpanMemoStrings.h"
#include "memo/SpanMemoView.h"
#include "memo/TextMeasurer.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Picture.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"

KESTRUN_DECLARE_EXCEPTION(ESpanMemoError, Exception);

enum TUpdateMode : uint8_t { umImmediate, umOnNeed, umBackground };
// Reading order: right to left mirrors each line (chunks reversed, drawn ending at the pen,
// positions measured from the right) and swaps Left and Right.
enum TSpanBiDiMode : uint8_t {
    sbdLeftToRight,
    sbdRightToLeft,
    sbdRightToLeftNoAlign,
    sbdRightToLeftReadingOnly
};
enum TSpanLineBreak : uint8_t { pbCRLF, pbLFCR, pbCR, pbLF };
enum TSpanMemoOption : uint16_t {
    pmoKeepColumnPos,
    pmoPutExtraSpaces,
    pmoWrapCaret,
    pmoInsertKeyActive,
    pmoWideOverwriteCaret,
    pmoLargeWordSelect,
    pmoAutoScrollBars,
    pmoNoDragnDrop,
    pmoAutoIndent,
    pmoBackIndent,
    pmoWindowsSelColors,
    pmoFullLineSelect,
    pmoDiscardTrailingSpaces,
    pmoNoFineScroll,
    pmoNoLineSelection,
    pmoBlockSelection,
};
using TSpanMemoOptions = uint16_t;
constexpr TSpanMemoOptions OptionBit(TSpanMemoOption o) { return static_cast<uint16_t>(1u << o); }

// The memo's own window messages.
enum : uint32_t { WM_SPANMEMO_SLICE = WM_USER + 1 };

constexpr int kSliceBudgetMs = 25;
constexpr int kProgressIntervalMs = 300;
constexpr int32_t kMaxUndoLevel = 134217727;
inline constexpr const char* kSpanMemoVersion = "1.0";

using TsmuBeforeChangeEvent = std::function<void(TObject* sender, std::u16string& text)>;
using TParseEvent = std::function<void(TObject* sender, int32_t start, int32_t stop)>;
// A listener sees every message the memo's window procedure receives (operation 64).
using TSpanMemoListener = std::function<void(TSpanMemoU* memo, int operation)>;
constexpr int kListenerOperation = 64;
using TContextEvent =
    std::function<void(TObject* sender, int16_t context, int32_t start, int32_t stop)>;

// Whether a change leaves every paragraph within kMaxParagraphLength and the offsets
// (text length + 2) within INT32_MAX.
constexpr bool FitsTextLimits(int64_t longestParagraph, int64_t newTextLength)
{
    return longestParagraph <= kMaxParagraphLength && newTextLength + 2 <= INT32_MAX;
}

// One undoable step: the text [start, stop) replaced `text`.
struct TUndoRecord {
    int32_t start = 0;
    int32_t stop = 0;
    bool chained = false;
    std::u16string text;
    int64_t Space() const { return static_cast<int64_t>(text.size()) + 13; }
};

class TSpanMemoU : public TCustomControl {
public:
    explicit TSpanMemoU(TComponent* owner);
    ~TSpanMemoU() override;

    // ---- the text
    int32_t TextLength() const { return offsets_.Total() - 2; }
    int32_t LineCount() const { return lineStore_.Total(); }
    int32_t ParagraphCount() const { return paras_.Count(); }
    const TParagraph* Paragraph(int32_t i) const { return paras_.Get(i); }
    TParagraph* ParagraphRecord(int32_t i) { return paras_.Get(i); }
    int32_t ParagraphOffset(int32_t i) const;
    int32_t ParagraphFirstLine(int32_t i) const;
    int32_t ParagraphOfOffset(int32_t offset) const;
    int32_t ParagraphOfLine(int32_t line) const;
    std::u16string GetParagraphText(int32_t i) const;
    void SetParagraphText(int32_t i, std::u16string_view text);
    // Display line i (formatting as far as needed); empty outside the lines.
    std::u16string GetLineText(int32_t line);
    // [max(start, 0), min(stop, TextLength)) with breaks as CR LF.
    std::u16string GetTextRange(int32_t start, int32_t stop) const;
    std::u16string Text() const { return GetTextRange(0, TextLength()); }
    // 13 at a paragraph's end, 10 one past it, 0 outside the text.
    char16_t CharAt(int32_t offset) const;
    // Display line i's record, formatting as needed; nullptr outside.
    const TLineRecord* LineRecord(int32_t line);

    // ---- editing
    // Replaces the selection by text (empty: deletes it). The core of all editing.
    virtual void InsertTextAt(std::u16string_view text);
    void SetSelText(std::u16string_view text);
    void ClearSelection() { SetSelText(u""); }
    void SetTextBuf(std::u16string_view text);
    void Clear() { SetTextBuf(u""); }
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }
    void Undo();
    void Redo();
    void ClearUndo();
    int32_t UndoLevel() const { return undoLevel_; }
    int32_t UndoCount() const { return static_cast<int32_t>(undo_.size()); }
    int64_t UndoSpace() const { return undoSpace_; }
    const TUndoRecord& UndoRecordAt(int32_t i) const { return undo_.at(i); }
    int32_t UndoMaxLevel() const { return undoMaxLevel_; }
    void SetUndoMaxLevel(int32_t value);
    int32_t UndoMaxSpace() const { return undoMaxSpace_; }
    void SetUndoMaxSpace(int32_t value);

    // ---- selection
    int32_t SelStart() const { return selStart_; }
    int32_t SelEnd() const { return selEnd_; }
    // Signed: > 0 when the caret is at the start, < 0 when it is at the end.
    int32_t SelLength() const { return selLength_; }
    int32_t CaretOffset() const { return selLength_ > 0 ? selStart_ : selEnd_; }
    void SetSelStart(int32_t offset);
    void SetSelLength(int32_t n);
    void SelectAll();
    std::u16string SelText() const { return GetTextRange(selStart_, selEnd_); }
    // Copies at most size - 1 selected characters and a zero; returns the count.
    int GetSelTextBuf(char16_t* buffer, int size) const;
    void SetSelLine(int32_t line);
    int32_t GetSelLine();
    void SelectParagraph(int32_t i);
    int32_t GetSelParagraph() const { return ParagraphOfOffset(CaretOffset()); }
    void SetCaretColumn(int32_t column);
    int32_t GetCaretColumn();
    // Block (column) selection between two columns counted in space widths.
    void SetBlockSelection(int32_t leftColumn, int32_t rightColumn);
    bool BlockSelected() const { return blockActive_; }
    std::u16string GetBlockText() const;
    void ToggleStyleCode(char16_t code);
    void SetBold() { ToggleStyleCode(kCodeBold); }
    void SetItalic() { ToggleStyleCode(kCodeItalic); }
    void SetUnderline() { ToggleStyleCode(kCodeUnderline); }
    void SetHighlight() { ToggleStyleCode(kCodeHighlight); }
    void SetAltFontStyle() { ToggleStyleCode(kCodeAltFont); }

    // ---- clipboard
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // ---- streams
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream);
    virtual void SaveSnapshot(TStream& stream);
    virtual void LoadSnapshot(TStream& stream, bool reformat);

    // ---- formatting
    // The measurer of the layout; nullptr keeps every paragraph on one line.
    void SetMeasurer(std::unique_ptr<TTextMeasurer> measurer);
    // Back to measuring with the control's fonts (the default).
    void UseFontMeasurer();
    TTextMeasurer* Measurer() const { return measurer_.get(); }
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int32_t UpdateCount() const { return updateCount_; }
    void ResetFormatting();
    void FormatRange(int32_t first, int32_t last, bool force);
    // Formats paragraphs until display line n exists or all are formatted.
    void FormatUpToLine(int32_t line);
    bool SlicePending() const { return slicePending_; }
    int32_t BackgroundNext() const { return bgNext_; }
    int32_t BackgroundLast() const { return bgLast_; }
    int32_t WidestWidth() const { return widest_; }
    int32_t Progress() const { return progress_; }
    int32_t TopLine() const { return topLine_; }
    void SetTopLine(int32_t line);
    void ScrollInView();
    void ReApplyKeys();
    // Applies start/stop keys to every unparsed paragraph up to n.
    void ApplyKeysUpTo(int32_t n);
    int32_t LastParsed() const { return lastParsed_; }
    // Gives [start, stop) the format (a key run when keyFlag): removes the runs inside,
    // gives paragraphs in between the format as their start format and, for a key run or
    // when a key run was in force at stop, restores that format at stop. Returns TextLength.
    virtual int32_t SetRun(
        int32_t start, int32_t stop, bool markChanged, bool keyFlag, const TFormatRun& format);
    // Pixels from the start of its display line to an offset, as the layout measures
    // (codes take no width, tabs go to the next stop); formats the paragraph when needed.
    int32_t OffsetToX(int32_t offset);
    // The displayed style at the caret.
    TStyleByte CaretStyle();
    // The span format at an offset (the start format or the run in force).
    TFormatRun FormatAt(int32_t offset);

    // ---- keys
    TKeywordList& Keywords() { return keywords_; }
    TStartStopKeyList& StartStopKeys() { return keys_; }
    std::u16string Separators() const { return separators_.Text(); }
    void SetSeparators(std::u16string_view text);
    const TSeparators& SeparatorSet() const { return separators_; }
    // The upper-cased copy of a stretch of a paragraph (see Keys.cpp).
    const char16_t* UpperStretch(int32_t para, int32_t start, int32_t length);
    int32_t UpperCopyParagraph() const { return upperPara_; }
    int32_t UpperCopyStart() const { return upperStart_; }
    int32_t UpperCopyLength() const { return static_cast<int32_t>(upper_.size()); }
    int64_t UpperCharsConverted() const { return upperConverted_; }

    // ---- checks
    // Compares the key runs of every parsed paragraph with a fresh match; returns the
    // first difference, empty when they agree (keywords off).
    std::string CheckKeyRuns();
    // Raises ESpanMemoError "Error 1" ... "Error 6 in <version>" on the first fault.
    void CheckIntegrity() const;
    // Every structural invariant; returns the first fault, empty when all hold.
    std::string CheckInvariants() const;

    // ---- properties
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool DisplayOnly() const { return displayOnly_; }
    void SetDisplayOnly(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool StaticFormat() const { return staticFormat_; }
    void SetStaticFormat(bool v);
    int32_t TabStops() const { return tabStops_; }
    void SetTabStops(int32_t v);
    int32_t LeftMargin() const { return leftMargin_; }
    void SetLeftMargin(int32_t v);
    int32_t RightMargin() const { return rightMargin_; }
    void SetRightMargin(int32_t v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TUpdateMode UpdateMode() const { return updateMode_; }
    void SetUpdateMode(TUpdateMode v);
    TSpanMemoOptions Options() const { return options_; }
    void SetOptions(TSpanMemoOptions v);
    bool HasOption(TSpanMemoOption o) const { return options_ & OptionBit(o); }
    TSpanLineBreak LineBreak() const { return lineBreak_; }
    void SetLineBreak(TSpanLineBreak v) { lineBreak_ = v; }
    char16_t NullReplacement() const { return nullReplacement_; }
    void SetNullReplacement(char16_t c) { nullReplacement_ = c; }
    bool ApplyKeyWords() const { return applyKeyWords_; }
    void SetApplyKeyWords(bool v);
    bool ApplyStartStopKeys() const { return applyStartStop_; }
    void SetApplyStartStopKeys(bool v);
    TsmUpperCase UpperCaseType() const { return upperCase_; }
    void SetUpperCaseType(TsmUpperCase v);
    bool Overwrite() const { return overwrite_; }
    void SetOverwrite(bool v);
    // Every paragraph goes: one empty paragraph stays, selection and undo are reset, and
    // caret and bars are those of an empty memo.
    void FreeParagraphs();
    // Look and behaviour kept for painting, keys and the mouse; setters repaint.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    bool HasVerticalBar() const { return scrollBars_ == ssVertical || scrollBars_ == ssBoth; }
    bool HasHorizontalBar() const { return scrollBars_ == ssHorizontal || scrollBars_ == ssBoth; }
    void SetScrollBars(TScrollStyle v);
    TSpanBiDiMode BiDiMode() const { return bidiMode_; }
    // Stores the mode and performs CM_BIDIMODECHANGED.
    void SetBiDiMode(TSpanBiDiMode v);
    bool RightToLeft() const { return bidiMode_ != sbdLeftToRight; }
    bool Justified() const { return justified_; }
    void SetJustified(bool v);
    // The height in force; 0 at design time when it comes from the font.
    int32_t LineHeight() const;
    // 0 or less: the height comes from the font.
    void SetLineHeight(int32_t v);
    int32_t CaretWidth() const { return caretWidth_; }
    void SetCaretWidth(int32_t v);
    int32_t MouseWheelFactor() const { return mouseWheelFactor_; }
    void SetMouseWheelFactor(int32_t v) { mouseWheelFactor_ = v; }
    bool EnableHotKeys() const { return enableHotKeys_; }
    void SetEnableHotKeys(bool v) { enableHotKeys_ = v; }
    bool PassOverCodes() const { return passOverCodes_; }
    void SetPassOverCodes(bool v) { passOverCodes_ = v; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v) { wantTabs_ = v; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    bool ShowEndParSelected() const { return showEndParSelected_; }
    void SetShowEndParSelected(bool v);
    TColor SelBackColor() const { return selBackColor_; }
    void SetSelBackColor(TColor c);
    TColor SelTextColor() const { return selTextColor_; }
    void SetSelTextColor(TColor c);
    TPen& EndOfTextMark() { return endOfTextMark_; }
    TPen& SpecUnderline() { return specUnderline_; }
    TPicture& BackgroundBmp() { return backgroundBmp_; }
    TSpanHighlighterU* Highlighter() const { return highlighter_; }
    void SetHighlighter(TSpanHighlighterU* h);
    TColor HighlightColor() const { return highlightColor_; }
    void SetHighlightColor(TColor c);
    TColor HighlightBackgnd() const { return highlightBackgnd_; }
    void SetHighlightBackgnd(TColor c);
    TFont& AltFont() { return altFont_; }
    int32_t ChunkSize() const { return chunk_; }
    void SetChunkSize(int32_t n) { chunk_ = n < 1 ? 1 : n; }
    bool StripCodePairs() const { return stripCodePairs_; }
    void SetStripCodePairs(bool v) { stripCodePairs_ = v; }
    int32_t SliceBudgetMs() const { return sliceBudgetMs_; }
    void SetSliceBudgetMs(int32_t ms) { sliceBudgetMs_ = ms < 1 ? 1 : ms; }
    std::string Version() const { return kSpanMemoVersion; }

    TSpanLinesStrings& Lines() { return *linesView_; }
    // The paragraphs as read (UTF-8, without style codes), for automation.
    std::vector<std::string> AutomationItems() const override;
    TSpanParaStrings& Paragraphs() { return *paraView_; }

    // ---- events
    TNotifyEvent OnChange;
    TNotifyEvent OnStyleChange;
    TNotifyEvent OnSelMove;
    TNotifyEvent OnProgress;
    TNotifyEvent OnHScroll;
    TNotifyEvent OnVScroll;
    TParseEvent OnParse;
    TContextEvent OnContext;
    TsmuBeforeChangeEvent OnBeforeChange;

    // ---- listeners
    void AddListener(TSpanMemoListener listener) { listeners_.push_back(std::move(listener)); }
    // An emptied entry is packed out at the next message.
    std::vector<TSpanMemoListener>& Listeners() { return listeners_; }
    // The message being handled, for listeners.
    const TMessage& CurrentMessage() const { return currentMessage_; }
    void WndProc(TMessage& message) override;

    // ---- navigators (registered by TSpanNavigatorU)
    void AttachNavigator(TSpanNavigatorU* nav);
    void DetachNavigator(TSpanNavigatorU* nav);
    const std::vector<TSpanNavigatorU*>& Navigators() const { return navigators_; }
    // Forgets cached positions of every navigator (the text changed under them).
    void ResetNavigatorCaches();
    // Forgets the line and run positions of navigators in paragraph i (its lines or
    // runs were rebuilt).
    void ForgetNavigatorsIn(int32_t i);

    // ---- view: coordinates, scrolling and caret (SpanMemoPaint.cpp, SpanMemoScroll.cpp)
    int32_t DisplayLineHeight() const;
    int32_t SpaceWidth() const;
    int32_t VisibleLines() const;
    int32_t VerticalPosition() const { return view_.vPos; }
    int32_t HorizontalPosition() const { return view_.hPos; }
    int32_t VerticalUnit() const;
    int32_t HorizontalUnit() const;
    // Client x of the boundary before `column` (counted from the line's start) of line
    // `lineInPara` of paragraph `para`.
    virtual int32_t ColumnToX(int32_t para, int32_t column, int32_t lineInPara);
    // The column (from the line's start) of the boundary nearest client x.
    virtual int32_t XToColumn(int32_t para, bool tabFlag, int32_t x, int32_t lineInPara);
    virtual int32_t LineToY(int32_t count) const;
    virtual int32_t YToLine(int32_t y, int32_t* within = nullptr) const;
    // The offset nearest a client point (the text end below the last line).
    int32_t OffsetAtPoint(int32_t x, int32_t y);
    // Client point of an offset's boundary (top of its line).
    TPoint OffsetToPoint(int32_t offset);
    void InvalidateLines(int32_t a, int32_t b, bool erase);
    void RefreshAll();
    void ScrollTo(int32_t y, int32_t x);
    void ScrollToY(int32_t y) { ScrollTo(y, view_.hPos); }
    void ScrollToX(int32_t x) { ScrollTo(view_.vPos, x); }
    void ScrollToLine(int32_t n)
    {
        ScrollToY(static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{n} * DisplayLineHeight(), 0, INT32_MAX)));
    }
    void UpdateCaret(bool recreate = false);
    void UpdateVScrollBar();
    void UpdateHScrollBar();
    TPoint CaretPoint() const { return {view_.caretX, view_.caretY}; }
    int32_t CurrentCaretWidth();
    void SelectWord(bool extend);
    // The context menu shown on a right click when no PopupMenu is set (made on first use).
    TPopupMenu* DefaultPopupMenu();
    // Enables its items for the memo's state, as when it pops up.
    void UpdateDefaultPopupMenu();
    const TMemoViewState& ViewState() const { return view_; }
    // One auto-scroll step while the button is held outside the control.
    void AutoScrollStep();

protected:
    void Dispatch(TMessage& message) override;
    void Loaded() override;
    void BoundsChanged(bool moved, bool sized) override;
    virtual void Change();
    // After a change of font or line height: metrics, both positions and the top line to
    // 0, the bars, the caret. `reformat` when widths may have changed.
    void FontChanged(bool reformat);
    // Rebuilds paragraph i's lines from line `first` on; returns the change in its line
    // count. first and last come back as the paragraph's changed lines.
    virtual int32_t WrapParagraph(int32_t i, int32_t& first, int32_t& last, bool full);
    virtual void ApplyStartStopKeysTo(int32_t first, int32_t last);
    virtual void ApplyKeywordsTo(int32_t first, int32_t last);

    // keyboard, mouse and painting (SpanMemoKeys.cpp, SpanMemoMouse.cpp, SpanMemoPaint.cpp)
    void Paint() override;
    void CreateHandle() override;
    void CreateParams(TCreateParams& params) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyUp(uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    // The view's messages; true when handled.
    bool DispatchView(TMessage& message);

private:
    friend class TSpanMemoUStrings;
    friend class TSpanNavigatorU;
    struct InsertPlan;

    // editing internals
    void InsertText(std::u16string text, bool styleCodeInsert);
    void DeleteBlockColumns();
    void RecordUndo(int32_t start, int32_t insertedLength, std::u16string replaced);
    // Undo records in groups: a record and the chained records right above it, which
    // undo and redo apply together and trimming frees together.
    int32_t UndoGroupStart(int32_t i) const;
    int32_t UndoGroupEnd(int32_t i) const;
    // While the space exceeds UndoMaxSpace: frees the newest groups at or above `keep`
    // (at least the level), then the oldest groups.
    void TrimUndoSpace(int32_t keep);
    void FreeUndoFrom(int32_t i);
    void FreeOldestGroup();
    // Frees the records from i on with the rest of record i's group; clears the undo when
    // that group begins below `keep`.
    void FreeUndoGroupsFrom(int32_t i, int32_t keep);
    // One undo or redo with the records chained to it, without trimming.
    void UndoStep();
    void RedoStep();
    // styleNeutral: the change leaves the code style after it as it was.
    void ReplaceParagraphs(int32_t pa, int32_t oa, int32_t pb, int32_t ob,
        const std::vector<std::u16string>& pieces, bool styleNeutral);
    // formatting internals
    // The first line of paragraph i that a change at offset `at` can alter: the line that
    // holds `at`, back to the line where its word begins (a word cut over lines is cut
    // anew), and one more, onto which words may move back.
    int32_t RewrapStartLine(int32_t i, int32_t at) const;
    void MarkChanged(int32_t para, int32_t lineInPara, int32_t lastPara);
    void EndOfUpdate();
    void BackgroundSlice(bool repost);
    // A paragraph's line count changed by delta, or the widest line that the horizontal bar
    // spans, outside an edit: the view keeps its top line's text and a slice is posted to
    // settle the bars.
    void NoteLayoutChanged(int32_t i, int32_t oldCount, int32_t delta);
    // The bars after formatting changed the line count or the widest line.
    void SettleFormattedLines();
    // The horizontal bar's range follows the widest line (without word wrap): an unknown
    // widest line is found again, and a changed width sets the bar.
    void FollowWidest();
    // The widest line of the formatted paragraphs and its paragraph.
    void FindWidest();
    // A laid out line of paragraph i: it raises the widest width, and without word wrap
    // its paragraph becomes the one that holds the widest line. Layout, loads and the
    // search above keep the two by this one rule.
    void NoteLineWidth(int32_t i, int32_t width);
    // The widest line bounds every formatted line and the bar follows it (CheckInvariants).
    std::string CheckWidest() const;
    void PostSlice();
    int32_t PageLines() const;
    void ReportProgress(int32_t next, bool force);
    void ClearChangedRange();
    bool ParseParagraph(int32_t i);
    // Start/stop key runs of paragraph i matched from `from` in state `state` after the
    // runs in `runs`; with `old`, matching stops at the first position at or past
    // resyncFrom where the old runs agree, and takes the old runs from there.
    struct Resync {
        const std::vector<TFormatRun>* old = nullptr;  // runs before the edit, the tail shifted
        size_t tailStart = 0;                          // where the runs after the edit begin
        TFormatRun stateAfterEdit;                     // the old format in force at the edit's end
        int32_t from = 0;                              // no meeting before this position
    };
    // Returns where the old runs were met again (INT32_MAX when they were not).
    int32_t MatchKeys(int32_t i, int32_t from, TFormatRun state, std::vector<TFormatRun>& runs,
        const Resync& resync);
    void ApplyKeywordsToParagraph(int32_t i);
    int32_t ClientTextWidth() const;
    int32_t AvailableWidth() const;
    int32_t TabWidth() const;
    // loading internals
    void LoadTextChars(TStream& stream);
    void ResetToEmpty();
    void AfterWholeTextChange(int32_t oldLineCount);
    // A whole new text is in place: nothing kept about the paragraphs, lines, offsets or
    // edits of the text it replaced holds for it (undo, selection, parsing, formatting,
    // the widest line, pending and reusable layout work, navigators). Each way of putting
    // a text in sets afterwards what it knows of the new one.
    void ForgetReplacedText();
    void PasteBlock(std::u16string_view text);
    void SetSelectionRaw(int32_t start, int32_t end, bool caretAtStart);
    // An empty selection at min(offset, TextLength): no block, no virtual spaces, no
    // remembered column, a new undo record next; the caret is not updated.
    void CollapseSelection(int32_t offset);
    // Reformats with a window (RefreshAll), else only resets the formatting.
    void Reformat();
    // An empty selection at 0, no block, no virtual spaces, no remembered column, and the
    // pointer's positions at 0.
    void ResetSelectionState();
    int32_t NormalizeOffset(int32_t offset) const;
    void DropUpperCopy();

    TParagraphsList paras_;
    TPartitioning offsets_;    // paragraph i: length + 2
    TPartitioning lineStore_;  // paragraph i: its display lines
    std::unique_ptr<TSpanLinesStrings> linesView_;
    std::unique_ptr<TSpanParaStrings> paraView_;
    std::unique_ptr<TTextMeasurer> measurer_;
    bool fontMeasurer_ = false;  // measurer_ follows Font and AltFont
    std::vector<TSpanNavigatorU*> navigators_;
    std::unique_ptr<TSpanNavigatorU> scratch_;

    // selection
    int32_t selStart_ = 0, selEnd_ = 0, selLength_ = 0;
    bool blockActive_ = false;
    int32_t blockLeft_ = 0, blockRight_ = 0;
    int32_t extraColumns_ = 0;
    bool suppressSelRepaint_ = false;

    // undo
    std::deque<TUndoRecord> undo_;
    int32_t undoLevel_ = 0;
    int32_t undoMaxLevel_ = 256;
    int32_t undoMaxSpace_ = 65536;
    int64_t undoSpace_ = 0;
    bool undoSuspended_ = false, insideUndoRedo_ = false, newUndoRecord_ = true;
    // Set when an insert stored its inverse: undo and redo place the level from it, since
    // trimming may free the oldest records meanwhile.
    bool undoRecorded_ = false;

    // formatting
    int32_t updateCount_ = 0;
    int32_t changedFirstLine_ = 0, changedFirstPara_ = 0, changedLastPara_ = -1;
    int32_t lastParsed_ = -1;
    int32_t bgNext_ = 0, bgLast_ = -1;
    bool slicePending_ = false;
    bool inSlice_ = false, endingUpdate_ = false;
    bool barsBehind_ = false;  // formatting changed the line count or the widest line
    bool formatting_ = false;
    int32_t progress_ = -1;
    uint64_t lastProgressMs_ = 0;
    int32_t widest_ = 0, widestPara_ = -1;
    // Every paragraph before this one is formatted, so line numbers up to it are final.
    int32_t formattedPrefix_ = 0;
    // Whether every paragraph before p is formatted; moves the known prefix on.
    bool FormattedBefore(int32_t p);
    void NoteUnformatted(int32_t i)
    {
        formattedPrefix_ = std::min(formattedPrefix_, std::max(i, 0));
    }
    // After an edit inside one paragraph: its lines from reuseFrom_ on are the old lines
    // after the edit, which rewrapping may keep once a new line ends where one of them began.
    int32_t reusePara_ = -1, reuseFrom_ = 0;
    // Old lines that begin at or after this offset have the runs they were measured with.
    int32_t reuseSafeFrom_ = INT32_MAX;
    int32_t topLine_ = 0;
    int32_t sliceBudgetMs_ = kSliceBudgetMs;

    // keys
    TKeywordList keywords_;
    TStartStopKeyList keys_;
    TSeparators separators_;
    std::u16string upper_;
    int32_t upperPara_ = -1, upperStart_ = 0;
    // After an edit inside one paragraph: where it was, for matching keys again from near it.
    struct MatchHint {
        int32_t para = -1, editStart = 0, editEnd = 0;
        size_t tailStart = 0;
        TFormatRun stateAfterEdit;
    } matchHint_;
    int64_t upperConverted_ = 0;

    // properties
    bool modified_ = false, readOnly_ = false, displayOnly_ = false, wordWrap_ = true;
    bool staticFormat_ = true, applyKeyWords_ = true, applyStartStop_ = true;
    bool overwrite_ = false, stripCodePairs_ = true;
    int32_t tabStops_ = 8, leftMargin_ = 8, rightMargin_ = 8, chunk_ = 4096;
    TAlignment alignment_ = taLeftJustify;
    TSpanBiDiMode bidiMode_ = sbdLeftToRight;
    TUpdateMode updateMode_ = umBackground;
    TSpanMemoOptions options_;
    TSpanLineBreak lineBreak_ = pbCRLF;
    char16_t nullReplacement_ = 0;
    TsmUpperCase upperCase_ = smuAscii;
    TColor highlightColor_ = clRed, highlightBackgnd_ = clWindow;
    TFont altFont_;
    TSpanHighlighterU* highlighter_ = nullptr;
    std::vector<TSpanMemoListener> listeners_;
    TMessage currentMessage_;
    TBorderStyle borderStyle_ = bsSingle;
    TScrollStyle scrollBars_ = ssVertical;
    bool justified_ = false, enableHotKeys_ = true, passOverCodes_ = true, wantTabs_ = true;
    bool hideSelection_ = true, showEndParSelected_ = true;
    int32_t lineHeight_ = 0, caretWidth_ = 1, mouseWheelFactor_ = 3;
    TColor selBackColor_ = clHighlight, selTextColor_ = clHighlightText;
    TPen endOfTextMark_, specUnderline_;
    TPicture backgroundBmp_;

    // view
    TMemoViewState view_;
    void PaintLine(TCanvas& line, int32_t lineIndex, int32_t para, int32_t lineInPara);
    void VScroll(int code, int32_t thumb);
    void HScroll(int code, int32_t thumb);
    void MoveCaretTo(int32_t offset, bool extend);
    void MoveVertically(int32_t targetLine, bool extend);
    void KeyMove(uint16_t key, TShiftState shift);
    void KeyDisplayOnly(uint16_t key, TShiftState shift);
    void KeyDelete(uint16_t key, TShiftState shift);
    void TypeCharacter(char16_t c);
    void TypeEnter();
    // With pmoBackIndent, where Backspace at a line's indentation goes back to (the
    // indentation of the nearest line above with less); -1 when it does not apply.
    int32_t BackIndentStart(int32_t caret);
    // The column in space widths from the left margin, counted in the reading direction,
    // of a client x (block selections).
    int32_t BlockColumnOfX(int32_t x) const;
    // A client x moved by n columns of virtual space in the reading direction.
    int32_t PastColumns(int32_t x, int32_t n) const;
    // The whole columns of virtual space from x on to `target` (0 when target is not past x).
    int32_t ColumnsBetween(int32_t x, int32_t target) const;
    // Where the caret may stand in virtual space after the character: a paragraph's end or
    // a tab.
    bool TakesVirtualSpace(int32_t offset) const
    {
        return AtParagraphEnd(offset) || CharAt(offset) == kTab;
    }
    bool AtParagraphEnd(int32_t offset) const
    {
        return CharAt(offset) == kCR || offset == TextLength();
    }
    void StartAutoScroll();
    void StopAutoScroll();
    void ReportClick(TMouseButton button);
    void FinishDrag(TShiftState shift);
    void InvalidateOffsets(int32_t a, int32_t b);
    // Moves the offsets the pointer state keeps by an edit of [at, at + removed) into
    // `inserted` characters.
    void FollowEdit(int32_t at, int32_t removed, int32_t inserted);
    // Hover position, margin anchor and cursor for a pointer at client (x, y).
    void TrackPointer(int x, int y);
    int32_t LineStartOffset(int32_t line);
    void FinishViewUpdate();
    // Both positions and the top line to 0, the bars with them.
    void ViewToOrigin();
    // Formats the paragraphs above display line `line` until they hold a page of lines;
    // true when any was formatted.
    bool FormatPageAbove(int32_t line);
    // Formats the paragraphs after line `line`'s, up to lastPara, until a page of lines
    // from `line` on is laid out.
    void FormatPageBelow(int32_t line, int32_t lastPara);
    int32_t LineOfOffset(int32_t offset);
    int32_t TextAreaLeft(const TLineRecord& r, int32_t lineInPara, int32_t para);
    // A left-to-right client x as shown in the reading order.
    int32_t MirroredX(int32_t x) const;
    // x of each boundary of a display line from its start, and the line's text-area left.
    std::vector<int32_t> LineBoundaries(int32_t para, int32_t& lineInPara, int32_t& left);
};
