// Behaviour of the standard controls on the headless backend: keys and characters as
// handlers change them, selection and clipboard, code-page byte limits, composition,
// modal results, default and cancel buttons, check boxes, radio groups, lists and the
// drop-down list.

#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include "platform/backend/Automation.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using StdCtrls = UiFormTest;

TEST_F(StdCtrls, EditTakesTypedTextAndReportsEachChange)
{
    auto* e = Put<TEdit>(form, "E", Bounds(10, 10, 120, 21));
    int changes = 0;
    e->OnChange = [&](TObject*) { ++changes; };
    ShowAndFocus(e);
    // "Go 바둑" has five UTF-16 units: G, o, a space and two syllables. That gives five changes and
    // leaves the caret at 5, counted in characters rather than bytes.
    a->TypeText("Go 바둑");
    EXPECT_EQ(e->Text(), "Go 바둑");
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(e->SelStart(), 5);
    EXPECT_EQ(e->CheckConsistency(), "");
}

TEST_F(StdCtrls, TextsSetWhileAFormIsBuiltReportNoChange)
{
    auto* e = Put<TEdit>(form, "E", Bounds(10, 10, 120, 21));
    int changes = 0;
    e->OnChange = [&](TObject*) { ++changes; };
    // Texts set between BeginLoading and EndLoading raise no OnChange. The first SetText after
    // EndLoading raises exactly one.
    form->BeginLoading();
    e->SetText("from the builder");
    form->EndLoading();
    EXPECT_EQ(changes, 0);
    e->SetText("later");
    EXPECT_EQ(changes, 1);
}

TEST_F(StdCtrls, KeyPressHandlerMayChangeOrSwallowTheCharacter)
{
    auto* e = Put<TEdit>(form, "E", Bounds(10, 10, 120, 21));
    // The handler gets the character by reference. Adding 32 turns A–Z into a–z, and zero drops
    // the character. For "Ab#cD" this gives a, b, (dropped), c, d.
    e->OnKeyPress = [](TObject*, char16_t& ch) {
        if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch + 32);
        if (ch == u'#') ch = 0;
    };
    ShowAndFocus(e);
    a->TypeText("Ab#cD");
    EXPECT_EQ(e->Text(), "abcd");
}

TEST_F(StdCtrls, KeyDownHandlerConsumesKeysBySettingZero)
{
    auto* e = Put<TEdit>(form, "E", Bounds(10, 10, 120, 21));
    e->SetText("abc");
    std::vector<uint16_t> seen;
    e->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        seen.push_back(key);
        // Setting the key to zero stops the edit's own handling, so Home never moves the caret.
        if (key == VK_HOME) key = 0;
    };
    ShowAndFocus(e);
    // After this step the caret is at 3, the end of "abc". The swallowed Home leaves it there, "d"
    // is appended, two Lefts move it from 4 to 2, and "X" goes in between b and c.
    e->SetSelStart(3);
    a->PressKey(VK_HOME);  // consumed: the caret stays at the end
    a->TypeText("d");
    EXPECT_EQ(e->Text(), "abcd");
    a->PressKey(VK_LEFT);
    a->PressKey(VK_LEFT);
    a->TypeText("X");
    EXPECT_EQ(e->Text(), "abXcd");
    // Each key reaches the handler, not only Home, so at least three keys are recorded.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], VK_HOME);
}

TEST_F(StdCtrls, EditingKeysTable)
{
    struct Case {
        const char* start;
        int caret;
        std::vector<std::pair<uint16_t, TShiftState>> keys;
        const char* typed;
        const char* expect;
    };
    // Caret offsets count UTF-16 units, and the emoji is a surrogate pair taking two of them, so
    // "a😀b" has length 4. From 4, Left crosses b and Back removes the whole pair. From 3, Left
    // jumps over the pair to 1 and Back removes a. Two Shift+Lefts from 5 select "lo", and typing
    // "p!" replaces them.
    const Case cases[] = {
        {"hello", 5, {{VK_BACK, 0}}, "", "hell"},
        {"hello", 0, {{VK_DELETE, 0}}, "", "ello"},
        {"hello", 0, {{VK_BACK, 0}}, "", "hello"},
        {"hello", 5, {{VK_DELETE, 0}}, "", "hello"},
        {"hello", 5, {{VK_LEFT, ssShift}, {VK_LEFT, ssShift}}, "p!", "help!"},
        {"hello", 2, {{VK_HOME, ssShift}}, "J", "Jllo"},
        {"hello", 2, {{VK_END, ssShift}}, "", "hello"},  // selecting alone changes nothing
        {"hello", 2, {{VK_END, ssShift}, {VK_BACK, 0}}, "y", "hey"},
        {"가나다", 3, {{VK_LEFT, 0}, {VK_BACK, 0}}, "", "가다"},
        {"a😀b", 4, {{VK_LEFT, 0}, {VK_BACK, 0}}, "", "ab"},  // a surrogate pair goes as one
        {"a😀b", 3, {{VK_LEFT, 0}, {VK_BACK, 0}}, "", "😀b"},
        {"a😀b", 2, {}, "x", "ax😀b"},  // a position inside the pair snaps before it
        {"a😀b", 1, {{VK_DELETE, 0}}, "", "ab"},
    };
    auto* e = Put<TEdit>(form, "E", Bounds(10, 10, 200, 21));
    ShowAndFocus(e);
    // One edit serves every case. SetText and SetSelStart reset its text and caret before each
    // case's keys run.
    for (const Case& c : cases) {
        e->SetText(c.start);
        e->SetSelStart(c.caret);
        for (auto [k, s] : c.keys) a->PressKey(k, s);
        a->TypeText(c.typed);
        EXPECT_EQ(e->Text(), c.expect) << c.start << " at " << c.caret;
        // An empty string from CheckConsistency means the edit's internal state agrees with
        // itself.
        EXPECT_EQ(e->CheckConsistency(), "");
    }
}

TEST_F(StdCtrls, MaxLengthCountsCodePageBytesAndNeverSplitsACharacter)
{
    auto* e = Put<TEdit>(form, "E", Bounds(10, 10, 120, 21));
    // The limit counts code-page bytes. "가나" takes 4 bytes, so 다 would make 6 and is dropped. "x"
    // makes 5, and "y" would make 6.
    e->SetMaxLength(5);
    ShowAndFocus(e);
    a->TypeText("가나다");  // two bytes each in code page 949
    EXPECT_EQ(e->Text(), "가나");
    a->TypeText("x");
    EXPECT_EQ(e->Text(), "가나x");
    a->TypeText("y");
    EXPECT_EQ(e->Text(), "가나x");
    // A paste is cut to what fits; code may still set longer texts.
    e->SetText("");
    // "abc" plus 다 makes 5 bytes, so 라 is cut from the paste.
    Clipboard()->SetAsText("abc다라");
    a->PressKey('V', ssCtrl);
    EXPECT_EQ(e->Text(), "abc다");
    // SetText from code is not bound by the limit.
    e->SetText("longer than five");
    EXPECT_EQ(e->Text(), "longer than five");
}

TEST_F(StdCtrls, ReadOnlyEditIgnoresTypingButCopies)
{
    auto* e = Put<TEdit>(form, "E", Bounds(10, 10, 120, 21));
    e->SetText("fixed");
    // Typing, Back and Ctrl+X all leave the read-only text as it is, while Ctrl+C still copies the
    // selection.
    e->SetReadOnly(true);
    ShowAndFocus(e);
    a->TypeText("zz");
    a->PressKey(VK_BACK);
    a->PressKey('X', ssCtrl);
    EXPECT_EQ(e->Text(), "fixed");
    e->SelectAll();
    a->PressKey('C', ssCtrl);
    EXPECT_EQ(Clipboard()->AsText(), "fixed");
}

TEST_F(StdCtrls, PasswordEditNeverGivesItsTextToTheClipboard)
{
    auto* e = Put<TEdit>(form, "E", Bounds(10, 10, 120, 21));
    e->SetPasswordChar(u'*');
    ShowAndFocus(e);
    // The clipboard is filled first, so finding "before" afterwards proves that neither Copy nor
    // Cut wrote to it. The unchanged text shows that Cut did not delete either.
    Clipboard()->SetAsText("before");
    a->TypeText("secret");
    e->SelectAll();
    a->PressKey('C', ssCtrl);
    a->PressKey('X', ssCtrl);
    EXPECT_EQ(Clipboard()->AsText(), "before");
    EXPECT_EQ(e->Text(), "secret");
}

TEST_F(StdCtrls, SingleLineEditTakesAPasteUpToTheFirstLineBreak)
{
    auto* e = Put<TEdit>(form, "E", Bounds(10, 10, 120, 21));
    ShowAndFocus(e);
    Clipboard()->SetAsText("first\r\nsecond");
    // Shift+Insert pastes like Ctrl+V, and the single-line edit keeps only the part before "\r\n".
    a->PressKey(VK_INSERT, ssShift);
    EXPECT_EQ(e->Text(), "first");
    a->TypeText("\r");  // Enter in a single line does not insert
    EXPECT_EQ(e->Text(), "first");
}

TEST_F(StdCtrls, CompositionShowsAtTheCaretAndCommitsAsCharacters)
{
    auto* e = Put<TEdit>(form, "E", Bounds(10, 10, 120, 21));
    ShowAndFocus(e);
    a->TypeText("a");
    TBitmap before = a->Snapshot(form);
    a->Backend().Composition("하", 1);
    a->Settle();
    EXPECT_EQ(ImeCompositionString(), u"하");
    EXPECT_EQ(e->Text(), "a");  // not text until committed
    TBitmap during = a->Snapshot(form);
    bool differs = false;
    // Only the pixels inside the edit's bounds (x 10 to 129, y 10 to 30) are compared. The loops
    // stop at the first difference.
    for (int y = 10; y < 31 && !differs; ++y)
        for (int x = 10; x < 130 && !differs; ++x)
            differs = before.GetPixel(x, y) != during.GetPixel(x, y);
    EXPECT_TRUE(differs) << "the composing syllable is drawn";
    // The composition is cleared first; the committed syllable then arrives as ordinary text and
    // is appended after "a".
    a->Backend().Composition("", 0);
    a->Backend().Text("한");
    a->Settle();
    EXPECT_EQ(e->Text(), "a한");
}

TEST_F(StdCtrls, AutoSelectOnFocusByTabReplacesOnTyping)
{
    auto* e1 = Put<TEdit>(form, "E1", Bounds(10, 10, 120, 21));
    auto* e2 = Put<TEdit>(form, "E2", Bounds(10, 40, 120, 21));
    e2->SetText("old");
    ShowAndFocus(e1);
    // Tab moves the focus to E2 and selects all three characters of "old", so typing replaces
    // them.
    a->PressKey(VK_TAB);
    EXPECT_TRUE(e2->Focused());
    EXPECT_EQ(e2->SelLength(), 3);
    a->TypeText("new");
    EXPECT_EQ(e2->Text(), "new");
}

TEST_F(StdCtrls, ButtonModalResultEndsTheModalLoop)
{
    auto* ok = Put<TButton>(form, "Ok", Bounds(10, 10, 75, 25));
    ok->SetModalResult(mrOk);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    // The callback runs once the modal loop has started. The click fires OnClick and then ends the
    // loop with the button's ModalResult.
    a->WhenModal([&](TCustomForm*) { a->Click(ok); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(clicks, 1);
}

TEST_F(StdCtrls, DefaultAndCancelKeys)
{
    struct Case {
        uint16_t key;
        bool focusOther;  // a second, plain button has the focus
        int expect;
    };
    const Case cases[] = {
        {VK_RETURN, false, mrOk}, {VK_ESCAPE, false, mrCancel},
        {VK_RETURN, true, mrRetry},   // a focused button takes Enter for itself
        {VK_ESCAPE, true, mrCancel},  // Escape still reaches the cancel button
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case builds a fresh form, named D0 to D3, because the previous one was ended
        // modally. Assigning the fixture's `form` lets ShowModal below use the new one.
        form = MakeForm(std::string("D").append(std::to_string(n++)), 320, 240, bsSingle);
        auto* edit = Put<TEdit>(form, "E", Bounds(10, 50, 120, 21));
        auto* ok = Put<TButton>(form, "Ok", Bounds(10, 10, 75, 25));
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        auto* cancel = Put<TButton>(form, "Cancel", Bounds(90, 10, 75, 25));
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        auto* other = Put<TButton>(form, "Other", Bounds(170, 10, 75, 25));
        other->SetModalResult(mrRetry);
        // The cast gives both branches of the conditional the same type.
        form->SetActiveControl(c.focusOther ? static_cast<TWinControl*>(other) : edit);
        // The lambda captures the case by reference. This works because ShowModal returns before
        // the loop moves on to the next case.
        a->WhenModal([&](TCustomForm*) { a->PressKey(c.key); });
        EXPECT_EQ(form->ShowModal(), c.expect) << c.key << " " << c.focusOther;
    }
}

TEST_F(StdCtrls, ButtonClicksOnSpaceAndAccelerator)
{
    auto* b = Put<TButton>(form, "B", Bounds(10, 10, 75, 25));
    // "&Send" makes Alt+S the button's accelerator. With the edit focused, Alt+S clicks the button
    // and types no "s" into the edit.
    b->SetCaption("&Send");
    auto* e = Put<TEdit>(form, "E", Bounds(10, 50, 120, 21));
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    ShowAndFocus(b);
    a->PressKey(VK_SPACE);
    EXPECT_EQ(clicks, 1);
    e->SetFocus();
    a->PressKey('S', ssAlt);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(e->Text(), "");
}

TEST_F(StdCtrls, CheckBoxTogglesByMouseAndSpaceAndReportsEachChange)
{
    auto* cb = Put<TCheckBox>(form, "C", Bounds(10, 10, 100, 17));
    std::vector<bool> seen;
    // Each OnClick records the state after the toggle. The mouse click gives true and Space gives
    // false. The first SetChecked(true) also raises OnClick, giving true.
    cb->OnClick = [&](TObject*) { seen.push_back(cb->Checked()); };
    ShowAndFocus(cb);
    a->Click(cb);
    a->PressKey(VK_SPACE);
    cb->SetChecked(true);
    cb->SetChecked(true);  // no change, no event
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    // A press released outside is no click.
    a->Press(cb, TPoint{5, 5});
    a->Release(cb, TPoint{150, 5});
    EXPECT_TRUE(cb->Checked());
}

TEST_F(StdCtrls, RadioButtonsUnderOneParentFormAGroup)
{
    auto* p1 = new TProbePanel(form);
    p1->SetBounds(0, 0, 160, 100);
    p1->SetParent(form);
    auto* p2 = new TProbePanel(form);
    p2->SetBounds(160, 0, 160, 100);
    p2->SetParent(form);
    TRadioButton* r[4];
    // R0 to R2 go on p1 at y 5, 25 and 45, while R3 goes alone on p2 at y 5 (i % 3 is 0). Tags 1
    // to 4 identify the buttons in the click log.
    for (int i = 0; i < 4; ++i) {
        r[i] = Put<TRadioButton>(i < 3 ? p1 : p2, std::string("R").append(std::to_string(i)),
            Bounds(5, 5 + 20 * (i % 3), 100, 17));
        r[i]->SetTag(i + 1);
    }
    std::vector<intptr_t> clicked;
    for (auto* b : r)
        b->OnClick = [&](TObject* s) { clicked.push_back(static_cast<TComponent*>(s)->Tag()); };
    form->Show();
    a->Settle();
    a->Click(r[0]);
    a->Click(r[3]);
    a->Click(r[1]);
    // Clicking the already checked R1 raises no OnClick, so the log ends 1, 4, 2.
    a->Click(r[1]);  // already checked: nothing
    EXPECT_FALSE(r[0]->Checked());
    EXPECT_TRUE(r[1]->Checked());
    EXPECT_FALSE(r[2]->Checked());
    EXPECT_TRUE(r[3]->Checked());  // another parent, another group
    EXPECT_EQ(clicked, (std::vector<intptr_t>{1, 4, 2}));
}

TEST_F(StdCtrls, ListBoxSelectsByMouseAndKeys)
{
    auto* lb = Put<TListBox>(form, "L", Bounds(10, 10, 120, 60));
    for (const char* s : {"one", "two", "three", "four", "five", "six", "seven", "eight"})
        lb->Items().Add(s);
    int clicks = 0;
    lb->OnClick = [&](TObject*) { ++clicks; };
    ShowAndFocus(lb);
    EXPECT_EQ(lb->ItemIndex(), -1);
    // y = ItemHeight + 2 falls in the second row, giving index 1. Down then moves to 2 and End to
    // 7. The mouse, Down and End each raise OnClick, which makes three.
    a->ClickAt(lb, TPoint{10, lb->ItemHeight() + 2});
    EXPECT_EQ(lb->ItemIndex(), 1);
    a->PressKey(VK_DOWN);
    a->PressKey(VK_END);
    EXPECT_EQ(lb->ItemIndex(), 7);
    EXPECT_EQ(clicks, 3);
    // The 60-pixel box cannot show all eight rows, so selecting the last item must scroll.
    EXPECT_GT(lb->TopIndex(), 0) << "the chosen item scrolled into view";
    // Deleting the selected item resets the index to -1. The out-of-range index 99 is refused and
    // leaves it at -1.
    lb->Items().Delete(7);
    EXPECT_EQ(lb->ItemIndex(), -1);
    lb->SetItemIndex(99);
    EXPECT_EQ(lb->ItemIndex(), -1);
    EXPECT_EQ(lb->CheckConsistency(), "");
    EXPECT_EQ(a->Items(lb).size(), 7u);
}

TEST_F(StdCtrls, ComboBoxChangesOnlyWhenTheUserChooses)
{
    auto* cb = Put<TComboBox>(form, "C", Bounds(10, 10, 120, 21));
    for (const char* s : {"제1서버", "제2서버", "제3서버"}) cb->Items().Add(s);
    int changes = 0;
    cb->OnChange = [&](TObject*) { ++changes; };
    // Choosing from code sets the text without raising OnChange; only user choices count.
    cb->SetItemIndex(1);
    EXPECT_EQ(cb->Text(), "제2서버");
    EXPECT_EQ(changes, 0);
    ShowAndFocus(cb);
    a->PressKey(VK_DOWN);
    EXPECT_EQ(cb->ItemIndex(), 2);
    // Down on the last item changes nothing, so the count stays at 1.
    a->PressKey(VK_DOWN);  // at the end: no change
    EXPECT_EQ(changes, 1);
    // The list drops down in a window of its own; Up and Enter choose in it.
    a->WhenModal([&](TCustomForm*) {
        a->PressKey(VK_UP);
        a->PressKey(VK_UP);
        a->PressKey(VK_RETURN);
    });
    a->PressKey(VK_F4);
    EXPECT_FALSE(cb->DroppedDown());
    EXPECT_EQ(cb->ItemIndex(), 0);
    EXPECT_EQ(changes, 2);
    // Escape leaves the choice as it was.
    a->WhenModal([&](TCustomForm*) {
        a->PressKey(VK_DOWN);
        a->PressKey(VK_ESCAPE);
    });
    a->PressKey(VK_F4);
    EXPECT_EQ(cb->ItemIndex(), 0);
    EXPECT_EQ(changes, 2);
    // Clearing the items resets both the index and the text.
    cb->Items().Clear();
    EXPECT_EQ(cb->ItemIndex(), -1);
    EXPECT_EQ(cb->Text(), "");
}

TEST_F(StdCtrls, ComboBoxListChoosesByMouse)
{
    auto* cb = Put<TComboBox>(form, "C", Bounds(10, 10, 120, 21));
    for (const char* s : {"a", "b", "c"}) cb->Items().Add(s);
    form->Show();
    a->Settle();
    a->WhenModal([&](TCustomForm* drop) {
        // The drop-down window's first control is its list. y = 2 × ItemHeight + 1 falls in the
        // third row, so "c" is chosen.
        TControl* list = drop->Controls(0);
        a->ClickAt(list, TPoint{5, static_cast<TCustomListBox*>(list)->ItemHeight() * 2 + 1});
    });
    a->Click(cb);
    a->Settle();
    EXPECT_EQ(cb->ItemIndex(), 2);
    EXPECT_FALSE(cb->DroppedDown());
}

TEST_F(StdCtrls, ComboBoxFreedWhileDroppedIsLeftAlone)
{
    auto* cb = Put<TComboBox>(form, "C", Bounds(10, 10, 120, 21));
    cb->Items().Add("a");
    ShowAndFocus(cb);
    a->WhenModal([&](TCustomForm*) {
        // The combo is deleted from within its own drop-down's modal callback, before Enter would
        // choose. The form is then expected to have no controls left.
        delete cb;
        a->PressKey(VK_RETURN);
    });
    a->PressKey(VK_F4);
    a->Settle();
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(StdCtrls, LabelAutoSizesToItsCaption)
{
    // The label is made without Put, so it has no preset bounds. Its width comes only from
    // auto-sizing, which these checks expect to be on by default.
    auto* l = new TLabel(form);
    l->SetParent(form);
    l->SetCaption("Nickname");
    int w = l->Width();
    EXPECT_GT(w, 20);
    l->SetCaption("Nickname and more");
    EXPECT_GT(l->Width(), w);
    // With auto-size off, an explicitly set width of 10 survives a new caption.
    l->SetAutoSize(false);
    l->SetWidth(10);
    l->SetCaption("x");
    EXPECT_EQ(l->Width(), 10);
}

TEST_F(StdCtrls, LabelAcceleratorFocusesItsControl)
{
    auto* e = Put<TEdit>(form, "E", Bounds(10, 40, 120, 21));
    auto* b = Put<TButton>(form, "B", Bounds(10, 70, 75, 25));
    auto* l = new TLabel(form);
    l->SetParent(form);
    l->SetCaption("&Name");
    // Alt+N on the label moves the focus from the button to the label's FocusControl.
    l->SetFocusControl(e);
    ShowAndFocus(b);
    a->PressKey('N', ssAlt);
    EXPECT_TRUE(e->Focused());
}

}  // namespace
