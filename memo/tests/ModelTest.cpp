// Thousands of mixed operations against a plain string model of the text: inserts,
// deletions, undo and redo, loading, selections, key spans and width changes, with every
// invariant checked after each step.
#include <random>

#include "memo/tests/MemoTestSupport.h"

namespace {

// What an insert stores: CR and CR LF become one break; a lone LF stays a character.
std::u16string InsertedForm(const std::u16string& t)
{
    // Each CR takes a following LF with it, so "a\rb" and "a\r\nb" both store "a\r\nb", while
    // "a\nb" keeps its LF as an ordinary third character.
    std::u16string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == kCR) {
            if (i + 1 < t.size() && t[i + 1] == kLF) ++i;
            out += u"\r\n";
        } else {
            out.push_back(t[i]);
        }
    }
    return out;
}

// What loading stores: CR, LF, CR LF and LF CR are one break each.
std::u16string LoadedForm(const std::u16string& t)
{
    // pairWith is the break character that, coming next with nothing between, joins the previous
    // break; for example "a\r\n\nb" gives "a\r\n\r\nb": the LF after the CR is swallowed, but the
    // second LF starts a new break.
    std::u16string out, para;
    char16_t pairWith = 0;
    for (char16_t c : t) {
        if (c == kCR || c == kLF) {
            if (para.empty() && pairWith == c) {
                pairWith = 0;
                continue;
            }
            out += para + u"\r\n";
            para.clear();
            pairWith = c == kCR ? kLF : kCR;
            continue;
        }
        pairWith = 0;
        para.push_back(c);
    }
    // The last paragraph carries no trailing break.
    return out + para;
}

struct ModelRun {
    std::mt19937 rng;
    explicit ModelRun(uint32_t seed) : rng(seed) { }
    // Uniform enough for tests; n must be positive or the modulo divides by zero.
    int Pick(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
    std::u16string RandomText(int maxLen, bool codes)
    {
        // Both tables hold twelve characters, so Pick(12) never reaches the terminating null.
        static const char16_t plain[] = u"ab  \t\r\n\r\nxyz";
        static const char16_t styled[] = u"ab \r\n\x01\x02\x03\x04\x15\t가";
        std::u16string s;
        // The count is of pieces, and a key piece adds three characters, so the result can be
        // longer than maxLen.
        int n = Pick(maxLen + 1);
        for (int i = 0; i < n; ++i) {
            if (Pick(12) == 0) {
                s += u"\x03\x03\x03";  // a span key start
                continue;
            }
            if (Pick(12) == 0) {
                s += u"\x04\x04\x04";
                continue;
            }
            s.push_back(codes ? styled[Pick(12)] : plain[Pick(12)]);
        }
        return s;
    }
};

// An offset that does not fall between the two characters of a break.
int32_t Snap(const std::u16string& model, int32_t at)
{
    // An offset between CR and LF moves back before the CR: in "a\r\nb", 2 becomes 1.
    if (at > 0 && at < static_cast<int32_t>(model.size()) && model[at - 1] == kCR &&
        model[at] == kLF)
        --at;
    return at;
}

void RunModel(MemoTest& t, uint32_t seed, bool staticFormat, int steps)
{
    ModelRun r(seed);
    TSpanMemoU& m = *t.memo;
    m.SetStaticFormat(staticFormat);
    // The span runs from three \x03 to three \x04 and is styled bold; the key texts come from
    // RandomText, so spans open and close at random.
    m.StartStopKeys().Add(u"\x03\x03\x03", u"\x04\x04\x04", false, 0, -1, 0, 1, kStyleBold, 0);
    // A small space limit, so long runs drop old records; the model follows by trimming its own
    // undo stack down to UndoLevel after each recorded change.
    m.SetUndoMaxSpace(4000);
    std::u16string model;
    std::vector<std::u16string> undo, redo;
    for (int step = 0; step < steps; ++step) {
        // Of 20 outcomes, 10 replace a selection, 3 undo, 2 redo, and one each loads text, sets
        // the width, sets wrapping, adds a line or only selects and queries.
        int op = r.Pick(20);
        int32_t len = static_cast<int32_t>(model.size());
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " +
            std::to_string(op));
        if (op < 10) {  // replace a selection
            int32_t a = Snap(model, r.Pick(len + 1));
            // b is at most 11 past a, clamped to the end; when it is snapped it falls back no
            // further than a, so b - a is never negative.
            int32_t b = Snap(model, std::min(len, a + r.Pick(12)));
            std::u16string text = r.RandomText(8, staticFormat);
            // The same range is selected forward or backward, with a negative length from b, and
            // the replacement must not depend on the direction.
            if (r.Pick(2)) {
                m.SetSelStart(a);
                m.SetSelLength(b - a);
            } else {
                m.SetSelStart(b);
                m.SetSelLength(a - b);
            }
            std::u16string replaced = model.substr(a, b - a);
            std::u16string ins = InsertedForm(text);
            if (staticFormat) {
                // Codes toggle and cancel in pairs, so a bit left set after the inserted and the
                // removed codes means the edit would flip that style for the text after it; the
                // memo closes it with one code per set bit, in this fixed order, e.g. inserting
                // "\x02x" on an empty selection stores "\x02x\x02".
                TStyleByte net = ApplyCodes(ApplyCodes(0, text), replaced);
                for (char16_t c :
                    {kCodeUnderline, kCodeItalic, kCodeBold, kCodeHighlight, kCodeAltFont})
                    if (net & StyleCodeBit(c)) ins.push_back(c);
            }
            // Replacing an empty selection with empty text leaves no record, so the model's stacks
            // stay as they are.
            bool changes = a != b || !text.empty();
            m.InsertTextAt(text);
            if (changes) {
                undo.push_back(model);
                redo.clear();
                model.replace(a, b - a, ins);
                while (static_cast<int32_t>(undo.size()) > m.UndoLevel()) undo.erase(undo.begin());
            }
        } else if (op < 13) {
            // The memo's Undo is called even when nothing is left to undo, checking that such a
            // call leaves text and history alone.
            if (m.UndoLevel() > 0) {
                redo.push_back(model);
                model = undo.back();
                undo.pop_back();
            }
            m.Undo();
        } else if (op < 15) {
            if (m.UndoLevel() < m.UndoCount() && !redo.empty()) {
                undo.push_back(model);
                model = redo.back();
                redo.pop_back();
            }
            m.Redo();
        } else if (op == 15) {
            std::u16string text = r.RandomText(40, staticFormat);
            m.SetTextBuf(text);
            // Only loading empty text over empty text keeps the model's history.
            if (!model.empty() || !text.empty()) {
                model = LoadedForm(text);
                undo.clear();
                redo.clear();
            }
        } else if (op == 16) {
            // Widths run from 1 to 30 characters, so a line may be narrower than one word.
            t.SetTextWidth(1 + r.Pick(30));
        } else if (op == 17) {
            m.SetWordWrap(r.Pick(4) != 0);
        } else if (op == 18) {
            m.Lines().BeginUpdate();
            m.Lines().Add("line \x03\x03\x03name\x04\x04\x04");
            m.Lines().EndUpdate();
            // Lines.Add replaces an empty last paragraph or appends a new one.
            std::u16string add = u"line \x03\x03\x03name\x04\x04\x04";
            std::u16string next = model;
            // With an empty last paragraph, empty text included, the added text fills it and a
            // break follows; otherwise a break comes first: "ab" becomes "ab\r\nline …", "ab\r\n"
            // becomes "ab\r\nline …\r\n".
            size_t lastBreak = model.rfind(u"\r\n");
            std::u16string lastPara =
                lastBreak == std::u16string::npos ? model : model.substr(lastBreak + 2);
            if (lastPara.empty())
                next += add + u"\r\n";
            else
                next += u"\r\n" + add;
            if (staticFormat) {
                TStyleByte net = ApplyCodes(0, add);
                (void)net;  // the key texts toggle highlight and alternative font three times
                std::u16string closing;
                for (char16_t c :
                    {kCodeUnderline, kCodeItalic, kCodeBold, kCodeHighlight, kCodeAltFont})
                    if (net & StyleCodeBit(c)) closing.push_back(c);
                next += closing;  // after the break when the added text ends with one
            }
            model = next;
            // The records of SetParagraphText are not modelled; start a new history.
            m.ClearUndo();
            undo.clear();
            redo.clear();
        } else {
            int32_t a = r.Pick(len + 1);
            m.SetSelStart(a);
            // Lengths run from -10 to 10 from any offset, so they may reach past either end of the
            // text; these queries must leave the text unchanged.
            m.SetSelLength(r.Pick(21) - 10);
            (void)m.FormatAt(a);
            (void)m.GetSelLine();
        }
        ASSERT_EQ(m.CheckInvariants(), "") << "text " << Utf16ToUtf8(m.Text());
        ASSERT_EQ(m.CheckKeyRuns(), "") << "text " << Utf16ToUtf8(m.Text());
        ASSERT_EQ(m.Text(), model);
        // Every seventh step, from step 0, the layout is checked as well.
        if (step % 7 == 0) {
            m.FormatRange(0, m.ParagraphCount() - 1, false);
            ASSERT_NO_THROW(m.CheckIntegrity());
            // Lines kept by incremental rewrapping are the lines a fresh wrap makes.
            std::vector<std::vector<TLineRecord>> kept;
            for (int i = 0; i < m.ParagraphCount(); ++i) kept.push_back(m.Paragraph(i)->lines);
            // The true pass gives the fresh wrap; each kept line must match it in bounds, width,
            // starting style and run index.
            m.FormatRange(0, m.ParagraphCount() - 1, true);
            for (int i = 0; i < m.ParagraphCount(); ++i) {
                std::vector<TLineRecord> fresh = m.Paragraph(i)->lines;
                auto show = [](const std::vector<TLineRecord>& v) {
                    std::string out;
                    for (auto& l : v)
                        out += "[" + std::to_string(l.start) + "," + std::to_string(l.stop) + ")";
                    return out;
                };
                ASSERT_EQ(kept[i].size(), fresh.size())
                    << "paragraph " << i << " kept " << show(kept[i]) << " fresh " << show(fresh)
                    << " text '" << Utf16ToUtf8(m.Paragraph(i)->text) << "'";
                for (size_t k = 0; k < fresh.size(); ++k) {
                    ASSERT_EQ(kept[i][k].start, fresh[k].start)
                        << "paragraph " << i << " line " << k;
                    ASSERT_EQ(kept[i][k].stop, fresh[k].stop) << "paragraph " << i << " line " << k;
                    ASSERT_EQ(kept[i][k].width, fresh[k].width)
                        << "paragraph " << i << " line " << k;
                    ASSERT_EQ(kept[i][k].startStyle, fresh[k].startStyle) << "paragraph " << i;
                    ASSERT_EQ(kept[i][k].runIndex, fresh[k].runIndex) << "paragraph " << i;
                }
            }
            // A paragraph's lines must cover its text in order, with no gap or overlap.
            for (int i = 0; i < m.ParagraphCount(); ++i) {
                std::u16string joined;
                for (const TLineRecord& rec : m.Paragraph(i)->lines)
                    joined += m.Paragraph(i)->text.substr(rec.start, rec.stop - rec.start);
                ASSERT_EQ(joined, m.Paragraph(i)->text);
            }
        }
    }
}

}  // namespace

TEST_F(MemoTest, RandomOperationsMatchAPlainStringWithCodesAsText)
{
    SetTextWidth(12);
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        memo->Clear();
        memo->StartStopKeys().Clear();
        RunModel(*this, seed, false, 2500);
        // A failed ASSERT in RunModel returns only from RunModel, so the loop stops here rather
        // than running later seeds over a broken memo.
        if (HasFatalFailure()) return;
    }
}

TEST_F(MemoTest, RandomOperationsMatchAPlainStringWithStyleCodes)
{
    SetTextWidth(12);
    // Seeds 11 to 20, distinct from the other test, with static format on, so the codes are styles
    // and inserts gain closing codes.
    for (uint32_t seed = 11; seed <= 20; ++seed) {
        memo->Clear();
        memo->StartStopKeys().Clear();
        RunModel(*this, seed, true, 2500);
        if (HasFatalFailure()) return;
    }
}
