/*
 * Wires one chat input and one memo to a TChatCtrl through their event callbacks. A TFreeWatch
 * nulls the controller's pointers when either component is freed, which is why every handler
 * checks for null first. Enter stores the line at the history index, advances the index and sends,
 * while Up and Down move the same index round the ring. A file-wide pointer records the input last
 * clicked; all controllers share it, and it is reset when its edit is freed or its controller
 * destroyed. The memo handler deletes the oldest lines once more than kTrimSlack lines beyond the
 * kept count have built up.
 */
#include "client/chat/ChatController.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "client/chat/ChatLine.h"
#include "client/chat/DisplayMemo.h"
#include "client/chat/FreeWatch.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/StdCtrls.h"

namespace {
TEdit* activeInput = nullptr;
constexpr uint16_t kVkUp = 0x26;
constexpr uint16_t kVkDown = 0x28;
}  // namespace

TChatCtrl::TChatCtrl(TEdit* edit, int historySize, int keptLines, TSpanMemoU* memo)
    : edit_(edit), memo_(memo), kept_(std::max(0, keptLines)),
      history_(static_cast<size_t>(std::max(1, historySize)))
{
    watch_ = std::make_unique<TFreeWatch>([this](TComponent* gone) {
        if (gone == edit_) {
            if (activeInput == edit_) activeInput = nullptr;
            edit_ = nullptr;
        }
        if (gone == memo_) memo_ = nullptr;
    });
    watch_->Watch(edit_);
    watch_->Watch(memo_);
    if (memo_) memo_->OnChange = [this](TObject* s) { MemoChange(s); };
    if (edit_) {
        edit_->OnClick = [this](TObject* s) { EditClick(s); };
        edit_->OnChange = [this](TObject* s) { EditChange(s); };
        edit_->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState) { EditKeyDown(s, key); };
        edit_->OnKeyPress = [this](TObject* s, char16_t& key) { EditKeyPress(s, key); };
    }
}

TChatCtrl::~TChatCtrl()
{
    if (activeInput == edit_) activeInput = nullptr;
    // Each bound handler captures this, so it is removed before the controller is gone; a
    // component that was already freed has been nulled by the watch and is skipped.
    if (memo_) memo_->OnChange = nullptr;
    if (edit_) {
        edit_->OnClick = nullptr;
        edit_->OnChange = nullptr;
        edit_->OnKeyDown = nullptr;
        edit_->OnKeyPress = nullptr;
    }
}

TEdit* TChatCtrl::ActiveInput() { return activeInput; }

void TChatCtrl::EditClick(TObject*) { activeInput = edit_; }

void TChatCtrl::EditChange(TObject*)
{
    if (!edit_) return;
    const std::string& text = edit_->Text();
    if (Cp949Length(text) <= static_cast<size_t>(kMaxInputBytes)) return;
    // The text is cut to 150 CP949 bytes without splitting a character, then the caret is put at
    // its end, measured in UTF-16 code units.
    edit_->SetText(Utf8CutToCp949Bytes(text, kMaxInputBytes));
    edit_->SetSelStart(static_cast<int>(Utf8ToUtf16(edit_->Text()).size()));
}

void TChatCtrl::EditKeyPress(TObject*, char16_t& key)
{
    if (key != u'\r' || !edit_) return;
    // Zeroing the key consumes Enter so the edit does not handle it any further.
    key = 0;
    std::string text = edit_->Text();
    // The text overwrites the slot at the index and the index moves on. With 10 slots and index 9
    // the index wraps to 0, so the oldest line is overwritten next.
    history_[static_cast<size_t>(index_)] = text;
    index_ = (index_ + 1) % HistorySize();
    // The callback may free neither us nor the edit: it only sends.
    if (OnSend) OnSend(text);
    edit_->SetText("");
    if (edit_->CanFocus()) edit_->SetFocus();
}

void TChatCtrl::EditKeyDown(TObject*, uint16_t& key)
{
    if (!edit_ || (key != kVkUp && key != kVkDown)) return;
    const int n = HistorySize();
    // Adding n before the modulo keeps Up from going negative: index 0 with n 10 gives 9, and Down
    // from 9 gives 0.
    index_ = key == kVkUp ? (index_ + n - 1) % n : (index_ + 1) % n;
    edit_->SetText(history_[static_cast<size_t>(index_)]);
    edit_->SetSelStart(static_cast<int>(Utf8ToUtf16(edit_->Text()).size()));
    key = 0;
}

void TChatCtrl::MemoChange(TObject*)
{
    // busy_ keeps MemoChange from running again while its own deletion below changes the memo.
    if (busy_ || !memo_) return;
    TStrings& lines = memo_->Lines();
    const int count = lines.Count();
    if (count <= kept_ + kTrimSlack) return;
    busy_ = true;
    lines.BeginUpdate();
    const int n = count - kept_;
    memo_->SetSelLine(n);
    // Far enough back to reach the start whatever the lines hold; the memo clamps it.
    int64_t back = int64_t{n} * count * kMaxInputBytes;
    memo_->SetSelLength(
        static_cast<int>(-std::min<int64_t>(back, std::numeric_limits<int>::max())));
    memo_->SetSelText(u"");
    lines.EndUpdate();
    busy_ = false;
}

std::string TChatCtrl::CheckConsistency() const
{
    if (history_.empty() || index_ < 0 || index_ >= HistorySize())
        return "the history index is outside the history";
    return "";
}

void TNoteMessage::Add(const std::string& line)
{
    if (memo_) AddMemoLine(memo_, line);
}

void TNoteMessage::AddSeparator()
{
    if (!memo_) return;
    TStrings& lines = memo_->Lines();
    int n = lines.Count();
    if (n == 0 || lines.Get(n - 1).empty()) return;
    Add("");
}

void TNoteMessage::AddLine(const std::string& text, bool spaced)
{
    if (spaced) AddSeparator();
    Add(text);
    if (spaced) AddSeparator();
}

void TNoteMessage::AddNotice(const std::string& text, bool spaced)
{
    AddLine(NoticeLine(text), spaced);
}
