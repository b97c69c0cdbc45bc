/*
 * Sets up the span memo that shows chat text and moves lines in and out of it as UTF-8.
 * PlaceDisplayMemo creates the memo, applies the plain look, then installs one start/stop key for
 * each entry of ChatKeys::kStartKeys, coloured by that key's context. Lines enter through
 * AddMemoLine, which first appends the closing style codes so that the memo adds none of its own.
 * The readers turn paragraphs, the paragraph count and the whole text back into UTF-8.
 */
#include "client/chat/DisplayMemo.h"

#include "client/chat/ChatLine.h"
#include "platform/core/TextCodec.h"

// Only contexts 1, 2, 3 and 5 have their own colours; 0 (the notice span), 4 and any other value
// take the default.
TColor ChatSpanColor(int context)
{
    switch (context) {
    case 1:
        return TColor(0xA00000);
    case 2:
        return TColor(0x0000FF);
    case 3:
        return TColor(0x008000);
    case 5:
        return TColor(0x080808);
    default:
        return TColor(0xFF8000);
    }
}

void UseChatSpanKeys(TSpanMemoU* memo)
{
    TStartStopKeyList& keys = memo->StartStopKeys();
    // Clearing first lets this run again without adding each key twice.
    keys.Clear();
    const std::u16string stop = Utf8ToUtf16(ChatKeys::Stop);
    // Every start key ends at the same stop key, converted once; the key's context is passed both
    // as its drawing colour and as its int16 tag.
    for (const ChatKeys::TSpanKey& key : ChatKeys::kStartKeys)
        keys.Add(Utf8ToUtf16(key.Start), stop, true,
            static_cast<int32_t>(ChatSpanColor(key.Context)), -1, 0,
            static_cast<int16_t>(key.Context), 0, 0);
    memo->SetApplyStartStopKeys(true);
    // Each key toggles its code three times, so the text after a span carries the highlight
    // and alternative-font bits: both are made to look like plain text.
    memo->SetHighlightColor(memo->Font().Color());
    memo->SetHighlightBackgnd(memo->Color());
    memo->AltFont().Assign(memo->Font());
}

void UseDisplayLook(TSpanMemoU* memo)
{
    memo->SetColor(clWhite);
    memo->SetReadOnly(true);
    memo->SetWordWrap(true);
    memo->SetScrollBars(ssVertical);
    memo->EndOfTextMark().SetColor(static_cast<TColor>(-1));  // text that grows has no end to mark
}

TSpanMemoU* PlaceDisplayMemo(TComponent* owner, TWinControl* parent)
{
    auto* memo = new TSpanMemoU(owner);
    memo->SetName("Memo");
    memo->SetParent(parent);
    memo->SetAlign(alClient);
    memo->SetTabStop(false);
    // The look must come first, because UseChatSpanKeys copies the font colour and the background
    // colour that are current at that moment into the highlight settings.
    UseDisplayLook(memo);
    UseChatSpanKeys(memo);
    return memo;
}

std::u16string ClosedMemoLine(std::string_view utf8)
{
    std::u16string line = Utf8ToUtf16(utf8);
    // ApplyCodes starts from code state 0 and runs through the line; ClosingCodes then gives what
    // returns that state to plain.
    return line + ClosingCodes(ApplyCodes(0, line));
}

std::string KeptMemoLine(std::string_view utf8) { return Utf16ToUtf8(ClosedMemoLine(utf8)); }

void AddMemoLine(TSpanMemoU* memo, std::string_view utf8)
{
    TSpanLinesStrings& lines = memo->Lines();
    lines.BeginUpdate();
    lines.AddWide(ClosedMemoLine(utf8));
    lines.EndUpdate();
}

void SetMemoFontSize(TSpanMemoU* memo, int size)
{
    memo->Font().SetSize(size);
    memo->AltFont().SetSize(size);
    memo->SetLineHeight(2 * size);
}

std::string MemoParagraphUtf8(const TSpanMemoU* memo, int i)
{
    if (i < 0 || i >= memo->ParagraphCount()) return {};
    return Utf16ToUtf8(memo->GetParagraphText(i));
}

int MemoParagraphCount(const TSpanMemoU* memo)
{
    int n = memo->ParagraphCount();
    // After two added lines the memo holds three paragraphs, the last one empty, so this returns
    // 2.
    if (memo->Paragraph(n - 1)->Length() == 0) --n;
    return n;
}

std::string MemoTextUtf8(const TSpanMemoU* memo) { return Utf16ToUtf8(memo->Text()); }
