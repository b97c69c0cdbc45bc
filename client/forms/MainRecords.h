#pragma once
// The game records' state and handlers: reading a record into View5, the record
// download on message 3026 and the home-page button.
// Owned by the records work; the main window calls the hooks below at fixed points.
// Each hook is an inline no-op until its owner replaces the body with a declaration
// and defines it in MainRecords.cpp (reach the window with static_cast<TMainForm&>(*this)).

#include <string>

#include "platform/ui/Messages.h"

class TMainRecords {
public:
    // FormCreate: bind whatever session handlers the records need.
    void BindRecordHandlers() {}
    // Opens a record in View5; true when it was read without error. Until it is filled
    // every record counts as unreadable, so the main window shows the Part's notice.
    bool LoadGameRecord(const std::string& path) { (void)path; return false; }
    // The application's message hook (installed by FormCreate): acts on message 3026
    // (WM_USER + 2002, WParam the record number) and lets every other message pass.
    void AppMessage(TMsg& msg, bool& handled) { (void)msg; (void)handled; }
    // VeskImg's click: the service's home page.
    void OpenHomePage() {}
};
