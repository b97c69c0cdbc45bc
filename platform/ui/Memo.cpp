// The memo and its Lines view.

#include "platform/ui/StdCtrls.h"

#include <algorithm>

#include "platform/core/TextCodec.h"
#include "platform/loop/EventLoop.h"

// Wraps the memo's lines_ (UTF-16, one entry per line) as a list of UTF-8 strings. When the text
// ends with a line break, lines_ ends in an empty entry that is not counted. Every edit keeps
// caret_, anchor_ and, when it matches line for line, the lineRows_ cache in step, then calls
// LinesChanged. LinesChanged marks the layout stale, or only flags the change inside an update,
// and posts at most one Settle to the event loop. Settle lays out, applies a pending scroll to the
// end and updates the scroll bar and caret. Paint and RowCount settle first.
std::string TMemoStrings::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return Utf16ToUtf8(memo_->lines_[index]);
}

int TMemoStrings::GetCount() const
{
    // A text that ends with a line break has no further line; an empty memo has none.
    const auto& l = memo_->lines_;
    // lines_ must never be empty: Clear and Delete leave at least one entry. Examples:
    // {"a","b",""} gives 2, {"a","b"} gives 2, and {""} gives 0.
    return static_cast<int>(l.size()) - (l.back().empty() ? 1 : 0);
}

void TMemoStrings::Put(int index, const std::string& s)
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    memo_->lines_[index] = Utf8ToUtf16(s);
    // Only a row cache that matches lines_ entry for entry is adjusted; the emptied row marks this
    // line to be measured again.
    if (memo_->lineRows_.size() == memo_->lines_.size())
        memo_->lineRows_[static_cast<size_t>(index)] = {};
    memo_->LinesChanged();
}

void TMemoStrings::Insert(int index, const std::string& s)
{
    int count = GetCount();
    if (index < 0 || index > count)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto& l = memo_->lines_;
    auto& rows = memo_->lineRows_;
    // Read before lines_ changes: only a cache that matched beforehand is patched below.
    const bool rowsKept = rows.size() == l.size();
    std::vector<std::u16string> parts = TEditText::SplitLines(Utf8ToUtf16(s));
    if (index == count) {
        // Appending: the line and its break go where the text ends.
        if (!l.back().empty()) l.emplace_back();
        l.pop_back();
        l.insert(l.end(), parts.begin(), parts.end());
        l.emplace_back();
        if (rowsKept) {
            // The lines kept keep their rows; the new ones and the closing empty line
            // are measured.
            rows.resize(l.size() - parts.size() - 1);
            rows.resize(l.size());
        }
    } else {
        l.insert(l.begin() + index, parts.begin(), parts.end());
        // New lines go before index and push later ones down. A caret or anchor on or after index
        // moves down by the number of inserted lines. Appending leaves them unmoved.
        if (rowsKept) rows.insert(rows.begin() + index, parts.size(), {});
        TTextPos& c = memo_->caret_;
        TTextPos& a = memo_->anchor_;
        int added = static_cast<int>(parts.size());
        if (c.line >= index) c.line += added;
        if (a.line >= index) a.line += added;
    }
    memo_->LinesChanged();
}

void TMemoStrings::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto& l = memo_->lines_;
    auto& rows = memo_->lineRows_;
    // The row is erased before the line, while both sizes still match.
    if (rows.size() == l.size()) rows.erase(rows.begin() + index);
    l.erase(l.begin() + index);
    if (l.empty()) l.emplace_back();
    // After the only line is deleted, lines_ gets a fresh empty entry, and a matching cache
    // regains its row. Example: {"a"} with one row becomes {""} with one row.
    if (rows.size() + 1 == l.size()) rows.emplace_back();
    for (TTextPos* p : {&memo_->caret_, &memo_->anchor_}) {
        // Positions below the deleted line move up one line. A position on it keeps its line
        // number, now the following line, at column 0.
        if (p->line > index)
            --p->line;
        else if (p->line == index)
            p->col = 0;
    }
    memo_->LinesChanged();
}

void TMemoStrings::Clear()
{
    // A single empty entry is the empty memo: GetCount gives 0.
    memo_->lines_ = {u""};
    memo_->caret_ = memo_->anchor_ = TTextPos{};
    memo_->topRow_ = 0;
    memo_->LinesChanged();
}

void TMemoStrings::SetUpdateState(bool updating)
{
    // Updates nest. Changes made meanwhile only set changedWhileUpdating_, and one LinesChanged
    // runs when the outermost update ends.
    if (updating) {
        ++memo_->linesUpdating_;
        return;
    }
    // An end without a matching begin does not push the counter below zero.
    if (memo_->linesUpdating_ > 0) --memo_->linesUpdating_;
    if (memo_->linesUpdating_ == 0 && memo_->changedWhileUpdating_) {
        memo_->changedWhileUpdating_ = false;
        memo_->LinesChanged();
    }
}

std::string TMemoStrings::GetTextStr() const
{
    std::string s;
    // Every line, the last included, is followed by CRLF, so the text of n lines ends with a
    // break.
    for (int i = 0; i < GetCount(); ++i) s += Get(i) + "\r\n";
    return s;
}

void TMemoStrings::SetTextStr(const std::string& text)
{
    std::u16string w = Utf8ToUtf16(text);
    memo_->lines_ = TEditText::SplitLines(w);
    memo_->caret_ = memo_->anchor_ = TTextPos{};
    memo_->topRow_ = 0;
    memo_->LinesChanged();
}

// Multi-line with Return accepted and word wrap on, 185 by 89 by default.
TMemo::TMemo(TComponent* owner)
    : TCustomEdit(owner), lines_view_(std::make_unique<TMemoStrings>(this))
{
    multiLine_ = true;
    wantReturns_ = true;
    wordWrap_ = true;
    SetAutoSelect(false);
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() = default;

void TMemo::SetWordWrap(bool v)
{
    if (v == wordWrap_) return;
    wordWrap_ = v;
    // Wrapping changes every line's rows, so all are measured again and the horizontal offset
    // starts over.
    InvalidateAllRows();
    scrollX_ = 0;
    Invalidate();
}

void TMemo::SetScrollBars(TScrollStyle s)
{
    if (s == scrollBars_) return;
    scrollBars_ = s;
    InvalidateAllRows();
    // The window is recreated for the new scroll bars before their state is updated.
    RecreateWnd();
    UpdateScrollBar();
    Invalidate();
}

void TMemo::LinesChanged()
{
    // Positions are clamped first, so they stay inside the new text even while an update defers
    // the rest.
    caret_ = Clamp(caret_);
    anchor_ = Clamp(anchor_);
    textStale_ = true;
    layoutValid_ = false;
    if (linesUpdating_ > 0) {
        changedWhileUpdating_ = true;
        return;
    }
    Invalidate();
    ScheduleSettle();
    Change();
}

void TMemo::ScheduleSettle()
{
    settleWanted_ = true;
    // Several changes before the loop runs share one posted callback. The weak_ptr to life_ stops
    // it from touching a memo freed in the meantime.
    if (settlePosted_) return;
    settlePosted_ = true;
    std::weak_ptr<char> alive = life_;
    EventLoop::Main().Post([this, alive] {
        if (alive.expired()) return;
        settlePosted_ = false;
        Settle();
    });
}

void TMemo::Settle()
{
    // A Settle run earlier by Paint or RowCount clears settleWanted_, so the posted callback then
    // does nothing.
    if (!settleWanted_) return;
    settleWanted_ = false;
    Layout();
    if (scrollEndPending_) {
        scrollEndPending_ = false;
        // Runs after Layout so the row count is current; the row count is passed as the top row.
        SetTopRow(static_cast<int>(rows_.size()));
    }
    UpdateScrollBar();
    if (Focused()) UpdateCaret();
}

void TMemo::Paint()
{
    Settle();
    TCustomEdit::Paint();
}

void TMemo::Change() { TCustomEdit::Change(); }

int TMemo::RowCount()
{
    Settle();
    // Layout also runs when nothing was pending, so rows_ reflects the lines.
    Layout();
    return static_cast<int>(rows_.size());
}

void TMemo::ScrollToEnd()
{
    // Deferred to the next Settle, after layout, where the final row count is known.
    scrollEndPending_ = true;
    Invalidate();
    ScheduleSettle();
}

std::vector<std::string> TMemo::AutomationItems() const
{
    std::vector<std::string> out;
    for (int i = 0; i < lines_view_->Count(); ++i) out.push_back(lines_view_->Get(i));
    return out;
}

void TMemo::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        TPoint p = LParamToPoint(m.LParam);
        // A left click goes to the edit handling, which moves the caret. Other buttons go to the
        // plain control handling. The click is reported afterwards, and only inside the text area
        // when OnTextClick is set.
        if (m.Msg == WM_LBUTTONDOWN)
            TCustomEdit::Dispatch(m);
        else
            TCustomControl::Dispatch(m);
        if (!OnTextClick || !TextArea().Contains(p)) return;
        // Report the character under the pointer, if any.
        Layout();
        TRect area = TextArea();
        // Example: area.Top 2, RowHeight 15, p.Y 40 gives (40 - 2) / 15 = 2, so the row is topRow_
        // + 2.
        int rowIndex = topRow_ + (p.Y - area.Top) / RowHeight();
        if (rowIndex >= static_cast<int>(rows_.size())) return;
        const Row& row = rows_[rowIndex];
        int x = p.X - area.Left + scrollX_;
        const std::u16string& s = lines_[row.line];
        // Steps by NextCol over the row's columns. The reported column is the first whose next
        // position lies right of x. A click past the row's end reports nothing.
        for (int col = row.start; col < row.end;) {
            int next = NextCol(s, col);
            if (x < XOfPos(row, next)) {
                TMouseButton b = m.Msg == WM_LBUTTONDOWN ? mbLeft
                    : m.Msg == WM_RBUTTONDOWN            ? mbRight
                                                         : mbMiddle;
                OnTextClick(this, row.line, col, b);
                return;
            }
            col = next;
        }
        return;
    }
    default:
        TCustomEdit::Dispatch(m);
    }
}
