#include "client/forms/MainRecords.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "client/app/BrowserOpen.h"
#include "client/app/Diagnostics.h"
#include "client/app/ShowNotify.h"
#include "client/app/VeskStatus.h"
#include "client/forms/MainForm.h"
#include "client/game/GameForm.h"
#include "client/game/GameSlot.h"
#include "client/records/RecordApply.h"
#include "client/records/RecordReader.h"
#include "platform/net/HttpClient.h"
#include "platform/net/RecordRequest.h"

namespace {

constexpr int kFileTab = kFileSlot + 1;  // " View5"

// Eight random capitals, repeated to the field's end: no login name is ever equal, so
// the viewer of a record is neither its caster nor a commentator.
void FillWithRandomLetters(TFixed10& field, const char (&letters)[8])
{
    for (size_t i = 0; i < field.size(); ++i) field[i] = letters[i % 8];
}

}  // namespace

bool TMainRecords::LoadGameRecord(const std::string& path)
{
    auto& main = static_cast<TMainForm&>(*this);
    TRecordReadResult read = ReadGameRecordFile(path);
    if (!read.Ok) {
        recordError_ = read.Error;
        ReportCause("record " + path + ": " + read.Error);
        return false;
    }
    opened_ = std::move(read.Record);
    recordError_.clear();

    TGameSlot& slot = main.Slots[kFileSlot];
    char letters[8];
    for (char& c : letters) c = char('A' + std::rand() % 26);
    FillWithRandomLetters(slot.CasterTag.Name1, letters);
    FillWithRandomLetters(slot.CasterTag.Name2, letters);
    FillWithRandomLetters(slot.CommentatorNameC, letters);
    FillWithRandomLetters(slot.CommentatorNameD, letters);
    slot.Open = false;
    PutRecordNotes(opened_, slot);

    main.CtrlBtn[kFileTab]->SetVisible(true);
    if (slot.GameForm)
        slot.GameForm->ResetView();
    else {
        slot.GameForm = new TGameForm(&main, &main);
        slot.GameForm->SetName(GameFormName(kFileSlot));
    }
    TGameForm* form = slot.GameForm;
    ShowRecordInGameForm(opened_, *form);
    if (main.ShownTab() == kFileTab)
        form->RefreshShown();
    else
        main.CtrlBtnClick(main.CtrlBtn[kFileTab]);
    main.CtrlBtn[kFileTab]->SetDown(true);
    return true;
}

void TMainRecords::AppMessage(TMsg& msg, bool& handled)
{
    if (msg.message != WM_RECORD_REQUEST) return;
    handled = true;
    // The endpoint only posts numbers of at most INT32_MAX; anything else is not ours.
    if (msg.wParam > WPARAM(INT32_MAX)) return;
    FetchGameRecord(int32_t(msg.wParam));
}

bool TMainRecords::FetchGameRecord(int32_t number)
{
    namespace fs = std::filesystem;
    const std::string& liveDir = LiniInfo().Login.LiveDir;
    const std::string path =
        (fs::path(liveDir.empty() ? "." : liveDir) / kFetchedRecordName).string();
    // An older download must never be opened in place of the one asked for.
    std::error_code ec;
    fs::remove(path, ec);
    const std::string url = WebHostUrl(kRecordDirectory + std::to_string(number) + ".sgf");
    const HttpResult got = HttpGetToFile(url, path, "\r\n");
    bool ok = false;
    if (!got.Ok()) {
        recordError_ = got.Error;
        ReportCause("record " + std::to_string(number) + " from " + url + ": " + got.Error);
    } else if (fs::exists(path, ec)) {
        ok = LoadGameRecord(path);
    }
    if (!ok) ShowNotify(kNoRecordNotice, kNoRecordNoticeMs);
    return ok;
}

void TMainRecords::OpenHomePage() { OpenBrowser(WebHostUrl("/")); }

void TMainRecords::OpenBrowser(const std::string& url)
{
    // The desktop's browser finds or opens its own window; there is no window to reuse.
    if (BrowserOpener)
        BrowserOpener(url);
    else
        OpenInBrowser(url);
}
