#pragma once
// Drives the program on the headless backend the way a user would: find a form and a
// control by name, click, type, read what is shown, wait for something, take a PNG
// snapshot. Every action queues system-like input and runs the loop until it has
// been delivered, so handlers run exactly as they would on a screen.
//
//   TAutomation ui;
//   ui.Click(ui.Find("LoginForm.OkBtn"));
//   ui.TypeText("바둑 fan\r");
//   ASSERT_TRUE(ui.RunUntil([&] { return ui.Caption(ui.Find("MainForm.TimeP")) != ""; }));
//   ui.SnapshotPng(ui.Form("MainForm"), "main.png");
//
// Modal dialogs: an action that opens one would not return until it closes, so say
// beforehand what to do in it (WhenModal) or how to answer message boxes
// (AnswerMessageBoxes). A modal form nobody expected is cancelled and reported in
// Problems(), so a test fails instead of hanging.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/Headless.h"
#include "platform/ui/Forms.h"

// Drives forms in tests: finds controls by name, clicks, types, reads texts, takes snapshots.
class TAutomation {
public:
    TAutomation();
    ~TAutomation();
    TAutomation(const TAutomation&) = delete;
    TAutomation& operator=(const TAutomation&) = delete;

    HeadlessBackend& Backend() { return backend_; }

    // -- finding --
    // A form by Name, else by class name ("TMainForm"); visible ones first; nullptr if none.
    TCustomForm* Form(const std::string& nameOrClass) const;
    // "Form.Control" (or "Form.Owner.Control" through owned components); nullptr if none.
    TControl* Find(const std::string& path) const;
    TControl* Find(TCustomForm* form, const std::string& name) const;

    // -- mouse (points in the client coordinates of the control or form) --
    void MoveTo(TControl* control, TPoint p);
    void Press(TControl* control, TPoint p, TMouseButton button = mbLeft);
    // A press with no pointer move before it, as when the pointer rests where it last was.
    void PressInPlace(TControl* control, TPoint p, TMouseButton button = mbLeft);
    void Release(TControl* control, TPoint p, TMouseButton button = mbLeft);
    void ClickAt(TControl* control, TPoint p, TMouseButton button = mbLeft);
    void Click(
        TControl* control, TMouseButton button = mbLeft);  // at the centre of its visible part
    void DoubleClick(TControl* control);
    void Drag(TControl* control, TPoint from, TPoint to, int steps = 4);
    void Wheel(TControl* control, int delta);

    // -- keyboard --
    void KeyDown(uint16_t virtualKey);
    void KeyUp(uint16_t virtualKey);
    // Down and up, with the modifiers held around it (ssShift, ssCtrl, ssAlt).
    void PressKey(uint16_t virtualKey, TShiftState shift = 0);
    // UTF-8 text as character input; CR, LF (and CR LF together), tab, backspace and
    // escape are key presses.
    void TypeText(const std::string& utf8);

    // -- reading --
    std::string Caption(const TControl* control) const;
    std::string Text(const TControl* control) const { return Caption(control); }
    std::vector<std::string> Items(const TControl* control) const;
    bool IsShowing(const TControl* control) const { return control && control->Showing(); }

    // -- time --
    // Runs the loop until cond() or timeoutMs of loop time pass. True if cond() held.
    bool RunUntil(const std::function<bool()>& cond, int timeoutMs = 5000);
    void RunFor(int ms);
    // Delivers what is queued and paints.
    void Settle();

    // -- pictures --
    // The form's surface after a paint pass (the caret is not part of it).
    TBitmap Snapshot(TCustomForm* form);
    void SnapshotPng(TCustomForm* form, const std::string& fileName);
    // The visible part of one control's client area, cut from its form's surface.
    TBitmap Snapshot(TControl* control);
    void SnapshotPng(TControl* control, const std::string& fileName);

    // -- dialogs --
    // Runs `action` inside the next modal loop. A dialog the action leaves open (it may
    // throw, which is reported too) is cancelled after kModalWatchdogMs of loop time and
    // reported in Problems().
    void WhenModal(std::function<void(TCustomForm*)> action);
    static constexpr uint32_t kModalWatchdogMs = 10000;
    // Each message box takes the next answer (IDOK, IDYES, ...); its text is logged.
    void AnswerMessageBoxes(std::deque<int> answers);
    const std::vector<std::string>& MessageBoxLog() const { return messageBoxes_; }
    // Things that went wrong without an assertion to catch them (unexpected dialogs).
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    TPoint ScreenPoint(TControl* control, TPoint p) const;
    void Deliver();

    HeadlessBackend& backend_;
    std::deque<std::function<void(TCustomForm*)>> modalActions_;
    std::deque<int> answers_;
    std::vector<std::string> messageBoxes_;
    std::vector<std::string> problems_;
};
