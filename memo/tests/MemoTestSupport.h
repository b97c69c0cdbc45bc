#pragma once
// A memo on the headless backend, measured by a fixed-width measurer (7 pixels a
// character, 16 a line), and a check of every invariant after each change.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "memo/SpanMemo.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/core/TextCodec.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

constexpr int kCharW = 7;

struct MemoTest : ::testing::Test {
    std::unique_ptr<TSpanMemoU> memo;
    void SetUp() override
    {
        ResetApplicationForTests();
        UseHeadlessBackend().Reset();
        memo = std::make_unique<TSpanMemoU>(nullptr);
        memo->SetMeasurer(std::make_unique<TFixedWidthMeasurer>(kCharW, 16));
        memo->SetLeftMargin(0);
        memo->SetRightMargin(0);
        memo->SetUpdateMode(umImmediate);
        memo->SetBorderStyle(bsNone);  // the client area is the whole control
    }
    void TearDown() override
    {
        memo.reset();
        ResetApplicationForTests();
    }
    // Width in pixels for n characters of text area.
    void SetTextWidth(int chars) { memo->SetBounds(0, 0, chars * kCharW, 200); }
    void Check() const
    {
        std::string fault = memo->CheckInvariants();
        ASSERT_EQ(fault, "") << "memo text: " << Utf16ToUtf8(memo->Text());
    }
    void Select(int32_t start, int32_t length)
    {
        memo->SetSelStart(start);
        memo->SetSelLength(length);
    }
    void Insert(const std::u16string& text) { memo->InsertTextAt(text); }
    std::string Text() const { return Utf16ToUtf8(memo->Text()); }
    std::vector<std::string> DisplayLines()
    {
        memo->FormatRange(0, memo->ParagraphCount() - 1, false);
        std::vector<std::string> out;
        for (int i = 0; i < memo->LineCount(); ++i)
            out.push_back(Utf16ToUtf8(memo->GetLineText(i)));
        return out;
    }
};

// A memo on a shown form with the program's fonts ("Arial" is a proportional face), driven
// through the headless backend's automation.
struct MemoFormTest : ::testing::Test {
    explicit MemoFormTest(const char* fontName = "Arial") : fontName_(fontName) { }
    const char* fontName_;
    std::unique_ptr<TAutomation> ui;
    TForm* form = nullptr;
    TSpanMemoU* memo = nullptr;
    TPoint PointOf(int32_t offset) { return memo->OffsetToPoint(offset); }
    // A point inside the character cell after an offset's boundary.
    TPoint Inside(int32_t offset)
    {
        const TPoint p = PointOf(offset);
        return {p.X + 1, p.Y + memo->DisplayLineHeight() / 2};
    }

    void SetUp() override
    {
        ResetApplicationForTests();
        ui = std::make_unique<TAutomation>();
        Application()->CreateForm(form);
        form->SetName("MemoForm");
        form->SetBorderStyle(bsNone);
        form->SetBounds(50, 50, 320, 220);
        memo = new TSpanMemoU(form);
        memo->SetName("Memo");
        memo->SetParent(form);
        memo->SetBounds(10, 10, 300, 200);
        memo->Font().SetName(fontName_);
        memo->Font().SetHeight(-12);
        memo->SetUpdateMode(umImmediate);
        form->Show();
        ui->Settle();
    }
    void TearDown() override
    {
        ui.reset();
        ResetApplicationForTests();
    }
};
