#include "client/forms/MainRecords.h"

#include <filesystem>
#include <system_error>

#include "client/app/BrowserOpen.h"
#include "client/app/Diagnostics.h"
#include "client/app/RandomText.h"
#include "client/app/Settings.h"
#include "client/app/ShowNotify.h"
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
void FillWithRandomLetters(TFixed10& field, const std::string& letters)
{
    for (size_t i = 0; i < field.size(); ++i) field[i] = letters[i % letters.size()];
}

}  // namespace

bool TMainRecords::LoadGameRecord(const std::string& path)
{
    TRecordReadResult read = ReadGameRecordFile(path);
    if (!read.Ok) {
        recordError_ = read.Error;
        ReportCause("record " + path + ": " + read.Error);
        return false;
    }
    // The record opens with what could be read; stderr says what it does not show.
    for (const std::string& warning : read.Warnings) ReportCause("record " + path + ": " + warning);
    opened_ = std::move(read.Record);
    recordError_.clear();

    TGameSlot& slot = host_.FileSlot();
    const std::string letters = RandomLetters(8, 'A');
    FillWithRandomLetters(slot.CasterTag.Name1, letters);
    FillWithRandomLetters(slot.CasterTag.Name2, letters);
    FillWithRandomLetters(slot.CommentatorNameC, letters);
    FillWithRandomLetters(slot.CommentatorNameD, letters);
    slot.Open = false;
    PutRecordNotes(opened_, slot);

    host_.ShowTabButton(kFileTab, true);
    TGameForm& form = host_.FreshFileGameForm();
    ShowRecordInGameForm(opened_, form);
    if (host_.ShownTab() == kFileTab)
        form.RefreshShown();
    else
        host_.ClickTab(kFileTab);
    host_.PressTabButton(kFileTab);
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
    if (got.Stopped) return false;  // the program is ending: no notice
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
