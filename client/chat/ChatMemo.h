#pragma once
// TChatMemo: the display memo of the chat and commentary windows, offered with the calls
// the rich text memo will offer (Lines filled inside BeginUpdate/EndUpdate, span keys kept
// in the text, OnContext for a click on a span, SetSelLine/SetSelLength/SetSelText for
// trimming), over the platform's plain memo. It is the one seam: the rich memo replaces
// this class and nothing in the chat code changes.
//
// Lines holds the text as given, keys included; the plain memo beneath shows each line
// with its key sequences left out. Spans are matched within a line (the client's lines
// always close their spans; network text cannot carry keys, see NetworkText).
//
// Invariant (CheckConsistency): the plain memo shows exactly Lines().Count() lines, line
// i being the display form of Lines()[i].

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/StringList.h"
#include "platform/ui/StdCtrls.h"

class TChatMemo;

// A click on a span with a context: its number and the span's run, keys included, as
// offsets into the text (UTF-16 units, a line break counting 2); StopOffset exclusive.
using TContextEvent =
    std::function<void(TObject* sender, int context, int startOffset, int stopOffset)>;

// A span found in one line: offsets within the line's UTF-16 text.
struct TChatSpan {
    int Start = 0;      // first character of the opening key
    int TextStart = 0;  // first character after it
    int TextStop = 0;   // the stop key (or the line's end)
    int Stop = 0;       // after the stop key (or the line's end)
    int Context = 0;
};
// The spans of one line, in order.
std::vector<TChatSpan> FindChatSpans(const std::u16string& line);
// The line without its key sequences, and for each shown character its raw offset.
std::u16string ChatDisplayText(const std::u16string& line, std::vector<int>* rawOffsets = nullptr);

// The chat memo's lines as a string list; changes rebuild the memo's display.
class TChatMemoLines : public TStrings {
public:
    explicit TChatMemoLines(TChatMemo* memo) : memo_(memo) { }
    std::string Get(int index) const override;
    int GetCount() const override { return static_cast<int>(raw_.size()); }
    void Put(int index, const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    void SetUpdateState(bool updating) override;

private:
    friend class TChatMemo;
    TChatMemo* memo_;
    std::vector<std::string> raw_;  // UTF-8, keys included
    std::vector<int> len16_;        // the UTF-16 length of each raw_ line
    bool addedWhileUpdating_ = false;
    void SetRaw(std::vector<std::string> lines);
};

class TChatMemo;
// A memo that fills its parent: white, read by the eye only (no tab stop).
TChatMemo* PlaceDisplayMemo(TComponent* owner, TWinControl* parent);

// The memo of a chat window: colours speaker names and reports clicks on them.
class TChatMemo : public TMemo {
public:
    explicit TChatMemo(TComponent* owner);
    ~TChatMemo() override;

    // The lines as given (keys included); hides the plain memo's own Lines.
    TStrings& Lines() { return *chatLines_; }
    const TStrings& Lines() const { return *chatLines_; }

    // Selection over the given text (UTF-16 units, line breaks counting 2), as the rich
    // memo keeps it. A negative length extends back from the start; both ends are clamped.
    void SetSelLine(int line);
    void SetSelLength(int length);
    // Replaces the selection; the caret ends after the new text.
    void SetSelText(const std::string& text);
    int SelStartOffset() const { return selStart_; }
    int SelLengthOffset() const { return selLength_; }
    int TextLength() const;
    // The line holding an offset (the last line for offsets past the end), -1 when empty.
    int LineOfOffset(int offset) const;
    int LineOffset(int line) const;

    // Kept for the rich memo: the alternate font's size and the line height in pixels.
    int AltFontSize = 0;
    int LineHeight = 0;

    TContextEvent OnContext;

    bool CheckConsistency() const override;

    // The colour a span of this context is drawn in (the memo's key order: name, memo
    // sender, highlight, notice, fifth kind).
    static TColor SpanColor(int context);

protected:
    // The plain memo's text, then each span's characters again in the span's colour.
    void Paint() override;

private:
    friend class TChatMemoLines;
    void TextClicked(int line, int offset, TMouseButton button);
    void Rebuild();
    // The line starting exactly at offset, or -1 (the end of the text counts as line
    // Count()).
    int LineStartingAt(int offset) const;
    std::unique_ptr<TChatMemoLines> chatLines_;
    int selStart_ = 0;
    int selLength_ = 0;
};
