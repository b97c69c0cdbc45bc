/*
 * Handles the events of the caster dialog. The pages are refilled whenever the page or the chosen
 * game changes. Whether a slot holds a game is decided by the callback passed in, and the game
 * information is read from GameInfoTable. OK records which page was confirmed and closes the
 * dialog only once a game is chosen. The radio buttons write their tag into Action.
 */
#include "client/forms/CasterDialog.h"

#include "client/app/ShowNotify.h"
#include "client/app/StringCache.h"
#include "client/game/GameSlot.h"
#include "client/session/FixedFields.h"
#include "platform/core/TextCodec.h"

namespace {

constexpr const char* kChooseGame = "대국번호를 선택해 주세요.";
constexpr int kNoticeMs = 1500;

// Adds unit to each item, then selects index selected; cbTickC gets "1 ", "3 " and "5 " plus the
// unit, and index 1 picks the "3 " entry.
void Fill(
    TComboBox* box, std::initializer_list<const char*> items, const std::string& unit, int selected)
{
    box->Items().Clear();
    for (const char* item : items) box->Items().Add(item + unit);
    box->SetItemIndex(selected);
}

}  // namespace

TGCastForm::TGCastForm(
    TComponent* owner, std::function<bool(int slot)> slotOpen, std::function<bool()> casterVisible)
    : TForm(owner), slotOpen_(std::move(slotOpen)), casterVisible_(std::move(casterVisible))
{
    // Every control pointer stays null until BuildLayout creates it, so nothing may touch a
    // control before this call.
    BuildLayout();
}

bool TGCastForm::ChosenSlotOpen() const
{
    const int slot = GameSlot();
    // When nothing is selected, GameSlot is -1 and the check fails before the callback is called;
    // a null callback also counts as closed.
    return slot >= 0 && slot < kGames && slotOpen_ && slotOpen_(slot);
}

void TGCastForm::FormCreate(TObject*)
{
    cbGameN->Items().Clear();
    // Item n-1 names game n, so the item index doubles as the slot 0..3.
    for (int n = 1; n <= kGames; ++n) cbGameN->Items().Add("제 " + std::to_string(n) + "국");
    cbGameN->SetItemIndex(-1);
    // With no item selected, GameSlot stays -1 until the user picks a game.
    cbGameN->SetText("선택 요망");
}

void TGCastForm::FormShow(TObject*)
{
    SetText("생중계 정보설정");
    OkBtn->SetCaption("확인");
    CcBtn->SetCaption("취소");
    // A missing callback leaves both end actions disabled.
    const bool caster = casterVisible_ && casterVisible_();
    rbGameEnd->SetEnabled(caster);
    rbLiveStop->SetEnabled(caster);
    FillGamePage();
}

void TGCastForm::FillGamePage()
{
    const std::string minutes = GetResString(52), hours = GetResString(53);
    cbBaseT->Items().Clear();
    for (const char* m : {" 5 ", "10 ", "20 ", "30 ", "40 ", "50 ", "60 ", "90 "})
        cbBaseT->Items().Add(m + minutes);
    for (const char* h : {"2 ", "3 ", "5 ", "8 "}) cbBaseT->Items().Add(h + hours);
    cbBaseT->Items().Add(GetResString(54));
    // Items 0 to 7 are the minute entries and 8 is "2 " hours, so index 9 selects the "3 " hours
    // entry.
    cbBaseT->SetItemIndex(9);
    // Index 5 is the "60 " entry.
    Fill(cbTickT, {"10 ", "20 ", "30 ", "40 ", "50 ", "60 "}, GetResString(55), 5);
    Fill(cbTickC, {"1 ", "3 ", "5 "}, GetResString(56), 1);
    ClearInfoPage();
}

void TGCastForm::ClearInfoPage()
{
    for (TEdit* e : {Title, BPName, WPName, Helper, Caster, BFName, WFName}) e->SetText("");
    Memo->Lines().Clear();
}

void TGCastForm::FillInfoPage()
{
    // A closed or unchosen slot blanks the fields so no other game's data stays on screen.
    if (!ChosenSlotOpen()) {
        ClearInfoPage();
        ShowNotify(kChooseGame, kNoticeMs);
        return;
    }
    // The index is safe here because ChosenSlotOpen has checked that the slot lies in 0..kGames-1.
    const TGameInfoPacket& info = GameInfoTable()[size_t(GameSlot())].Info;
    Title->SetText(FixedToStr(info.Title));
    WPName->SetText(FixedToStr(info.WhiteName));
    BPName->SetText(FixedToStr(info.BlackName));
    WFName->SetText(FixedToStr(info.WhitePhoto));
    BFName->SetText(FixedToStr(info.BlackPhoto));
    Helper->SetText(FixedToStr(info.Commentator));
    Caster->SetText(FixedToStr(info.Caster));
    Memo->Lines().Clear();
    // The description is added only when its length is positive, converted from CP949.
    if (info.MemoLength > 0) Memo->Lines().Add(Cp949ToUtf8(info.MemoView()));
}

void TGCastForm::FillSettingsPage()
{
    // The notice is only a warning; the page is still reset.
    if (!ChosenSlotOpen()) ShowNotify(kChooseGame, kNoticeMs);
    // The reset to ActionNone matches rbCancel being checked, since that button's tag is
    // ActionNone.
    Action = ActionNone;
    seWTime->SetValue(60);
    seBTime->SetValue(60);
    rbCancel->SetChecked(true);
}

void TGCastForm::PageCtrlChange(TObject*)
{
    switch (PageCtrl->ActivePageIndex()) {
    case 0:
        FillGamePage();
        break;
    case 1:
        FillInfoPage();
        break;
    case 2:
        FillSettingsPage();
        break;
    default:
        break;
    }
}

// Picking another game refills whichever page is active, so the information page follows the new
// game.
void TGCastForm::cbGameNChange(TObject* sender) { PageCtrlChange(sender); }

void TGCastForm::OKButtonClick(TObject*)
{
    // The index plus one gives PageGameStart, PageGameInfo or PageSettings; it is recorded even
    // when OK is refused below.
    PageConfirmed = PageCtrl->ActivePageIndex() + 1;
    if (GameSlot() < 0) {
        ShowNotify(kChooseGame, kNoticeMs);
        return;
    }
    SetModalResult(mrOk);
}

void TGCastForm::CcBtnClick(TObject*) { SetModalResult(mrCancel); }

void TGCastForm::TitleKeyPress(TObject* sender, char16_t& key)
{
    if (key != u'\r') return;
    // Zeroing the key swallows Enter, and focus moves to the next control instead.
    key = 0;
    SelectNext(dynamic_cast<TWinControl*>(sender), true, true);
}

void TGCastForm::rbCancelClick(TObject* sender)
{
    // Every action radio button shares this handler, so Action takes the tag of the button that
    // was clicked.
    if (auto* c = dynamic_cast<TControl*>(sender)) Action = int(c->Tag());
}
