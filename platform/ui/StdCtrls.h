#pragma once
// The standard controls: label, single-line edit, memo, buttons, check box, radio button,
// list box and drop-down list. They are painted by us with the classic look and the
// system colour table. Text is UTF-8 outside; the edits work on UTF-16 units inside, as
// the system's edits count positions, and MaxLength counts the bytes of the code-page 949
// form, the length the texts have where they are stored and sent.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/StringList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EditText.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScrollBarCtrl.h"
#include "platform/ui/ScrollBars.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TEditBorderStyle { ebsNone, ebsSingle };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// Edit-control messages the program may send.
enum : uint32_t {
    EM_GETSEL = 0x00B0,
    EM_SETSEL = 0x00B1,
    EM_SCROLLCARET = 0x00B7,
    EM_GETLINECOUNT = 0x00BA,
    EM_REPLACESEL = 0x00C2,
    EM_LIMITTEXT = 0x00C5,
    EM_SETREADONLY = 0x00CF,
};

// The accelerator letter of a caption ("&Open" -> 'o'), 0 when none.
char16_t AcceleratorOf(const std::string& caption);
// Whether a dialog character (CM_DIALOGCHAR's WParam) is the caption's accelerator.
bool IsAccel(char16_t ch, const std::string& caption);

// A text drawn on its parent; no window of its own.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c);
    void SetText(const std::string& text) override;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void AdjustBounds();
    uint32_t TextFlags() const;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool transparent_ = false;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

// The edit control shared by the edit and the memo, over its text model (TEditText).
class TCustomEdit : public TCustomControl, protected TEditText {
public:
    explicit TCustomEdit(TComponent* owner);
    ~TCustomEdit() override;

    void SetText(const std::string& text) override;
    // Selection in UTF-16 units from the start of the text (line breaks count 2).
    int SelStart() const;
    void SetSelStart(int pos);
    int SelLength() const;
    void SetSelLength(int length);
    std::string SelText() const;
    void SetSelText(const std::string& text);  // replaces the selection, as typed text does
    void SelectAll();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Clear() { SetText(""); }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int bytes) { maxLength_ = bytes < 0 ? 0 : bytes; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }
    char16_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char16_t c);
    TEditBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TEditBorderStyle s);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v)
    {
        hideSelection_ = v;
        Invalidate();
    }
    // The caret's place (line, column).
    TTextPos CaretPos() const { return caret_; }

    TNotifyEvent OnChange;

    std::string CheckConsistency() const override;

protected:
    void Dispatch(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    virtual void Change();
    bool multiLine_ = false;
    bool wantReturns_ = false;
    bool wantTabs_ = false;
    bool wordWrap_ = false;

    // -- editing the text model --
    using TEditText::LineCount;
    // Replaces the selection with `text` (may hold line breaks, which a single-line edit
    // drops); honours MaxLength. Returns false when nothing could be inserted.
    bool ReplaceSelection(std::u16string text, bool fromUser);
    void MoveCaret(TTextPos p, bool extend);
    void TextChanged(bool fromUser);
    void SyncText();  // text_ from lines_
    // text_ waits to be made from lines_ until it is read (a memo's line changes).
    mutable bool textStale_ = false;
    void RefreshText() const override;
    void LoadLines(const std::u16string& text);

    // -- layout: visual rows of the text in client pixels --
    struct Row {
        int line, start, end;
    };
    std::vector<Row> rows_;
    bool layoutValid_ = false;
    // The rows of each line of lines_ (start, end), measured once: a changed line is
    // measured again, the others keep theirs, so adding a line costs that line only.
    struct LineRows {
        bool valid = false;
        std::vector<std::pair<int, int>> spans;
    };
    std::vector<LineRows> lineRows_;
    int layoutWidth_ = -1;       // the width lineRows_ were measured for
    int64_t linesMeasured_ = 0;  // lines laid out since creation
    // Every line must be measured again (font, size, text replaced as a whole).
    void InvalidateAllRows()
    {
        layoutValid_ = false;
        lineRows_.clear();
    }
    void MeasureLine(int line, int width, LineRows& out);
    int topRow_ = 0;   // first row shown (memo)
    int scrollX_ = 0;  // horizontal pixel offset
    virtual TRect TextArea() const;
    int RowHeight() const;
    void Layout();
    virtual void LayoutChanged() { }
    int RowOf(TTextPos p);
    int XOfPos(const Row& row, int col);
    TTextPos PosAt(TPoint client);
    void ScrollCaretIntoView();
    void UpdateCaret();
    void SetTopRow(int row);
    int VisibleRows() const;
    std::u16string Display(const std::u16string& s) const;
    TFont& MeasureFont();

    // The window's vertical bar (memo only).
    TScrollStyle scrollBars_ = ssNone;
    bool HasVScroll() const
    {
        return multiLine_ && (scrollBars_ == ssVertical || scrollBars_ == ssBoth);
    }
    void UpdateScrollBar();
    // Scrolls the rows by an SB_* code (thumb codes carry the row asked for).
    void ScrollRows(uint16_t code, int thumb);

private:
    int wheelRemainder_ = 0;
    void KeyDownEdit(uint16_t key, TShiftState shift);
    void CharEdit(char16_t ch);
    // One handler per message of Dispatch.
    void WMGetDlgCode(TMessage& m);
    void WMSetFocus(TMessage& m);
    void WMKillFocus(TMessage& m);
    void WMKeyDown(TMessage& m);
    void WMChar(TMessage& m);
    void WMImeComposition(TMessage& m);
    void WMLButtonDown(TMessage& m);
    void WMMouseMove(TMessage& m);
    void WMLButtonUp(TMessage& m);
    bool WMMouseWheel(TMessage& m);  // false: not handled here
    void EMGetSel(TMessage& m);
    void EMSetSel(TMessage& m);
    void EMGetLineCount(TMessage& m);
    void CMLayoutChanged(TMessage& m);
    void CMEnabledChanged(TMessage& m);
    bool FitsMaxLength(const std::u16string& before, const std::u16string& insert,
        const std::u16string& after, std::u16string& cut) const;
    int maxLength_ = 0;
    bool readOnly_ = false;
    bool modified_ = false;
    char16_t passwordChar_ = 0;
    TEditBorderStyle borderStyle_ = ebsSingle;
    bool autoSelect_ = true;
    bool hideSelection_ = true;
    bool hasCaret_ = false;
    bool selecting_ = false;
    int desiredX_ = -1;
    std::unique_ptr<TCanvas> measure_;
};

// The single-line edit.
class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* owner);
};

class TMemo;
// The memo's Lines: a string list view over the memo's text.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TMemo* memo) : memo_(memo) { }
    std::string Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    void SetUpdateState(bool updating) override;
    std::string GetTextStr() const override;
    void SetTextStr(const std::string& text) override;

private:
    TMemo* memo_;
};

// Clicked text: the line (index in Lines) and the character offset (UTF-16 units) in it.
using TMemoClickEvent =
    std::function<void(TObject* sender, int line, int offset, TMouseButton button)>;

// The multi-line edit, with its lines as a string list.
class TMemo : public TCustomEdit {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    TStrings& Lines() { return *lines_view_; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool v) { wantReturns_ = v; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v) { wantTabs_ = v; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    // The first line (visual row) shown, and scrolling it.
    int TopRow() const
    {
        const_cast<TMemo*>(this)->Settle();
        return topRow_;
    }
    void ScrollTo(int row)
    {
        scrollEndPending_ = false;
        SetTopRow(row);
    }
    // Scrolls to the last row once the lines have settled: many lines added in a row
    // are laid out once, when the loop comes back, when painted, or when asked about.
    void ScrollToEnd();
    // Rows (visual lines after wrapping) and how many fit.
    int RowCount();
    int VisibleRowCount() const { return VisibleRows(); }
    // Lines laid out into rows since the memo was made: a change lays out only the lines
    // it touched.
    int64_t LinesMeasured() const { return linesMeasured_; }
    std::vector<std::string> AutomationItems() const override;

    // A press on text: the line and offset under the pointer (after OnMouseDown).
    TMemoClickEvent OnTextClick;

protected:
    void Dispatch(TMessage& message) override;
    void Change() override;
    void LayoutChanged() override { UpdateScrollBar(); }

    void Paint() override;

private:
    friend class TMemoStrings;
    void LinesChanged();
    // Lays out, scrolls as asked and updates the bar and caret: what a change of the
    // lines leaves for later, so that a burst of changes costs one layout.
    void Settle();
    void ScheduleSettle();
    bool settlePosted_ = false;
    bool settleWanted_ = false;
    bool scrollEndPending_ = false;
    std::shared_ptr<char> life_ = std::make_shared<char>();
    std::unique_ptr<TMemoStrings> lines_view_;
    int linesUpdating_ = 0;
    bool changedWhileUpdating_ = false;
};

// The base of every push button, check box and radio button, holding the keys they all
// answer alike: Enter presses the button when it AnswersReturn and Escape when it
// AnswersEscape (as dialog keys), Space holds it down and presses it on release, and its
// accelerator character ("&x" in the caption) focuses it and presses it.
class TButtonControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    virtual bool Checked() const { return false; }
    virtual void SetChecked(bool) { }

protected:
    void PaintFocus(TCanvas& c, const TRect& r);
    // Takes CM_DIALOGKEY, CM_DIALOGCHAR, WM_KEYDOWN and WM_KEYUP as described above;
    // false for any other message and for dialog keys the button does not answer.
    bool HandlePushKeys(TMessage& m);
    virtual bool AnswersReturn() const { return false; }
    virtual bool AnswersEscape() const { return false; }
    // What pressing by key does: a click (a check box toggles instead).
    virtual void PressByKey() { Click(); }
    bool pressed_ = false;  // mouse or space held on it
    bool hot_ = false;      // pointer inside while pressed
};

// The push button, with its default, cancel and modal result.
class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* owner);
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    void Click() override;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    // Face and caption inside r; the bitmap button adds its glyph.
    virtual void PaintFace(TCanvas& c, TRect r, bool down);
    bool Down() const { return pressed_ && hot_; }
    bool AnswersReturn() const override { return IsActiveDefault(); }
    bool AnswersEscape() const override { return cancel_; }

private:
    bool IsActiveDefault() const;
    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
};

// A box that is checked, unchecked or grayed by clicks and Space.
class TCustomCheckBox : public TButtonControl {
public:
    explicit TCustomCheckBox(TComponent* owner);
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState s);
    bool Checked() const override { return state_ == cbChecked; }
    void SetChecked(bool v) override { SetState(v ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a)
    {
        alignment_ = a;
        Invalidate();
    }

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    virtual void Toggle();
    virtual void DrawMark(TCanvas& c, const TRect& box);
    void PressByKey() override { Toggle(); }
    bool radio_ = false;
    TCheckBoxState state_ = cbUnchecked;

private:
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;  // the caption is right of the box
};

// The check box.
class TCheckBox : public TCustomCheckBox {
public:
    using TCustomCheckBox::TCustomCheckBox;
};

// Radio buttons with the same parent form one group: checking one unchecks the others.
class TRadioButton : public TCustomCheckBox {
public:
    explicit TRadioButton(TComponent* owner);
    void SetChecked(bool v) override;

protected:
    void Toggle() override;
    void DrawMark(TCanvas& c, const TRect& box) override;
    void Dispatch(TMessage& message) override;
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };
enum : uint32_t { odSelected = 1, odFocused = 0x10 };
using TOwnerDrawState = uint32_t;
using TDrawItemEvent =
    std::function<void(TWinControl* control, int index, TRect rect, TOwnerDrawState state)>;

// The item list view shared by the list box and the drop-down list.
class TCustomListBox : public TCustomControl {
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;
    TStringList& Items() { return *items_; }
    const TStringList& Items() const { return *items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);  // -1 for none; out of range becomes -1
    // Standard lists take the font's height; owner-drawn ones the height set.
    int ItemHeight() const;
    void SetItemHeight(int h);
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    int ItemAtPos(TPoint p, bool existing) const;
    TRect ItemRect(int index) const;
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle s)
    {
        style_ = s;
        Invalidate();
    }
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool v) { items_->SetSorted(v); }
    TEditBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TEditBorderStyle s);
    TCanvas* Canvas() { return TCustomControl::Canvas(); }
    void Clear() { items_->Clear(); }
    std::vector<std::string> AutomationItems() const override;

    TDrawItemEvent OnDrawItem;

    std::string CheckConsistency() const override;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    // The selection moved through the user (mouse or keys).
    virtual void UserSelected() { Click(); }
    int VisibleCount() const;
    TRect ListArea() const;
    void MakeVisible(int index);
    void ItemsChanged();
    void UpdateScrollBar();

private:
    std::unique_ptr<TStringList> items_;
    int itemIndex_ = -1;
    int itemHeight_ = 13;
    int topIndex_ = 0;
    TListBoxStyle style_ = lbStandard;
    TEditBorderStyle borderStyle_ = ebsSingle;
    bool tracking_ = false;
    int wheelRemainder_ = 0;
};

// The list box.
class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// A drop-down list: a face showing the chosen item and a list that drops below it in a
// window of its own. (Only the list style: the edit part of the system's editable combo
// box was not needed.)
class TComboBox : public TCustomControl {
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;
    TStringList& Items() { return *items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);  // by code: no OnChange
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle s) { style_ = s; }
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int n) { dropDownCount_ = n < 1 ? 1 : n; }
    bool DroppedDown() const { return dropForm_ != nullptr; }
    void SetDroppedDown(bool v);
    std::vector<std::string> AutomationItems() const override;

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void SelectByUser(int index);
    void CloseUp(bool accept);
    void ItemsChanged();
    std::unique_ptr<TStringList> items_;
    int itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDownList;
    int dropDownCount_ = 8;
    TCustomForm* dropForm_ = nullptr;
    TCustomListBox* dropList_ = nullptr;
    // Cleared when the combo box is freed, for code that runs after the drop-down's loop.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
