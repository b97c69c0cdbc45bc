// Putting a whole text into the memo at once: loading UTF-16 text, and the formatted
// snapshot (paragraphs with their lines and runs) written and read back.
#include <algorithm>
#include <cstring>

#include "memo/SpanMemo.h"
#include "platform/core/LittleEndian.h"
#include "platform/loop/EventLoop.h"

namespace {

// Text is read in chunks of at most this many UTF-16 units, so the read buffer stays bounded
// however long the stream is.
constexpr int64_t kLoadChunkChars = 65500;
// Byte sizes of one line record, one run record and one paragraph header in the snapshot;
// LoadSnapshot uses them to check that the unread bytes can hold what each count claims before it
// reads or allocates.
constexpr int kLineRecordBytes = 36;
constexpr int kRunRecordBytes = 56;
constexpr int kParagraphHeaderBytes = 20;

// Only space and tab count as blank; they are what pmoDiscardTrailingSpaces strips from a
// paragraph's end.
bool IsBlank(char16_t c) { return c == kSpace || c == kTab; }

// Writes the value lowest byte first, so 0x01020304 becomes the bytes 04 03 02 01; Get32 reverses
// it.
void Put32(std::string& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}
// Two bytes, low byte first, as Get16 reads them back.
void Put16(std::string& out, int16_t v)
{
    out.push_back(static_cast<char>(static_cast<uint16_t>(v) & 0xFF));
    out.push_back(static_cast<char>(static_cast<uint16_t>(v) >> 8));
}

int32_t Get32(const uint8_t* p)
{
    return static_cast<int32_t>(
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
int16_t Get16(const uint8_t* p)
{
    return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

// Reads exactly n bytes or raises EReadError.
void ReadExact(TStream& s, void* buf, int64_t n)
{
    // A count of zero or less reads nothing and never throws, so empty paragraphs need no special
    // case.
    if (n > 0 && s.Read(buf, n) != n) throw EReadError(SReadError);
}

// Every failed check in LoadSnapshot ends here, so the caller only ever sees EReadError with the
// failed part named.
[[noreturn]] void Bad(const char* what)
{
    throw EReadError(std::string("Invalid snapshot: ") + what);
}

}  // namespace

// ---------------------------------------------------------------- text

void TSpanMemoU::SetTextBuf(std::u16string_view text)
{
    // The text is cut at its first NUL, so only what comes before a terminator is loaded.
    auto z = text.find(u'\0');
    if (z != std::u16string_view::npos) text = text.substr(0, z);
    // Putting empty text into an empty memo changes nothing: modified_ stays as it was and no
    // events fire.
    if (TextLength() == 0 && text.empty()) return;
    modified_ = true;
    // The characters are wrapped as a stream of size*2 bytes and read in place by the common
    // stream loader.
    TCustomMemoryStream ms(text.data(), static_cast<int64_t>(text.size() * 2));
    LoadFromStream(ms);
}

void TSpanMemoU::LoadFromStream(TStream& stream)
{
    modified_ = true;
    // The raised update count holds back layout and painting during the load; AfterWholeTextChange
    // lowers it on success and the catch lowers it on failure.
    ++updateCount_;
    int32_t oldLines = LineCount();
    try {
        LoadTextChars(stream);
    } catch (...) {
        --updateCount_;
        // On failure the half-built paragraphs are freed before the exception goes on, so no
        // partial text is left.
        FreeParagraphs();
        throw;
    }
    AfterWholeTextChange(oldLines);
}

void TSpanMemoU::LoadTextChars(TStream& stream)
{
    // Old paragraphs and everything derived from them (formatted prefix, search hint, upper-case
    // copy) are dropped before reading starts.
    paras_.Clear();
    formattedPrefix_ = 0;
    matchHint_ = MatchHint{};
    DropUpperCopy();
    // The character count comes from the unread bytes; an odd trailing byte is never read.
    int64_t chars = (stream.Size() - stream.Position()) / 2;
    std::vector<int32_t> sizes;
    // Every paragraph made here shares this one default starting format.
    auto shared = std::make_shared<TFormatRun>();
    // style is the style after the characters read so far; lineStyle is the style the paragraph
    // being built started in.
    TStyleByte style = 0, lineStyle = 0;
    std::u16string cur;
    char16_t pairWith = 0;  // the half that would complete the break just ended
    int64_t total = 0;
    uint64_t lastReport = 0;
    bool stop = false;
    auto endParagraph = [&](bool last) {
        if (HasOption(pmoDiscardTrailingSpaces))
            while (!cur.empty() && IsBlank(cur.back())) cur.pop_back();
        // Every paragraph, the last included, counts two characters for its break, and sizes gets
        // the same length+2 for the offset index; "ab\ncd" gives sizes 4 and 4.
        total += static_cast<int64_t>(cur.size()) + 2;
        if (total > INT32_MAX) throw ESpanMemoError("Text too long");
        TParagraph p;
        p.text = std::move(cur);
        p.startFormat = shared;
        // Each paragraph starts as a single line in its starting style, which is why lineStore_
        // later gets one line per paragraph.
        p.ResetLines(lineStyle);
        sizes.push_back(p.Length() + 2);
        paras_.Add(std::move(p));
        cur.clear();
        // The next paragraph starts in whatever style the text had reached at this break.
        lineStyle = style;
        (void)last;
        if (OnProgress) {
            uint64_t now = EventLoop::Main().NowMs();
            // Progress is fired at most once per kProgressIntervalMs, measured on the main loop's
            // clock.
            if (now - lastReport > kProgressIntervalMs) {
                lastReport = now;
                FireEvent(OnProgress, this);
            }
        }
    };
    std::vector<char16_t> buf(static_cast<size_t>(std::min<int64_t>(chars, kLoadChunkChars)) + 1);
    while (chars > 0 && !stop) {
        int64_t n = std::min<int64_t>(chars, kLoadChunkChars);
        ReadExact(stream, buf.data(), n * 2);
        chars -= n;
        for (int64_t i = 0; i < n; ++i) {
            char16_t c = buf[i];
            // Without a replacement character the first NUL ends the whole load and the rest of
            // the stream is left unread; with one, the NUL is loaded as that character.
            if (c == 0) {
                if (nullReplacement_ == 0) {
                    stop = true;
                    break;
                }
                c = nullReplacement_;
            }
            if (c == kCR || c == kLF) {
                // CR LF and LF CR are one break; the second half is taken once.
                if (cur.empty() && pairWith == c) {
                    pairWith = 0;
                    continue;
                }
                endParagraph(false);
                // The break remembers its other half: "a\r\n\r\nb" gives "a", "" and "b", because
                // each LF follows a CR with nothing between, while "\n\n" gives two breaks since a
                // second LF does not pair with the first.
                pairWith = c == kCR ? kLF : kCR;
                continue;
            }
            // Any other character ends the pairing, so in "\rx\n" the CR and the LF are two
            // breaks.
            pairWith = 0;
            // A paragraph cut at the length limit starts in the style before c, which c
            // then toggles as the layout reads it.
            if (cur.size() >= static_cast<size_t>(kMaxParagraphLength)) endParagraph(false);
            // Under static formatting each character may switch the style, which is tracked here
            // so every paragraph knows the style it begins in.
            if (staticFormat_) ApplyCode(style, c);
            cur.push_back(c);
        }
    }
    // A last paragraph is always made, so an empty stream gives one empty paragraph and "a\n"
    // gives "a" and an empty one.
    endParagraph(true);
    // The offset index is built from the paragraph sizes, and the line store from one line per
    // paragraph until layout splits them.
    offsets_.Assign(sizes);
    std::vector<int32_t> ones(sizes.size(), 1);
    lineStore_.Assign(ones);
}

void TSpanMemoU::AfterWholeTextChange(int32_t oldLineCount)
{
    (void)oldLineCount;
    ForgetReplacedText();
    // OnParse covers the whole new text, from offset 0 to its length.
    FireEvent(OnParse, this, 0, TextLength());
    // This undoes the raise in LoadFromStream; a count still above zero means an outer BeginUpdate
    // is open.
    --updateCount_;
    ViewToOrigin();
    if (updateCount_ > 0) {
        // Inside an update: the end-of-update formats everything.
        MarkChanged(0, 0, ParagraphCount() - 1);
        // Background formatting is set to run over every paragraph.
        bgNext_ = 0;
        bgLast_ = ParagraphCount() - 1;
    } else {
        // Outside an update, formatting is reset and the view, widest width and caret are brought
        // up to date at once.
        ResetFormatting();
        FollowWidest();
        Invalidate();
        UpdateCaret(false);
    }
    // A last OnProgress always fires, whether or not any came during the load, and then Change.
    FireEvent(OnProgress, this);
    Change();
}

// ---------------------------------------------------------------- snapshot

void TSpanMemoU::SaveSnapshot(TStream& stream)
{
    // The snapshot is built in memory and written out whenever it passes 1 MiB after a paragraph,
    // so memory use stays near one MiB plus one paragraph.
    std::string out;
    // The 16-byte header holds text length, line count, widest width and paragraph count;
    // LoadSnapshot uses only the last two.
    Put32(out, TextLength());
    Put32(out, LineCount());
    Put32(out, widest_);
    Put32(out, ParagraphCount());
    for (int32_t i = 0; i < ParagraphCount(); ++i) {
        const TParagraph* P = paras_.Get(i);
        // The paragraph header holds length, first line, offset, run count and line count; the
        // loader takes only length and the two counts and rebuilds first line and offset itself.
        Put32(out, P->Length());
        Put32(out, ParagraphFirstLine(i));
        Put32(out, ParagraphOffset(i));
        Put32(out, static_cast<int32_t>(P->runs.size()));
        Put32(out, P->LineCount());
        // Nine 32-bit values per line, matching kLineRecordBytes.
        for (const TLineRecord& r : P->lines)
            for (int32_t v : {r.start, r.stop, r.width, r.fullWidth, r.reserved, r.spaceCount,
                     r.justifyStart, r.startStyle, r.runIndex})
                Put32(out, v);
        for (const TFormatRun& r : P->runs) {
            Put32(out, r.position);
            // state and keyDepth take one byte each, then two zero bytes, so background starts at
            // byte 8 of the record where the loader reads it.
            out.push_back(static_cast<char>(r.state));
            out.push_back(static_cast<char>(r.keyDepth));
            out.append(2, '\0');
            Put32(out, r.background);
            Put32(out, r.foreground);
            Put16(out, r.context);
            Put16(out, r.cursor);
            // The whole key stack is written, whatever keyDepth is.
            for (int16_t k : r.keyStack) Put16(out, k);
            out.push_back(static_cast<char>(r.startLength));
            out.push_back(static_cast<char>(r.stopLength));
            out.append(2, '\0');
        }
        // Text goes out as raw UTF-16 units, two bytes each, with no terminator; the paragraph
        // length says how many.
        for (char16_t c : P->text) Put16(out, static_cast<int16_t>(c));
        if (out.size() > (1u << 20)) {
            stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
            out.clear();
        }
    }
    stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void TSpanMemoU::LoadSnapshot(TStream& stream, bool reformat)
{
    // Everything is read and checked into a new store first; the memo changes only when
    // the whole snapshot is sound.
    TParagraphsList list;
    std::vector<int32_t> sizes, lineSizes;
    int32_t widest = 0;
    try {
        // remaining counts the unread bytes so that every count can be checked against it before
        // reading.
        int64_t remaining = stream.Size() - stream.Position();
        uint8_t head[16];
        if (remaining < 16) Bad("header");
        ReadExact(stream, head, 16);
        remaining -= 16;
        int32_t n = Get32(head + 12);
        // Only the widest width and the paragraph count are taken from the header; a negative
        // width becomes 0.
        widest = std::max(0, Get32(head + 8));
        if (n < 1) Bad("paragraph count");
        // Each paragraph needs at least its header, so 100 paragraphs need at least 2000 more
        // bytes or the snapshot is rejected before the loop.
        if (static_cast<int64_t>(n) * kParagraphHeaderBytes > remaining) Bad("paragraph count");
        list.Clear();
        auto current = std::make_shared<TFormatRun>();
        int64_t total = 0;
        std::vector<uint8_t> buf;
        for (int32_t i = 0; i < n; ++i) {
            uint8_t ph[kParagraphHeaderBytes];
            if (remaining < kParagraphHeaderBytes) Bad("paragraph");
            ReadExact(stream, ph, kParagraphHeaderBytes);
            remaining -= kParagraphHeaderBytes;
            int32_t len = Get32(ph), runCount = Get32(ph + 12), lineCount = Get32(ph + 16);
            if (len < 0 || len > kMaxParagraphLength) Bad("paragraph length");
            // At least one line is needed, because the last line must reach the paragraph's end.
            if (runCount < 0 || lineCount < 1) Bad("counts");
            // Two lines, one run and ten characters need 72 + 56 + 20 = 148 bytes.
            int64_t need = int64_t(lineCount) * kLineRecordBytes +
                int64_t(runCount) * kRunRecordBytes + int64_t(len) * 2;
            if (need > remaining) Bad("paragraph size");
            buf.resize(static_cast<size_t>(need));
            ReadExact(stream, buf.data(), need);
            remaining -= need;
            TParagraph P;
            // A paragraph starts in the format of the previous paragraph's last run, moved to
            // position 0; the first paragraph gets a default run.
            P.startFormat = current;
            const uint8_t* q = buf.data();
            P.lines.resize(lineCount);
            for (int32_t k = 0; k < lineCount; ++k, q += kLineRecordBytes) {
                TLineRecord& r = P.lines[k];
                r.start = Get32(q);
                r.stop = Get32(q + 4);
                r.width = Get32(q + 8);
                r.fullWidth = Get32(q + 12);
                // The stored reserved value is ignored.
                r.reserved = 0;
                r.spaceCount = Get32(q + 20);
                r.justifyStart = Get32(q + 24);
                // Only the low byte of the start style is kept.
                r.startStyle = Get32(q + 28) & 0xFF;
                r.runIndex = Get32(q + 32);
                // Lines must tile the paragraph: the first starts at 0 and each starts where the
                // one before stopped; for length 10, [0,6) and [6,10) pass.
                int32_t expectStart = k == 0 ? 0 : P.lines[k - 1].stop;
                if (r.start != expectStart || r.stop < r.start || r.stop > len) Bad("line");
                // runIndex may equal runCount, one past the last run.
                if (r.runIndex < 0 || r.runIndex > runCount) Bad("line run index");
                // A justify start outside its line is set to the line's end rather than rejected.
                if (r.justifyStart < r.start || r.justifyStart > r.stop) r.justifyStart = r.stop;
            }
            if (P.lines.back().stop != len) Bad("lines do not cover the paragraph");
            P.runs.resize(runCount);
            for (int32_t k = 0; k < runCount; ++k, q += kRunRecordBytes) {
                TFormatRun& r = P.runs[k];
                r.position = Get32(q);
                r.state = q[4];
                r.keyDepth = static_cast<int8_t>(q[5]);
                r.background = Get32(q + 8);
                r.foreground = Get32(q + 12);
                r.context = Get16(q + 16);
                r.cursor = Get16(q + 18);
                for (int j = 0; j < kKeyStackSize; ++j) r.keyStack[j] = Get16(q + 20 + 2 * j);
                r.startLength = q[52];
                r.stopLength = q[53];
                if (r.position < 0 || r.position > len) Bad("run position");
                // Run positions may repeat but must not go back.
                if (k > 0 && r.position < P.runs[k - 1].position) Bad("run order");
                // A keyDepth of -1 means an empty stack; entries 0 to keyDepth are checked.
                if (r.keyDepth < -1 || r.keyDepth >= kKeyStackSize) Bad("key depth");
                for (int j = 0; j <= r.keyDepth; ++j) {
                    int16_t e = r.keyStack[j];
                    // A negative entry indexes keys_ after adding 32768, so -32768 is key 0; a
                    // non-negative entry indexes keywords_.
                    bool ok = e < 0 ? (int(e) + 32768 < keys_.Count()) : (e < keywords_.Count());
                    if (!ok) Bad("key");
                }
            }
            P.text.resize(len);
            for (int32_t k = 0; k < len; ++k, q += 2) {
                char16_t c = static_cast<char16_t>(Get16(q));
                // NUL is rejected here, as text loading treats it as the end of text.
                if (c == 0) Bad("character 0");
                P.text[k] = c;
            }
            // With reformat false the stored layout is kept as it is; with true it is laid out
            // again.
            P.formatted = !reformat;
            P.parsed = true;
            P.keywordsApplied = true;
            // The carried format is replaced only by a paragraph that has runs, so a paragraph
            // without runs passes on the format it started in.
            if (!P.runs.empty() && i + 1 < n) {
                current = std::make_shared<TFormatRun>(P.runs.back());
                current->position = 0;
            }
            total += int64_t(len) + 2;
            // The same two-per-break count as text loading keeps every offset within int32.
            if (total > INT32_MAX) Bad("text too long");
            sizes.push_back(len + 2);
            lineSizes.push_back(lineCount);
            list.Add(std::move(P));
        }
        int64_t lines = 0;
        for (int32_t k : lineSizes) lines += k;
        // The total line count is checked once all paragraphs are in.
        if (lines > INT32_MAX) Bad("line count");
    } catch (...) {
        FreeParagraphs();
        throw;
    }
    // The memo's stores change only here, after every check has passed.
    paras_ = std::move(list);
    offsets_.Assign(sizes);
    lineStore_.Assign(lineSizes);
    ForgetReplacedText();
    // Stored as laid out: every paragraph parsed, and formatted unless laid out anew; the
    // stored widest width is raised by any wider stored line as laying it out would.
    lastParsed_ = ParagraphCount() - 1;
    // Either all paragraphs count as formatted or, when reformatting, none do.
    formattedPrefix_ = reformat ? 0 : ParagraphCount();
    widest_ = widest;
    for (int32_t i = 0; i < ParagraphCount(); ++i)
        for (const TLineRecord& r : paras_.Get(i)->lines) NoteLineWidth(i, r.width);
    // Only after the stored widths are noted is formatting reset when reformat is set.
    if (reformat) ResetFormatting();
    ViewToOrigin();
    Invalidate();
    UpdateCaret(false);
}
