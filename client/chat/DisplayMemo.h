#pragma once
// The rich text memo as the chat and commentary windows use it: read-only, wrapping, with
// the chat's span keys (name, memo sender, highlighted sender, notice, fifth kind; each
// closed by "\004\004\004") drawn in their colours and reporting their context on a click.

#include <string>
#include <string_view>

#include "client/chat/ChatSpans.h"
#include "memo/SpanMemo.h"

// The colour a span of this context is drawn in (0: the notice span).
TColor ChatSpanColor(int context);
// White, read-only, wrapping, with a vertical scroll bar and no end-of-text mark.
void UseDisplayLook(TSpanMemoU* memo);
// Gives a memo the chat's span keys, replacing any it had.
void UseChatSpanKeys(TSpanMemoU* memo);
// A read-only chat memo with the chat's span keys that fills its parent: white, read by
// the eye only (no tab stop).
TSpanMemoU* PlaceDisplayMemo(TComponent* owner, TWinControl* parent);
// A line with the style codes appended that bring its code style back to plain, so that
// the memo appends none after it (they would make a paragraph of their own after the line).
std::u16string ClosedMemoLine(std::string_view utf8);
// The same as UTF-8: a line as the memo keeps it.
std::string KeptMemoLine(std::string_view utf8);
// Adds a UTF-8 line, closed, at the end inside one update of the lines; the memo scrolls it
// into view.
void AddMemoLine(TSpanMemoU* memo, std::string_view utf8);
// The memo's font and alternative font size; the line height is twice it.
void SetMemoFontSize(TSpanMemoU* memo, int size);
// Paragraph i as UTF-8, keys included; empty outside the text.
std::string MemoParagraphUtf8(const TSpanMemoU* memo, int i);
// The paragraphs, not counting the empty one that follows the last added line.
int MemoParagraphCount(const TSpanMemoU* memo);
// The whole text as UTF-8 (paragraphs joined by CR LF).
std::string MemoTextUtf8(const TSpanMemoU* memo);
