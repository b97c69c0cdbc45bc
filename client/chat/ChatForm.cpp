/*
 * Handles the events of a chat window and the speaker lookups they need. A context click on the
 * memo finds the span under the click and matches its text against the live speaker ring. It then
 * opens the user menu for a speaker or, failing that, a canned-message menu filled from the
 * clicked name's group. The paragraph and user found are kept for the menu clicks that follow.
 * Font changes go to the memo and, through StoreFontSize, into the login settings, and most mouse
 * events return the focus to the input line.
 */
#include "client/chat/ChatForm.h"

#include <algorithm>

#include "client/app/CannedMessages.h"
#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/app/StringCache.h"
#include "client/chat/ChatLine.h"
#include "client/chat/ChatMemo.h"
#include "client/chat/ChatMenu.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/StdCtrls.h"

namespace {

// String-table ids; when the table gives an empty text, OrDefault uses the literal fallback
// instead.
constexpr int kMemoTextString = 38;  // "[메모]"
constexpr int kLargerFontString = 476;
constexpr int kSmallerFontString = 477;

std::string OrDefault(std::string text, const char* fallback)
{
    return text.empty() ? fallback : text;
}

}  // namespace

bool FindSpeaker(const std::string& spanText, TUserTag& found)
{
    for (const auto& entry : LiveGVar().Speakers.Entries) {
        if (!entry.Used) continue;
        std::string name = ShortName(entry.Tag);
        // compare(0, size, name) tests that the name is a prefix of the span text, so a span
        // shorter than the name never matches.
        if (!name.empty() && spanText.compare(0, name.size(), name) == 0) {
            found = entry.Tag;
            return true;
        }
    }
    return false;
}

std::string LineSpeakerName(const std::string& line)
{
    for (std::string_view key : {ChatKeys::Name, ChatKeys::Highlight, ChatKeys::MemoSender}) {
        size_t at = line.find(key);
        // A key found at 9 or more CP949 bytes into the line is passed over and the next key is
        // tried; a key at byte 4, for example, is taken.
        if (at == std::string::npos || Cp949Length(line.substr(0, at)) >= 9) continue;
        size_t from = at + key.size();
        size_t stop = line.find(ChatKeys::Stop, from);
        // An opening key with no stop after it ends the search with "" and leaves the remaining
        // keys untried.
        if (stop == std::string::npos) return {};
        return line.substr(from, stop - from);
    }
    return {};
}

TChatForm::TChatForm(TComponent* owner, TChatWindowKind kind) : TForm(owner), kind_(kind)
{
    BuildLayout();
}

void TChatForm::FormCreate(TObject*)
{
    channel_ = 0;
    // The point (-1, -1) marks no left-button press, which makes MemoContext do nothing.
    mouseDown_ = TPoint{-1, -1};
    InputState = 1;
}

void TChatForm::FormShow(TObject*)
{
    LFItem->Caption = OrDefault(GetResString(kLargerFontString), "글꼴 확대");
    SFItem->Caption = OrDefault(GetResString(kSmallerFontString), "글꼴 축소");
}

void TChatForm::FormClose(TObject*, TCloseAction& action) { action = caNone; }

void TChatForm::FocusEdit()
{
    if (Edit && Edit->Showing() && Edit->CanFocus()) Edit->SetFocus();
}

void TChatForm::FormActivate(TObject*) { FocusEdit(); }

void TChatForm::FormResize(TObject*)
{
    // The plain memo lays its lines out again by itself on resize.
    if (Memo) Memo->Invalidate();
}

void TChatForm::MemoMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y)
{
    // A right press clears the point, so a context event reached after a right press opens no
    // menu.
    mouseDown_ = button == mbRight ? TPoint{-1, -1} : TPoint{x, y};
    FocusEdit();
}

void TChatForm::MemoMouseUp(TObject*, TMouseButton, TShiftState, int, int) { FocusEdit(); }

void TChatForm::SetChannel(int mode)
{
    channel_ = mode;
    if (Canned) Canned->SetMode(mode);
}

void TChatForm::MemoContext(TObject*, int, int startOffset, int stopOffset)
{
    if (mouseDown_.X < 0) return;
    int line = Memo->LineOfOffset(startOffset);
    if (line < 0) return;
    clickedParagraph_ = Memo->Lines().Get(line);
    std::u16string raw = Utf8ToUtf16(clickedParagraph_);
    int base = Memo->LineOffset(line);
    std::string spanText;
    for (const TChatSpan& span : FindChatSpans(raw)) {
        // Only a span whose bounds, shifted by the line's offset, equal the clicked range exactly
        // is taken; otherwise spanText stays empty and no speaker matches.
        if (base + span.Start != startOffset || base + span.Stop != stopOffset) continue;
        spanText = Utf16ToUtf8(raw.substr(static_cast<size_t>(span.TextStart),
            static_cast<size_t>(span.TextStop - span.TextStart)));
        break;
    }
    // The text stops at its first line break; when there is none, npos keeps it whole.
    spanText = spanText.substr(0, spanText.find_first_of("\r\n"));
    TPoint at = Memo->ClientToScreen(mouseDown_);
    TUserTag tag;
    if (FindSpeaker(spanText, tag)) {
        clickedTag_ = tag;
        // The ban item shows only when CanBan is set and returns true.
        BanItem->Visible = CanBan && CanBan();
        UserMenu->Popup(at.X, at.Y);
    } else if (Canned) {
        const TCannedEntry* entry = Canned->FindByName(spanText);
        if (entry && entry->SubCount > 0) {
            // At most ten items are filled. With SubCount 12 the first ten numbers are shown; with
            // SubCount 3, items 0 to 2 show and items 3 to 9 are hidden.
            int n = std::min(entry->SubCount, kMenuItems);
            for (int i = 0; i < kMenuItems; ++i) {
                TChatMenuItem* item = NameMenu->Items(i);
                item->Visible = i < n;
                if (i >= n) continue;
                int32_t number = entry->SubNumbers[static_cast<size_t>(i)];
                item->SetTag(number);
                item->Caption = Canned->LobbyEntryName(number);
            }
            NameMenu->Popup(at.X, at.Y);
        }
    }
    FocusEdit();
}

void TChatForm::NameMenuClick(TObject* sender)
{
    auto* item = dynamic_cast<TComponent*>(sender);
    if (!item) return;
    // The speaker comes from the paragraph kept by the last MemoContext, not from the menu item;
    // the item supplies only the number held in its tag.
    std::string name = LineSpeakerName(clickedParagraph_);
    TUserTag tag;
    if (name.empty() || !FindSpeaker(name, tag)) return;
    std::string memoText = OrDefault(GetResString(kMemoTextString), "[메모]");
    // When the paragraph holds the memo marker text, the click becomes a ban on its speaker
    // instead of a canned message.
    if (clickedParagraph_.find(memoText) != std::string::npos) {
        if (OnBan) OnBan(tag);
    } else if (OnMemo) {
        OnMemo(tag, static_cast<int32_t>(item->Tag()));
    }
}

void TChatForm::BanMenuClick(TObject* sender)
{
    auto* item = dynamic_cast<TComponent*>(sender);
    if (!item) return;
    intptr_t tag = item->Tag();
    // Tag 5 and tags 5001 to 9999 send no ban. BanItem itself carries tag 0, so a click on it
    // passes.
    if (tag == 5 || (tag >= 5001 && tag <= 9999)) return;
    if (OnBan) OnBan(clickedTag_);
}

int TChatForm::FontSize() const { return Memo ? Memo->Font().Size() : 0; }

void TChatForm::SetFontSize(int size)
{
    if (!Memo) return;
    Memo->Font().SetSize(size);
    Memo->AltFontSize = size;
    Memo->LineHeight = 2 * size;
}

void TChatForm::StoreFontSize(int size)
{
    SetFontSize(size);
    if (!Settings) return;
    Settings->Login.FntSize = size;
    // The new size is written at once to the login section through LoadSave in write mode.
    Settings->LoadSave(kLoginInfoSection, kSettingsWrite, false);
}

void TChatForm::SFItemClick(TObject*)
{
    // Font sizes stay within 7 to 12: at 7 the smaller item does nothing, and at 12 the larger
    // item does nothing.
    if (FontSize() > kMinFontSize) StoreFontSize(FontSize() - 1);
}

void TChatForm::LFItemClick(TObject*)
{
    if (FontSize() < kMaxFontSize) StoreFontSize(FontSize() + 1);
}

void TChatForm::RestoreInput()
{
    if (InputState != 2) return;
    InputState = 1;
    Edit->SetText(SavedInput);
    Edit->SetSelStart(static_cast<int>(Utf8ToUtf16(SavedInput).size()));
}

void TChatForm::MouseMove(TObject*, TShiftState, int, int)
{
    // Every mouse move over the memo or the form calls OnRefresh while the session is logged in.
    if (LiveGVar().LoggedIn && OnRefresh) OnRefresh();
}
