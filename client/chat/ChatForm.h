#pragma once
// TChatForm, a chat window: the read-only display memo over a one-line input. Two exist:
// the lobby chat (kind 0, docked in the lobby panel) and the room chat (kind 1, docked in
// the game window that is shown). A click on a speaker's name opens the user menu (the
// chat-ban item only for a caster, and the font-size items); a click on a name that is no
// speaker but a canned-message group opens the canned-message menu.

#include <cstdint>
#include <functional>
#include <string>

#include "client/session/Packets.h"
#include "platform/ui/Forms.h"

class TChatMemo;
class TChatMenuItem;
class TChatPopupMenu;
class TEdit;
class TOMLCForm;
class TVeskStatus;

enum TChatWindowKind { ckLobby = 0, ckRoom = 1 };

// A chat window: the display memo over a one-line input.
class TChatForm : public TForm {
public:
    static constexpr int kMenuItems = 10;
    static constexpr int kMinFontSize = 7;
    static constexpr int kMaxFontSize = 12;

    // Runs the layout builder (ChatForm.layout.cpp), then FormCreate.
    TChatForm(TComponent* owner, TChatWindowKind kind);

    // ---- components ----
    TChatMemo* Memo = nullptr;
    TEdit* Edit = nullptr;
    TChatPopupMenu* UserMenu = nullptr;  // ten hidden items, the ban item, the font items
    TChatPopupMenu* NameMenu = nullptr;  // ten hidden items for canned messages
    TChatMenuItem* BanItem = nullptr;    // "대화금지", tag 0
    TChatMenuItem* LFItem = nullptr;     // font larger
    TChatMenuItem* SFItem = nullptr;     // font smaller

    // ---- links to the main window (set by it) ----
    // A canned message for a user: (tag, number).
    std::function<void(const TUserTag& tag, int32_t number)> OnMemo;
    // A chat ban on a user.
    std::function<void(const TUserTag& tag)> OnBan;
    // Whether the ban item is offered (the caster's button is visible).
    std::function<bool()> CanBan;
    // The canned-message tables (nullptr: none) and the settings the font size is kept in.
    TOMLCForm* Canned = nullptr;
    TVeskStatus* Settings = nullptr;

    TChatWindowKind Kind() const { return kind_; }
    int Channel() const { return channel_; }
    // The canned-message mode; also given to the tables.
    void SetChannel(int mode);
    // The memo's font (and alternate font) size; the line height is twice it.
    void SetFontSize(int size);
    int FontSize() const;

    // Input put aside: state 1 normal, 2 with the saved text waiting.
    int InputState = 1;
    std::string SavedInput;
    void RestoreInput();

    // What the last click on a span found.
    const std::string& ClickedParagraph() const { return clickedParagraph_; }
    const TUserTag& ClickedUser() const { return clickedTag_; }
    TPoint MouseDownPoint() const { return mouseDown_; }

    // ---- events ----
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormActivate(TObject* sender);
    void FormResize(TObject* sender);
    void MemoMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void MemoMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void MemoContext(TObject* sender, int context, int startOffset, int stopOffset);
    void NameMenuClick(TObject* sender);
    void BanMenuClick(TObject* sender);
    void SFItemClick(TObject* sender);
    void LFItemClick(TObject* sender);
    void MouseMove(TObject* sender, TShiftState shift, int x, int y);

    // Set by the main window: called by MouseMove while logged in (ChatFormsRefresh).
    std::function<void()> OnRefresh;

private:
    void BuildLayout();
    void FocusEdit();
    void StoreFontSize(int size);
    TChatWindowKind kind_;
    int channel_ = 0;
    TPoint mouseDown_{-1, -1};
    std::string clickedParagraph_;
    TUserTag clickedTag_{};
};

// The speaker whose Name1 (cut to 8 CP949 bytes, as shown) begins the span text, from the
// program's ring; false when none (an entry with an empty name matches nothing).
bool FindSpeaker(const std::string& spanText, TUserTag& found);
// The name of a line: the text between its first opening key (K1, else K3, else K2,
// starting within the first 9 characters) and the next stop key; "" when there is none.
std::string LineSpeakerName(const std::string& line);
