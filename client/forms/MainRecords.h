#pragma once
// TMainRecords, the main window's records part: reading a record into View5, the record
// download on message 3026 and the home-page button. It asks the main window only
// through IRecordsHost.

#include <cstdint>
#include <functional>
#include <string>

#include "client/records/GameRecord.h"
#include "platform/ui/Messages.h"

// The notice for a record that cannot be read or fetched.
inline constexpr const char* kNoRecordNotice = "해당 기보가 없습니다.";
inline constexpr int kNoRecordNoticeMs = 1500;
// Where message 3026 fetches records from, on the service's web host.
inline constexpr const char* kRecordDirectory = "/halvorn/plexor/gibo/";
// The file a fetched record is saved as before it is opened.
inline constexpr const char* kFetchedRecordName = "livetemp.sgf";

class TGameForm;
class TGameSlot;

// What the records part needs of the main window around it.
class IRecordsHost {
public:
    virtual ~IRecordsHost() = default;
    // The record's slot and its game window, made or reset for a new record.
    virtual TGameSlot& FileSlot() = 0;
    virtual TGameForm& FreshFileGameForm() = 0;
    // 0 for the lobby, slot + 1 for a game view.
    virtual int ShownTab() const = 0;
    virtual void ShowTabButton(int tab, bool show) = 0;
    // As a click on a tab's button.
    virtual void ClickTab(int tab) = 0;
    // Shows a tab's button pressed.
    virtual void PressTabButton(int tab) = 0;
};

// The main window's records part: records opened from files or fetched.
class TMainRecords {
public:
    explicit TMainRecords(IRecordsHost& host) : host_(host) { }
    TMainRecords(const TMainRecords&) = delete;
    TMainRecords& operator=(const TMainRecords&) = delete;

    // Opens a record in View5; true when it was read without error and shown.
    bool LoadGameRecord(const std::string& path);
    // The application's message hook (installed by FormCreate): acts on message 3026
    // (WM_USER + 2002, WParam the record number) and lets every other message pass.
    void AppMessage(TMsg& msg, bool& handled);
    // VeskImg's click: the service's home page.
    void OpenHomePage();
    // Opens an address in the desktop's browser (xdg-open).
    void OpenBrowser(const std::string& url);

    // Fetches record `number` from the web host into kFetchedRecordName (in the live
    // folder, else the current folder) and opens it; shows kNoRecordNotice and answers
    // false when it cannot be fetched or read.
    bool FetchGameRecord(int32_t number);

    // Opens an address; ShellOpen (xdg-open) unless replaced (tests record instead).
    std::function<bool(const std::string& url)> BrowserOpener;

    // The record last opened.
    const TGameRecord& OpenedRecord() const { return opened_; }
    // Why the last LoadGameRecord or FetchGameRecord failed (English; empty on success).
    const std::string& RecordError() const { return recordError_; }

private:
    IRecordsHost& host_;
    TGameRecord opened_;
    std::string recordError_;
};
