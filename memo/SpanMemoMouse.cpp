// The mouse: selection by pointer (stream, block, word, whole line), moving and copying
// the selection by dragging, auto-scroll while the button is held outside, click reports
// on key spans and the default context menu.
#include <algorithm>

#include "memo/SpanMemo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollBars.h"

// Maps a speed level to a timer interval; levels are clamped to 1..7, so level 0 gets 400 ms and
// level 10 gets 30 ms.
int AutoScrollIntervalMs(int level)
{
    static constexpr int kIntervals[] = {400, 300, 200, 130, 78, 48, 30};
    return kIntervals[std::clamp(level, 1, 7) - 1];
}

namespace {
// Both cursors are fetched by name through the screen each time they are needed.
TCursor DragCopyCursor() { return Screen()->RegisterCursor("SMEMOUDRAGCOPY"); }
TCursor RightArrowCursor() { return Screen()->RegisterCursor("SMURIGHTARROW"); }
// Written by every memo's TrackPointer, so these hold the last position seen by any memo.
int gLastMouseX = 0, gLastMouseY = 0;  // shared by every memo
}  // namespace

// When `removed` characters at `at` are replaced by `inserted` ones, the offsets kept for the
// mouse move with the text: with at 10, removed 3 and inserted 5, offset 15 becomes 17, 12 becomes
// 10 and 8 stays 8.
void TSpanMemoU::FollowEdit(int32_t at, int32_t removed, int32_t inserted)
{
    const int32_t len = TextLength();
    auto follow = [&](int32_t& o) {
        // Negative offsets (such as -1 for no margin anchor) stay as they are.
        if (o < 0) return;  // none kept
        if (o >= at + removed)
            o += inserted - removed;
        else if (o > at)
            o = at;  // its text went: the edit's place stands for it
        o = std::clamp(o, 0, len);
    };
    for (int32_t* o : {&view_.hover, &view_.mouseDownOffset, &view_.dragAnchor, &view_.wordStart,
             &view_.wordEnd, &view_.marginAnchor})
        follow(*o);
}

int32_t TSpanMemoU::LineStartOffset(int32_t line)
{
    // The line is formatted first so its line record exists; the line number is then clamped into
    // range, so a line past the end gives the last line's start.
    FormatUpToLine(line);
    line = std::clamp(line, 0, std::max(LineCount() - 1, 0));
    const int32_t p = ParagraphOfLine(line);
    return ParagraphOffset(p) + paras_.Get(p)->lines[line - ParagraphFirstLine(p)].start;
}

void TSpanMemoU::TrackPointer(int x, int y)
{
    gLastMouseX = view_.lastX = x;
    gLastMouseY = view_.lastY = y;
    // While the button is held, a pointer below the last text line counts as on that line, so
    // dragging below the text still follows the pointer's x.
    int32_t py = y;
    if (view_.buttonDown) {
        const int32_t textBottom = LineToY(LineCount() - topLine_);
        if (py >= textBottom) py = textBottom - 1;
    }
    const int32_t lastVisible = topLine_ + VisibleLines() - 1;
    // The line is held to the last visible one; a line past the text gives the text's end.
    const int32_t line = std::min(topLine_ + YToLine(std::max(py, 0)), lastVisible);
    view_.hover = line >= LineCount() ? TextLength() : OffsetAtPoint(x, LineToY(line - topLine_));
    // While the button is held only hover follows the pointer; margin, over-selection and cursor
    // stay as they were at the press.
    if (view_.buttonDown) return;

    const bool inMargin = MirroredX(x) < leftMargin_ - view_.hPos - 2;  // right to left, at the right
    if (inMargin && !HasOption(pmoNoLineSelection)) {
        // In the margin the anchor is the start of the line under the pointer; MouseDown widens it
        // to the whole line.
        view_.marginAnchor = LineStartOffset(topLine_ + YToLine(y));
        SetCursor(RightArrowCursor());
        return;
    }
    view_.marginAnchor = -1;
    view_.overSelection = false;
    // Dragging is offered only over an editable stream selection, and only in [selStart_,
    // selEnd_), so its end is not part of it.
    const bool overSel = !HasOption(pmoNoDragnDrop) && selLength_ != 0 && !blockActive_ &&
        !readOnly_ && !displayOnly_ && view_.hover >= selStart_ && view_.hover < selEnd_;
    if (overSel) {
        view_.overSelection = true;
        SetCursor(crArrow);
        return;
    }
    TCursor cursor = crIBeam;
    // Past the end there is no format; a key run with its own cursor shows that cursor instead of
    // the I-beam.
    if (view_.hover < TextLength()) {
        const TFormatRun& run = FormatAt(view_.hover);
        if (run.IsKeyRun() && run.cursor != 0) cursor = run.cursor;
    }
    SetCursor(cursor);
}

void TSpanMemoU::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Any button but the left, and every button when display only, just takes focus.
    if (button != mbLeft || displayOnly_) {
        TCustomControl::MouseDown(button, shift, x, y);
        if (CanFocus() && !Focused()) SetFocus();
        return;
    }
    // What lies under the pointer now: lines may have come and gone since it last moved.
    if (!view_.buttonDown) TrackPointer(x, y);
    blockActive_ = false;
    // The press offset is kept so MouseUp can tell a click (release at the same offset) from a
    // drag.
    view_.mouseDownOffset = view_.hover;
    view_.rememberedX = kNoRememberedX;
    view_.buttonDown = true;
    // The second press of a double click stops here, leaving the selection to DblClick.
    if (shift & ssDouble) return;
    extraColumns_ = 0;
    // A press on an editable selection starts a drag: the selection stays and the caret waits for
    // the drop.
    if (view_.overSelection && !readOnly_ && selLength_ != 0) {
        view_.dragging = true;
        view_.dragOutside = false;
        SetCursor(crDrag);
        TCustomControl::MouseDown(button, shift, x, y);
        return;
    }
    if (view_.marginAnchor >= 0) {
        const int32_t line = LineOfOffset(view_.marginAnchor);
        const int32_t p = ParagraphOfLine(line);
        const int32_t k = line - ParagraphFirstLine(p);
        const TLineRecord& r = paras_.Get(p)->lines[k];
        const int32_t a = ParagraphOffset(p) + r.start;
        int32_t b = ParagraphOffset(p) + r.stop;
        // A paragraph's last line takes its two-character break too, except in the last paragraph;
        // for a one-line paragraph at offset 100 with line [0,8) the selection is 100 to 110.
        if (k == paras_.Get(p)->LineCount() - 1 && p < ParagraphCount() - 1) b += 2;
        view_.marginAnchor = a;
        MoveCaretTo(a, false);
        MoveCaretTo(std::min(b, TextLength()), true);
        view_.dragAnchor = a;
    } else {
        int32_t target = view_.hover;
        // With Shift the selection grows from selEnd_ when selLength_ is positive, otherwise from
        // selStart_.
        const int32_t anchor = selLength_ > 0 ? selEnd_ : selStart_;
        MoveCaretTo(target, (shift & ssShift) != 0);
        view_.dragAnchor = (shift & ssShift) ? anchor : target;
        if (HasOption(pmoKeepColumnPos) && TakesVirtualSpace(target))
            extraColumns_ = ColumnsBetween(OffsetToPoint(target).X, x);
        // After the move, which collapses any block: Alt starts a new one here.
        if ((shift & ssAlt) && HasOption(pmoBlockSelection) && !wordWrap_) blockActive_ = true;
    }
    UpdateCaret(false);
    if (blockActive_) {
        // A new block starts as a zero-width column at the caret.
        blockLeft_ = blockRight_ = BlockColumnOfX(view_.caretX);
    }
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus() && !Focused()) SetFocus();
}

void TSpanMemoU::MouseMove(TShiftState shift, int x, int y)
{
    // Moves during an update are passed on without tracking.
    if (updateCount_ > 0) {
        TCustomControl::MouseMove(shift, x, y);
        return;
    }
    TrackPointer(x, y);
    if (!view_.buttonDown) {
        TCustomControl::MouseMove(shift, x, y);
        return;
    }

    // auto-scroll direction and speed
    const int32_t w = ClientWidth(), h = ClientHeight();
    TAutoScrollDirection dir = asNone;
    int level = 0;
    // While dragging text, auto-scroll works only within about 24 pixels around the client area;
    // farther out it stops.
    const bool near = !view_.dragging || (x >= -23 && x < w + 24 && y >= -26 && y < h + 24);
    if (near) {
        // The level is a third of the distance past the edge: 30 pixels left of the client gives
        // level 10, clamped to 7 when timed.
        if (x < 0) dir = asLeft, level = -x / 3;
        if (x > w) dir = asRight, level = (x - w) / 3;
        const bool vertical = !view_.dragging || (x >= -3 && x <= w + 3);
        // Vertical scrolling takes precedence over horizontal, but while dragging only when x is
        // within 3 pixels of the client's width.
        if (vertical && y < -3) dir = asUp, level = -y / 3;
        if (vertical && y > h) dir = asDown, level = (y - h) / 3;
    }
    view_.autoLevel = level;
    // The timer restarts only when the direction changes; a new level alone is picked up by
    // AutoScrollStep.
    if (dir != view_.autoDir) {
        view_.autoDir = dir;
        if (dir == asNone)
            StopAutoScroll();
        else
            StartAutoScroll();
    }

    if (view_.dragging) {
        const bool inside = x >= 0 && y >= 0 && x < w && y < h;
        view_.dragOutside = !inside;
        if (inside) {
            // While dragging, the selection is kept as it is and only the caret is shown at the
            // drop point.
            SetSelectionRaw(selStart_, selEnd_, selLength_ > 0);
            // Ctrl shows the copy cursor, as FinishDrag copies when Ctrl is held.
            SetCursor((shift & ssCtrl) ? DragCopyCursor() : TCursor{crDrag});
            const TPoint p = OffsetToPoint(view_.hover);
            view_.caretX = p.X;
            view_.caretY = p.Y;
            if (Focused()) SetCaretPos(p.X, p.Y);
        } else
            SetCursor(crNoDrop);
        TCustomControl::MouseMove(shift, x, y);
        return;
    }

    const int32_t oldA = selStart_, oldB = selEnd_;
    if (view_.marginAnchor >= 0) {
        const int32_t hoverLine = LineOfOffset(view_.hover);
        const int32_t anchorLine = LineOfOffset(view_.marginAnchor);
        auto lineStartAfter = [&](int32_t l) {
            FormatUpToLine(l + 1);
            // After the last line, the end of the text stands for the next line's start.
            return l + 1 >= LineCount() ? TextLength() : LineStartOffset(l + 1);
        };
        // Line selection always ends after the later of the anchor and hover lines; moving below
        // the anchor starts at the anchor line's start, otherwise the selection starts at the
        // hover offset with the caret there.
        if (hoverLine < anchorLine)
            SetSelectionRaw(view_.hover, lineStartAfter(anchorLine), true);
        else if (hoverLine > anchorLine)
            SetSelectionRaw(LineStartOffset(anchorLine), lineStartAfter(hoverLine), false);
        else
            SetSelectionRaw(view_.hover, lineStartAfter(anchorLine), true);
    } else if (view_.doubleClicked) {
        // Word by word, always holding the word under the press.
        int32_t a = std::min(view_.wordStart, view_.hover);
        int32_t b = std::max(view_.wordEnd, view_.hover);
        const bool caretAtStart = view_.hover < view_.wordStart;
        SetSelectionRaw(a, b, caretAtStart);
        // SelectWord then widens both ends to word boundaries; the caret goes back to the start
        // when the pointer is before the word.
        SelectWord(true);
        if (caretAtStart) SetSelectionRaw(selStart_, selEnd_, true);
    } else {
        const int32_t anchor = view_.dragAnchor;
        SetSelectionRaw(
            std::min(anchor, view_.hover), std::max(anchor, view_.hover), view_.hover < anchor);
        // Once the pointer leaves the press offset, the extra virtual columns are dropped.
        if (!blockActive_ && view_.hover != view_.mouseDownOffset) {
            extraColumns_ = 0;  // the virtual space of the press stays where it was
        } else if (blockActive_) {
            // Past a line's end the block follows the pointer into virtual space.
            const TPoint p = OffsetToPoint(view_.hover);
            extraColumns_ = TakesVirtualSpace(view_.hover) ? ColumnsBetween(p.X, x) : 0;
            blockRight_ = BlockColumnOfX(PastColumns(p.X, extraColumns_));
        }
    }
    if (oldA != selStart_ || oldB != selEnd_ || blockActive_) {
        // A block is repainted whole; a stream selection only over the span covering its old and
        // new ends.
        if (blockActive_)
            Invalidate();
        else
            InvalidateOffsets(std::min(oldA, selStart_), std::max(oldB, selEnd_));
    }
    UpdateCaret(false);
    TCustomControl::MouseMove(shift, x, y);
}

void TSpanMemoU::StartAutoScroll()
{
    // The timer is made on first use, kept in view_ and calls AutoScrollStep on each tick.
    if (!view_.autoTimer) {
        view_.autoTimer = std::make_unique<TTimer>(nullptr);
        view_.autoTimer->SetOnTimer([this](TObject*) { AutoScrollStep(); });
    }
    // Disabling before setting the interval restarts the count with the new interval.
    view_.autoTimer->SetEnabled(false);
    view_.autoTimer->SetInterval(static_cast<uint32_t>(AutoScrollIntervalMs(view_.autoLevel)));
    view_.autoTimer->SetEnabled(true);
    AutoScrollStep();  // the first step at once
}

void TSpanMemoU::StopAutoScroll()
{
    view_.autoDir = asNone;
    if (view_.autoTimer) view_.autoTimer->SetEnabled(false);
}

void TSpanMemoU::AutoScrollStep()
{
    // Scrolling ends once the button is up or there is no direction.
    if (!view_.buttonDown || view_.autoDir == asNone) {
        StopAutoScroll();
        return;
    }
    // Each step scrolls one line or column and places a simulated pointer past the edge by 3 times
    // the level, so MouseMove sees about the same level; going down at level 4 with h 300, y is
    // 313 and (313 - 300) / 3 is 4.
    const int32_t w = ClientWidth(), h = ClientHeight(), d = 3 * view_.autoLevel;
    int mx = view_.lastX, my = view_.lastY;
    switch (view_.autoDir) {
    case asUp:
        if (topLine_ > 0 || view_.vPos > 0) VScroll(SB_LINEUP, 0);
        my = -d - 4;
        break;
    case asDown:
        // Down scrolls only while the top line is at most LineCount minus the visible lines.
        if (topLine_ <= LineCount() - VisibleLines()) VScroll(SB_LINEDOWN, 0);
        my = h + d + 1;
        break;
    case asLeft:
        if (view_.hPos > 0) HScroll(SB_LINELEFT, 0);
        mx = -d - 1;
        break;
    case asRight:
        // Right scrolls only while the horizontal position is short of the widest width minus the
        // client width.
        if (view_.hPos < widest_ - w) HScroll(SB_LINERIGHT, 0);
        mx = w + d + 1;
        break;
    default:
        break;
    }
    const TAutoScrollDirection dir = view_.autoDir;
    // The simulated move extends the selection to the newly scrolled-in text.
    MouseMove(ssLeft, mx, my);
    // The simulated move keeps the direction; its speed may have changed the interval.
    if (view_.autoDir == dir && view_.autoTimer)
        view_.autoTimer->SetInterval(static_cast<uint32_t>(AutoScrollIntervalMs(view_.autoLevel)));
}

void TSpanMemoU::FinishDrag(TShiftState shift)
{
    view_.dragging = false;
    SetCursor(crIBeam);
    const int32_t drop = view_.hover;
    // A drop outside the client area changes nothing.
    if (view_.dragOutside) {
        view_.dragOutside = false;
        return;
    }
    // A drop inside the selection, ends included, only moves the caret there.
    if (drop >= selStart_ && drop <= selEnd_) {
        MoveCaretTo(drop, false);
    } else {
        const std::u16string text = SelText();
        const bool copy = (shift & ssCtrl) != 0;
        const int32_t a = selStart_, b = selEnd_;
        BeginUpdate();
        int32_t at = drop;
        bool removalRecorded = false;
        if (!copy) {
            // The removal may leave closing codes behind: the drop point moves by what
            // the text actually lost.
            const int32_t before = TextLength();
            SetSelectionRaw(a, b, false);
            undoRecorded_ = false;
            InsertTextAt(u"");
            removalRecorded = undoRecorded_;
            // Only a drop after the moved text shifts: moving 10..15 to 30 removes 5 characters,
            // so the text goes in at 25.
            if (drop > b) at += TextLength() - before;
        }
        SetSelectionRaw(at, at, false);
        newUndoRecord_ = true;
        const int32_t beforeInsert = TextLength();
        undoRecorded_ = false;
        InsertTextAt(text);
        // One undo takes back the whole move and nothing else: its two records are chained,
        // and when storing the second trimmed the first away, neither is kept.
        if (removalRecorded && undoRecorded_) {
            if (undoLevel_ >= 2)
                undo_[undoLevel_ - 1].chained = true;
            else
                ClearUndo();
        }
        // The inserted text ends up selected, with the caret at its start.
        SetSelectionRaw(at, at + TextLength() - beforeInsert, true);
        EndUpdate();
        Invalidate();
    }
    UpdateCaret(true);
    ScrollInView();
}

void TSpanMemoU::ReportClick(TMouseButton button)
{
    // the span under the pointer, if any
    const int32_t o = view_.hover;
    // Nothing is reported past the text's end or on a paragraph's break.
    if (o >= TextLength()) return;
    const int32_t p = ParagraphOfOffset(o);
    const TParagraph* P = paras_.Get(p);
    const int32_t base = ParagraphOffset(p), in = o - base;
    if (in >= P->Length()) return;
    int32_t idx = 0;
    while (idx < static_cast<int32_t>(P->runs.size()) && P->runs[idx].position <= in) ++idx;
    const TFormatRun& run = P->FormatBefore(idx);
    // Only key runs with a nonzero context are reported, and only when something receives them.
    if (!run.IsKeyRun() || run.context == 0) return;
    if (!OnContext && listeners_.empty() && !highlighter_) return;
    // The span runs from the start of the run in force (or the paragraph's start) to the next run
    // or the paragraph's end.
    const int32_t start = base + (idx > 0 ? P->runs[idx - 1].position : 0);
    const int32_t stop =
        std::min(idx < static_cast<int32_t>(P->runs.size()) ? base + P->runs[idx].position
                                                            : base + P->Length(),
            TextLength());
    if (!listeners_.empty() || highlighter_) {
        std::u16string text = GetTextRange(start, stop);
        // Listeners get the context in wParam and a pointer to the span's text in lParam; the text
        // lives only until Perform returns.
        Perform(button == mbRight ? WM_USER + 5 : WM_USER + 3,
            static_cast<WPARAM>(static_cast<uint16_t>(run.context)),
            reinterpret_cast<LPARAM>(&text));
    }
    FireEvent(OnContext, this, run.context, start, stop);
    // -1 tells MouseUp the click was reported.
    view_.mouseDownOffset = -1;  // reported
}

void TSpanMemoU::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // After a double click the caret is redrawn at the word selection.
    if (view_.doubleClicked) UpdateCaret(false);
    const bool wasDown = view_.buttonDown;
    view_.buttonDown = false;
    view_.doubleClicked = false;
    StopAutoScroll();
    if (button == mbRight) view_.overSelection = false;
    if (view_.dragging) {
        FinishDrag(shift);
        TCustomControl::MouseUp(button, shift, x, y);
        return;
    }
    (void)wasDown;
    const int32_t hover = view_.hover;
    // A right click is always reported, using the offset under the release point.
    if (button == mbRight) view_.hover = OffsetAtPoint(x, y);
    // A left click is reported only when released at the offset it was pressed on.
    if (hover == view_.mouseDownOffset || button == mbRight) {
        const int32_t before = view_.mouseDownOffset;
        ReportClick(button);
        // A reported click skips the menu and scrolling; otherwise the press offset is put back.
        if (view_.mouseDownOffset == -1) {
            TCustomControl::MouseUp(button, shift, x, y);
            return;
        }
        view_.mouseDownOffset = before;
    }
    TCustomControl::MouseUp(button, shift, x, y);
    // The default menu appears only when no PopupMenu is set, with its items refreshed first.
    if (button == mbRight && !PopupMenu()) {
        UpdateDefaultPopupMenu();
        const TPoint s = ClientToScreen({x, y});
        DefaultPopupMenu()->SetPopupComponent(this);
        DefaultPopupMenu()->Popup(s.X, s.Y);
    }
    if (!displayOnly_) ScrollInView();
}

void TSpanMemoU::DblClick()
{
    if (!displayOnly_) {
        view_.doubleClicked = true;
        // The selection collapses to the press offset and grows to the word there, which MouseMove
        // then keeps held while dragging.
        SetSelectionRaw(view_.mouseDownOffset, view_.mouseDownOffset, false);
        SelectWord(true);
        view_.wordStart = selStart_;
        view_.wordEnd = selEnd_;
        UpdateCaret(false);
    }
    TCustomControl::DblClick();
}

void TSpanMemoU::SelectWord(bool extend)
{
    // Words end at CR, LF or any separator; "foo bar" with the caret at 1 selects "foo", or "foo "
    // under pmoLargeWordSelect.
    auto isBreak = [this](char16_t c) { return c == kCR || c == kLF || separators_.Has(c); };
    const int32_t oldA = selStart_, oldB = selEnd_;
    // The start always walks back to a break; without extend the end stays where it was.
    int32_t a = selStart_;
    while (a > 0 && !isBreak(CharAt(a - 1))) --a;
    int32_t b = selEnd_;
    if (extend) {
        const int32_t len = TextLength();
        while (b < len && !isBreak(CharAt(b))) ++b;
        if (HasOption(pmoLargeWordSelect))
            while (b < len && separators_.Has(CharAt(b))) ++b;
    }
    SetSelectionRaw(a, b, false);
    InvalidateOffsets(std::min(oldA, a), std::max(oldB, b));
}

TPopupMenu* TSpanMemoU::DefaultPopupMenu()
{
    // The menu is built once, owned by the memo and kept in view_.
    if (view_.defaultMenu) return view_.defaultMenu;
    auto* menu = new TPopupMenu(this);
    struct Item {
        const char* caption;
        std::function<void()> action;
    };
    // UpdateDefaultPopupMenu reaches these items by index, so their order must stay; "-" items are
    // separators with no action.
    const Item items[] = {
        {"&Undo", [this] { Undo(); }},
        {"&Redo", [this] { Redo(); }},
        {"-", nullptr},
        {"Cu&t", [this] { CutToClipboard(); }},
        {"&Copy", [this] { CopyToClipboard(); }},
        {"&Paste", [this] { PasteFromClipboard(); }},
        {"-", nullptr},
        {"&Select all", [this] { SelectAll(); }},
    };
    for (const Item& it : items) {
        auto* mi = new TMenuItem(menu);
        mi->SetCaption(it.caption);
        if (it.action) {
            // The action is copied into the handler, as the items array goes away when this
            // returns.
            auto action = it.action;
            mi->OnClick = [action](TObject*) { action(); };
        }
        menu->Items()->Add(mi);
    }
    view_.defaultMenu = menu;
    return menu;
}

void TSpanMemoU::UpdateDefaultPopupMenu()
{
    TMenuItem* items = DefaultPopupMenu()->Items();
    const bool editable = !readOnly_ && !displayOnly_;
    const bool sel = selLength_ != 0;
    // A read-only memo's undo records come from Lines.Add: offering them would let the
    // user take lines back out of a chat.
    items->Items(0)->SetEnabled(editable && undoLevel_ > 0);
    // Redo is enabled while undoLevel_ is below the number of stored records.
    items->Items(1)->SetEnabled(editable && undoLevel_ < UndoCount());
    // Cut needs a selection and an editable memo; Copy only a selection.
    items->Items(3)->SetEnabled(sel && editable);
    items->Items(4)->SetEnabled(sel);
    // Paste needs an editable memo and text on the clipboard in either format.
    items->Items(5)->SetEnabled(
        editable && (Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT)));
    items->Items(7)->SetEnabled(true);
}
