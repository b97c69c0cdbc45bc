/*
 * Drives the commentary panel: the mark panel's mode and letter, the move caption, and the memo's
 * diagram links. A click that concerns the shown game goes out only through a main-window
 * callback, and each callback is checked for being set before it is called. A clicked link is
 * turned back into its diagram number by DiagramLinkNumber, which reads the text DiagramLinkLine
 * writes.
 */
#include "client/game/CommentaryPanel.h"

#include <cctype>

#include "client/app/StringCache.h"
#include "client/chat/ChatMemo.h"
#include "platform/core/TextCodec.h"

std::string DiagramLinkLine(int32_t n, int k)
{
    // The link text is wrapped in three key characters at each end, and MemoContext strips exactly
    // three from each side before parsing.
    return "\x03\x03\x03reference " + std::to_string(n) + "-" + std::to_string(k) + "\x04\x04\x04";
}

std::optional<int> DiagramLinkNumber(std::string_view text)
{
    static constexpr std::string_view kPrefix = "reference ";
    if (text.size() <= kPrefix.size() || text.substr(0, kPrefix.size()) != kPrefix) return {};
    const std::string_view rest = text.substr(kPrefix.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0) return {};
    const std::string_view move = rest.substr(0, dash), k = rest.substr(dash + 1);
    // Each part may have at most six digits, which keeps std::stoi within int. For "reference
    // 12-3" the result is 3; the move number is checked but never returned.
    auto digits = [](std::string_view s) {
        if (s.empty() || s.size() > 6) return false;
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    };
    if (!digits(move) || !digits(k)) return {};
    return std::stoi(std::string(k));
}

THTxtForm::THTxtForm(TComponent* owner) : TForm(owner) { BuildLayout(); }

void THTxtForm::FormCreate(TObject*)
{
    MarkMode = 0;
    ShownSlot = -1;
    ExitBtn->SetCaption(GetResString(370));
    rbMove->SetCaption(GetResString(16));
    rbMark->SetCaption(GetResString(17));
    HelpBtn->SetCaption(GetResString(19));
    MarkBtn->SetCaption(GetResString(20));
    MarkTurn->SetCaption(GetResString(21));
    lbSeq->Font().SetName("Arial");
    lbEval->Font().SetName("Arial");
}

void THTxtForm::FillLetters()
{
    cbMark->Items().Clear();
    for (int i = 0; i < kLetters; ++i) cbMark->Items().Add(std::string(1, char('A' + i)));
    cbMark->SetItemIndex(0);
}

int THTxtForm::MarkLetter() const { return cbMark->ItemIndex() < 0 ? 0 : cbMark->ItemIndex(); }

void THTxtForm::ShowMarkPanel()
{
    MarkMode = 0;
    pMark->Show();
    rbMove->SetChecked(true);
    MarkTurn->SetChecked(true);
    FillLetters();
}

void THTxtForm::HideMarkPanel() { pMark->Hide(); }

void THTxtForm::NextMarkLetter()
{
    if (!MarkTurn->Checked()) return;
    // Wraps after Z, so index 25 goes back to 0.
    cbMark->SetItemIndex((MarkLetter() + 1) % kLetters);
}

void THTxtForm::ShowMoveNumber(int n)
{
    lbSeq->SetWidth(100);
    // Centres the 100-pixel caption: on the panel's 240-pixel width it sits at 70, where the
    // layout placed it. The evaluation caption shares those bounds, so it is hidden.
    lbSeq->SetLeft((ClientWidth() - 100) / 2);
    lbSeq->SetText(std::to_string(n) + GetResString(99));
    lbEval->Hide();
}

void THTxtForm::rbMoveClick(TObject* sender)
{
    auto* b = dynamic_cast<TRadioButton*>(sender);
    if (!b) return;
    // Both radio buttons share this handler, and the tag is the mode. Switching to marks restarts
    // the letters at A.
    MarkMode = int(b->Tag());
    if (MarkMode == 1) FillLetters();
}

void THTxtForm::MarkBtnClick(TObject*)
{
    if (ShownSlot >= 0 && IsSlotOpen && IsSlotOpen(ShownSlot) && OnClearMarks)
        OnClearMarks(ShownSlot);
    // The letter resets to A and the button pops up even when no open slot was cleared.
    cbMark->SetItemIndex(0);
    MarkBtn->SetDown(false);
}

void THTxtForm::HelpBtnClick(TObject*)
{
    if (ShownSlot >= 0 && OnSendDiagram) OnSendDiagram(ShownSlot);
}

void THTxtForm::pMarkResize(TObject*)
{
    const int left = pMark->ClientWidth() - 68;
    for (TControl* c : {static_cast<TControl*>(MarkBtn), static_cast<TControl*>(OMBBvl),
             static_cast<TControl*>(HelpBtn), static_cast<TControl*>(OHBBvl)})
        c->SetLeft(left);
}

void THTxtForm::MemoClick(TObject*)
{
    if (OnFocusChat) OnFocusChat();
}

void THTxtForm::MemoContext(TObject*, int, int startOffset, int stopOffset)
{
    // The span's run includes its three key characters at each end.
    const std::u16string all = Utf8ToUtf16(Memo->Lines().Text());
    // Offsets count UTF-16 code units of the memo text. A span of six units or fewer has nothing
    // between its key characters. For example, start 10 and stop 26 give the ten units from 13.
    if (startOffset < 0 || stopOffset > int(all.size()) || stopOffset - startOffset <= 6) return;
    const std::u16string inner =
        all.substr(size_t(startOffset) + 3, size_t(stopOffset - startOffset - 6));
    if (const std::optional<int> k = DiagramLinkNumber(Utf16ToUtf8(inner)); k && OnOpenDiagram)
        OnOpenDiagram(*k);
}
