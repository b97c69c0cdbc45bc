// Insert, undo and redo, closing codes, selection and the text they leave.
#include "memo/tests/MemoTestSupport.h"

TEST_F(MemoTest, EmptyMemoHasOneEmptyParagraphAndLine)
{
    EXPECT_EQ(memo->ParagraphCount(), 1);
    EXPECT_EQ(memo->LineCount(), 1);
    EXPECT_EQ(memo->TextLength(), 0);
    Check();
}

// In "ab\r\nc" the CR and the LF each take an offset, so the length is 5, paragraph 1 starts at 4,
// and offset 3 (the LF) still belongs to paragraph 0.
TEST_F(MemoTest, BreaksCountTwoInOffsets)
{
    memo->SetTextBuf(u"ab\r\nc");
    EXPECT_EQ(memo->TextLength(), 5);
    EXPECT_EQ(memo->ParagraphOffset(1), 4);
    EXPECT_EQ(memo->CharAt(2), kCR);
    EXPECT_EQ(memo->CharAt(3), kLF);
    EXPECT_EQ(memo->ParagraphOfOffset(3), 0);
    EXPECT_EQ(memo->ParagraphOfOffset(4), 1);
    Check();
}

// Three single-character inserts in a row merge into one undo record. After the caret moves to 1
// and then 3, the inserts of x and y each make their own record, giving three levels; two undos
// take y and x back out.
TEST_F(MemoTest, TypingMakesOneUndoRecordAndCaretMovesSplitIt)
{
    for (char16_t c : std::u16string(u"abc")) Insert(std::u16string(1, c));
    EXPECT_EQ(memo->UndoLevel(), 1);
    memo->Undo();
    EXPECT_EQ(Text(), "");
    memo->Redo();
    EXPECT_EQ(Text(), "abc");
    Check();

    memo->SetSelStart(1);
    Insert(u"x");
    memo->SetSelStart(3);
    Insert(u"y");
    EXPECT_EQ(Text(), "axbyc");
    EXPECT_EQ(memo->UndoLevel(), 3);
    memo->Undo();
    memo->Undo();
    EXPECT_EQ(Text(), "abc");
    Check();
}

// Inserting a lone bold code before b adds a second code after the x, so b keeps the style it had:
// "a", code, "x", code, "b".
TEST_F(MemoTest, ClosingCodesKeepTheStyleOfTheTextAfter)
{
    Insert(u"ab");
    memo->SetSelStart(1);
    Insert(u"\x02x");  // a lone bold code
    EXPECT_EQ(memo->Text(),
        u"a\x02x\x02"
        u"b");
    Check();
    // Deleting a lone bold code and x puts a bold code in its place.
    Select(1, 2);
    memo->ClearSelection();
    EXPECT_EQ(memo->Text(),
        u"a\x02\x02"
        u"b");
    // Deleting a pair appends nothing.
    Select(1, 2);
    memo->ClearSelection();
    EXPECT_EQ(memo->Text(), u"ab");
    Check();
}

// "a\rb\r\nc\nd" splits at the CR and at the CR LF only, giving three paragraphs; the last one
// keeps its LF inside.
TEST_F(MemoTest, CrAndCrLfMakeParagraphsALoneLfDoesNot)
{
    Insert(u"a\rb\r\nc\nd");
    EXPECT_EQ(memo->ParagraphCount(), 3);
    EXPECT_EQ(memo->GetParagraphText(2), u"c\nd");
    Check();
}

TEST_F(MemoTest, TrailingHighlightCodeOpensTheNextParagraph)
{
    memo->Lines().Add("x");
    // The inserted text holds one highlight code, so the highlight is still open at the break; the
    // new last paragraph starts with a code that carries it on.
    Insert(u"\x03y\r\n");  // leaves the highlight bit toggled
    EXPECT_EQ(memo->GetParagraphText(memo->ParagraphCount() - 1), u"\x03");
    Check();
}

TEST_F(MemoTest, EmptyChangeFiresOnlyBeforeChange)
{
    int before = 0, changes = 0;
    memo->OnBeforeChange = [&](TObject*, std::u16string&) { ++before; };
    memo->OnChange = [&](TObject*) { ++changes; };
    // An empty insert still calls OnBeforeChange, but since nothing changes, OnChange is not
    // called.
    Insert(u"");
    EXPECT_EQ(before, 1);
    EXPECT_EQ(changes, 0);
}

TEST_F(MemoTest, BeforeChangeMayReplaceTheText)
{
    // The handler gets the text by reference, so rewriting it changes what is inserted: "a"
    // becomes "[a]".
    memo->OnBeforeChange = [](TObject*, std::u16string& t) { t = u"[" + t + u"]"; };
    Insert(u"a");
    EXPECT_EQ(Text(), "[a]");
}

TEST_F(MemoTest, UndoSpaceBoundsRecordsAndNegativeLimitsAreClamped)
{
    // With room for only 100 units, neither 200-character record fits, so no record is kept.
    memo->SetUndoMaxSpace(100);
    Insert(std::u16string(200, u'a'));
    Select(0, 200);
    Insert(std::u16string(200, u'b'));
    EXPECT_EQ(memo->UndoCount(), 0);
    Check();
    // Negative limits read back as 0, while a level far above the limit throws EListError instead
    // of being clamped.
    memo->SetUndoMaxSpace(-5);
    EXPECT_EQ(memo->UndoMaxSpace(), 0);
    memo->SetUndoMaxLevel(-1);
    EXPECT_EQ(memo->UndoMaxLevel(), 0);
    EXPECT_THROW(memo->SetUndoMaxLevel(134217728), EListError);
    Check();
}

TEST_F(MemoTest, UndoMaxLevelTrimsOldestRecords)
{
    for (int i = 0; i < 5; ++i) {
        memo->SetSelStart(memo->TextLength());
        Insert(u"x ");
    }
    // Five separate records are trimmed to the newest two. The third Undo has nothing left to
    // undo, so three of the five "x " remain.
    memo->SetUndoMaxLevel(2);
    EXPECT_EQ(memo->UndoCount(), 2);
    memo->Undo();
    memo->Undo();
    memo->Undo();
    EXPECT_EQ(Text(), "x x x ");
    Check();
}

TEST_F(MemoTest, ReadOnlyAndDisplayOnlyRefuseUndoCutPasteButCopy)
{
    Insert(u"hello");
    Select(0, 5);
    memo->SetReadOnly(true);
    // Under ReadOnly, undo is refused both by the method and by WM_UNDO. Copy still works, but cut
    // and paste change nothing.
    memo->Undo();
    memo->Perform(WM_UNDO, 0, 0);
    EXPECT_EQ(Text(), "hello");
    memo->CopyToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "hello");
    memo->CutToClipboard();
    memo->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), "hello");
    memo->SetReadOnly(false);
    // DisplayOnly refuses WM_CUT just as ReadOnly does.
    memo->SetDisplayOnly(true);
    memo->Perform(WM_CUT, 0, 0);
    EXPECT_EQ(Text(), "hello");
}

TEST_F(MemoTest, SelectionClampsAndReadsBack)
{
    memo->SetTextBuf(u"ab\r\ncd");
    // The start is clamped to 0..6. A length of 100 ends the selection at the text end (6).
    memo->SetSelStart(-4);
    EXPECT_EQ(memo->SelStart(), 0);
    memo->SetSelLength(100);
    EXPECT_EQ(memo->SelEnd(), 6);
    EXPECT_EQ(memo->SelText(), u"ab\r\ncd");
    memo->SetSelStart(100);
    EXPECT_EQ(memo->SelStart(), 6);
    // From start 6, a length of -100 clamps to the text start, so the selection reads as start 0
    // with length -6.
    memo->SetSelLength(-100);
    EXPECT_EQ(memo->SelStart(), 0);
    EXPECT_EQ(memo->SelLength(), -6);
    char16_t buf[4] = {u'q', u'q', u'q', u'q'};
    // A buffer of 4 takes 3 characters plus the terminator and returns 3; a size of zero or below
    // returns 0 and copies nothing.
    EXPECT_EQ(memo->GetSelTextBuf(buf, 4), 3);
    EXPECT_EQ(std::u16string(buf), u"ab\r");
    EXPECT_EQ(memo->GetSelTextBuf(buf, 0), 0);
    EXPECT_EQ(memo->GetSelTextBuf(buf, -3), 0);
    // GetTextRange clamps both ends to 0..6 and gives "" when the start is not below the end.
    EXPECT_EQ(memo->GetTextRange(4, 2), u"");
    EXPECT_EQ(memo->GetTextRange(-3, 2), u"ab");
    EXPECT_EQ(memo->GetTextRange(5, 99), u"d");
    EXPECT_EQ(memo->GetTextRange(6, 9), u"");
}

TEST_F(MemoTest, ToggleStyleCodeWrapsTheSelection)
{
    Insert(u"ab");
    Select(0, 2);
    // SetBold wraps the selected "ab" in a pair of codes, and the selection grows to cover all 4
    // characters.
    memo->SetBold();
    EXPECT_EQ(memo->Text(),
        u"\x02"
        u"ab\x02");
    EXPECT_EQ(memo->SelStart(), 0);
    EXPECT_EQ(memo->SelLength(), 4);
    memo->SetSelStart(4);
    // With no selection at offset 4, SetItalic leaves the caret one position further, at 5.
    memo->SetItalic();
    EXPECT_EQ(memo->CaretOffset(), 5);
    Check();
}

TEST_F(MemoTest, StaticFormatOffShowsCodesAsCharacters)
{
    Insert(u"a\x02"
           u"b\x02");
    // Toggling StaticFormat in either direction leaves Text() with the codes exactly as inserted.
    memo->SetStaticFormat(false);
    EXPECT_EQ(memo->Text(),
        u"a\x02"
        u"b\x02");
    memo->SetStaticFormat(true);
    EXPECT_EQ(memo->Text(),
        u"a\x02"
        u"b\x02");
    Check();
}

TEST_F(MemoTest, ClipboardRoundTripAndBlockPaste)
{
    memo->SetTextBuf(u"abcd\r\nefgh\r\nij");
    // A plain selection copies only as text, with no block format on the clipboard.
    Select(1, 2);
    memo->CopyToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "bc");
    EXPECT_FALSE(Clipboard()->HasFormat(BlockClipboardFormat()));
    // A block of columns 1..3 over the first two paragraphs.
    Select(1, 7);
    memo->SetBlockSelection(1, 3);
    EXPECT_EQ(memo->GetBlockText(), u"bc\r\nfg\r\n");
    memo->CopyToClipboard();
    EXPECT_TRUE(Clipboard()->HasFormat(BlockClipboardFormat()));
    // The block is pasted at the end of "ij": its first row extends that paragraph, and the next
    // row goes on a new paragraph padded with two spaces up to column 2.
    memo->SetSelStart(memo->ParagraphOffset(2) + 2);
    memo->PasteFromClipboard();
    EXPECT_EQ(memo->GetParagraphText(2), u"ijbc");
    EXPECT_EQ(memo->GetParagraphText(3), u"  fg");
    Check();
}

TEST_F(MemoTest, SaveToStreamStripsEmptyCodePairsAndWritesBreaks)
{
    memo->SetTextBuf(u"x\x02\x02y\r\n\x02x\x02");
    TMemoryStream ms;
    memo->SaveToStream(ms);
    std::string b = ms.ReadRemaining();
    // The bytes are read again from position 0, and that second read is the one compared as
    // UTF-16.
    ms.SetPosition(0);
    b = ms.ReadRemaining();
    std::u16string w(b.size() / 2, 0);
    memcpy(w.data(), b.data(), b.size());
    // The empty code pair between x and y is dropped on save, while the pair around the second x
    // stays.
    EXPECT_EQ(w, u"xy\r\n\x02x\x02");
    memo->SetLineBreak(pbLF);
    TMemoryStream ms2;
    memo->SaveToStream(ms2);
    // With LF breaks the saved text is "xy", LF, code, "x", code: 6 characters, 12 bytes.
    EXPECT_EQ(ms2.Size(), 2 * 6);
}

TEST_F(MemoTest, UndoLimitsAtTheirEdges)
{
    // The level limit: accepted at it, refused one above with the list error, records kept.
    memo->InsertTextAt(u"a");
    memo->SetSelStart(0);
    memo->InsertTextAt(u"b");
    memo->SetUndoMaxLevel(kMaxUndoLevel);
    EXPECT_EQ(memo->UndoMaxLevel(), kMaxUndoLevel);
    try {
        memo->SetUndoMaxLevel(kMaxUndoLevel + 1);
        ADD_FAILURE() << "no error above the limit";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Undo set too high");
    }
    EXPECT_EQ(memo->UndoMaxLevel(), kMaxUndoLevel);
    EXPECT_EQ(memo->UndoCount(), 2);
    // The space limit: a record that fills it exactly stays with what fits beside it; one
    // character more and the oldest record goes.
    memo->ClearUndo();
    memo->SetTextBuf(u"");
    // The two records cost 13 and 13 + 5 units, summing to exactly 31, so both fit together.
    memo->SetUndoMaxSpace(2 * 13 + 5);  // two deletions' records: 13 + 0, 13 + 5
    memo->InsertTextAt(u"abcde");       // record 1: 13
    memo->SelectAll();
    memo->InsertTextAt(u"");  // record 2: 13 + 5 characters replaced
    EXPECT_EQ(memo->UndoCount(), 2);
    EXPECT_EQ(memo->UndoSpace(), 2 * 13 + 5);
    memo->Undo();
    memo->Undo();
    EXPECT_EQ(Text(), "");
    memo->Redo();
    memo->Redo();
    // A third record would go past 31, so the oldest record is dropped and the count stays at 2.
    memo->InsertTextAt(u"f");  // record 3 frees the oldest
    EXPECT_LE(memo->UndoSpace(), 2 * 13 + 5);
    EXPECT_EQ(memo->UndoCount(), 2);
    Check();
}

TEST_F(MemoTest, DefaultsOfThePropertyTable)
{
    // A memo made with no owner shows the property defaults.
    auto m = std::make_unique<TSpanMemoU>(nullptr);
    EXPECT_EQ(m->Width(), 100);
    EXPECT_EQ(m->Height(), 60);
    EXPECT_EQ(m->LeftMargin(), 8);
    EXPECT_EQ(m->TabStops(), 8);
    EXPECT_EQ(m->UndoMaxLevel(), 256);
    EXPECT_EQ(m->UndoMaxSpace(), 65536);
    EXPECT_EQ(m->UpdateMode(), umBackground);
    EXPECT_TRUE(m->WordWrap());
    EXPECT_TRUE(m->StaticFormat());
    EXPECT_EQ(m->Separators(), u"\t $%&,./:;<=>");
    EXPECT_EQ(m->Options(),
        OptionBit(pmoWrapCaret) | OptionBit(pmoInsertKeyActive) | OptionBit(pmoWideOverwriteCaret) |
            OptionBit(pmoAutoScrollBars) | OptionBit(pmoBlockSelection));
    EXPECT_EQ(m->ScrollBars(), ssVertical);
    EXPECT_EQ(m->HighlightColor(), clRed);
    EXPECT_EQ(m->EndOfTextMark().Color(), clRed);
    EXPECT_EQ(m->Cursor(), crIBeam);
}

TEST_F(MemoTest, FreeParagraphsAndClearLeaveOneEmptyParagraph)
{
    memo->SetTextBuf(u"a\r\nb");
    Insert(u"x");
    // FreeParagraphs drops every paragraph and the undo records, but one empty paragraph always
    // remains.
    memo->FreeParagraphs();
    EXPECT_EQ(memo->ParagraphCount(), 1);
    EXPECT_EQ(memo->UndoCount(), 0);
    Check();
    memo->SetTextBuf(u"abc");
    memo->Clear();
    EXPECT_EQ(memo->TextLength(), 0);
    Check();
}

TEST_F(MemoTest, DiscardTrailingSpacesOption)
{
    memo->SetTextBuf(u"ab  \r\ncd\t");
    // Turning the option on strips the blanks already at paragraph ends (spaces and the tab), and
    // later inserts lose theirs as well.
    memo->SetOptions(memo->Options() | OptionBit(pmoDiscardTrailingSpaces));
    EXPECT_EQ(memo->Text(), u"ab\r\ncd");
    memo->SetSelStart(memo->TextLength());
    Insert(u"  \r\nef  ");
    EXPECT_EQ(memo->Text(), u"ab\r\ncd\r\nef");
    Check();
}

namespace {
// A stream that fails after its first bytes.
class TFailingStream : public TCustomMemoryStream {
public:
    using TCustomMemoryStream::TCustomMemoryStream;
    int64_t Read(void* buffer, int64_t count) override
    {
        // The first Read returns at most 4 bytes (two characters); any Read after that throws, so
        // the load fails midway through its text.
        if (Position() > 0) throw EReadError(SReadError);
        return TCustomMemoryStream::Read(buffer, std::min<int64_t>(count, 4));
    }
};
}  // namespace

TEST_F(MemoTest, FailedTextLoadLeavesAnEmptyConsistentMemo)
{
    memo->SetTextBuf(u"old\r\ntext");
    Insert(u"x");
    TSpanNavigatorU nav(memo.get());
    nav.SetOffset(5);
    std::u16string big(200000, u'a');
    TFailingStream s(big.data(), static_cast<int64_t>(big.size() * 2));
    // The failed load leaves the caller's BeginUpdate count at 1. After EndUpdate the memo is
    // empty, undo is cleared, and the navigator is back at 0.
    memo->BeginUpdate();
    EXPECT_THROW(memo->LoadFromStream(s), EReadError);
    EXPECT_EQ(memo->UpdateCount(), 1);
    memo->EndUpdate();
    EXPECT_EQ(memo->TextLength(), 0);
    EXPECT_EQ(memo->UndoCount(), 0);
    EXPECT_EQ(nav.Offset(), 0);
    Check();
}

TEST_F(MemoTest, SelectingHalfABreakChangesNothingAndRecordsNothing)
{
    memo->SetTextBuf(u"ab\r\ncd");
    Insert(u"x");
    int32_t level = memo->UndoLevel();
    // After x is inserted the CR sits at offset 3. A length of -1 from 4 selects it alone, so
    // clearing it does nothing and adds no undo record.
    Select(4, -1);  // the CR alone: half of the break after "xab"
    memo->ClearSelection();
    EXPECT_EQ(memo->Text(), u"xab\r\ncd");
    EXPECT_EQ(memo->UndoLevel(), level);
    memo->Undo();
    EXPECT_EQ(memo->Text(), u"ab\r\ncd");
    Check();
}

TEST_F(MemoTest, ListenersSeeMessagesAndTextChanges)
{
    std::vector<uint32_t> seen;
    // Each call passes kListenerOperation, and the memo's current message is read during the call;
    // after an insert, the last message seen is CM_TEXTCHANGED.
    memo->AddListener([&](TSpanMemoU* m, int op) {
        EXPECT_EQ(op, kListenerOperation);
        seen.push_back(m->CurrentMessage().Msg);
    });
    memo->AddListener(nullptr);  // an empty entry is packed out
    Insert(u"a");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), static_cast<uint32_t>(CM_TEXTCHANGED));
    EXPECT_EQ(memo->Listeners().size(), 1u);
}
