// Builder of a chat window: the display memo over the one-line input, the user menu and
// the canned-message menu; then the creation protocol (Loaded, then OnCreate).
#include "client/chat/ChatForm.h"
#include "client/chat/ChatMemo.h"
#include "client/chat/ChatMenu.h"
#include "platform/ui/StdCtrls.h"

void TChatForm::BuildLayout()
{
    // The name follows the kind, so the lobby and room windows get distinct names, as do their
    // menus below.
    SetName(kind_ == ckLobby ? "LobbyChat" : "RoomChat");
    SetBorderStyle(bsNone);
    SetBounds(0, 0, 400, 224);
    Font().SetName("굴림체");
    Font().SetHeight(-12);
    Font().SetCharset(HANGEUL_CHARSET);

    // The input is created and aligned to the bottom, 21 pixels high, before the memo is placed.
    Edit = new TEdit(this);
    Edit->SetName("Edit");
    Edit->SetParent(this);
    Edit->SetAlign(alBottom);
    Edit->SetHeight(21);

    Memo = PlaceDisplayMemo(this, this);
    Memo->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        MemoMouseDown(s, b, sh, x, y);
    };
    Memo->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        MemoMouseUp(s, b, sh, x, y);
    };
    Memo->OnMouseMove = [this](
                            TObject* s, TShiftState sh, int x, int y) { MouseMove(s, sh, x, y); };
    Memo->OnContext = [this](TObject* s, int c, int a, int b) { MemoContext(s, c, a, b); };
    // Mouse moves over both the memo and the bare form reach MouseMove.
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { MouseMove(s, sh, x, y); };

    const std::string prefix = kind_ == ckLobby ? "Lobby" : "Room";
    UserMenu = new TChatPopupMenu(this);
    UserMenu->SetName(prefix + "UserMenu");
    // The ten hidden user items get tags 1 to 10 and no click handler; the ban and font items
    // follow them with tag 0.
    for (int i = 0; i < kMenuItems; ++i)
        UserMenu->Add("UserItem" + std::to_string(i), "", i + 1, nullptr)->Visible = false;
    BanItem = UserMenu->Add("BanItem", "대화금지", 0, [this](TObject* s) { BanMenuClick(s); });
    LFItem = UserMenu->Add("LFItem", "글꼴 확대", 0, [this](TObject* s) { LFItemClick(s); });
    SFItem = UserMenu->Add("SFItem", "글꼴 축소", 0, [this](TObject* s) { SFItemClick(s); });

    NameMenu = new TChatPopupMenu(this);
    NameMenu->SetName(prefix + "NameMenu");
    // The name menu's ten items all start hidden with tag 0 and share NameMenuClick; MemoContext
    // later shows them, captions them and sets their tags.
    for (int i = 0; i < kMenuItems; ++i)
        NameMenu
            ->Add("NameItem" + std::to_string(i), "", 0, [this](TObject* s) { NameMenuClick(s); })
            ->Visible = false;

    // The form handlers must be assigned before FinishCreate, since it runs OnCreate and would
    // otherwise never reach FormCreate.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    FinishCreate();
}
