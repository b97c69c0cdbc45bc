// The caster dialog's layout: the game number above three pages, OK and Cancel below.
#include "client/forms/CasterDialog.h"
#include "client/forms/DialogFrame.h"
#include "client/ui/Place.h"

namespace {

TSpinEdit* Spin(TGCastForm* f, TWinControl* parent, const char* name, int left, int top, int min,
    int max, int value)
{
    // Every spin edit is 70 by 22; the range is set before the starting value.
    TSpinEdit* s = Place<TSpinEdit>(f, parent, name, left, top, 70, 22);
    s->SetMinValue(min);
    s->SetMaxValue(max);
    s->SetValue(value);
    return s;
}

}  // namespace

// Builds all the controls first, then wires the events. OnCreate is assigned before FinishCreate,
// which runs the creation protocol, so FormCreate can fill cbGameN.
void TGCastForm::BuildLayout()
{
    SetName("GCastForm");
    SetText("생중계 정보설정");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 380, 400);
    Font().SetName("굴림체");
    Font().SetHeight(-12);
    Font().SetCharset(HANGEUL_CHARSET);

    PlaceLabel(this, this, "GameL", 10, 14, 60, 18)->SetText("대국번호");
    cbGameN = Place<TComboBox>(this, this, "cbGameN", 80, 10, 120, 22);
    PageCtrl = Place<TPageControl>(this, this, "PageCtrl", 8, 40, 360, 280);
    const char* pageNames[3] = {"ts1", "ts2", "ts3"};
    const char* pageTexts[3] = {"대국시작", "대국정보", "기타설정"};
    // The pointers to the members let the loop store each new sheet into ts1, ts2 or ts3. The
    // order of creation sets the page indexes 0 to 2 that PageCtrlChange switches on.
    TTabSheet** pages[3] = {&ts1, &ts2, &ts3};
    for (int i = 0; i < 3; ++i) {
        TTabSheet* t = new TTabSheet(this);
        t->SetName(pageNames[i]);
        t->SetPageControl(PageCtrl);
        t->SetText(pageTexts[i]);
        *pages[i] = t;
    }

    // Page 1: clocks and komi.
    const char* clockLabels[4] = {"기본시간", "초읽기", "횟수", "덤(백)"};
    // Label rows are 34 apart, at 16, 50, 84 and 118, each 4 pixels below its control at 12, 46,
    // 80 and 114. Their names run ClockL1 to ClockL4.
    for (int i = 0; i < 4; ++i)
        PlaceLabel(this, ts1, std::string("ClockL") + char('1' + i), 12, 16 + 34 * i, 80, 18)
            ->SetText(clockLabels[i]);
    cbBaseT = Place<TComboBox>(this, ts1, "cbBaseT", 100, 12, 120, 22);
    cbTickT = Place<TComboBox>(this, ts1, "cbTickT", 100, 46, 120, 22);
    cbTickC = Place<TComboBox>(this, ts1, "cbTickC", 100, 80, 120, 22);
    // Komi ranges from 0 to 100 and starts at 6.
    sEdit = Spin(this, ts1, "sEdit", 100, 114, 0, 100, 6);

    // Page 2: the game information.
    const char* infoNames[7] = {
        "Title", "BPName", "WPName", "Helper", "Caster", "BFName", "WFName"};
    const char* infoLabels[7] = {"제목", "흑", "백", "해설", "진행", "흑 사진", "백 사진"};
    TEdit** infoEdits[7] = {&Title, &BPName, &WPName, &Helper, &Caster, &BFName, &WFName};
    // The rows are 26 apart, with each label 4 pixels below its edit. The last edit (i = 6) sits
    // at 162 and ends at 184, just above the memo at 190.
    for (int i = 0; i < 7; ++i) {
        PlaceLabel(this, ts2, std::string(infoNames[i]) + "L", 8, 10 + 26 * i, 60, 18)
            ->SetText(infoLabels[i]);
        TEdit* e = Place<TEdit>(this, ts2, infoNames[i], 72, 6 + 26 * i, 270, 22);
        // All seven edits share TitleKeyPress, so Enter steps from field to field.
        e->OnKeyPress = [this](TObject* s, char16_t& k) { TitleKeyPress(s, k); };
        *infoEdits[i] = e;
    }
    Memo = Place<TMemo>(this, ts2, "Memo", 8, 190, 334, 54);

    // Page 3: clock actions and remaining times.
    const char* actionNames[7] = {
        "rbTimeOff", "rbTimeOn", "rbBTime", "rbWTime", "rbGameEnd", "rbLiveStop", "rbCancel"};
    const char* actionTexts[7] = {"시간 멈춤", "시간 동작", "시간 수정(흑)", "시간 수정(백)",
        "대국 종료", "중계 취소", "선택 취소"};
    // The tags run parallel to the names; rbCancel carries ActionNone, so picking it clears
    // Action.
    const int actionTags[7] = {ActionClockStop, ActionClockRun, ActionBlackTime, ActionWhiteTime,
        ActionGameEnd, ActionBroadcastStop, ActionNone};
    TRadioButton** actions[7] = {
        &rbTimeOff, &rbTimeOn, &rbBTime, &rbWTime, &rbGameEnd, &rbLiveStop, &rbCancel};
    for (int i = 0; i < 7; ++i) {
        // The rows are 30 apart; the seventh button sits at 190.
        TRadioButton* r = Place<TRadioButton>(this, ts3, actionNames[i], 12, 10 + 30 * i, 130, 20);
        r->SetCaption(actionTexts[i]);
        r->SetTag(actionTags[i]);
        r->OnClick = [this](TObject* s) { rbCancelClick(s); };
        *actions[i] = r;
    }
    PlaceLabel(this, ts3, "BTimeL", 160, 74, 80, 18)->SetText("흑 남은 분");
    // The remaining-minute spins (1 to 500, starting at 60) sit level with rbBTime (top 70) and
    // rbWTime (top 100), the third and fourth rows.
    seBTime = Spin(this, ts3, "seBTime", 250, 70, 1, 500, 60);
    PlaceLabel(this, ts3, "WTimeL", 160, 104, 80, 18)->SetText("백 남은 분");
    seWTime = Spin(this, ts3, "seWTime", 250, 100, 1, 500, 60);

    OkBtn = NewDialogButton(this);
    CcBtn = NewDialogButton(this);
    OkBtn->SetName("OkBtn");
    CcBtn->SetName("CcBtn");
    // The buttons sit at 332, below the page control, which ends at 320.
    OkBtn->SetBounds(200, 332, 76, 26);
    CcBtn->SetBounds(286, 332, 76, 26);
    OkBtn->SetParent(this);
    CcBtn->SetParent(this);
    OkBtn->OnClick = [this](TObject* s) { OKButtonClick(s); };
    CcBtn->OnClick = [this](TObject* s) { CcBtnClick(s); };
    PageCtrl->OnChange = [this](TObject* s) { PageCtrlChange(s); };
    cbGameN->OnChange = [this](TObject* s) { cbGameNChange(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}
