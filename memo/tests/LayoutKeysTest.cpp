// Layout, key spans, string views, loading and snapshots.
#include "memo/tests/MemoTestSupport.h"
#include "platform/ui/Filer.h"

namespace {
const std::u16string kStart = u"\x03\x03\x03";
const std::u16string kStop = u"\x04\x04\x04";

// Registers five start keys that share kStop, with contexts 1 to 5 in bold. The third Add argument
// is the paragraph-stop flag, the seventh the context, the eighth the style and the ninth the key
// flags, as the stored-keys test reads them back. The first start equals kStart, so a span opened
// by kStart gets context 1.
void AddClientKeys(TSpanMemoU& m)
{
    // Each start key is three characters plus the terminator, hence the inner size of 4.
    const char16_t starts[5][4] = {
        u"\x03\x03\x03", u"\x03\x03\x04", u"\x03\x04\x03", u"\x03\x04\x04", u"\x04\x03\x03"};
    for (int i = 0; i < 5; ++i)
        m.StartStopKeys().Add(
            starts[i], kStop, false, 0, -1, 0, static_cast<int16_t>(i + 1), kStyleBold, 0);
}
}  // namespace

TEST_F(MemoTest, WordWrapKeepsBlanksBeforeTheWordOnTheLine)
{
    SetTextWidth(10);
    memo->SetTextBuf(u"aaaa bbbb cccc");
    // "aaaa bbbb " is exactly 10 characters, so the blank after bbbb stays on the first line and
    // only "cccc" moves down.
    EXPECT_EQ(DisplayLines(), (std::vector<std::string>{"aaaa bbbb ", "cccc"}));
    const TLineRecord* r = memo->LineRecord(0);
    // The stop is the offset just past the trailing blank (4 + 1 + 4 + 1 = 10).
    EXPECT_EQ(r->stop, 10);
    // width leaves out the trailing blank (9 characters), while fullWidth includes it (10);
    // spaceCount counts only the blank between the two words.
    EXPECT_EQ(r->width, 9 * kCharW);
    EXPECT_EQ(r->fullWidth, 10 * kCharW);
    EXPECT_EQ(r->spaceCount, 1);
    Check();
}

TEST_F(MemoTest, LongWordIsCutNarrowerThanTheLine)
{
    SetTextWidth(4);
    memo->SetTextBuf(u"abcdefghij");
    // The character that reaches the width begins the next line; the rest fits exactly.
    EXPECT_EQ(DisplayLines(), (std::vector<std::string>{"abc", "def", "ghij"}));
    EXPECT_EQ(memo->LineRecord(0)->justifyStart, 3);
    Check();
}

TEST_F(MemoTest, ExactWidthLineIsNotBrokenAndEmptyParagraphHasOneLine)
{
    SetTextWidth(4);
    memo->SetTextBuf(u"abcd\r\n\r\nab  ");
    // The first paragraph exactly fills the width and is not broken, and the empty middle
    // paragraph still gets one empty display line.
    EXPECT_EQ(DisplayLines(), (std::vector<std::string>{"abcd", "", "ab  "}));
    EXPECT_EQ(memo->LineRecord(2)->width, 4 * kCharW);  // trailing blanks count on the last line
    Check();
}

TEST_F(MemoTest, TabStopsAreSpacesOfTheFont)
{
    SetTextWidth(100);
    memo->SetTabStops(8);
    memo->SetTextBuf(u"ab\tc");
    // Passing true to FormatRange lays the paragraph out fresh, which is needed here because only
    // the tab setting changed.
    memo->FormatRange(0, 0, true);
    // After "ab" the tab advances to column 8, and c adds one more character: 8 * kCharW + kCharW.
    EXPECT_EQ(memo->LineRecord(0)->width, 8 * kCharW + kCharW);
    memo->SetTabStops(0);
    // A tab stop of 0 is clamped up to 1, and a chunk size of 0 is clamped the same way.
    EXPECT_EQ(memo->TabStops(), 1);
    memo->SetChunkSize(0);
    EXPECT_EQ(memo->ChunkSize(), 1);
    memo->FormatRange(0, 0, true);
    EXPECT_EQ(memo->LineRecord(0)->width, 4 * kCharW);  // "ab", a tab to column 3, "c"
}

TEST_F(MemoTest, EditRewrapsAndPullsWordsBack)
{
    SetTextWidth(10);
    memo->SetTextBuf(u"aaaa bbbbbb cc");
    // "aaaa bbbbbb" is 11 characters and does not fit in 10, so bbbbbb starts the second line.
    EXPECT_EQ(DisplayLines(), (std::vector<std::string>{"aaaa ", "bbbbbb cc"}));
    Select(5, 7);  // delete "bbbbbb "
    memo->ClearSelection();
    // After the deletion, cc fits behind "aaaa ", so the rewrap pulls it back and leaves a single
    // line.
    EXPECT_EQ(DisplayLines(), (std::vector<std::string>{"aaaa cc"}));
    Check();
}

TEST_F(MemoTest, ClientSpanHasContextAndStyleAfterIt)
{
    AddClientKeys(*memo);
    // Lines().Add takes CP949 bytes, so the UTF-16 text is converted first. Offsets: the start key
    // is 0 to 2, "name" is 3 to 6, the stop key is 7 to 9 and " hi" is 10 to 12.
    memo->Lines().Add(Utf16ToCp949(kStart + u"name" + kStop + u" hi"));
    TFormatRun inside = memo->FormatAt(4);
    EXPECT_TRUE(inside.InsideSpan());
    EXPECT_EQ(inside.context, 1);
    EXPECT_EQ(inside.state & kStyleMask, kStyleBold);
    TFormatRun after = memo->FormatAt(12);
    EXPECT_FALSE(after.InsideSpan());
    memo->SetSelStart(12);
    // Each key text toggles its code three times: highlight and alternative font stay set.
    EXPECT_EQ(
        memo->CaretStyle() & (kStyleHighlight | kStyleAltFont), kStyleHighlight | kStyleAltFont);
    Check();
}

TEST_F(MemoTest, OpenSpanCarriesIntoNextParagraphsUnlessParagraphStop)
{
    AddClientKeys(*memo);
    // No paragraph stop is set, so the span opened at offset 0 stays open across both breaks and
    // closes only at the stop key inside the last paragraph.
    memo->SetTextBuf(kStart + u"ab\r\ncd\r\nef" + kStop + u"gh");
    // Matching is run up to the last paragraph (index 2) so that the spans carried into later
    // paragraphs are known before they are queried.
    memo->ApplyKeysUpTo(2);
    EXPECT_TRUE(memo->FormatAt(memo->ParagraphOffset(1) + 1).InsideSpan());
    EXPECT_FALSE(memo->FormatAt(memo->TextLength()).InsideSpan());
    memo->StartStopKeys().Clear();
    // This key sets the paragraph-stop flag, so an open [ span ends at the end of its own
    // paragraph even without ].
    memo->StartStopKeys().Add(u"[", u"]", true, 0, -1, 0, 9, 0, 0);
    memo->SetTextBuf(u"[ab\r\ncd");
    memo->ApplyKeysUpTo(1);
    EXPECT_TRUE(memo->FormatAt(1).InsideSpan());
    EXPECT_FALSE(memo->FormatAt(memo->ParagraphOffset(1) + 1).InsideSpan());
    Check();
}

TEST_F(MemoTest, TwinKeySwitchesStyleInsteadOfClosing)
{
    // Both keys start with <. Offsets are < 0, a 1, > 2, b 3, ! 4, c 5.
    memo->StartStopKeys().Add(u"<", u">", false, 0, -1, 0, 1, kStyleBold, 0);
    memo->StartStopKeys().Add(u"<", u"!", false, 0, -1, 0, 2, kStyleItalic, 0);
    memo->SetTextBuf(u"<a>b!c");
    EXPECT_EQ(memo->FormatAt(1).context, 1);
    // The > that stops the first key moves the span to its twin with the same start instead of
    // closing it, so b gets context 2 and only ! ends the span.
    EXPECT_EQ(memo->FormatAt(3).context, 2);
    EXPECT_FALSE(memo->FormatAt(5).InsideSpan());
}

TEST_F(MemoTest, SeparatorRuleAndCaseInsensitiveKeys)
{
    // kKeySeparators makes "if" match only as a whole word. Offsets: "gift" is 0 to 3, "IF" is 5
    // and 6, x is 8 and ; is 9.
    memo->StartStopKeys().Add(u"if", u";", false, 0, -1, 0, 3, 0, kKeySeparators);
    memo->SetTextBuf(u"gift IF x;");
    // The "if" inside "gift" has letters on both sides, so no span opens there; the uppercase IF
    // at 5 matches despite the case difference.
    EXPECT_FALSE(memo->FormatAt(2).InsideSpan());
    EXPECT_TRUE(memo->FormatAt(6).InsideSpan());
    // An empty start text, an empty stop text or a 255-character start text each make Add throw
    // EListError.
    EXPECT_THROW(memo->StartStopKeys().Add(u"", u"x", false, 0, -1, 0, 0, 0, 0), EListError);
    EXPECT_THROW(memo->StartStopKeys().Add(u"x", u"", false, 0, -1, 0, 0, 0, 0), EListError);
    EXPECT_THROW(
        memo->StartStopKeys().Add(std::u16string(255, u'a'), u"x", false, 0, -1, 0, 0, 0, 0),
        EListError);
}

TEST_F(MemoTest, UpperCopyGrowsWithoutConvertingTwice)
{
    memo->SetTextBuf(u"abcdefghij");
    // This first call converts characters 2 to 4 (c, d, e) of paragraph 0 into the upper copy.
    memo->UpperStretch(0, 2, 3);
    int64_t base = memo->UpperCharsConverted();
    const char16_t* p = memo->UpperStretch(0, 0, 6);
    EXPECT_EQ(std::u16string(p, 6), u"ABCDEF");
    // Widening the range to 0 to 5 converts only the characters not yet in the copy: a, b before
    // it and f after it, which makes 3.
    EXPECT_EQ(memo->UpperCharsConverted() - base, 3);  // a, b and f only
    // Offset 9 does not touch the copy that ends at 5, so the copy is dropped and restarted at 9
    // rather than extended across the gap.
    memo->UpperStretch(0, 9, 1);                       // a gap: replaced
    EXPECT_EQ(memo->UpperCopyStart(), 9);
    memo->SetSelStart(0);
    memo->InsertTextAt(u"\r\n");
    // Inserting a paragraph break shifts the paragraphs, and the upper copy is discarded, as the
    // paragraph index of -1 shows.
    EXPECT_EQ(memo->UpperCopyParagraph(), -1);
}

TEST_F(MemoTest, KeywordsStyleWholeWords)
{
    // The fourth argument is the context (5), and kKeySeparators limits the keyword to whole
    // words.
    memo->Keywords().Add(u"go", kKeySeparators, kStyleBold, 5, 0, -1, 0);
    memo->SetTextBuf(u"go gone go");
    EXPECT_EQ(memo->FormatAt(0).context, 5);
    // Offset 3 is the g of "gone", where "go" is followed by a letter and so does not match.
    EXPECT_FALSE(memo->FormatAt(3).InsideSpan());
    EXPECT_EQ(memo->FormatAt(8).context, 5);
    Check();
}

TEST_F(MemoTest, LinesAddKeepsAnEmptyLastParagraph)
{
    memo->Lines().Add("a");
    // Add appends the text with a break, giving "a\r\n": two paragraphs, the last one empty, while
    // the Lines view counts only the one filled line.
    EXPECT_EQ(memo->ParagraphCount(), 2);
    EXPECT_EQ(memo->Lines().Count(), 1);
    EXPECT_EQ(memo->CaretOffset(), memo->TextLength());
    memo->Lines().Add("b");
    EXPECT_EQ(memo->ParagraphCount(), 3);
    EXPECT_EQ(memo->Lines().Count(), 2);
    EXPECT_EQ(memo->Lines()[1], "b");
    // Indices -1 and 7 are out of range and read as an empty string instead of throwing.
    EXPECT_EQ(memo->Lines()[-1], "");
    EXPECT_EQ(memo->Lines()[7], "");
    EXPECT_EQ(memo->Paragraphs()[-1], "");
    // Put and Delete with out-of-range indices leave the text unchanged, which the count of 2
    // below confirms.
    memo->Lines().Put(5, "z");
    memo->Lines().Put(-1, "z");
    memo->Lines().Delete(-1);
    memo->Lines().Delete(5);
    EXPECT_EQ(memo->Lines().Count(), 2);
    memo->Lines().Delete(0);
    EXPECT_EQ(memo->Lines()[0], "b");
    Check();
}

TEST_F(MemoTest, ViewsConvertCp949AndRefusePutFarPastTheEnd)
{
    memo->Lines().Add(Utf8ToCp949("한국 바둑"));
    EXPECT_EQ(Cp949ToUtf8(memo->Paragraphs()[0]), "한국 바둑");
    int before = memo->ParagraphCount();
    // A Put far past the end and a Put at -1 both leave the paragraph count unchanged; a Put
    // exactly at ParagraphCount appends a new paragraph.
    memo->Paragraphs().Put(1000000, "x");
    EXPECT_EQ(memo->ParagraphCount(), before);
    memo->Paragraphs().Put(-1, "x");
    EXPECT_EQ(memo->ParagraphCount(), before);
    memo->Paragraphs().Put(memo->ParagraphCount(), "tail");
    EXPECT_EQ(memo->GetParagraphText(memo->ParagraphCount() - 1), u"tail");
    Check();
}

TEST_F(MemoTest, ChatTrimLeavesTheNewestLines)
{
    for (int i = 0; i < 130; ++i) {
        memo->Lines().BeginUpdate();
        memo->Lines().Add("line " + std::to_string(i));
        if (memo->Lines().Count() > 125) {
            // The caret goes to the start of the line that will become the first kept line.
            memo->SetSelLine(memo->Lines().Count() - 100);
            // A negative length selects backward from the caret to offset 0.
            memo->SetSelLength(-memo->CaretOffset());
            memo->SetSelText(u"");
        }
        memo->Lines().EndUpdate();
        Check();
    }
    EXPECT_EQ(memo->Lines().Count(), 104);
    EXPECT_EQ(memo->Lines()[103], "line 129");
}

TEST_F(MemoTest, LoadTextBreaksAndNulls)
{
    // CR LF and LF CR each count as one break, while CR CR gives two. The paragraphs are therefore
    // a, b, c, "", d and the empty one after the final break.
    memo->SetTextBuf(u"a\r\nb\n\rc\r\rd\r\n");
    EXPECT_EQ(memo->ParagraphCount(), 6);  // a, b, c, "", d, ""
    EXPECT_EQ(memo->GetParagraphText(4), u"d");
    // Blank lines written as CR LF pairs stay.
    memo->SetTextBuf(u"a\r\n\r\nb");
    EXPECT_EQ(memo->ParagraphCount(), 3);
    std::u16string withNull = u"ab";
    withNull.push_back(0);
    withNull += u"cd";
    // Ten bytes are five UTF-16 characters: a, b, the null, c and d. Loading stops at the null and
    // keeps "ab".
    TCustomMemoryStream s(withNull.data(), 10);
    memo->LoadFromStream(s);
    EXPECT_EQ(memo->Text(), u"ab");
    memo->SetNullReplacement(u'?');
    // Nine bytes hold four whole characters, and the odd byte is dropped. With the replacement
    // set, the null becomes ? and gives "ab?c".
    TCustomMemoryStream s2(withNull.data(), 9);  // odd: the last byte is ignored
    memo->LoadFromStream(s2);
    EXPECT_EQ(memo->Text(), u"ab?c");
    // Loading from a stream records no undo steps.
    EXPECT_EQ(memo->UndoCount(), 0);
    Check();
}

TEST_F(MemoTest, SnapshotRoundTripsTextRunsAndSpansWithoutFormatting)
{
    AddClientKeys(*memo);
    SetTextWidth(12);
    memo->SetTextBuf(kStart + u"name" + kStop + u" says hello world\r\nsecond paragraph here");
    // Formatting every paragraph before saving means the snapshot holds finished line and run
    // data.
    memo->FormatRange(0, memo->ParagraphCount() - 1, false);
    TMemoryStream ms;
    memo->SaveSnapshot(ms);
    auto other = std::make_unique<TSpanMemoU>(nullptr);
    // The target memo gets the same keys as the source, so the spans restored from the snapshot
    // agree with its own key set.
    AddClientKeys(*other);
    ms.SetPosition(0);
    // Passing false skips reformatting, so the comparison below checks the lines and runs as they
    // were stored, with formatted already set.
    other->LoadSnapshot(ms, false);
    EXPECT_EQ(other->Text(), memo->Text());
    ASSERT_EQ(other->LineCount(), memo->LineCount());
    ASSERT_EQ(other->ParagraphCount(), memo->ParagraphCount());
    for (int i = 0; i < memo->ParagraphCount(); ++i) {
        SCOPED_TRACE(i);
        const TParagraph& a = *memo->Paragraph(i);
        const TParagraph& b = *other->Paragraph(i);
        EXPECT_EQ(b.text, a.text);
        EXPECT_EQ(b.lines, a.lines);
        EXPECT_TRUE(b.formatted);
        EXPECT_TRUE(b.startFormat->SameFormat(*a.startFormat));
        ASSERT_EQ(b.runs.size(), a.runs.size());
        for (size_t r = 0; r < a.runs.size(); ++r) {
            EXPECT_EQ(b.runs[r].position, a.runs[r].position);
            EXPECT_TRUE(b.runs[r].SameFormat(a.runs[r])) << "run " << r;
        }
    }
    // The span at every offset, as a click would report it.
    ASSERT_GT(memo->Paragraph(0)->runs.size(), 0u);
    // The loop includes TextLength itself, the caret position after the last character.
    for (int32_t o = 0; o <= memo->TextLength(); ++o)
        EXPECT_TRUE(other->FormatAt(o).SameFormat(memo->FormatAt(o))) << "offset " << o;
    EXPECT_EQ(other->CheckInvariants(), "");
}

// A loaded snapshot keeps the widest line as the layout keeps it: the paragraph that holds
// it is remembered only without word wrap, so edits and undo after the load, in either
// memo's wrap, leave it right.
TEST_F(MemoTest, SnapshotKeepsTheWidestLineAsTheLayoutDoes)
{
    // All eight combinations of wrap at save, wrap at load and reformat-on-load are run against
    // the same fixed memo.
    for (bool savedWrapped : {true, false})
        for (bool loadWrapped : {true, false})
            for (bool reformat : {false, true}) {
                SCOPED_TRACE(testing::Message() << "saved wrapped " << savedWrapped
                                                << ", loaded wrapped " << loadWrapped
                                                << ", reformat " << reformat);
                auto saved = std::make_unique<TSpanMemoU>(nullptr);
                saved->SetMeasurer(std::make_unique<TFixedWidthMeasurer>(kCharW, 16));
                saved->SetWordWrap(savedWrapped);
                // "bb" is the widest line, two characters wide.
                saved->SetTextBuf(u"a\r\nbb");
                saved->FormatRange(0, saved->ParagraphCount() - 1, false);
                TMemoryStream ms;
                saved->SaveSnapshot(ms);
                ms.SetPosition(0);
                memo->SetWordWrap(loadWrapped);
                memo->LoadSnapshot(ms, reformat);
                Check();
                memo->SetSelStart(0);
                // "aaaa" then becomes the widest line at four characters, which the widest-width
                // check below expects whichever wrap was used.
                Insert(u"aaa");
                Check();
                memo->FormatRange(0, memo->ParagraphCount() - 1, false);
                EXPECT_EQ(memo->WidestWidth(), 4 * kCharW);
                memo->Undo();
                Check();
                // Undo must restore the text that was loaded, with no trace of the insert.
                EXPECT_EQ(Text(), "a\r\nbb");
                // Switching wrap after the undo relays the text under the other setting, and Check
                // must still pass.
                memo->SetWordWrap(!loadWrapped);
                Check();
            }
}

// An edit inside a paragraph keeps its old lines for rewrapping to reuse; a snapshot loaded
// before that rewrap replaces them, so a later rewrap of the loaded paragraph lays it out
// anew instead of keeping lines of the old text.
TEST_F(MemoTest, LoadedSnapshotLeavesNoLinesOfTheOldTextToReuse)
{
    std::u16string words;
    // Twenty five-letter words (aaaaa through ttttt), each followed by a blank, make 120
    // characters.
    for (int i = 0; i < 20; ++i) words += std::u16string(5, u'a' + i) + u" ";
    auto saved = std::make_unique<TSpanMemoU>(nullptr);
    saved->SetMeasurer(std::make_unique<TFixedWidthMeasurer>(kCharW, 16));
    saved->SetBorderStyle(bsNone);
    saved->SetLeftMargin(0);
    saved->SetRightMargin(0);
    // With no border or margins the text area is exactly 12 characters, so each saved line holds
    // two words ("aaaaa bbbbb "), giving ten lines.
    saved->SetBounds(0, 0, 12 * kCharW, 200);
    saved->SetTextBuf(words);
    saved->FormatRange(0, 0, false);
    ASSERT_GT(saved->LineCount(), 4);
    TMemoryStream ms;
    saved->SaveSnapshot(ms);
    ms.SetPosition(0);

    SetTextWidth(30);
    memo->SetTextBuf(words + words);
    memo->FormatRange(0, 0, false);
    memo->Lines().BeginUpdate();
    // A collapsed selection at offset 2 puts the caret there, and the insert edits paragraph 0
    // while its layout is still pending because of the update.
    Select(2, 0);
    Insert(u"x");
    (void)memo->FormatAt(3);  // matches the edited paragraph's keys again
    // The load happens inside the same Lines update, before the deferred rewrap of the edit has
    // run.
    memo->LoadSnapshot(ms, false);
    memo->Lines().EndUpdate();
    Check();
    // The run marks the paragraph changed from its first line: it is laid out for this width.
    memo->BeginUpdate();
    // An empty run over offsets 0 to 1 marks paragraph 0 changed from its first line, so EndUpdate
    // lays it out for the current width of 30.
    memo->SetRun(0, 1, true, false, TFormatRun{});
    memo->EndUpdate();
    Check();
    // At 30 characters, five six-character words fill each line exactly, which gives four lines.
    EXPECT_EQ(DisplayLines(),
        (std::vector<std::string>{"aaaaa bbbbb ccccc ddddd eeeee ",
            "fffff ggggg hhhhh iiiii jjjjj ", "kkkkk lllll mmmmm nnnnn ooooo ",
            "ppppp qqqqq rrrrr sssss ttttt "}));
}

TEST_F(MemoTest, BrokenSnapshotLeavesAnEmptyConsistentMemo)
{
    memo->SetTextBuf(u"abc\r\ndef");
    TMemoryStream ms;
    memo->SaveSnapshot(ms);
    // The comma operator rewinds the stream before reading all of its bytes.
    std::string good = (ms.SetPosition(0), ms.ReadRemaining());
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Offsets: header 16; paragraph block: length +0, first line +4, start +8, runs +12, lines +16.
    const Case cases[] = {
        {"zero paragraphs", 12, 0},
        {"huge paragraph count", 12, 0x7FFFFFFF},
        {"negative length", 16, -1},
        {"length past the bytes", 16, 100000},
        {"no lines", 32, 0},
        {"run count past the bytes", 28, 1000},
        {"line stop past the paragraph", 40, 9},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        for (int i = 0; i < 4; ++i)
            bad[c.at + i] = static_cast<char>((uint32_t(c.value) >> (8 * i)) & 0xFF);
        // Each case starts from a memo with text and an undo step, so the test can see that a
        // failed load clears both.
        memo->SetTextBuf(u"old text");
        Insert(u"x");
        // The load runs inside an update; after the throw and the matching EndUpdate, the update
        // count must be back to 0.
        memo->BeginUpdate();
        TCustomMemoryStream in(bad.data(), static_cast<int64_t>(bad.size()));
        EXPECT_THROW(memo->LoadSnapshot(in, false), EReadError) << c.what;
        memo->EndUpdate();
        EXPECT_EQ(memo->TextLength(), 0) << c.what;
        EXPECT_EQ(memo->UndoCount(), 0) << c.what;
        EXPECT_EQ(memo->UpdateCount(), 0) << c.what;
        EXPECT_EQ(memo->CheckInvariants(), "") << c.what;
    }
    std::string withZero = good;
    // A copy of the good snapshot with its last two bytes set to zero must also be refused.
    withZero[withZero.size() - 2] = 0;
    withZero[withZero.size() - 1] = 0;
    TCustomMemoryStream in(withZero.data(), static_cast<int64_t>(withZero.size()));
    EXPECT_THROW(memo->LoadSnapshot(in, false), EReadError);
}

TEST_F(MemoTest, CheckIntegrityNamesTheFault)
{
    memo->SetTextBuf(u"ab\r\ncd");
    EXPECT_NO_THROW(memo->CheckIntegrity());
    // Setting the first line's stop of paragraph 1 to 1 breaks the line layout, so the next
    // integrity check must throw.
    memo->ParagraphRecord(1)->lines[0].stop = 1;
    try {
        memo->CheckIntegrity();
        FAIL();
    } catch (const ESpanMemoError& e) {
        // The message holds only an error number and the version string.
        EXPECT_EQ(e.Message, std::string("Error 4 in ") + kSpanMemoVersion);
    }
}

TEST_F(MemoTest, BackgroundSlicesRunOnTheLoopAndFinishWithProgress100)
{
    // A fake clock starting at 1000 makes the slice budget depend on the test and not on real
    // time.
    auto clock = std::make_shared<FakeClock>(1000);
    EventLoop::Main().SetClock(clock);
    memo->SetUpdateMode(umBackground);
    memo->SetSliceBudgetMs(1);
    auto form = std::make_unique<TForm>(nullptr);
    // The memo needs a parent and a window handle before background slices can be posted to the
    // event loop.
    memo->SetParent(form.get());
    memo->HandleNeeded();
    std::vector<int> progress;
    memo->OnProgress = [&](TObject*) { progress.push_back(memo->Progress()); };
    std::u16string text;
    for (int i = 0; i < 20000; ++i) text += u"some words in a line of chat\r\n";
    memo->SetTextBuf(text);
    // 20000 lines do not fit in a single 1 ms slice, so layout is left pending.
    EXPECT_TRUE(memo->SlicePending());
    // A slice that arrives during an update re-arms at its end.
    memo->BeginUpdate();
    EventLoop::Main().ProcessPending();
    memo->EndUpdate();
    EXPECT_TRUE(memo->SlicePending());
    EventLoop::Main().RunUntil([&] { return !memo->SlicePending(); }, 60000);
    EXPECT_FALSE(memo->SlicePending());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    // Progress reaches 100 only in the final report; every earlier report is below it.
    for (size_t i = 0; i + 1 < progress.size(); ++i) EXPECT_LT(progress[i], 100);
    Check();
    memo->SetParent(nullptr);
    memo.reset();
    // The memo is destroyed while a slice may still be queued, and processing the queue afterwards
    // must not reach it.
    EventLoop::Main().ProcessPending();  // a slice posted to a freed memo is dropped
}

TEST_F(MemoTest, StoredStringsAndKeysRoundTrip)
{
    // The \x02 style codes and the Korean paragraph check that codes and non-ASCII text survive
    // storing.
    memo->SetTextBuf(u"first \x02"
                     u"bold\x02\r\n바둑\r\nlast");
    // The fourth and sixth arguments (5 and 2) are stored as well; only the stop text, paragraph
    // stop and context are checked after reading.
    memo->StartStopKeys().Add(u"[", u"]", true, 5, -1, 2, 7, kStyleItalic, kKeySeparators);
    memo->Keywords().Add(u"go", 1, kStyleBold, 3, 0, -1, 0);
    std::string text = WritePropertiesToBytes(memo->Lines());
    std::string keys = WritePropertiesToBytes(memo->StartStopKeys());
    std::string words = WritePropertiesToBytes(memo->Keywords());
    auto other = std::make_unique<TSpanMemoU>(nullptr);
    ReadPropertiesFromBytes(other->Lines(), text);
    ReadPropertiesFromBytes(other->StartStopKeys(), keys);
    ReadPropertiesFromBytes(other->Keywords(), words);
    EXPECT_EQ(other->Text(), memo->Text());
    ASSERT_EQ(other->StartStopKeys().Count(), 1);
    EXPECT_EQ(other->StartStopKeys().Get(0).stopGiven, u"]");
    EXPECT_TRUE(other->StartStopKeys().Get(0).paragraphStop);
    EXPECT_EQ(other->StartStopKeys().Get(0).context, 7);
    EXPECT_EQ(other->Keywords().Get(0).keyword, u"go");
    EXPECT_EQ(other->CheckInvariants(), "");
    // An empty memo stores nothing.
    auto empty = std::make_unique<TSpanMemoU>(nullptr);
    // A single byte written for an empty memo means no Strings property was stored.
    EXPECT_EQ(WritePropertiesToBytes(empty->Lines()).size(), 1u);
}

TEST_F(MemoTest, StoredAnsiPiecesJoinAtCharacter5)
{
    // "Strings" with the ANSI pieces ab + char 5 and cd: one paragraph abcd.
    TMemoryStream ms;
    {
        TWriter w(ms);
        w.WritePropName("Strings");
        w.WriteListBegin();
        // Each WriteString is a separate ANSI piece; the test expects the piece ending in
        // character 5 to be joined to the next one without a break.
        w.WriteString("ab\x05");
        w.WriteString("cd");
        w.WriteListEnd();
        w.WriteListEnd();
    }
    std::string bytes = (ms.SetPosition(0), ms.ReadRemaining());
    ReadPropertiesFromBytes(memo->Lines(), bytes);
    EXPECT_EQ(memo->Text(), u"abcd");
}

TEST_F(MemoTest, HighlighterLeavesWithTheMemoAndTheMemoWithIt)
{
    auto h = std::make_unique<TSpanHighlighterU>(nullptr);
    memo->SetHighlighter(h.get());
    EXPECT_EQ(h->Memos().size(), 1u);
    // Destroying the highlighter must clear the memo's reference to it.
    h.reset();
    EXPECT_EQ(memo->Highlighter(), nullptr);
}

TEST_F(MemoTest, FontMeasurerFollowsTheFontAndWrapsKoreanText)
{
    memo->UseFontMeasurer();
    memo->SetBounds(0, 0, 120, 100);
    memo->Font().SetName("굴림체");
    memo->Font().SetSize(9);
    memo->SetTextBuf(u"한국 바둑 중계 해설 채팅 한국 바둑 중계 해설 채팅");
    // At width 120 and size 9, this Korean line already needs more than one display line.
    memo->FormatRange(0, 0, true);
    int small = memo->LineCount();
    EXPECT_GT(small, 1);
    memo->Font().SetSize(18);
    memo->FormatRange(0, 0, true);
    // Doubling the font size widens every character, so the same text wraps into more lines.
    EXPECT_GT(memo->LineCount(), small);
    Check();
}

// Line breaking takes characters in pieces: each measurer takes exactly what one-by-one
// measuring takes, across pages of the advance cache and for every stop.
TEST_F(MemoTest, MeasurersTakeCharactersUpToTheStopAsOneByOne)
{
    TFont font;
    font.SetName("굴림체");
    font.SetSize(9);
    TFontMeasurer proportional(font, font);
    TFixedWidthMeasurer fixed(7, 16);
    // The text mixes Latin letters, Korean syllables, a blank, an ideographic space and
    // punctuation, so the pieces taken cover different kinds of advance.
    const std::u16string text = u"Wil한국 바둑i.\x3000m가";
    for (TTextMeasurer* m :
        {static_cast<TTextMeasurer*>(&proportional), static_cast<TTextMeasurer*>(&fixed)}) {
        for (TStyleByte style : {TStyleByte(0), TStyleByte(kStyleBold)}) {
            const int total = m->TextWidth(text, style);
            // Every stop from before the text to past its total width is tried. Both calls start
            // at width 5, so the stop is shifted by the same 5.
            for (int64_t stop = -1; stop <= total + 2; ++stop) {
                int32_t width = 5, last = -1, refWidth = 5, refLast = -1;
                const int32_t taken = m->AddAdvances(text, style, stop + 5, width, last);
                // The qualified call runs the base class method, which measures one character at a
                // time, as the reference for the measurer's own version.
                const int32_t want =
                    m->TTextMeasurer::AddAdvances(text, style, stop + 5, refWidth, refLast);
                ASSERT_EQ(taken, want) << stop;
                EXPECT_EQ(width, refWidth) << stop;
                EXPECT_EQ(last, refLast) << stop;
            }
            int32_t width = 0, last = 0;
            // Empty text takes no characters and leaves the width unchanged.
            EXPECT_EQ(m->AddAdvances(u"", style, 10, width, last), 0);
            EXPECT_EQ(width, 0);
        }
    }
}

TEST_F(MemoTest, FirstSpanLineLeavesAParagraphOfClosingCodes)
{
    AddClientKeys(*memo);
    memo->Lines().Add(Utf16ToCp949(kStart + u"kim" + kStop + u" hello"));
    // The key texts leave highlight and alternative font toggled: their closing codes open
    // the paragraph after the break, which is then not empty.
    ASSERT_EQ(memo->ParagraphCount(), 2);
    // Paragraph 1 holds only the two closing codes left over from the key texts.
    EXPECT_EQ(memo->GetParagraphText(1), u"\x03\x04");
    memo->Lines().Add(Utf16ToCp949(kStart + u"lee" + kStop + u" hi"));
    EXPECT_EQ(memo->ParagraphCount(), 3);
    // The next added line goes before those codes, so they move to the end of the new paragraph.
    EXPECT_EQ(memo->GetParagraphText(2), kStart + u"lee" + kStop + u" hi\x03\x04");
    Check();
}

TEST_F(MemoTest, DeletingABlockRemovesItsColumnsFromEveryRow)
{
    memo->SetTextBuf(u"abcd\r\nef\r\nghij");
    // The selection runs from offset 1 to 1 past the start of paragraph 2 (offset 10), that is,
    // over all three rows.
    Select(1, memo->ParagraphOffset(2) + 1);
    memo->SetBlockSelection(1, 3);
    memo->ClearSelection();
    // Columns 1 and 2 are removed from each row: bc from abcd, f from ef and hi from ghij; the row
    // ef has only column 1 to lose.
    EXPECT_EQ(memo->Text(), u"ad\r\ne\r\ngj");
    EXPECT_FALSE(memo->BlockSelected());
    Check();
}

TEST_F(MemoTest, BlanksAfterACutStayOnTheCutLine)
{
    SetTextWidth(10);
    // Nine letters, two \x02 codes that take no width, two blanks and x.
    memo->SetTextBuf(u"abcdefghi\x02\x02  x");
    memo->FormatRange(0, 0, true);
    ASSERT_EQ(memo->LineCount(), 2);
    // The first line runs through both codes and both blanks, so the next line starts at x, offset
    // 13.
    EXPECT_EQ(memo->LineRecord(0)->stop, 13);
    EXPECT_EQ(memo->LineRecord(0)->width, 9 * kCharW);
    // width counts the nine letters; fullWidth adds the two blanks (11); the codes add nothing to
    // either.
    EXPECT_EQ(memo->LineRecord(0)->fullWidth, 11 * kCharW);
    EXPECT_EQ(memo->LineRecord(1)->start, 13);
    Check();
}

TEST_F(MemoTest, EditInsideALongParagraphMatchesAFreshWrap)
{
    SetTextWidth(20);
    std::u16string text;
    // 400 words, with every seventh one longer, make one long paragraph of many wrapped lines.
    for (int i = 0; i < 400; ++i) text += (i % 7 ? u"word " : u"longerword ");
    memo->SetTextBuf(text);
    memo->FormatRange(0, 0, true);
    for (int32_t at : {3, 1000, 1001, 2000, 17}) {
        memo->SetSelStart(at);
        // Odd offsets get an insertion that adds a blank and so a new break point, and even
        // offsets a single letter.
        Insert(at % 2 ? u"xx yy" : u"q");
        // The incremental rewrap (false) must give the same lines as a fresh layout of the whole
        // paragraph (true).
        memo->FormatRange(0, 0, false);
        std::vector<TLineRecord> incremental = memo->Paragraph(0)->lines;
        memo->FormatRange(0, 0, true);
        EXPECT_EQ(incremental, memo->Paragraph(0)->lines) << "edit at " << at;
        Select(at, 1);
        memo->ClearSelection();
        memo->FormatRange(0, 0, false);
        incremental = memo->Paragraph(0)->lines;
        memo->FormatRange(0, 0, true);
        EXPECT_EQ(incremental, memo->Paragraph(0)->lines) << "deletion at " << at;
    }
    Check();
}

TEST_F(MemoTest, AssignFromAnotherMemosLinesKeepsStyleCodes)
{
    auto other = std::make_unique<TSpanMemoU>(nullptr);
    // The \x02 codes in the source memo must come across unchanged through Assign.
    other->SetTextBuf(u"a\x02"
                      u"b\x02\r\n한글");
    memo->Lines().Assign(other->Lines());
    EXPECT_EQ(memo->Text(), other->Text());
}

TEST_F(MemoTest, NoStartTextInsideAnOpenSpan)
{
    memo->StartStopKeys().Add(u"<", u">", false, 0, -1, 0, 1, 0, 0);
    memo->StartStopKeys().Add(u"[", u"]", false, 0, -1, 0, 2, 0, 0);
    // Offsets: < 0, a 1, [ 2, b 3, ] 4, c 5, > 6, d 7.
    memo->SetTextBuf(u"<a[b]c>d");
    EXPECT_EQ(memo->FormatAt(3).context, 1);  // [ inside the open span is plain text
    EXPECT_EQ(memo->FormatAt(5).context, 1);  // ] does not close it
    EXPECT_FALSE(memo->FormatAt(7).InsideSpan());
}

TEST_F(MemoTest, CopyOfAnEmptySelectionLeavesTheClipboard)
{
    Clipboard()->SetAsText("before");
    memo->SetTextBuf(u"abc");
    memo->SetSelStart(1);
    // Only the caret is set, so nothing is selected and the clipboard keeps "before".
    memo->CopyToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "before");
}

TEST_F(MemoTest, SetRunStylesARangeAndRestoresAfterIt)
{
    memo->SetTextBuf(u"hello world\r\nnext line");
    memo->ApplyKeysUpTo(1);
    TFormatRun bold;
    // kRunInside marks the run as inside a span, with context 9 for the check below.
    bold.state = uint8_t{kStyleBold} | kRunInside;
    bold.keyDepth = 0;
    bold.context = 9;
    // The range starts at "world" (offset 6) and ends four characters into "next line"; the
    // returned length equals the whole text length here.
    int32_t len = memo->SetRun(6, memo->ParagraphOffset(1) + 4, true, true, bold);
    EXPECT_EQ(len, memo->TextLength());
    EXPECT_FALSE(memo->FormatAt(2).InsideSpan());
    EXPECT_EQ(memo->FormatAt(8).context, 9);
    // Since the run crosses the break, paragraph 1 starts with the run's format.
    EXPECT_EQ(memo->Paragraph(1)->startFormat->context, 9);
    // Offset 6 of paragraph 1 lies past the run's end at 4, where the earlier plain format
    // (context 0) returns.
    EXPECT_EQ(memo->FormatAt(memo->ParagraphOffset(1) + 6).context, 0);
    memo->EndUpdate();
    Check();
}

TEST_F(MemoTest, OffsetToXMeasuresFromTheLineStart)
{
    SetTextWidth(6);
    memo->SetTextBuf(u"ab\x02"
                     u"c\tz\r\nxx yy zz");
    // The x position counts widths from the start of the display line that holds the offset.
    EXPECT_EQ(memo->OffsetToX(2), 2 * kCharW);
    EXPECT_EQ(memo->OffsetToX(4), 3 * kCharW);  // the code takes no width
    int32_t second = memo->ParagraphOffset(1);
    // At width 6, the second paragraph wraps as "xx yy " and "zz"; offset 4 lies in the first of
    // these lines, after four characters.
    EXPECT_EQ(memo->OffsetToX(second + 4), 4 * kCharW);
    // Offset 7 is after the first z of "zz", which starts the second display line, so x is one
    // character.
    EXPECT_EQ(memo->OffsetToX(second + 7), kCharW);  // "zz" begins the second line
}

namespace {
class TCountingHighlighter : public TSpanHighlighterU {
public:
    using TSpanHighlighterU::TSpanHighlighterU;
    int keywordPasses = 0, startPasses = 0;
    // Both overrides only count their calls, so the test can check that matching calls them.
    void KeywordPass(TSpanMemoU*, int32_t, int32_t, int) override { ++keywordPasses; }
    bool StartPass(TSpanMemoU*, int32_t, int32_t) override
    {
        ++startPasses;
        // Returns false without doing any matching of its own.
        return false;
    }
};
}  // namespace

TEST_F(MemoTest, HighlighterIsAskedWhileMatching)
{
    TCountingHighlighter h(nullptr);
    memo->SetHighlighter(&h);
    memo->StartStopKeys().Add(u"<", u">", false, 0, -1, 0, 1, 0, 0);
    memo->SetTextBuf(u"ab<c>d");
    // A fresh layout runs key matching, which must call both passes at least once.
    memo->FormatRange(0, 0, true);
    EXPECT_GT(h.startPasses, 0);
    EXPECT_GT(h.keywordPasses, 0);
    // The highlighter lives on the stack, so it is detached before it goes out of scope.
    memo->SetHighlighter(nullptr);
}

TEST_F(MemoTest, SpansStayClickableAfterChatTrims)
{
    AddClientKeys(*memo);
    SetTextWidth(30);
    for (int i = 0; i < 140; ++i) {
        memo->Lines().BeginUpdate();
        // Each line begins with a name span. After the three-character start key, offset 4 falls
        // inside the name.
        memo->Lines().Add(Utf16ToCp949(kStart + u"이름" + Utf8ToUtf16(std::to_string(i)) + kStop +
            u" (5D): 좋은 수입니다 " + Utf8ToUtf16(std::to_string(i))));
        if (memo->Lines().Count() > 125) {
            memo->SetSelLine(memo->Lines().Count() - 100);
            memo->SetSelLength(-memo->CaretOffset());
            memo->SetSelText(u"");
        }
        memo->Lines().EndUpdate();
    }
    Check();
    EXPECT_EQ(memo->CheckKeyRuns(), "");
    // The last paragraph is the empty one after the final break, so it is skipped.
    for (int32_t p = 0; p + 1 < memo->ParagraphCount(); ++p) {
        // After many trims, every remaining paragraph must still report context 1 at its name and
        // no span at its end.
        TFormatRun name = memo->FormatAt(memo->ParagraphOffset(p) + 4);
        ASSERT_EQ(name.context, 1) << "paragraph " << p;
        EXPECT_FALSE(
            memo->FormatAt(memo->ParagraphOffset(p) + memo->Paragraph(p)->Length()).InsideSpan());
    }
}
