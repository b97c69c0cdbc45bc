#pragma once
// TChatCtrl, the controller of one chat window's input line and memo: a ring of the last
// ten lines walked with Up and Down, the 150-byte cap (counted on the CP949 form), Enter
// sends through the callback, and the memo trimmed to its newest lines once it holds more
// than 25 beyond them. TNoteMessage writes lines, notices and separators into a memo.
//
// Invariant (CheckConsistency): the history holds exactly HistorySize texts and its index
// lies in [0, HistorySize).

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSpanMemoU;
class TEdit;
class TFreeWatch;
class TLSvrInfo;
class TObject;

// The controller of a chat window's input line and memo.
class TChatCtrl {
public:
    static constexpr int kMaxInputBytes = 150;
    static constexpr int kTrimSlack = 25;

    using TSendEvent = std::function<void(const std::string& text)>;

    // Binds the memo's OnChange and the edit's OnClick, OnChange, OnKeyDown, OnKeyPress.
    TChatCtrl(TEdit* edit, int historySize, int keptLines, TSpanMemoU* memo);
    ~TChatCtrl();
    TChatCtrl(const TChatCtrl&) = delete;
    TChatCtrl& operator=(const TChatCtrl&) = delete;

    TSendEvent OnSend;

    void EditClick(TObject* sender);
    void EditChange(TObject* sender);
    void EditKeyPress(TObject* sender, char16_t& key);
    void EditKeyDown(TObject* sender, uint16_t& key);
    void MemoChange(TObject* sender);

    int HistoryIndex() const { return index_; }
    const std::string& History(int i) const { return history_.at(static_cast<size_t>(i)); }
    int HistorySize() const { return static_cast<int>(history_.size()); }
    int KeptLines() const { return kept_; }

    // The chat input the user last clicked (nullptr before any).
    static TEdit* ActiveInput();

    std::string CheckConsistency() const;

private:
    TEdit* edit_;
    TSpanMemoU* memo_;
    int kept_;
    std::vector<std::string> history_;
    int index_ = 0;
    bool busy_ = false;
    std::unique_ptr<TFreeWatch> watch_;  // forgets the edit and the memo when they are freed
};

// Writes lines, notices and separators into a chat memo.
class TNoteMessage {
public:
    TNoteMessage(TLSvrInfo* users, TSpanMemoU* memo) : users_(users), memo_(memo) { }

    // The text as one line; when spaced, with a separator before and after.
    void AddLine(const std::string& text, bool spaced);
    // The same with the line KN text KE.
    void AddNotice(const std::string& text, bool spaced);
    // An empty line, unless the memo is empty or its last line is empty already.
    void AddSeparator();

    TSpanMemoU* Memo() const { return memo_; }
    TLSvrInfo* Users() const { return users_; }

private:
    void Add(const std::string& line);
    TLSvrInfo* users_;  // kept as the note writer is given it; it writes no user data
    TSpanMemoU* memo_;
};
