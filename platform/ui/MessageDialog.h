#pragma once
// The message box the application shows when no other answer is set: a modal form
// with the text and one button per answer (captions in the system's language, Korean
// by default). Enter presses the default button and Escape the cancelling one.

#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// One answer's button; its keys are every push button's (TButtonControl).
class TMessageButton : public TButtonControl {
public:
    TMessageButton(TComponent* owner, int result);
    int Result() const { return result_; }
    bool IsDefault = false;
    bool IsCancel = false;

protected:
    void Paint() override;
    void Click() override;
    void Dispatch(TMessage& message) override;
    bool AnswersReturn() const override { return Focused() || IsDefault; }
    bool AnswersEscape() const override { return IsCancel; }

private:
    int result_;
};

// The message box form: the text and one button per answer.
class TMessageForm : public TForm {
public:
    // Builds the box for MessageBox's text, caption and MB_ flags.
    TMessageForm(
        TComponent* owner, const std::string& text, const std::string& caption, uint32_t flags);
    const std::string& MessageText() const { return message_; }
    const std::vector<TMessageButton*>& Buttons() const { return buttons_; }

protected:
    void Paint() override;

private:
    std::string message_;
    TRect textRect_{};
    std::vector<TMessageButton*> buttons_;
};

// Shows the box modally and returns the button's answer (IDOK, IDYES, ...); closing it
// answers IDCANCEL when the box has a cancelling button, else its first answer.
int ShowMessageDialog(const std::string& text, const std::string& caption, uint32_t flags);
