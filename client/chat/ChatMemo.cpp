/*
 * Keeps the chat memo's lines, span keys included, in a string list of its own, and mirrors each
 * line with its keys removed into the plain memo beneath, line for line. FindChatSpans finds the
 * keyed spans of a line. ChatDisplayText drops the keys and records, for each shown character, its
 * raw offset; painting and clicks use that map to get from a shown column back to a span.
 * TChatMemoLines keeps a UTF-16 length per line, from which TChatMemo computes offsets over the
 * whole text (a break counting 2) for its selection and trimming.
 */
#include "client/chat/ChatMemo.h"

#include <algorithm>

#include "client/chat/ChatLine.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextCodec.h"

namespace {

// The stop key in UTF-16, searched for in a line's wide text.
const std::u16string kStop = u"\x04\x04\x04";

// The opening key at i, or nullptr.
const ChatKeys::TSpanKey* StartKeyAt(const std::u16string& s, size_t i)
{
    // Too few units remain for a whole key: at index 5 of a 7-unit line only 2 are left.
    if (i + ChatKeys::kKeyLength > s.size()) return nullptr;
    // Keys are tried in kStartKeys order, each compared unit by unit with its char widened to
    // char16_t.
    for (const auto& key : ChatKeys::kStartKeys) {
        bool same = true;
        for (size_t k = 0; k < ChatKeys::kKeyLength; ++k)
            same = same && s[i + k] == static_cast<char16_t>(key.Start[k]);
        if (same) return &key;
    }
    return nullptr;
}

// Splits at CR LF, a lone CR or a lone LF. There is always at least one part: "" gives one empty
// part, and "a\r\n" gives "a" and "".
std::vector<std::string> SplitBreaks(const std::string& s)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t brk = s.find_first_of("\r\n", start);
        if (brk == std::string::npos) break;
        parts.emplace_back(s, start, brk - start);
        // A CR LF pair counts as one break, so "a\r\nb" gives two parts, not three.
        start = brk + (s[brk] == '\r' && brk + 1 < s.size() && s[brk + 1] == '\n' ? 2 : 1);
    }
    parts.emplace_back(s, start);
    return parts;
}

std::string ShownText(const std::u16string& raw) { return Utf16ToUtf8(ChatDisplayText(raw)); }

std::string ShownText(const std::string& raw) { return ShownText(Utf8ToUtf16(raw)); }

}  // namespace

// Scans left to right. An opening key starts a span that runs to the first stop key after it, or
// to the line's end when none follows. Scanning resumes after the span, so opening keys inside a
// span's text start no nested span. A stop key without an opening key stays in the text.
std::vector<TChatSpan> FindChatSpans(const std::u16string& line)
{
    std::vector<TChatSpan> spans;
    size_t i = 0;
    while (i < line.size()) {
        const ChatKeys::TSpanKey* key = StartKeyAt(line, i);
        if (!key) {
            ++i;
            continue;
        }
        TChatSpan span;
        span.Start = static_cast<int>(i);
        span.TextStart = static_cast<int>(i + ChatKeys::kKeyLength);
        span.Context = key->Context;
        // With the first key, "\x03\x03\x03ab\x04\x04\x04" gives Start 0, TextStart 3, TextStop 5,
        // Stop 8 and Context 1.
        size_t stop = line.find(kStop, i + ChatKeys::kKeyLength);
        if (stop == std::u16string::npos) {
            span.TextStop = span.Stop = static_cast<int>(line.size());
        } else {
            span.TextStop = static_cast<int>(stop);
            span.Stop = static_cast<int>(stop + kStop.size());
        }
        spans.push_back(span);
        i = static_cast<size_t>(span.Stop);
    }
    return spans;
}

// Keeps the text between spans and each span's inner text, dropping only the keys. For the line
// above, shown is "ab" and rawOffsets is 3, 4.
std::u16string ChatDisplayText(const std::u16string& line, std::vector<int>* rawOffsets)
{
    std::u16string shown;
    if (rawOffsets) rawOffsets->clear();
    int at = 0;
    // Copies raw [from, to) together with its indices; an empty or reversed range adds nothing.
    auto keep = [&](int from, int to) {
        if (to <= from) return;
        shown.append(line, static_cast<size_t>(from), static_cast<size_t>(to - from));
        if (rawOffsets)
            for (int k = from; k < to; ++k) rawOffsets->push_back(k);
    };
    for (const TChatSpan& span : FindChatSpans(line)) {
        keep(at, span.Start);
        keep(span.TextStart, span.TextStop);
        at = span.Stop;
    }
    // The text after the last span, or the whole line when there are no spans.
    keep(at, static_cast<int>(line.size()));
    return shown;
}

// ---- TChatMemoLines ----

std::string TChatMemoLines::Get(int index) const
{
    // Out-of-range indices throw EListError, as in every other bounds check of this list.
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return raw_[static_cast<size_t>(index)];
}

void TChatMemoLines::Put(int index, const std::string& s)
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    raw_[static_cast<size_t>(index)] = s;
    // len16_ must follow raw_ on every change, because TChatMemo's offsets are sums of it.
    len16_[static_cast<size_t>(index)] = static_cast<int>(Utf8ToUtf16(s).size());
    // The plain memo's Lines is named explicitly, since TChatMemo::Lines hides it and would lead
    // back here.
    memo_->TMemo::Lines().Put(index, ShownText(s));
}

void TChatMemoLines::Insert(int index, const std::string& s)
{
    // index may equal the count, which appends.
    if (index < 0 || index > GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // One item per line, as the plain memo beneath splits its items.
    std::vector<std::string> parts = SplitBreaks(s);
    TStrings& shown = memo_->TMemo::Lines();
    // All parts reach the plain memo within one update, each placed after the one before it
    // through the k offset.
    shown.BeginUpdate();
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::u16string wide = Utf8ToUtf16(parts[k]);
        raw_.insert(raw_.begin() + index + static_cast<long>(k), parts[k]);
        len16_.insert(len16_.begin() + index + static_cast<long>(k), static_cast<int>(wide.size()));
        shown.Insert(index + static_cast<int>(k), ShownText(wide));
    }
    shown.EndUpdate();
    // True when the inserted lines end the list. Inside an open update, the scroll waits for
    // SetUpdateState(false) through addedWhileUpdating_.
    if (index + static_cast<int>(parts.size()) == GetCount()) {
        // A line added at the end is scrolled into view, as the rich memo's Add does.
        if (UpdateCount() > 0)
            addedWhileUpdating_ = true;
        else
            memo_->ScrollToEnd();
    }
}

void TChatMemoLines::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // One line leaves all three lists, so their counts stay equal.
    raw_.erase(raw_.begin() + index);
    len16_.erase(len16_.begin() + index);
    memo_->TMemo::Lines().Delete(index);
}

// Replaces the raw lines and their lengths only. The plain memo is left as it was, so the caller
// must Rebuild afterwards, as SetSelText does.
void TChatMemoLines::SetRaw(std::vector<std::string> lines)
{
    raw_ = std::move(lines);
    len16_.clear();
    for (const std::string& line : raw_)
        len16_.push_back(static_cast<int>(Utf8ToUtf16(line).size()));
}

void TChatMemoLines::Clear()
{
    raw_.clear();
    len16_.clear();
    memo_->TMemo::Lines().Clear();
    // The selection is reset too, since its offsets point into text that is gone.
    memo_->selStart_ = memo_->selLength_ = 0;
}

// Passes the opening and closing of an update to the plain memo. On closing, a scroll held back by
// Insert happens once.
void TChatMemoLines::SetUpdateState(bool updating)
{
    TStrings& shown = memo_->TMemo::Lines();
    if (updating) {
        shown.BeginUpdate();
        return;
    }
    shown.EndUpdate();
    if (addedWhileUpdating_) {
        addedWhileUpdating_ = false;
        memo_->ScrollToEnd();
    }
}

// ---- TChatMemo ----

TChatMemo::TChatMemo(TComponent* owner)
    : TMemo(owner), chatLines_(std::make_unique<TChatMemoLines>(this))
{
    SetReadOnly(true);
    SetScrollBars(ssVertical);
    // The plain memo reports a click as a line and a shown offset; TextClicked maps these to a
    // span.
    OnTextClick = [this](TObject*, int line, int offset, TMouseButton button) {
        TextClicked(line, offset, button);
    };
}

TChatMemo::~TChatMemo() = default;

// Sums the lengths of the lines before line, plus 2 for each break. Lines of 5 and 3 units start
// at 0 and 7. A line past the count gives the offset after the last line's break, 12 here.
int TChatMemo::LineOffset(int line) const
{
    int offset = 0;
    for (int i = 0; i < line && i < chatLines_->GetCount(); ++i)
        offset += chatLines_->len16_[static_cast<size_t>(i)] + 2;
    return offset;
}

int TChatMemo::TextLength() const
{
    int n = chatLines_->GetCount();
    if (n == 0) return 0;
    // The last line's start plus its length, with no break after it: 7 + 3 = 10 in the example.
    return LineOffset(n - 1) + chatLines_->len16_.back();
}

int TChatMemo::LineOfOffset(int offset) const
{
    int n = chatLines_->GetCount();
    if (n == 0) return -1;
    int start = 0;
    for (int i = 0; i < n; ++i) {
        int next = start + chatLines_->len16_[static_cast<size_t>(i)] + 2;
        if (offset < next) return i;
        start = next;
    }
    return n - 1;
}

// Returns -1 as soon as the line starts pass the offset. With lines of 5 and 3, offset 0 gives 0,
// 7 gives 1, 10 (the end) gives 2, and 3 gives -1.
int TChatMemo::LineStartingAt(int offset) const
{
    int start = 0;
    const int n = chatLines_->GetCount();
    for (int i = 0; i < n; ++i) {
        if (start == offset) return i;
        if (start > offset) return -1;
        start += chatLines_->len16_[static_cast<size_t>(i)] + 2;
    }
    return offset == TextLength() ? n : -1;
}

void TChatMemo::SetSelLine(int line)
{
    // Clamped to an existing line, or to 0 when there are none.
    line = std::clamp(line, 0, std::max(0, chatLines_->GetCount() - 1));
    selStart_ = std::min(LineOffset(line), TextLength());
    selLength_ = 0;
}

// A negative length stops at offset 0: start 7 with length -10 gives -7. A positive length is cut
// at the text's end.
void TChatMemo::SetSelLength(int length)
{
    const int total = TextLength();
    if (length < 0) {
        int from = std::max(0, selStart_ + length);
        selLength_ = from - selStart_;
    } else {
        selLength_ = std::min(length, total - selStart_);
    }
}

void TChatMemo::SetSelText(const std::string& text)
{
    // a and b are the selection's ends in order, whatever the sign of its length.
    int a = std::min(selStart_, selStart_ + selLength_);
    int b = std::max(selStart_, selStart_ + selLength_);
    // Whole lines taken away (the trim of old lines) cost those lines only.
    const int first = text.empty() && a < b ? LineStartingAt(a) : -1;
    const int last = first >= 0 ? LineStartingAt(b) : -1;
    if (first >= 0 && last > first && last < chatLines_->GetCount()) {
        TStrings& shown = TMemo::Lines();
        shown.BeginUpdate();
        // Deleting at first moves the next line into its place, so last - first deletions remove
        // exactly the range.
        for (int i = first; i < last; ++i) chatLines_->Delete(first);
        shown.EndUpdate();
        selStart_ = a;
        selLength_ = 0;
        return;
    }
    // The raw lines are joined with CR LF into one UTF-16 text, so a and b index it as LineOffset
    // counts.
    std::u16string whole;
    for (int i = 0; i < chatLines_->GetCount(); ++i) {
        if (i > 0) whole += u"\r\n";
        whole += Utf8ToUtf16(chatLines_->raw_[static_cast<size_t>(i)]);
    }
    a = std::clamp(a, 0, static_cast<int>(whole.size()));
    b = std::clamp(b, a, static_cast<int>(whole.size()));
    std::u16string inserted = Utf8ToUtf16(text);
    whole.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), inserted);
    // An empty result gives no lines at all; SplitBreaks would give one empty line.
    chatLines_->SetRaw(
        whole.empty() ? std::vector<std::string>{} : SplitBreaks(Utf16ToUtf8(whole)));
    selStart_ = a + static_cast<int>(inserted.size());
    selLength_ = 0;
    // SetRaw left the plain memo as it was; Rebuild refills it.
    Rebuild();
}

// Refills the plain memo from raw_ within one update and scrolls to the end.
void TChatMemo::Rebuild()
{
    TStrings& shown = TMemo::Lines();
    shown.BeginUpdate();
    shown.Clear();
    for (const std::string& raw : chatLines_->raw_) shown.Add(ShownText(raw));
    shown.EndUpdate();
    ScrollToEnd();
}

// Cases follow the ChatKeys context numbers. Every other context, the notice's 0 among them, takes
// the default.
TColor TChatMemo::SpanColor(int context)
{
    switch (context) {
    case 1:
        return TColor(0xA00000);
    case 2:
        return TColor(0x0000FF);
    case 3:
        return TColor(0x008000);
    case 5:
        return TColor(0x080808);
    default:
        return TColor(0xFF8000);
    }
}

void TChatMemo::Paint()
{
    TMemo::Paint();
    // Selected text keeps the plain memo's colours.
    if (TCustomEdit::SelLength() != 0) return;
    TCanvas* c = Canvas();
    const TRect area = TextArea();
    const int h = RowHeight();
    // The clip keeps the overlay inside the text area. RestoreDC(-1) below undoes both the clip
    // and the drawing state saved here.
    c->SaveDC();
    c->IntersectClipRect(area.Left, area.Top, area.Right, area.Bottom);
    c->Font().Assign(Font());
    c->SetBkMode(TRANSPARENT);
    // colourOf is built once per line and reused for the further rows of that line.
    int cachedLine = -1;
    std::vector<int> colourOf;  // per shown character: the span context + 1, 0 outside spans
    int y = area.Top;
    // Walks rows_ from topRow_ until the area is full; each row draws shown columns [start, end)
    // of one line.
    for (int r = topRow_; r < static_cast<int>(rows_.size()) && y < area.Bottom; ++r, y += h) {
        const Row& row = rows_[static_cast<size_t>(r)];
        // A row of a line that no longer exists stops the drawing.
        if (row.line >= chatLines_->GetCount()) break;
        if (row.line != cachedLine) {
            cachedLine = row.line;
            std::u16string raw = Utf8ToUtf16(chatLines_->raw_[static_cast<size_t>(row.line)]);
            std::vector<int> rawOffsets;
            ChatDisplayText(raw, &rawOffsets);
            colourOf.assign(rawOffsets.size(), 0);
            // Each shown character whose raw offset lies in a span's text gets its context + 1.
            // Notice spans (context 0) thus get 1, and only characters outside spans get 0.
            for (const TChatSpan& span : FindChatSpans(raw))
                for (size_t k = 0; k < rawOffsets.size(); ++k)
                    if (rawOffsets[k] >= span.TextStart && rawOffsets[k] < span.TextStop)
                        colourOf[k] = span.Context + 1;
        }
        const std::u16string& shown = lines_[static_cast<size_t>(row.line)];
        const int x0 = area.Left - scrollX_;
        int col = row.start;
        // Walks runs of equal kind. A run inside a span is cleared to the background and drawn
        // again in the span's colour; a run outside spans stays as the plain memo painted it.
        while (col < row.end && col < static_cast<int>(colourOf.size())) {
            int kind = colourOf[static_cast<size_t>(col)];
            int end = col + 1;
            while (end < row.end && end < static_cast<int>(colourOf.size()) &&
                colourOf[static_cast<size_t>(end)] == kind)
                ++end;
            if (kind > 0) {
                const int xa = x0 + XOfPos(row, col), xb = x0 + XOfPos(row, end);
                c->Brush().SetStyle(bsSolid);
                c->Brush().SetColor(Color());
                c->FillRect(TRect{xa, y, xb, y + h});
                c->Font().SetColor(SpanColor(kind - 1));
                c->TextOutW(
                    xa, y, shown.substr(static_cast<size_t>(col), static_cast<size_t>(end - col)));
            }
            col = end;
        }
    }
    c->RestoreDC(-1);
    c->SetBkMode(OPAQUE);
}

// Maps the shown offset back to a raw one and finds the span whose text holds it. That span's
// whole run, keys included, is reported as offsets into the whole text. A click outside spans, or
// on a context-0 span, reports nothing.
void TChatMemo::TextClicked(int line, int offset, TMouseButton)
{
    if (!OnContext || line < 0 || line >= chatLines_->GetCount()) return;
    std::u16string raw = Utf8ToUtf16(chatLines_->raw_[static_cast<size_t>(line)]);
    std::vector<int> rawOffsets;
    ChatDisplayText(raw, &rawOffsets);
    if (offset < 0 || offset >= static_cast<int>(rawOffsets.size())) return;
    int at = rawOffsets[static_cast<size_t>(offset)];
    for (const TChatSpan& span : FindChatSpans(raw)) {
        if (at < span.TextStart || at >= span.TextStop) continue;
        if (span.Context == 0) return;
        int base = LineOffset(line);
        OnContext(this, span.Context, base + span.Start, base + span.Stop);
        return;
    }
}

// Checks the invariant: equal line counts, and each shown line equal to the display form of its
// raw line.
bool TChatMemo::CheckConsistency() const
{
    if (!TMemo::CheckConsistency()) return false;
    const TStrings& shown = const_cast<TChatMemo*>(this)->TMemo::Lines();
    if (shown.Count() != chatLines_->GetCount()) return false;
    for (int i = 0; i < shown.Count(); ++i)
        if (shown.Get(i) != ShownText(chatLines_->raw_[static_cast<size_t>(i)])) return false;
    return true;
}

// Creates the memo owned by owner and filling parent, out of the tab order, on white.
TChatMemo* PlaceDisplayMemo(TComponent* owner, TWinControl* parent)
{
    auto* memo = new TChatMemo(owner);
    memo->SetName("Memo");
    memo->SetParent(parent);
    memo->SetAlign(alClient);
    memo->SetTabStop(false);
    memo->SetColor(clWhite);
    return memo;
}
