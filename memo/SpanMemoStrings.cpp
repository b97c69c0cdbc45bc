/*
 * Adapts the memo to TStrings lists. The shared base converts code page 949 strings to and from
 * the memo's UTF-16, streams the whole text, and stores paragraphs for the form filer.
 * TSpanParaStrings indexes paragraphs and TSpanLinesStrings indexes display lines. Edits work by
 * placing the memo's caret or selection and then replacing text through SetParagraphText,
 * SetSelText or ClearSelection. An empty last paragraph or an empty last line is not counted as an
 * item.
 */
#include "memo/SpanMemoStrings.h"

#include "memo/SpanMemo.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/Filer.h"

namespace {
std::u16string Wide(const std::string& cp949) { return Cp949ToUtf16(cp949); }
std::string Ansi(const std::u16string& s) { return Utf16ToCp949(s); }
}  // namespace

// Round-trips the source's text through a memory stream, replacing the memo's whole text.
void TSpanMemoUStrings::Assign(const TStrings& source)
{
    TMemoryStream ms;
    source.SaveToStream(ms);
    ms.SetPosition(0);
    LoadFromStream(ms);
}

void TSpanMemoUStrings::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        "Strings",
        [this](TReader& r) {
            // Loading clears the memo inside one update.
            memo_->BeginUpdate();
            memo_->Clear();
            bool first = true;
            r.ReadListBegin();
            while (!r.EndOfList()) {
                std::u16string para;
                if (r.NextValue() == vaWString) {
                    para = r.ReadWideString();
                } else {
                    // ANSI pieces ending with character 5 continue the same paragraph.
                    while (true) {
                        std::u16string piece = Cp949ToUtf16(r.ReadString());
                        bool more = !piece.empty() && piece.back() == kMaskChar;
                        if (more) piece.pop_back();
                        para += piece;
                        // Also stops at the end of the list, so a trailing continuation mark does
                        // not read past it.
                        if (!more || r.EndOfList()) break;
                    }
                }
                // The first item fills the cleared memo's empty paragraph 0. Later items go one
                // past the end, where SetParagraphText adds a break first.
                if (first && memo_->TextLength() == 0)
                    memo_->SetParagraphText(0, para);
                else
                    memo_->SetParagraphText(memo_->ParagraphCount(), para);
                first = false;
            }
            r.ReadListEnd();
            memo_->EndUpdate();
        },
        [this](TWriter& w) {
            w.WriteListBegin();
            for (int32_t i = 0; i < memo_->ParagraphCount(); ++i)
                w.WriteWideString(memo_->GetParagraphText(i));
            w.WriteListEnd();
        },
        memo_->TextLength() > 0);
}

void TSpanMemoUStrings::SetUpdateState(bool updating)
{
    if (updating)
        memo_->BeginUpdate();
    else
        memo_->EndUpdate();
}

std::string TSpanMemoUStrings::GetTextStr() const
{
    return Ansi(memo_->GetTextRange(0, memo_->TextLength()));
}

void TSpanMemoUStrings::SetTextStr(const std::string& text) { memo_->SetTextBuf(Wide(text)); }

void TSpanMemoUStrings::Clear() { memo_->Clear(); }

// Takes everything left in the stream as code page 949 text.
void TSpanMemoUStrings::LoadFromStream(TStream& stream) { SetTextStr(stream.ReadRemaining()); }

void TSpanMemoUStrings::SaveToStream(TStream& stream) const { stream.WriteString(GetTextStr()); }

void TSpanMemoUStrings::AppendParagraph(const std::string& s)
{
    int n = memo_->ParagraphCount();
    // Writing at index n, one past the end, makes SetParagraphText add a break before s.
    if (memo_->Paragraph(n - 1)->Length() != 0)
        memo_->SetParagraphText(n, Wide(s));
    else
        memo_->SetParagraphText(n - 1, Wide(s) + u"\r\n");
}

void TSpanMemoUStrings::InsertParagraphAtCaret(const std::string& s, bool atEnd)
{
    if (atEnd) {
        memo_->SetSelStart(memo_->TextLength());
        // The break goes before s so that s becomes the new last paragraph. Otherwise s plus a
        // break replaces the selection, pushing the caret's paragraph down.
        memo_->SetSelText(u"\r\n" + Wide(s));
    } else {
        memo_->SetSelText(Wide(s) + u"\r\n");
    }
}

// ---------------------------------------------------------------- paragraphs

std::string TSpanParaStrings::Get(int index) const { return Ansi(memo_->GetParagraphText(index)); }

int TSpanParaStrings::GetCount() const
{
    int n = memo_->ParagraphCount();
    // "a\r\nb\r\n" has three paragraphs, the last one empty, so the count is 2.
    if (memo_->Paragraph(n - 1)->Length() == 0) --n;
    return n;
}

void TSpanParaStrings::Put(int index, const std::string& s)
{
    // Past the end it would insert breaks up to the index: only appending is allowed.
    if (index < 0 || index > memo_->ParagraphCount()) return;
    memo_->SetParagraphText(index, Wide(s));
}

int TSpanParaStrings::Add(const std::string& s)
{
    AppendParagraph(s);
    return memo_->ParagraphCount() - 1;
}

void TSpanParaStrings::Delete(int index)
{
    if (index < 0) return;
    memo_->SetSelStart(memo_->CaretOffset());
    // Indexes past the end delete the last paragraph.
    int i = std::min(index, memo_->ParagraphCount() - 1);
    memo_->SelectParagraph(i);
    int len = memo_->Paragraph(i)->Length();
    // The extra 2 takes the CRLF that follows a paragraph that is not last. For example, "abc"
    // removes 5 characters.
    memo_->SetSelLength(i + 1 < memo_->ParagraphCount() ? len + 2 : len);
    memo_->ClearSelection();
}

void TSpanParaStrings::Insert(int index, const std::string& s)
{
    if (index < 0) return;
    memo_->SetSelStart(memo_->CaretOffset());
    // An index at or past the end appends; otherwise s goes in before paragraph index.
    bool atEnd = index >= memo_->ParagraphCount();
    if (!atEnd) memo_->SelectParagraph(index);
    InsertParagraphAtCaret(s, atEnd);
}

// ---------------------------------------------------------------- display lines

std::string TSpanLinesStrings::Get(int index) const { return Ansi(memo_->GetLineText(index)); }

int TSpanLinesStrings::GetCount() const
{
    int n = memo_->LineCount();
    const TParagraph* last = memo_->Paragraph(memo_->ParagraphCount() - 1);
    const TLineRecord& r = last->lines.back();
    // An empty final line in the last paragraph, start equal to stop, is not counted.
    if (r.start == r.stop) --n;
    return n;
}

void TSpanLinesStrings::Put(int index, const std::string& s)
{
    if (index < 0 || index >= memo_->LineCount()) return;
    memo_->SetSelStart(memo_->CaretOffset());
    memo_->SetSelLine(index);
    const TLineRecord* r = memo_->LineRecord(index);
    if (!r) return;
    // Only the line's characters are selected, so its break survives the replacement.
    memo_->SetSelLength(r->stop - r->start);
    memo_->SetSelText(Wide(s));
}

void TSpanLinesStrings::Delete(int index)
{
    if (index < 0 || index >= GetCount()) return;
    memo_->SetSelStart(memo_->CaretOffset());
    memo_->SetSelLine(index);
    const TLineRecord* r = memo_->LineRecord(index);
    if (!r) return;
    memo_->SetSelLength(r->stop - r->start);
    int p = memo_->ParagraphOfOffset(memo_->SelEnd());
    // When the line ends its paragraph, the following break is taken too. For the last paragraph,
    // SetSelLength clamps this to the end of the text.
    if (memo_->SelEnd() == memo_->ParagraphOffset(p) + memo_->Paragraph(p)->Length())
        memo_->SetSelLength(r->stop - r->start + 2);
    memo_->ClearSelection();
}

int TSpanLinesStrings::Add(const std::string& s)
{
    memo_->SetSelStart(memo_->CaretOffset());
    AppendParagraph(s);
    memo_->SetSelStart(memo_->TextLength());
    if (memo_->HandleAllocated()) memo_->ScrollInView();
    return memo_->LineCount() - 1;
}

void TSpanLinesStrings::Insert(int index, const std::string& s)
{
    if (index < 0 || index > memo_->LineCount()) return;
    memo_->SetSelStart(memo_->CaretOffset());
    bool atEnd = index >= memo_->LineCount();
    // The caret goes to the line's start. On a wrapped continuation line, inserting s plus a break
    // splits that paragraph there.
    if (!atEnd) memo_->SetSelLine(index);
    InsertParagraphAtCaret(s, atEnd);
}
